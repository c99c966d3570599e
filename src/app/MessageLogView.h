#pragma once

#include <QTreeWidget>

class MessageLog;

// The message log list of the main window: one row per row of the program's message log,
// following it as rows are added, rewritten, dropped from the top or cleared.
class MessageLogView : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column { TimeColumn = 0, SourceColumn = 1, MessageColumn = 2 };

    explicit MessageLogView(MessageLog &log, QWidget *parent = nullptr);

private:
    void addLastRow();
    void rewriteLastRow();

    MessageLog &m_log;
};
