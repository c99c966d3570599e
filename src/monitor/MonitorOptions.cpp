/*
 * Parses the command line into MonitorOptions and stops at the first refused argument, recording
 * why. Options in ValueOptions take their value as "--name=value" or as the next argument; any
 * other "--name=value" is refused. --home is required unless --help or --version is given.
 * credentialsPath() later picks the credentials file from these options and the environment.
 */
#include "MonitorOptions.h"

#include <QDir>

namespace {

// Options that take a value.
const QStringList ValueOptions{QStringLiteral("--home"), QStringLiteral("--workspace"), QStringLiteral("--user"),
                               QStringLiteral("--credentials"), QStringLiteral("--retry-seconds")};

} // namespace

MonitorOptions MonitorOptions::parse(const QStringList &arguments)
{
    MonitorOptions o;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // Only "--" arguments are split, and only at an '=' after the first character; a short
        // form such as "-h=x" stays whole and ends up unknown.
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            if (!ValueOptions.contains(name)) {
                o.error = name + QStringLiteral(" takes no value");
                return o;
            }
        } else if (ValueOptions.contains(name)) {
            // The next argument is taken as the value whatever it is: in "--home --status",
            // "--status" becomes the home folder.
            if (i + 1 >= arguments.size()) {
                o.error = name + QStringLiteral(" needs a value");
                return o;
            }
            value = arguments.at(++i);
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            o.help = true;
        } else if (name == QLatin1String("--version")) {
            o.version = true;
        } else if (name == QLatin1String("--status")) {
            o.status = true;
        } else if (name == QLatin1String("--home")) {
            o.home = value;
        } else if (name == QLatin1String("--workspace")) {
            o.workspace = value;
        } else if (name == QLatin1String("--user")) {
            o.user = value;
        } else if (name == QLatin1String("--credentials")) {
            o.credentials = value;
        } else if (name == QLatin1String("--retry-seconds")) {
            bool ok = false;
            // toInt() refuses trailing text such as "30s"; "--retry-seconds=0" and 3601 are out of
            // range.
            o.retrySeconds = value.toInt(&ok);
            if (!ok || o.retrySeconds < 1 || o.retrySeconds > 3600) {
                o.error = QStringLiteral("--retry-seconds takes a number of seconds from 1 to 3600");
                return o;
            }
        } else if (name == QLatin1String("--password")) {
            // Only a bare --password reaches here; "--password=x" is already refused above as
            // taking no value.
            o.error = QStringLiteral("a password is never taken on the command line: put it in the credentials file");
            return o;
        } else {
            // Reports the argument as given, value included.
            o.error = QStringLiteral("unknown argument ") + arguments.at(i);
            return o;
        }
    }
    // --status still needs --home, since it reads the status file from that folder.
    if (!o.help && !o.version && o.home.isEmpty())
        o.error = QStringLiteral("--home DIR is required");
    return o;
}

QString MonitorOptions::usage()
{
    return QStringLiteral(
        "Usage: korvo-monitor --home DIR [--workspace FILE] [--user NAME] [--credentials FILE]\n"
        "                     [--retry-seconds N]\n"
        "       korvo-monitor --home DIR --status\n"
        "       korvo-monitor --version | --help\n"
        "Watches every site of a workspace without a window: polling, alarms and their e-mails,\n"
        "data logs, the readings history and the enabled scripts. The message log goes to\n"
        "standard error. The user logs in with the password of the credentials file (lines\n"
        "user=NAME and password=TEXT, readable by its owner only); without --credentials it is\n"
        "$CREDENTIALS_DIRECTORY/korvo-monitor or DIR/data/monitor.credentials.\n"
        "--status prints one line per site from the status the running monitor keeps.\n");
}

bool MonitorOptions::credentialsHandedOver() const
{
    // An explicit --credentials turns this off even when the variable is set, so that file is
    // judged by its owner and mode bits.
    return credentials.isEmpty() && !qEnvironmentVariableIsEmpty("CREDENTIALS_DIRECTORY");
}

QString MonitorOptions::credentialsPath(const QString &dataDirectory) const
{
    // The handed-over file comes first here, which is consistent because credentialsHandedOver()
    // already requires --credentials to be empty.
    if (credentialsHandedOver())
        return QDir(qEnvironmentVariable("CREDENTIALS_DIRECTORY")).filePath(QStringLiteral("korvo-monitor"));
    if (!credentials.isEmpty())
        return credentials;
    // filePath() supplies the separator, so dataDirectory need not end with one.
    return QDir(dataDirectory).filePath(QStringLiteral("monitor.credentials"));
}
