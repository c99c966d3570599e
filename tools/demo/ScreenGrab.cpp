// korvo-screen-grab: writes a picture of the whole screen of the current display (for the demo
// under a virtual X server, where no desktop tool is at hand).
//
// Usage: korvo-screen-grab FILE.png

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (args.size() != 2 || !screen) {
        QTextStream(stderr) << "usage: korvo-screen-grab FILE.png (needs a display)\n";
        return 2;
    }
    if (!screen->grabWindow(0).save(args.at(1))) {
        QTextStream(stderr) << "korvo-screen-grab: cannot write " << args.at(1) << '\n';
        return 1;
    }
    return 0;
}
