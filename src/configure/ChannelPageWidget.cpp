/*
 * Builds the channel page's six tabs of controls and moves one ChannelPageValues between them and
 * the screen. setValues copies the values into m_values and every control, then redraws the
 * dial-out and e-mail grids, the auto-fix captions and the enabled states; values() starts from
 * m_values and overwrites each field that has a control, so the lists and the hidden warning alarm
 * come from m_values. Only one of the two warning alarms is shown at a time, and keepWarning must
 * save the shown one into m_values before showWarning swaps in the other. The dial-out and e-mail
 * lists are changed on m_values through context menus and then redrawn, and the e-mail Event
 * column is edited through one hidden list that is placed over the clicked cell. While no site has
 * been given through setSite, the grids stay empty, the menus do not open and the fix captions
 * keep their text.
 */
#include "ChannelPageWidget.h"

#include "ConfigLists.h"
#include "ConfigWidgets.h"
#include "RuleBox.h"
#include "SiteData.h"
#include "StatusColorByte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ConfigWidgets;

namespace {

// Shared by the dial-out and e-mail tabs, which both edit their grids only through the right-click
// menu.
const QString RightClickHint = QStringLiteral("Right-click the grid for the menu");

// Every label field of the page goes through here, so all of them get the same textBox setting of
// 16.
QLineEdit *labelBox(const QString &name)
{
    return textBox(name, 16);
}

// Hands a key or a lost focus of the in-place event list to the page.
class EventListFilter : public QObject
{
public:
    // The callback is kept and run on every close event; the filter is owned by `parent`, not by
    // the watched list.
    EventListFilter(std::function<void()> close, QObject *parent) : QObject(parent), m_close(std::move(close)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Escape and losing focus both end the in-place edit, so clicking elsewhere in the grid
        // stores the choice just as Escape does.
        if ((event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) ||
            event->type() == QEvent::FocusOut) {
            m_close();
            // True only for the key press, so Escape is consumed by the filter while FocusOut
            // still reaches the list and lets it finish losing focus.
            return event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_close;
};

// A colour list that applies the rule for "Select..." when it is left.
class ColourListFilter : public QObject
{
public:
    // Parented to the list itself, so the filter is deleted together with it.
    ColourListFilter(QComboBox *box, bool onList) : QObject(box), m_box(box), m_onList(onList) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A disabled list keeps its index; the event is then passed on unchanged, so the list
        // still handles its own focus change.
        if (event->type() == QEvent::FocusOut && m_box->isEnabled())
            m_box->setCurrentIndex(ChannelPage::colourAfterLeaving(m_box->currentIndex(), m_onList));
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox *m_box;
    bool m_onList;
};

} // namespace

// Fills one auto-fix frame. followEnable runs at the end because setChecked emits no toggled
// signal when the check already has that state, and the dependents would otherwise keep an old
// enabled state.
void ChannelPageWidget::AutoFixControls::show(const AutoFixValues &v) const
{
    enable->setChecked(v.enabled);
    option[0]->setChecked(v.firstOption);
    option[1]->setChecked(!v.firstOption);
    // An index the list does not hold selects the first entry: with 8 entries, a stored channel of
    // 9 shows entry 0.
    channel->setCurrentIndex(v.channel < channel->count() ? v.channel : 0);
    closure->setText(v.closureTime);
    followEnable();
}

AutoFixValues ChannelPageWidget::AutoFixControls::values() const
{
    // The braces follow the field order of AutoFixValues (enabled, firstOption, channel,
    // closureTime); the clamp turns the -1 of an empty or unselected list into 0, so a stored
    // channel index is never negative.
    return {enable->isChecked(), option[0]->isChecked(), std::max(0, channel->currentIndex()), closure->text()};
}

void ChannelPageWidget::AutoFixControls::followEnable() const
{
    // isEnabled is false also while a parent of the box is disabled, so a checked box in a
    // disabled area still leaves its channel, options, closure time and captions greyed.
    for (QWidget *w : dependents)
        w->setEnabled(enable->isChecked() && enable->isEnabled());
}

ChannelPageWidget::ChannelPageWidget(QWidget *parent) : QWidget(parent)
{
    cmbChannels = list(QStringLiteral("cmbChannels"));
    lblChannelProperties = new QLabel(QStringLiteral("Channel Properties:"));
    lblChannelProperties->setObjectName(QStringLiteral("lblChannelProperties"));
    chkChanEnab = check(QStringLiteral("chkChanEnab"), QStringLiteral("Monitor this channel"));
    chkChanLog = check(QStringLiteral("chkChanLog"), QStringLiteral("Include in autolog"));
    // activated fires only on a choice by the user, not on setCurrentIndex, so channelChosen is
    // raised only then; showChannel updates the caption itself for changes made in code.
    connect(cmbChannels, &QComboBox::activated, this, [this](int c) {
        lblChannelProperties->setText(cmbChannels->itemText(c) + QStringLiteral(" Properties:"));
        emit channelChosen(c);
    });

    // The build functions create every member control the other methods use, so they all run here
    // before setValues or values() can be called.
    m_controlTab = new QTabWidget;
    m_controlTab->setObjectName(QStringLiteral("ControlTab"));
    m_controlTab->addTab(buildTelemetry(), QStringLiteral("Telemetry"));
    m_controlTab->addTab(buildMeterAlarms(), QStringLiteral("Meter Alarms"));
    m_controlTab->addTab(buildStatusAlarms(), QStringLiteral("Status Alarms"));
    m_controlTab->addTab(buildRelays(), QStringLiteral("Relays"));
    m_controlTab->addTab(buildDialOut(), QStringLiteral("Dial-out #s"));
    m_controlTab->addTab(buildEmails(), QStringLiteral("Emails"));

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Select channel:")), 0, 0);
    top->addWidget(cmbChannels, 0, 1);
    top->addWidget(chkChanEnab, 0, 2);
    top->addWidget(lblChannelProperties, 1, 0, 1, 2);
    top->addWidget(chkChanLog, 1, 2);
    // The empty stretching column keeps the channel list and its checks packed to the left.
    top->setColumnStretch(3, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(m_controlTab);
}

QWidget *ChannelPageWidget::buildTelemetry()
{
    txtMeterLabel = labelBox(QStringLiteral("txtMeterLabel"));
    txtMeterUnitLabel = labelBox(QStringLiteral("txtMeterUnitLabel"));
    // The caption is passed as a callable rather than a string; txtNCAlarmVal below uses this to
    // report its label as it changes between Upper and Lower.
    txtMeterMaxScale = numberBox(QStringLiteral("txtMeterMaxScale"), [] { return QStringLiteral("Max Scale Val:"); });
    txtMeterMinScale = numberBox(QStringLiteral("txtMeterMinScale"), [] { return QStringLiteral("Min Scale Val:"); });
    txtMeterFormat = textBox(QStringLiteral("txtMeterFormat"));
    txtMeterFormat->setToolTip(QStringLiteral("Number picture of the reading: 0 a digit always shown, # a digit shown "
                                              "when significant, . the decimal point, , thousands"));
    auto *calibrate = button(QStringLiteral("cmdCalibrate"), QStringLiteral("Calibrate..."));
    connect(calibrate, &QPushButton::clicked, this, &ChannelPageWidget::calibrate);
    auto *meter = new QFormLayout;
    meter->addRow(QStringLiteral("Label:"), txtMeterLabel);
    meter->addRow(QStringLiteral("Units:"), txtMeterUnitLabel);
    meter->addRow(QStringLiteral("Max Scale Val:"), txtMeterMaxScale);
    meter->addRow(QStringLiteral("Min Scale Val:"), txtMeterMinScale);
    meter->addRow(QStringLiteral("Format:"), txtMeterFormat);
    meter->addRow(calibrate);

    static const std::array<const char *, 3> ledCaptions = {"Label:", "ON Label:", "OFF Label:"};
    auto *led = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        // Box 0 holds the LED label, 1 the ON label and 2 the OFF label, the order setValues and
        // values() rely on.
        txtLEDs[size_t(i)] = labelBox(QStringLiteral("txtLEDs%1").arg(i));
        led->addRow(QString::fromLatin1(ledCaptions[size_t(i)]), txtLEDs[size_t(i)]);
    }
    // Option 0 is Normal: setValues checks it when polarityNormal is true and values() reads
    // polarityNormal back from it.
    optStatusPol = {option(QStringLiteral("optStatusPol0"), QStringLiteral("Normal")),
                    option(QStringLiteral("optStatusPol1"), QStringLiteral("Inverted"))};
    auto *polarity = new QHBoxLayout;
    polarity->addWidget(optStatusPol[0]);
    polarity->addWidget(optStatusPol[1]);
    led->addRow(QStringLiteral("Polarity:"), polarity);

    // The caption order matches displayAlarms: option 0 is 0 (disabled), 1 active and 2 all.
    static const std::array<const char *, 3> displayCaptions = {"DISABLED", "ACTIVE", "ALL"};
    auto *display = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optDisplayAlarms[size_t(i)] = option(QStringLiteral("optDisplayAlarms%1").arg(i),
                                             QString::fromLatin1(displayCaptions[size_t(i)]));
        display->addWidget(optDisplayAlarms[size_t(i)]);
    }
    chkAlarmFlashNC = check(QStringLiteral("chkAlarmFlashNC"), QStringLiteral("Flash warning"));
    chkAlarmFlashC = check(QStringLiteral("chkAlarmFlashC"), QStringLiteral("Flash critical"));
    auto *visuals = new QFormLayout;
    visuals->addRow(QStringLiteral("Display alarms:"), display);
    auto *flash = new QHBoxLayout;
    flash->addWidget(chkAlarmFlashNC);
    flash->addWidget(chkAlarmFlashC);
    visuals->addRow(flash);

