#pragma once

#include <QWidget>

class ListCellEditor;
class Program;
class QMenu;
class QPushButton;
class QTableWidget;
class Site;
class VirtualMeterWindows;
class frmOperators;

// "Virtual Meters": a site's ten definitions (tick = enabled, label, scale, formula, unit),
// edited in place and stored into the site's settings by "Update".
class frmVM : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColNumber, ColLabel, ColMin, ColMax, ColFunction, ColUnit };

    // The window edits the site's definitions for as long as it is open, whatever place the site
    // takes among the sites meanwhile; it must close before the site goes.
    frmVM(Program &program, VirtualMeterWindows &windows, Site &site, QWidget *parent = nullptr);

    Site &site() const { return m_site; }
    void fillFromSite();
    void selectRow(int row);
    // Unticks a row whose window was closed.
    void untick(int row);

    void editCell(int row, int column);
    // Ends the cell editor: with commit the text goes into the cell (a refused formula does not).
    void endEdit(bool commit);
    void Update();
    void Display();
    // Evaluates the selected row's formula once; returns what the message box shows.
    QString Test();

    QTableWidget *lstVM = nullptr;
    ListCellEditor *txtCell = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdClose = nullptr;
    QMenu *mnuDisplay = nullptr;
    // The operators and site members offered while a formula is edited; made on first use.
    frmOperators *operatorsWindow() const { return m_operators; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setTick(int row, bool on);
    void rowTicked(int row, bool on);
    int selectedRow() const;
    void showOperators();

    Program &m_program;
    VirtualMeterWindows &m_windows;
    Site &m_site;
    bool m_filling = false;
    bool m_warnedWhileTyping = false;
    frmOperators *m_operators = nullptr;
};
