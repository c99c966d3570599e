#pragma once

#include "vqCommExport.h"

#include <QString>
#include <stdexcept>

// An error a link operation raises to its caller, with the number and description that end up
// in the caller's error-log line.
class VQCOMM_EXPORT LinkError : public std::runtime_error
{
public:
    static constexpr long Overflow = 6;
    static constexpr long SubscriptOutOfRange = 9;

    LinkError(long number, const char *description) : std::runtime_error(description), m_number(number) {}

    long number() const { return m_number; }
    QString description() const { return QString::fromLatin1(what()); }

    static LinkError overflow() { return LinkError(Overflow, "Overflow"); }
    static LinkError subscriptOutOfRange() { return LinkError(SubscriptOutOfRange, "Subscript out of range"); }

private:
    long m_number;
};
