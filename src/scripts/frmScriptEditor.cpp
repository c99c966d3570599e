/*
 * A main window for editing one script file, with the operators palette placed beside it. Every
 * key pressed in rtfScript passes through eventFilter: handleKey takes the editor's own keys, the
 * rest reach the text, and then afterKey drives the command list (frmScriptEditorSub) and the
 * syntax balloon. Files are read and written as Latin-1 with CR LF line ends. m_path names the
 * file, the document's modified flag drives the caption and the save prompts, and m_loading
 * silences list and balloon reactions while the program itself changes the text. ScriptTester
 * checks, runs and evaluates text; the host's runner is stopped on construction and restarted on
 * close.
 */
#include "frmScriptEditor.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FileDialogKind.h"
#include "Program.h"
#include "ScriptBlockEdit.h"
#include "ScriptCommands.h"
#include "ScriptCompletion.h"
#include "ScriptEditorTexts.h"
#include "ScriptHighlighter.h"
#include "ScriptTester.h"
#include "Twips.h"
#include "frmOperators.h"
#include "frmScriptEditorSub.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using korvo::EditorText;
using korvo::ScriptBlockEdit;
using korvo::ScriptCommands;
using korvo::ScriptCompletion;
namespace Texts = korvo::ScriptEditorTexts;

// Opened in the desktop's default handler by the Help menu's Built-In Functions entry.
const QUrl frmScriptEditor::BuiltInReference(
    QStringLiteral("https://learn.microsoft.com/en-us/previous-versions//d1wf56tt(v=vs.85)"));
// Looked for in the program directory by openDedicatedHelp.
const QString frmScriptEditor::DedicatedHelpFile = QStringLiteral("Script Functions and variables.pdf");

