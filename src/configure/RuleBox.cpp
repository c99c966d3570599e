/*
 * Runs the box's rule on each finished edit, replaces the text only when the rule changed it,
 * beeps and selects a refused entry, then emits ruleApplied.
 */
#include "RuleBox.h"

#include <QApplication>

RuleBox::RuleBox(const QString &objectName, Rule rule, QWidget *parent) : QLineEdit(parent), m_rule(std::move(rule))
{
    setObjectName(objectName);
    connect(this, &QLineEdit::editingFinished, this, &RuleBox::applyRule);
}

void RuleBox::applyRule()
{
    const InputRules::Fixed fixed = m_rule(text());
    if (fixed.text != text())
        setText(fixed.text);
    if (fixed.beep) {
        QApplication::beep();
        selectAll();
    }
    emit ruleApplied();
}