    auto *grid = new QGridLayout;
    // The meter frame spans both rows of the left column, next to the LED and alarm visuals frames
    // stacked on the right.
    grid->addWidget(frame(QStringLiteral("Meter"), meter), 0, 0, 2, 1);
    grid->addWidget(frame(QStringLiteral("Status LED"), led), 0, 1);
    grid->addWidget(frame(QStringLiteral("Alarm Visuals"), visuals), 1, 1);
    grid->setRowStretch(2, 1);
    return page(grid);
}

// Used twice, for the meter (prefix Mtr) and the status (prefix Led) auto-fix; the prefix makes
// the object names distinct, e.g. chkMtrEnabAutoFix and chkLedEnabAutoFix.
QGroupBox *ChannelPageWidget::buildAutoFix(const QString &prefix, const QString &caption, AutoFixControls &controls)
{
    controls.enable = check(QStringLiteral("chk%1EnabAutoFix").arg(prefix), QStringLiteral("Enable Auto-fix"));
    controls.channel = list(QStringLiteral("cmb%1FixRelayChan").arg(prefix));
    controls.option = {option(QStringLiteral("opt%1FixRelay0").arg(prefix), QStringLiteral("Raise")),
                       option(QStringLiteral("opt%1FixRelay1").arg(prefix), QStringLiteral("Lower"))};
    controls.closure = new RuleBox(QStringLiteral("txt%1ClosureTime").arg(prefix), InputRules::closureTime);
    controls.closure->setMaximumWidth(70);
    auto *chan = new QLabel(QStringLiteral("Chan:"));
    auto *closureLabel = new QLabel(QStringLiteral("Closure time"));
    auto *secs = new QLabel(QStringLiteral("secs"));
    // The captions are dependents too, so followEnable greys out the whole row when auto-fix is
    // off, not just the input controls.
    controls.dependents = {controls.channel, controls.option[0], controls.option[1], controls.closure,
                           chan,             closureLabel,       secs};
    auto *grid = new QGridLayout;
    grid->addWidget(controls.enable, 0, 0, 1, 4);
    grid->addWidget(chan, 1, 0);
    grid->addWidget(controls.channel, 1, 1);
    grid->addWidget(controls.option[0], 1, 2);
    grid->addWidget(controls.option[1], 1, 3);
    grid->addWidget(closureLabel, 2, 0);
    grid->addWidget(controls.closure, 2, 1);
    grid->addWidget(secs, 2, 2);
    grid->setColumnStretch(4, 1);
    // `controls` is one of the members m_meterFix or m_statusFix, so the pointer stays valid as
    // long as the page and its connections.
    const AutoFixControls *c = &controls;
    connect(controls.enable, &QCheckBox::toggled, this, [c] { c->followEnable(); });
    // The option captions depend on the chosen relay channel, so they are recomputed on every
    // index change; setChannelEntries blocks this while it refills the list.
    connect(controls.channel, &QComboBox::currentIndexChanged, this, [this] { captionFixOptions(); });
    return frame(caption, grid);
}

// Builds the two audio rows, row 0 for critical and row 1 for warning, writing the created checks
// and file boxes into the caller's arrays in that order.
QGroupBox *ChannelPageWidget::buildAudio(const QString &box, const QString &file, std::array<QCheckBox *, 2> &checks,
                                         std::array<QLineEdit *, 2> &files)
{
    static const std::array<const char *, 2> captions = {"Critical:", "Warning:"};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        // Object names take the row number, e.g. chkMtrAudioEnab0 for critical and
        // chkMtrAudioEnab1 for warning.
        checks[size_t(i)] = check(QStringLiteral("%1%2").arg(box).arg(i), QString::fromLatin1(captions[size_t(i)]));
        files[size_t(i)] = textBox(QStringLiteral("%1%2").arg(file).arg(i));
        auto *browse = button(QStringLiteral("%1Browse%2").arg(file).arg(i), QStringLiteral("..."));
        browse->setMaximumWidth(40);
        // Each browse button captures its own file box, so browseSound tells the receiver which
        // box the chosen file belongs in.
        QLineEdit *target = files[size_t(i)];
        connect(browse, &QPushButton::clicked, this, [this, target] { emit browseSound(target); });
        grid->addWidget(checks[size_t(i)], i, 0);
        grid->addWidget(files[size_t(i)], i, 1);
        grid->addWidget(browse, i, 2);
    }
    grid->setColumnStretch(1, 1);
    return frame(QStringLiteral("Alarm Audio"), grid);
}

