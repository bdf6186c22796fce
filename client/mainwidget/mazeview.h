// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAZEVIEW_H
#define MAZEVIEW_H

#include <QGraphicsView>

// Shows the whole maze as large as the widget allows, keeping its aspect
// ratio. Pixels are never smoothed, and the scale is a whole number
// wherever that costs little of the room, so the sprites stay crisp.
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

private:
    void fitScene();
};

#endif // MAZEVIEW_H
