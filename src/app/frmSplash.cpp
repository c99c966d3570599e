/*
 * Builds the frameless, always-on-top splash window: a pale blue background, the program title in
 * large bold type with the version below, centred vertically by stretches, and the window placed
 * in the middle of the primary screen.
 */
#include "frmSplash.h"

#include "Program.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Without autofill, the palette's Window colour would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xD0, 0xE0, 0xFF));
    setPalette(colours);

    auto *name = new QLabel(QString::fromLatin1(Program::Title), this);
    QFont big(QStringLiteral("Arial"), 24, QFont::Bold);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("Version %1.%2.%3").arg(Program::versionMajor()).arg(Program::versionMinor()).arg(Program::versionRevision()), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(name);
    column->addWidget(version);
    column->addStretch();
    resize(420, 220);
    // rect() is only meaningful after the resize above. Centring uses the available area, which
    // leaves out panels; with no primary screen the window stays where it was created.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
