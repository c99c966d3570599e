/*
 * Tests access codes: building the unit records for telephone and computer codes, refusing bad
 * codes, the entry lists for each user level, the texts kept in the EEPROM image, and the rule for
 * closing the dialog. It also tests the access-code dialog, both on its own and against a
 * korvo-sim unit. Tests on the sim compare EEPROM dumps taken before and after an upload to prove
 * that only one record changed, and that the image changes only once the unit has taken the write.
 * ScriptedDialogs records each box shown and supplies the queued answers to questions.
 */
#include "AccessCodeRecords.h"
#include "AccessCodes.h"
#include "KorvoCommands.h"
#include "SimMemory.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "frmAccessCodes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

namespace {

// Turns a list of ints into bytes, each one narrowed through char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The image keeps codes in the form made by toStored, so expected image values pass through it
// too.
QString stored(const QString &text)
{
    return AccessCodeRecords::toStored(text);
}

// A connected site on korvo-sim and its access-code dialog, with the dialogs' boxes recorded.
struct CodesOnSim
{
    // connected is false when the sim did not start or the site did not connect; the tests then
    // print the sim's output.
    explicit CodesOnSim(const QStringList &options = {}) : s(options) { connected = s.started && s.site->Connect(); }
    ScriptedDialogs &dialogs() { return s.home.dialogs; }
    EEPromImage &image() { return s.program().siteData(0).eeprom; }
    // Polls through waitFor until a box with exactly this text has been shown; returns false when
    // the wait runs out.
    bool waitForBox(const QString &text)
    {
        return s.waitFor([&] {
            for (const auto &shown : dialogs().shown)
                if (shown.text == text)
                    return true;
            return false;
        });
    }
    SiteWithSim s;
    bool connected = false;
};

// findChild returns null when no child has that object name.
template <typename T> T *child(QWidget &w, const QString &name)
{
    return w.findChild<T *>(name);
}

// Both boxes get the same text, because the dialog's actions stay off until the two entries match.
void typeCode(frmAccessCodes &dialog, const QString &code)
{
    child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->setText(code);
    child<QLineEdit>(dialog, QStringLiteral("txtPWs2"))->setText(code);
}

} // namespace

class AccessCodesTest : public QObject
{
    Q_OBJECT
private slots:
    void records_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("record");
        // Telephone records are 11 bytes at 889 + 11 × index: a header of 16 × level + key count,
        // then up to ten keys, zero-filled. "1234" at level 2 gives 2 × 16 + 4 = 36.
        QTest::newRow("four digits at Controller")
            << 1 << 0 << "1234" << 2 << 889 << bytes({36, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0});
        QTest::newRow("empty telephone code") << 1 << 2 << "" << 3 << 911 << bytes({48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // '*' is written as key 10, keeping it apart from the 0 key and from the zero fill: 16 × 1
        // + 3 = 19.
        QTest::newRow("star is key 10, never 0")
            << 1 << 1 << "*0*" << 1 << 900 << bytes({19, 10, 0, 10, 0, 0, 0, 0, 0, 0, 0});
        // Index 4 writes level 4 whatever level is passed: 4 × 16 + 1 = 65, at 889 + 44 = 933.
        QTest::newRow("Master entry grants Master")
            << 1 << 4 << "9" << 1 << 933 << bytes({65, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // Computer records are 17 bytes at 944 + 17 × index: a length byte and sixteen characters,
        // zero-filled. Index 1 gives 961 and index 3 gives 995.
        QTest::newRow("two-character computer code")
            << 0 << 1 << "ab" << -1 << 961 << QByteArray(bytes({2, 'a', 'b'}) + QByteArray(14, '\0'));
        QTest::newRow("sixteen characters")
            << 0 << 3 << "0123456789abcdef" << -1 << 995 << QByteArray(bytes({16}) + QByteArray("0123456789abcdef"));
    }
    void records()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(int, level);
        QFETCH(int, address);
        QFETCH(QByteArray, record);
        ScriptedDialogs dialogs;
        // Kind 1 selects telephone; the level applies only there, so computer rows carry -1.
        const auto r = kind == 1 ? AccessCodes::UploadDTMFPW(dialogs, 0, code, index, level)
                                 : AccessCodes::UploadSerialPW(dialogs, 0, code, index);
        QVERIFY(r);
        QCOMPARE(r->cmdType, int(QueuedCommand::EEPROMWrite));
        QCOMPARE(r->addressValue(), address);
        QCOMPARE(r->lengthValue(), int(record.size()));
        QCOMPARE(r->data, record);
        // A valid code shows no box at all.
        QVERIFY(dialogs.shown.empty());
    }

    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << 1 << "12a4"
                                << "DTMF Password characters must be 0-9 or *";
        QTest::newRow("hash") << 1 << "12#"
                              << "DTMF Password characters must be 0-9 or *";
        QTest::newRow("eleven digits") << 1 << "12345678901"
                                       << "DTMF password must be 10 characters or less.";
        QTest::newRow("blank") << 0 << ""
                               << "Serial password must be 16 characters or less.  Can not be blank.";
        QTest::newRow("seventeen") << 0 << "0123456789abcdefg"
                                   << "Serial password must be 16 characters or less.  Can not be blank.";
        // The euro sign has no single-byte form, so the code is refused even though it is within
        // 16 characters.
        QTest::newRow("no byte for it") << 0 << QStringLiteral("pass\u20AC")
                                        << "Serial password characters must be ANSI characters.";
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, text);
        ScriptedDialogs dialogs;
        const auto r = kind == 1 ? AccessCodes::UploadDTMFPW(dialogs, 0, code, 0, 4)
                                 : AccessCodes::UploadSerialPW(dialogs, 0, code, 0);
        QVERIFY(!r);
        QCOMPARE(dialogs.lastText(), text);
    }

