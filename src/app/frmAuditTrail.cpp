/*
 * Shows audit records from an AuditStore in a read-only table, filtered by site, user, action and
 * an optional time span, with the newest record on top. Show re-reads the store: filter() turns
 * the widgets into a store filter capped at MostRows records, and the result is kept reversed in
 * m_records. Each table row shows its record's CSV fields from the third one on. Export writes
 * m_records back in store order; Verify only reports the store's own check. The window refreshes
 * once on construction, so it opens already filled.
 */
#include "frmAuditTrail.h"

#include "Clock.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Audit Trail");
// The first entry of each filter list takes every value.
const QString Any = QStringLiteral("(all)");

// Refills a filter list with "(all)" first, then the store's values, and keeps the earlier pick if
// it is still there. Example: "Pump2" was chosen and the values are now Pump1 and Pump3, so
// findText gives -1 and the list falls back to index 0.
void setChoices(QComboBox &box, const QStringList &values)
{
    const QString current = box.currentText();
    box.clear();
    box.addItem(Any);
    box.addItems(values);
    const int keep = box.findText(current);
    box.setCurrentIndex(keep < 0 ? 0 : keep);
}

// Index 0 is "(all)" and -1 means an empty list; both give a null QString instead of the shown
// text, so that field of the filter stays empty.
QString chosen(const QComboBox &box)
{
    return box.currentIndex() <= 0 ? QString() : box.currentText();
}

} // namespace

