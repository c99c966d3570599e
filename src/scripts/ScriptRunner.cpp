/*
 * Runs the script list on a timer inside one script engine. CheckScriptStart reloads the engine
 * with the site objects, wraps each enabled file in its own Sub named after its row, and starts
 * the timer. Each tick asks the list which rows are due and runs their Subs in row order.
 * m_ticking marks a tick in progress, so a reload asked for meanwhile is held in m_restartPending
 * until the tick ends. Lamp changes and disabled rows reach the windows through signals.
 */
#include "ScriptRunner.h"

#include "Dialogs.h"
#include "Program.h"
#include "ScriptObjects.h"
#include "modWait.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

ScriptRunner::ScriptRunner(Program &program, const ScriptSites &sites, QObject *parent)
    : QObject(parent), m_program(program), m_sites(sites)
{
    // The timer fires every ScriptList::TickSeconds; each row's own interval is counted by the
    // list's tick.
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &ScriptRunner::tick);
}

ScriptRunner::~ScriptRunner() = default;

QString ScriptRunner::procedureName(int row)
{
    // Row 0 is MyScript1 and row 4 is MyScript5, so runRow finds a row's Sub by the same index
    // that was used when its code was added.
    return QStringLiteral("MyScript") + QString::number(row + 1);
}

QString ScriptRunner::wrap(int row, const QString &fileText)
{
    // For row 0 and the text "x = 1" this gives "Sub MyScript1\r\nx = 1\r\nEnd Sub", so the file's
    // first line is the engine's second.
    return QStringLiteral("Sub ") + procedureName(row) + QStringLiteral("\r\n") + fileText
           + QStringLiteral("\r\nEnd Sub");
}

std::optional<QString> ScriptRunner::readScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Scripts written on older systems are in the Windows code page rather than UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The stateless decoder judges the whole file at once; one invalid UTF-8 sequence makes the
    // whole text fall back to Latin-1, one character per byte.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

void ScriptRunner::stop()
{
    m_timer.stop();
}

void ScriptRunner::CheckScriptStart()
{
    if (m_ticking) {
        // The engine is in use further up the stack; reloading it now would pull the running
        // script from under it.
        m_restartPending = true;
        return;
    }
    // Loading fills the engine afresh, so no Sub from an earlier load remains and each enabled
    // row's file is read again.
    ScriptObjects::load(m_engine, m_program, m_sites, SiteScriptObject::Access::Full);
    m_engine.setLimits(m_timeLimit, m_stepLimit);
    // The timer stays stopped through the reload and starts again only if at least one row's code
    // was handed to the engine.
    m_timer.stop();
    QStringList names;
    for (int i = 0; i < m_list.count(); ++i)
        names << ScriptList::fileName(m_list.row(i).file);
    // All lamps start black without any signal, because setIndicator skips unchanged values;
    // rowsReset goes out first, so the windows have rows to recolour when the loop turns some red.
    m_indicators = QList<Indicator>(m_list.count(), Indicator::Disabled);
    emit rowsReset(names);

    bool added = false;
    for (int i = 0; i < m_list.count(); ++i) {
        const ScriptList::Row &row = m_list.row(i);
        if (!row.enabled) {
            setIndicator(i, Indicator::Disabled);
            continue;
        }
        setIndicator(i, Indicator::Idle);
        const std::optional<QString> text = QFileInfo(row.file).isFile() ? readScript(row.file) : std::nullopt;
        if (!text) {
            // The path is copied first, so the message does not read through the row reference
            // after disableRow has changed the list.
            const QString path = row.file;
            disableRow(i);
            m_program.dialogs().message(QLatin1Char('\'') + path + QStringLiteral("' does not exist."),
                                        QStringLiteral("Unable to locate a script file [")
                                            + ScriptList::fileName(path) + QLatin1Char(']'),
                                        Dialogs::Icon::Critical);
            continue;
        }
        // A compile error is reported but still sets added, so the timer runs; runRow later checks
        // whether the engine holds the row's Sub.
        if (const auto error = m_engine.addCode(wrap(i, *text)))
            report(i, *error);
        added = true;
    }
    if (added)
        m_timer.start();
}

void ScriptRunner::tick()
{
    // A script waiting for a pause or a relay press lets timers run; this tick must not start
    // another script from inside it.
    if (m_ticking)
        return;
    m_ticking = true;
    for (int i = 0; i < m_list.count(); ++i) {
        if (!m_list.row(i).enabled) {
            setIndicator(i, Indicator::Disabled);
            continue;
        }
        // The list decides whether row i is due on this tick.
        if (m_list.tick(i))
            runRow(i);
        // The run may have removed or disabled the row, so it is looked up again before its lamp
        // turns red.
        if (m_list.contains(i) && m_list.row(i).enabled)
            setIndicator(i, Indicator::Idle);
    }
    m_ticking = false;
    // A reload asked for during the tick runs now that the engine is free.
    if (m_restartPending) {
        m_restartPending = false;
        CheckScriptStart();
    }
}

void ScriptRunner::runRow(int row)
{
    if (!QFileInfo(m_list.row(row).file).isFile()) {
        disableRow(row);
        return;
    }
    setIndicator(row, Indicator::Running);
    // The green lamp shows through this half-second wait, while the program goes on handling
    // events.
    modWait::Wait(StartDelayMs);
    // The list may have changed while the program went on during the wait.
    if (!m_list.contains(row) || !m_list.row(row).enabled)
        return;
    const QString procedure = procedureName(row);
    // When the engine holds no Sub for this row, the row is disabled instead of run.
    if (!m_engine.hasProcedure(procedure)) {
        disableRow(row);
        return;
    }
    if (const auto error = m_engine.run(procedure))
        report(row, *error);
}

void ScriptRunner::report(int row, const korvo::vbs::ScriptError &error)
{
    const QString file = m_list.contains(row) ? ScriptList::fileName(m_list.row(row).file) : QString();
    if (error.number == 424)
        m_program.PrintMsg(QStringLiteral("Scripts"), QStringLiteral("Error during script execution.  ")
                                                          + error.description + QStringLiteral(" Make sure such exists."));
    else if (error.number == korvo::vbs::ScriptStoppedError)
        m_program.PrintMsg(QStringLiteral("Scripts"), file + QStringLiteral(": ") + error.description);
    // The engine counts the line of the Sub wrapped around the file.
    m_program.WriteErrorLog(QStringLiteral("Script %1, line %2: error %3: %4")
                                .arg(file)
                                .arg(qMax(0, error.line - 1))
                                .arg(error.number)
                                .arg(error.description));
}

void ScriptRunner::disableRow(int row)
{
    m_list.setEnabled(row, false);
    setIndicator(row, Indicator::Disabled);
    emit rowDisabled(row);
}

void ScriptRunner::setIndicator(int row, Indicator indicator)
{
    // Out-of-range rows and unchanged lamps are ignored, so indicatorChanged fires only on a real
    // change.
    if (row < 0 || row >= m_indicators.size() || m_indicators.at(row) == indicator)
        return;
    m_indicators[row] = indicator;
    emit indicatorChanged(row, indicator);
}