    void lm6KeepsComputerCodesOnly()
    {
        ScriptedDialogs dialogs;
        // With 8 as the second argument, telephone codes are unavailable and computer records
        // start at 223 instead of 944.
        QVERIFY(!AccessCodes::available(AccessCodes::Kind::Telephone, 8));
        QVERIFY(!AccessCodes::UploadDTMFPW(dialogs, 8, QStringLiteral("12"), 0, 2));
        const auto computer = AccessCodes::UploadSerialPW(dialogs, 8, QStringLiteral("ab"), 3);
        QVERIFY(computer);
        QCOMPARE(computer->addressValue(), 223 + 3 * 17);
    }

    void entriesByUserLevel()
    {
        using AccessCodes::Kind;
        // Level 2 sees three computer entries and level 3 adds the Master entry last; telephone
        // has four entries at level 2 and adds its Master entry at level 3.
        QCOMPARE(AccessCodes::entries(Kind::Computer, 2),
                 QStringList({"Reader Code", "Controller Code", "Administrator Code"}));
        QCOMPARE(AccessCodes::entries(Kind::Computer, 3).last(), QStringLiteral("Master Code"));
        QCOMPARE(AccessCodes::entries(Kind::Telephone, 2).size(), 4);
        QCOMPARE(AccessCodes::entries(Kind::Telephone, 3).last(), QStringLiteral("Master Access Code"));
    }

    void savedTextsAndCloseRule()
    {
        EEPromImage image;
        AccessCodes::store(image, AccessCodes::Kind::Telephone, 0, QStringLiteral("1234"), 2);
        // A telephone code is kept as level, '_' and code; stored() splits it back into code and
        // level.
        QCOMPARE(image.DTMFPW[0], stored(QStringLiteral("2_1234")));
        const auto back = AccessCodes::stored(image, AccessCodes::Kind::Telephone, 0);
        QCOMPARE(back.code, QStringLiteral("1234"));
        QCOMPARE(back.level, 2);

        ScriptedDialogs dialogs;
        using D = AccessCodes::CloseDecision;
        // When the second argument is true, the answer is save first, then close, with no question
        // asked.
        QCOMPARE(AccessCodes::closeDecision(image, true, dialogs), D::SaveThenClose);
        // answerNext queues the reply to the next question; a "No" means stay.
        dialogs.answerNext(false);
        QCOMPARE(AccessCodes::closeDecision(image, false, dialogs), D::Stay);
        QCOMPARE(dialogs.lastText(),
                 QStringLiteral("No SUPER admin password selected, are you sure you want to continue without one?"));
        dialogs.answerNext(true);
        QCOMPARE(AccessCodes::closeDecision(image, false, dialogs), D::Close);
        // Once a Master computer code (index 3) is kept, closing asks nothing, which the unchanged
        // count of shown boxes proves.
        image.SERIALPW[3] = stored(QStringLiteral("40617395"));
        const size_t asked = dialogs.shown.size();
        QCOMPARE(AccessCodes::closeDecision(image, false, dialogs), D::Close);
        QCOMPARE(dialogs.shown.size(), asked);
    }

