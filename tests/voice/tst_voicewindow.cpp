/*
 * Drives the Voice Control window, frmVoiceCtrl, on a simulated site as a user would: filling the
 * sound grid from a folder by default names, double clicks and drops, saving the definition file,
 * uploading, cancelling, previewing and playing. Results are checked in the grid, the menu states,
 * the site record, the scripted dialogs and the pages the simulator holds. One long test carries
 * its steps in order, since each builds on the grid and the saved file left by the steps before
 * it. A second test checks that VoiceWindows keeps one window per site.
 */
#include "SiteRecord.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "VoiceFixtures.h"
#include "VoiceWindows.h"
#include "frmVCRecord.h"
#include "frmVoiceCtrl.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace VoiceFixtures;

// The "Voice Control" window on a site of the simulated unit.
class VoiceWindowTest : public QObject
{
    Q_OBJECT

    static void dropFile(QTableWidget *grid, int row, int column, const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The drop point is the centre of the target cell in the grid's viewport, where the grid
        // looks for the cell under it.
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        // The grid must accept the drag's file URL before the drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &drop);
    }

private slots:
    void editSaveUploadAndCancel()
    {
        QTemporaryDir sounds;
        QVERIFY(wavOf(sounds.filePath("0.wav"), ramp(700)));
        QVERIFY(wavOf(sounds.filePath("1.wav"), ramp(300)));
        QVERIFY(wavOf(sounds.filePath("Alarm tone.wav"), ramp(200)));
        SiteWithSim f;
        QVERIFY(f.started && f.site->Connect());
        ScriptedDialogs &dialogs = f.home.dialogs;

        frmVoiceCtrl w(f.program(), *f.site);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A site without a sound data file opens on an empty table in the home folder, asking nothing.
        QVERIFY(dialogs.fileDialogs.empty() && dialogs.shown.empty());
        QCOMPARE(w.currentFolder(), QDir::cleanPath(QDir::homePath()));
        // One row for each of the 163 words; column 1 holds the label and sounds start at column
        // 2.
        QCOMPARE(w.grdSounds->rowCount(), 163);
        QCOMPARE(w.grdSounds->item(143, 1)->text(), QStringLiteral("Site Label"));
        w.showFolder(sounds.path());
        QCOMPARE(w.fileList->count(), 3);

        // Answers yes to the confirmation before default names are assigned.
        dialogs.answerNext(true);
        w.mnuAssignDefaults->trigger();
        // Files named after a word number go to that word; "Alarm tone.wav" names none and stays
        // unassigned.
        QCOMPARE(w.grdSounds->item(0, 2)->text(), QStringLiteral("0.wav"));
        QCOMPARE(w.grdSounds->item(1, 2)->text(), QStringLiteral("1.wav"));
        QCOMPARE(dialogs.lastText(), QStringLiteral("Finished."));

        // A double click puts the file into the current row; a drop lands in the row's first
        // empty cell and opens a new column at the end; a text file is not taken.
        w.grdSounds->setCurrentCell(51, 1);
        QListWidgetItem *tone = w.fileList->findItems(QStringLiteral("Alarm tone.wav"), Qt::MatchExactly).value(0);
        QVERIFY(tone);
        const QPoint toneAt = w.fileList->visualItemRect(tone).center();
        QTest::mouseClick(w.fileList->viewport(), Qt::LeftButton, {}, toneAt);
        QTest::mouseDClick(w.fileList->viewport(), Qt::LeftButton, {}, toneAt);
        // The single click selects the list item and the double click then sets it as row 51's
        // first sound.
        QCOMPARE(w.grdSounds->item(51, 2)->text(), QStringLiteral("Alarm tone.wav"));
        dropFile(w.grdSounds, 51, 3, sounds.filePath("1.wav"));
        QCOMPARE(w.grdSounds->item(51, 3)->text(), QStringLiteral("1.wav"));
        // Row 51 now uses sound columns 2 and 3, so one more empty column makes five in all.
        QCOMPARE(w.grdSounds->columnCount(), 5);
        dropFile(w.grdSounds, 52, 2, sounds.filePath("notes.txt"));
        // A text file dropped on the grid leaves the cell empty.
        QCOMPARE(w.grdSounds->item(52, 2)->text(), QString());
        QVERIFY(w.mnuSave->isEnabled());

        const QString vsf = sounds.filePath("site.vsf");
        dialogs.chooseFileNext(vsf);
        w.mnuSave->trigger();
        QCOMPARE(f.record().LastSNDDefinitionsFile, vsf);
        // Saving records the file on the site and clears the unsaved state that enabled Save.
        QVERIFY(!w.mnuSave->isEnabled());
        QCOMPARE(dialogs.fileDialogs.back().fileName, QStringLiteral("New Sound Definition File.vsf"));

        // "Record entire grid" uploads every row that has sounds and clears the tick.
        std::optional<VoiceTransfer::Outcome> outcome;
        connect(&w.transfer(), &VoiceTransfer::finished, this, [&](VoiceTransfer::Outcome o) { outcome = o; });
        // Pictures of the window and its progress as the first word is done, to look at.
        QPixmap windowShot, progressShot;
        // The pictures can only be taken while the progress window is up, so they are grabbed when
        // the first word finishes.
        connect(&w.transfer(), &VoiceTransfer::wordDone, this, [&](const VoiceTransfer::WordReport &r) {
            if (r.word == 0 && w.progressWindow()) {
                windowShot = w.grab();
                progressShot = w.progressWindow()->grab();
                QCOMPARE(w.progressWindow()->windowTitle(), QStringLiteral("Uploading..."));
                QCOMPARE(w.progressWindow()->lblName->text(), QStringLiteral("Zero"));
            }
        });
        w.transfer().setFixedFactor(1.0);
        w.chkRecordAll->setChecked(true);
        w.mnuRecord->trigger();
        // Record stays disabled while the upload runs and comes back once it finishes.
        QVERIFY(!w.chkRecordAll->isChecked());
        QVERIFY(!w.mnuRecord->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
        QVERIFY(*outcome == VoiceTransfer::Outcome::Completed);
        QVERIFY(!progressShot.isNull());
        const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/voice-control.png");
        QVERIFY(windowShot.save(shot));
        QVERIFY(progressShot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/voice-progress.png")));
        qInfo("voice window screenshot: %s", qPrintable(shot));
        QVERIFY(w.mnuRecord->isEnabled());
        const auto pages = voicePages(f.sim);
        // Words 0, 1 and 51 start at pages 0, 20 and 1020: 700 samples take two pages and 300, and
        // 200 + 300, take one each, so exactly four pages are written.
        QCOMPARE(joined(pages, 0, 2).left(700), stored(ramp(700)));
        QCOMPARE(joined(pages, 20, 1).left(300), stored(ramp(300)));
        QCOMPARE(joined(pages, 1020, 1).left(500), stored(ramp(200) + ramp(300)));
        QCOMPARE(pages.size(), 4);

        // "Cancel Upload" ends the run at once.
        outcome.reset();
        w.grdSounds->clearSelection();
        // Only word 51 is uploaded, so the run is still under way when Cancel is pressed.
        w.grdSounds->selectRow(51);
        w.mnuRecord->trigger();
        QVERIFY(QTest::qWaitFor([&] { return w.progressWindow() != nullptr; }, 5000));
        QVERIFY(w.progressWindow()->isVisible());
        QTest::mouseClick(w.progressWindow()->cmdCancel, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        QVERIFY(*outcome == VoiceTransfer::Outcome::Cancelled);
        QVERIFY(w.mnuRecord->isEnabled());
        // The progress window closes shortly after the run ends.
        QVERIFY(QTest::qWaitFor([&] { return w.progressWindow() == nullptr; }, 1000));

        // Preview plays one row's sequence only.
        w.grdSounds->selectRow(0);
        // Rows 0 and 1 are both selected, which preview refuses.
        w.grdSounds->selectionModel()->select(w.grdSounds->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.mnuPreview->trigger();
        QCOMPARE(dialogs.lastText(), QStringLiteral("Unable to preview.  Multiple items selected.  Please select only one "
                                                    "item for preview."));

        // "&Play" has the unit play the selected words in order, marking the row being played.
        outcome.reset();
        w.mnuPlay->trigger();
        QVERIFY(!w.mnuPlay->isEnabled());
        // The icon in the first column marks the row being played and is removed when playing
        // ends.
        QVERIFY(QTest::qWaitFor([&] { return !w.grdSounds->item(0, 0)->icon().isNull(); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        QVERIFY(w.grdSounds->item(0, 0)->icon().isNull() && w.grdSounds->item(1, 0)->icon().isNull());
        QVERIFY(w.mnuPlay->isEnabled());
        const QJsonArray played = f.sim.dump().value(QStringLiteral("played")).toArray();
        QCOMPARE(played.size(), 2);
        QCOMPARE(played.at(0).toInt(), 0);
        // Words 0 and 1 are played in order, each recorded by its first page.
        QCOMPARE(played.at(1).toInt(), 20);

        // The saved file brings the table back in a new window.
        f.record().LastSNDDefinitionsFile = vsf;
        frmVoiceCtrl again(f.program(), *f.site);
        // The new window reads the saved file named in the site record and takes its folder from
        // the file's last folder.
        QCOMPARE(again.table().soundsOf(51), (QStringList{sounds.filePath("Alarm tone.wav"), sounds.filePath("1.wav")}));
        QCOMPARE(again.currentFolder(), QDir::cleanPath(sounds.path()));

        // One that went missing is named, and nothing is asked for.
        f.record().LastSNDDefinitionsFile = sounds.filePath("gone.vsf");
        const size_t asked = dialogs.fileDialogs.size();
        frmVoiceCtrl missing(f.program(), *f.site);
        // The missing file is named without asking for another file.
        QVERIFY(dialogs.lastText().startsWith(QStringLiteral("The sound data file \"%1\" of this site is not there")
                                                  .arg(sounds.filePath("gone.vsf"))));
        QCOMPARE(dialogs.fileDialogs.size(), asked);
    }

    // The sites window's entry: one window per site, brought back by a second open, closed
    // with its site.
    void oneWindowPerSite()
    {
        TempHome home;
        Site site(*home.program, 0);
        VoiceWindows windows(*home.program, {}, nullptr);
        frmVoiceCtrl &first = windows.open(site);
        // A second open returns the same window instead of making a new one.
        QCOMPARE(&windows.open(site), &first);
        QCOMPARE(windows.window(site), &first);
        QVERIFY(first.isVisible());
        QPointer<frmVoiceCtrl> gone(&first);
        windows.closeFor(site);
        // Closing for the site destroys the window, which the guarded pointer shows by turning
        // null.
        QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 1000));
        QCOMPARE(windows.window(site), nullptr);
    }
};

KORVO_TEST(VoiceWindowTest)

#include "tst_voicewindow.moc"
