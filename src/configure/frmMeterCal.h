#pragma once

#include "MeterCalibration.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>

class MeterDial;
class Program;
class Site;
class SitePanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Calibration": the scaling mode, scaler, measuring unit and reference channel of one meter
// channel at a time, sent to the unit at once as a sample or as the scaler itself. Its dial
// follows the channel's dial on the site panel.
class frmMeterCal : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialUpdateMs = 250;

    // panel: the site's panel, whose dials the dialog follows and updates (may be null).
    frmMeterCal(Program &program, Site &site, SitePanel *panel, int channel, QWidget *parent = nullptr);

    const Site &site() const { return m_site; }
    int channel() const { return m_channel; }
    // Fills the dialog for a channel, as choosing it in the channel list does.
    void LoadCalibrationInfo(int channel);
    // After configuration items came from the unit: the scaler and mode of the channel as the
    // image now holds them.
    void refreshFromImage();

    void saveAndUpload();
    void download();

    MeterDial &dial() const { return *m_meter; }

signals:
    // The channel shown changed (the configuration dialog shows the same one).
    void channelSelected(int channel);
    // The channel's settings were stored in the images (its channel page reloads them).
    void channelSaved(int channel);

private:
    void modeChosen(int mode);
    void valueModeChosen(bool byScaler);
    void edited();
    void boxLeft(QLineEdit *box);
    void updateDial();
    int selectedMode() const;
    float presentReading() const;
    MeterCalibration::Settings settings() const;

    Program &m_program;
    Site &m_site;
    QPointer<SitePanel> m_panel;
    int m_channel = 0;
    bool m_loading = false;

    QComboBox *m_cmbChannels;
    std::array<QRadioButton *, 2> m_optValueMode{};
    std::array<QLineEdit *, 3> m_txtMeterCal{};
    std::array<QComboBox *, 2> m_cboMeterCal{};
    QLabel *m_lblUnitVoice;
    QLabel *m_lblByChannel;
    std::array<QRadioButton *, 6> m_optMeterCal{};
    MeterDial *m_meter;
    QPushButton *m_cmdDownload;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdClose;
    QTimer m_tmrUpdateDial;
};
