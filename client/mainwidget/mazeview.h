// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAZEVIEW_H
#define MAZEVIEW_H

#include <QGraphicsView>
#include <QPixmap>
#include <QRect>
#include <QTransform>
#include <QVector>

// Shows the whole maze as large as the widget allows, keeping its aspect
// ratio. Pixels are never smoothed, and the scale is a whole number
// wherever that costs little of the room, so the sprites stay crisp.
//
// The maze's static layer (see SceneHolder::drawLayer) is drawn once per
// size and scale into a picture of the viewport, and again only in the
// cells that change; every repaint copies it, and only the items that move
// over it are drawn anew, each in its own rectangle.
class MazeView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MazeView(QGraphicsScene *scene, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The scale that shows the whole of sceneSize in room.
    static qreal fittingScale(const QSizeF &sceneSize, const QSizeF &room);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void fitScene();
    // The layer's picture is out of date within rect of the scene.
    void layerChanged(const QRectF &rect);
    // Draws the parts of the layer that are out of date, all of it when
    // the viewport's size, scale or position on the scene changed.
    void renewLayer();

    QPixmap layer;
    // The view's transform the layer was drawn with.
    QTransform layerTransform;
    // The viewport's rectangles that the layer shows out of date.
    QVector<QRect> staleAreas;
};

#endif // MAZEVIEW_H
