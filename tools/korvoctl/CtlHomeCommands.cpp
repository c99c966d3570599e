/*
 * Prepares a program folder for the monitor from the command line. options() reads the `home init`
 * words and fills the default paths from the Program's folders, passwordFrom() reads a password
 * file, and portOfUnit() turns a --device into a COM number through links in the folder's port
 * map. run() calls them in that order, then hands everything to HomeSetup and prints the user, any
 * generated password and the paths written. Each failure prints one line on the error stream and
 * ends in ExitBadArguments or ExitRefused.
 */
#include "CtlHomeCommands.h"

#include "HomeSetup.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "WizardSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Number of characters in the password made when no --password-file is given; run() prints that
// password once on standard output.
constexpr int GeneratedPasswordLength = 16;
// Upper end of the COM numbers searched in the port map, from 1 up.
constexpr int HighestPort = 255;

} // namespace

CtlHomeCommands::CtlHomeCommands(const CtlArguments &arguments, Program &program, QTextStream &out, QTextStream &err)
    : m_args(arguments), m_program(program), m_out(out), m_err(err)
{}

int CtlHomeCommands::badArguments(const QString &why)
{
    return KorvoCtl::badArguments(m_err, why);
}

// Prints the reason after "korvoctl: " and returns ExitRefused, so a caller can end with `return
// refuse(...)`.
int CtlHomeCommands::refuse(const QString &why)
{
    m_err << "korvoctl: " << why << "\n";
    return KorvoCtl::ExitRefused;
}

// a[0] must be "init". Every flag but --replace takes the next word as its value, and a flag given
// twice keeps its last value. o.user starts from the global --user, so a user given before the
// command word counts too.
std::optional<CtlHomeCommands::Options> CtlHomeCommands::options()
{
    const QStringList &a = m_args.args;
    if (a.value(0) != QLatin1String("init")) {
        badArguments(QStringLiteral("home init --user NAME [--site LABEL] [--password-file F] [--workspace FILE] "
                                    "[--credentials FILE] [--replace]"));
        return std::nullopt;
    }
    Options o;
    o.user = m_args.user;
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--replace")) {
            o.replace = true;
            continue;
        }
        // Each valued flag points at the field it fills; nullptr means the word is none of them
        // and is refused.
        QString *value = a[i] == QLatin1String("--user") ? &o.user
            : a[i] == QLatin1String("--site")            ? &o.site
            : a[i] == QLatin1String("--password-file")   ? &o.passwordFile
            : a[i] == QLatin1String("--workspace")       ? &o.workspace
            : a[i] == QLatin1String("--credentials")     ? &o.credentials
                                                         : nullptr;
        if (!value) {
            badArguments(QStringLiteral("unknown argument ") + a[i]);
            return std::nullopt;
        }
        // A flag that is the last word, or whose value is an empty word, is refused, so ++i never
        // passes the end of the list.
        if (i + 1 >= a.size() || a[i + 1].isEmpty()) {
            badArguments(a[i] + QStringLiteral(" needs a value"));
            return std::nullopt;
        }
        *value = a[++i];
    }
    if (m_args.home.isEmpty()) {
        badArguments(QStringLiteral("home init needs --home DIR, the folder to prepare"));
        return std::nullopt;
    }
    if (o.user.isEmpty()) {
        badArguments(QStringLiteral("home init needs --user NAME, the account to make"));
        return std::nullopt;
    }
    // Only a serial connection is accepted, because the unit's configuration is downloaded over
    // --port or --device.
    if (m_args.via != CtlArguments::Via::Serial) {
        badArguments(QStringLiteral("home init reaches the unit over a serial line (--port or --device)"));
        return std::nullopt;
    }
    // The file names are appended directly to the folder paths the Program reports.
    if (o.workspace.isEmpty())
        o.workspace = m_program.programDirectory() + QStringLiteral("monitor.kws");
    if (o.credentials.isEmpty())
        o.credentials = m_program.dataDirectory() + QStringLiteral("monitor.credentials");
    return o;
}

