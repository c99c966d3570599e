/*
 * Tests the meter calibration code at two levels: the MeterCalibration helpers that check and
 * parse text and build queued command lists, and the frmMeterCal dialog run against the simulator.
 * Dialog tests build a CalibrationOnSim, which starts the simulator, connects the site and creates
 * a SitePanel. They then set controls found by object name, call saveAndUpload or download, wait
 * for settled(), and compare the simulator's EEPROM bytes before and after. Korvo records read
 * items at 117, 277, 309 and 341, and LM6 records read items at 33, 78 and 86. The byte checks
 * confirm that writes land only in the expected bytes.
 */
#include "KorvoCommands.h"
#include "MemoryEncodings.h"
#include "MeterCalibration.h"
#include "MeterDial.h"
#include "SimMemory.h"
#include "SitePanel.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "frmMeterCal.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// One expected queued command; purpose defaults to None so the brace lists below can leave it out,
// as most rows do.
struct Expected
{
    int type;
    int address;
    int length;
    QString tag;
    QueuedCommand::Purpose purpose = QueuedCommand::Purpose::None;
};

// Compares the counts first, so the indexing below never runs past the records, then type,
// address, length, tag and purpose at each position; the first mismatch marks the test failed and
// returns.
void compareRecords(const std::vector<QueuedCommand> &records, const QList<Expected> &expected)
{
    QCOMPARE(int(records.size()), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        QCOMPARE(records[size_t(i)].cmdType, expected[i].type);
        QCOMPARE(records[size_t(i)].addressValue(), expected[i].address);
        QCOMPARE(records[size_t(i)].lengthValue(), expected[i].length);
        QCOMPARE(records[size_t(i)].tag, expected[i].tag);
        QCOMPARE(records[size_t(i)].purpose, expected[i].purpose);
    }
}

// Returns nullptr when no child of type T carries that object name.
template <typename T> T *child(QWidget &w, const QString &name)
{
    return w.findChild<T *>(name);
}

// A connected site on korvo-sim with a panel, as the program shows it.
struct CalibrationOnSim
{
    // If the simulator did not start or Connect fails, connected stays false and panel stays
    // empty; each dialog test checks connected first and prints the simulator's output.
    explicit CalibrationOnSim(const QStringList &options = {}) : s(options)
    {
        if (!s.started || !s.site->Connect())
            return;
        panel = std::make_unique<SitePanel>(s.program(), *s.site);
        panel->UpdateKorvoGUI();
        connected = true;
    }
    SiteData &data() { return s.program().siteData(0); }
    // The queue has run dry and no request is out.
    bool settled()
    {
        // Polls until three things hold at once: the queue is empty, the site is not busy, and its
        // command timer is stopped; an empty queue alone would not mean the last request has come
        // back.
        return s.waitFor(
            [&] { return s.site->queue().count() == 0 && !s.site->IsBusy() && !s.site->commandTimerActive(); });
    }
    SiteWithSim s;
    std::unique_ptr<SitePanel> panel;
    bool connected = false;
};

} // namespace

