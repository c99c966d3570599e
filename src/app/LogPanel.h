#pragma once

#include <QWidget>

class MessageLog;
class MessageLogView;
class QTreeWidget;

// The panel above the status bar: the message log on the left, the script status list on the
// right, laid out again whenever the panel changes size.
class LogPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LogPanel(MessageLog &log, QWidget *parent = nullptr);

    MessageLogView *messageList() const { return m_lstlog; }
    QTreeWidget *scriptsList() const { return m_lstScriptsInfo; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MessageLogView *m_lstlog;
    QTreeWidget *m_lstScriptsInfo;
};
