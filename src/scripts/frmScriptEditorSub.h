#pragma once

#include <QWidget>

class QListWidget;

// The command list that drops down at the caret of the script editor: every site member, sorted.
// It never takes the focus from the text; its keys go to the editor as if typed there.
class frmScriptEditorSub : public QWidget
{
    Q_OBJECT
public:
    explicit frmScriptEditorSub(QWidget *parent = nullptr);

    QListWidget *lstCommands = nullptr;

    QString selectedCommand() const;
    // Selects the entry, or leaves the selection as it is for -1.
    void select(int row);
    // One entry up or down, staying within the list.
    void step(int by);
    // Shows the list with its top left corner at a point of the screen.
    void dropAt(const QPoint &globalTopLeft);

signals:
    // A click on an entry.
    void commandChosen();
    // A key pressed while the list had the focus.
    void keyPressed(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