QWidget *ChannelPageWidget::buildMeterAlarms()
{
    chkHighAC = check(QStringLiteral("chkHighAC"), QStringLiteral("Upper alarm enabled"));
    chkLowAC = check(QStringLiteral("chkLowAC"), QStringLiteral("Lower alarm enabled"));
    txtHighACrit = numberBox(QStringLiteral("txtHighACrit"), [] { return QStringLiteral("Upper alarm limit:"); });
    txtLowACrit = numberBox(QStringLiteral("txtLowACrit"), [] { return QStringLiteral("Lower alarm limit:"); });
    auto *critical = new QGridLayout;
    critical->addWidget(chkHighAC, 0, 0, 1, 2);
    critical->addWidget(new QLabel(QStringLiteral("Upper alarm limit:")), 1, 0);
    critical->addWidget(txtHighACrit, 1, 1);
    critical->addWidget(chkLowAC, 2, 0, 1, 2);
    critical->addWidget(new QLabel(QStringLiteral("Lower alarm limit:")), 3, 0);
    critical->addWidget(txtLowACrit, 3, 1);

    // The list index is used directly as the index into ChannelPageValues::warnings, so its
    // entries follow LowWarning (0) and HighWarning (1).
    cmbAlarmNCList = list(QStringLiteral("cmbAlarmNCList"), ConfigLists::warningAlarms());
    chkSelectedNCA = check(QStringLiteral("chkSelectedNCA"), QStringLiteral("Lower alarm enabled"));
    lblNCAlarmVal = new QLabel(QStringLiteral("Lower alarm limit:"));
    // Reads the label at the time it is asked, so the caption follows the Upper or Lower text set
    // by showWarning.
    txtNCAlarmVal = numberBox(QStringLiteral("txtNCAlarmVal"), [this] { return lblNCAlarmVal->text(); });
    connect(cmbAlarmNCList, &QComboBox::activated, this, [this](int selection) {
        // The shown alarm must be saved into m_values before the other is loaded; in the reverse
        // order the edits to the alarm being left would be overwritten and lost.
        keepWarning();
        showWarning(selection);
    });
    auto *warning = new QGridLayout;
    warning->addWidget(cmbAlarmNCList, 0, 0, 1, 2);
    warning->addWidget(chkSelectedNCA, 1, 0, 1, 2);
    warning->addWidget(lblNCAlarmVal, 2, 0);
    warning->addWidget(txtNCAlarmVal, 2, 1);
    warning->addWidget(buildAutoFix(QStringLiteral("Mtr"), QStringLiteral("Alarm AutoFix Relay"), m_meterFix), 3, 0, 1, 2);

    auto *grid = new QGridLayout;
    grid->addWidget(frame(QStringLiteral("Critical"), critical), 0, 0);
    grid->addWidget(frame(QStringLiteral("Warning Alarm Properties"), warning), 0, 1, 2, 1);
    grid->addWidget(buildAudio(QStringLiteral("chkMtrAudioEnab"), QStringLiteral("txtMtrAudio"), chkMtrAudioEnab,
                               txtMtrAudio),
                    1, 0);
    grid->setRowStretch(2, 1);
    return page(grid);
}

