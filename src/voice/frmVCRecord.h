#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of an upload: the word being prepared or sent and how much of it went out.
class frmVCRecord : public QDialog
{
    Q_OBJECT
public:
    explicit frmVCRecord(QWidget *parent = nullptr);

    // The first word ends "Preparing..."; from then on the window says "Uploading...".
    void showWord(int word, int soundCount, const QString &label);
    void setProgress(int percent);

    QLabel *lblPhrase = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblName = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    void cancelRequested();
};
