/*
 * Edits the calibration of one meter channel at a time. The constructor builds the widgets, fills
 * the channel list and loads the requested channel, and LoadCalibrationInfo refills every field
 * from the program's stored images whenever a channel is chosen. User edits go through edited(),
 * which turns the Save button on or off, while the mode and value-mode radios show, hide or lock
 * the fields that apply. saveAndUpload updates the panel dials, queues upload commands on the site
 * and stores the settings. download queues read commands whose replies come back through
 * Site::memoryItemDownloaded into refreshFromImage.
 */
#include "frmMeterCal.h"

#include "Dialogs.h"
#include "MeterDial.h"
#include "Program.h"
#include "Site.h"
#include "SitePanel.h"
#include "frmMeter.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtMath>

#include <algorithm>

frmMeterCal::frmMeterCal(Program &program, Site &site, SitePanel *panel, int channel, QWidget *parent)
    : QDialog(parent), m_program(program), m_site(site), m_panel(panel)
{
    auto *typeFrame = new QGroupBox(QStringLiteral("Scaling Type"), this);
    auto *typeLayout = new QGridLayout(typeFrame);
    const QStringList valueCaptions = {QStringLiteral("Sample Value:"), QStringLiteral("Scaler Value:")};
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the sample option and index 1 the scaler option. Their boxes use the same
        // indexes in m_txtMeterCal, and valueModeChosen relies on that pairing.
        m_optValueMode[size_t(i)] = new QRadioButton(valueCaptions[i], typeFrame);
        m_optValueMode[size_t(i)]->setObjectName(QStringLiteral("optValueMode%1").arg(i));
        typeLayout->addWidget(m_optValueMode[size_t(i)], i, 0);
    }
    for (int i = 0; i < 3; ++i) {
        m_txtMeterCal[size_t(i)] = new QLineEdit(this);
        m_txtMeterCal[size_t(i)]->setObjectName(QStringLiteral("txtMeterCal%1").arg(i));
        connect(m_txtMeterCal[size_t(i)], &QLineEdit::textEdited, this, &frmMeterCal::edited);
    }
    // Only the sample and scaler boxes move into the type frame and get the numeric clean-up on
    // leaving. Box 2, the units text, stays in the main layout.
    for (int i = 0; i < 2; ++i) {
        QLineEdit *box = m_txtMeterCal[size_t(i)];
        box->setParent(typeFrame);
        typeLayout->addWidget(box, i, 1);
        connect(box, &QLineEdit::editingFinished, this, [this, box] { boxLeft(box); });
    }

    m_lblUnitVoice = new QLabel(QStringLiteral("Unit Voice Label:"), this);
    for (int i = 0; i < 2; ++i) {
        m_cboMeterCal[size_t(i)] = new QComboBox(this);
        m_cboMeterCal[size_t(i)]->setObjectName(QStringLiteral("cboMeterCal%1").arg(i));
        connect(m_cboMeterCal[size_t(i)], &QComboBox::activated, this, [this, i](int index) {
            // Only the unit combo copies its choice into the units box. The reference combo just
            // marks the form as edited.
            if (i == 0)
                m_txtMeterCal[2]->setText(m_cboMeterCal[0]->itemText(index));
            edited();
        });
    }

    auto *modeFrame = new QGroupBox(QStringLiteral("Scaling Mode"), this);
    auto *modeLayout = new QGridLayout(modeFrame);
    modeLayout->addWidget(new QLabel(QStringLiteral("Scale:"), modeFrame), 0, 0);
    for (int mode = 0; mode < int(m_optMeterCal.size()); ++mode) {
        auto *option = new QRadioButton(MeterCalibration::modeName(mode), modeFrame);
        option->setObjectName(QStringLiteral("optMeterCal%1").arg(mode));
        option->setVisible(MeterCalibration::isOffered(mode));
        if (MeterCalibration::isOffered(mode))
            modeLayout->addWidget(option, 1 + mode - (mode > MeterCalibration::Reserved ? 1 : 0), 0);
        connect(option, &QRadioButton::toggled, this, [this, mode](bool on) {
            if (on) {
                modeChosen(mode);
                edited();
            }
        });
        m_optMeterCal[size_t(mode)] = option;
    }
    m_lblByChannel = new QLabel(QStringLiteral("by channel"), modeFrame);
    modeLayout->addWidget(m_lblByChannel, 5, 1);
    // The reference-channel combo sits beside the mode radios and is shown only for the Indirect
    // mode (see modeChosen).
    m_cboMeterCal[1]->setParent(modeFrame);
    modeLayout->addWidget(m_cboMeterCal[1], 5, 2);

    m_cmbChannels = new QComboBox(this);
    m_cmbChannels->setObjectName(QStringLiteral("cmbChannels"));
    m_meter = new MeterDial(program, this);
    m_meter->setMinimumSize(240, 190);
    m_cmdDownload = new QPushButton(QStringLiteral("Download"), this);
    m_cmdDownload->setToolTip(QStringLiteral("Download current calibration data for this channel"));
    m_cmdSave = new QPushButton(QStringLiteral("Save && Upload"), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
    connect(m_cmdDownload, &QPushButton::clicked, this, &frmMeterCal::download);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmMeterCal::saveAndUpload);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select channel:"), this), 0, 0);
    layout->addWidget(m_cmbChannels, 0, 1);
    layout->addWidget(typeFrame, 1, 0, 1, 2);
    layout->addWidget(m_lblUnitVoice, 2, 0);
    layout->addWidget(m_cboMeterCal[0], 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Units:"), this), 3, 0);
    layout->addWidget(m_txtMeterCal[2], 3, 1);
    layout->addWidget(modeFrame, 4, 0, 1, 2);
    layout->addWidget(m_meter, 0, 2, 4, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_cmdDownload);
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdClose);
    buttons->addStretch();
    layout->addLayout(buttons, 4, 2);

    // Only the sample radio is connected. Both radios share a parent, so checking the scaler radio
    // unchecks this one, and toggled(false) then passes byScaler = true.
    connect(m_optValueMode[0], &QRadioButton::toggled, this, [this](bool on) { valueModeChosen(!on); });

    // The unit speaks the measuring unit's name only on Korvo hardware.
    const bool korvo = site.GetHWID() == 0;
    m_lblUnitVoice->setVisible(korvo);
    m_cboMeterCal[0]->setVisible(korvo);

    const int channels = MeterCalibration::channelCount(site.GetHWID(), site.eeprom().ExpansionCount);
    for (int c = 0; c < channels; ++c)
        m_cmbChannels->addItem(MeterCalibration::channelEntry(c));
    // Starts in sample mode. The explicit valueModeChosen call sets the read-only state and
    // colours even if no toggled signal fires.
    m_optValueMode[0]->setChecked(true);
    valueModeChosen(false);
    // A negative or oversized channel is folded into range. With 8 channels, -3 becomes 3 and 12
    // becomes 7.
    LoadCalibrationInfo(std::clamp(std::abs(channel), 0, channels - 1));
    connect(m_cmbChannels, &QComboBox::activated, this, [this](int c) { LoadCalibrationInfo(c); });

    // Items read back from the unit change the image under the dialog: the scaler and mode
    // shown follow once each has been stored.
    connect(&site, &Site::memoryItemDownloaded, this, [this](int kind) {
        // singleShot(0) delays the refresh until control returns to the event loop, so the handler
        // emitting the signal finishes first. Each EEPROM read item causes its own refresh.
        if (kind == QueuedCommand::EEPROMRead)
            QTimer::singleShot(0, this, &frmMeterCal::refreshFromImage);
    });

    // Polling keeps the dial tracking the live reading while the dialog is open.
    m_tmrUpdateDial.setInterval(DialUpdateMs);
    connect(&m_tmrUpdateDial, &QTimer::timeout, this, &frmMeterCal::updateDial);
    m_tmrUpdateDial.start();

    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

