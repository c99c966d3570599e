/*
 * Checks WorkspaceOptions against the program's options file in a temporary home. The tests cover
 * initialise writing the defaults when the file is missing, LoadWSO choosing the current workspace
 * from the start option, and each setter writing only its own key. Results are read back with
 * ReadIniValue or compared byte for byte.
 */
#include "IniFile.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "WorkspaceOptions.h"

#include <QFile>
#include <QTest>

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class WorkspaceOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void aMissingOptionsFileIsWrittenWithItsDefaults()
    {
        TempHome home;
        const QString file = home.program->optionsFile();
        WorkspaceOptions options(*home.program);
        options.initialise();
        QVERIFY(QFile::exists(file));
        QCOMPARE(ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("KWSLoadOption"), file), QStringLiteral("1"));
        // With no last file stored, the most-recent option leaves no current workspace.
        options.LoadWSO();
        QCOMPARE(options.KWSOption(), qint32(WorkspaceOptions::LoadMostRecent));
        QCOMPARE(options.WSOCurKWSFile(), QString());
    }

    void theStartOptionChoosesTheWorkspace_data()
    {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<qint32>("expectedOption");
        QTest::addColumn<QString>("expectedCurrent");
        QTest::newRow("new") << QByteArray("0") << qint32(0) << QString();
        QTest::newRow("most recent") << QByteArray("1") << qint32(1) << "/last.kws";
        QTest::newRow("defined") << QByteArray("2") << qint32(2) << "/def.kws";
        // A value that is not a number, or a number outside 0 to 2, falls back to option 1, most
        // recent.
        QTest::newRow("garbage") << QByteArray("two") << qint32(1) << "/last.kws";
        QTest::newRow("out of range") << QByteArray("7") << qint32(1) << "/last.kws";
    }

    void theStartOptionChoosesTheWorkspace()
    {
        QFETCH(QByteArray, option);
        QFETCH(qint32, expectedOption);
        QFETCH(QString, expectedCurrent);
        TempHome home;
        // The section and key are in lower case and are still found, so their lookup ignores case.
        const QByteArray contents = "[korvocontroller]\r\nLastUser=ann\r\nkwsloadoption=" + option
                                    + "\r\nKWSLastFile=/last.kws\r\nKWSDefFile=/def.kws\r\nLCDFont=1\r\n";
        put(home.program->optionsFile(), contents);
        WorkspaceOptions options(*home.program);
        options.initialise();
        options.LoadWSO();
        QCOMPARE(options.KWSOption(), expectedOption);
        QCOMPARE(options.WSOCurKWSFile(), expectedCurrent);
        QCOMPARE(options.WSODefKWSFile(), QStringLiteral("/def.kws"));
        // Neither initialise nor LoadWSO rewrites an options file that exists; its bytes stay as
        // written.
        QCOMPARE(bytesOf(home.program->optionsFile()), contents);
    }

    void settingAValueKeepsTheOtherKeys()
    {
        TempHome home;
        const QString file = home.program->optionsFile();
        put(file, "[KorvoController]\r\nLastUser=ann\r\nLCDFont=1\r\n");
        WorkspaceOptions options(*home.program);
        options.LoadWSO();
        // An '=' inside the path is kept as part of the value.
        QVERIFY(options.setWSODefKWSFile(QStringLiteral("/d=x.kws")));
        QVERIFY(options.setKWSOption(WorkspaceOptions::LoadDefined));
        // The keys that were not set, LastUser and LCDFont, keep their values.
        QCOMPARE(ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("LastUser"), file), QStringLiteral("ann"));
        QCOMPARE(ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("LCDFont"), file), QStringLiteral("1"));
        QCOMPARE(ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("KWSDefFile"), file), QStringLiteral("/d=x.kws"));
        QCOMPARE(ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("KWSLoadOption"), file), QStringLiteral("2"));

        // A path that would start a new line is refused whole; the file stays as it was.
        const QByteArray before = bytesOf(file);
        QVERIFY(!options.setWSOCurKWSFile(QStringLiteral("/x.kws\r\nLastUser=root")));
        QCOMPARE(bytesOf(file), before);
    }
};

KORVO_TEST(WorkspaceOptionsTest)
#include "tst_workspaceoptions.moc"
