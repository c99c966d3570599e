/*
 * Makes the dialog's controls without a parent, sets each one's objectName, and returns it. frame
 * and page wrap a layout in a group box or a plain widget, which takes the layout over.
 */
#include "ConfigWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace ConfigWidgets {

QCheckBox *check(const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QRadioButton *option(const QString &name, const QString &caption)
{
    auto *o = new QRadioButton(caption);
    o->setObjectName(name);
    return o;
}

QLineEdit *textBox(const QString &name, int maxLength)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    // A maxLength of zero or less keeps the line edit's own limit.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QLineEdit *numberBox(const QString &name, const std::function<QString()> &caption)
{
    auto *box = textBox(name);
    // Accepts an optional sign, digits with an optional point or a fraction starting with a point,
    // an optional exponent, and spaces around them, e.g. " -12.5e3 ". Keys that cannot lead to a
    // match are refused, and inputRejected is emitted.
    static const QRegularExpression number(QStringLiteral(R"(\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*)"));
    box->setValidator(new QRegularExpressionValidator(number, box));
    // caption is called each time the tip shows, so it uses the box's current label. The tip
    // appears just below the box.
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, caption] {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                           caption() + QStringLiteral(" takes a number, such as 12.5"), box);
    });
    return box;
}

QComboBox *list(const QString &name, const QStringList &entries)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItems(entries);
    return box;
}

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

QGroupBox *frame(const QString &caption, QLayout *layout)
{
    auto *g = new QGroupBox(caption);
    g->setLayout(layout);
    return g;
}

QWidget *page(QLayout *layout)
{
    auto *w = new QWidget;
    w->setLayout(layout);
    return w;
}

} // namespace ConfigWidgets
