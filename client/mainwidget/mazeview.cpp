// SPDX-License-Identifier: GPL-3.0-or-later
#include "mazeview.h"

#include <QtMath>

namespace {
// A whole-number scale is taken when it keeps at least this share of the
// largest scale that fits.
const qreal WholeScaleShare = 0.8;
const qreal SmallestScale = 0.5;
}

MazeView::MazeView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::SmoothPixmapTransform, false);
    setBackgroundBrush(Qt::black);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(tr("Maze"));
}

QSize MazeView::sizeHint() const
{
    return scene() ? scene()->sceneRect().size().toSize() : QGraphicsView::sizeHint();
}

QSize MazeView::minimumSizeHint() const
{
    return sizeHint() * SmallestScale;
}

qreal MazeView::fittingScale(const QSizeF &sceneSize, const QSizeF &room)
{
    if (sceneSize.isEmpty() || room.isEmpty())
        return 1;
    const qreal fit = qMin(room.width() / sceneSize.width(), room.height() / sceneSize.height());
    const qreal whole = qFloor(fit);
    return whole >= 1 && whole >= fit * WholeScaleShare ? whole : fit;
}

void MazeView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitScene();
}

void MazeView::fitScene()
{
    if (!scene())
        return;
    const QRectF rect = scene()->sceneRect();
    const qreal scale = fittingScale(rect.size(), viewport()->size());
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(rect.center());
}
