#pragma once

#include <QString>

#include <exception>

namespace korvo::vbs {

// A run-time error as the language raises it: the number a script sees in Err.Number and the
// description in Err.Description. Host members throw it to fail a call the way a built-in would.
class ScriptException : public std::exception
{
public:
    ScriptException(int number, QString description)
        : m_number(number), m_description(std::move(description))
    {
    }

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return "script error"; }

private:
    int m_number;
    QString m_description;
};

} // namespace korvo::vbs
