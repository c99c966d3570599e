// korvoctl: a command-line client of a unit, built on the program's own site and link code.

#include "Clock.h"
#include "ConsoleDialogs.h"
#include "CtlArguments.h"
#include "IvqSerialComm.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "Site.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    const auto args = CtlArguments::parse(app.arguments().mid(1), error);
    if (!args) {
        err << "korvoctl: " << error << "\n" << CtlArguments::usage() << "\n";
        return KorvoCtl::ExitBadArguments;
    }

    ConsoleDialogs dialogs;
    SystemClock clock;
    const QString home = args->home.isEmpty() ? QCoreApplication::applicationDirPath() : args->home;
    Program program(home, dialogs, clock);

    if (!args->code.isEmpty())
        program.eepromImages[0].SERIALPW[KorvoCtl::RequestLevel] = QString::fromLatin1(args->code.toLatin1().toBase64());

    Site site(program, 0);
    IvqSerialComm &link = site.serialLink();

    // A device named on the command line is reached through a private port map of its own.
    QTemporaryDir privatePorts;
    int port = args->port;
    if (!args->device.isEmpty()) {
        port = 1;
        QFile::link(QFileInfo(args->device).absoluteFilePath(), privatePorts.path() + QStringLiteral("/COM1"));
        link.setPortMapDirectory(privatePorts.path());
    }
    link.setPortNum(qint16(port));
    link.setSettings(QStringLiteral("%1,n,8,1").arg(args->baud));
    if (args->timeoutMs > 0)
        link.setTimeout(qint16(args->timeoutMs));
    link.vqcConnect();
    if (!link.isConnected()) {
        err << "korvoctl: cannot open " << link.deviceName() << "\n";
        return KorvoCtl::ExitRefused;
    }

    KorvoCtl ctl(*args, site, out, err);
    const int status = ctl.run();
    out.flush();
    link.vqcDisconnect();
    return status;
}
