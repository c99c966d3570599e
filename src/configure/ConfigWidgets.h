#pragma once

#include <QString>
#include <QStringList>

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
QComboBox *list(const QString &name, const QStringList &entries = {});
QPushButton *button(const QString &name, const QString &caption);
QGroupBox *frame(const QString &caption, QLayout *layout);
QWidget *page(QLayout *layout);

} // namespace ConfigWidgets