class MeterCalTest : public QObject
{
    Q_OBJECT
private slots:
    // Empty text passes, so a cleared box is not refused, while a second point, a trailing minus
    // or an exponent letter fails.
    void valueCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("decimal") << "12.5" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("minus at the end") << "3-" << false;
        QTest::newRow("letter") << "1e3" << false;
    }
    void valueCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(MeterCalibration::valueCheck(text), passes);
    }

    // numericValue reads the leading number and ignores the rest: "12abc" gives 12, "1.2.3" stops
    // at the second point giving 1.2, and text with no digits, even a lone minus, gives 0.
    void numericValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("number and letters") << "12abc" << 12.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("two points") << "1.2.3" << 1.2;
        QTest::newRow("minus only") << "-" << 0.0;
        QTest::newRow("negative") << "-3x" << -3.0;
    }
    void numericValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(MeterCalibration::numericValue(text), value);
    }

    void commandData()
    {
        // The second byte carries the mode, 5 for Indirect and 1 for Linear; the last argument, 7,
        // reaches the data only in Indirect mode and is 0 otherwise.
        QCOMPARE(MeterCalibration::commandData(4, MeterCalibration::Indirect, 2, 7), QByteArray("\x04\x05\x02\x07", 4));
        QCOMPARE(MeterCalibration::commandData(4, MeterCalibration::Linear, 2, 7), QByteArray("\x04\x01\x02\x00", 4));
    }

    // Every read and write stays inside the items the variant has.
    void recordsPerVariant()
    {
        using Q = QueuedCommand;
        const auto refresh = QueuedCommand::Purpose::RefreshPanel;
        // Channel 2 on a Korvo (hardware id 0) keeps its scaler float at 117 + 2 * 4 = 125, inside
        // the 128-byte item read back at 117; on an LM6 (id 8) the item is 32 bytes at 33.
        MeterCalibration::Settings s;
        s.channel = 2;
        s.mode = MeterCalibration::Linear;
        s.sampleText = QStringLiteral("12.5");
        s.scalerText = QStringLiteral("2.5");
        // By sample the unit works out the scaler, so the list is a configure command tagged with
        // the sample text, followed by a read of the whole scaler item marked RefreshPanel.
        compareRecords(MeterCalibration::uploadRecords(0, s),
                       {{Q::ConfigureMeter, 0, 0, "12.5"}, {Q::EEPROMRead, 117, 128, {}, refresh}});
        compareRecords(MeterCalibration::uploadRecords(8, s),
                       {{Q::ConfigureMeter, 0, 0, "12.5"}, {Q::EEPROMRead, 33, 32, {}, refresh}});
        // By scaler the program writes the 4-byte float itself, so no read follows; the configure
        // data then starts with the channel, 2, and the Linear mode byte, 1.
        s.byScaler = true;
        const auto byScaler = MeterCalibration::uploadRecords(0, s);
        compareRecords(byScaler, {{Q::ConfigureMeter, 0, 0, "12.5"}, {Q::EEPROMWrite, 117 + 8, 4, {}}});
        QCOMPARE(byScaler[1].data, MemoryEncodings::floatBytes(2.5f));
        QCOMPARE(byScaler[0].data, QByteArray("\x02\x01\x00\x00", 4));
        compareRecords(MeterCalibration::uploadRecords(8, s),
                       {{Q::ConfigureMeter, 0, 0, "12.5"}, {Q::EEPROMWrite, 33 + 8, 4, {}}});
        s.channel = 8; // an LM6 keeps 8 channels: its scaler item has no room for a ninth
        // Channel 8 would sit at 33 + 32, past the LM6 item, so nothing is queued, while the
        // Korvo's 128-byte item still holds it; a scaler text that fails valueCheck also yields no
        // records.
        QVERIFY(MeterCalibration::uploadRecords(8, s).empty());
        QCOMPARE(int(MeterCalibration::uploadRecords(0, s).size()), 2);
        s.scalerText = QStringLiteral("1.2.3");
        QVERIFY(MeterCalibration::uploadRecords(0, s).empty());

        // A Korvo download reads the scaler item and three more items; only the last read carries
        // RefreshPanel, so the panel refresh comes after the final read.
        compareRecords(MeterCalibration::downloadRecords(0),
                       {{Q::EEPROMRead, 117, 128, {}},
                        {Q::EEPROMRead, 277, 32, {}},
                        {Q::EEPROMRead, 309, 32, {}},
                        {Q::EEPROMRead, 341, 32, {}, refresh}});
        compareRecords(MeterCalibration::downloadRecords(8),
                       {{Q::EEPROMRead, 33, 32, {}}, {Q::EEPROMRead, 78, 8, {}}, {Q::EEPROMRead, 86, 8, {}, refresh}});
        // channelCount gives 8 on an LM6 and 32 on a Korvo for the same second argument; entries
        // count from 1, with two spaces before the number.
        QCOMPARE(MeterCalibration::channelCount(8, 3), 8);
        QCOMPARE(MeterCalibration::channelCount(0, 3), 32);
        QCOMPARE(MeterCalibration::channelEntry(0), QStringLiteral("Channel  1"));
    }

    // By sample the unit derives the scaler; exactly the channel's scaler, mode and unit index
    // change, and the scaler comes back into the image.
    void calibrationBySample()
    {
        CalibrationOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        // The console numbers meters from 1, so meter 3 is the panel's MeterObj(2) and dialog
        // channel 2.
        QCOMPARE(f.s.sim.console(QStringLiteral("meter 3 20")), QStringLiteral("ok"));
        QVERIFY(f.s.waitFor([&] { return f.panel->MeterObj(2).MeterValue() == 20.0f; }));
        const QByteArray before = SimMemory::eeprom(f.s.sim);
        // The channel's present scaler is taken from the simulator's bytes so that the result can
        // be checked against it.
        const float scaler = MemoryEncodings::floatValue(before, 117 + 8);

        frmMeterCal dialog(f.s.program(), *f.s.site, f.panel.get(), 2);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->text(), QStringLiteral("20"));
        // Entering 40 against a live reading of 20 should make the unit double the scaler;
        // optMeterCal1 gives the mode byte 1 checked below, and combo index 3 becomes the unit
        // index byte.
        child<QRadioButton>(dialog, QStringLiteral("optMeterCal1"))->setChecked(true);
        child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->setText(QStringLiteral("40"));
        child<QComboBox>(dialog, QStringLiteral("cboMeterCal0"))->setCurrentIndex(3);
        dialog.saveAndUpload();
        QVERIFY(f.settled());
        // The image changes only when the RefreshPanel read returns, so the test waits on it after
        // the queue settles.
        QVERIFY(f.s.waitFor([&] { return f.data().eeprom.MeterScalar[2] == 2 * scaler; }));

        const QByteArray after = SimMemory::eeprom(f.s.sim);
        QCOMPARE(MemoryEncodings::floatValue(after, 117 + 8), 2 * scaler);
        QCOMPARE(int(quint8(after.at(341 + 2))), 1);
        QCOMPARE(int(quint8(after.at(277 + 2))), 3);
        // The ranges are half-open: the four scaler bytes 125 to 128, channel 2's unit index byte
        // at 279, and its mode byte at 343.
        QVERIFY(SimMemory::onlyInside(before, after, {{117 + 8, 117 + 12}, {277 + 2, 277 + 3}, {341 + 2, 341 + 3}}));
        QCOMPARE(f.data().eeprom.MeterMode[2], quint8(1));
        QCOMPARE(f.data().seeprom.MeterSample[2], 40.0f);
        QCOMPARE(f.panel->MeterObj(2).mtrModeVal(), quint8(1));
        // The scaler box shows the value read back from the unit.
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("txtMeterCal1"))->text(), QString::number(2.0 * scaler));
    }

    void calibrationByScaler()
    {
        CalibrationOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        frmMeterCal dialog(f.s.program(), *f.s.site, f.panel.get(), 0);
        child<QRadioButton>(dialog, QStringLiteral("optMeterCal1"))->setChecked(true);
        // optValueMode1 switches to entry by scaler, which makes the sample box read-only; after
        // saving it shows 0.0.
        child<QRadioButton>(dialog, QStringLiteral("optValueMode1"))->setChecked(true);
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->isReadOnly());
        child<QLineEdit>(dialog, QStringLiteral("txtMeterCal1"))->setText(QStringLiteral("2.5"));
        dialog.saveAndUpload();
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->text(), QStringLiteral("0.0"));
        QVERIFY(f.settled());
        const QByteArray after = SimMemory::eeprom(f.s.sim);
        QCOMPARE(MemoryEncodings::floatValue(after, 117), 2.5f);
        QCOMPARE(int(quint8(after.at(341))), 1);

        // "Download" brings the unit's calibration items back into the image.
        f.data().eeprom.MeterScalar[0] = 0;
        // The image's scaler was zeroed first, so seeing 2.5 again shows the download read it from
        // the unit.
        dialog.download();
        QVERIFY(f.settled());
        QVERIFY(f.s.waitFor([&] { return f.data().eeprom.MeterScalar[0] == 2.5f; }));
        QVERIFY(f.s.waitFor(
            [&] { return child<QLineEdit>(dialog, QStringLiteral("txtMeterCal1"))->text() == QLatin1String("2.5"); }));
    }

    // On an LM6 only its own items are read and written: no unit indexes, 8 channels.
    void lm6StaysInsideItsItems()
    {
        // The --variant lm6 option starts the simulator as an LM6, whose items are smaller and
        // hold no unit indexes.
        CalibrationOnSim f({QStringLiteral("--variant"), QStringLiteral("lm6")});
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        QCOMPARE(f.s.sim.console(QStringLiteral("meter 2 10")), QStringLiteral("ok"));
        QVERIFY(f.s.waitFor([&] { return f.panel->MeterObj(1).MeterValue() == 10.0f; }));
        const QByteArray before = SimMemory::eeprom(f.s.sim);
        frmMeterCal dialog(f.s.program(), *f.s.site, f.panel.get(), 1);
        QVERIFY(child<QComboBox>(dialog, QStringLiteral("cboMeterCal0"))->isHidden());
        QCOMPARE(child<QComboBox>(dialog, QStringLiteral("cmbChannels"))->count(), 8);
        child<QRadioButton>(dialog, QStringLiteral("optMeterCal1"))->setChecked(true);
        child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->setText(QStringLiteral("5"));
        // The log length is taken before saving; an unchanged count afterwards means neither the
        // upload nor the download logged a message.
        const int logged = int(f.s.program().messageLog().rows().size());
        dialog.saveAndUpload();
        QVERIFY(f.settled());
        dialog.download();
        QVERIFY(f.settled());
        const QByteArray after = SimMemory::eeprom(f.s.sim);
        // Only channel 1's scaler bytes, 37 to 40, and its mode byte at 87 may differ.
        QVERIFY(SimMemory::onlyInside(before, after, {{33 + 4, 33 + 8}, {86 + 1, 86 + 2}}));
        QCOMPARE(int(quint8(after.at(86 + 1))), 1);
        QCOMPARE(int(f.s.program().messageLog().rows().size()), logged);
        QCOMPARE(f.s.site->lastResultCode(), KorvoCmd::Result::Success);
    }

    void directModeAndControls()
    {
        // Needs no simulator or panel: a site on a temporary home is enough, since only the
        // dialog's controls are checked.
        TempHome home;
        Site site(*home.program, 0);
        home.program->siteData(0).eeprom.MeterMode[0] = MeterCalibration::Indirect;
        frmMeterCal dialog(*home.program, site, nullptr, 0);
        QVERIFY(child<QComboBox>(dialog, QStringLiteral("cboMeterCal1"))->isVisibleTo(&dialog));
        // optMeterCal0 disables both text boxes and hides cboMeterCal1, which Indirect mode had
        // shown; optMeterCal2 is hidden here.
        child<QRadioButton>(dialog, QStringLiteral("optMeterCal0"))->setChecked(true);
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->isEnabled());
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("txtMeterCal1"))->isEnabled());
        QVERIFY(!child<QComboBox>(dialog, QStringLiteral("cboMeterCal1"))->isVisibleTo(&dialog));
        QVERIFY(child<QRadioButton>(dialog, QStringLiteral("optMeterCal2"))->isHidden());

        auto *sample = child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"));
        auto *save = child<QPushButton>(dialog, QStringLiteral("cmdSave"));
        child<QRadioButton>(dialog, QStringLiteral("optMeterCal1"))->setChecked(true);
        sample->setFocus();
        // selectAll makes the typed text replace what the box held.
        sample->selectAll();
        QTest::keyClicks(sample, QStringLiteral("1.2.3"));
        // "1.2.3" fails valueCheck, so Save is disabled; two backspaces leave "1.2" and enable it
        // again.
        QVERIFY(!save->isEnabled());
        QTest::keyClick(sample, Qt::Key_Backspace);
        QTest::keyClick(sample, Qt::Key_Backspace);
        QVERIFY(save->isEnabled());
        // A text that is no number becomes its numeric value when the box is left.
        QTest::keyClicks(sample, QStringLiteral("x"));
        // editingFinished is emitted by hand because the test never moves focus; "1.2x" is then
        // rewritten through numericValue to "1.2".
        emit sample->editingFinished();
        QCOMPARE(sample->text(), QStringLiteral("1.2"));
        child<QComboBox>(dialog, QStringLiteral("cboMeterCal0"))->setCurrentIndex(5);
        // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it
        // is emitted here; index 5 puts Millivolts in the unit box.
        emit child<QComboBox>(dialog, QStringLiteral("cboMeterCal0"))->activated(5);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("txtMeterCal2"))->text(), QStringLiteral("Millivolts"));
        QCOMPARE(dialog.windowTitle(),
                 QStringLiteral("Calibration - ") + site.siteLabel() + QStringLiteral(" - Channel  1"));
    }

    void screenshot()
    {
        CalibrationOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        QCOMPARE(f.s.sim.console(QStringLiteral("meter 1 7.25")), QStringLiteral("ok"));
        QVERIFY(f.s.waitFor([&] { return f.panel->MeterObj(0).MeterValue() == 7.25f; }));
        f.data().eeprom.MeterMode[0] = MeterCalibration::Linear;
        // A channel without a stored sample opens with the panel's present reading, to 2 decimals.
        f.panel->MeterObj(0).setMeterValue(3.14159f);
        // The 3.14159 set on the panel just before construction shows as 3.14 in the sample box.
        frmMeterCal dialog(f.s.program(), *f.s.site, f.panel.get(), 0);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("txtMeterCal0"))->text(), QStringLiteral("3.14"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog's dial follows the panel's.
        QVERIFY(f.s.waitFor([&] { return dialog.dial().MeterValue() == 7.25f; }));
        // The picture is saved beside the test executable.
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("metercal.png"));
        QVERIFY(dialog.grab().save(file));
    }
};

KORVO_TEST(MeterCalTest)
#include "tst_metercal.moc"
