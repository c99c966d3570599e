/*
 * X10 commands are queued for one site, and the code tracks which of its sixteen units await an
 * answer. switchUnit marks a unit pending before handing the record to the site; the site's
 * x10Answered signal clears the mark and emits unitFree. A further switch of a pending unit is
 * refused until then. The static helpers build the record, parse function words and fill default
 * captions without touching any instance state.
 */
#include "X10Switch.h"

#include "AccessLevels.h"
#include "KorvoCommands.h"
#include "Program.h"
#include "Site.h"
#include "SiteRecord.h"

#include <QHash>

X10Switch::X10Switch(Program &program, Site &site, QObject *parent) : QObject(parent), m_program(program), m_site(site)
{
    connect(&m_site, &Site::x10Answered, this, [this](int unit, quint8 code) {
        // Answers for a unit that is not pending are dropped without a signal.
        if (m_pending.remove(unit))
            emit unitFree(unit, code);
    });
}

bool X10Switch::switchUnit(int unit, Function function)
{
    return switchUnit(m_site.eeprom().X10HouseCode, unit, function);
}

bool X10Switch::switchUnit(quint8 houseCode, int unit, Function function)
{
    // An out-of-range or still-waiting unit returns false, with no log message and no unitFree.
    if (unit < 0 || unit >= UnitCount || pending(unit))
        return false;
    // Reader and any lower level may not switch.
    if (m_site.accessLevel() <= AccessLevels::Reader) {
        m_program.PrintMsg(QStringLiteral("X10"), QStringLiteral("X10 operation disabled (Invalid Access Level)."));
        return false;
    }
    // The unit is marked before the record is handed over, so any answer to it finds the unit
    // pending.
    m_pending.insert(unit);
    if (m_site.addCommand(record(houseCode, unit, function)))
        return true;
    // A record the site did not take is never answered: the unit must not wait for it.
    m_pending.remove(unit);
    emit unitFree(unit, 0);
    return false;
}

QueuedCommand X10Switch::record(quint8 houseCode, int unit, Function function)
{
    QByteArray data;
    // The record is three bytes in this order; house code 3, unit 5 and Dim give 03 05 02. The
    // unit number as text tags the command.
    data.append(char(houseCode)).append(char(unit)).append(char(function));
    return QueuedCommand::of(QueuedCommand::X10, data, QString::number(unit));
}

std::optional<X10Switch::Function> X10Switch::functionNamed(const QString &word)
{
    static const QHash<QString, Function> names = {{QStringLiteral("on"), Function::On},
                                                   {QStringLiteral("off"), Function::Off},
                                                   {QStringLiteral("dim"), Function::Dim},
                                                   {QStringLiteral("bright"), Function::Bright}};
    // The match ignores case, so "ON" and "On" both give On, but surrounding spaces are not
    // trimmed.
    const auto it = names.constFind(word.toLower());
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

void X10Switch::fillDefaultCaptions(SiteRecord &record)
{
    auto &captions = record.X10Ctrl;
    for (int unit = 0; unit < UnitCount; ++unit) {
        const auto i = size_t(unit);
        // Only empty captions are filled, so captions already set are kept; unit 0 is captioned
        // "Unit 1".
        if (captions.ONCaption[i].isEmpty())
            captions.ONCaption[i] = QStringLiteral("ON");
        if (captions.OFFCaption[i].isEmpty())
            captions.OFFCaption[i] = QStringLiteral("OFF");
        if (captions.CtrlCaption[i].isEmpty())
            captions.CtrlCaption[i] = QStringLiteral("Unit ") + QString::number(unit + 1);
    }
}
