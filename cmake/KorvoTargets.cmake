# Helpers that keep every subsystem built the same way.
#
# A logic target may link Qt Core, Network, SerialPort and Xml only; windows live in the
# matching *_ui target. korvo_check_logic_targets() fails the configure step when a logic
# target reaches Qt Gui or Widgets, directly or through another target.

set(KORVO_PCH_HEADERS <QByteArray> <QString> <QObject> <QDateTime> <QTimer> <vector> <memory>)
set_property(GLOBAL PROPERTY KORVO_LOGIC_TARGETS "")

function(korvo_logic_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${KORVO_PCH_HEADERS})
  set_property(GLOBAL APPEND PROPERTY KORVO_LOGIC_TARGETS ${name})
endfunction()

function(korvo_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${KORVO_PCH_HEADERS} <QWidget>)
endfunction()

# One test executable per subsystem; every QtTest class in it runs from one main.
# GUI: the tests open windows, so the shared main makes a QApplication.
function(korvo_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Test korvo_testsupport ${ARG_LIBS})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    target_compile_definitions(${name} PRIVATE KORVO_TEST_GUI)
  endif()
  target_precompile_headers(${name} PRIVATE ${KORVO_PCH_HEADERS} <QTest>)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVO_SIM=$<TARGET_FILE:korvo-sim>;KORVOCTL=$<TARGET_FILE:korvoctl>;${ARG_ENV}"
    TIMEOUT 600)
endfunction()

function(_korvo_collect_links target out)
  set(seen ${${out}})
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib AND NOT lib IN_LIST seen AND NOT lib MATCHES "^\\$<|NOTFOUND$")
      list(APPEND seen ${lib})
      if(TARGET ${lib})
        _korvo_collect_links(${lib} seen)
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(korvo_check_logic_targets)
  get_property(targets GLOBAL PROPERTY KORVO_LOGIC_TARGETS)
  foreach(t IN LISTS targets)
    set(all "")
    _korvo_collect_links(${t} all)
    foreach(forbidden Qt6::Widgets Qt6::Gui Qt::Widgets Qt::Gui)
      if(forbidden IN_LIST all)
        message(FATAL_ERROR "Logic target ${t} links ${forbidden}; windows belong in a *_ui target")
      endif()
    endforeach()
  endforeach()
endfunction()
