/*
 * Runs korvoctl's script command as a separate process through runKorvoctl and checks its standard
 * output, error text and exit status. Script files are written into a temporary home that each run
 * is given with --home. The last test starts the simulated unit from SimProcess on port 1 with the
 * same home, so the script's Site1 reaches it.
 */
#include "CtlRun.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// korvoctl's script command as a black box: without a unit, and with the simulated unit as Site1.
class CtlScriptTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

    // Returns the path whether or not the file could be opened and written.
    QString script(const QString &name, const QString &text)
    {
        const QString path = home.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

private slots:
    void runsAndEvaluatesWithoutAUnit_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // By VBScript rules 1 + "2" is the number 3, and & then joins it with 3 as text, printing
        // 33.
        QTest::newRow("eval") << QStringList{"eval", "1 + \"2\" & 3"} << 0 << "33\n" << "";
        QTest::newRow("eval error") << QStringList{"eval", "1 \\ 0"} << 1 << ""
                                    << "Error 11: Division by zero (line 1)\n";
        QTest::newRow("echo") << QStringList{"run", "echo.vbs"} << 0 << "a 1 True\n2.5\n" << "";
        QTest::newRow("run-time error") << QStringList{"run", "fails.vbs"} << 1 << "before\n"
                                        << "Error 13: Type mismatch (line 3)\n";
        // A syntax error is found before anything runs.
        QTest::newRow("syntax error") << QStringList{"run", "syntax.vbs"} << 1 << "" << "Error 1024: Expected statement (line 2)\n";
    }
    void runsAndEvaluatesWithoutAUnit()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        script(QStringLiteral("echo.vbs"), QStringLiteral("WScript.Echo \"a\", 1, True\r\nWScript.Echo 5 / 2\r\n"));
        script(QStringLiteral("fails.vbs"), QStringLiteral("WScript.Echo \"before\"\r\nDim x\r\nx = \"a\" * 2\r\nWScript.Echo \"after\"\r\n"));
        script(QStringLiteral("syntax.vbs"), QStringLiteral("WScript.Echo \"before\"\r\nIf x Then Then\r\n"));
        // run takes a file path, so the bare names in the rows are made absolute within home.
        if (args.first() == QLatin1String("run"))
            args[1] = home.filePath(args[1]);
        const CtlRun r = runKorvoctl(QStringList{"--home", home.path(), "script"} + args);
        QCOMPARE(r.out, out);
        // Only the end of standard error is compared, so whatever korvoctl writes before the error
        // text is not checked.
        if (!err.isEmpty())
            QVERIFY2(r.err.endsWith(err), qPrintable(r.err));
        QCOMPARE(r.status, status);
    }

    void aScriptDrivesTheSimulatedUnitAsSite1()
    {
        SimProcess sim;
        QVERIFY(sim.start({"--home", home.path(), "--port", "1", "--quiet"}));
        // The console sets meter 2 to 7.25 before the script reads it, while meter 40 reads back
        // as 0.
        QCOMPARE(sim.console(QStringLiteral("meter 2 7.25")), QStringLiteral("ok"));
        const QString path = script(QStringLiteral("unit.vbs"), QStringLiteral(
            "WScript.Echo Site1.IsConnected(), Meter_GetValue(2), Meter_GetValue(40)\r\n"
            "Relay_OperateRaise 1, 100\r\n"));
        const CtlRun r = runKorvoctl({"--home", home.path(), "--port", "1", "--code", "40617395", "script", "run", path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("True 7.25 0\n"));
        // The script's relay 1 is the unit's channel 0, whose raise must be off again once
        // korvoctl has exited.
        QVERIFY(!sim.channel(0).value(QStringLiteral("raise")).toBool());
    }
};

KORVO_TEST(CtlScriptTest)
#include "tst_ctlscript.moc"
