/*
 * Checks frmMultiView and its MultiViewTable over sites built by TestSites: the rows each display
 * style makes, how refreshing one group of eight channels writes readings into only that group's
 * rows, the status-icon rule, the layout's column widths and the double-click that picks a site's
 * tab. Icons come from statusPicture and rowIcon reports their key, so tests compare plain
 * strings. Rows carry a tag in Qt::UserRole, either "site:group" or the bare site index, which
 * tags and the selection checks read.
 */
#include "LEDs.h"
#include "MeterDial.h"
#include "MultiViewLayout.h"
#include "MultiViewTable.h"
#include "Relays.h"
#include "SEEPromImage.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "frmMultiView.h"

#include <QPainter>
#include <QRadioButton>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

namespace {
// Draws a 16 x 16 disc in the colour named by the key, giving each icon key a distinct picture.
QPixmap statusPicture(const QString &key)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(QColor(key == QLatin1String("black") ? QStringLiteral("black") : key));
    p.drawEllipse(2, 2, 12, 12);
    return pm;
}

QStringList column(const QTreeWidget &list, int col)
{
    QStringList texts;
    for (int r = 0; r < list.topLevelItemCount(); ++r)
        texts << list.topLevelItem(r)->text(col);
    return texts;
}

// Reads the UserRole tag from column 0 of each top-level row.
QStringList tags(const QTreeWidget &list)
{
    QStringList texts;
    for (int r = 0; r < list.topLevelItemCount(); ++r)
        texts << list.topLevelItem(r)->data(0, Qt::UserRole).toString();
    return texts;
}

// Puts readings into the panel's instruments of channels c0 .. c0 + 7 as a poll would.
void fillGroup(SitePanel &panel, int group)
{
    // Channel c reads c + 0.5, so channel 16 shows "16.500"; in each group the second channel's
    // LED is on, the third's Raise and the fourth's Lower.
    for (int j = 0; j < 8; ++j) {
        const int c = 8 * group + j;
        panel.MeterObj(c).setMeterValue(float(c) + 0.5f);
        panel.LEDObj(c).setLEDStatus(j == 1);
        panel.RelayObj(c).setRelayRaiseState(j == 2);
        panel.RelayObj(c).setRelayLowerState(j == 3);
    }
}
} // namespace