    // The dialog with an empty Master code, empty boxes and "No" stays open.
    void closingWithoutMasterCodeAsksAndStays()
    {
        TempHome home;
        Site site(*home.program, 0);
        site.setAccessLevel(2);
        frmAccessCodes dialog(*home.program, site);
        dialog.show();
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->text().isEmpty());
        // With "No" queued, close() is refused and the question is counted once; with "Yes" queued
        // the dialog closes.
        home.dialogs.answerNext(false);
        dialog.close();
        QVERIFY(dialog.isVisible());
        QCOMPARE(home.dialogs.count(QStringLiteral("question")), 1);
        home.dialogs.answerNext(true);
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }

    void readerMayNotEditCodes()
    {
        TempHome home;
        Site site(*home.program, 0);
        site.setAccessLevel(1);
        frmAccessCodes dialog(*home.program, site);
        // Level 1 is warned while the dialog is being constructed, before show(); the list and the
        // boxes are disabled, and only Close stays usable.
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Invalid user access level.  Please contact an admin."));
        QVERIFY(!child<QListWidget>(dialog, QStringLiteral("lstAccessType"))->isEnabled());
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->isEnabled());
        QVERIFY(child<QWidget>(dialog, QStringLiteral("cmdClose"))->isEnabled());
    }

    // "Save Only" keeps the code in the image without the unit; with an empty Master code the
    // dialog then closes.
    void saveOnlyStoresAndClosesWhenMasterWasEmpty()
    {
        TempHome home;
        Site site(*home.program, 0);
        site.setAccessLevel(3);
        frmAccessCodes dialog(*home.program, site);
        dialog.show();
        // At level 3 the dialog opens on the Master Code entry.
        QCOMPARE(child<QListWidget>(dialog, QStringLiteral("lstAccessType"))->currentItem()->text(),
                 QStringLiteral("Master Code"));
        // Save Only stays off until both boxes hold the same non-empty text.
        QVERIFY(!dialog.saveOnlyAction().isEnabled());
        child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->setText(QStringLiteral("abc"));
        QVERIFY(!dialog.saveOnlyAction().isEnabled());
        child<QLineEdit>(dialog, QStringLiteral("txtPWs2"))->setText(QStringLiteral("abc"));
        QVERIFY(dialog.saveOnlyAction().isEnabled());
        dialog.saveOnlyAction().trigger();
        // The code lands in SERIALPW[3] without any unit being involved.
        QCOMPARE(home.program->siteData(0).eeprom.SERIALPW[3], stored(QStringLiteral("abc")));
        QVERIFY(!dialog.isVisible());
    }

    void telephonePageOnLm6IsDisabled()
    {
        // The sim runs as the lm6 variant, where the telephone option is disabled and the computer
        // option is not.
        CodesOnSim f({QStringLiteral("--variant"), QStringLiteral("lm6")});
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        frmAccessCodes dialog(f.s.program(), *f.s.site);
        QVERIFY(!child<QRadioButton>(dialog, QStringLiteral("optType1"))->isEnabled());
        QVERIFY(child<QRadioButton>(dialog, QStringLiteral("optType0"))->isEnabled());
    }

    // A code goes into the image, and "updated" is said, only once the unit took the write;
    // the unit then holds exactly its record.
    void uploadChangesExactlyTheRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("image");
        QTest::newRow("telephone at Controller")
            << 1 << 0 << "1234" << 2 << 889 << bytes({36, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0}) << "2_1234";
        QTest::newRow("telephone with star")
            << 1 << 1 << "1*" << 4 << 900 << bytes({66, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0}) << "4_1*";
        QTest::newRow("computer Controller")
            << 0 << 1 << "ab" << -1 << 961 << QByteArray(bytes({2, 'a', 'b'}) + QByteArray(14, '\0')) << "ab";
    }
    void uploadChangesExactlyTheRecord()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(int, level);
        QFETCH(int, address);
        QFETCH(QByteArray, record);
        QFETCH(QString, image);
        CodesOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        // The dump is taken before the dialog exists, so the comparison covers everything the
        // upload touches.
        const QByteArray before = SimMemory::eeprom(f.s.sim);
        frmAccessCodes dialog(f.s.program(), *f.s.site);
        dialog.show();
        dialog.selectKind(AccessCodes::Kind(kind));
        dialog.selectEntry(index);
        // The combo index is the level written into the header: "1*" at index 4 gives 4 × 16 + 2 =
        // 66 at 900.
        if (level >= 0)
            child<QComboBox>(dialog, QStringLiteral("cmbPWAL"))->setCurrentIndex(level);
        typeCode(dialog, code);
        dialog.uploadAction().trigger();
        // The boxes are read-only while the write is pending and become editable again after the
        // reply.
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->isReadOnly());
        QVERIFY(f.waitForBox(QStringLiteral("Password updated succesfully.")));
        const QByteArray after = SimMemory::eeprom(f.s.sim);
        QCOMPARE(after.mid(address, record.size()), record);
        // onlyInside fails if any byte outside this record's range has changed.
        QVERIFY(SimMemory::onlyInside(before, after, {{address, address + int(record.size())}}));
        const QString kept = kind == 1 ? f.image().DTMFPW[size_t(index)] : f.image().SERIALPW[size_t(index)];
        // The image now holds "4_1*"-style text for telephone codes and the bare code for computer
        // codes.
        QCOMPARE(AccessCodeRecords::fromStored(kept), image);
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->isReadOnly());
    }

    void failedWriteLeavesTheImage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("refused") << "x"
                                 << "The unit refused the code";
        QTest::newRow("unanswered") << "drop"
                                    << "Unit not responding";
    }
    void failedWriteLeavesTheImage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        CodesOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        // The Master code the site already holds is kept so the image can be compared after the
        // failed write.
        const QString master = f.image().SERIALPW[3];
        // The sim is told to refuse with "x" or not to answer with "drop"; it replies "ok" once it
        // has taken the order.
        QCOMPARE(f.s.sim.console(QStringLiteral("fault 201 ") + fault), QStringLiteral("ok"));
        frmAccessCodes dialog(f.s.program(), *f.s.site);
        dialog.show();
        dialog.selectEntry(3);
        typeCode(dialog, QStringLiteral("newmaster"));
        dialog.uploadAction().trigger();
        // The box gives the reason after a fixed first line, and it is the only message box shown.
        QVERIFY(f.waitForBox(QStringLiteral("Password(s) not uploaded and not saved.\r\n") + why));
        QCOMPARE(f.image().SERIALPW[3], master);
        QCOMPARE(f.dialogs().count(QStringLiteral("message")), 1);
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->isReadOnly());
        // The program still speaks with the code the unit has.
        QVERIFY(f.s.site->IsResponding() == KorvoCmd::Result::Success);
    }

    // A new Master code is sent from then on, and the unit accepts it.
    void newMasterCodeIsUsedAtOnce()
    {
        CodesOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        frmAccessCodes dialog(f.s.program(), *f.s.site);
        dialog.show();
        // The dialog opens on row 0, so entry 3 (Master) has to be selected explicitly.
        QCOMPARE(child<QListWidget>(dialog, QStringLiteral("lstAccessType"))->currentRow(), 0);
        dialog.selectEntry(3);
        typeCode(dialog, QStringLiteral("n3wMaster"));
        dialog.uploadAction().trigger();
        QVERIFY(f.waitForBox(QStringLiteral("Password updated succesfully.")));
        QCOMPARE(f.image().SERIALPW[3], stored(QStringLiteral("n3wMaster")));
        // PW2BIN(3) now yields the new code with a terminating zero, and IsResponding succeeding
        // proves the unit accepts it.
        QCOMPARE(f.s.site->PW2BIN(3), QByteArray("n3wMaster") + '\0');
        QCOMPARE(f.s.site->IsResponding(), KorvoCmd::Result::Success);
    }

    void letterInTelephoneCodeIsRefused()
    {
        CodesOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        const QByteArray before = SimMemory::eeprom(f.s.sim);
        frmAccessCodes dialog(f.s.program(), *f.s.site);
        dialog.selectKind(AccessCodes::Kind::Telephone);
        typeCode(dialog, QStringLiteral("12a"));
        dialog.uploadAction().trigger();
        QCOMPARE(f.dialogs().lastText(), QStringLiteral("DTMF Password characters must be 0-9 or *"));
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("txtPWs1"))->isReadOnly());
        // The 100 ms wait gives any stray write time to reach the sim before the dumps are
        // compared.
        QTest::qWait(100);
        QCOMPARE(SimMemory::eeprom(f.s.sim), before);
    }

    // What the unit holds comes back as the image's texts: level 3 and four keys, a star as "*".
    void telephoneRecordsReadBack()
    {
        CodesOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        // At 889 the header 52 = 3 × 16 + 4 comes with keys 1 2 3 4 and six zeros; at 900 the
        // header 18 = 16 + 2 comes with keys 10 and 5, which read as level 1 and "*5".
        QCOMPARE(f.s.sim.console(QStringLiteral("poke ee 889 52 1 2 3 4 0 0 0 0 0 0 18 10 5")), QStringLiteral("ok"));
        // 55 bytes are five 11-byte telephone records, starting at the first one.
        f.s.site->addCommand(QueuedCommand::memory(QueuedCommand::EEPROMRead, 889, 55));
        // Entry 1 fills in only once the read reply has been processed into the image.
        QVERIFY(f.s.waitFor([&] { return !f.image().DTMFPW[1].isEmpty(); }));
        QCOMPARE(AccessCodeRecords::fromStored(f.image().DTMFPW[0]), QStringLiteral("3_1234"));
        QCOMPARE(AccessCodeRecords::fromStored(f.image().DTMFPW[1]), QStringLiteral("1_*5"));
    }

    // Neither the code written nor a code read back shows in the trace or the logs.
    void codesNeverShowInClear()
    {
        CodesOnSim f;
        QVERIFY2(f.connected, qPrintable(f.s.sim.output()));
        Program &p = f.s.program();
        // Debug mode with both directions shown means anything sent or received would reach the
        // trace.
        p.debugMode = true;
        p.debugTrace().setShown(DebugTrace::Sent, true);
        p.debugTrace().setShown(DebugTrace::Received, true);
        frmAccessCodes dialog(p, *f.s.site);
        dialog.show();
        dialog.selectEntry(3);
        typeCode(dialog, QStringLiteral("Zq9Zq9"));
        dialog.uploadAction().trigger();
        QVERIFY(f.waitForBox(QStringLiteral("Password updated succesfully.")));
        // 68 bytes are four 17-byte computer records, read back so the check also covers the
        // hiding of received bytes.
        f.s.site->addCommand(QueuedCommand::memory(QueuedCommand::EEPROMRead, 944, 68));
        QVERIFY(f.s.waitFor([&] { return f.s.site->queue().count() == 0 && !f.s.site->IsBusy(); }));
        QTest::qWait(100);
        const QString trace = p.debugTrace().text();
        // 0x11 is the 17-byte length and 0xE3 0x03 is address 995 = 0x03E3, low byte first; the
        // record bytes are replaced by a count.
        QVERIFY(trace.contains(QStringLiteral("Send 'C9' params: '0x11, 0xE3, 0x03, (17 access-code bytes hidden)'")));
        QVERIFY(trace.contains(QStringLiteral("(68 access-code bytes hidden)")));
        // Neither the code, nor its first two bytes in hex, nor the other code text may appear
        // anywhere in the trace.
        for (const QString &clear : {QStringLiteral("Zq9"), QStringLiteral("0x5A, 0x71"), QStringLiteral("40617395")})
            QVERIFY2(!trace.contains(clear), qPrintable(clear));
        for (const auto &row : p.messageLog().rows())
            QVERIFY(!row.message.contains(QStringLiteral("Zq9")));
    }

    void screenshot()
    {
        TempHome home;
        Site site(*home.program, 0);
        site.setAccessLevel(3);
        frmAccessCodes dialog(*home.program, site);
        dialog.selectKind(AccessCodes::Kind::Telephone);
        dialog.show();
        typeCode(dialog, QStringLiteral("1234"));
        // Waiting for the window to be exposed makes sure the dialog is painted before grab()
        // saves it next to the test executable.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("accesscodes.png"));
        QVERIFY(dialog.grab().save(file));
    }
};

KORVO_TEST(AccessCodesTest)
#include "tst_accesscodes.moc"
