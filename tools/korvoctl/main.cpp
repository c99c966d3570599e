// korvoctl: a command-line client of a unit, built on the program's own site and link code.

#include "Clock.h"
#include "ConsoleDialogs.h"
#include "CtlArguments.h"
#include "CtlAuditCommands.h"
#include "CtlFileCommands.h"
#include "CtlFirmwareCommands.h"
#include "CtlHistoryCommands.h"
#include "CtlHomeCommands.h"
#include "CtlMailCommand.h"
#include "CtlPortCommands.h"
#include "CtlScriptCommand.h"
#include "CtlSiteCommands.h"
#include "IvqSerialComm.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "ProgramHome.h"
#include "Site.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <iostream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Puts the connection of the command line into site 0's settings, as the sites window would.
void applyConnection(const CtlArguments &args, Program &program, int port)
{
    // Only site 0's record is changed, and only the fields of the chosen transport, so settings
    // for the other transports keep whatever the home already held; the Site built later from site
    // 0 reads these values.
    SiteRecord &r = program.siteData(0).record;
    const QString baud = QString::number(args.baud);
    switch (args.via) {
    case CtlArguments::Via::Serial:
        r.ConnType = Site::ConnSerial;
        r.Ser.PortNum = quint8(port);
        r.Ser.BaudRate = baud;
        break;
    case CtlArguments::Via::Modem:
        r.ConnType = Site::ConnModem;
        r.Ser.PortNum = quint8(port);
        // A modem connection sets the serial port number as well as the modem's own, so both
        // halves of the record name the same port.
        r.Mdm.PortNum = quint8(port);
        r.Mdm.BaudRate = baud;
        r.Mdm.PhoneNum = args.phone;
        break;
    case CtlArguments::Via::Web:
        r.ConnType = Site::ConnWebServer;
        r.INET.HostAddress = args.host;
        r.INET.PortNum = args.httpPort;
        break;
    }
}

// The unit's access code: "--code -" takes the first line of standard input and KORVO_CODE
// stands in for a missing --code, so that the code need not show in the process list.
QString accessCode(const CtlArguments &args)
{
    // With "--code -" one line is read from standard input and a trailing carriage return is
    // dropped, so input ending in CRLF yields the same code as input ending in LF.
    if (args.code == QLatin1String("-")) {
        std::string line;
        std::getline(std::cin, line);
        return QString::fromLocal8Bit(QByteArray::fromStdString(line)).remove(QLatin1Char('\r'));
    }
    // An empty --code falls back to KORVO_CODE; if that variable is unset the result is empty and
    // no password is stored later.
    if (args.code.isEmpty())
        return qEnvironmentVariable("KORVO_CODE");
    return args.code;
}

