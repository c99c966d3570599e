/*
 * Builds the modal About dialog: the program icon beside a wrapped description, the software and
 * firmware version labels below it, and an OK button across the bottom row. The layout's fixed
 * size constraint keeps the window at the size its contents ask for, so the user cannot resize it.
 */
#include "frmAbout.h"

#include "AboutText.h"
#include "ImageList.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// The two version labels are made in the initializer list, so the public getters can return them.
// Both are children of the dialog, which deletes them with itself.
frmAbout::frmAbout(int firmwareMajor, int firmwareMinor, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_lblSoftware(new QLabel(AboutText::softwareVersion(), this)),
      m_lblFirmware(new QLabel(AboutText::firmwareVersion(firmwareMajor, firmwareMinor), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(AboutText::caption(firmwareMajor, firmwareMinor));
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(ImageList::programIcon(48));
    auto *description = new QLabel(
        QStringLiteral("Sets up, watches and controls remote-site controller units of the Korvo-8 family and the LM6 "
                       "over a serial line, a modem, TCP/IP or the unit's web server."),
        this);
    description->setWordWrap(true);
    // The wrapped text sets the window's width: wide enough for the title beside the window buttons.
    description->setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 60);
    m_lblSoftware->setObjectName(QStringLiteral("lblSoftware"));
    m_lblFirmware->setObjectName(QStringLiteral("lblFirmware"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // OK is also the cancel button: Escape closes the window the same way.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    // The icon spans rows 0 and 1 of column 0, and row 2 holds the buttons across all three
    // columns.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(description, 0, 1, 1, 2);
    grid->addWidget(m_lblSoftware, 1, 1, Qt::AlignTop);
    grid->addWidget(m_lblFirmware, 1, 2, Qt::AlignTop);
    grid->addWidget(buttons, 2, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
