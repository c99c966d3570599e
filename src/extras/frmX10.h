#pragma once

#include <QWidget>

#include <array>

class Program;
class QFrame;
class QLineEdit;
class Relays;
class Site;
class X10Switch;

// "X10 Controller": the sixteen X10 units of one site as relay controls, the upper button
// switching a unit on, the lower one off; a right click edits a unit's captions, kept with the site.
class frmX10 : public QWidget
{
    Q_OBJECT
public:
    frmX10(Program &program, Site &site, QWidget *parent = nullptr);
    ~frmX10() override;

    Site &site() const;
    Relays &unitControl(int unit) const { return *m_controls.at(size_t(unit)); }
    // The caption editor of a unit, as a right click opens it; Save stores what the boxes hold.
    void editCaptions(int unit);
    void saveCaptions();
    QFrame &modifyFrame() const { return *m_modify; }
    QLineEdit &unitCaptionBox() const { return *m_txtUnitCaption; }
    QLineEdit &onCaptionBox() const { return *m_txtONCaption; }
    QLineEdit &offCaptionBox() const { return *m_txtOFFCaption; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildModifyFrame();
    void switchUnit(int unit, int button);
    void applyCaptions(int unit);
    void setButtonsEnabled(int unit, bool enabled);
    void arrange();

    X10Switch *m_switch;
    std::array<Relays *, 16> m_controls{};
    QFrame *m_modify = nullptr;
    QLineEdit *m_txtUnitCaption = nullptr;
    QLineEdit *m_txtONCaption = nullptr;
    QLineEdit *m_txtOFFCaption = nullptr;
    int m_editedUnit = -1;
};
