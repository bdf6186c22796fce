// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/pixmapitem.h"

#include "model/spritesheets.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

PixmapItem::PixmapItem(const QPixmap &pixmap, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , sheet(pixmap)
    , width(pixmap.width())
    , height(pixmap.height())
{
}

PixmapItem::PixmapItem(const QPixmap &pixmap, QGraphicsScene *scene)
    : PixmapItem(pixmap, static_cast<QGraphicsItem *>(nullptr))
{
    scene->addItem(this);
}

PixmapItem::PixmapItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
}

PixmapItem::PixmapItem(const QString &name, QGraphicsScene *scene)
    : PixmapItem(QPixmap(QStringLiteral(":/") + name), scene)
{
}

PixmapItem::PixmapItem(const QString &name, QGraphicsItem *parent)
    : PixmapItem(QPixmap(QStringLiteral(":/") + name), parent)
{
}

const QPixmap &PixmapItem::pixmap() const
{
    return sheet;
}

void PixmapItem::setPixmap(const QPixmap &pixmap)
{
    prepareGeometryChange();
    sheet = pixmap;
    width = pixmap.width();
    height = pixmap.height();
    update();
}

void PixmapItem::setSourceRect(int x, int y, int w, int h)
{
    prepareGeometryChange();
    sourceX = x;
    sourceY = y;
    width = w;
    height = h;
    update();
}

QRect PixmapItem::sourceRect() const
{
    return QRect(sourceX, sourceY, width, height);
}

QRectF PixmapItem::boundingRect() const
{
    return QRectF(0, 0, width, height);
}

QPainterPath PixmapItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void PixmapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The copy of the sheet with as many pixels as the screen shows the
    // item on: the view's scale and the screen's pixel ratio.
    const QTransform &view = painter->worldTransform();
    const qreal scale = std::hypot(view.m11(), view.m12());
    const QPixmap drawn
        = SpriteSheets::atZoom(sheet, SpriteSheets::zoomFor(painter->device()->devicePixelRatioF(), scale));
    if (drawn.cacheKey() == sheet.cacheKey()) {
        painter->drawPixmap(0, 0, sheet, sourceX, sourceY, width, height);
        return;
    }
    const qreal zoom = static_cast<qreal>(drawn.width()) / sheet.width();
    // A larger copy is shrunk to the screen's pixels: smoothly, or it would
    // lose the very detail it has.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QRectF(0, 0, width, height), drawn,
                        QRectF(sourceX * zoom, sourceY * zoom, width * zoom, height * zoom));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
