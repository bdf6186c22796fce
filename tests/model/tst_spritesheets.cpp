// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/spritesheets.h"
#include "servermode.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

namespace {

// The item as a painter scaled by mazeScale draws it, on a transparent
// picture of the device pixel ratio, as a view does on such a screen.
QImage paintAt(PixmapItem &item, int devicePixelRatio, int mazeScale)
{
    const QSize size = item.boundingRect().size().toSize() * devicePixelRatio * mazeScale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(mazeScale, mazeScale);
    QStyleOptionGraphicsItem option;
    item.paint(&painter, &option);
    return image;
}

// The frame of the resource sheet, every coordinate times the zoom.
QImage frameOf(const QString &resource, const QRect &frame, int zoom)
{
    const QRect zoomed(frame.topLeft() * zoom, frame.size() * zoom);
    return QImage(resource).copy(zoomed).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The scene's pictures are drawn from the sheet whose cells have as many
// pixels as the screen shows a cell on.
class TestSpriteSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoomFitsTheScreen_data();
    void zoomFitsTheScreen();
    void itemsAreDrawnFromTheFittingSheet_data();
    void itemsAreDrawnFromTheFittingSheet();
};

void TestSpriteSheets::initTestCase()
{
    serverMode = false;
}

void TestSpriteSheets::zoomFitsTheScreen_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<qreal>("mazeScale");
    QTest::addColumn<int>("zoom");
    QTest::newRow("maze shown smaller") << 1.0 << 0.6 << 1;
    QTest::newRow("one pixel a pixel") << 1.0 << 1.0 << 1;
    QTest::newRow("rounding error above 1") << 1.0 << 1.005 << 1;
    QTest::newRow("a little larger") << 1.0 << 1.2 << 2;
    QTest::newRow("200 % scaling, maze at 1") << 2.0 << 1.0 << 2;
    QTest::newRow("1920 x 1080, maze at 3") << 1.0 << 3.0 << 4;
    QTest::newRow("125 % scaling, maze at 3") << 1.25 << 3.0 << 4;
    QTest::newRow("200 % scaling, maze at 2") << 2.0 << 2.0 << 4;
    QTest::newRow("3840 x 2160, maze at 6") << 1.0 << 6.0 << 8;
    QTest::newRow("3840 x 2160 at 200 %, maze at 3") << 2.0 << 3.0 << 8;
    QTest::newRow("beyond the largest sheet") << 2.0 << 6.0 << SpriteSheets::MaxZoom;
}

void TestSpriteSheets::zoomFitsTheScreen()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(qreal, mazeScale);
    QFETCH(int, zoom);
    QCOMPARE(SpriteSheets::zoomFor(devicePixelRatio, mazeScale), zoom);
}

void TestSpriteSheets::itemsAreDrawnFromTheFittingSheet_data()
{
    QTest::addColumn<int>("devicePixelRatio");
    QTest::addColumn<int>("mazeScale");
    QTest::addColumn<int>("zoom");
    QTest::newRow("16 px cells") << 1 << 1 << 1;
    QTest::newRow("32 px cells") << 1 << 2 << 2;
    QTest::newRow("32 px cells at 200 %") << 2 << 1 << 2;
    QTest::newRow("64 px cells") << 1 << 4 << 4;
    QTest::newRow("64 px cells at 200 %") << 2 << 2 << 4;
    QTest::newRow("128 px cells") << 1 << 8 << 8;
    QTest::newRow("128 px cells at 200 %") << 2 << 4 << 8;
}

// Drawn on exactly its sheet's pixels, an item shows them unchanged: the
// frame it names, from the sheet of that zoom.
void TestSpriteSheets::itemsAreDrawnFromTheFittingSheet()
{
    QFETCH(int, devicePixelRatio);
    QFETCH(int, mazeScale);
    QFETCH(int, zoom);
    const QString suffix = zoom == 1 ? QString() : QStringLiteral("-x%1").arg(zoom);

    // Compared pixel by pixel, whatever ratio the pictures claim.
    const auto pixels = [](QImage image) {
        image.setDevicePixelRatio(1);
        return image;
    };
    Block block(Color::Blue, 5);
    QCOMPARE(pixels(paintAt(block, devicePixelRatio, mazeScale)),
             frameOf(QStringLiteral(":/block2") + suffix, QRect(100, 0, 16, 16), zoom));

    BonusPoint bonus(2);
    QCOMPARE(pixels(paintAt(bonus, devicePixelRatio, mazeScale)),
             frameOf(QStringLiteral(":/bonuspoints") + suffix, QRect(42, 2, 16, 16), zoom));
}

QTEST_MAIN(TestSpriteSheets)
#include "tst_spritesheets.moc"
