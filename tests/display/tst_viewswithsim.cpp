#include "LEDs.h"
#include "MeterDial.h"
#include "Relays.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "frmMeter.h"
#include "frmMultiView.h"

#include <QDir>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QPixmap statusPicture(const QString &key)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(key));
    p.drawEllipse(2, 2, 12, 12);
    return pm;
}
} // namespace

// A connected site seen through a meter window and the multi-meter view at once: the unit's
// readings reach both, and the window's relay button operates the unit.
class ViewsWithSimTest : public QObject
{
    Q_OBJECT

private slots:
    void connectedSiteInAMeterWindowAndTheMultiView()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        TestSites sites(s.program());
        SitePanel &panel = sites.add(*s.site);
        frmMultiView view(s.program(), sites, statusPicture);
        view.resize(1100, 300);
        view.show();
        panel.CreateMeterDLG(1, true, 0, 0, 6000, 4500);
        frmMeter *w = panel.dlgMeterObj(1);
        QVERIFY(w);
        const QTreeWidget &list = view.list();
        QCOMPARE(view.rowIcon(0), QStringLiteral("black"));

        QVERIFY(s.site->Connect());
        QVERIFY(s.waitFor([&] { return view.rowIcon(0) == QLatin1String("green"); }));
        QVERIFY(w->MeterObj().online());
        QCOMPARE(s.sim.console(QStringLiteral("meter 2 7.25")), QStringLiteral("ok"));
        QCOMPARE(s.sim.console(QStringLiteral("status 2 on")), QStringLiteral("ok"));
        QVERIFY(s.waitFor([&] { return w->MeterObj().MeterValue() == 7.25f && w->LEDObj().LEDStatus(); }));
        QVERIFY(s.waitFor([&] {
            return list.topLevelItem(0)->text(frmMultiView::MeterColumn).split(QStringLiteral(", ")).value(1)
                   == QLatin1String("7.250");
        }));
        QCOMPARE(list.topLevelItem(0)->text(frmMultiView::StatusColumn).split(QStringLiteral(", ")).value(1),
                 QStringLiteral("X"));

        // The window's raise button closes the unit's relay while it is held.
        view.setDisplayStyle(MultiViewTable::Style::ChannelPerRow);
        auto *raise = const_cast<QPushButton *>(&w->RelayObj().button(Relays::Raise));
        QTest::mousePress(raise, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(s.waitFor([&] { return s.sim.channel(1).value(QStringLiteral("raise")).toBool(); }));
        QVERIFY(s.waitFor([&] { return w->RelayObj().RelayRaiseState() && panel.RelayObj(1).RelayRaiseState(); }));
        QVERIFY(s.waitFor([&] {
            return list.topLevelItem(2)->text(frmMultiView::RelayColumn) == QLatin1String("Raise: ON Lower: OFF");
        }));
        QCOMPARE(list.topLevelItem(2)->text(frmMultiView::MeterColumn), QStringLiteral("7.250"));
        QCOMPARE(view.rowIcon(2), QStringLiteral("green"));

        // The unit raises a critical alarm on the channel: its dial, in the panel and in the
        // window, shows the raised kind, and the multi view names it in a red row.
        QCOMPARE(s.sim.console(QStringLiteral("alarm 2 4")), QStringLiteral("ok"));
        QVERIFY(s.waitFor([&] { return w->MeterObj().mtrTriggerAlarm() == AlarmKinds::MeterHighCritical; }));
        QCOMPARE(panel.MeterObj(1).mtrTriggerAlarm(), AlarmKinds::MeterHighCritical);
        QVERIFY(s.waitFor([&] {
            return list.topLevelItem(2)->text(frmMultiView::AlarmColumn) == QLatin1String("Meter High Critical Alarm");
        }));
        QCOMPARE(view.rowIcon(2), QStringLiteral("red"));

        // A connected site as a person sees it: the meter window beside the multi view.
        QWidget shot;
        auto *row = new QHBoxLayout(&shot);
        auto *meterPicture = new QLabel;
        meterPicture->setPixmap(w->grab());
        auto *viewPicture = new QLabel;
        viewPicture->setPixmap(view.grab());
        row->addWidget(meterPicture);
        row->addWidget(viewPicture);
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("meterviews.png"));
        QVERIFY(shot.grab().save(file));

        QTest::mouseRelease(raise, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(s.waitFor([&] { return !s.sim.channel(1).value(QStringLiteral("raise")).toBool(); }));
        QVERIFY(s.waitFor([&] { return !w->RelayObj().RelayRaiseState(); }));

        s.site->Disconnect();
        QVERIFY(s.waitFor([&] { return !w->MeterObj().online(); }));
        QCOMPARE(view.rowIcon(2), QStringLiteral("black"));
    }
};

KORVO_TEST(ViewsWithSimTest)
#include "tst_viewswithsim.moc"
