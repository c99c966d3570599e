#pragma once

#include <QWidget>

#include <functional>

class ListCellEditor;
class Program;
class QMenu;
class QPushButton;
class QTableWidget;
class ScriptRunner;

// "Advanced Site Control Interface (Scripts)": the script list with each row's switch, file and
// interval. Closing only hides it; hiding drops the rows that never got a file and reloads the
// scripts.
class frmScripts : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColOn, ColScript, ColInterval, ColBrowse, ColEdit };
    static inline const QString Caption = QStringLiteral("Advanced Site Control Interface (Scripts)");

    // openEditor(row, path): the script editor for a row's file ("" for a new script, row -1
    // for none).
    frmScripts(Program &program, ScriptRunner &runner, std::function<void(int, const QString &)> openEditor,
               QWidget *parent = nullptr);

    // Shows the runner's list as it stands.
    void fillFromList();
    void addNewEntry();
    void removeRow(int row);
    // A click on a cell, as the left button gives it.
    void clickCell(int row, int column);
    // The in-place interval editor: false when the value had to be limited.
    bool acceptInterval(const QString &text);
    void hideAndReload();
    void setFileOfRow(int row, const QString &path);

    QTableWidget *lstScripts = nullptr;
    ListCellEditor *txtInterval = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdHide = nullptr;
    QMenu *mnuRows = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showRow(int row);
    void browse(int row);
    void edit(int row);
    void showRowMenu(const QPoint &at);

    Program &m_program;
    ScriptRunner &m_runner;
    std::function<void(int, const QString &)> m_openEditor;
    bool m_filling = false;
};
