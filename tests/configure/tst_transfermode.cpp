/*
 * Tests uploadChoiceFromName, which maps a word to a transfer mode and a factory-defaults flag.
 * The names give modes 1 to 5, and factory shares mode 5 with all32 but sets the flag. An empty
 * word, a wrong case, a trailing space or a digit returns nothing.
 */
#include "TestRegistry.h"
#include "TransferMode.h"

#include <QTest>

class TransferModeTest : public QObject
{
    Q_OBJECT
private slots:
    void uploadNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("factory");
        QTest::newRow("changes") << "changes" << 1 << false;
        QTest::newRow("config") << "config" << 2 << false;
        QTest::newRow("labels") << "labels" << 3 << false;
        QTest::newRow("all") << "all" << 4 << false;
        QTest::newRow("all32") << "all32" << 5 << false;
        QTest::newRow("factory") << "factory" << 5 << true;
    }
    void uploadNames()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(bool, factory);
        const auto choice = uploadChoiceFromName(name);
        QVERIFY(choice);
        QCOMPARE(int(choice->mode), mode);
        QCOMPARE(choice->factoryDefaults, factory);
    }
    void unknownNamesAreRefused()
    {
        for (const char *word : {"", "All", "everything", "changes ", "5"})
            QVERIFY2(!uploadChoiceFromName(QString::fromLatin1(word)), word);
    }
};

KORVO_TEST(TransferModeTest)
#include "tst_transfermode.moc"
