/*
 * Tests the program's diagnostic outputs: message log rows and status text, the debug trace, the
 * error log file, and ErrorTrap's error lines and guard. Most tests build a TempHome, which
 * supplies a Program, a clock the test can advance and a record of dialogs; they then call Program
 * methods and compare the resulting text, with expected times assuming the clock starts at
 * 10:00:00. The helpers in the anonymous namespace capture a source location and its line inside
 * functions of several shapes, so error lines can be checked against a known place.
 * errorTrapNamesTheContainer_data fills m_places, which errorTrapNamesTheContainer reads back by
 * data tag.
 */
#include "DebugTrace.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "MessageLog.h"
#include "Program.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTest>
#include <map>
#include "SourceLocation.h"
#include <stdexcept>
#include <tuple>

namespace {

// Places an error can come from, each reporting where it stands and on which line.
struct Where
{
    // Taken by source_location::current() inside the helper, so it points into that helper's
    // function.
    korvo::source_location location;
    // Written by __LINE__ on the same source line as the location, so it matches the line an error
    // text reports for that location.
    int line;
};

struct frmSiteSetup
{
    // A static member function; the expected error line calls its container "Form frmSiteSetup".
    static Where cmdApply_Click() { return {korvo::source_location::current(), __LINE__}; }
};

namespace modAlarms {
// A free function in a namespace; the expected error line names it "Module modAlarms".
Where ParseAlarmStack() { return {korvo::source_location::current(), __LINE__}; }
} // namespace modAlarms

struct Site
{
    // A const member with parameters; the expected text names the procedure cmdKorvo alone, with
    // no parameters, in "User Control Site".
    Where cmdKorvo(int, const QByteArray &) const { return {korvo::source_location::current(), __LINE__}; }
};

struct vqFileIO
{
    // A non-static member; the expected error line calls its container "Class Module vqFileIO".
    Where SaveWorkspace() { return {korvo::source_location::current(), __LINE__}; }
};

// Reads the whole file as Latin-1; a file that cannot be opened yields an empty string, so a
// missing log compares like an empty one.
QString readAll(const QString &path)
{
    QFile f(path);
    // open() decides the branch: when it fails, QString() is returned and readAll() on the file is
    // never called.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class DiagnosticsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row prints `previous`, then `next` five seconds later. Per the rows, a next text that
    // is the start of the last one, or the same text, rewrites that row ("abc" then "ab" leaves 1
    // row). A longer text that begins alike adds a row ("ab" then "abc" gives 2). replaceLast
    // rewrites whatever the text is.
    void messageLogRewritesOrAdds_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("replaceLast");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastMessage");

        QTest::newRow("beginning of the last rewrites") << "abc" << "ab" << false << 1 << "ab";
        QTest::newRow("same text rewrites") << "abc" << "abc" << false << 1 << "abc";
        QTest::newRow("longer text that begins alike adds") << "ab" << "abc" << false << 2 << "abc";
        QTest::newRow("different text adds") << "abc" << "xyz" << false << 2 << "xyz";
        QTest::newRow("replaceLast rewrites any text") << "abc" << "xyz" << true << 1 << "xyz";
    }

    void messageLogRewritesOrAdds()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(bool, replaceLast);
        QFETCH(int, rows);
        QFETCH(QString, lastMessage);

        TempHome home;
        Program &p = *home.program;
        p.PrintMsg(QStringLiteral("Site_1"), previous);
        // The five-second gap lets the test see that a rewritten row's time changes from 10:00:00
        // to 10:00:05.
        home.clock.advanceSeconds(5);
        p.PrintMsg(QStringLiteral("Main"), next, replaceLast);

