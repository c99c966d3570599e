#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls of the configuration dialog, each named as the rest of the program refers to it.
namespace ConfigWidgets {

QCheckBox *check(const QString &name, const QString &caption);
QRadioButton *option(const QString &name, const QString &caption);
QLineEdit *textBox(const QString &name, int maxLength = 0);
// A box for a number: other keys are refused as they are typed, with a tip that names the box
// by `caption` (the label beside it, which may change with the page's choices).
QLineEdit *numberBox(const QString &name, const std::function<QString()> &caption);
QComboBox *list(const QString &name, const QStringList &entries = {});
QPushButton *button(const QString &name, const QString &caption);
QGroupBox *frame(const QString &caption, QLayout *layout);
QWidget *page(QLayout *layout);

} // namespace ConfigWidgets