QWidget *ChannelPageWidget::buildStatusAlarms()
{
    chkStatusAlarm = check(QStringLiteral("chkStatusAlarm"), QStringLiteral("Status alarm enabled"));
    // Option 0 is Critical and stands for statusCritical being true.
    optAlarmType = {option(QStringLiteral("optAlarmType0"), QStringLiteral("Critical")),
                    option(QStringLiteral("optAlarmType1"), QStringLiteral("Warning"))};
    cmbAlarmLvl = list(QStringLiteral("cmbAlarmLvl"), ConfigLists::alarmLevels());
    auto *levelLabel = new QLabel(QStringLiteral("Activate when LED is"));
    auto *properties = new QGridLayout;
    properties->addWidget(optAlarmType[0], 0, 0);
    properties->addWidget(optAlarmType[1], 0, 1);
    properties->addWidget(levelLabel, 1, 0);
    properties->addWidget(cmbAlarmLvl, 1, 1);
    fraAlarmProperties = frame(QStringLiteral("Alarm Properties"), properties);
    // The alarm properties frame is enabled only while the status alarm is checked; followEnabling
    // also refreshes the other dependent areas.
    connect(chkStatusAlarm, &QCheckBox::toggled, this, [this] { followEnabling(); });

    cmbLEDONCol = list(QStringLiteral("cmbLEDONCol"), StatusColorByte::names());
    cmbLEDOFFCol = list(QStringLiteral("cmbLEDOFFCol"), StatusColorByte::names());
    // true marks the ON list and false the OFF list, so each filter applies its own default colour
    // when left on "Select...".
    cmbLEDONCol->installEventFilter(new ColourListFilter(cmbLEDONCol, true));
    cmbLEDOFFCol->installEventFilter(new ColourListFilter(cmbLEDOFFCol, false));
    auto *colours = new QFormLayout;
    colours->addRow(QStringLiteral("ON color:"), cmbLEDONCol);
    colours->addRow(QStringLiteral("OFF color:"), cmbLEDOFFCol);

    auto *left = new QVBoxLayout;
    left->addWidget(chkStatusAlarm);
    left->addWidget(fraAlarmProperties);
    left->addWidget(frame(QStringLiteral("LED Colors"), colours));
    auto *grid = new QGridLayout;
    grid->addLayout(left, 0, 0);
    // The status auto-fix uses the same builder as the meter one and keeps its controls in
    // m_statusFix.
    grid->addWidget(buildAutoFix(QStringLiteral("Led"), QStringLiteral("Warning Alarm AutoFix Relay"), m_statusFix), 0, 1,
                    Qt::AlignTop);
    grid->addWidget(buildAudio(QStringLiteral("chkStatAudioEnab"), QStringLiteral("txtStatAudio"), chkStatAudioEnab,
                               txtStatAudio),
                    1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return page(grid);
}

QWidget *ChannelPageWidget::buildRelays()
{
    txtRelayLabel = labelBox(QStringLiteral("txtRelayLabel"));
    txtRaiseRelay = labelBox(QStringLiteral("txtRaiseRelay"));
    txtLowerRelay = labelBox(QStringLiteral("txtLowerRelay"));
    chkRelayRestrictLower = check(QStringLiteral("chkRelayRestrictLower"), QStringLiteral("Disable lower for controllers"));
    chkRelayRestrictRaise = check(QStringLiteral("chkRelayRestrictRaise"), QStringLiteral("Disable raise for controllers"));
    // The doubled ampersand shows as one "&" in the check's text instead of marking a shortcut
    // key.
    chkRelaysTied = check(QStringLiteral("chkRelaysTied"), QStringLiteral("Raise && Lower tied together"));
    cmbRelayProtect = list(QStringLiteral("cmbRelayProtect"), ConfigLists::relayProtectKeys());
    auto *relay = new QFormLayout;
    relay->addRow(QStringLiteral("Relay Label:"), txtRelayLabel);
    relay->addRow(QStringLiteral("Raise Label:"), txtRaiseRelay);
    relay->addRow(QStringLiteral("Lower Label:"), txtLowerRelay);
    relay->addRow(chkRelayRestrictRaise);
    relay->addRow(chkRelayRestrictLower);
    relay->addRow(chkRelaysTied);
    relay->addRow(QStringLiteral("Protect Key:"), cmbRelayProtect);

    // Builds one latched relay frame and hands the created option pair, ON/OFF boxes and the
    // widgets to grey out back through the reference parameters into the members.
    const auto latchedFrame = [this](const QString &which, std::array<QRadioButton *, 2> &options, QLineEdit *&on,
                                     QLineEdit *&off, QList<QWidget *> &labels) {
        options = {option(QStringLiteral("opt%1Relay0").arg(which), QStringLiteral("Latched")),
                   option(QStringLiteral("opt%1Relay1").arg(which), QStringLiteral("Momentary"))};
        on = labelBox(QStringLiteral("txtLatched%1ONLabel").arg(which));
        off = labelBox(QStringLiteral("txtLatched%1OFFLabel").arg(which));
        auto *onLabel = new QLabel(QStringLiteral("Latched ON Label:"));
        auto *offLabel = new QLabel(QStringLiteral("Latched OFF Label:"));
        // The boxes and their captions are enabled by followEnabling only while Latched (option 0)
        // is checked.
        labels = {on, off, onLabel, offLabel};
        auto *grid = new QGridLayout;
        grid->addWidget(options[0], 0, 0);
        grid->addWidget(options[1], 0, 1);
        grid->addWidget(onLabel, 1, 0);
        grid->addWidget(on, 1, 1);
        grid->addWidget(offLabel, 2, 0);
        grid->addWidget(off, 2, 1);
        // The two options switch together, so option 0 toggles on either choice and one connection
        // covers both.
        connect(options[0], &QRadioButton::toggled, this, [this] { followEnabling(); });
        return frame(which + QStringLiteral(" Relay"), grid);
    };
    fraRaiseRelay = latchedFrame(QStringLiteral("Raise"), optRaiseRelay, txtLatchedRaiseONLabel, txtLatchedRaiseOFFLabel,
                                 m_raiseLatchedLabels);
    fraLowerRelay = latchedFrame(QStringLiteral("Lower"), optLowerRelay, txtLatchedLowerONLabel, txtLatchedLowerOFFLabel,
                                 m_lowerLatchedLabels);
    auto *latched = new QVBoxLayout;
    latched->addWidget(fraRaiseRelay);
    latched->addWidget(fraLowerRelay);
    latched->addStretch();
    auto *grid = new QGridLayout;
    grid->addWidget(frame(QStringLiteral("Relay"), relay), 0, 0);
    grid->addLayout(latched, 0, 1);
    grid->setRowStretch(1, 1);
    return page(grid);
}

QWidget *ChannelPageWidget::buildDialOut()
{
    // The grid has no editable cells; rows change only through dialOutMenu and the master list.
    lstChanPHNums = new QTreeWidget;
    lstChanPHNums->setObjectName(QStringLiteral("lstChanPHNums"));
    lstChanPHNums->setToolTip(
        QStringLiteral("Phone numbers to call in order from top to bottom when this channel has a critical alarm."));
    lstChanPHNums->setHeaderLabels({QStringLiteral("Mem #"), QStringLiteral("Phone"), QStringLiteral("Name")});
    lstChanPHNums->setRootIsDecorated(false);
    // Right-clicks go to dialOutMenu instead of a standard menu.
    lstChanPHNums->setContextMenuPolicy(Qt::CustomContextMenu);
    lstChanPHNums->header()->resizeSection(0, 70);
    lstChanPHNums->header()->resizeSection(1, 160);
    connect(lstChanPHNums, &QWidget::customContextMenuRequested, this, &ChannelPageWidget::dialOutMenu);
    auto *master = button(QStringLiteral("cmdEditPhoneList"), QStringLiteral("Edit Master List"));
    connect(master, &QPushButton::clicked, this, &ChannelPageWidget::editMasterPhones);
    auto *v = new QVBoxLayout;
    v->addWidget(new QLabel(QStringLiteral("Phone Numbers:")));
    v->addWidget(lstChanPHNums);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(RightClickHint));
    row->addStretch();
    row->addWidget(master);
    v->addLayout(row);
    return page(v);
}

