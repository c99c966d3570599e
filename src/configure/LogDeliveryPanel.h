#pragma once

#include <QGroupBox>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct SitePageValues;

// "Additional software log options": when the software log is printed (on the default printer or
// into a PDF file) and e-mailed, with the hour and day of a daily, weekly or monthly delivery
// chosen in its details panel, and what the last print came to.
class LogDeliveryPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit LogDeliveryPanel(QWidget *parent = nullptr);

    void setValues(const SitePageValues &v);
    void storeInto(SitePageValues &v) const;
    // What the site's last print delivery came to; empty before the first.
    void showPrintResult(const QString &result);

    QComboBox *optionList(int kind) const { return m_options[size_t(kind)]; }
    QLabel *summaryLabel(int kind) const { return m_summaries[size_t(kind)]; }
    QWidget *detailsPanel() const { return m_details; }
    QComboBox *hourList() const { return m_hour; }
    QComboBox *dayList() const { return m_day; }
    QPushButton *detailsOk() const { return m_ok; }

signals:
    void back();

private:
    void optionChosen(int kind);
    void storeDetails();
    void showSummary(int kind);

    std::array<QComboBox *, 2> m_options;    // print, e-mail
    std::array<QLabel *, 2> m_summaries;
    std::array<std::array<quint8, 2>, 2> m_detailValues{};
    QComboBox *m_printTarget;
    QLabel *m_printResult;
    QLineEdit *m_address;
    QLineEdit *m_subject;
    QWidget *m_details;
    QComboBox *m_hour;
    QLabel *m_dayCaption;
    QComboBox *m_day;
    QPushButton *m_ok;
    int m_detailsKind = -1;
    bool m_loading = false;
};
