#pragma once

#include "InputRules.h"

#include <QLineEdit>
#include <functional>

// A text box of the configuration dialog that applies its input rule when it is left or Enter
// is pressed: the box shows the rule's text, and a refused entry beeps and is selected.
class RuleBox : public QLineEdit
{
    Q_OBJECT
public:
    using Rule = std::function<InputRules::Fixed(const QString &)>;

    RuleBox(const QString &objectName, Rule rule, QWidget *parent = nullptr);

    void applyRule();

signals:
    void ruleApplied();

private:
    Rule m_rule;
};
