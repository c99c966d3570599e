#pragma once

#include "UninstallOptions.h"

#include <QWidget>
#include <array>

class Dialogs;
class QCheckBox;
class QPushButton;

// The window of "-uninstall": which user files to remove from the data folder. Closing it ends
// the program.
class frmUninstallOpt : public QWidget
{
    Q_OBJECT
public:
    // Time given to the file system after the deletions before the empty folder is removed.
    static constexpr int SettleMilliseconds = 500;

    frmUninstallOpt(const QString &dataDirectory, Dialogs &dialogs, QWidget *parent = nullptr);

    QCheckBox *deleteAllBox() const { return m_chkAll; }
    QCheckBox *kindBox(UninstallOptions::Kind kind) const { return m_kinds.at(size_t(kind)); }
    QPushButton *viewButton() const { return m_cmdView; }
    QPushButton *proceedButton() const { return m_cmdProceed; }

private:
    void showOptions();
    void proceed();

    QString m_dataDirectory;
    Dialogs &m_dialogs;
    UninstallOptions m_options;
    QCheckBox *m_chkAll;
    std::array<QCheckBox *, UninstallOptions::KindCount> m_kinds{};
    QPushButton *m_cmdView;
    QPushButton *m_cmdProceed;
};
