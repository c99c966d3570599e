#pragma once

// Where a trapped error happened. The standard type where the compiler offers it; otherwise
// (clang 14 with this standard library, used for the fuzz builds) the same three facts from the
// compiler's builtins, with the function's bare name.

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
namespace korvo {
using source_location = std::source_location;
}
#else
namespace korvo {
class source_location
{
public:
    static constexpr source_location current(const char *file = __builtin_FILE(),
                                              const char *function = __builtin_FUNCTION(),
                                              unsigned line = __builtin_LINE()) noexcept
    {
        source_location here;
        here.m_file = file;
        here.m_function = function;
        here.m_line = line;
        return here;
    }
    constexpr const char *file_name() const noexcept { return m_file; }
    constexpr const char *function_name() const noexcept { return m_function; }
    constexpr unsigned line() const noexcept { return m_line; }
    constexpr unsigned column() const noexcept { return 0; }

private:
    const char *m_file = "";
    const char *m_function = "";
    unsigned m_line = 0;
};
} // namespace korvo
#endif
