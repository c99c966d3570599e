#include "FirmwareSession.h"
#include "HexText.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmFWUpdater.h"

#include <QComboBox>
#include <QCoreApplication>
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

        frmFWUpdater w(*home.program, nullptr, QString());
        w.openWindow();
        QCOMPARE(home.dialogs.shown.front().title, QStringLiteral("DATA LOSS WARNING!!!"));
        QVERIFY(w.windowTitle().endsWith(" Firmware Updater"));
        QCOMPARE(w.PasswordTextBox->text(), QStringLiteral("40617395"));
        QCOMPARE(w.cmbPort->count(), 16);
        QVERIFY(w.cmbPort->itemText(0).startsWith("Com1  "));
        QVERIFY(!w.cmdUpdate->isEnabled());

        // The hidden encoder behind the logo.
        home.dialogs.chooseFileNext(hex);
        home.dialogs.typeNext(QStringLiteral("3.1"));
        home.dialogs.answerNext(true);
        home.dialogs.chooseFileNext(kff);
        QTest::mouseClick(w.imgLogo, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Encoding finished."));
        QCOMPARE(home.dialogs.fileDialogs.back().fileName, QStringLiteral("Firmware v3_1"));
        QVERIFY(QFile::exists(kff));

        w.DownloadFWVersion();
        QCOMPARE(w.lblFWInfo->text(), QStringLiteral("Current Unit Firmware Version: 2.05"));
        QVERIFY(w.cmdUpdate->isEnabled());

        home.dialogs.chooseFileNext(kff);
        home.dialogs.answerNext(true); // the version found
        w.BigButton();
        QCOMPARE(w.cmdUpdate->text(), QStringLiteral("Press here to upgrade the firmware to v3.1"));

        const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/firmware-window-flashing.png");
        QFile::remove(shot);
        bool pictured = false;
        QString stepShown;
        connect(&w.session(), &FirmwareSession::progressChanged, this, [&](int done, int total) {
            if (!pictured && done * 2 >= total) {
                pictured = true;
                stepShown = w.lblStep->text();
                QVERIFY(w.grab().save(shot));
                QVERIFY(!w.cmdUpdate->isVisible());
                QVERIFY(!w.cmdClose->isEnabled());
                QVERIFY(w.picProgress->isVisible());
            }
        });
        home.dialogs.answerNext(true); // another unit: the window stays
        w.BigButton();
        QVERIFY(pictured);
        QCOMPARE(stepShown, QStringLiteral("Writing Flash Data..."));
        qInfo("firmware window screenshot: %s", qPrintable(shot));
        QVERIFY(home.dialogs.count("message") >= 3);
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
};

KORVO_TEST(FWWindowTest)
#include "tst_fwwindow.moc"