// Who korvoctl acts as in the audit trail: --user, else the account the process runs as.
QString auditUser(const CtlArguments &args)
{
    if (!args.user.isEmpty())
        return args.user;
    // getpwuid can return null for an account it cannot find, in which case the numeric id is
    // used, for example "uid 1001".
    if (const passwd *account = getpwuid(getuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return QStringLiteral("uid %1").arg(getuid());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // What a command printed reaches standard output before the process ends.
    const auto flushed = [&out](int status) {
        out.flush();
        return status;
    };

    QString error;
    // mid(1) drops the program name; an empty result means the parser has put its message in
    // error.
    auto args = CtlArguments::parse(app.arguments().mid(1), error);
    if (!args)
        return KorvoCtl::badArguments(err, error);
    // Help and version are answered before the access code is read, so they never wait on standard
    // input.
    if (args->request == CtlArguments::Request::Help) {
        out << CtlArguments::help(args->command) << "\n";
        return KorvoCtl::ExitOk;
    }
    if (args->request == CtlArguments::Request::Version) {
        out << CtlArguments::version() << "\n";
        return KorvoCtl::ExitOk;
    }
    args->code = accessCode(*args);
    // Commands that cannot run over the web server are refused here, before any program home is
    // opened.
    if (args->via == CtlArguments::Via::Web) {
        const QString reason = CtlArguments::notOverWebServer(args->command);
        if (!reason.isEmpty()) {
            err << "korvoctl: " << args->command << " is not possible over the web server: " << reason << "\n";
            return KorvoCtl::ExitNotOnThisLink;
        }
    }
    // Mail and file commands run without a Program, so they need no home directory.
    if (CtlArguments::isMailCommand(args->command))
        return flushed(CtlMailCommand(*args, out, err).run());
    if (CtlArguments::isFileCommand(args->command)) {
        QTextStream in(stdin);
        return flushed(CtlFileCommands(*args, in, out, err).run());
    }

    ConsoleDialogs dialogs;
    SystemClock clock;
    const QString home = args->home.isEmpty() ? ProgramHome::chosen(QCoreApplication::applicationDirPath()) : args->home;
    Program program(home, dialogs, clock);
    program.currentUser = auditUser(*args);
    CtlAuditTrail auditTrail(program);
    program.setAuditTrail(&auditTrail);
    // Each new message-log row, read as the log's last row, is echoed to standard error.
    QObject::connect(&program.messageLog(), &MessageLog::rowAdded, &app, [&] {
        const auto &row = program.messageLog().rows().back();
        err << "[" << row.source << "] " << row.message << Qt::endl;
    });

    // Audit, port, history and home commands need the Program but no Site or link, so they run
    // before the code is stored and a Site is built.
    if (CtlAuditCommands::handles(args->command))
        return flushed(CtlAuditCommands(*args, program, out, err).run());
    if (CtlPortCommands::handles(args->command))
        return flushed(CtlPortCommands(program, out).run());
    if (CtlHistoryCommands::handles(args->command))
        return flushed(CtlHistoryCommands(*args, program, out, err).run());
    if (CtlHomeCommands::handles(args->command))
        return flushed(CtlHomeCommands(*args, program, out, err).run());

    // The code is stored Base64-encoded in the password slot for the chosen access level; for
    // example "1234" is stored as "MTIzNA==".
    if (!args->code.isEmpty())
        program.siteData(0).eeprom.SERIALPW[size_t(args->accessLevel)] = QString::fromLatin1(args->code.toLatin1().toBase64());

    Site site(program, 0);
    site.setAccessLevel(args->accessLevel);
    IvqSerialComm &link = site.serialLink();

    // A device named on the command line is opened as it is; the firmware updater's own link
    // reaches it through a private port map.
    QTemporaryDir privatePorts;
    int port = args->port;
    if (!args->device.isEmpty()) {
        // A named device is always reached as port 1: COM1 in the temporary directory links to the
        // device, which lives until main returns.
        port = 1;
        QFile::link(QFileInfo(args->device).absoluteFilePath(), privatePorts.path() + QStringLiteral("/COM1"));
        link.setDevicePath(QFileInfo(args->device).absoluteFilePath());
    }
    // Runs after the port is settled, so a named device puts port 1 into site 0.
    applyConnection(*args, program, port);

    KorvoCtl line(*args, site, out, err);
    int status = KorvoCtl::ExitOk;
    if (CtlFirmwareCommands::handles(args->command)) {
        const QString portMap = args->device.isEmpty() ? program.portMapDirectory() : privatePorts.path();
        status = CtlFirmwareCommands(*args, program, site, portMap, out, err).run();
    } else if (CtlScriptCommand::handles(args->command)) {
        // The script gets the site only when the arguments name a unit, and any connection it
        // leaves open is closed afterwards.
        status = CtlScriptCommand(*args, program, args->namesUnit() ? &site : nullptr, out, err).run();
        out.flush();
        if (site.IsConnected())
            site.Disconnect();
    } else if (KorvoCtl::handles(args->command)) {
        // Direct link commands set up the serial line themselves: baud 9600 gives "9600,n,8,1".
        // The timeout is changed only when it is positive.
        link.setPortNum(qint16(port));
        link.setSettings(QStringLiteral("%1,n,8,1").arg(args->baud));
        if (args->timeoutMs > 0)
            link.setTimeout(qint16(args->timeoutMs));
        link.vqcConnect();
        // If the port cannot be opened, the run stops with ExitRefused and prints the link's
        // reason.
        if (!link.isConnected()) {
            err << "korvoctl: cannot open " << link.openFailure() << "\n";
            return KorvoCtl::ExitRefused;
        }
        status = line.run();
        link.vqcDisconnect();
    } else {
        // Every other command goes to the site commands, which can use the direct line as well as
        // the site.
        CtlSiteCommands siteCommands(*args, program, site, line, out);
        status = siteCommands.run();
        out.flush();
        if (site.IsConnected())
            site.Disconnect();
    }
    out.flush();
    return status;
}