        const auto &log = p.messageLog().rows();
        QCOMPARE(int(log.size()), rows);
        QCOMPARE(log.back().message, lastMessage);
        // A rewritten row takes the new time and source too.
        QCOMPARE(log.back().source, QStringLiteral("Main"));
        QCOMPARE(log.back().time, QStringLiteral("10:00:05"));
        // The status text is "time: " plus the newest text, whether the row was rewritten or
        // added.
        QCOMPARE(p.messageLog().statusText(), QStringLiteral("10:00:05: ") + next);
    }

    void messageLogSkipsEmptyTextOrSource()
    {
        TempHome home;
        MessageLog &log = home.program->messageLog();
        home.program->PrintMsg(QStringLiteral("Main"), QStringLiteral("first"));

        // An empty source adds no row, yet the status line still shows the text.
        home.program->PrintMsg(QString(), QStringLiteral("no source"));
        QCOMPARE(int(log.rows().size()), 1);
        QCOMPARE(log.statusText(), QStringLiteral("10:00:00: no source"));

        // Empty text adds no row and clears the status line.
        home.program->PrintMsg(QStringLiteral("Main"), QString());
        QCOMPARE(int(log.rows().size()), 1);
        QCOMPARE(log.statusText(), QString());
    }

    // 102 messages go into a log that holds 101 rows, so only the oldest, "message 002"'s
    // predecessor "message 001", is dropped, and the bound must hold after every print.
    void messageLogKeepsAtMost101Rows()
    {
        TempHome home;
        MessageLog &log = home.program->messageLog();
        for (int i = 1; i <= 102; ++i) {
            // Pads i to three digits ("7" becomes "message 007"), so the expected names at both
            // ends are exact.
            home.program->PrintMsg(QStringLiteral("Main"), QStringLiteral("message %1").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(log.rows().size() <= 101);
        }
        QCOMPARE(int(log.rows().size()), 101);
        QCOMPARE(log.rows().front().message, QStringLiteral("message 002"));
        QCOMPARE(log.rows().back().message, QStringLiteral("message 102"));
    }

    void debugTraceEscapesUnprintableCharacters()
    {
        TempHome home;
        DebugTrace &trace = home.program->debugTrace();
        trace.print(QStringLiteral("A\r\n"), DebugTrace::Info);
        // The message's own CR and LF appear as "0xD" and "0xA", hex with no padding. The entry
        // then ends with a real CR LF after the time stamp and two spaces.
        QCOMPARE(trace.text(), QStringLiteral("12-12-2026 10:00:00  A0xD0xA\r\n"));

        // Traced: char 1 becomes "0x1", 0xC0 becomes "0xC0" and 0x7F becomes "0x7F", while the
        // space and '~' stay as they are.
        QCOMPARE(DebugTrace::escape(QString(QChar(1)) + QChar(0xC0) + QChar(0x7F) + QStringLiteral(" ~")),
                 QStringLiteral("0x10xC00x7F ~"));
    }

    void debugTraceShowsOnlyCheckedKinds()
    {
        TempHome home;
        DebugTrace &trace = home.program->debugTrace();
        // Sent and Received entries are hidden at first, so these prints leave the text empty.
        trace.print(QStringLiteral("tx"), DebugTrace::Sent);
        trace.print(QStringLiteral("rx"), DebugTrace::Received);
        QVERIFY(trace.text().isEmpty());

        // Only Sent is switched on and Custom off, so of the next two prints only "tx" is kept.
        trace.setShown(DebugTrace::Sent, true);
        trace.setShown(DebugTrace::Custom, false);
        trace.print(QStringLiteral("tx"), DebugTrace::Sent);
        trace.print(QStringLiteral("custom"), DebugTrace::Custom);
        QCOMPARE(trace.text(), QStringLiteral("12-12-2026 10:00:00  tx\r\n"));
    }

    // Prints lines of 97 'x' plus a counter until one print fails to grow the text, which means it
    // was trimmed. The text stays under TrimAt at every step and afterwards holds exactly 50000
    // characters, ending with the newest line.
    void debugTraceKeepsItsLast50000Characters()
    {
        TempHome home;
        DebugTrace &trace = home.program->debugTrace();
        const QString line = QString(97, QLatin1Char('x'));
        int printed = 0;
        qsizetype before = 0;
        do {
            before = trace.text().size();
            trace.print(line + QString::number(printed++), DebugTrace::Info);
            QVERIFY(trace.text().size() < DebugTrace::TrimAt);
        } while (trace.text().size() > before);
        QCOMPARE(trace.text().size(), 50000);
        QVERIFY(trace.text().endsWith(line + QString::number(printed - 1) + QStringLiteral("\r\n")));
    }

    // PrintMsg writes to the debug trace only while debugMode is set, and WriteErrorLog's entry
    // there carries an "ERROR: " prefix.
    void printMsgTracesWhileDebugging()
    {
        TempHome home;
        Program &p = *home.program;
        p.PrintMsg(QStringLiteral("Main"), QStringLiteral("quiet"));
        QVERIFY(p.debugTrace().text().isEmpty());

        p.debugMode = true;
        p.PrintMsg(QStringLiteral("Main"), QStringLiteral("loud"));
        p.WriteErrorLog(QStringLiteral("Error 9 (Subscript out of range)"));
        QCOMPARE(p.debugTrace().text(), QStringLiteral("12-12-2026 10:00:00  loud\r\n"
                                                       "12-12-2026 10:00:00  ERROR: Error 9 (Subscript out of range)\r\n"));
    }

    // The header is written only when the file is created: a title line, then a line of '=' as
    // long as the title. Each entry shows the time to the minute, so 90 seconds after 10:00 gives
    // 10:01.
    void errorLogStartsWithItsHeader()
    {
        TempHome home;
        Program &p = *home.program;
        p.WriteErrorLog(QStringLiteral("Error 5 (first)"));
        home.clock.advanceSeconds(90);
        p.WriteErrorLog(QStringLiteral("Error 6 (second)"));
        QCOMPARE(readAll(p.errorLogFile()), QStringLiteral("KorvoController v1.0.0 Error Log\n"
                                                           "================================\n"
                                                           "12/12/2026 10:00 Error 5 (first)\n"
                                                           "12/12/2026 10:01 Error 6 (second)\n"));
    }

    // Per these rows, only an error whose second word is exactly 400 or 401 is left out. "4010",
    // 401 as the third word and a lone "401" are still written.
    void errorLogIgnoresErrors400And401_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        QTest::newRow("401") << "Error 401 (Can't show non-modal form)" << false;
        QTest::newRow("400") << "Error 400 (Form already displayed)" << false;
        QTest::newRow("4010") << "Error 4010 (other)" << true;
        QTest::newRow("401 as third word") << "Error 5 401" << true;
        QTest::newRow("one word") << "401" << true;
    }

    void errorLogIgnoresErrors400And401()
    {
        QFETCH(QString, text);
        QFETCH(bool, written);
        TempHome home;
        home.program->WriteErrorLog(text);
        // The home is fresh, so whether the file exists shows whether the line was written.
        QCOMPARE(QFile::exists(home.program->errorLogFile()), written);
    }

    // A log of exactly SizeLimit bytes still takes one more line. The next write finds the file
    // past the limit; the file is then handed to the dialogs to be opened, one message is shown
    // and the file is gone. The error after that starts a new file with the header.
    void errorLogThatGrewTooLargeIsShownAndDeleted()
    {
        TempHome home;
        Program &p = *home.program;
        {
            QFile f(p.errorLogFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Makes the file exactly SizeLimit bytes; the enclosing block closes it before the
            // program writes.
            f.write(QByteArray(ErrorLog::SizeLimit, 'x'));
        }
        // At the limit the line is still written.
        p.WriteErrorLog(QStringLiteral("Error 5 (at the limit)"));
        QVERIFY(readAll(p.errorLogFile()).endsWith(QStringLiteral("Error 5 (at the limit)\n")));
        QVERIFY(home.dialogs.shown.empty());

        p.WriteErrorLog(QStringLiteral("Error 6 (past the limit)"));
        QVERIFY(!QFile::exists(p.errorLogFile()));
        // The log's path is handed to be opened exactly once.
        QCOMPARE(home.dialogs.opened, QStringList{p.errorLogFile()});
        QCOMPARE(int(home.dialogs.shown.size()), 1);
        QCOMPARE(home.dialogs.shown.front().text,
                 QStringLiteral("'ErrorLog.txt' is too large, indicating there's something wrong with the software "
                                "and/or its components.\r\n\r\nPlease email the contents of 'ErrorLog.txt' shown in "
                                "the Notepad window to KorvoController Team's support team."));

        // The next error starts a fresh log.
        p.WriteErrorLog(QStringLiteral("Error 7 (fresh)"));
        QVERIFY(readAll(p.errorLogFile()).startsWith(QStringLiteral("KorvoController v1.0.0 Error Log\n")));
    }

    // Each helper is called here so that its location and line are real. Every tuple has the same
    // element types, which lets the braced list iterate with structured bindings. Each row's text
    // then pairs the helper's container wording with its captured line.
    void errorTrapNamesTheContainer_data()
    {
        QTest::addColumn<QString>("expected");

        const Where form = frmSiteSetup::cmdApply_Click();
        const Where module = modAlarms::ParseAlarmStack();
        const Where control = Site().cmdKorvo(1, QByteArray());
        vqFileIO files;
        const Where classModule = files.SaveWorkspace();
        for (const auto &[name, where, text] :
             {std::tuple{"form", form, QStringLiteral("in procedure cmdApply_Click of Form frmSiteSetup")},
              std::tuple{"module", module, QStringLiteral("in procedure ParseAlarmStack of Module modAlarms")},
              std::tuple{"user control", control, QStringLiteral("in procedure cmdKorvo of User Control Site")},
              std::tuple{"class module", classModule, QStringLiteral("in procedure SaveWorkspace of Class Module vqFileIO")}}) {
            QTest::newRow(name) << QStringLiteral("Error 5 (Access denied) %1 on line %2").arg(text).arg(where.line);
            // Only the expected text is a column; the source_location goes into m_places under the
            // row's tag.
            m_places[name] = where.location;
        }
    }

    void errorTrapNamesTheContainer()
    {
        QFETCH(QString, expected);
        // at() throws if no row of that tag was stored, so the data function must have filled
        // m_places.
        const korvo::source_location where = m_places.at(QTest::currentDataTag());
        QCOMPARE(ErrorTrap::errorLine(5, QStringLiteral("Access denied"), where), expected);
    }

    void errorTrapKeepsPercentSignsOfTheDescription()
    {
        const Where where = modAlarms::ParseAlarmStack();
        // The description's "%" and "%1" come out as written, not replaced by later arguments.
        QCOMPARE(ErrorTrap::errorLine(6, QStringLiteral("Overflow at 100% (%1)"), where.location),
                 QStringLiteral("Error 6 (Overflow at 100% (%1)) in procedure ParseAlarmStack of Module modAlarms on "
                                "line ")
                     + QString::number(where.line));
    }

    void errorTrapGuardLogsAndGoesOn()
    {
        TempHome home;
        // The lambda throws; guard returns false instead of passing the exception on.
        const bool ok = ErrorTrap::guard(*home.program, [] { throw std::runtime_error("disk full"); });
        QVERIFY(!ok);
        // The logged line uses error number 5 and the exception's text. It names the enclosing
        // test method and class as its place; the line number is not checked.
        QVERIFY(readAll(home.program->errorLogFile())
                    .contains(QStringLiteral("Error 5 (disk full) in procedure errorTrapGuardLogsAndGoesOn of Class "
                                             "Module DiagnosticsTest on line ")));
    }

private:
    // Source locations of errorTrapNamesTheContainer's rows, keyed by data tag; filled by its data
    // function.
    std::map<std::string, korvo::source_location> m_places;
};

KORVO_TEST(DiagnosticsTest)
#include "tst_diagnostics.moc"
