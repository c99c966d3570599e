/*
 * Exercises the configuration dialog frmConfiguration by reaching its child widgets through their
 * object names, clicking and typing into them, and checking the site data, the recorded transfer
 * requests and the stubbed dialogs. Each test builds a DialogFixture, which fills site 0 with a
 * realistic image, sets its access level, attaches a RecordingTransfer and callback lambdas, and
 * only then loads the dialog. That order matters because loading already takes a snapshot and asks
 * for the access codes, and both must land in the recorded lists. Data-driven tests pair a _data
 * slot that adds rows with a slot that fetches each row's values.
 */
#include "ChannelPageWidget.h"
#include "ConfigTransferActions.h"
#include "FieldsEnabled.h"
#include "LogDelivery.h"
#include "RealisticSite.h"
#include "SMTPMailer.h"
#include "SitePageWidget.h"
#include "SoftwareLog.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "frmConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Records what the dialog asks of the transfer engine.
class RecordingTransfer : public ConfigTransferActions
{
public:
    // Records the mode as its integer value, so "download 4" is what a refused download must not
    // leave behind.
    void download(TransferMode mode) override { calls << QStringLiteral("download %1").arg(int(mode)); }
    void upload(UploadChoice choice) override
    {
        // The choice becomes the mode number followed by " factory" only when factory defaults are
        // asked for; mode 1 without them gives "upload 1".
        calls << QStringLiteral("upload %1%2").arg(int(choice.mode)).arg(choice.factoryDefaults ? " factory" : "");
    }
    // The dialog decides from this whether Close should offer an upload, so tests flip changed to
    // steer that question.
    bool dataNeedsUpload() override { return changed; }
    void takeSnapshot() override { calls << QStringLiteral("snapshot"); }
    void advanced(int index) override { calls << QStringLiteral("advanced %1").arg(index); }
    // Always false, so the dialog never sees a transfer in progress.
    bool busy() const override { return false; }

    // Ordered log of every request; the first entry after construction is the snapshot taken while
    // loading, which is why some tests skip it with mid(1).
    QStringList calls;
    bool changed = false;
};

// A home with one realistic site, its panel and the dialog for it.
struct DialogFixture
{
    // The level defaults to 3, while restrictions passes 0, 1 or 2. The site's data is replaced
    // before the level is set and before the dialog loads it.
    explicit DialogFixture(int level = 3)
    {
        sites.addSite(1);
        home.program->siteData(0) = realisticSite();
        sites.site(0).setAccessLevel(level);
        dialog.setTransferActions(&transfer);
        // In order, the first callback records saved site indexes, the second records requests for
        // access codes, the next three are left empty, and the last records opened URLs as
        // strings.
        dialog.setActions({[this](int s) { saved << s; }, [this](int s) { codes << s; }, {}, {}, {},
                           [this](const QUrl &u) { addresses << u.toString(); }});
        // Must come last: loading triggers the snapshot and the code request, which the earlier
        // hookups capture.
        dialog.LoadInitialData(0);
    }

    SiteData &data() { return home.program->siteData(0); }
    template <typename T>
    T *control(const char *name)
    {
        // findChild searches all descendants by object name; qFatal stops the whole run instead of
        // returning null, so a renamed widget fails at once.
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // Declaration order is construction order: the dialog uses home.program and sites, so they are
    // declared above it and outlive it on destruction.
    TempHome home;
    TestSites sites{*home.program};
    RecordingTransfer transfer;
    frmConfiguration dialog{*home.program, sites};
    QList<int> saved, codes;
    QStringList addresses;
};

} // namespace

class ConfigDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void opensFilledFromTheImages()
    {
        DialogFixture f;
        QCOMPARE(f.control<QLineEdit>("txtSiteLabel")->text(), QStringLiteral("North Pump Stn"));
        QCOMPARE(f.control<QCheckBox>("chkExpanPres")->text(), QStringLiteral("Expansions (1)"));
        // Sixteen entries go with the one expansion named in the checkbox caption.
        QCOMPARE(f.control<QComboBox>("cmbChannels")->count(), 16);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Configuration - North Pump Stn - Channel  1"));
        QCOMPARE(f.transfer.calls, QStringList{QStringLiteral("snapshot")});
        // The fourth computer code is empty on a new site: the access codes are asked for.
        QCOMPARE(f.codes, QList<int>{0});
    }

    void restrictions_data()
    {
        // Each row runs restrictions once with a fresh fixture; only the Administrator level 2 may
        // change configuration fields.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("configures");
        QTest::newRow("Reader") << 0 << false;
        QTest::newRow("Controller") << 1 << false;
        QTest::newRow("Administrator") << 2 << true;
    }
    void restrictions()
    {
        QFETCH(int, level);
        QFETCH(bool, configures);
        DialogFixture f(level);
        QCOMPARE(f.control<QLineEdit>("txtSiteLabel")->isEnabled(), configures);
        QCOMPARE(f.control<QLineEdit>("txtPowerUpTMR")->isEnabled(), configures);
        QCOMPARE(f.control<QLineEdit>("txtMeterLabel")->isEnabled(), configures);
        // Connection choice, Save and Close stay usable at every level, and the expansion checkbox
        // is disabled at all of them.
        QVERIFY(f.control<QComboBox>("cmbPort")->isEnabled());
        QVERIFY(f.control<QRadioButton>("optSiteComm2")->isEnabled());
        QVERIFY(f.control<QPushButton>("cmdSave")->isEnabled());
        QVERIFY(f.control<QPushButton>("cmdClose")->isEnabled());
        QVERIFY(!f.control<QCheckBox>("chkExpanPres")->isEnabled());

        // What a Save keeps: a Reader's connection only.
        f.control<QLineEdit>("txtSiteLabel")->setText(QStringLiteral("Renamed"));
        // The connection type is stored on Save at any level (ConnType 2), but the label and the
        // saved callback only when the level configures.
        f.control<QRadioButton>("optSiteComm2")->click();
        f.control<QPushButton>("cmdSave")->click();
        QCOMPARE(f.data().record.ConnType, quint8(2));
        QCOMPARE(f.data().seeprom.SiteLabel == QLatin1String("Renamed"), configures);
        QCOMPARE(f.saved.size(), configures ? 1 : 0);
    }

    void readersGetNoTransferMenu()
    {
        DialogFixture f(1);
        // Only the connection may be changed, so the button is disabled; pressed anyway, it refuses.
        QVERIFY(!f.control<QPushButton>("cmdDownload")->isEnabled());
        // A disabled button's click() does nothing, so the signal is invoked directly to reach the
        // dialog's own access check.
        QMetaObject::invokeMethod(f.control<QPushButton>("cmdDownload"), "clicked");
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Invalid user access level.  Please contact an admin."));
        QVERIFY(!f.transfer.calls.contains(QStringLiteral("download 4")));
    }

    void webServerSitesTransferNothing()
    {
        DialogFixture f;
        QVERIFY(f.control<QPushButton>("cmdProgram")->isEnabled());
        // The third connection option turns off both Program and Download; going back to option 0
        // turns Download on again.
        f.control<QRadioButton>("optSiteComm3")->click();
        QVERIFY(!f.control<QPushButton>("cmdProgram")->isEnabled());
        QVERIFY(!f.control<QPushButton>("cmdDownload")->isEnabled());
        f.control<QRadioButton>("optSiteComm0")->click();
        QVERIFY(f.control<QPushButton>("cmdDownload")->isEnabled());
    }

    void saveAndCloseOffersTheUpload()
    {
        DialogFixture f;
        f.dialog.show();
        f.transfer.changed = true;
        // The stub answers the upload question with yes, which must produce "upload 1" and hide
        // the dialog.
        f.home.dialogs.answerNext(true);
        f.control<QPushButton>("cmdClose")->click();
        QVERIFY(f.transfer.calls.contains(QStringLiteral("upload 1")));
        QVERIFY(!f.dialog.isVisible());

        f.dialog.show();
        f.transfer.calls.clear();
        // Answering no skips the upload, and the dialog takes a fresh snapshot instead, which is
        // the only recorded call.
        f.home.dialogs.answerNext(false);
        f.control<QPushButton>("cmdClose")->click();
        QCOMPARE(f.transfer.calls, QStringList{QStringLiteral("snapshot")});

        f.transfer.changed = false;
        f.transfer.calls.clear();
        // Baseline count of question dialogs, so the later checks prove that no new question was
        // asked.
        const int asked = f.home.dialogs.count(QStringLiteral("question"));
        f.control<QPushButton>("cmdClose")->click();
        QCOMPARE(f.home.dialogs.count(QStringLiteral("question")), asked);

        // Through the web server nothing can be uploaded, so nothing is offered.
        f.transfer.changed = true;
        // Even with changes pending, Close stores ConnType 3 and asks nothing.
        f.control<QRadioButton>("optSiteComm3")->click();
        f.control<QPushButton>("cmdClose")->click();
        QCOMPARE(f.data().record.ConnType, quint8(3));
        QCOMPARE(f.home.dialogs.count(QStringLiteral("question")), asked);
    }

    void advancedButtonsReachTheEngine()
    {
        DialogFixture f;
        // Each cmdRebootN button passes its own N to advanced(), skipping 2 here to show the index
        // is not just a running count.
        f.control<QPushButton>("cmdReboot0")->click();
        f.control<QPushButton>("cmdReboot1")->click();
        f.control<QPushButton>("cmdReboot3")->click();
        QCOMPARE(f.transfer.calls.mid(1), (QStringList{"advanced 0", "advanced 1", "advanced 3"}));
    }

    // Changing channel stores the one that was shown, and the warning frame keeps both alarms.
    void channelChangeStoresThePrevious()
    {
        DialogFixture f;
        // SelectConfigTab takes the tab, the page and a zero-based channel index; channel 2 of the
        // realistic site is "Wet Well Level".
        f.dialog.SelectConfigTab(frmConfiguration::ChannelsTab, ChannelPageWidget::MeterAlarms, 2);
        QCOMPARE(f.dialog.channelIndex(), 2);
        QCOMPARE(f.control<QLineEdit>("txtMeterLabel")->text(), QStringLiteral("Wet Well Level"));
        f.control<QLineEdit>("txtMeterLabel")->setText(QStringLiteral("Sump"));
        f.control<QLineEdit>("txtNCAlarmVal")->setText(QStringLiteral("4.5"));
        auto *warnings = f.control<QComboBox>("cmbAlarmNCList");
        warnings->setCurrentIndex(1);
        // setCurrentIndex never emits activated, so the test emits it to run the dialog's handler;
        // switching entries stores the 4.5 typed for the lower alarm and shows the upper value 20.
        emit warnings->activated(1);
        QCOMPARE(f.control<QLineEdit>("txtNCAlarmVal")->text(), QStringLiteral("20"));
        QCOMPARE(f.control<QCheckBox>("chkSelectedNCA")->text(), QStringLiteral("Upper alarm enabled"));
        f.control<QLineEdit>("txtNCAlarmVal")->setText(QStringLiteral("21"));
        // Moving to channel 5 stores what channel 2 showed: label "Sump", low 4.5 and high 21.
        f.dialog.SelectConfigTab(frmConfiguration::ChannelsTab, ChannelPageWidget::Telemetry, 5);
        QCOMPARE(f.data().seeprom.MeterLabels[2], QStringLiteral("Sump"));
        QCOMPARE(f.data().eeprom.LowAlarmNC[2], 4.5f);
        QCOMPARE(f.data().eeprom.HighAlarmNC[2], 21.0f);
        // A channel the unit lacks is not selected.
        f.dialog.SelectConfigTab(frmConfiguration::ChannelsTab, ChannelPageWidget::Telemetry, 20);
        QCOMPARE(f.dialog.channelIndex(), 5);
    }

    void boxesApplyTheirRules()
    {
        DialogFixture f;
        auto *timer = f.control<QLineEdit>("txtRedialTMR");
        timer->setText(QStringLiteral("12abc"));
        // setText does not emit editingFinished, so it is emitted by hand to run the box's check,
        // which strips "12abc" down to "12".
        emit timer->editingFinished();
        QCOMPARE(timer->text(), QStringLiteral("12"));
        f.dialog.SelectConfigTab(frmConfiguration::ChannelsTab, ChannelPageWidget::StatusAlarms, 2);
        auto *closure = f.control<QLineEdit>("txtLedClosureTime");
        // Sixty is the value the realistic site holds for channel 2.
        QCOMPARE(closure->text(), QStringLiteral("60"));
        closure->setText(QStringLiteral("1.6"));
        emit closure->editingFinished();
        QCOMPARE(closure->text(), QStringLiteral("1.5"));
        // The status auto-fix relay is channel 10, whose raise relay is captioned by its own label.
        QCOMPARE(f.control<QComboBox>("cmbLedFixRelayChan")->currentIndex(), 9);
        QCOMPARE(f.control<QRadioButton>("optLedFixRelay0")->text(), QStringLiteral("Raise"));
    }

    void emailRowsEditInPlace()
    {
        DialogFixture f;
        f.dialog.SelectConfigTab(frmConfiguration::ChannelsTab, ChannelPageWidget::Emails, 2);
        auto *list = f.control<QTreeWidget>("lstChanEmails");
        QCOMPARE(list->topLevelItemCount(), 2);
        QTreeWidgetItem *row = list->topLevelItem(1);
        QCOMPARE(row->text(2), QStringLiteral("07:00-18:00"));
        QCOMPARE(row->text(3), QStringLiteral("Meter High Critical"));
        // Changing the item runs the dialog's check at once, which puts back the previous 10 since
        // minutes must be whole.
        row->setText(0, QStringLiteral("1.5")); // not whole minutes: refused
        QCOMPARE(row->text(0), QStringLiteral("10"));
        row->setText(0, QStringLiteral("25"));
        // A click on column 3 brings up the event combo for that cell; it is visible only when the
        // dialog itself is shown, hence the either-or check.
        emit list->itemClicked(row, 3);
        auto *events = f.control<QComboBox>("cmbEmailEvent");
        QVERIFY(events->isVisible() || !f.dialog.isVisible());
        events->setCurrentIndex(10);
        emit events->activated(10);
        QCOMPARE(row->text(3), QStringLiteral("Status Critical"));
        // SaveArrs writes the channel's rows into the site data as fields joined by a backspace
        // character; the 25 just typed appears in the stored text.
        f.dialog.SaveArrs(2);
        QCOMPARE(f.data().record.SMTPInfo.ChanCombinedInfo[2][1], QStringLiteral("3\b25\b10"));
    }

    void logsAndWebServerOpenWithoutAShell()
    {
        DialogFixture f;
        f.control<QPushButton>("cmdOpenLog2")->click();
        // Files are opened through the stub dialogs and web addresses through the last action
        // callback, so no shell command is run.
        QCOMPARE(f.home.dialogs.opened, QStringList{QStringLiteral("/var/lib/korvo/North Pump Stn SW Data Log.csv")});
        f.control<QPushButton>("cmdAccessWeb")->click();
        QCOMPARE(f.addresses, QStringList{QStringLiteral("http://10.20.0.31")});
        // Without a mailer the test e-mail only logs that nothing was sent; once setMailer is
        // called, the same click queues one message.
        f.control<QPushButton>("cmdTestEmail")->click();
        QVERIFY(f.home.program->messageLog().rows().back().message.contains(QStringLiteral("nothing was sent")));
        SMTPMailer mailer(f.home.clock);
        f.dialog.setMailer(&mailer);
        f.control<QPushButton>("cmdTestEmail")->click();
        QCOMPARE(mailer.queuedCount(), 1);
    }

    // The unit's log is written into the named file and the file opened: a name from outside
    // the data folder (an imported site file can carry one) is confirmed in the save dialog.
    void logDownloadsOutsideTheDataFolderAsk()
    {
        DialogFixture f;
        // The site is not connected: a download that goes ahead ends in the site's refusal.
        auto download = [&f](const char *button) {
            f.home.program->PrintMsg(QStringLiteral("test"), QStringLiteral("click"));
            f.control<QPushButton>(button)->click();
            return f.home.program->messageLog().rows().back().message.endsWith(QStringLiteral("Command ignored."));
        };
        const QString inside = f.home.program->dataDirectory() + QStringLiteral("hw.txt");
        const QString outside = QDir::tempPath() + QStringLiteral("/planted/.bashrc");
        const QString chosen = f.home.path() + QStringLiteral("picked.txt");

        f.data().record.Logs.HWLogFile = outside;
        // Reloading puts the planted path into the dialog; the empty choice then acts as a
        // cancelled save dialog, so nothing is downloaded and the path stays.
        f.dialog.LoadInitialData(0);
        f.home.dialogs.chooseFileNext(QString());
        QVERIFY(!download("cmdDownloadLog0"));
        QCOMPARE(f.home.dialogs.fileDialogs.size(), size_t(1));
        QCOMPARE(f.data().record.Logs.HWLogFile, outside);

        // Picking a file lets the download proceed and stores the picked name in the site's logs.
        f.home.dialogs.chooseFileNext(chosen);
        QVERIFY(download("cmdDownloadLog0"));
        QCOMPARE(f.home.dialogs.fileDialogs.size(), size_t(2));
        QCOMPARE(f.data().record.Logs.HWLogFile, chosen);
        // What the operator picked is not asked for again.
        QVERIFY(download("cmdDownloadLog0"));
        QCOMPARE(f.home.dialogs.fileDialogs.size(), size_t(2));

        // A name inside the data folder downloads without any save dialog, as the unchanged count
        // of two shows.
        f.data().record.Logs.HWErrLogFile = inside;
        f.dialog.LoadInitialData(0);
        QVERIFY(download("cmdDownloadLog1"));
        QCOMPARE(f.home.dialogs.fileDialogs.size(), size_t(2));
        QCOMPARE(f.data().record.Logs.HWErrLogFile, inside);
    }

    // The delivery options: a weekly print on Monday at 06:00 chosen in the details panel, a
    // monthly e-mail, stored on Save; a built-in template set fills the four templates and gives
    // the log file the extension that goes with it.
    void logDeliveryOptionsAndTemplateSets()
    {
        DialogFixture f;
        f.control<QPushButton>("cmdLogOptions")->click();
        auto *print = f.control<QComboBox>("cmbLogAutoPrintOption");
        // Option 5 opens the details panel with seven days; day 1 and hour 6 are saved later as
        // {6, 1}, hour first.
        print->setCurrentIndex(5);
        QWidget *details = f.control<QWidget>("fraDeliveryDetails");
        QVERIFY(!details->isHidden());
        auto *days = f.control<QComboBox>("cmbDeliveryWhichDay");
        QCOMPARE(days->count(), 7);
        days->setCurrentIndex(1);
        f.control<QComboBox>("cmbDeliveryWhichHour")->setCurrentIndex(6);
        f.control<QPushButton>("cmdDeliveryDetailsOK")->click();
        QVERIFY(details->isHidden());
        QVERIFY(f.control<QLabel>("lblLogAutoPrintOption")->text().contains(QLatin1String("at 06:00 every ")));
        auto *email = f.control<QComboBox>("cmbLogAutoEmailOption");
        // Option 6 switches the day list to 28 entries; index 14 is shown as "every 15 day" and
        // stored as {8, 14}.
        email->setCurrentIndex(6);
        QCOMPARE(days->count(), 28);
        days->setCurrentIndex(14);
        f.control<QComboBox>("cmbDeliveryWhichHour")->setCurrentIndex(8);
        f.control<QPushButton>("cmdDeliveryDetailsOK")->click();
        QCOMPARE(f.control<QLabel>("lblLogAutoEmailOption")->text(), QStringLiteral("<a href=\"details\">at 08:00 every 15 day</a>"));
        f.control<QLineEdit>("txtLogAutoEmailAddr")->setText(QStringLiteral("logs@example.com"));
        auto *target = f.control<QComboBox>("cmbLogAutoPrintTarget");
        QCOMPARE(target->currentIndex(), int(SiteLogs::DefaultPrinter));
        target->setCurrentIndex(SiteLogs::PdfFile);

        f.control<QLineEdit>("txtLogFile2")->setText(QStringLiteral("/logs/North.html"));
        // Template set 1 also swaps the log file's extension from .html to .rtf, and set 2 swaps
        // it back while filling an HTML header.
        f.control<QPushButton>("cmdSWLogFormatDefault1")->click();
        QCOMPARE(f.control<QLineEdit>("txtLogFormat1")->text(), QStringLiteral("%sitename,%timestamp,"));
        QCOMPARE(f.control<QLineEdit>("txtLogFile2")->text(), QStringLiteral("/logs/North.rtf"));
        f.control<QPushButton>("cmdSWLogFormatDefault2")->click();
        QVERIFY(f.control<QLineEdit>("txtLogFormat0")->text().startsWith(QLatin1String("<html>")));
        QCOMPARE(f.control<QLineEdit>("txtLogFile2")->text(), QStringLiteral("/logs/North.html"));

        // Nothing reaches the site record before Save.
        f.control<QPushButton>("cmdSave")->click();
        const SiteLogs &logs = f.data().record.Logs;
        QCOMPARE(int(logs.SWAutoPrintOption), 5);
        QCOMPARE(logs.SWAutoPrintDetails, (std::array<quint8, 2>{6, 1}));
        QCOMPARE(int(logs.SWAutoPrintTarget), int(SiteLogs::PdfFile));
        QCOMPARE(int(logs.SWAutoEmailOption), 6);
        QCOMPARE(logs.SWAutoEmailDetails, (std::array<quint8, 2>{8, 14}));
        QCOMPARE(logs.SWAutoEmailEmailAddr, QStringLiteral("logs@example.com"));
        QVERIFY(logs.SWLogFormat[SiteLogs::LogHeader].startsWith(QLatin1String("<html>")));
    }

    // What the site's last print came to shows beside the delivery options: a failure as it
    // happens, and again when the window is loaded for the site later.
    void lastPrintResultShows()
    {
        DialogFixture f;
        // A fixed clock gives the failure line its predictable timestamp.
        f.home.clock.set(QDateTime(QDate(2024, 3, 1), QTime(11, 0)));
        SiteLogs &logs = f.data().record.Logs;
        logs.SWLogFile = f.home.path() + QStringLiteral("North Software Log.html");
        logs.SWLogInterval = 1;
        logs.SWAutoPrintOption = LogDelivery::EveryHour;
        auto *log = new SoftwareLog(*f.home.program, f.sites.site(0), nullptr, nullptr);
        f.dialog.LoadInitialData(0);
        auto *result = f.control<QLabel>("lblLogAutoPrintResult");
        QCOMPARE(result->text(), QStringLiteral("None since the program started"));

        // tick() runs the hourly print, which fails for lack of a printer and updates the label at
        // once.
        log->tick();
        const QString failed = QStringLiteral("03/01/24 11:00: Printing the software log failed: no printer");
        QCOMPARE(result->text(), failed);
        // Reloading shows the same result, so it is kept with the site and not only in the label.
        f.dialog.LoadInitialData(0);
        QCOMPARE(result->text(), failed);
    }

    // The unit's clock is read only while its page shows.
    void clockPage()
    {
        DialogFixture f;
        // The timer is found directly so its running state can be checked page by page.
        auto *timer = f.dialog.findChild<QTimer *>(QStringLiteral("tmrGetUnitDateTime"));
        f.dialog.SelectConfigTab(frmConfiguration::SiteTab, SitePageWidget::TimeDate, 0);
        QVERIFY(timer->isActive());
        // With no connection the unit's time reads "Not Connected" and the date box stays
        // disabled.
        QCOMPARE(f.control<QLabel>("lblUnitTime")->text(), QStringLiteral("Unit's current Date/Time: Not Connected"));
        QVERIFY(!f.control<QLineEdit>("txtDate")->isEnabled());
        f.dialog.SelectConfigTab(frmConfiguration::SiteTab, SitePageWidget::Logs, 0);
        QVERIFY(!timer->isActive());
        f.dialog.SelectConfigTab(frmConfiguration::SiteTab, SitePageWidget::TimeDate, 0);
        // Hiding the dialog stops the timer even on the clock page.
        f.dialog.hide();
        QVERIFY(!timer->isActive());
    }

    void timeUploadTurnsAutoSyncOff()
    {
        DialogFixture f;
        // Reloading after setting DoSyncClock makes the checkbox start checked.
        f.data().record.DoSyncClock = true;
        f.dialog.LoadInitialData(0);
        f.control<QLineEdit>("txtDate")->setText(QStringLiteral("03-07-2027"));
        f.control<QLineEdit>("txtTime0")->setText(QStringLiteral("14"));
        f.control<QLineEdit>("txtTime1")->setText(QStringLiteral("05"));
        f.control<QLineEdit>("txtTime2")->setText(QStringLiteral("09"));
        // With auto sync on, the upload first warns, then clears the flag in both the data and the
        // checkbox before sending.
        emit f.control<QPushButton>("cmdDateTimeSync0")->clicked();
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("In order to change the time, auto sync must be turned off."));
        QVERIFY(!f.data().record.DoSyncClock);
        QVERIFY(!f.control<QCheckBox>("chkSyncClock")->isChecked());
        // The date and time went to the site, which takes commands only while connected.
        QVERIFY(f.home.program->messageLog().rows().back().message.contains(QStringLiteral("Command ignored")));
    }

    void fieldsEnabledKeepsWhatWasDisabled()
    {
        DialogFixture f;
        auto *label = f.control<QLineEdit>("txtSiteLabel");
        auto *expansions = f.control<QCheckBox>("chkExpanPres");
        // Disabling shows a wait cursor; re-enabling restores only the fields that were enabled
        // before, so the expansion checkbox stays off.
        f.dialog.FieldsEnabled(false, true);
        QVERIFY(!label->isEnabled());
        QCOMPARE(f.dialog.cursor().shape(), Qt::WaitCursor);
        f.dialog.FieldsEnabled(false, true); // a second call changes nothing
        f.dialog.FieldsEnabled(true, true);
        QVERIFY(label->isEnabled());
        QVERIFY(!expansions->isEnabled());
        QCOMPARE(f.dialog.cursor().shape(), Qt::ArrowCursor);
    }
};

KORVO_TEST(ConfigDialogTest)
#include "tst_configdialog.moc"
