#pragma once

#include <QDialog>

class QLabel;

// The About window: program and firmware versions, a short description and the program icon.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // The firmware version is that of the selected site; 0.0 when it has not connected yet.
    frmAbout(int firmwareMajor, int firmwareMinor, QWidget *owner = nullptr);

    QLabel *softwareLabel() const { return m_lblSoftware; }
    QLabel *firmwareLabel() const { return m_lblFirmware; }

private:
    QLabel *m_lblSoftware;
    QLabel *m_lblFirmware;
};
