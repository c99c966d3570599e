/*
 * Shows a DebugTrace's text in a read-only, non-wrapping editor, with a Clear button and one check
 * box per trace kind that turns that kind on or off in the trace. On each textChanged signal it
 * appends only the new tail when the shown text is still a prefix of the trace; otherwise it sets
 * the whole text again. Either way it then scrolls to the end. The window refuses to close unless
 * unload() was called first.
 */
#include "frmDebug.h"

#include "DebugTrace.h"
#include "Dialogs.h"
#include "Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// One caption per DebugTrace kind, in kind order; box k switches kind k.
const char *const kindCaptions[DebugTrace::KindCount] = {"Include TX messages", "Include RX messages",
                                                         "Include Info messages", "Include Error messages",
                                                         "Include Custom messages"};
// The gap around and between the controls: 60 twips.
constexpr int Gap = Twips::toWholePixels(60);
} // namespace

frmDebug::frmDebug(DebugTrace &trace, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_trace(trace), m_dialogs(dialogs), m_cmdClear(new QPushButton(QStringLiteral("Clear"), this)),
      m_txtDebug(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Debug"));
    resize(640, 420);

    m_cmdClear->setObjectName(QStringLiteral("cmdClear"));
    m_txtDebug->setObjectName(QStringLiteral("txtDebug"));
    m_txtDebug->setReadOnly(true);
    m_txtDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtDebug->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *top = new QHBoxLayout;
    top->setSpacing(Gap * 2);
    top->addWidget(m_cmdClear);
    // Each box starts from the trace's current setting for its kind rather than from a fixed
    // default.
    for (int kind = 0; kind < DebugTrace::KindCount; ++kind) {
        auto *box = new QCheckBox(QString::fromLatin1(kindCaptions[kind]), this);
        box->setObjectName(QStringLiteral("chkKind%1").arg(kind));
        box->setChecked(trace.isShown(kind));
        connect(box, &QCheckBox::toggled, this, [this, kind](bool on) { m_trace.setShown(kind, on); });
        top->addWidget(box);
        m_kinds[size_t(kind)] = box;
    }
    top->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Gap, Gap, Gap, Gap);
    column->setSpacing(Gap);
    column->addLayout(top);
    column->addWidget(m_txtDebug, 1);

    connect(m_cmdClear, &QPushButton::clicked, &trace, &DebugTrace::clear);
    connect(&trace, &DebugTrace::textChanged, this, &frmDebug::showTrace);
    showTrace();
}

void frmDebug::showTrace()
{
    // Example: "a\nb\n" is shown and the trace is now "a\nb\nc\n", so only "c\n" is inserted. If
    // the trace dropped old lines or was cleared, the prefix no longer matches and the whole text
    // is set again.
    const QString all = m_trace.text();
    // Most changes add lines at the end; only a trim or a clear needs the whole text set again.
    if (all.size() >= m_shown.size() && QStringView(all).left(m_shown.size()) == m_shown) {
        QTextCursor end(m_txtDebug->document());
        end.movePosition(QTextCursor::End);
        end.insertText(all.mid(m_shown.size()));
    } else {
        m_txtDebug->setPlainText(all);
    }
    m_shown = all;
    // Keeps the view on the newest line after every change.
    m_txtDebug->moveCursor(QTextCursor::End);
}

void frmDebug::unload()
{
    // Set before close() so that closeEvent lets this one close go through.
    m_unloading = true;
    close();
}

void frmDebug::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // Any other close, such as from the title bar button or the system menu, is refused and the
    // reason is shown.
    event->ignore();
    m_dialogs.message(QStringLiteral("Please restart the program in standard mode to close the debug window."),
                      QString(), Dialogs::Icon::Information);
}