QWidget *ChannelPageWidget::buildEmails()
{
    lstChanEmails = new QTreeWidget;
    lstChanEmails->setObjectName(QStringLiteral("lstChanEmails"));
    lstChanEmails->setToolTip(
        QStringLiteral("Emails to send in order from top to bottom when this channel has an alarm of any kind."));
    lstChanEmails->setHeaderLabels(
        {QStringLiteral("Interval"), QStringLiteral("Email Address"), QStringLiteral("Time"), QStringLiteral("Event")});
    lstChanEmails->setRootIsDecorated(false);
    // Editing starts only from the explicit editItem call in emailCellClicked on a column 0 click,
    // so the Interval cell is the only typed edit; the other columns are changed by menu or the
    // event list.
    lstChanEmails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstChanEmails->setContextMenuPolicy(Qt::CustomContextMenu);
    lstChanEmails->header()->resizeSection(0, 70);
    lstChanEmails->header()->resizeSection(1, 200);
    lstChanEmails->header()->resizeSection(2, 110);
    connect(lstChanEmails, &QWidget::customContextMenuRequested, this, &ChannelPageWidget::emailMenu);
    connect(lstChanEmails, &QTreeWidget::itemClicked, this, &ChannelPageWidget::emailCellClicked);
    // itemChanged also fires for rows added or texts set in code; m_filling skips those, and only
    // the Interval column is taken over.
    connect(lstChanEmails, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_filling || column != 0)
            return;
        const int row = lstChanEmails->indexOfTopLevelItem(item);
        // The typed text goes into the list, and the cell is then rewritten with the interval the
        // list holds for that row, so it shows what the list kept rather than what was typed.
        m_values.emails.setInterval(row, item->text(0));
        // Set around setText, since that change would otherwise call this same handler again.
        m_filling = true;
        item->setText(0, m_values.emails.rows().value(row).interval);
        m_filling = false;
    });

    cmbEmailEvent = list(QStringLiteral("cmbEmailEvent"), ConfigLists::emailEvents());
    // Placed on the viewport so that the rectangles from visualItemRect and the header section
    // positions, which are viewport coordinates, can be used directly as its geometry.
    cmbEmailEvent->setParent(lstChanEmails->viewport());
    cmbEmailEvent->hide();
    // Escape or loss of focus on the event list ends the edit through closeEventList.
    cmbEmailEvent->installEventFilter(new EventListFilter([this] { closeEventList(); }, this));
    // Picking an entry stores it at once and hides the list.
    connect(cmbEmailEvent, &QComboBox::activated, this, [this] { closeEventList(); });

    txtStartEmailinglst = new RuleBox(QStringLiteral("txtStartEmailinglst"), InputRules::timer);
    txtStartEmailinglst->setToolTip(QStringLiteral("Wait for selected time before processing the email list."));
    txtStartEmailinglst->setMaximumWidth(70);
    auto *master = button(QStringLiteral("cmdEditEmailList"), QStringLiteral("Edit Master List"));
    connect(master, &QPushButton::clicked, this, &ChannelPageWidget::editMasterEmails);
    auto *v = new QVBoxLayout;
    v->addWidget(new QLabel(QStringLiteral("Emails:")));
    v->addWidget(lstChanEmails);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(RightClickHint));
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Start emailing after ")));
    row->addWidget(txtStartEmailinglst);
    row->addWidget(new QLabel(QStringLiteral("mins")));
    row->addWidget(master);
    v->addLayout(row);
    return page(v);
}

void ChannelPageWidget::setSite(const SiteData *site, int hardwareId)
{
    // Only stored; the controls are not refreshed, and the pointer must stay valid while the page
    // can use it in menus, captions and grid fills.
    m_site = site;
    m_hardwareId = hardwareId;
}

void ChannelPageWidget::setChannelEntries(const QStringList &entries)
{
    // The three lists share one set of entries, so an auto-fix relay channel index is also a
    // channel index of the site.
    for (QComboBox *box : {cmbChannels, m_meterFix.channel, m_statusFix.channel}) {
        // Without the blocker, clearing and refilling would emit currentIndexChanged on the fix
        // lists and recompute captions from a half-filled list.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(entries);
    }
}

int ChannelPageWidget::selectedChannel() const
{
    // -1 while the list holds no entries.
    return cmbChannels->currentIndex();
}

