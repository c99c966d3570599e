#pragma once

#include <QWidget>
#include <array>

class DebugTrace;
class Dialogs;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The debug window of a program started with "-debug": the trace text and a check box per kind
// of trace line. It stays open as long as the program runs; the user cannot close it.
class frmDebug : public QWidget
{
    Q_OBJECT
public:
    frmDebug(DebugTrace &trace, Dialogs &dialogs, QWidget *parent = nullptr);

    QPlainTextEdit *text() const { return m_txtDebug; }
    QCheckBox *kindBox(int kind) const { return m_kinds.at(size_t(kind)); }
    QPushButton *clearButton() const { return m_cmdClear; }

    // The window closes with the program, and only so.
    void unload();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showTrace();

    DebugTrace &m_trace;
    Dialogs &m_dialogs;
    QPushButton *m_cmdClear;
    std::array<QCheckBox *, 5> m_kinds{};
    QPlainTextEdit *m_txtDebug;
    QString m_shown;
    bool m_unloading = false;
};
