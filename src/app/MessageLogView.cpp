/*
 * Mirrors a MessageLog in a three-column list, one top-level item per log row: the constructor
 * copies the rows already logged, then follows the log's signals. Added and rewritten rows are
 * both read from the log's last row, so item order must match row order.
 */
#include "MessageLogView.h"

#include "MessageLog.h"

#include <QHeaderView>

namespace {

// Copies time, source and message into their columns; no other item state is changed.
void fill(QTreeWidgetItem &item, const MessageLog::Row &row)
{
    item.setText(MessageLogView::TimeColumn, row.time);
    item.setText(MessageLogView::SourceColumn, row.source);
    item.setText(MessageLogView::MessageColumn, row.message);
}

} // namespace

MessageLogView::MessageLogView(MessageLog &log, QWidget *parent) : QTreeWidget(parent), m_log(log)
{
    setObjectName(QStringLiteral("lstlog"));
    setColumnCount(3);
    setHeaderHidden(true);
    // The panel's layout gives the message column its width.
    header()->setStretchLastSection(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColumnWidth(TimeColumn, 64);
    setColumnWidth(SourceColumn, 90);
    setToolTip(QStringLiteral("Displays information/warnings in the following format:  Time   Source   Message"));

    // Existing rows are copied before the signals are connected, so no row is shown twice.
    for (const MessageLog::Row &row : log.rows()) {
        auto *item = new QTreeWidgetItem(this);
        fill(*item, row);
    }

    connect(&log, &MessageLog::rowAdded, this, &MessageLogView::addLastRow);
    connect(&log, &MessageLog::lastRowRewritten, this, &MessageLogView::rewriteLastRow);
    // On an empty list takeTopLevelItem returns null, and deleting null does nothing.
    connect(&log, &MessageLog::rowRemovedFromTop, this, [this] { delete takeTopLevelItem(0); });
    connect(&log, &MessageLog::cleared, this, &QTreeWidget::clear);
}

void MessageLogView::addLastRow()
{
    auto *item = new QTreeWidgetItem(this);
    fill(*item, m_log.rows().back());
    scrollToItem(item);
}

void MessageLogView::rewriteLastRow()
{
    // With no items the index is -1, topLevelItem returns null and nothing is refilled.
    if (QTreeWidgetItem *item = topLevelItem(topLevelItemCount() - 1))
        fill(*item, m_log.rows().back());
}
