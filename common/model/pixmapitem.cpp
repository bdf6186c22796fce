// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/pixmapitem.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>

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
    painter->drawPixmap(0, 0, sheet, sourceX, sourceY, width, height);
}
