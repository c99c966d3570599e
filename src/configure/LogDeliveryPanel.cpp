/*
 * Builds and drives the software-log delivery group box. For print (kind 0) and for e-mail (kind
 * 1) it shows an option list and a summary link, plus the print target, the last print result, the
 * address and the subject. Choosing a daily, weekly or monthly option opens one shared details
 * panel for that kind, and its OK button copies the chosen hour and day into m_detailValues and
 * refreshes the summary. setValues loads a SitePageValues with m_loading set, so loading never
 * opens the panel, and storeInto writes the lists, details and texts back.
 */
#include "LogDeliveryPanel.h"

#include "LogDelivery.h"
#include "SitePage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LogDeliveryPanel::LogDeliveryPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Additional software log options"), parent), m_printTarget(new QComboBox(this)),
      m_printResult(new QLabel(this)), m_address(new QLineEdit(this)), m_subject(new QLineEdit(this)),
      m_details(new QWidget(this)), m_hour(new QComboBox(m_details)),
      m_dayCaption(new QLabel(QStringLiteral("On which day:"), m_details)), m_day(new QComboBox(m_details)),
      m_ok(new QPushButton(QStringLiteral("OK"), m_details))
{
    setObjectName(QStringLiteral("fraLogOptions"));
    // Object names and tool tips per kind, indexed like m_options: print first, then e-mail.
    static const char *names[2][2] = {{"cmbLogAutoPrintOption", "lblLogAutoPrintOption"},
                                      {"cmbLogAutoEmailOption", "lblLogAutoEmailOption"}};
    static const char *tips[2] = {"Select print interval", "Select emailing interval"};
    auto *form = new QFormLayout;
    for (int kind = 0; kind < 2; ++kind) {
        QComboBox *list = new QComboBox(this);
        list->setObjectName(QLatin1String(names[kind][0]));
        list->setToolTip(QLatin1String(tips[kind]));
        for (const QString &text : LogDelivery::optionTexts())
            list->addItem(text);
        QLabel *summary = new QLabel(QStringLiteral("N/A"), this);
        summary->setObjectName(QLatin1String(names[kind][1]));
        // The summary is a link: a click opens the details of the chosen option again.
        connect(summary, &QLabel::linkActivated, this, [this, kind] { optionChosen(kind); });
        m_options[size_t(kind)] = list;
        m_summaries[size_t(kind)] = summary;
        auto *row = new QHBoxLayout;
        row->addWidget(list);
        row->addWidget(summary, 1);
        form->addRow(kind == 0 ? QStringLiteral("Auto-print") : QStringLiteral("Auto-email "), row);
        if (kind == 0) {
            // In the order of SiteLogs::PrintTarget.
            m_printTarget->setObjectName(QStringLiteral("cmbLogAutoPrintTarget"));
            m_printTarget->addItems({QStringLiteral("Default printer"), QStringLiteral("Print to PDF file")});
            m_printTarget->setToolTip(QStringLiteral("A PDF file is made for each delivery in the folder "
                                                     "\"printed logs\" of the program's data folder"));
            form->addRow(QStringLiteral("Print to:"), m_printTarget);
            m_printResult->setObjectName(QStringLiteral("lblLogAutoPrintResult"));
            m_printResult->setWordWrap(true);
            m_printResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(QStringLiteral("Last print:"), m_printResult);
        }
        // Choosing an option refreshes its summary and may open the details panel for that kind.
        connect(list, &QComboBox::currentIndexChanged, this, [this, kind] {
            showSummary(kind);
            optionChosen(kind);
        });
    }
    m_address->setObjectName(QStringLiteral("txtLogAutoEmailAddr"));
    m_subject->setObjectName(QStringLiteral("txtLogAutoEmailSubject"));
    form->addRow(QStringLiteral("Email Address:"), m_address);
    form->addRow(QStringLiteral("Email Subject:"), m_subject);

    m_details->setObjectName(QStringLiteral("fraDeliveryDetails"));
    m_hour->setObjectName(QStringLiteral("cmbDeliveryWhichHour"));
    m_day->setObjectName(QStringLiteral("cmbDeliveryWhichDay"));
    m_ok->setObjectName(QStringLiteral("cmdDeliveryDetailsOK"));
    // The hour list's index is the hour itself, which is what storeDetails stores and optionChosen
    // restores.
    for (int h = 0; h < 24; ++h)
        m_hour->addItem(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    auto *details = new QFormLayout(m_details);
    details->addRow(QStringLiteral("In the beginning of which hour:"), m_hour);
    details->addRow(m_dayCaption, m_day);
    details->addRow(m_ok);
    // The panel is shown only by optionChosen, for a timed option.
    m_details->hide();
    connect(m_ok, &QPushButton::clicked, this, &LogDeliveryPanel::storeDetails);

    auto *back = new QPushButton(QStringLiteral("Back"), this);
    // Forwards the button's click as the panel's own back signal.
    connect(back, &QPushButton::clicked, this, &LogDeliveryPanel::back);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(m_details);
    v->addWidget(back, 0, Qt::AlignLeft);
}

void LogDeliveryPanel::setValues(const SitePageValues &v)
{
    // Stops the index-change handlers from opening the details panel while the stored values are
    // put in.
    m_loading = true;
    m_detailValues = {v.printDetails, v.emailDetails};
    const int options[2] = {v.printOption, v.emailOption};
    for (int kind = 0; kind < 2; ++kind) {
        // An option past the list's end falls back to the first entry. showSummary is also called
        // directly, because setCurrentIndex emits no change when the index stays the same.
        m_options[size_t(kind)]->setCurrentIndex(options[kind] < m_options[size_t(kind)]->count() ? options[kind] : 0);
        showSummary(kind);
    }
    m_printTarget->setCurrentIndex(v.printTarget < m_printTarget->count() ? v.printTarget : 0);
    m_address->setText(v.logEmailAddress);
    m_subject->setText(v.logEmailSubject);
    m_details->hide();
    m_loading = false;
}

void LogDeliveryPanel::storeInto(SitePageValues &v) const
{
    v.printOption = quint8(m_options[0]->currentIndex());
    v.emailOption = quint8(m_options[1]->currentIndex());
    v.printDetails = m_detailValues[0];
    v.printTarget = quint8(m_printTarget->currentIndex());
    v.emailDetails = m_detailValues[1];
    v.logEmailAddress = m_address->text();
    v.logEmailSubject = m_subject->text();
}

void LogDeliveryPanel::showPrintResult(const QString &result)
{
    m_printResult->setText(result.isEmpty() ? QStringLiteral("None since the program started") : result);
}

void LogDeliveryPanel::showSummary(int kind)
{
    const QString text = LogDelivery::summary(m_options[size_t(kind)]->currentIndex(), m_detailValues[size_t(kind)]);
    // The summary text is HTML-escaped inside a link. An empty summary leaves the label blank and
    // not clickable.
    m_summaries[size_t(kind)]->setText(text.isEmpty() ? QString() : QStringLiteral("<a href=\"details\">%1</a>").arg(text.toHtmlEscaped()));
}

void LogDeliveryPanel::optionChosen(int kind)
{
    if (m_loading)
        return;
    const int option = m_options[size_t(kind)]->currentIndex();
    // Only the timed options from EveryDay to EveryMonth have details. Any other option closes the
    // panel and forgets which kind it was open for.
    if (option < LogDelivery::EveryDay || option > LogDelivery::EveryMonth) {
        m_details->hide();
        m_detailsKind = -1;
        return;
    }
    m_detailsKind = kind;
    const std::array<quint8, 2> &stored = m_detailValues[size_t(kind)];
    // A stored hour outside 0 to 23 shows as 00:00.
    m_hour->setCurrentIndex(stored[0] < 24 ? stored[0] : 0);
    m_day->clear();
    // The day list is rebuilt for each option: seven weekdays for weekly, 1 to 28 for monthly
    // (index 0 is day 1), and none for daily.
    if (option == LogDelivery::EveryWeek) {
        for (int d = 0; d < 7; ++d)
            m_day->addItem(LogDelivery::weekdayName(d));
    } else if (option == LogDelivery::EveryMonth) {
        for (int d = 1; d <= 28; ++d)
            m_day->addItem(QString::number(d));
    }
    // A stored day past the list falls back to its first entry. With a daily option the list is
    // empty, so the caption and the list are hidden.
    m_day->setCurrentIndex(stored[1] < m_day->count() ? stored[1] : 0);
    m_dayCaption->setVisible(m_day->count() > 0);
    m_day->setVisible(m_day->count() > 0);
    m_details->show();
}

void LogDeliveryPanel::storeDetails()
{
    // There is nothing to store when no details panel is open for a kind.
    if (m_detailsKind < 0)
        return;
    // With an empty day list currentIndex is -1, so qMax stores the day as 0.
    m_detailValues[size_t(m_detailsKind)] = {quint8(m_hour->currentIndex()), quint8(qMax(0, m_day->currentIndex()))};
    showSummary(m_detailsKind);
    m_details->hide();
    m_detailsKind = -1;
}
