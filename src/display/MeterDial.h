/*
 * Declares the needle gauge widget of one analog channel. Its property getters and setters mirror
 * that channel's settings, setAllFields and setCalibrationFields apply several settings at once,
 * and read-only accessors expose the layout, the scale and the child labels. The scale ends, alarm
 * bounds, display mode and alarm enables live in one DialScale, which drawing and layout both
 * read.
 */
#pragma once

#include "DialLayout.h"
#include "DialScale.h"
#include "InstrumentSurface.h"

#include <QStringList>
#include <array>

// A forward declaration is enough here because the labels are held only through pointers and
// references.
class QLabel;

// One analog channel as a 120-degree needle gauge with alarm bands, caption, unit, scale ends,
// four alarm-enable indicators and a digital read-out. Every write compares first and repaints
// only on a change.
class MeterDial : public InstrumentSurface
{
    Q_OBJECT
public:
    explicit MeterDial(Program &program, QWidget *parent = nullptr);

    float MeterValue() const { return m_value; }
    void setMeterValue(float v) { change(m_value, v); }
    float MeterMIN() const { return m_scale.min; }
    // Stores any value but repaints only when the new bottom lies below the top.
    void setMeterMIN(float v);
    float MeterMAX() const { return m_scale.max; }
    // Stores any value but repaints only when the new top lies above the bottom.
    void setMeterMAX(float v);
    float MeterWarningLow() const { return m_scale.warningLow; }
    void setMeterWarningLow(float v) { change(m_scale.warningLow, v); }
    float MeterWarningHigh() const { return m_scale.warningHigh; }
    void setMeterWarningHigh(float v) { change(m_scale.warningHigh, v); }
    float MeterCriticalLow() const { return m_scale.criticalLow; }
    void setMeterCriticalLow(float v) { change(m_scale.criticalLow, v); }
    float MeterCriticalHigh() const { return m_scale.criticalHigh; }
    void setMeterCriticalHigh(float v) { change(m_scale.criticalHigh, v); }
    QString MeterCaption() const { return m_caption; }
    void setMeterCaption(const QString &v) { change(m_caption, v); }
    QString MeterUnitLabel() const { return m_unit; }
    void setMeterUnitLabel(const QString &v) { change(m_unit, v); }
    // The format has no setter of its own; only setAllFields changes it.
    QString MeterFormat() const { return m_format; }
    int mtrActiveAlarm() const { return m_active; }
    void setMtrActiveAlarm(int v) { change(m_active, v); }
    int mtrTriggerAlarm() const { return m_trigger; }
    void setMtrTriggerAlarm(int v) { change(m_trigger, v); }
    void setOnline(bool v) { change(m_online, v); }
    bool online() const { return m_online; }
    int alarmEnables() const { return m_scale.alarmEnables; }
    int inMeterDisplay() const { return m_scale.displayMode; }
    int displayState() const { return m_state; }
    quint8 mtrUnitIndexVal() const { return m_unitIndex; }
    quint8 mtrModeVal() const { return m_mode; }
    quint8 mtrMultChannelVal() const { return m_multChannel; }

    // Applies a whole configuration with at most one repaint; the scale ends are taken only as a
    // pair, and only when max is above min.
    void setAllFields(const QString &mtrLabelVal, const QString &mtrUnitLabelVal, quint8 mtrUnitIndexVal,
                      quint8 mtrModeVal, quint8 mtrMultChannelVal, float minScaleVal, float maxScaleVal,
                      float lowACVal, float highACVal, float lowANCVal, float highANCVal, int inMeterDisplay,
                      bool FlashC, bool FlashNC, const QString &MeterFormat, quint8 alarmEnables);
    // Stores the unit, unit index, mode and channel without a comparison and without a repaint.
    void setCalibrationFields(const QString &mtrUnitLabelVal, quint8 mtrUnitIndexVal, quint8 mtrModeVal,
                              quint8 mtrMultChannelVal);
    // alS: low warning, high warning, low critical, high critical enabled; alAF is not shown here.
    void DisplayInfo(const std::array<bool, 4> &alS, const QStringList &alAF, const QString &TTtext);

    // This is the text the read-out label shows: the current value in m_format, together with the
    // unit label.
    QString readoutText() const;
    const QLabel &readout() const { return *m_lblDigital; }
    const QLabel &indicator(int i) const { return *m_imgAlarms.at(size_t(i)); }
    // Holds whatever the last arrange computed; both draw and the label placement read it.
    const DialLayout &layoutInfo() const { return m_layout; }
    const DialScale &scale() const { return m_scale; }


protected:
    void draw(QImage &image) override;
    void arrange() override;
    QString tooltipTitle() const override { return m_caption; }
    QString tooltipBody() const override { return m_tooltip; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Steps m_state and the flashing from the alarm fields; draw calls it first.
    void updateState();
    void drawScale(QPainter &p);
    void drawEndLabels(QPainter &p);
    // Ends the painter to write pixels into the image directly, then begins it again on the same
    // image.
    void drawNeedle(QImage &image, QPainter &p);
    void updateReadout();

    DialScale m_scale;
    DialLayout m_layout;
    // The needle's value; each draw turns it into an angle through m_scale.
    float m_value = 0;
    QString m_caption = QStringLiteral("Meter");
    QString m_unit = QStringLiteral("Volts");
    QString m_format = QStringLiteral("#.000");
    quint8 m_unitIndex = 0;
    quint8 m_mode = 0;
    quint8 m_multChannel = 0;
    bool m_flashC = true;
    bool m_flashNC = true;
    bool m_online = false;
    // The active and trigger alarm codes start at 255 and go to DisplayState unchanged.
    int m_active = 255;
    int m_trigger = 255;
    // The last panel state from DisplayState, fed back into the next step.
    int m_state = 0;
    QString m_tooltip;
    // Created with this widget as its parent, so Qt deletes it along with the dial.
    QLabel *m_lblDigital;
    // In the order the header gives for alS: low warning, high warning, low critical, high
    // critical.
    std::array<QLabel *, 4> m_imgAlarms{};
};
