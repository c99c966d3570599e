#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

class Program;
class QLabel;

// The common body of the instruments: a widget that draws into its own persistent image only
// when something it shows changed, never while drawing is paused, a popup menu is open or the
// instrument is hidden, and that shows a balloon with a title and text on a left press.
class InstrumentSurface : public QWidget
{
    Q_OBJECT
public:
    explicit InstrumentSurface(Program &program, QWidget *parent = nullptr);

    // The drawing as it stands (what the screen shows under the child controls).
    const QImage &image() const { return m_image; }
    // How often the drawing was redone; lets callers see that an unchanged value costs nothing.
    int paintCount() const { return m_paints; }
    bool flashTimerActive() const { return m_flash.isActive(); }
    // Stops drawing while the instrument's tab is hidden; turning it on again redraws.
    void setDrawEnable(bool on);
    bool drawEnable() const { return m_drawEnable; }
    // Redraws now, when drawing is allowed.
    void refresh();
    // The flash timer's tick: one repaint.
    void flashTick() { refresh(); }

    QString balloonTitle() const { return m_balloonTitle; }
    QString balloonText() const { return m_balloonText; }
    bool balloonShown() const { return m_balloonShown; }

signals:
    // A right click on the control (the site panel opens the matching editor page).
    void RightClick();
    // A double click (the site panel opens the channel's meter window).
    void DoubleClick();

protected:
    // Sets a shown value and redraws only when it changed.
    template<typename T>
    void change(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        refresh();
    }
    // Draws the whole picture into `image`; the display state advances here.
    virtual void draw(QImage &image) = 0;
    // Places the child controls for the current size.
    virtual void arrange() = 0;
    virtual QString tooltipTitle() const = 0;
    virtual QString tooltipBody() const = 0;

    Program &program() const { return m_program; }
    void setFlashing(bool on);
    // Makes `child` raise the balloon on a left press and hide it on moves, as the body does.
    void watchForBalloon(QWidget *child);
    // A small alarm indicator (120 twips), showing "off" until the instrument sets it.
    QLabel *newIndicator(const QString &tip);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBalloon(const QPoint &globalPos);
    void hideBalloon();

    Program &m_program;
    QImage m_image;
    QTimer m_flash;
    QTimer m_tmrTTCtrl;
    bool m_drawEnable = true;
    bool m_laidOut = false;
    int m_paints = 0;
    QString m_balloonTitle;
    QString m_balloonText;
    bool m_balloonShown = false;
};
