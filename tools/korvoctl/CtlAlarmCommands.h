#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class KorvoCtl;
class Site;
struct AlarmStack;

// The alarm commands of korvoctl on a connected site: `alarms` prints the unit's two stacks and
// the alarms active now; `alarms ack CH|all` acknowledges as the alarm viewer does, by moving
// alarms to the saved stack.
class CtlAlarmCommands
{
public:
    CtlAlarmCommands(const CtlArguments &arguments, Site &site, KorvoCtl &line, QTextStream &out);

    static bool handles(const QString &command);
    int run();

private:
    int list();
    int acknowledge();
    // Reads both stacks through the site's queue; false when the unit did not answer.
    bool readStacks();
    void printStack(const QString &name, const AlarmStack &stack);
    void printActive();

    const CtlArguments &m_args;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