namespace {

const QString Title = QStringLiteral("Script Editor");

// Holds the editor's loading flag while the program itself changes the text.
class LoadingFlag
{
public:
    // Saves the previous value and restores it on destruction, so a nested use leaves the outer
    // flag set.
    explicit LoadingFlag(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~LoadingFlag() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

// Script files keep CR LF line ends and end with one.
QString fileTextOf(const QString &editorText)
{
    QString text = editorText;
    // e.g. the editor text "a\nb" is written as "a\r\nb\r\n".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text + QStringLiteral("\r\n");
}

QString editorTextOf(QString fileText)
{
    // CR LF first, then any lone CR, so every kind of line end becomes one line feed: "a\r\nb\r\n"
    // comes back as "a\nb".
    fileText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    fileText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (fileText.endsWith(QLatin1Char('\n')))
        fileText.chop(1); // the line end every save adds
    return fileText;
}

} // namespace

frmScriptEditor::frmScriptEditor(Program &program, ScriptEditorHost host, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_host(std::move(host)),
      m_tester(std::make_unique<korvo::ScriptTester>(m_host.prepareEngine)), m_path(Texts::NewScriptPath)
{
    setObjectName(QStringLiteral("frmScriptEditor"));
    // The host's runner stays stopped while the editor is open and is restarted in closeEvent.
    if (m_host.stopRunner)
        m_host.stopRunner();
    buildWindow();
    commandList = new frmScriptEditorSub(this);
    connect(commandList, &frmScriptEditorSub::commandChosen, this, &frmScriptEditor::insertListCommand);
    // Keys pressed while the list has focus are resent to the text, where eventFilter handles them
    // as if they had been typed there.
    connect(commandList, &frmScriptEditorSub::keyPressed, this,
            [this](QKeyEvent *event) { QApplication::sendEvent(rtfScript, event); });
    operators = new frmOperators(m_program.dialogs(), this);
    // After the palette inserts, the balloon shows the syntax of the word now at the caret, or is
    // removed when that word has none.
    connect(operators, &frmOperators::textInserted, this,
            [this] { showBalloon(ScriptCommands::table().syntaxText(wordAtCaret())); });
    // Shows the operators window bound to this text; the window must exist before
    // placeBesideOperators reads its size.
    operators->InitControls(rtfScript, korvo::OperatorsPurpose::ScriptEditor, m_host.siteNames);
    placeBesideOperators();
    updateCaption();
}

frmScriptEditor::~frmScriptEditor() = default;

void frmScriptEditor::buildWindow()
{
    setMinimumSize(Twips::toWholePixels(9500), Twips::toWholePixels(7000));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    rtfScript = new QTextEdit;
    rtfScript->setAcceptRichText(false);
    rtfScript->setLineWrapMode(QTextEdit::NoWrap);
    rtfScript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtfScript->installEventFilter(this);
    // Parented to the document, which owns it.
    new ScriptHighlighter(rtfScript->document());
    layout->addWidget(rtfScript);
    lblMessage = new QLabel;
    layout->addWidget(lblMessage);
    setCentralWidget(central);

    // A child of the text widget, so showBusy can centre it over the editor.
    lblBusy = new QLabel(rtfScript);
    lblBusy->setAlignment(Qt::AlignCenter);
    lblBusy->setFrameShape(QFrame::Box);
    lblBusy->setAutoFillBackground(true);
    lblBusy->hide();

    // Every change of the user's counts, also one inside a string or a comment; undoing back to
    // the saved text clears the mark again.
    connect(rtfScript->document(), &QTextDocument::modificationChanged, this, &frmScriptEditor::updateCaption);
    connect(rtfScript, &QTextEdit::cursorPositionChanged, this, &frmScriptEditor::caretMoved);

    buildToolBar();

    panelCurLine = new QLabel;
    panelLineIndex = new QLabel;
    panelCharIndex = new QLabel;
    panelTime = new QLabel;
    statusBar()->addWidget(panelCurLine, 1);
    statusBar()->addPermanentWidget(panelLineIndex);
    statusBar()->addPermanentWidget(panelCharIndex);
    statusBar()->addPermanentWidget(panelTime);
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this,
            [this] { panelTime->setText(m_program.clock().now().toString(QStringLiteral("hh:mm"))); });
    m_clockTimer->start(1000);
    // Set once now, so the panel is not blank during the first second.
    panelTime->setText(m_program.clock().now().toString(QStringLiteral("hh:mm")));
}

// A toolbar picture: a short sign drawn on a transparent square.
QIcon frmScriptEditor::signIcon(const QString &sign) const
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font = this->font();
    font.setBold(true);
    // Signs of two or more characters, such as "As", get 12 pixels to fit the 24-pixel square; a
    // single character gets 17.
    font.setPixelSize(sign.size() > 1 ? 12 : 17);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(picture.rect(), Qt::AlignCenter, sign);
    return QIcon(picture);
}

void frmScriptEditor::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("tbrMain"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    // Each action is kept in m_actions under its key, and a shortcut is set only when one is
    // given. The F-keys named in the tooltips are not shortcuts: handleKey serves them while the
    // text has focus.
    const auto add = [&](const QString &key, const QIcon &icon, const QString &tip, auto slot,
                         QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey) {
        QAction *a = bar->addAction(icon, tip);
        a->setObjectName(key);
        a->setToolTip(tip);
        if (shortcut != QKeySequence::UnknownKey)
            a->setShortcuts(shortcut);
        connect(a, &QAction::triggered, this, slot);
        m_actions.insert(key, a);
    };
    add(QStringLiteral("new"), style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("New"),
        [this] { newScript(); }, QKeySequence::New);
    add(QStringLiteral("open"), style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Open"),
        [this] { openScript(); }, QKeySequence::Open);
    add(QStringLiteral("save"), style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"),
        [this] { save(); }, QKeySequence::Save);
    add(QStringLiteral("saveas"), signIcon(QStringLiteral("As")), QStringLiteral("Save As..."), [this] { saveAs(); },
        QKeySequence::SaveAs);
    bar->addSeparator();
    add(QStringLiteral("print"), signIcon(QStringLiteral("Pr")), QStringLiteral("Print..."), [this] { printScript(); },
        QKeySequence::Print);
    bar->addSeparator();
    add(QStringLiteral("indent"), signIcon(QStringLiteral("\u2192")), QStringLiteral("Indent Block"),
        [this] { indentBlock(false); });
    add(QStringLiteral("outdent"), signIcon(QStringLiteral("\u2190")), QStringLiteral("Outdent Block"),
        [this] { indentBlock(true); });
    add(QStringLiteral("comment"), signIcon(QStringLiteral("'")), QStringLiteral("Comment Block"),
        [this] { commentBlock(false); });
    add(QStringLiteral("uncomment"), signIcon(QStringLiteral("-'")), QStringLiteral("Uncomment Block"),
        [this] { commentBlock(true); });
    add(QStringLiteral("showcommands"), signIcon(QStringLiteral(".\u2026")), QStringLiteral("Show Commands"),
        [this] { showCommands(); });
    bar->addSeparator();
    add(QStringLiteral("verify"), signIcon(QStringLiteral("\u2713")),
        QStringLiteral("Verify Syntax in the Script (Shortcut F4)"), [this] { verify(); });
    add(QStringLiteral("testrun"), signIcon(QStringLiteral("\u25B6")),
        QStringLiteral("Test Run the Script (Shortcut F5)"), [this] { testRun(); });
    add(QStringLiteral("testline"), signIcon(QStringLiteral("=?")),
        QStringLiteral("Evaluate Selected Text (shortcut F6)"), [this] { testLine(); });
    bar->addSeparator();
    add(QStringLiteral("operators"), signIcon(QStringLiteral("\u00B1")),
        QStringLiteral("Show Available Operators (Shortcut F2)"), [this] { showOperators(); });
    // Its trigger does nothing; the menu attached below opens straight on click through
    // InstantPopup.
    add(QStringLiteral("help"), signIcon(QStringLiteral("?")), QStringLiteral("Display Help"), [] {});
    auto *helpMenu = new QMenu(this);
    helpMenu->addAction(QStringLiteral("Built-In Functions"), this, &frmScriptEditor::openBuiltInHelp);
    helpMenu->addAction(QStringLiteral("Dedicated Functions"), this, &frmScriptEditor::openDedicatedHelp);
    m_actions.value(QStringLiteral("help"))->setMenu(helpMenu);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(m_actions.value(QStringLiteral("help")))))
        button->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    add(QStringLiteral("exit"), signIcon(QStringLiteral("\u2715")), QStringLiteral("Close Script Editor"),
        [this] { close(); });
}