float frmMeterCal::presentReading() const
{
    // m_panel is a QPointer, so it reads null once the panel is destroyed. Readings then come from
    // the site's channel data instead.
    if (m_panel)
        return m_panel->MeterObj(m_channel).MeterValue();
    return float(m_site.channel(m_channel).value);
}

void frmMeterCal::updateDial()
{
    m_meter->setMeterValue(presentReading());
}

int frmMeterCal::selectedMode() const
{
    for (int mode = 0; mode < int(m_optMeterCal.size()); ++mode) {
        if (m_optMeterCal[size_t(mode)]->isChecked())
            return mode;
    }
    // Falls back to the mode stored in the site's EEPROM image only when no mode radio is checked.
    return m_site.eeprom().MeterMode[size_t(m_channel)];
}

void frmMeterCal::LoadCalibrationInfo(int c)
{
    // Indexes outside the channel list are ignored, and the dialog keeps its current channel.
    if (c < 0 || c >= m_cmbChannels->count())
        return;
    // setChecked on the mode radios below fires toggled, which calls edited(). This flag stops
    // that call from beeping or changing the Save button while fields are filled in from code.
    m_loading = true;
    m_channel = c;
    m_cmbChannels->setCurrentIndex(c);
    const size_t i = size_t(c);
    // Reads from the program's stored copy of the site. refreshFromImage reads the site's own
    // EEPROM image instead.
    const SiteData &site = m_program.siteData(m_site.SiteIndex());
    const EEPromImage &ee = site.eeprom;
    const SEEPromImage &see = site.seeprom;
    setWindowTitle(QStringLiteral("Calibration - ") + m_site.siteLabel() + QStringLiteral(" - ")
                   + m_cmbChannels->currentText());

    m_txtMeterCal[0]->setText(QString::number(double(see.MeterSample[i])));
    m_txtMeterCal[1]->setText(QString::number(double(ee.MeterScalar[i])));
    m_txtMeterCal[2]->setText(see.MeterUnitLabels[i]);
    m_cboMeterCal[0]->clear();
    m_cboMeterCal[0]->addItems(MeterCalibration::unitNames());
    // A channel without a stored sample starts from what it reads now.
    if (m_txtMeterCal[0]->text() == QLatin1String("0"))
        m_txtMeterCal[0]->setText(QString::number(qRound64(double(presentReading()) * 100) / 100.0));
    // A stored unit index past the end of the list is clamped to the last unit.
    m_cboMeterCal[0]->setCurrentIndex(std::min<int>(ee.MeterUnitIndex[i], m_cboMeterCal[0]->count() - 1));
    m_cboMeterCal[1]->clear();
    for (int r = 0; r < m_cmbChannels->count(); ++r)
        m_cboMeterCal[1]->addItem(QString::number(r + 1));
    m_cboMeterCal[1]->setCurrentIndex(0);
    // The stored reference channel is zero-based, while the combo shows 1..N. An out-of-range
    // value leaves channel 1 selected.
    if (ee.MeterMultChannel[i] < m_cboMeterCal[1]->count())
        m_cboMeterCal[1]->setCurrentIndex(ee.MeterMultChannel[i]);

    const int mode = ee.MeterMode[i];
    if (mode < int(m_optMeterCal.size()))
        m_optMeterCal[size_t(mode)]->setChecked(true);
    // Called directly because checking a radio that is already checked emits no toggled signal.
    // Without this call, the field visibility could stay as it was for the previous channel.
    modeChosen(selectedMode());

    const SiteRecord &rec = site.record;
    m_meter->setAllFields(see.MeterLabels[i], see.MeterUnitLabels[i], ee.MeterUnitIndex[i], ee.MeterMode[i],
                          ee.MeterMultChannel[i], see.MeterMinScale[i], see.MeterMaxScale[i], ee.LowAlarmC[i],
                          ee.HighAlarmC[i], ee.LowAlarmNC[i], ee.HighAlarmNC[i], rec.AlarmDisplay.InMeters[i],
                          rec.AlarmDisplay.FlashC[i], rec.AlarmDisplay.FlashNC[i], rec.MeterFormat[i],
                          ee.ChannelAlarm[i]);
    m_meter->setOnline(true);
    updateDial();
    m_loading = false;
    emit channelSelected(c);
}

