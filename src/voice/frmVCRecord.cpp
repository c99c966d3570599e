/*
 * A small always-on-top tool dialog that reports an upload: the current word's number, its sound
 * count and its label, plus a 0 to 100 bar for how much of that word went out. Its Cancel Upload
 * button is passed on as cancelRequested.
 */
#include "frmVCRecord.h"

#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmVCRecord::frmVCRecord(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Preparing..."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Upload Status:"), this));
    auto *form = new QFormLayout;
    lblPhrase = new QLabel(this);
    lblTotal = new QLabel(this);
    lblName = new QLabel(this);
    form->addRow(QStringLiteral("Current Phrase:"), lblPhrase);
    form->addRow(QStringLiteral("Total Phrases:"), lblTotal);
    form->addRow(QStringLiteral("Phrase Name"), lblName);
    layout->addLayout(form);
    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 100);
    pbProgress->setToolTip(QStringLiteral("% complete for current phrase"));
    layout->addWidget(pbProgress);
    cmdCancel = new QPushButton(QStringLiteral("Cancel Upload"), this);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    connect(cmdCancel, &QPushButton::clicked, this, &frmVCRecord::cancelRequested);
    // Height comes from the layout's size hint, width is at least 320 pixels, and the size is then
    // fixed.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
    // screen() may be null, in which case the dialog keeps its default position.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void frmVCRecord::showWord(int word, int soundCount, const QString &label)
{
    setWindowTitle(QStringLiteral("Uploading..."));
    lblPhrase->setText(QString::number(word));
    // "Total Phrases" shows the word's number of sound files, not the number of words in the run.
    lblTotal->setText(QString::number(soundCount));
    lblName->setText(label);
}

void frmVCRecord::setProgress(int percent)
{
    pbProgress->setValue(percent);
}
