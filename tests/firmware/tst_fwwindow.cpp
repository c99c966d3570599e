/*
 * Drives the frmFWUpdater window against a simulated unit using scripted dialog answers, checking
 * its captions, buttons and messages through a whole flash. The first test opens the window, uses
 * the shift-click encoder behind the logo to make a .kff, reads the unit's version, loads the file
 * and flashes it, saving a screenshot halfway through. The second test opens the window over a
 * connected site, answers yes to keeping the configuration, and then checks the FWUpdater log
 * steps and the encrypted site file saved beside the firmware. Answers are queued with the dialogs
 * before each action that asks for them, in the order the window asks.
 */
#include "FirmwareSession.h"
#include "HexText.h"
#include "SimProcess.h"
#include "SiteFile.h"
#include "SiteWithSim.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmFWUpdater.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace HexText;

// The updater window on the simulated unit: its captions through a whole flash, the picture of
// it in the middle of one, and the hidden encoder.
class FWWindowTest : public QObject
{
    Q_OBJECT

    static QString write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // Returns the path on a full write and an empty string on any failure.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
    }

private slots:
    void flashesThroughTheWindow()
    {
        TempHome home;
        SimProcess sim;
        QVERIFY(sim.start({"--home", home.path(), "--port", "1", "--tick", "0", "--quiet", "--restart-ms", "300"}));
        const ToolchainImage image = toolchainImage(home.path(), 3000);
        const QString hex = write(home.path() + "fw.hex", image.hex);
        const QString kff = home.path() + "Firmware v3_1.kff";

        // No site and an empty key, so this window has no site configuration it could offer to
        // keep.
        frmFWUpdater w(*home.program, nullptr, QString());
        w.openWindow();
        QVERIFY(home.dialogs.shown.empty());
        QVERIFY(w.windowTitle().endsWith(" Firmware Updater"));
        QCOMPARE(w.PasswordTextBox->text(), QStringLiteral("40617395"));
        // The simulator's port map entry comes first, named by its device.
        QCOMPARE(w.cmbPort->itemText(0), QStringLiteral("COM1  ") + sim.devicePath());
        // Update stays disabled until the unit's version has been read, and the DownloadFWVersion
        // check below shows it turning on.
        QVERIFY(!w.cmdUpdate->isEnabled());

        // The hidden encoder behind the logo.
        home.dialogs.chooseFileNext(hex);
        home.dialogs.typeNext(QStringLiteral("3.1"));
        home.dialogs.answerNext(true);
        home.dialogs.chooseFileNext(kff);
        QTest::mouseClick(w.imgLogo, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Encoding finished."));
        // The save dialog's suggested name follows the typed version "3.1" as "v3_1".
        QCOMPARE(home.dialogs.fileDialogs.back().fileName, QStringLiteral("Firmware v3_1"));
        QVERIFY(QFile::exists(kff));

        w.DownloadFWVersion();
        QCOMPARE(w.lblFWInfo->text(), QStringLiteral("Current Unit Firmware Version: 2.05"));
        QVERIFY(w.cmdUpdate->isEnabled());

        home.dialogs.chooseFileNext(kff);
        home.dialogs.answerNext(true); // the version found
        // This first press only loads the file and confirms the version found; the flash starts on
        // the second press.
        w.BigButton();
        QCOMPARE(w.cmdUpdate->text(), QStringLiteral("Press here to upgrade the firmware to v3.1"));

        const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/firmware-window-flashing.png");
        QFile::remove(shot);
        bool pictured = false;
        QString stepShown;
        connect(&w.session(), &FirmwareSession::progressChanged, this, [&](int done, int total) {
            // done * 2 >= total fires at the halfway point, for example at 100 of 200. The
            // pictured flag keeps it to a single capture.
            if (!pictured && done * 2 >= total) {
                pictured = true;
                stepShown = w.lblStep->text();
                QVERIFY(w.grab().save(shot));
                QVERIFY(!w.cmdUpdate->isVisible());
                QVERIFY(!w.cmdClose->isEnabled());
                QVERIFY(w.picProgress->isVisible());
            }
        });
        // The final question asks about another unit, and a yes keeps the window open for the
        // visibility checks below.
        home.dialogs.answerNext(true); // another unit: the window stays
        w.BigButton();
        QVERIFY(pictured);
        QCOMPARE(stepShown, QStringLiteral("Writing Flash Data..."));
        qInfo("firmware window screenshot: %s", qPrintable(shot));
        QVERIFY(home.dialogs.count("message") >= 3);
        // The another-unit question is the last dialog, so the success message is the one just
        // before it.
        QCOMPARE(home.dialogs.shown[home.dialogs.shown.size() - 2].text,
                 QStringLiteral("Firmware updated to v3.1 successfully."));
        QCOMPARE(w.lblFWInfo->text(), QStringLiteral("Current Firmware Version: v3.1"));
        QVERIFY(w.cmdUpdate->isVisible());
        QVERIFY(w.cmdClose->isEnabled());
        QVERIFY(w.isVisible());

        // Only Close closes it.
        QVERIFY(!w.close());
        QVERIFY(w.closeWindow());
        QVERIFY(!w.isVisible());
    }

    // On the current site's port the window offers to keep the configuration: a site file
    // beside the firmware file before the flash, the upload and its check after the restart.
    void keepsTheCurrentSitesConfiguration()
    {
        SiteWithSim s({"--restart-ms", "300"});
        QVERIFY(s.started);
        QVERIFY(s.site->Connect());
        const QString kff = s.home.path() + "fw.kff";
        QString error;
        QVERIFY2(FirmwareFile::encode(s.program(), write(s.home.path() + "fw.hex", toolchainImage(s.home.path(), 500).hex),
                                      kff, 3, 1, error),
                 qPrintable(error));

        // The key given here is the one readContainer needs below to open the saved site file.
        frmFWUpdater w(s.program(), s.site.get(), QStringLiteral("site key"));
        w.openWindow();
        // Opening the window takes the port away from the site, which is left disconnected.
        QVERIFY(!s.site->IsConnected());
        ScriptedDialogs &dialogs = s.home.dialogs;
        dialogs.chooseFileNext(kff);
        dialogs.answerNext(true); // the version found
        w.BigButton();
        dialogs.answerNext(true);  // keep the configuration
        // The answers follow the order the window asks them on the second press: keep the
        // configuration, then no other unit.
        dialogs.answerNext(false); // no other unit: the window closes
        w.BigButton();
        QVERIFY(!w.isVisible());

        QStringList steps;
        // Only rows logged under FWUpdater count, so other log sources cannot change the count of
        // five.
        for (const MessageLog::Row &row : s.program().messageLog().rows())
            if (row.source == QLatin1String("FWUpdater"))
                steps << row.message;
        QCOMPARE(steps.size(), 5);
        QVERIFY2(steps.last().startsWith("The configuration is back in the unit and reads back unchanged"),
                 qPrintable(steps.join('\n')));
        // The saved configuration is looked for by its "fw config" prefix and .ste extension in
        // the home directory, where the firmware file was written.
        const QStringList saved = QDir(s.home.path()).entryList({"fw config *.ste"});
        QCOMPARE(saved.size(), 1);
        QFile file(s.home.path() + saved.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text;
        // The file must open with the window's key, and it must hold the simulated unit's text.
        QCOMPARE(SiteFile::readContainer(file, QStringLiteral("site key"), text), SiteFile::ContainerResult::Ok);
        QVERIFY(text.contains("Sim Korvo-8"));
    }
};

KORVO_TEST(FWWindowTest)
#include "tst_fwwindow.moc"
