#pragma once

#include <QWidget>

// Shown while the sites and the workspace load: the product name and version, above every
// other window.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
};
