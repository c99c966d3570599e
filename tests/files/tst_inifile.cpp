/*
 * Tests ReadIniValue and WriteIniValue by putting raw bytes in a temporary folder and reading them
 * back through the functions. The read rows fix the matching rules. The write tests require four
 * things: any value reads back unchanged, an update leaves the rest of the file in place, unsafe
 * writes return 0 and leave the file untouched, and unwritable writes return 0.
 */
#include "IniFile.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class IniFileTest : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheProfileFunctionsDo_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Lines end in CRLF here. "KWSLoadOption = 2 " has blanks around both key and value, so
        // both are trimmed before use. KWSDefFile shows the key ends at the first '=' and the
        // value runs to the line end.
        const QByteArray opts = "[KorvoController]\r\nLastUser=Bob\r\nKWSLoadOption = 2 \r\n"
                                "; a comment line\r\nKWSDefFile=C:\\a=b;c.kws\r\n";
        QTest::newRow("exact names") << opts << "KorvoController" << "LastUser" << "Bob";
        QTest::newRow("section and key in other case") << opts << "KORVOCONTROLLER" << "lastuser" << "Bob";
        QTest::newRow("blanks around the value") << opts << "KorvoController" << "KWSLoadOption" << "2";
        QTest::newRow("= and ; inside a value") << opts << "KorvoController" << "KWSDefFile" << "C:\\a=b;c.kws";
        QTest::newRow("missing key") << opts << "KorvoController" << "LCDFont" << "";
        QTest::newRow("missing section") << opts << "WORKSPACE" << "LastUser" << "";
        QTest::newRow("comment is no key") << opts << "KorvoController" << "; a comment line" << "";
        QTest::newRow("# is a key") << QByteArray("[Scripts]\n#=3\n1Script=a.txt|1|60\n") << "Scripts" << "#" << "3";
        QTest::newRow("first of repeated keys") << QByteArray("[S]\nk=one\nk=two\n") << "S" << "k" << "one";
        QTest::newRow("quotes are taken off") << QByteArray("[S]\nk=\"  padded \"\n") << "S" << "k" << "  padded ";
        // The literal is split before "e" because a hex escape would otherwise take that e as
        // another hex digit. The expected text uses one character per byte.
        QTest::newRow("one byte per character") << QByteArray("[S]\nk=Gr\xfc\xdf" "e\n") << "S" << "k"
                                                << QString::fromLatin1("Gr\xfc\xdf" "e");
        // Longer values are cut to 254 characters, not refused.
        QTest::newRow("300 characters read as 254") << (QByteArray("[S]\nk=") + QByteArray(300, 'x') + "\n") << "S"
                                                    << "k" << QString(254, QLatin1Char('x'));
        // The length 11 is given explicitly because the bytes start with a NUL, where the
        // one-argument constructor would stop.
        QTest::newRow("binary noise") << QByteArray("\x00\xff[\n=\n]]\x01#=", 11) << "S" << "k" << "";
    }

    void readsAsTheProfileFunctionsDo()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KWO.kwo"));
        put(path, file);
        QCOMPARE(ReadIniValue(section, key, path), expected);
    }

    void aMissingFileReadsEmpty()
    {
        QTemporaryDir dir;
        QCOMPARE(ReadIniValue(QStringLiteral("S"), QStringLiteral("k"), dir.filePath(QStringLiteral("none.kwo"))),
                 QString());
    }

    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("New Workspace.kws");
        QTest::newRow("= and ;") << QStringLiteral("a=b;c|d");
        QTest::newRow("empty") << QString();
        // Reading trims blanks and takes off one pair of quotes, so these rows pass only if the
        // stored form shields the blanks and quotes the value holds.
        QTest::newRow("leading and trailing blanks") << QStringLiteral("  x  ");
        QTest::newRow("Latin-1") << QString::fromLatin1("\xe9t\xe9");
        // Reading takes one pair of quotes off; a value in quotes of its own must keep them.
        QTest::newRow("in quotes") << QStringLiteral("\"C:\\Sites\\North.ksf\"");
        QTest::newRow("two quotes only") << QStringLiteral("\"\"");
        QTest::newRow("quoted with a blank after") << QStringLiteral("\"x\" ");
    }

    void writtenValuesReadBack()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ws.kws"));
        // The file does not exist yet, so the first write must create it. Each successful write
        // returns 1. The reads use other case, so written names still match case-insensitively.
        QCOMPARE(WriteIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Sites"), QStringLiteral("2"), path), 1);
        QCOMPARE(WriteIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("RECT"), value, path), 1);
        QCOMPARE(ReadIniValue(QStringLiteral("workspace"), QStringLiteral("rect"), path), value);
        QCOMPARE(ReadIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Sites"), path), QStringLiteral("2"));
    }

    void writingKeepsTheRestOfTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ws.kws"));
        put(path, "; kept comment\n[Scripts]\n#=2\n1Script=a.txt|1|60\n[Sites]\nSite1=x.ste\n");
        // The names are given in a different case from the file's. "Site1" must still appear once
        // afterwards, so the write replaces the existing line rather than adding one.
        QCOMPARE(WriteIniValue(QStringLiteral("sites"), QStringLiteral("SITE1"), QStringLiteral("y.ste"), path), 1);
        QCOMPARE(WriteIniValue(QStringLiteral("Scripts"), QStringLiteral("#"), QStringLiteral("3"), path), 1);

        const QByteArray after = bytesOf(path);
        QVERIFY(after.contains("; kept comment"));
        QVERIFY(after.contains("\n#=3"));
        QVERIFY(!after.contains('\x01'));
        QCOMPARE(ReadIniValue(QStringLiteral("Scripts"), QStringLiteral("1Script"), path), QStringLiteral("a.txt|1|60"));
        QCOMPARE(ReadIniValue(QStringLiteral("Sites"), QStringLiteral("Site1"), path), QStringLiteral("y.ste"));
        QCOMPARE(after.count("Site1"), 1);
        // Only the file itself is left in the folder: no temporary copy stays behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ws.kws")});
    }

    // A value with a line break would plant keys of its own; such writes are refused and the
    // file stays byte for byte as it was.
    void writesThatWouldBreakTheFileChangeNothing_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "KorvoController" << "LastUser" << "bob\nLastUserToken=abc";
        QTest::newRow("carriage return in value") << "KorvoController" << "LastUser" << "bob\rX=1";
        // "=" in a key would split it on reading, and "]" would end the section header early. An
        // empty key, or one starting with ';', would not read back as a key.
        QTest::newRow("= in key") << "KorvoController" << "a=b" << "1";
        QTest::newRow("] in section") << "Korvo]X" << "k" << "1";
        QTest::newRow("empty key") << "KorvoController" << "" << "1";
        QTest::newRow("key that reads as a comment") << "KorvoController" << "; x" << "1";
    }

    void writesThatWouldBreakTheFileChangeNothing()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KWO.kwo"));
        const QByteArray before = "[KorvoController]\nLastUser=alice\n";
        put(path, before);
        QCOMPARE(WriteIniValue(section, key, value, path), 0);
        // The comparison is byte for byte, so even a rewrite that only changed the line endings
        // would fail.
        QCOMPARE(bytesOf(path), before);
    }

    void aFileThatCannotBeWrittenReportsFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/KWO.kwo"));
        QCOMPARE(WriteIniValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), path), 0);
        // Missing folders are not created: the write returns 0 and no file appears.
        QVERIFY(!QFile::exists(path));
    }
};

KORVO_TEST(IniFileTest)
#include "tst_inifile.moc"
