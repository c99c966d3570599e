/*
 * A fixed-height panel that holds the message log list and the script status list, and places them
 * again on every resize. Pixel sizes are turned into twips, LogPanelLayout works out the widths,
 * and the results are turned back into whole pixels.
 */
#include "LogPanel.h"

#include "LogPanelLayout.h"
#include "MessageLogView.h"
#include "Twips.h"

#include <QTreeWidget>
#include <algorithm>

LogPanel::LogPanel(MessageLog &log, QWidget *parent)
    : QWidget(parent), m_lstlog(new MessageLogView(log, this)), m_lstScriptsInfo(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("picLogContainer"));
    // Only the height is fixed. The width follows the window through resizeEvent.
    setFixedHeight(Twips::toWholePixels(LogPanelLayout::PanelHeight));

    m_lstScriptsInfo->setObjectName(QStringLiteral("lstScriptsInfo"));
    m_lstScriptsInfo->setHeaderHidden(true);
    m_lstScriptsInfo->setRootIsDecorated(false);
    m_lstScriptsInfo->setColumnCount(1);
    m_lstScriptsInfo->setIconSize(QSize(16, 16));
}

void LogPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The log keeps the left edge it already has. Only its width and the position of the scripts
    // list change.
    const int logLeft = m_lstlog->x();
    const LogPanelLayout l =
        LogPanelLayout::compute(Twips::fromPixels(width()), Twips::fromPixels(logLeft),
                                Twips::fromPixels(m_lstlog->columnWidth(MessageLogView::TimeColumn)),
                                Twips::fromPixels(m_lstlog->columnWidth(MessageLogView::SourceColumn)));
    // A panel too narrow for the rule keeps its lists at zero width rather than failing.
    m_lstlog->setGeometry(logLeft, 0, std::max(0, Twips::toWholePixels(l.logWidth)), height());
    m_lstlog->setColumnWidth(MessageLogView::MessageColumn, std::max(0, Twips::toWholePixels(l.messageColumnWidth)));
    m_lstScriptsInfo->setGeometry(std::max(0, Twips::toWholePixels(l.scriptsListLeft)), 0,
                                  Twips::toWholePixels(LogPanelLayout::ScriptsListWidth), height());
    // scriptsListLeft is logWidth less 120 twips, which lies at or left of the log's right edge
    // when logLeft is not negative. The two lists therefore overlap, and raising keeps the scripts
    // list on top.
    m_lstScriptsInfo->raise();
}
