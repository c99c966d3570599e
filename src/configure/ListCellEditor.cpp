/*
 * An in-place cell editor. open places it over a cell's visual rectangle in the table's viewport,
 * and close hides it and resets row and column to -1, which is what isOpen checks.
 */
#include "ListCellEditor.h"

#include <QKeyEvent>
#include <QTableWidget>

// It is a child of the viewport, so the visualRect coordinates used by open place it exactly over
// the cell. It stays hidden until opened.
ListCellEditor::ListCellEditor(QTableWidget &table, int maxLength) : QLineEdit(table.viewport()), m_table(table)
{
    setObjectName(QStringLiteral("txtCell"));
    setMaxLength(maxLength);
    hide();
}

void ListCellEditor::open(int row, int column)
{
    m_row = row;
    m_column = column;
    const QTableWidgetItem *item = m_table.item(row, column);
    setText(item ? item->text() : QString());
    setGeometry(m_table.visualRect(m_table.model()->index(row, column)));
    show();
    raise();
    setFocus();
    selectAll();
}

void ListCellEditor::close()
{
    hide();
    m_row = m_column = -1;
    m_table.setFocus();
}

void ListCellEditor::keyPressEvent(QKeyEvent *event)
{
    // Enter, Esc and Alt+P are consumed and only signalled, leaving the receivers to decide
    // whether to store and close. Plain P and every other key reach the line edit.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit entered();
        return;
    case Qt::Key_Escape:
        emit cancelled();
        return;
    case Qt::Key_P:
        if (event->modifiers() & Qt::AltModifier) {
            emit pauseMenuRequested();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}
