#pragma once

#include <QStatusBar>
#include <QTimer>

class Clock;
class QLabel;

// The main window's status bar: the latest message, the logged-in user, the date, the time and
// the progress of a running transfer.
class MainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int ProgressPanelWidth = 96;

    explicit MainStatusBar(const Clock &clock, QWidget *parent = nullptr);

    // The panel of that key: "log", "user", "date", "time" or "progbar".
    QLabel *panel(const QString &key) const;

    void setLogText(const QString &text);
    void setUserName(const QString &name);
    // Fills the progress panel with the share of the work done; nothing when nothing remains.
    void ShowProgressBar(int remaining, int total);

signals:
    void logPanelDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *addPanel(const QString &key, const QString &tooltip, int stretch);
    void showDateAndTime();

    const Clock &m_clock;
    QLabel *m_log;
    QLabel *m_user;
    QLabel *m_date;
    QLabel *m_time;
    QLabel *m_progress;
    QTimer m_tick;
};
