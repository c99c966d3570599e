#pragma once

#include "TrendModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class Clock;
class Dialogs;
class HistoryRecorder;
class QChart;
class QComboBox;
class QDateTimeEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class SiteDirectory;
class TrendChartView;

// The trend window: channels of one or more sites over a span of their history, live while the
// span ends now. A meter is a line (over a long span the mean of each stretch, with the band of
// its lowest and highest readings) with its alarm limits as bands and the moments its alarms
// began as marks; a status input or relay is a step line on the right-hand scale.
class frmTrend : public QWidget
{
    Q_OBJECT
public:
    // `sites` names the channels of the sites in the workspace and gives their alarm limits; the
    // window follows the recorder's polls.
    frmTrend(HistoryRecorder &recorder, const Clock &clock, Dialogs &dialogs, const SiteDirectory *sites,
             QWidget *parent = nullptr);
    ~frmTrend() override;

    // Adds a channel of a site (named from the workspace when the site is in it).
    void addTrace(const QString &siteLabel, int channel, TrendKind kind);
    void setSpan(TrendSpan::Choice choice);
    void setCustomSpan(const QDateTime &from, const QDateTime &to);
    // Reads the traces afresh over the span (or, after a zoom, over what is in view).
    void refresh();

    const TrendModel &model() const { return m_model; }
    QChart *chart() const;
    TrendChartView *chartView() const { return m_view; }
    bool isLive() const { return m_live; }

    // What the buttons do after their file dialog: false, with the reason given, when the file
    // could not be written.
    bool exportCsv(const QString &path);
    bool savePicture(const QString &path);

private:
    void buildControls();
    // Makes [from, to) the custom span in the span boxes, without reading it yet.
    void showCustomSpan(const QDateTime &from, const QDateTime &to);
    void addChosenTrace();
    void removeChosenTrace();
    void fillTraceList();
    QString legendName(const TrendChannel &trace) const;
    void fillSitesBox();
    void takeRecorded(const QString &siteLabel);
    void viewChangedByUser();
    void resetZoom();
    void askAndExportCsv();
    void askAndSavePicture();
    // Makes the chart's series from the model over [from, to).
    void drawModel();

    HistoryRecorder &m_recorder;
    const Clock &m_clock;
    Dialogs &m_dialogs;
    const SiteDirectory *m_sites;
    TrendModel m_model;
    TrendSpan::Choice m_span = TrendSpan::LastHour;
    bool m_live = true;
    // Set while the window itself moves the axes, so that only the user's zooms count as such.
    bool m_drawing = false;
    QTimer m_liveTimer;
    QTimer m_zoomTimer;

    QComboBox *m_spanBox = nullptr;
    QDateTimeEdit *m_fromEdit = nullptr;
    QDateTimeEdit *m_toEdit = nullptr;
    QComboBox *m_siteBox = nullptr;
    QSpinBox *m_channelBox = nullptr;
    QComboBox *m_kindBox = nullptr;
    QListWidget *m_traceList = nullptr;
    TrendChartView *m_view = nullptr;
};
