/*
 * Runs a script file or one expression from the command line in the program's script Engine. run()
 * reads the code and sets up an engine with a time limit, a console WScript and the global
 * functions. When a Site is given, run() also connects it, refreshes its readings and adds it as
 * Site1, with a RelayOperation restricted by SetHWRelayRestriction. After the code has run, the
 * site's queued commands are drained before any error is reported. An error goes to the error
 * stream and ends in ExitRefused.
 */
#include "CtlScriptCommand.h"

#include "GlobalScriptFunctions.h"
#include "HostMemberErrors.h"
#include "KorvoCommands.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "ReadingInstruments.h"
#include "RelayOperation.h"
#include "ScriptRunner.h"
#include "Site.h"
#include "SiteQueueDrain.h"
#include "SiteReadingsWait.h"
#include "SiteScriptObject.h"
#include "vbs/Engine.h"


using korvo::vbs::Engine;
using korvo::vbs::ScriptError;
using korvo::vbs::Value;

namespace {

// A runaway script ends here rather than never.
constexpr std::chrono::milliseconds TimeLimit{120000};

// WScript as the common command-line host has it: Echo prints its arguments on one line.
class ConsoleHost : public korvo::vbs::HostObject
{
public:
    // Stands in for WScript, with one member, Echo.
    explicit ConsoleHost(QTextStream &out) : m_out(out) {}

    QString typeName() const override { return QStringLiteral("WScript"); }
    QStringList memberNames() const override { return {QStringLiteral("Echo")}; }
    // Only Echo is accepted, matched without regard to case; any other member throws unsupported.
    // Echo joins its arguments with single spaces and flushes after each line, so the output stays
    // in order with the error stream.
    Value call(const QString &member, const QList<Value> &args) override
    {
        if (member.compare(QLatin1String("Echo"), Qt::CaseInsensitive) != 0)
            throw HostMemberErrors::unsupported(QStringLiteral("WScript.") + member);
        QStringList texts;
        for (const Value &v : args)
            texts << v.toString();
        m_out << texts.join(QLatin1Char(' ')) << "\n";
        m_out.flush();
        return {};
    }
    // No WScript member can be assigned; every assignment throws.
    void assign(const QString &member, const QList<Value> &, const Value &) override
    {
        throw HostMemberErrors::invalidAssignment(member);
    }

private:
    QTextStream &m_out;
};

} // namespace

CtlScriptCommand::CtlScriptCommand(const CtlArguments &arguments, Program &program, Site *site, QTextStream &out,
                                   QTextStream &err)
    : m_args(arguments), m_program(program), m_site(site), m_out(out), m_err(err)
{
}

int CtlScriptCommand::badArguments(const QString &why)
{
    return KorvoCtl::badArguments(m_err, why);
}

// The readings are refreshed only after a successful Connect. There is one group per expansion
// plus the base, so a unit with 2 expansions reads groups 0, 1 and 2. Links other than the web
// server read each group directly. Over the web server, awaitWebReadings decides whether the
// connection counts as made.
bool CtlScriptCommand::connectSite()
{
    if (!m_site->Connect())
        return false;
    // The script reads what the site shows: fresh readings of every group first.
    const int groups = int(m_site->CurExpanNum()) + 1;
    if (m_site->connectionType() != Site::ConnWebServer) {
        for (int g = 0; g < groups; ++g)
            m_site->readMeters(m_site->accessLevel(), quint8(g));
        return true;
    }
    return awaitWebReadings(*m_site, -1);
}

int CtlScriptCommand::run()
{
    const QStringList &a = m_args.args;
    const bool runFile = a.value(0) == QLatin1String("run");
    const bool eval = a.value(0) == QLatin1String("eval");
    // Exactly two words: the subcommand and either the file path or the expression.
    if (a.size() != 2 || (!runFile && !eval))
        return badArguments(QStringLiteral("script run FILE | script eval EXPR"));
    // For eval, the second word is the code itself; for run, it is replaced by the file's text.
    QString code = a[1];
    if (runFile) {
        const std::optional<QString> text = ScriptRunner::readScript(a[1]);
        if (!text) {
            m_err << "korvoctl: cannot read " << a[1] << "\n";
            return KorvoCtl::ExitRefused;
        }
        code = *text;
    }

    Engine engine;
    engine.setLimits(TimeLimit, 0);
    engine.addObject(QStringLiteral("WScript"), std::make_shared<ConsoleHost>(m_out), false);
    engine.addObject(GlobalScriptFunctions::ObjectName, std::make_shared<GlobalScriptFunctions>(m_program, false),
                     true);
    std::unique_ptr<RelayOperation> relays;
    // With a site given, a failed connection stops the run before any code is added to the engine.
    if (m_site) {
        if (!connectSite()) {
            m_err << "korvoctl: not connected\n";
            return KorvoCtl::ExitRefused;
        }
        relays = std::make_unique<RelayOperation>(m_program, *m_site);
        relays->SetHWRelayRestriction();
        engine.addObject(QStringLiteral("Site1"),
                         std::make_shared<SiteScriptObject>(
                             *m_site, std::make_unique<ReadingInstruments>(*m_site, *relays),
                             SiteScriptObject::Access::Full, nullptr),
                         true);
    }

    std::optional<ScriptError> error;
    // run executes the file's top-level code and prints nothing of its own; eval prints the value
    // only when there is no error.
    if (runFile) {
        error = engine.addCode(code);
    } else {
        const Engine::Evaluation result = engine.eval(code);
        error = result.error;
        if (!error)
            m_out << result.value.toString() << "\n";
    }
    // What the script queued for the unit (relay presses) runs before the line closes.
    if (m_site)
        drainSiteQueue(*m_site);
    if (error) {
        // Standard output is flushed first, so echoed lines appear before the error line.
        m_out.flush();
        m_err << "Error " << error->number << ": " << error->description << " (line " << error->line << ")\n";
        return KorvoCtl::ExitRefused;
    }
    return KorvoCtl::ExitOk;
}