frmAuditTrail::frmAuditTrail(AuditStore &store, const Clock &clock, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_store(store), m_dialogs(dialogs), m_site(new QComboBox(this)), m_user(new QComboBox(this)),
      m_action(new QComboBox(this)), m_useFrom(new QCheckBox(QStringLiteral("From"), this)),
      m_from(new QDateTimeEdit(this)), m_useTo(new QCheckBox(QStringLiteral("To"), this)),
      m_to(new QDateTimeEdit(this)), m_table(new QTableWidget(this)), m_status(new QLabel(this))
{
    setWindowTitle(Title);
    m_site->setObjectName(QStringLiteral("site"));
    m_user->setObjectName(QStringLiteral("user"));
    m_action->setObjectName(QStringLiteral("action"));
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    // Both date edits start disabled, matching their unchecked boxes; checking a box enables its
    // edit through the connections below.
    for (QDateTimeEdit *edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    // The default span is the 24 hours up to the moment the window was built, taken from the
    // injected clock. It only counts once its box is checked.
    const QDateTime now = clock.now();
    m_from->setDateTime(now.addDays(-1));
    m_to->setDateTime(now);
    connect(m_useFrom, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_useTo, &QCheckBox::toggled, m_to, &QWidget::setEnabled);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Site"), this), 0, 0);
    filters->addWidget(m_site, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("User"), this), 0, 2);
    filters->addWidget(m_user, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Action"), this), 0, 4);
    filters->addWidget(m_action, 0, 5);
    filters->addWidget(m_useFrom, 1, 0);
    filters->addWidget(m_from, 1, 1);
    filters->addWidget(m_useTo, 1, 2);
    filters->addWidget(m_to, 1, 3);
    // Column 6 is empty and takes the spare width, which keeps the filter controls at their
    // natural size on the left.
    filters->setColumnStretch(6, 1);

    auto *show = new QPushButton(QStringLiteral("Show"), this);
    auto *exportButton = new QPushButton(QStringLiteral("Export CSV..."), this);
    auto *verifyButton = new QPushButton(QStringLiteral("Verify"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    exportButton->setObjectName(QStringLiteral("exportCsv"));
    connect(show, &QPushButton::clicked, this, &frmAuditTrail::refresh);
    connect(exportButton, &QPushButton::clicked, this, &frmAuditTrail::askAndExportCsv);
    connect(verifyButton, &QPushButton::clicked, this, &frmAuditTrail::verify);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(show);
    buttons->addWidget(exportButton);
    buttons->addWidget(verifyButton);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(close);

    // The columns of the CSV from the local time on: the UTC time and the number are in the file.
    const QStringList header{QStringLiteral("Time"),       QStringLiteral("User"),  QStringLiteral("Level"),
                             QStringLiteral("Site"),       QStringLiteral("Link"),  QStringLiteral("Action"),
                             QStringLiteral("Parameters"), QStringLiteral("Result")};
    m_table->setColumnCount(int(header.size()));
    m_table->setHorizontalHeaderLabels(header);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *column = new QVBoxLayout(this);
    column->addLayout(filters);
    column->addWidget(m_table, 1);
    column->addLayout(buttons);
    resize(1000, 480);
    refresh();
}

void frmAuditTrail::fillChoices()
{
    setChoices(*m_site, m_store.sites());
    setChoices(*m_user, m_store.users());
    setChoices(*m_action, m_store.actions());
}

AuditStore::Filter frmAuditTrail::filter() const
{
    AuditStore::Filter f;
    f.site = chosen(*m_site);
    f.user = chosen(*m_user);
    f.action = chosen(*m_action);
    if (m_useFrom->isChecked())
        f.from = m_from->dateTime();
    if (m_useTo->isChecked())
        f.to = m_to->dateTime();
    // The store returns at most MostRows records; refresh tells the user when that many came back.
    f.newest = MostRows;
    return f;
}

void frmAuditTrail::refresh()
{
    fillChoices();
    // fillChoices runs first so the lists hold the store's current values; filter() then reads the
    // picks that survived the refill.
    m_records = m_store.records(filter());
    // The newest action is what an operator looks for first.
    std::reverse(m_records.begin(), m_records.end());
    m_table->setRowCount(int(m_records.size()));
    for (int row = 0; row < int(m_records.size()); ++row) {
        // mid(2) skips the two leading CSV fields, so field 2 lands in column 0 and the rest fill
        // the columns from Time to Result.
        const QStringList fields = AuditStore::csvFields(m_records[size_t(row)]).mid(2);
        for (int c = 0; c < int(fields.size()); ++c)
            m_table->setItem(row, c, new QTableWidgetItem(fields.at(c)));
    }
    m_table->resizeColumnsToContents();
    // Exactly MostRows rows means the cap may have cut off older records, so the message asks the
    // user to narrow the filters. Example: 4999 rows reads "4999 records".
    m_status->setText(
        m_records.size() < size_t(MostRows)
            ? QStringLiteral("%1 records").arg(m_records.size())
            : QStringLiteral("the newest %1 records; narrow the filters to see older ones").arg(MostRows));
}

int frmAuditTrail::shownRecords() const
{
    return int(m_records.size());
}

bool frmAuditTrail::exportCsv(const QString &path)
{
    // Oldest first in the file, as korvoctl writes it.
    std::vector<AuditStore::Record> oldestFirst(m_records.rbegin(), m_records.rend());
    // m_records is newest first, so the reverse iterators above restore store order. QSaveFile
    // writes to a temporary file and replaces the target only on commit(), so a failed open, write
    // or commit leaves any existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(AuditStore::csv(oldestFirst).toUtf8()) >= 0 && file.commit())
        return true;
    m_dialogs.message(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()), Title,
                      Dialogs::Icon::Exclamation);
    return false;
}

void frmAuditTrail::askAndExportCsv()
{
    // The save dialog runs its own event loop, and this window may be closed and deleted while it
    // is open. The QPointer is then null and nothing is written.
    QPointer<frmAuditTrail> self(this);
    const QString path = m_dialogs.saveFileName({QStringLiteral("Export CSV"),
                                                 QStringLiteral("CSV files (*.csv)|*.csv"), QStringLiteral("audit.csv"),
                                                 QStringLiteral("csv"), 1, QString()});
    if (self && !path.isEmpty())
        exportCsv(path);
}

void frmAuditTrail::verify()
{
    // The check of the digest chain is done by the store. This window only reports the record
    // count, or the first record found broken and the reason.
    const AuditStore::Verification v = m_store.verify();
    if (v.intact)
        m_dialogs.message(QStringLiteral("The audit trail holds: %1 records, none changed or missing.").arg(v.records),
                          Title, Dialogs::Icon::Information);
    else
        m_dialogs.message(
            QStringLiteral("The audit trail does not hold at record %1: %2.").arg(v.brokenId).arg(v.reason), Title,
            Dialogs::Icon::Critical);
}