void ChannelPageWidget::showChannel(int c)
{
    // setCurrentIndex emits no activated signal, so no channelChosen is raised and the caption is
    // set here by hand.
    cmbChannels->setCurrentIndex(c);
    lblChannelProperties->setText(cmbChannels->itemText(c) + QStringLiteral(" Properties:"));
}

QString ChannelPageWidget::channelEntry(int c) const
{
    return cmbChannels->itemText(c);
}

void ChannelPageWidget::setValues(const ChannelPageValues &v, int c)
{
    // Keeps the e-mail itemChanged handler from treating the refresh as an edit.
    m_filling = true;
    // Must be copied before showWarning, which reads the warning alarm from m_values.warnings.
    m_values = v;
    m_channel = c;
    chkChanEnab->setChecked(v.monitored);
    chkChanLog->setChecked(v.includeInLog);

    txtMeterLabel->setText(v.meterLabel);
    txtMeterUnitLabel->setText(v.meterUnits);
    txtMeterMaxScale->setText(v.maxScale);
    txtMeterMinScale->setText(v.minScale);
    txtMeterFormat->setText(v.meterFormat);
    txtLEDs[0]->setText(v.statusLabel);
    txtLEDs[1]->setText(v.statusOnLabel);
    txtLEDs[2]->setText(v.statusOffLabel);
    // Checking one option of the pair clears the other, so the bool alone picks the state of both.
    optStatusPol[v.polarityNormal ? 0 : 1]->setChecked(true);
    // A displayAlarms of -1 leaves whichever option is already checked, matching the "leaves the
    // stored value" case of the values.
    if (v.displayAlarms >= 0)
        optDisplayAlarms[size_t(v.displayAlarms)]->setChecked(true);
    chkAlarmFlashNC->setChecked(v.flashWarning);
    chkAlarmFlashC->setChecked(v.flashCritical);

    chkHighAC->setChecked(v.highCritical);
    chkLowAC->setChecked(v.lowCritical);
    txtHighACrit->setText(v.highCriticalLimit);
    txtLowACrit->setText(v.lowCriticalLimit);
    // m_warning is kept across channels, so the same Upper or Lower alarm stays shown after
    // switching channel.
    showWarning(m_warning);
    chkMtrAudioEnab[0]->setChecked(v.meterCriticalAudio);
    chkMtrAudioEnab[1]->setChecked(v.meterWarningAudio);
    txtMtrAudio[0]->setText(v.meterCriticalSound);
    txtMtrAudio[1]->setText(v.meterWarningSound);

    chkStatusAlarm->setChecked(v.statusAlarm);
    optAlarmType[v.statusCritical ? 0 : 1]->setChecked(true);
    cmbAlarmLvl->setCurrentIndex(v.alarmLevel);
    cmbLEDONCol->setCurrentIndex(v.onColor);
    cmbLEDOFFCol->setCurrentIndex(v.offColor);
    m_statusFix.show(v.statusFix);
    chkStatAudioEnab[0]->setChecked(v.statusCriticalAudio);
    chkStatAudioEnab[1]->setChecked(v.statusWarningAudio);
    txtStatAudio[0]->setText(v.statusCriticalSound);
    txtStatAudio[1]->setText(v.statusWarningSound);

    txtRelayLabel->setText(v.relayLabel);
    txtRaiseRelay->setText(v.raiseLabel);
    txtLowerRelay->setText(v.lowerLabel);
    chkRelayRestrictLower->setChecked(v.restrictLower);
    chkRelayRestrictRaise->setChecked(v.restrictRaise);
    chkRelaysTied->setChecked(v.tied);
    optRaiseRelay[v.raiseLatched ? 0 : 1]->setChecked(true);
    optLowerRelay[v.lowerLatched ? 0 : 1]->setChecked(true);
    txtLatchedRaiseONLabel->setText(v.latchedRaiseOn);
    txtLatchedRaiseOFFLabel->setText(v.latchedRaiseOff);
    txtLatchedLowerONLabel->setText(v.latchedLowerOn);
    txtLatchedLowerOFFLabel->setText(v.latchedLowerOff);
    // The latched relay frames depend on the hardware and the channel, so they are shown or hidden
    // on every fill.
    fraRaiseRelay->setVisible(ChannelPage::showsRaiseRelay(m_hardwareId, c));
    fraLowerRelay->setVisible(ChannelPage::showsLowerRelay(m_hardwareId, c));

    txtStartEmailinglst->setText(v.startEmailing);
    // Cleared before the grid fills, which set and clear the flag themselves.
    m_filling = false;
    fillDialOutRows();
    fillEmailRows();
    captionFixOptions();
    // Run last because setChecked emits no toggled signal when the state does not change, so the
    // enabled states are recomputed explicitly.
    followEnabling();
}

