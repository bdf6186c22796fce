// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PIXMAPITEM_H
#define PIXMAPITEM_H

#include <QGraphicsObject>
#include <QPixmap>

// Draws one sub-rectangle of a pixmap, so that a sprite sheet serves many
// frames. The item is exactly as large as that rectangle.
class PixmapItem : public QGraphicsObject
{
public:
    PixmapItem(const QPixmap &pixmap, QGraphicsItem *parent);
    PixmapItem(const QPixmap &pixmap, QGraphicsScene *scene);
    explicit PixmapItem(QGraphicsItem *parent = nullptr);
    // Load ":/" + name.
    PixmapItem(const QString &name, QGraphicsScene *scene);
    PixmapItem(const QString &name, QGraphicsItem *parent);

    const QPixmap &pixmap() const;
    // The size follows the pixmap; the source corner stays.
    void setPixmap(const QPixmap &pixmap);
    void setSourceRect(int x, int y, int w, int h);
    QRect sourceRect() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

private:
    QPixmap sheet;
    int sourceX = 0;
    int sourceY = 0;
    int width = 0;
    int height = 0;
};

#endif // PIXMAPITEM_H
