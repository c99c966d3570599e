/*
 * The main window's status bar: five sunken label panels, found later by object name. The date and
 * time panels read the given Clock once a second. The progress panel shows a pixmap filled to the
 * share ProgressFill reports, and an event filter turns double-clicks on the log panel into a
 * signal.
 */
#include "MainStatusBar.h"

#include "Clock.h"
#include "ProgressFill.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>

namespace {
const QColor progressColour(0, 192, 192);
}

// m_clock is only a reference, so the Clock must outlive the status bar.
MainStatusBar::MainStatusBar(const Clock &clock, QWidget *parent) : QStatusBar(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("MsgBar"));
    setSizeGripEnabled(true);
    // Only the log panel has stretch 1, so it takes all the width the other panels leave.
    m_log = addPanel(QStringLiteral("log"), QString(), 1);
    // A long message must never widen the window; the panel shows what fits.
    m_log->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_log->installEventFilter(this);
    m_user = addPanel(QStringLiteral("user"), QStringLiteral("Currently logged-in user"), 0);
    m_user->setMinimumWidth(96);
    m_date = addPanel(QStringLiteral("date"), QStringLiteral("Current system date"), 0);
    m_time = addPanel(QStringLiteral("time"), QStringLiteral("Current system time"), 0);
    m_progress = addPanel(QStringLiteral("progbar"), QStringLiteral("Progress bar"), 0);
    m_progress->setFixedWidth(ProgressPanelWidth);

    // Filled once here so the panels are not blank during the first second before the timer fires.
    showDateAndTime();
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &MainStatusBar::showDateAndTime);
    m_tick.start();
}

QLabel *MainStatusBar::addPanel(const QString &key, const QString &tooltip, int stretch)
{
    auto *label = new QLabel(this);
    label->setObjectName(key);
    label->setToolTip(tooltip);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    addWidget(label, stretch);
    return label;
}

QLabel *MainStatusBar::panel(const QString &key) const
{
    return findChild<QLabel *>(key, Qt::FindDirectChildrenOnly);
}

void MainStatusBar::setLogText(const QString &text)
{
    m_log->setText(text);
}

void MainStatusBar::setUserName(const QString &name)
{
    m_user->setText(name);
}

void MainStatusBar::showDateAndTime()
{
    // Date and time come from one reading, so the two panels agree even across midnight.
    const QDateTime now = m_clock.now();
    const QLocale locale = QLocale::system();
    m_date->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_time->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

void MainStatusBar::ShowProgressBar(int remaining, int total)
{
    // The picture covers only the panel's area inside its frame.
    const QSize size = m_progress->contentsRect().size();
    // An empty area still gives a 1 x 1 picture, so a panel that has not been laid out yet gets a
    // usable pixmap.
    QPixmap picture(size.expandedTo(QSize(1, 1)));
    picture.fill(Qt::transparent);
    const int filled = ProgressFill::width(size.width(), remaining, total);
    // When ProgressFill gives 0, the picture stays transparent, which clears the bar.
    if (filled > 0) {
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, filled, size.height()), progressColour);
    }
    m_progress->setPixmap(picture);
}

bool MainStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_log && event->type() == QEvent::MouseButtonDblClick) {
        emit logPanelDoubleClicked();
        // Returning true consumes the double-click, so the label does not handle it too.
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}
