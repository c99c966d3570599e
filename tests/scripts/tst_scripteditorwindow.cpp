/*
 * Drives the whole script editor window. A fixture records what the editor asks of its host: row
 * file updates and runner stops and restarts. It also fixes the clock and prepares script files in
 * a temporary home. Tests send real key events to the shown editor, or call its actions directly,
 * and then check its text, title, lists, labels, dialogs and files. Scripted dialog answers and
 * chosen files must be queued before the action that raises the dialog. Printing is checked by
 * extracting the PDF's text with pdftotext.
 */
#include "ScriptCompletion.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmOperators.h"
#include "frmScriptEditor.h"
#include "frmScriptEditorSub.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {

// An editor as the scripts window opens it, on two sites, recording what it asks of its host.
struct EditorFixture
{
    EditorFixture()
    {
        ScriptEditorHost host;
        host.siteNames = {QStringLiteral("Pump1"), QStringLiteral("Tank")};
        host.currentSiteName = QStringLiteral("Tank");
        // Each save of a file that belongs to a row reports "row|path", as "3|" followed by the
        // path.
        host.setRowFile = [this](int row, const QString &path) {
            rowFiles << QStringLiteral("%1|%2").arg(row).arg(path);
        };
        host.stopRunner = [this] { ++stops; };
        host.restartRunner = [this] { ++restarts; };
        // With the fixed clock, the template header shows "07-04-2024 09:30".
        home.clock.set(QDateTime(QDate(2024, 7, 4), QTime(9, 30)));
        // Building the editor already stops the runner once, before any file is opened.
        editor = std::make_unique<frmScriptEditor>(*home.program, host);
    }

    // Returns an empty path if the file cannot be opened or not all bytes are written.
    QString scriptFile(const QString &name, const QByteArray &content)
    {
        const QString path = home.path() + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }

    void show()
    {
        editor->show();
        // Key events need the window exposed. A failing QVERIFY inside this helper returns only
        // from the helper, not from the calling test.
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        editor->rtfScript->setFocus();
    }

    QTextEdit *text() const { return editor->rtfScript; }

    TempHome home;
    std::unique_ptr<frmScriptEditor> editor;
    QStringList rowFiles;
    int stops = 0;
    int restarts = 0;
};

} // namespace

class ScriptEditorWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void opensANewScriptForTheCurrentSite()
    {
        EditorFixture f;
        // The single stop comes from construction, since nothing has been opened yet.
        QCOMPARE(f.stops, 1);
        f.editor->open(0, QString());
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Script Editor [New Script File.txt]"));
        QVERIFY(f.text()->toPlainText().contains(QStringLiteral("IF Tank.IsConnected() = ON_state THEN")));
        QVERIFY(f.text()->toPlainText().contains(QStringLiteral("' Created: \t\t07-04-2024 09:30")));
        QVERIFY(!f.editor->isModified());
        QVERIFY(f.editor->operators->isVisible());
        // The objects list shows the sites in host order, so Tank is the second item.
        QCOMPARE(f.editor->operators->lstObjects->item(1)->text(), QStringLiteral("Tank"));
        // The screenshot is written to /tmp; the check fails if it cannot be saved.
        QVERIFY(f.editor->operators->grab().save(QStringLiteral("/tmp/script-operators.png")));
    }

    void completionWhileTyping()
    {
        EditorFixture f;
        f.editor->open(0, QString());
        f.show();
        // Colouring while typing must not look like typing.
        QTest::qWait(20);
        // Waiting lets the highlighter run on the shown text, and the script must still be
        // unmodified afterwards.
        QVERIFY(!f.editor->isModified());
        f.text()->setPlainText(QStringLiteral("\nEnd If"));
        f.text()->moveCursor(QTextCursor::Start);
        // A lower-case label still opens the command list, and the typing marks the title with
        // "*".
        QTest::keyClicks(f.text(), QStringLiteral("x = pump1."));
        QVERIFY(f.editor->commandList->isVisible());
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Script Editor [New Script File.txt*]"));
        QTest::keyClicks(f.text(), QStringLiteral("Rel"));
        QVERIFY(f.editor->commandList->isVisible());
        // "Rel" selects the first command that starts with it; Down moves to the next one, and
        // Return inserts it with "(" and hides the list.
        QCOMPARE(f.editor->commandList->selectedCommand(), QStringLiteral("Relay_EnableLower"));
        QTest::keyClick(f.text(), Qt::Key_Down);
        QCOMPARE(f.editor->commandList->selectedCommand(), QStringLiteral("Relay_EnableRaise"));
        QTest::keyClick(f.text(), Qt::Key_Return);
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("x = pump1.Relay_EnableRaise(\nEnd If"));
        QVERIFY(!f.editor->commandList->isVisible());
        // After insertion, the balloon and the status panel show the command's syntax text, and
        // typing the closing parenthesis clears the balloon.
        QCOMPARE(f.editor->balloonText(), QStringLiteral("Relay_EnableRaise(ChannelNumber) = True/False"));
        QCOMPARE(f.editor->panelCurLine->text(),
                 QStringLiteral("Syntax: Relay_EnableRaise(ChannelNumber) = True/False"));
        QTest::keyClicks(f.text(), QStringLiteral("2)"));
        QCOMPARE(f.editor->balloonText(), QString());

        // A typed "(" takes the list's command, which brings its own.
        f.text()->moveCursor(QTextCursor::End);
        QTest::keyClick(f.text(), Qt::Key_Return);
        QTest::keyClicks(f.text(), QStringLiteral("Tank.Meter_GetV"));
        QCOMPARE(f.editor->commandList->selectedCommand(), QStringLiteral("Meter_GetValue"));
        // The typed "(" accepts the selected command, and the command brings its own "(", so the
        // line ends with just one.
        QTest::keyClicks(f.text(), QStringLiteral("("));
        QCOMPARE(f.text()->document()->lastBlock().text(), QStringLiteral("Tank.Meter_GetValue("));

        // Leaving the member's place hides the list.
        QTest::keyClick(f.text(), Qt::Key_Return);
        QTest::keyClicks(f.text(), QStringLiteral("Tank.Is"));
        QVERIFY(f.editor->commandList->isVisible());
        QTest::keyClick(f.text(), Qt::Key_Escape);
        QVERIFY(!f.editor->commandList->isVisible());
    }

    void nothingIsCompletedInStringsAndComments_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("string") << "s = \"Tank.";
        QTest::newRow("comment") << "x = 1 ' Tank.";
        QTest::newRow("not a site") << "Other.";
    }
    void nothingIsCompletedInStringsAndComments()
    {
        QFETCH(QString, typed);
        EditorFixture f;
        f.editor->open(0, QString());
        f.show();
        f.text()->clear();
        QTest::keyClicks(f.text(), typed);
        // No list opens in a string, in a comment or after an unknown label, and the typed text is
        // left exactly as typed.
        QVERIFY(!f.editor->commandList->isVisible());
        QCOMPARE(f.text()->toPlainText(), typed);
        // The change still counts, so closing asks.
        QVERIFY(f.editor->isModified());
    }

    void tabIndentsTheSelectedLines()
    {
        EditorFixture f;
        f.editor->open(0, QString());
        f.show();
        f.text()->setPlainText(QStringLiteral("a\nb\nc\nd"));
        QTextCursor cursor = f.text()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(6, QTextCursor::KeepAnchor); // ends with the line break after "c"
        f.text()->setTextCursor(cursor);
        QTest::keyClick(f.text(), Qt::Key_Tab);
        // Tab prefixes each selected line with two spaces.
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("  a\n  b\n  c\nd"));
        // The selection now spans the three indented lines and their breaks, 3 + 1 + 3 + 1 + 3 + 1
        // = 12 characters.
        QCOMPARE(f.text()->textCursor().selectedText().size(), 12);
        QTest::keyClick(f.text(), Qt::Key_Backtab);
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("a\nb\nc\nd"));
        // Commenting works on the same lines that Tab indented; a single undo removes all the
        // marks.
        f.editor->commentBlock(false);
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("'a\n'b\n'c\nd"));
        f.text()->undo();
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("a\nb\nc\nd"));
    }

    void colouredTextLooksRight()
    {
        EditorFixture f;
        f.editor->open(0, QString());
        f.editor->resize(900, 560);
        f.show();
        f.text()->setPlainText(QStringLiteral("' Pumps on when the tank is low\n"
                                              "If Tank.Meter_GetValue(1) < 20 Then\n"
                                              "  Pump1.Relay_OperateRaise 2, 500\n"
                                              "  PrintMessage \"Tank low: \" & Tank.Meter_GetValue(1) 'logged\n"
                                              "End If"));
        const QTextBlock second = f.text()->document()->findBlockByNumber(1);
        const auto formats = second.layout()->formats();
        // On "If Tank.Meter_GetValue(1) < 20 Then" only the member is formatted, from 8 for 14
        // characters, in blue; If and Then stay black.
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.first().start, 8);
        QCOMPARE(formats.first().length, 14);
        QCOMPARE(formats.first().format.foreground().color(), QColor(0, 0, 255));
        const QTextBlock first = f.text()->document()->firstBlock();
        // The comment line starts in green.
        QCOMPARE(first.layout()->formats().first().format.foreground().color(), QColor(0, 128, 0));
        QVERIFY(f.editor->grab().save(QStringLiteral("/tmp/script-editor.png")));
    }

    void savesWithCrLfAndTellsTheRow()
    {
        EditorFixture f;
        const QString path = f.scriptFile(QStringLiteral("pump.txt"), "a = 1\r\nb = 2\r\n");
        f.editor->open(3, path);
        // CRLF endings load as plain line breaks, and the final break adds no empty line.
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("a = 1\nb = 2"));
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Script Editor [pump.txt]"));
        f.text()->append(QStringLiteral("c = 3"));
        QVERIFY(f.editor->isModified());
        QVERIFY(f.editor->save());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Saving writes CRLF after every line, the last one included.
        QCOMPARE(file.readAll(), QByteArray("a = 1\r\nb = 2\r\nc = 3\r\n"));
        // The row opened with, 3, is reported once with the file's path.
        QCOMPARE(f.rowFiles, QStringList{QStringLiteral("3|") + path});
        QCOMPARE(f.editor->lblMessage->text(), QStringLiteral("pump.txt tested and saved successfully."));
        QVERIFY(!f.editor->isModified());
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Script Editor [pump.txt]"));
    }

    void aNewScriptIsSavedUnderAChosenName()
    {
        EditorFixture f;
        f.editor->open(0, QString());
        const QString path = f.home.path() + QStringLiteral("chosen.txt");
        f.home.dialogs.chooseFileNext(path);
        QVERIFY(f.editor->save());
        // A script without a file asks for a name through the "Save Script File As" dialog and
        // then takes that path.
        QCOMPARE(f.home.dialogs.fileDialogs.back().title, QStringLiteral("Save Script File As"));
        QCOMPARE(f.editor->path(), path);
        QVERIFY(QFile::exists(path));
        // This script was opened on row 0, and saving it reports no row file.
        QVERIFY(f.rowFiles.isEmpty());
        // Cancelling the dialog saves nothing.
        EditorFixture g;
        g.editor->open(0, QString());
        // No file is queued, so the dialog is cancelled: save returns false and the default name
        // stays.
        QVERIFY(!g.editor->save());
        QCOMPARE(g.editor->path(), QStringLiteral("New Script File.txt"));
    }

    void aFileThatCannotBeWrittenKeepsTheText()
    {
        EditorFixture f;
        const QString path = f.scriptFile(QStringLiteral("kept.txt"), "a = 1\r\n");
        f.editor->open(1, path);
        f.text()->append(QStringLiteral("b = 2"));
        const QString unwritable = f.home.path() + QStringLiteral("no such folder/x.txt");
        f.home.dialogs.chooseFileNext(unwritable);
        // The chosen path is in a folder that does not exist, so saveAs fails with an "Unable to
        // save" message. The path, the text and the modified flag stay as they were, and no row is
        // reported.
        QVERIFY(!f.editor->saveAs());
        QVERIFY(f.home.dialogs.lastText().startsWith(QStringLiteral("Unable to save '") + unwritable));
        QCOMPARE(f.editor->path(), path);
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("a = 1\nb = 2"));
        QVERIFY(f.editor->isModified());
        QVERIFY(f.rowFiles.isEmpty());

        // Characters a script file cannot keep are refused, not mangled.
        f.text()->append(QStringLiteral("s = \"\u20ac\""));
        // The euro sign makes the save fail with a message, and the file on disk keeps its earlier
        // content.
        QVERIFY(!f.editor->save());
        QVERIFY(f.home.dialogs.lastText().contains(QStringLiteral("cannot be kept in a script file")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a = 1\r\n"));
    }

    void closingAsksAndRestartsTheRunner()
    {
        EditorFixture f;
        f.editor->open(0, QString());
        f.show();
        QTest::keyClicks(f.text(), QStringLiteral("x"));
        f.home.dialogs.chooseNext(Dialogs::Answer::Cancel);
        // Cancel keeps the window open and does not restart the runner.
        QVERIFY(!f.editor->close());
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Would you like to save changes?"));
        QCOMPARE(f.restarts, 0);
        f.home.dialogs.chooseNext(Dialogs::Answer::No);
        // No closes without saving, restarts the runner once and hides the operators window.
        QVERIFY(f.editor->close());
        QCOMPARE(f.restarts, 1);
        QVERIFY(!f.editor->operators->isVisible());

        // At shutdown the question is Yes/No.
        EditorFixture g;
        g.editor->open(0, QString());
        g.show();
        QTest::keyClicks(g.text(), QStringLiteral("x"));
        g.home.program->shuttingDown = true;
        // While the program is shutting down, the question is a Yes/No one with different text,
        // and close still returns true.
        QVERIFY(g.editor->close());
        QCOMPARE(g.home.dialogs.shown.back().kind, QStringLiteral("question"));
        QCOMPARE(g.home.dialogs.lastText(), QStringLiteral("Script file is not saved.  Save changes?"));
    }

    void newAsksToSaveAChangedScript()
    {
        EditorFixture f;
        const QString path = f.scriptFile(QStringLiteral("keep.txt"), "a = 1\r\n");
        f.editor->open(2, path);
        f.text()->append(QStringLiteral("b = 2"));
        f.home.dialogs.chooseNext(Dialogs::Answer::Cancel);
        // Cancel leaves the current script and its path in place.
        f.editor->newScript();
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Would you like to save current script?"));
        QCOMPARE(f.editor->path(), path);
        f.home.dialogs.chooseNext(Dialogs::Answer::Yes);
        // Yes saves the changed script first and then starts a new one.
        f.editor->newScript();
        QCOMPARE(f.editor->path(), QStringLiteral("New Script File.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a = 1\r\nb = 2\r\n"));

        // Open asks as well; the open dialog is the script files' one.
        f.text()->append(QStringLiteral("c"));
        f.home.dialogs.chooseNext(Dialogs::Answer::No);
        f.home.dialogs.chooseFileNext(path);
        // No discards the typed "c" before the chosen file is opened again.
        f.editor->openScript();
        QCOMPARE(f.home.dialogs.fileDialogs.back().title, QStringLiteral("Script File"));
        QCOMPARE(f.text()->toPlainText(), QStringLiteral("a = 1\nb = 2"));
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Script Editor [keep.txt]"));
    }

    void dedicatedHelp()
    {
        EditorFixture f;
        // Before the help PDF exists in the home folder, only a message is shown.
        f.editor->openDedicatedHelp();
        QCOMPARE(f.home.dialogs.lastText(),
                 QStringLiteral("Unable to find Script Functions and variables.pdf help file."));
        const QString help = f.scriptFile(QStringLiteral("Script Functions and variables.pdf"), "%PDF");
        f.editor->openDedicatedHelp();
        // Once the file exists, opening help records exactly that path.
        QCOMPARE(f.home.dialogs.opened, QStringList{help});
    }

    void printsToAPdfPage()
    {
        EditorFixture f;
        f.editor->open(0, QString());
        QString script;
        for (int i = 1; i <= 120; ++i)
            script += QStringLiteral("PrintMessage \"line %1\" ' note\n").arg(i);
        f.text()->setPlainText(script.trimmed());
        QPrinter printer;
        // Printing to a PDF file lets the output be read back as text.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = f.home.path() + QStringLiteral("script.pdf");
        printer.setOutputFileName(pdf);
        QVERIFY(f.editor->print(printer));
        // The print uses half-inch margins on every side.
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Inch), QMarginsF(0.5, 0.5, 0.5, 0.5));

        QProcess text;
        // "-layout" keeps the line layout and "-" sends the text to standard output. pdftotext
        // must be on the PATH, and the wait is up to 30 seconds.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(printed.contains(QStringLiteral("PrintMessage \"line 1\"")));
        QVERIFY(printed.contains(QStringLiteral("PrintMessage \"line 120\"")));
        // 120 lines do not fit one page: each page break is a form feed.
        QVERIFY(printed.count(QChar(0x0c)) >= 2);
        // QFile::copy does not overwrite an existing file, so the earlier copy is removed first.
        QFile::remove(QStringLiteral("/tmp/script-print.pdf"));
        QFile::copy(pdf, QStringLiteral("/tmp/script-print.pdf"));
    }
};

KORVO_TEST(ScriptEditorWindowTest)
#include "tst_scripteditorwindow.moc"
