/*
 * Tests uploadMenuEntries, which builds the Upload menu from whether Shift and Control are held
 * and from the unit's hardware id. Captions are collected with " |" added where an entry has a
 * separator after it, so one comparison checks both order and separators. The factory-defaults
 * entry is added last only for a Korvo with both keys held, and it uses Everything32. In every row
 * the third entry carries UploadChanges.
 */
#include "TestRegistry.h"
#include "UnitKind.h"
#include "UploadMenu.h"

#include <QTest>

class UploadMenuTest : public QObject
{
    Q_OBJECT
private slots:
    void entries_data()
    {
        QTest::addColumn<bool>("shiftAndControl");
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<bool>("factory");
        QTest::newRow("plain press") << false << UnitKind::KorvoHardwareId << false;
        QTest::newRow("Shift and Control on a Korvo") << true << UnitKind::KorvoHardwareId << true;
        QTest::newRow("Shift and Control on an LM6") << true << UnitKind::LM6HardwareId << false;
    }
    void entries()
    {
        QFETCH(bool, shiftAndControl);
        QFETCH(int, hardwareId);
        QFETCH(bool, factory);
        const QList<UploadMenuEntry> menu = uploadMenuEntries(shiftAndControl, hardwareId);
        QStringList captions;
        for (const UploadMenuEntry &e : menu)
            captions << e.caption + (e.separatorAfter ? QStringLiteral(" |") : QString());
        QStringList expected{"Upload Config Only",       "Upload Labels Only |",
                             "Upload Changes Only |",    "Upload Everything",
                             "Upload Everything (32 Channels)"};
        if (factory)
            expected << QStringLiteral("Upload Factory Defaults");
        QCOMPARE(captions, expected);
        QCOMPARE(int(menu.at(2).choice.mode), int(TransferMode::UploadChanges));
        if (factory) {
            QVERIFY(menu.last().choice.factoryDefaults);
            QCOMPARE(int(menu.last().choice.mode), int(TransferMode::Everything32));
        }
    }
};

KORVO_TEST(UploadMenuTest)
#include "tst_uploadmenu.moc"