// Without --device the --port number is used as given. With one, COM1 to COM255 are tried in
// order: a link that already points at the same absolute device path is reused, any other entry is
// passed over, and the first free name gets a new link. For example, with COM1 held by another
// device and COM2 free, COM2 is linked and 2 is returned.
int CtlHomeCommands::portOfUnit()
{
    if (m_args.device.isEmpty())
        return m_args.port;
    // The folder's own port map keeps the device, so the monitor finds it under the same number.
    const QString device = QFileInfo(m_args.device).absoluteFilePath();
    const QDir ports(m_program.portMapDirectory());
    if (!QDir().mkpath(ports.path())) {
        refuse(QStringLiteral("cannot make the port map %1").arg(ports.path()));
        return 0;
    }
    for (int port = 1; port <= HighestPort; ++port) {
        const QString entry = ports.filePath(QStringLiteral("COM%1").arg(port));
        const QFileInfo info(entry);
        if (info.isSymLink() && info.symLinkTarget() == device)
            return port;
        // exists() follows a link, so it is false for a link whose target is gone; isSymLink()
        // catches that case, so the name is passed over rather than linked.
        if (info.exists() || info.isSymLink())
            continue;
        // A failed link ends the search instead of trying the next number.
        if (QFile::link(device, entry))
            return port;
        refuse(QStringLiteral("cannot link %1 to %2").arg(entry, device));
        return 0;
    }
    refuse(QStringLiteral("every port number of %1 is taken").arg(ports.path()));
    return 0;
}

// The path must be a regular file that opens, owned by the effective user, with no group or other
// read or write bits. Only the first line, at most 4096 bytes, is kept, with CR and LF removed. An
// empty file gives an empty string, which run() then uses as the password.
std::optional<QString> CtlHomeCommands::passwordFrom(const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("cannot read the password file %1").arg(path));
        return std::nullopt;
    }
    // A password others can read is a password others know.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (info.ownerId() != ::geteuid() || (info.permissions() & others)) {
        refuse(QStringLiteral("the password file %1 may be read by others than you (chmod 600 it)").arg(path));
        return std::nullopt;
    }
    return QString::fromUtf8(file.readLine(4096)).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

int CtlHomeCommands::run()
{
    const std::optional<Options> o = options();
    if (!o)
        return KorvoCtl::ExitBadArguments;
    std::optional<QString> password;
    if (!o->passwordFile.isEmpty()) {
        password = passwordFrom(o->passwordFile);
        if (!password)
            return KorvoCtl::ExitRefused;
    }
    // The data folder must exist before HomeSetup writes the site file and credentials into it.
    if (!QDir().mkpath(m_program.dataDirectory()))
        return refuse(QStringLiteral("cannot make the folder %1").arg(m_program.dataDirectory()));
    const int port = portOfUnit();
    if (port == 0)
        return KorvoCtl::ExitRefused;

    HomeSetup::Request request;
    request.user = o->user;
    // A password from the file is kept; otherwise a random one is made.
    request.password = password.value_or(HomeSetup::randomText(GeneratedPasswordLength));
    request.port = port;
    request.baudRate = m_args.baud;
    // Without --code, the factory access code from WizardSetup is used.
    request.accessCode = m_args.code.isEmpty() ? QString::fromLatin1(WizardSetup::DefaultFactoryAccessCode)
                                               : m_args.code;
    request.siteLabel = o->site;
    // The workspace path is made absolute; the credentials path is passed on as given.
    request.workspace = QFileInfo(o->workspace).absoluteFilePath();
    request.credentialsFile = o->credentials;
    request.replace = o->replace;
    const HomeSetup::Result result = HomeSetup(m_program).run(request);
    // A non-empty error from HomeSetup becomes the refusal, and nothing is printed on standard
    // output.
    if (!result.error.isEmpty())
        return refuse(result.error);

    m_out << "user=" << request.user << "\n";
    // A generated password is printed only here, because the user has no other way to learn it.
    if (!password)
        m_out << "password=" << request.password << "\n";
    m_out << "site-file=" << result.siteFile << "\n"
          << "workspace=" << request.workspace << "\n"
          << "credentials=" << request.credentialsFile << "\n";
    return KorvoCtl::ExitOk;
}