// The editor and the operators window side by side, centred on the screen together.
void frmScriptEditor::placeBesideOperators()
{
    const QScreen *screen = QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // At least the minimum size and at least 760 × 560.
    const QSize editor = size().expandedTo(minimumSize()).expandedTo(QSize(760, 560));
    resize(editor);
    const QSize palette = operators->sizeHint();
    // e.g. a 1920-pixel area with a 760-pixel editor and a 440-pixel palette puts the editor at
    // 360 and the palette at 1120; a pair wider than the area starts at its left edge.
    const int left = area.left() + qMax(0, (area.width() - editor.width() - palette.width()) / 2);
    const int top = area.top() + qMax(0, (area.height() - editor.height()) / 2);
    move(left, top);
    operators->move(left + editor.width(), top);
}

void frmScriptEditor::open(int row, const QString &path)
{
    m_row = row;
    // An empty path, a path that is not a file, or a file that fails to load all fall back to the
    // new-script template.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !loadFile(path))
        loadNewScript();
}

// A file that cannot be read is reported and the editor keeps what it holds.
bool frmScriptEditor::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_program.dialogs().message(QStringLiteral("Unable to open '") + path + QStringLiteral("': ")
                                        + file.errorString(),
                                    Title, Dialogs::Icon::Critical);
        return false;
    }
    // Latin-1, the encoding writeFile uses, so each byte reads as one character.
    loadText(editorTextOf(QString::fromLatin1(file.readAll())), path);
    return true;
}

void frmScriptEditor::loadNewScript()
{
    loadText(Texts::newScript(Program::versionText(), m_program.clock().now(), m_host.currentSiteName),
             Texts::NewScriptPath);
}

void frmScriptEditor::loadText(const QString &text, const QString &path)
{
    {
        // Within this scope caretMoved and insertListCommand leave the list and the balloon alone;
        // any list or balloon for the old text is closed first.
        const LoadingFlag loading(m_loading);
        hideCommands();
        removeBalloon();
        rtfScript->setPlainText(text);
        m_path = path;
    }
    // The loaded text starts unmodified; updateCaption is called directly because
    // modificationChanged fires only when the flag changes.
    rtfScript->document()->setModified(false);
    updateCaption();
    refreshStatus();
}