ChannelPageValues ChannelPageWidget::values() const
{
    // Starting from the copy keeps the fields with no control here: the dial-out and e-mail lists
    // and the warning alarm that is not shown.
    ChannelPageValues v = m_values;
    v.monitored = chkChanEnab->isChecked();
    v.includeInLog = chkChanLog->isChecked();
    v.meterLabel = txtMeterLabel->text();
    v.meterUnits = txtMeterUnitLabel->text();
    v.maxScale = txtMeterMaxScale->text();
    v.minScale = txtMeterMinScale->text();
    v.meterFormat = txtMeterFormat->text();
    v.statusLabel = txtLEDs[0]->text();
    v.statusOnLabel = txtLEDs[1]->text();
    v.statusOffLabel = txtLEDs[2]->text();
    v.polarityNormal = optStatusPol[0]->isChecked();
    // If no option is checked, displayAlarms keeps the copied value; e.g. after loading -1 with
    // none ever checked it stays -1 and the stored value is left alone.
    for (int i = 0; i < 3; ++i) {
        if (optDisplayAlarms[size_t(i)]->isChecked())
            v.displayAlarms = i;
    }
    v.flashWarning = chkAlarmFlashNC->isChecked();
    v.flashCritical = chkAlarmFlashC->isChecked();

    v.highCritical = chkHighAC->isChecked();
    v.lowCritical = chkLowAC->isChecked();
    v.highCriticalLimit = txtHighACrit->text();
    v.lowCriticalLimit = txtLowACrit->text();
    // Only the shown warning is read from the controls; the other one is the one last saved by
    // keepWarning or loaded by setValues.
    v.warnings[size_t(m_warning)] = {chkSelectedNCA->isChecked(), txtNCAlarmVal->text(), m_meterFix.values()};
    v.meterCriticalAudio = chkMtrAudioEnab[0]->isChecked();
    v.meterWarningAudio = chkMtrAudioEnab[1]->isChecked();
    v.meterCriticalSound = txtMtrAudio[0]->text();
    v.meterWarningSound = txtMtrAudio[1]->text();

    v.statusAlarm = chkStatusAlarm->isChecked();
    v.statusCritical = optAlarmType[0]->isChecked();
    v.alarmLevel = cmbAlarmLvl->currentIndex();
    v.onColor = cmbLEDONCol->currentIndex();
    v.offColor = cmbLEDOFFCol->currentIndex();
    v.statusFix = m_statusFix.values();
    v.statusCriticalAudio = chkStatAudioEnab[0]->isChecked();
    v.statusWarningAudio = chkStatAudioEnab[1]->isChecked();
    v.statusCriticalSound = txtStatAudio[0]->text();
    v.statusWarningSound = txtStatAudio[1]->text();

    v.relayLabel = txtRelayLabel->text();
    v.raiseLabel = txtRaiseRelay->text();
    v.lowerLabel = txtLowerRelay->text();
    v.restrictLower = chkRelayRestrictLower->isChecked();
    v.restrictRaise = chkRelayRestrictRaise->isChecked();
    v.tied = chkRelaysTied->isChecked();
    v.raiseLatched = optRaiseRelay[0]->isChecked();
    v.lowerLatched = optLowerRelay[0]->isChecked();
    v.latchedRaiseOn = txtLatchedRaiseONLabel->text();
    v.latchedRaiseOff = txtLatchedRaiseOFFLabel->text();
    v.latchedLowerOn = txtLatchedLowerONLabel->text();
    v.latchedLowerOff = txtLatchedLowerOFFLabel->text();
    v.startEmailing = txtStartEmailinglst->text();
    return v;
}

int ChannelPageWidget::relayProtect() const
{
    // The protect key is held outside ChannelPageValues with its own accessors; an unselected list
    // reads as key 0.
    return std::max(0, cmbRelayProtect->currentIndex());
}

void ChannelPageWidget::setRelayProtect(int key)
{
    cmbRelayProtect->setCurrentIndex(key);
}

void ChannelPageWidget::keepWarning()
{
    // Saves the shown warning alarm, with its auto-fix controls, into m_values so showWarning can
    // later load it back.
    m_values.warnings[size_t(m_warning)] = {chkSelectedNCA->isChecked(), txtNCAlarmVal->text(), m_meterFix.values()};
}

// `selection` must be 0 or 1, since it indexes the two-entry warnings array unchecked.
void ChannelPageWidget::showWarning(int selection)
{
    m_warning = selection;
    // Keeps the list in step when called from setValues; when called from the list itself the
    // index is already set.
    cmbAlarmNCList->setCurrentIndex(selection);
    const QString which = selection == ChannelPageValues::HighWarning ? QStringLiteral("Upper") : QStringLiteral("Lower");
    chkSelectedNCA->setText(which + QStringLiteral(" alarm enabled"));
    lblNCAlarmVal->setText(which + QStringLiteral(" alarm limit:"));
    const WarningAlarmValues &w = m_values.warnings[size_t(selection)];
    chkSelectedNCA->setChecked(w.enabled);
    txtNCAlarmVal->setText(w.limit);
    // show also refreshes the dependents' enabled state for the newly loaded enable box.
    m_meterFix.show(w.fix);
}

void ChannelPageWidget::captionFixOptions()
{
    // Captions come from the site, so without one the options keep their current text.
    if (!m_site)
        return;
    // An empty or unselected list counts as relay channel 0.
    const auto meter = ChannelPage::meterFixCaptions(*m_site, std::max(0, m_meterFix.channel->currentIndex()));
    const auto status = ChannelPage::statusFixCaptions(*m_site, std::max(0, m_statusFix.channel->currentIndex()));
    for (size_t i = 0; i < 2; ++i) {
        m_meterFix.option[i]->setText(meter[i]);
        m_statusFix.option[i]->setText(status[i]);
    }
}

void ChannelPageWidget::followEnabling()
{
    const bool status = chkStatusAlarm->isChecked();
    fraAlarmProperties->setEnabled(status);
    // The latched ON/OFF boxes and captions follow the Latched option of their own relay.
    for (QWidget *w : m_raiseLatchedLabels)
        w->setEnabled(optRaiseRelay[0]->isChecked());
    for (QWidget *w : m_lowerLatchedLabels)
        w->setEnabled(optLowerRelay[0]->isChecked());
    m_meterFix.followEnable();
    m_statusFix.followEnable();
}

void ChannelPageWidget::fillDialOutRows()
{
    // Cleared first, so a page without a site shows an empty grid rather than the previous
    // channel's rows.
    lstChanPHNums->clear();
    if (!m_site)
        return;
    for (int r = 0; r < m_values.dialOut.rowCount(); ++r) {
        // Each row is resolved against the site's images, giving memory number, phone and name.
        const DialOutList::Row row = m_values.dialOut.row(m_site->seeprom, m_site->record, r);
        lstChanPHNums->addTopLevelItem(new QTreeWidgetItem({QString::number(row.memory), row.phone, row.name}));
    }
}

