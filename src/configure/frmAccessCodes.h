#pragma once

#include "AccessCodes.h"

#include <QDialog>
#include <array>

class Program;
class Site;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

// "Korvo Access Codes": edits the unit's computer and telephone access codes of one site and
// writes single codes into the unit. A code reaches the image by "Save Only", or by "Upload and
// Save" once the unit has taken it.
class frmAccessCodes : public QDialog
{
    Q_OBJECT
public:
    // The codes of `site`, for a user of the site's access level.
    frmAccessCodes(Program &program, Site &site, QWidget *parent = nullptr);

    const Site &site() const { return m_site; }
    AccessCodes::Kind kind() const { return m_kind; }
    void selectKind(AccessCodes::Kind kind);
    // The list entry (its index is the code's index).
    void selectEntry(int index);

    // "Save Only" and "Upload and Save".
    void SavePasswords();
    void UploadPasswords();
    QAction &saveOnlyAction() const { return *m_mnuSaveOnly; }
    QAction &uploadAction() const { return *m_mnuUpload; }

signals:
    // A code went into the image (the configuration dialog takes a new comparison copy).
    void passwordsSaved();

public slots:
    // Closing: without a Master computer code in the image, what was typed is saved, or the
    // user confirms going on without one ("No" keeps the dialog open).
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entryChosen();
    void boxesEdited();
    void setBoxesLocked(bool locked);
    void uploadEnded(bool stored, bool closeAfter);
    bool masterEntrySelected() const;
    int level() const;

    Program &m_program;
    Site &m_site;
    int m_userLevel;
    AccessCodes::Kind m_kind = AccessCodes::Kind::Computer;
    bool m_allowed = true;
    bool m_uploading = false;

    std::array<QRadioButton *, 2> m_optType{};
    QListWidget *m_lstAccessType;
    std::array<QLineEdit *, 2> m_txtPWs{}; // the boxes 1 and 2
    QComboBox *m_cmbPWAL;
    QPushButton *m_cmdSaveUpload;
    QPushButton *m_cmdClose;
    QMenu *m_mnuSave;
    QAction *m_mnuSaveOnly;
    QAction *m_mnuUpload;
};
