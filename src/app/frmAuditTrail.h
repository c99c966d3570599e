#pragma once

#include "AuditStore.h"

#include <QWidget>

class Clock;
class Dialogs;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QTableWidget;

// "Audit Trail": the records of operator actions, filtered by site, user, action and time span,
// newest first, with "Export CSV..." of what is shown and a check of the chain of digests.
class frmAuditTrail : public QWidget
{
    Q_OBJECT
public:
    // A table of more rows than this would keep the operator waiting; the filters reach older ones.
    static constexpr int MostRows = 5000;

    frmAuditTrail(AuditStore &store, const Clock &clock, Dialogs &dialogs, QWidget *parent = nullptr);

    // Reads the records again with the filters as they are set.
    void refresh();
    AuditStore::Filter filter() const;
    int shownRecords() const;
    // Writes the shown records as CSV; false (and said why) when the file cannot be written.
    bool exportCsv(const QString &path);

private:
    void fillChoices();
    void askAndExportCsv();
    void verify();

    AuditStore &m_store;
    Dialogs &m_dialogs;
    QComboBox *m_site;
    QComboBox *m_user;
    QComboBox *m_action;
    QCheckBox *m_useFrom;
    QDateTimeEdit *m_from;
    QCheckBox *m_useTo;
    QDateTimeEdit *m_to;
    QTableWidget *m_table;
    QLabel *m_status;
    std::vector<AuditStore::Record> m_records;
};
