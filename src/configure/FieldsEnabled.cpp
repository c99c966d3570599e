#include "FieldsEnabled.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

constexpr const char *TagProperty = "Tag";
constexpr const char *DisabledProperty = "FieldsDisabled";

bool isField(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

} // namespace

void FieldsEnabled(QWidget *form, bool enable, bool hourglass)
{
    if (!enable && hourglass)
        form->setCursor(Qt::WaitCursor);
    else
        form->unsetCursor();
    // A second disabling in a row must not take the first one's work for the operator's choice.
    if (!enable && form->property(DisabledProperty).toBool())
        return;
    form->setProperty(DisabledProperty, !enable);
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // Parts of a compound control (the line edit of a combo box) follow their owner.
        if (!isField(w) || (w->parentWidget() && isField(w->parentWidget())))
            continue;
        if (!enable) {
            // Only a control disabled on its own stays disabled: one greyed merely because a
            // control around it was disabled earlier in this loop (an editor inside a list's
            // viewport) must come back with it.
            w->setProperty(TagProperty, w->testAttribute(Qt::WA_ForceDisabled) ? QStringLiteral("no") : QString());
            w->setEnabled(false);
        } else {
            w->setEnabled(w->property(TagProperty).toString() != QLatin1String("no"));
        }
    }
}
