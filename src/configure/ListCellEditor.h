#pragma once

#include <QLineEdit>

class QTableWidget;

// The in-place editor of a list window's cells (`txtCell`): it lies over the cell being edited,
// Enter stores, Esc leaves the cell as it was, and Alt+P asks for the pause menu.
class ListCellEditor : public QLineEdit
{
    Q_OBJECT
public:
    ListCellEditor(QTableWidget &table, int maxLength);

    // Opens over the cell with its text, selected.
    void open(int row, int column);
    // Open even while its window is hidden: what was typed must still be stored.
    bool isOpen() const { return m_row >= 0; }
    int row() const { return m_row; }
    int column() const { return m_column; }
    void close();

signals:
    void entered();
    void cancelled();
    void pauseMenuRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidget &m_table;
    int m_row = -1;
    int m_column = -1;
};
