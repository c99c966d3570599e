/*
 * Runs every registered QtTest class in registration order, or only the one named after -class,
 * and exits with 1 when any class fails or none ran.
 */
#include "TestRegistry.h"

#ifdef KORVO_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QTest>

// Usage: test_x [-class NAME] [QtTest options...]
int main(int argc, char **argv)
{
    TestApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    // The -class pair is removed so QtTest never sees it; at > 0 skips the program name in front.
    const int at = args.indexOf(QStringLiteral("-class"));
    if (at > 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }

    int failed = 0;
    int ran = 0;
    for (const auto &entry : TestRegistry::entries()) {
        if (!only.isEmpty() && only != QLatin1String(entry.name))
            continue;
        auto test = entry.make();
        failed += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
        ++ran;
    }
    if (ran == 0) {
        qWarning("no test class ran");
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