// The multi-meter view: its rows for each display style, what a poll of one group writes into
// them, the icon rule, and the way back to a site's tab.
class MultiViewTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfASiteWithTwoExpansionChassis()
    {
        TempHome home;
        TestSites sites(*home.program);
        // Two expansion chassis give three groups of eight, so site-per-row makes three rows
        // tagged "0:0" to "0:2", black until polled.
        sites.addSite(2);
        frmMultiView view(*home.program, sites, statusPicture);
        const QTreeWidget &list = view.list();
        QVERIFY(view.sitePerRowButton().isChecked());
        QVERIFY(view.viewReady());
        QCOMPARE(view.windowTitle(), QStringLiteral("Multi Meter View"));
        QCOMPARE(list.headerItem()->text(1), QStringLiteral("Alarm(s)"));
        QCOMPARE(list.font().family(), QStringLiteral("Verdana"));
        QCOMPARE(column(list, 0), (QStringList{"Site_1:1-8", "Site_1:9-16", "Site_1:17-24"}));
        QCOMPARE(tags(list), (QStringList{"0:0", "0:1", "0:2"}));
        QCOMPARE(view.rowIcon(2), QStringLiteral("black"));
        // Twips are 15 to a pixel here: 5360 / 15 = 357.3, kept as 357.
        QCOMPARE(list.columnWidth(frmMultiView::MeterColumn), 357); // 5360 twips

        view.setDisplayStyle(MultiViewTable::Style::ChannelPerRow);
        QVERIFY(!view.changeDisplay());
        // Channel-per-row gives 26 rows: a site header tagged "0", 24 channel rows tagged by
        // group, and a trailing blank row tagged "0" again.
        QCOMPARE(list.topLevelItemCount(), 26);
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("Site_1:1-24"));
        QCOMPARE(list.topLevelItem(17)->text(0), QStringLiteral("Meter 17"));
        QCOMPARE(list.topLevelItem(25)->text(0), QString());
        const QStringList t = tags(list);
        QCOMPARE(t.first(), QStringLiteral("0"));
        QCOMPARE(t.at(1), QStringLiteral("0:0"));
        QCOMPARE(t.at(17), QStringLiteral("0:2"));
        QCOMPARE(t.last(), QStringLiteral("0"));
        QCOMPARE(view.rowIcon(0), QString());
        QCOMPARE(view.rowIcon(24), QStringLiteral("black"));
        QCOMPARE(list.columnWidth(frmMultiView::RelayColumn), 158); // 2370 twips

        // A third expansion chassis shows once the site's display is rebuilt and polled.
        home.program->siteData(0).eeprom.ExpansionCount = 3;
        emit sites.site(0).displayRebuildRequested(255);
        QVERIFY(view.changeDisplay());
        view.refreshGroup(0, 3);
        QCOMPARE(list.topLevelItemCount(), 34);
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("Site_1:1-32"));
        QCOMPARE(list.topLevelItem(32)->text(frmMultiView::RelayColumn), QStringLiteral("Raise: OFF Lower: OFF"));
    }

    void refreshOfOneGroup()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite(2);
        sites.addSite(0);
        // Channels sharing a meter label must not confuse which rows belong to the group.
        for (QString &label : home.program->siteData(0).seeprom.MeterLabels)
            label = QStringLiteral("Tank");
        sites.panel(0).UpdateKorvoGUI();
        frmMultiView view(*home.program, sites, statusPicture);
        view.setDisplayStyle(MultiViewTable::Style::ChannelPerRow);
        const QTreeWidget &list = view.list();
        fillGroup(sites.panel(0), 2);
        view.refreshGroup(0, 2);
        // Only rows 17 to 24, channels 17 to 24 of group 2, get meter text after refreshing group
        // 2.
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            const bool group2 = r >= 17 && r <= 24;
            QCOMPARE(list.topLevelItem(r)->text(frmMultiView::MeterColumn).isEmpty(), !group2);
        }
        QCOMPARE(list.topLevelItem(17)->text(frmMultiView::MeterColumn), QStringLiteral("16.500"));
        QCOMPARE(list.topLevelItem(18)->text(frmMultiView::StatusColumn), QStringLiteral("ON"));
        QCOMPARE(list.topLevelItem(17)->text(frmMultiView::StatusColumn), QStringLiteral("OFF"));
        QCOMPARE(list.topLevelItem(19)->text(frmMultiView::RelayColumn), QStringLiteral("Raise: ON Lower: OFF"));
        QCOMPARE(list.topLevelItem(20)->text(frmMultiView::RelayColumn), QStringLiteral("Raise: OFF Lower: ON"));
        QCOMPARE(view.rowIcon(17), QStringLiteral("green"));
        QCOMPARE(view.rowIcon(16), QStringLiteral("black"));
        // The same readings again write nothing.
        const int writes = view.cellWrites();
        view.refreshGroup(0, 2);
        QCOMPARE(view.cellWrites(), writes);

        view.setDisplayStyle(MultiViewTable::Style::SitePerRow);
        fillGroup(sites.panel(1), 0);
        view.refreshGroup(1, 0);
        // Site_2's only row follows Site_1's three, at index 3.
        const QTreeWidgetItem *row = list.topLevelItem(3);
        QCOMPARE(row->text(0), QStringLiteral("Site_2:1-8"));
        QCOMPARE(row->text(frmMultiView::MeterColumn),
                 QStringLiteral(".500, 1.500, 2.500, 3.500, 4.500, 5.500, 6.500, 7.500"));
        // Per channel, O is off and X on; the relay cell joins a Raise and a Lower letter.
        QCOMPARE(row->text(frmMultiView::StatusColumn), QStringLiteral("O, X, O, O, O, O, O, O"));
        QCOMPARE(row->text(frmMultiView::RelayColumn), QStringLiteral("OO, OO, XO, OX, OO, OO, OO, OO"));
        QCOMPARE(view.rowIcon(3), QStringLiteral("green"));
        QVERIFY(list.topLevelItem(0)->text(frmMultiView::MeterColumn).isEmpty());
    }

    void refreshFindsRowsBySiteAndLabel()
    {
        MultiViewTable table;
        table.rebuild(MultiViewTable::Style::SitePerRow, {{"North", 0, {}}, {"North", 0, {}}});
        MultiViewTable::GroupReadings readings;
        // Both sites are labelled "North"; a refresh of site 1, group 0 returns row 1 alone, so
        // the site index also selects rows.
        QCOMPARE(table.refreshGroup(1, QStringLiteral("North"), 0, readings, QString()), QList<int>{1});
        // A site whose label changed since the rows were built finds none.
        QVERIFY(table.refreshGroup(0, QStringLiteral("South"), 0, readings, QString()).isEmpty());
        QCOMPARE(table.rows().at(0).icon, QStringLiteral("black"));
        QCOMPARE(table.setSiteIcons(0, QStringLiteral("green")), QList<int>{0});
    }

    void statusIcon_data()
    {
        QTest::addColumn<QString>("alarms");
        QTest::addColumn<QString>("icon");
        // As the rows show, "critical" in any case gives red even beside a warning, "Warning"
        // gives yellow, other text green.
        QTest::newRow("none") << "" << "green";
        QTest::newRow("warning") << "Meter 1 Low Warning" << "yellow";
        QTest::newRow("critical and warning") << "Meter 1 Low Warning, Meter 2 High Critical" << "red";
        QTest::newRow("lower case") << "status critical" << "red";
        QTest::newRow("other text") << "Status alarm" << "green";
    }

    void statusIcon()
    {
        QFETCH(QString, alarms);
        QFETCH(QString, icon);
        QCOMPARE(MultiViewTable::statusIcon(alarms), icon);
    }

    void layoutAndDoubleClick()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite(1);
        frmMultiView view(*home.program, sites, statusPicture);
        view.resize(900, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTreeWidget &list = view.list();
        // In a 900 x 500 view the list sits at (4, 3) and fills the rest, 896 x 496.
        QCOMPARE(list.parentWidget()->geometry(), QRect(4, 3, 896, 496));
        QCOMPARE(list.width(), 880);
        // Name and Alarm(s) share what the data columns leave, less 350 twips:
        // |13200 - (5360 + 2250 + 3450) - 350| / 2 twips = 60 pixels, which would cut the header
        // "Alarm(s)" short; neither column is ever narrower than its header.
        const int header = list.header()->fontMetrics().horizontalAdvance(QStringLiteral("Alarm(s)"));
        QVERIFY(list.columnWidth(frmMultiView::AlarmColumn) > header);
        QCOMPARE(list.columnWidth(frmMultiView::NameColumn), list.columnWidth(frmMultiView::AlarmColumn));
        // Wider, the rule holds: |16200 - 11055 - 350| / 2 twips.
        QCOMPARE(MultiViewLayout::compute(QSize(1100, 500), 30, 737).nameColumnWidth, 160);
        // A view too small for the margins yields an empty list rectangle, not a negative size.
        QCOMPARE(MultiViewLayout::compute(QSize(10, 10), 30, 700).list.size(), QSize(0, 0));

        // list() is const, so the cast is needed to send mouse events to its viewport.
        auto *tree = const_cast<QTreeWidget *>(&list);
        const QPoint at = tree->visualItemRect(tree->topLevelItem(1)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        // Double-clicking row 1, tagged "0:1", hands that tag to the sites' selection.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(sites.selected, QStringList{"0:1"});

        view.close();
        // Closing the view clears viewReady.
        QVERIFY(!view.viewReady());
    }
};

KORVO_TEST(MultiViewTest)
#include "tst_multiview.moc"
