#pragma once

#include "OperatorPalette.h"

#include <QString>
#include <QStringList>

namespace korvo {

// The syntax builder of the operators window: an object (a site or, for scripts, a global
// function), a member of a site and a channel become a complete call. Some calls take their
// parameters from a small form first (a colour, a date part, an e-mail).
class OperatorCallBuilder
{
public:
    enum class Wizard { None, Colour, DatePart, Email };

    // What pressing "insert" gives: a text to insert, a form to fill first, or a refusal to show.
    struct Result
    {
        Insertion insertion;
        Wizard wizard = Wizard::None;
        QString refusal;
    };

    OperatorCallBuilder(QStringList siteNames, OperatorsPurpose purpose);

    OperatorsPurpose purpose() const { return m_purpose; }
    // The first list: the sites, then (for scripts) the global functions.
    QStringList objects() const { return m_objects; }
    // The second list: the site members, as the command table names them.
    QStringList members() const { return m_members; }
    // The third list: "CH 1" to "CH 32".
    static QStringList channels();

    bool isGlobalFunction(int object) const { return object >= m_siteNames.size(); }
    // Whether the member takes a channel (its syntax names one).
    bool takesChannel(int member) const;

    // channel counts from 1.
    Result build(int object, int member, int channel) const;

    // The forms' choices, as "Name=value".
    static QStringList colourChoices();
    static QStringList datePartChoices();
    static QString valueOf(const QString &choice);

    Insertion colourCall(int object, int member, int channel, const QString &colourNumber) const;
    // The date is "now", "date", "time" or a date (with or without its "#" signs); a date
    // without "#" gets them, so the inserted call is valid code. A date not understood gives
    // the refusal.
    Result datePartCall(int object, const QString &interval, const QString &dateText) const;
    // Five texts: sender's name and e-mail, recipients, subject, body; each becomes a quoted
    // string (quotes inside doubled).
    Insertion emailCall(int object, int member, const QStringList &texts) const;

    static const QString SetRefusal;

private:
    int commandOf(int object, int member) const;
    QString target(int object, int member) const;

    QStringList m_siteNames;
    OperatorsPurpose m_purpose;
    QStringList m_objects;
    QStringList m_members;
    QList<int> m_globalCommands;
    QList<int> m_memberCommands;
};

} // namespace korvo
