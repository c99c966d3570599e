#include "TestRegistry.h"
#include "modGdiDrawing.h"

#include <QTest>

// The pixel routines, checked value by value against the blending rules.
class GdiDrawingTest : public QObject
{
    Q_OBJECT

private slots:
    void wuLineBlendsBothNeighbours()
    {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::white);
        modGdiDrawing::DrawAntialiasedLine(img, QPoint(10, 5), QPoint(0, 0), Rgb{0, 0, 0}, 1);
        // Half way between rows: both share the colour evenly.
        QCOMPARE(img.pixelColor(1, 0), QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(1, 1), QColor(128, 128, 128));
        // On a row: that pixel takes the colour, the one below keeps its own.
        QCOMPARE(img.pixelColor(2, 1), QColor(0, 0, 0));
        QCOMPARE(img.pixelColor(2, 2), QColor(255, 255, 255));
        QCOMPARE(img.pixelColor(10, 5), QColor(0, 0, 0));

        // Steep lines walk along y.
        img.fill(Qt::white);
        modGdiDrawing::DrawAntialiasedLine(img, QPoint(0, 0), QPoint(2, 10), Rgb{0, 0, 0}, 1);
        QCOMPARE(img.pixelColor(1, 5), QColor(0, 0, 0));
        QCOMPARE(img.pixelColor(2, 5), QColor(255, 255, 255));
        QCOMPARE(img.pixelColor(0, 2), QColor(102, 102, 102)); // x = 0.4: 40 % of the white stays

        // Wider lines fill the rows between the two blended edges with the plain colour.
        img.fill(Qt::white);
        modGdiDrawing::DrawAntialiasedLine(img, QPoint(0, 5), QPoint(10, 5), Rgb{10, 20, 30}, 3);
        for (int y : {4, 5, 6})
            QCOMPARE(img.pixelColor(3, y), QColor(10, 20, 30));
        QCOMPARE(img.pixelColor(3, 7), QColor(255, 255, 255));
        QCOMPARE(img.pixelColor(3, 3), QColor(255, 255, 255));

        // Equal ends and ends off the image draw nothing and do not fault.
        const QImage before = img;
        modGdiDrawing::DrawAntialiasedLine(img, QPoint(3, 3), QPoint(3, 3), Rgb{0, 0, 0}, 1);
        QCOMPARE(img, before);
        modGdiDrawing::DrawAntialiasedLine(img, QPoint(-50, -40), QPoint(100, 90), Rgb{0, 0, 0}, 2);
    }

    void radialGradientOverTheRegionOnly()
    {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainterPath circle;
        circle.addEllipse(QPointF(20, 20), 10, 10);
        modGdiDrawing::FillRadialGradient(img, circle, 20, 20, 10, Rgb{200, 0, 0}, Rgb{0, 0, 200});
        QCOMPARE(img.pixelColor(20, 20), QColor(200, 0, 0));
        QCOMPARE(img.pixelColor(25, 20), QColor(100, 0, 100));
        QCOMPARE(img.pixelColor(20, 29), QColor(20, 0, 180));
        QCOMPARE(img.pixelColor(2, 2), QColor(255, 255, 255));
        QCOMPARE(img.pixelColor(31, 20), QColor(255, 255, 255));

        // Beyond the radius the outer colour holds; an empty region changes nothing.
        img.fill(Qt::white);
        modGdiDrawing::FillRadialGradient(img, circle, 10, 10, 5, Rgb{200, 0, 0}, Rgb{0, 0, 200});
        QCOMPARE(img.pixelColor(25, 25), QColor(0, 0, 200));
        const QImage before = img;
        modGdiDrawing::FillRadialGradient(img, QPainterPath(), 10, 10, 5, Rgb{200, 0, 0}, Rgb{0, 0, 200});
        QCOMPARE(img, before);
    }
};

KORVO_TEST(GdiDrawingTest)
#include "tst_gdidrawing.moc"