void frmMeterCal::refreshFromImage()
{
    const size_t i = size_t(m_channel);
    const EEPromImage &ee = m_site.eeprom();
    // Save was turned off while an upload was pending, and an EEPROM read turns it back on.
    // m_loading is false here, so a mode change through setChecked runs edited(), which can turn
    // Save off again.
    m_cmdSave->setEnabled(true);
    m_txtMeterCal[1]->setText(QString::number(double(ee.MeterScalar[i])));
    if (ee.MeterMode[i] < m_optMeterCal.size())
        m_optMeterCal[ee.MeterMode[i]]->setChecked(true);
}

void frmMeterCal::modeChosen(int mode)
{
    // Direct scaling uses neither a sample nor a scaler, so both boxes are disabled.
    const bool value = mode != MeterCalibration::Direct;
    m_txtMeterCal[0]->setEnabled(value);
    m_txtMeterCal[1]->setEnabled(value);
    const bool indirect = mode == MeterCalibration::Indirect;
    m_cboMeterCal[1]->setVisible(indirect);
    m_lblByChannel->setVisible(indirect);
}

void frmMeterCal::valueModeChosen(bool byScaler)
{
    for (int i = 0; i < 2; ++i) {
        QLineEdit *box = m_txtMeterCal[size_t(i)];
        // Exactly one of the two boxes is editable: the scaler box when byScaler is true,
        // otherwise the sample box. The read-only box takes the button colour as its background.
        const bool editable = (i == 1) == byScaler;
        box->setReadOnly(!editable);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::Button));
        box->setPalette(pal);
    }
}

