#pragma once

#include "InstrumentSurface.h"

#include <QStringList>
#include <array>

class QLabel;

// One status input as a coloured lamp with a caption, the ON or OFF label and three small
// indicators (polarity, warning alarm, critical alarm). Every write compares first.
class LEDs : public InstrumentSurface
{
    Q_OBJECT
public:
    explicit LEDs(Program &program, QWidget *parent = nullptr);

    bool LEDStatus() const { return m_status; }
    void setLEDStatus(bool v);
    QString LEDCaption() const { return m_caption; }
    void setLEDCaption(const QString &v);
    QString ONLabel() const { return m_onLabel; }
    void setONLabel(const QString &v) { change(m_onLabel, v); }
    QString OFFLabel() const { return m_offLabel; }
    void setOFFLabel(const QString &v) { change(m_offLabel, v); }
    int ONColor() const { return m_onColour; }
    int OFFColor() const { return m_offColour; }
    // False for an index outside 0 to 9; the lamp keeps its pictures.
    bool setONColor(int index);
    bool setOFFColor(int index);
    void setOnline(bool v) { change(m_online, v); }
    bool online() const { return m_online; }
    int ledActiveAlarm() const { return m_active; }
    void setLedActiveAlarm(int v) { change(m_active, v); }
    int ledTriggerAlarm() const { return m_trigger; }
    void setLedTriggerAlarm(int v) { change(m_trigger, v); }
    int LEDAlarmState() const { return m_alarmOnState; }
    void setLEDAlarmState(int v) { m_alarmOnState = v; }
    void setLEDAlarms(quint8 alarmEnables, int varAlarmOnState, bool varFlashC, bool varFlashNC);
    // alS: polarity inverted, warning-type and critical-type status alarm enabled.
    void DisplayInfo(const std::array<bool, 3> &alS, const QStringList &alAF, const QString &TTtext);

    int displayState() const { return m_state; }
    // The colour index of the picture the lamp shows now.
    int shownLamp() const { return m_status ? m_onColour : m_offColour; }
    const QLabel &lamp() const { return *m_imgLed; }
    const QLabel &indicator(int i) const { return *m_imgAlarms.at(size_t(i)); }
    int captionHeight() const { return m_captionHeight; }


protected:
    void draw(QImage &image) override;
    void arrange() override;
    QString tooltipTitle() const override { return m_caption; }
    QString tooltipBody() const override { return m_tooltip; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLamp();

    bool m_status = false;
    QString m_caption = QStringLiteral("Status");
    QString m_fontFace = QStringLiteral("Arial");
    QString m_onLabel = QStringLiteral("ON");
    QString m_offLabel = QStringLiteral("OFF");
    int m_onColour = 4;
    int m_offColour = 6;
    bool m_online = false;
    int m_active = 255;
    int m_trigger = 255;
    int m_alarmOnState = 0;
    quint8 m_alarmEnables = 128;
    bool m_flashC = true;
    bool m_flashNC = true;
    int m_state = 0;
    int m_captionHeight = 0;
    QString m_tooltip;
    QLabel *m_imgLed;
    std::array<QLabel *, 3> m_imgAlarms{};
};
