#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

// Pictures found by key, like the image lists of the main window. The pictures are drawn by
// the program itself, so no art files ship with it.
class ImageList
{
public:
    // imgLst: the toolbar pictures ("new", "load", ..., "connect", "disconnect", ..., "exit").
    static ImageList toolbar();
    // imgStatus: "green", "yellow", "red", "black" lamps and "lt" (no light).
    static ImageList status();
    // The program's own icon: a meter dial.
    static QPixmap programIcon(int size);

    QPixmap image(const QString &key) const { return m_images.value(key); }

private:
    QHash<QString, QPixmap> m_images;
};