bool frmScriptEditor::isModified() const
{
    return rtfScript->document()->isModified();
}

void frmScriptEditor::updateCaption()
{
    setWindowTitle(Texts::caption(m_path, isModified()));
}

// Answers Yes/No/Cancel to saving the text first; false when the user cancelled or the save did
// not happen, so the caller keeps the text.
bool frmScriptEditor::askToSave(const QString &question)
{
    // With nothing to lose, the user is not asked: unchanged or empty text returns true at once.
    if (!isModified() || rtfScript->document()->isEmpty())
        return true;
    switch (m_program.dialogs().askYesNoCancel(question, Title)) {
    case Dialogs::Answer::Yes:
        // Yes counts only if the save happened; a cancelled Save As keeps the text.
        return save();
    case Dialogs::Answer::No:
        return true;
    case Dialogs::Answer::Cancel:
        break;
    }
    return false;
}

void frmScriptEditor::newScript()
{
    if (!askToSave(QStringLiteral("Would you like to save current script?")))
        return;
    loadNewScript();
}

void frmScriptEditor::openScript()
{
    if (!askToSave(QStringLiteral("Would you like to save current script?")))
        return;
    const FileDialogKind kind = FileDialogKind::forOpen(FileDialogKind::Script, m_program);
    const QString chosen = m_program.dialogs().openFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    // Only an existing file is loaded; a failed read keeps the current text and has already been
    // reported by loadFile.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        loadFile(chosen);
}

bool frmScriptEditor::save()
{
    // A new script's path is not a file yet, so it goes through Save As, which comes back here
    // once the file exists.
    if (!QFileInfo(m_path).isFile())
        return saveAs();
    // The syntax check runs first but never stops the save; it only chooses the message shown
    // below.
    const bool clean = checkScript(false);
    if (!writeFile(m_path))
        return false;
    lblMessage->setText(clean ? Texts::fileName(m_path) + QStringLiteral(" tested and saved successfully.")
                              : QStringLiteral("Script contains errors. Running this script file will result in "
                                               "unpredicted behavior and/or errors."));
    // Only a positive row is given the saved path.
    if (m_row > 0 && m_host.setRowFile)
        m_host.setRowFile(m_row, m_path);
    rtfScript->document()->setModified(false);
    updateCaption();
    return true;
}

bool frmScriptEditor::saveAs()
{
    const FileDialogKind kind = FileDialogKind::forSave(FileDialogKind::Script, Texts::fileName(m_path), m_program);
    const QString chosen = m_program.dialogs().saveFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    if (chosen.isEmpty())
        return false;
    // The file comes to exist by its first write; until then the old path stays.
    const QString previous = m_path;
    m_path = chosen;
    // Writing a new file first lets save() find a file and not come back here; an existing file is
    // left for save() to overwrite. A failed write restores the old path.
    if (!QFileInfo(chosen).isFile() && !writeFile(chosen)) {
        m_path = previous;
        return false;
    }
    return save();
}

