#pragma once

#include "QueuedCommand.h"

#include <QObject>
#include <QSet>

#include <optional>

class Program;
class Site;
struct SiteRecord;

// Switching the X10 modules behind one site's unit: the record the unit's X10 command takes,
// the access check, and which of the sixteen units still wait for the unit's answer.
class X10Switch : public QObject
{
    Q_OBJECT
public:
    static constexpr int UnitCount = 16;
    enum class Function : quint8 { On = 0, Off = 1, Dim = 2, Bright = 3 };

    X10Switch(Program &program, Site &site, QObject *parent = nullptr);

    Site &site() const { return m_site; }

    // Queues the operation of a unit (0 to 15) under the unit's configured house code, or the one
    // given. False when nothing was sent: a Reader may not switch (the message log says so), or
    // the site refused the record; the unit is then free.
    bool switchUnit(int unit, Function function);
    bool switchUnit(quint8 houseCode, int unit, Function function);
    bool pending(int unit) const { return m_pending.contains(unit); }

    // The record of the unit's X10 command: house code, unit index, function; tagged with the unit.
    static QueuedCommand record(quint8 houseCode, int unit, Function function);
    // "on", "off", "dim" or "bright" to a function; nothing for any other word.
    static std::optional<Function> functionNamed(const QString &word);

    // Empty captions get "ON", "OFF" and "Unit n".
    static void fillDefaultCaptions(SiteRecord &record);

signals:
    // The unit answered a unit's record (its result code), or the record never went out (0):
    // either way the unit may be switched again.
    void unitFree(int unit, quint8 code);

private:
    Program &m_program;
    Site &m_site;
    QSet<int> m_pending;
};
