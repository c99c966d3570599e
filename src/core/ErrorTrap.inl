#pragma once

#include <exception>

namespace ErrorTrap {

template<typename Fn>
bool guard(Program &program, Fn &&fn, const korvo::source_location &where)
{
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        report(program, 5, QString::fromLocal8Bit(e.what()), where);
    } catch (...) {
        report(program, 5, QStringLiteral("Unknown error"), where);
    }
    return false;
}

} // namespace ErrorTrap