// Writes the whole text or nothing; a file that cannot be written is reported and the text
// stays in the editor.
bool frmScriptEditor::writeFile(const QString &path)
{
    const QString text = rtfScript->toPlainText();
    // The file is Latin-1, so toLatin1 could not keep a character above U+00FF; the first such
    // character is named and nothing is written.
    const auto outside = std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    if (outside != text.end()) {
        m_program.dialogs().message(QStringLiteral("'") + path + QStringLiteral("' was not saved: the character '")
                                        + *outside + QStringLiteral("' cannot be kept in a script file."),
                                    Title, Dialogs::Icon::Critical);
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(fileTextOf(text).toLatin1()) < 0 || !file.commit()) {
        m_program.dialogs().message(QStringLiteral("Unable to save '") + path + QStringLiteral("': ")
                                        + file.errorString(),
                                    Title, Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

void frmScriptEditor::showBusy(const QString &text)
{
    lblBusy->setText(text);
    lblBusy->adjustSize();
    // Adds 40 and 24 pixels of padding around the text, then centres the label over the editor.
    lblBusy->resize(lblBusy->width() + 40, lblBusy->height() + 24);
    lblBusy->move((rtfScript->width() - lblBusy->width()) / 2, (rtfScript->height() - lblBusy->height()) / 2);
    lblBusy->show();
    // repaint, not update: the work that follows holds the event loop, so the label must be
    // painted now.
    lblBusy->repaint();
}

bool frmScriptEditor::checkScript(bool run)
{
    // A script waiting in Pause lets keys through; the engine runs one script at a time.
    if (m_tester->isRunning())
        return false;
    showBusy(QStringLiteral("Testing the syntax, please wait..."));
    std::optional<QString> error;
    ErrorTrap::guard(m_program, [&] {
        // The run happens only after a clean check; an error from either step ends up in error.
        error = m_tester->check(rtfScript->toPlainText());
        if (!error && run) {
            showBusy(QStringLiteral("Running the script, please wait..."));
            error = m_tester->runChecked();
        }
    });
    lblBusy->hide();
    if (error)
        m_program.dialogs().message(*error, Title, Dialogs::Icon::Exclamation);
    // True only when no error came back; a test that is already running returns false above,
    // before anything is checked.
    return !error;
}

bool frmScriptEditor::verify()
{
    lblMessage->setText(QStringLiteral("Parsing script for errors, please wait..."));
    const bool clean = checkScript(false);
    lblMessage->setText(QStringLiteral("Script processed.  Errors displayed, if any."));
    return clean;
}

bool frmScriptEditor::testRun()
{
    lblMessage->setText(QStringLiteral("Parsing script for errors, please wait..."));
    const bool clean = checkScript(true);
    lblMessage->setText(QStringLiteral("Script processed.  Errors displayed, if any."));
    return clean;
}

void frmScriptEditor::testLine()
{
    if (m_tester->isRunning())
        return;
    QString selection = rtfScript->textCursor().selectedText();
    // QTextCursor::selectedText marks line breaks with U+2029; the tester gets plain line feeds.
    selection.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // A blank or whitespace-only selection evaluates nothing.
    if (selection.trimmed().isEmpty())
        return;
    korvo::ScriptTester::Evaluation result;
    ErrorTrap::guard(m_program, [&] { result = m_tester->evaluate(selection); });
    if (result.error)
        m_program.dialogs().message(*result.error, Title, Dialogs::Icon::Exclamation);
    else if (!result.message.isEmpty())
        m_program.dialogs().message(result.message, Title, Dialogs::Icon::Information);
}

void frmScriptEditor::printScript()
{
    // The preview holds the print dialog: the printer (or a PDF file) and the pages are chosen there.
    QPrinter printer;
    printer.setDocName(Texts::fileName(m_path));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Print Script"));
    // Starts true, so a preview closed without painting reports nothing; paintRequested can fire
    // several times, and the result of the last print counts.
    bool printed = true;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &printed](QPrinter *target) {
        printed = print(*target);
    });
    if (preview.exec() == QDialog::Accepted && !printed)
        m_program.dialogs().message(QStringLiteral("The script could not be printed."), Title,
                                    Dialogs::Icon::Exclamation);
}

bool frmScriptEditor::print(QPrinter &printer)
{
    constexpr double HalfInchMillimetres = 12.7;
    // 12.7 mm is half an inch on each side.
    printer.setPageMargins(
        QMarginsF(HalfInchMillimetres, HalfInchMillimetres, HalfInchMillimetres, HalfInchMillimetres),
        QPageLayout::Millimeter);
    // A copy laid out for the printer, with the colours the editor paints made part of its text.
    std::unique_ptr<QTextDocument> copy(rtfScript->document()->clone());
    // The highlighter's colours live in each block's layout formats, which clone does not carry.
    // The two documents have the same blocks, so walking them in step and merging each range at
    // the same offset copies the colours into the copy's text.
    for (QTextBlock shown = rtfScript->document()->begin(), printed = copy->begin();
         shown.isValid() && printed.isValid(); shown = shown.next(), printed = printed.next()) {
        for (const QTextLayout::FormatRange &range : shown.layout()->formats()) {
            QTextCursor cursor(copy.get());
            cursor.setPosition(printed.position() + range.start);
            cursor.setPosition(printed.position() + range.start + range.length, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(range.format);
        }
    }
    // Laid out against the printer so that fonts are measured at its resolution; the page size
    // then decides pageCount.
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    copy->setPageSize(page);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int pages = copy->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        painter.save();
        // Page i shows the band of the document that starts at i × height: with 1000-pixel pages,
        // page 2 is shifted up by 1000 and clipped to 1000..2000.
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        // Text without a colour of its own prints black.
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    // False when the painter cannot finish or the printer ended in an error state.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

EditorText frmScriptEditor::editorText() const
{
    const QTextCursor cursor = rtfScript->textCursor();
    // The selection bounds are positions in the plain text, the same text ScriptBlockEdit edits.
    return {rtfScript->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
}

// Replaces only what changed, as one step the user can undo, and selects what the edit selects.
void frmScriptEditor::applyEdit(const EditorText &edited)
{
    const QString before = rtfScript->toPlainText();
    const QString &after = edited.text;
    // Common prefix first, then a common suffix limited to what the prefix left, so the two never
    // overlap: "aa" to "aaa" gives head 2 and tail 0.
    int head = 0;
    while (head < before.size() && head < after.size() && before.at(head) == after.at(head))
        ++head;
    int tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    QTextCursor cursor = rtfScript->textCursor();
    cursor.setPosition(head);
    cursor.setPosition(int(before.size()) - tail, QTextCursor::KeepAnchor);
    // Only the middle is replaced, e.g. "ab\ncd" to "ab\n\tcd" gives head 3 and tail 2 and inserts
    // just "\t"; a single insertText is one undo step.
    cursor.insertText(after.mid(head, after.size() - head - tail));
    cursor.setPosition(edited.selectionStart);
    cursor.setPosition(edited.selectionEnd, QTextCursor::KeepAnchor);
    rtfScript->setTextCursor(cursor);
}

void frmScriptEditor::indentBlock(bool outdent)
{
    const EditorText text = editorText();
    applyEdit(outdent ? ScriptBlockEdit::removePrefix(text, ScriptBlockEdit::IndentPrefix)
                      : ScriptBlockEdit::addPrefix(text, ScriptBlockEdit::IndentPrefix));
}

void frmScriptEditor::commentBlock(bool uncomment)
{
    const EditorText text = editorText();
    applyEdit(uncomment ? ScriptBlockEdit::removePrefix(text, ScriptBlockEdit::CommentPrefix)
                        : ScriptBlockEdit::addPrefix(text, ScriptBlockEdit::CommentPrefix));
}

void frmScriptEditor::showCommands()
{
    const QRect caret = rtfScript->cursorRect();
    // The list drops two pixels below the caret, in screen coordinates, and starts on the entry
    // that matches any member name already typed.
    commandList->dropAt(rtfScript->viewport()->mapToGlobal(caret.bottomLeft() + QPoint(0, 2)));
    const QTextCursor cursor = rtfScript->textCursor();
    const auto partial = ScriptCompletion(m_host.siteNames)
                             .partialMember(cursor.block().text(), cursor.positionInBlock());
    commandList->select(
        ScriptCompletion::entryFor(ScriptCompletion::commandListEntries(), partial.value_or(QString())));
    // Focus goes back to the text, so typing continues there while the list follows it.
    rtfScript->setFocus();
}

void frmScriptEditor::hideCommands()
{
    if (commandList)
        commandList->hide();
}

void frmScriptEditor::insertListCommand()
{
    // Ignored while the program is changing the text and when no list is showing.
    if (m_loading || !commandList->isVisible())
        return;
    const QString command = commandList->selectedCommand();
    QTextCursor cursor = rtfScript->textCursor();
    const QTextBlock block = cursor.block();
    // The replacement's start and length are offsets within the caret's line and cover the partly
    // typed name.
    const auto replacement = ScriptCompletion::insertion(block.text(), cursor.positionInBlock(), command);
    {
        // The flag keeps caretMoved from closing the list or redrawing the balloon while the caret
        // jumps.
        const LoadingFlag loading(m_loading);
        cursor.setPosition(block.position() + replacement.start);
        cursor.setPosition(block.position() + replacement.start + replacement.length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement.text);
        rtfScript->setTextCursor(cursor);
    }
    hideCommands();
    showBalloon(ScriptCommands::table().syntaxText(command));
    refreshStatus();
}

void frmScriptEditor::showOperators()
{
    operators->show();
    operators->raise();
}

void frmScriptEditor::openBuiltInHelp()
{
    QDesktopServices::openUrl(BuiltInReference);
}

void frmScriptEditor::openDedicatedHelp()
{
    const QString help = m_program.programDirectory() + DedicatedHelpFile;
    if (QFileInfo(help).isFile())
        m_program.dialogs().openWithDefaultProgram(help);
    else
        m_program.dialogs().message(QStringLiteral("Unable to find ") + DedicatedHelpFile
                                        + QStringLiteral(" help file."),
                                    Title, Dialogs::Icon::Exclamation);
}

void frmScriptEditor::showBalloon(const QString &text)
{
    if (text.isEmpty()) {
        removeBalloon();
        return;
    }
    // Remembered so that caretMoved keeps the balloon up to date and removeBalloon only hides a
    // tip this editor showed.
    m_balloon = text;
    // Placed 40 pixels above the top of the caret; the text is escaped because the tip renders
    // rich text.
    const QPoint at = rtfScript->viewport()->mapToGlobal(rtfScript->cursorRect().topLeft() - QPoint(0, 40));
    QToolTip::showText(at, QStringLiteral("<b>Syntax Information</b><br>") + text.toHtmlEscaped(), rtfScript);
}

void frmScriptEditor::removeBalloon()
{
    if (m_balloon.isEmpty())
        return;
    m_balloon.clear();
    QToolTip::hideText();
}

QString frmScriptEditor::wordAtCaret() const
{
    const QTextCursor cursor = rtfScript->textCursor();
    return ScriptCompletion::partialCommand(cursor.block().text(), cursor.positionInBlock());
}

void frmScriptEditor::refreshStatus()
{
    const QTextCursor cursor = rtfScript->textCursor();
    const QString syntax = ScriptCommands::table().syntaxText(wordAtCaret());
    if (!syntax.isEmpty()) {
        panelCurLine->setText(QStringLiteral("Syntax: ") + syntax);
    } else {
        // With no known command at the caret, the panel shows the caret's line with its tabs
        // removed.
        QString line = cursor.block().text();
        panelCurLine->setText(line.remove(QLatin1Char('\t')).trimmed());
    }
    // Row and column both count from 0.
    panelLineIndex->setText(QStringLiteral("Row: ") + QString::number(cursor.blockNumber()));
    panelCharIndex->setText(QStringLiteral("Col: ") + QString::number(cursor.positionInBlock()));
}

void frmScriptEditor::caretMoved()
{
    const int line = rtfScript->textCursor().blockNumber();
    // Moving to another line closes the list; moves made during loading, and the first move while
    // m_caretLine is still negative, do not.
    if (!m_loading && line != m_caretLine && m_caretLine >= 0)
        hideCommands();
    m_caretLine = line;
    // An open balloon follows the caret to the word now under it, or closes when that word has no
    // syntax.
    if (!m_loading && !m_balloon.isEmpty())
        showBalloon(ScriptCommands::table().syntaxText(wordAtCaret()));
    refreshStatus();
}

// What a key the text has just taken sets off: the command list after "site.", the syntax
// balloon at "(", and the list following what is typed of a member's name.
void frmScriptEditor::afterKey(const QString &typed)
{
    const QTextCursor cursor = rtfScript->textCursor();
    const QString line = cursor.block().text();
    const int column = cursor.positionInBlock();
    // Inside a string or a comment no list or balloon is started, and an open list closes.
    if (ScriptCompletion::inStringOrComment(line, column)) {
        hideCommands();
        return;
    }
    const ScriptCompletion completion(m_host.siteNames);
    // A '.' opens the list only right after a site's label; a '(' shows the syntax of the name
    // before it (column - 1 skips the paren just typed); a ')' closes the balloon.
    if (typed == QLatin1String(".") && completion.dotAfterSiteLabel(line, column))
        showCommands();
    else if (typed == QLatin1String("("))
        showBalloon(ScriptCommands::table().syntaxText(ScriptCompletion::partialCommand(line, column - 1)));
    else if (typed == QLatin1String(")"))
        removeBalloon();
    // An open list follows the name being typed and closes once there is no partial member before
    // the caret.
    if (commandList->isVisible()) {
        const auto partial = completion.partialMember(line, column);
        if (!partial)
            hideCommands();
        else
            commandList->select(ScriptCompletion::entryFor(ScriptCompletion::commandListEntries(), *partial));
    }
}

// Keys the editor handles before the text sees them; true when the key is used up.
bool frmScriptEditor::handleKey(QKeyEvent *event)
{
    const bool listShown = commandList->isVisible();
    // Shift is masked off, so Ctrl+Shift+S also saves; other Ctrl combinations reach the text.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_S:
            save();
            return true;
        case Qt::Key_N:
            newScript();
            return true;
        case Qt::Key_O:
            openScript();
            return true;
        default:
            return false;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Right:
        // These keys take the list's entry instead of reaching the text; with no list showing they
        // type as usual.
        if (listShown) {
            insertListCommand();
            return true;
        }
        return false;
    case Qt::Key_ParenLeft:
        // The command taken from the list brings its own parenthesis.
        if (listShown) {
            insertListCommand();
            return true;
        }
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (listShown) {
            commandList->step(event->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        return false;
    // Backspace, Escape and Left close the balloon (and, for the last two, the list) but still
    // reach the text.
    case Qt::Key_Backspace:
        removeBalloon();
        return false;
    case Qt::Key_Escape:
    case Qt::Key_Left:
        removeBalloon();
        hideCommands();
        return false;
    case Qt::Key_Tab:
        // Tab indents the selected lines instead of typing a tab; Shift+Tab outdents them.
        indentBlock(false);
        return true;
    case Qt::Key_Backtab:
        indentBlock(true);
        return true;
    case Qt::Key_F1:
        showBalloon(ScriptCommands::table().syntaxText(wordAtCaret()));
        return true;
    case Qt::Key_F2:
        showOperators();
        return true;
    case Qt::Key_F4:
        verify();
        return true;
    case Qt::Key_F5:
        testRun();
        return true;
    case Qt::Key_F6:
        testLine();
        return true;
    default:
        return false;
    }
}

bool frmScriptEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rtfScript) {
        // m_passingKey marks the event resent below, which must reach the text untouched instead
        // of being handled a second time.
        if (event->type() == QEvent::KeyPress && !m_passingKey) {
            // The editor's own keys first; any other key goes to the text now, so that what it
            // typed is there to look at.
            auto *key = static_cast<QKeyEvent *>(event);
            ErrorTrap::guard(m_program, [&] {
                if (handleKey(key))
                    return;
                m_passingKey = true;
                // sendEvent runs this filter again, and with the flag set the key goes on to the
                // text; afterKey then sees the typed character in place.
                QApplication::sendEvent(rtfScript, key);
                m_passingKey = false;
                afterKey(key->text());
            });
            // The original event is used up: it has been handled, or already delivered above.
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            removeBalloon();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmScriptEditor::closeEvent(QCloseEvent *event)
{
    // A test run is still on the stack (waiting in Pause): stop it first; the window goes on the
    // next close.
    if (m_tester->isRunning()) {
        m_tester->interrupt();
        event->ignore();
        return;
    }
    if (isModified()) {
        // At shutdown the question offers no Cancel, and the window closes even if the save fails.
        if (m_program.shuttingDown) {
            if (m_program.dialogs().question(QStringLiteral("Script file is not saved.  Save changes?"), Title))
                save();
        } else if (!askToSave(QStringLiteral("Would you like to save changes?"))) {
            // Cancel, or a save that did not happen, keeps the window open.
            event->ignore();
            return;
        }
    }
    removeBalloon();
    hideCommands();
    operators->hide();
    // The runner stopped in the constructor starts again.
    if (m_host.restartRunner)
        m_host.restartRunner();
    event->accept();
}