void ChannelPageWidget::fillEmailRows()
{
    // clear() deletes the grid's items, so the in-place list is hidden and m_eventItem dropped
    // first to keep it from pointing at a deleted row.
    cmbEmailEvent->hide();
    m_eventItem = nullptr;
    // Guards the itemChanged handler while the rows are added.
    m_filling = true;
    lstChanEmails->clear();
    if (m_site) {
        const SiteSMTPInfo &smtp = m_site->record.SMTPInfo;
        for (int r = 0; r < m_values.emails.rowCount(); ++r) {
            const EmailList::Row &row = m_values.emails.rows().at(r);
            auto *item = new QTreeWidgetItem(
                {row.interval, m_values.emails.address(smtp, r), m_values.emails.timeText(smtp, r), row.event});
            // Needed for editItem on the Interval cell to work; NoEditTriggers still stops editing
            // from starting any other way.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            lstChanEmails->addTopLevelItem(item);
        }
    }
    m_filling = false;
}

void ChannelPageWidget::dialOutMenu(const QPoint &pos)
{
    if (!m_site)
        return;
    // A right-click on a row also makes it current, so Remove acts on the row clicked.
    QTreeWidgetItem *hit = lstChanPHNums->itemAt(pos);
    if (hit)
        lstChanPHNums->setCurrentItem(hit);
    // A click on empty space adds a new row (selected -1); a click on a row updates that row.
    const bool addNew = hit == nullptr;
    const int selected = addNew ? -1 : lstChanPHNums->indexOfTopLevelItem(hit);
    QMenu menu;
    QMenu *add = menu.addMenu(QStringLiteral("Add/Update"));
    // Updating a row is always offered; adding is offered only while the list allows more rows.
    add->setEnabled(m_values.dialOut.mayAdd() || !addNew);
    for (const ListMenuItem &item : m_values.dialOut.menu(m_site->seeprom)) {
        QAction *action = add->addAction(item.caption);
        action->setEnabled(item.enabled);
        // The menu is run modally below, so these actions fire before the function returns; item
        // is captured by value because the list from menu() does not outlive the loop.
        connect(action, &QAction::triggered, this, [this, item, selected, addNew] {
            // The grid is redrawn only when choose reports that the list changed.
            if (m_values.dialOut.choose(item.index, selected, addNew))
                fillDialOutRows();
        });
    }
    QAction *remove = menu.addAction(QStringLiteral("Remove"));
    // Needs a current row, which after a click on empty space may still be a row chosen earlier.
    remove->setEnabled(m_values.dialOut.mayRemove() && lstChanPHNums->currentItem());
    connect(remove, &QAction::triggered, this, [this] {
        m_values.dialOut.remove(lstChanPHNums->indexOfTopLevelItem(lstChanPHNums->currentItem()));
        fillDialOutRows();
    });
    menu.exec(lstChanPHNums->viewport()->mapToGlobal(pos));
}

void ChannelPageWidget::emailMenu(const QPoint &pos)
{
    if (!m_site)
        return;
    // Works like dialOutMenu, with the master e-mail list as the source of the entries.
    QTreeWidgetItem *hit = lstChanEmails->itemAt(pos);
    if (hit)
        lstChanEmails->setCurrentItem(hit);
    const bool addNew = hit == nullptr;
    const int selected = addNew ? -1 : lstChanEmails->indexOfTopLevelItem(hit);
    QMenu menu;
    QMenu *add = menu.addMenu(QStringLiteral("Add/Update"));
    add->setEnabled(m_values.emails.mayAdd() || !addNew);
    for (const ListMenuItem &item : m_values.emails.menu(m_site->record.SMTPInfo)) {
        QAction *action = add->addAction(item.caption);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, item, selected, addNew] {
            // A master entry with no name cannot be put in the list, so the master list editor is
            // asked for instead.
            if (m_site->record.SMTPInfo.masterEntry(item.index).name.isEmpty()) {
                emit editMasterEmails();
                return;
            }
            if (m_values.emails.choose(item.index, selected, addNew))
                fillEmailRows();
        });
    }
    QAction *remove = menu.addAction(QStringLiteral("Remove"));
    remove->setEnabled(m_values.emails.mayRemove() && lstChanEmails->currentItem());
    connect(remove, &QAction::triggered, this, [this] {
        m_values.emails.remove(lstChanEmails->indexOfTopLevelItem(lstChanEmails->currentItem()));
        fillEmailRows();
    });
    menu.exec(lstChanEmails->viewport()->mapToGlobal(pos));
}

void ChannelPageWidget::emailCellClicked(QTreeWidgetItem *item, int column)
{
    // Column 3 (Event) is edited through the shared list laid over the cell.
    if (column == 3) {
        m_eventItem = item;
        const int index = cmbEmailEvent->findText(item->text(3));
        // Event text the list does not hold shows the first entry.
        cmbEmailEvent->setCurrentIndex(index >= 0 ? index : 0);
        QRect cell = lstChanEmails->visualItemRect(item);
        // The item rectangle spans the whole row, so it is cut to the Event column's position and
        // width, then grown by 2 pixels above and below.
        cell.setLeft(lstChanEmails->header()->sectionViewportPosition(3));
        cell.setWidth(lstChanEmails->header()->sectionSize(3));
        cmbEmailEvent->setGeometry(cell.adjusted(0, -2, 0, 2));
        cmbEmailEvent->show();
        // Focus is needed so that a later loss of focus reaches EventListFilter and closes the
        // list.
        cmbEmailEvent->setFocus();
        return;
    }
    cmbEmailEvent->hide();
    // Column 0 opens the typed Interval editor; other columns only hide the event list.
    if (column == 0)
        lstChanEmails->editItem(item, 0);
}

void ChannelPageWidget::closeEventList()
{
    // Activating an entry and the loss of focus that follows both call this, and the check makes
    // the second call do nothing.
    if (!cmbEmailEvent->isVisible())
        return;
    cmbEmailEvent->hide();
    if (!m_eventItem)
        return;
    const int row = lstChanEmails->indexOfTopLevelItem(m_eventItem);
    // Every way of closing, Escape included, stores the list's current text into both m_values and
    // the cell.
    m_values.emails.setEvent(row, cmbEmailEvent->currentText());
    m_eventItem->setText(3, cmbEmailEvent->currentText());
    m_eventItem = nullptr;
}
