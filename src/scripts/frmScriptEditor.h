#pragma once

#include <QMainWindow>
#include <QMap>
#include <QUrl>

#include <functional>
#include <memory>

class Program;
class QLabel;
class QPrinter;
class QTextEdit;
class QTimer;
class frmOperators;
class frmScriptEditorSub;

namespace korvo {
class ScriptTester;
struct EditorText;
namespace vbs {
class Engine;
}
} // namespace korvo

// What the script editor needs from the scripts window and the program around it.
struct ScriptEditorHost
{
    QStringList siteNames;   // the site objects' names, in tab order
    QString currentSiteName; // the site of the current tab, for a new script
    // Resets the editor's engine and adds what scripts see: the site objects and the global
    // functions (as the runner's engine gets them).
    std::function<void(korvo::vbs::Engine &)> prepareEngine;
    // A save of the file of scripts-window row `row` (from 1): the row, if it still exists,
    // now names `path`.
    std::function<void(int row, const QString &path)> setRowFile;
    // The script runner stops while the editor is open and starts again when it closes.
    std::function<void()> stopRunner;
    std::function<void()> restartRunner;
};

// "Script Editor [file]": edits one script file with colouring, completion of site members,
// syntax tips, block indent and comment, and checks, runs and evaluates it in its own engine.
class frmScriptEditor : public QMainWindow
{
    Q_OBJECT
public:
    frmScriptEditor(Program &program, ScriptEditorHost host, QWidget *parent = nullptr);
    ~frmScriptEditor() override;

    // Opens the file of scripts-window row `row` (from 1; 0 for none); a new script when path
    // is empty or names no file.
    void open(int row, const QString &path);

    // The toolbar's commands, by key.
    void newScript();
    void openScript();
    bool save();
    bool saveAs();
    bool verify();
    bool testRun();
    void testLine();
    void printScript();
    // Prints the coloured text on printer with half-inch margins; false when it could not.
    bool print(QPrinter &printer);
    void indentBlock(bool outdent);
    void commentBlock(bool uncomment);
    void showCommands();
    void showOperators();
    void openBuiltInHelp();
    void openDedicatedHelp();
    QAction *action(const QString &key) const { return m_actions.value(key); }

    QString path() const { return m_path; }
    int row() const { return m_row; }
    bool isModified() const;
    // What the syntax balloon shows; empty when it is hidden.
    QString balloonText() const { return m_balloon; }

    static const QUrl BuiltInReference;
    static const QString DedicatedHelpFile;

    QTextEdit *rtfScript = nullptr;
    QLabel *lblMessage = nullptr; // the line under the text
    QLabel *lblBusy = nullptr;    // the panel over the text while a check or run goes on
    QLabel *panelCurLine = nullptr;
    QLabel *panelLineIndex = nullptr;
    QLabel *panelCharIndex = nullptr;
    QLabel *panelTime = nullptr;
    frmScriptEditorSub *commandList = nullptr;
    frmOperators *operators = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildToolBar();
    QIcon signIcon(const QString &sign) const;
    void placeBesideOperators();
    bool handleKey(QKeyEvent *event);
    void afterKey(const QString &typed);
    void caretMoved();
    void refreshStatus();
    void updateCaption();
    void loadText(const QString &text, const QString &path);
    bool loadFile(const QString &path);
    void loadNewScript();
    bool askToSave(const QString &question);
    bool writeFile(const QString &path);
    // Checks the text in the engine, and with run runs it; shows the error. True when none.
    bool checkScript(bool run);
    void showBusy(const QString &text);
    void insertListCommand();
    void hideCommands();
    void showBalloon(const QString &text);
    void removeBalloon();
    QString wordAtCaret() const;
    korvo::EditorText editorText() const;
    void applyEdit(const korvo::EditorText &edited);

    Program &m_program;
    ScriptEditorHost m_host;
    std::unique_ptr<korvo::ScriptTester> m_tester;
    QMap<QString, QAction *> m_actions;
    QTimer *m_clockTimer = nullptr;
    QString m_path;
    int m_row = 0;
    bool m_loading = false;
    bool m_passingKey = false;
    int m_caretLine = -1;
    QString m_balloon;
};