void frmMeterCal::edited()
{
    if (m_loading)
        return;
    // Only the sample text decides validity, whichever value mode is chosen.
    const bool valid = MeterCalibration::valueCheck(m_txtMeterCal[0]->text());
    if (!valid)
        QApplication::beep();
    m_cmdSave->setEnabled(valid);
}

void frmMeterCal::boxLeft(QLineEdit *box)
{
    bool numeric = false;
    // Text that does not parse as a number is rewritten to what MeterCalibration::numericValue
    // makes of it. Text that parses is left unchanged.
    box->text().toDouble(&numeric);
    if (!numeric)
        box->setText(QString::number(MeterCalibration::numericValue(box->text())));
}

MeterCalibration::Settings frmMeterCal::settings() const
{
    MeterCalibration::Settings s;
    s.channel = m_channel;
    s.mode = selectedMode();
    // An empty combo reports index -1, which is stored as 0.
    s.unitIndex = std::max(0, m_cboMeterCal[0]->currentIndex());
    s.reference = std::max(0, m_cboMeterCal[1]->currentIndex());
    s.unitsText = m_txtMeterCal[2]->text();
    s.sampleText = m_txtMeterCal[0]->text();
    s.scalerText = m_txtMeterCal[1]->text();
    s.byScaler = m_optValueMode[1]->isChecked();
    return s;
}

void frmMeterCal::saveAndUpload()
{
    // Nothing happens, not even storing, unless the unit connection can be prepared.
    if (!m_site.ConnectAndPrepareKorvo(false))
        return;
    const MeterCalibration::Settings s = settings();
    // The panel's dial for the channel, and that channel's meter window if one is open, take the
    // new fields right away, before the unit confirms them.
    if (m_panel) {
        m_panel->MeterObj(s.channel).setCalibrationFields(s.unitsText, quint8(s.unitIndex), quint8(s.mode),
                                                          quint8(s.reference));
        if (frmMeter *window = m_panel->dlgMeterObj(s.channel))
            window->MeterObj().setCalibrationFields(s.unitsText, quint8(s.unitIndex), quint8(s.mode),
                                                    quint8(s.reference));
    }
    const std::vector<QueuedCommand> records = MeterCalibration::uploadRecords(m_site.GetHWID(), s);
    if (!records.empty()) {
        // Save stays off until the EEPROM reads reach refreshFromImage. After a scaler upload the
        // sample box is reset to 0.0.
        m_cmdSave->setEnabled(false);
        for (const QueuedCommand &record : records)
            m_site.addCommand(record);
        if (s.byScaler)
            m_txtMeterCal[0]->setText(QStringLiteral("0.0"));
    }
    // The stored settings take the sample text as it is now, so a scaler upload stores 0.0.
    // Storing happens even when no upload records were built.
    MeterCalibration::Settings kept = s;
    kept.sampleText = m_txtMeterCal[0]->text();
    MeterCalibration::store(m_program.siteData(m_site.SiteIndex()), kept);
    emit channelSaved(s.channel);
}

void frmMeterCal::download()
{
    if (!m_site.ConnectAndPrepareKorvo(false)) {
        m_program.dialogs().message(QStringLiteral("Unable to download calibration data."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        return;
    }
    // Each queued read brings its reply back through memoryItemDownloaded, and the dialog then
    // refreshes from the image.
    for (const QueuedCommand &record : MeterCalibration::downloadRecords(m_site.GetHWID()))
        m_site.addCommand(record);
}
