# Helpers that keep every subsystem built the same way.
#
# A logic target may link Qt Core, Network, SerialPort, Xml and Sql only; windows live in the
# matching *_ui target. korvo_check_logic_targets() fails the configure step when a logic
# target reaches Qt Gui or Widgets, directly or through another target.
#
# The folders of src/ are layers. A target belongs to the layer of the folder that defines it
# and may link only targets of the layers below; a *_ui target may also link its own layer's
# logic target. korvo_check_layers() fails the configure step otherwise, so that a lower layer
# never comes to depend on a higher one unnoticed.

set(KORVO_PCH_HEADERS <QByteArray> <QString> <QObject> <QDateTime> <QTimer> <vector> <memory>)
set_property(GLOBAL PROPERTY KORVO_LOGIC_TARGETS "")
set_property(GLOBAL PROPERTY KORVO_LAYERED_TARGETS "")

# The layers, lowest first. Layers joined by "|" stand side by side: neither may link the other.
# Tools, tests, benchmarks and fuzz targets sit outside the layers and may link any of them.
# A nested folder listed here (scripts/vbs) is a layer of its own.
set(KORVO_LAYERS scripts/vbs protocol core link config files "site|users" relays history display alarms datalog configure events scripts "extras|voice|firmware" app monitor)

# Gives a target defined in src/<layer>/ its layer; targets defined elsewhere have none.
function(_korvo_set_layer name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "|" ";" layers "${KORVO_LAYERS}")
  if(folder MATCHES "^[^./][^/]*$" OR folder IN_LIST layers)
    set_target_properties(${name} PROPERTIES KORVO_LAYER ${folder})
    set_property(GLOBAL APPEND PROPERTY KORVO_LAYERED_TARGETS ${name})
  endif()
endfunction()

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
  _korvo_set_layer(${name})
endfunction()

function(korvo_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${KORVO_PCH_HEADERS} <QWidget>)
  set_target_properties(${name} PROPERTIES KORVO_UI ON)
  _korvo_set_layer(${name})
endfunction()

# One test executable per subsystem; every QtTest class in it runs from one main.
# GUI: the tests open windows, so the shared main makes a QApplication.
# Files made by earlier versions of the program, for the tests that read them.
function(korvo_test_fixtures name)
  target_compile_definitions(${name} PRIVATE KORVO_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/support/fixtures")
endfunction()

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
    # A screen as large as an operator's (1280x900), without window frames, so that a window's
    # place and size are the ones the program gives it.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen-screen.json;KORVO_SIM=$<TARGET_FILE:korvo-sim>;KORVOCTL=$<TARGET_FILE:korvoctl>;${ARG_ENV}"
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

# The position of a layer in KORVO_LAYERS; side-by-side layers share one.
function(_korvo_layer_rank layer out)
  set(rank 0)
  foreach(entry IN LISTS KORVO_LAYERS)
    string(REPLACE "|" ";" names "${entry}")
    if(layer IN_LIST names)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  message(FATAL_ERROR "src/${layer} is not in the layer list KORVO_LAYERS (cmake/KorvoTargets.cmake); "
                      "place it there before building on it")
endfunction()

function(korvo_check_layers)
  get_property(targets GLOBAL PROPERTY KORVO_LAYERED_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(layer ${t} KORVO_LAYER)
    get_target_property(ui ${t} KORVO_UI)
    _korvo_layer_rank(${layer} rank)
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      # A static library's private links reach its interface wrapped as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT TARGET "${lib}" OR lib STREQUAL t)
        continue()
      endif()
      get_target_property(imported ${lib} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(libLayer ${lib} KORVO_LAYER)
      if(NOT libLayer)
        message(FATAL_ERROR "${t} (layer ${layer}) links ${lib}, which belongs to no layer: "
                            "the program's code may not depend on tools or tests")
      endif()
      _korvo_layer_rank(${libLayer} libRank)
      get_target_property(libUi ${lib} KORVO_UI)
      if(libRank LESS rank OR (libLayer STREQUAL layer AND ui AND NOT libUi))
        continue()
      endif()
      message(FATAL_ERROR "${t} (layer ${layer}) links ${lib} (layer ${libLayer}): "
                          "a layer may only link the layers below it")
    endforeach()
  endforeach()
endfunction()
