/*
 * Declares the viewer window and exposes its two lists, its mode-indexed buttons and the refresh
 * button to callers.
 */
#pragma once

#include <QWidget>

class AlarmViewer;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
struct AlarmStack;

// "Alarm Viewer": one site's new and saved alarm stacks, and the buttons that save or remove
// alarms in the unit.
class frmViewAlarms : public QWidget
{
    Q_OBJECT
public:
    // Base titles of the two frames; fillList appends the stack count in brackets.
    static inline const QString NewFrame = QStringLiteral("New/Current/Unacknowledged");
    static inline const QString SavedFrame = QStringLiteral("Saved/Old/Acknowledged");

    frmViewAlarms(AlarmViewer &viewer, QWidget *parent = nullptr);

    QTreeWidget *newList() const { return m_lists[0]; }
    QTreeWidget *savedList() const { return m_lists[1]; }
    QPushButton *button(int mode) const { return m_buttons[mode]; }
    QPushButton *refreshButton() const { return m_refresh; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showViewer();
    void fillList(int which, const AlarmStack &stack);
    void process(int mode);

    AlarmViewer &m_viewer;
    QGroupBox *m_frames[2];
    QTreeWidget *m_lists[2];
    // Indexed by AlarmViewer mode, 0 to 4.
    QPushButton *m_buttons[5];
    QPushButton *m_refresh;
    QLabel *m_info;
};
