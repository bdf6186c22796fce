// SPDX-License-Identifier: GPL-3.0-or-later
#include "mazeview.h"

#include "model/sceneholder.h"

#include <QPainter>
#include <QtMath>

namespace {
// A whole-number scale is taken when it keeps at least this share of the
// largest scale that fits.
const qreal WholeScaleShare = 0.8;
const qreal SmallestScale = 0.5;
// More changed cells than this before a repaint: the whole layer is drawn
// again, as cheaply as that many cells.
const int MostStaleAreas = 64;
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
    // The layer covers every pixel of the viewport: nothing need be filled
    // under it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Every item draws within its bounding rectangle, antialiased edges
    // included: what moves repaints that much and no margin around it.
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    if (auto *holder = qobject_cast<SceneHolder *>(scene))
        connect(holder, &SceneHolder::layerChanged, this, &MazeView::layerChanged);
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

void MazeView::drawBackground(QPainter *painter, const QRectF &rect)
{
    auto *holder = qobject_cast<SceneHolder *>(scene());
    if (!holder) {
        QGraphicsView::drawBackground(painter, rect);
        return;
    }
    renewLayer();
    // Pixel for pixel: the layer was drawn with the view's transform.
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(QPointF(0, 0), layer);
    painter->restore();
}

void MazeView::layerChanged(const QRectF &rect)
{
    const QRect area = viewportTransform().mapRect(rect).toAlignedRect() & viewport()->rect();
    if (area.isEmpty())
        return;
    if (staleAreas.size() < MostStaleAreas)
        staleAreas.append(area);
    else
        layer = QPixmap();
    viewport()->update(area);
}

void MazeView::renewLayer()
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize pixels = viewport()->size() * ratio;
    if (layer.size() != pixels || layer.devicePixelRatioF() != ratio || layerTransform != viewportTransform()) {
        layer = QPixmap(pixels);
        layer.setDevicePixelRatio(ratio);
        layerTransform = viewportTransform();
        staleAreas = {viewport()->rect()};
    }
    if (staleAreas.isEmpty())
        return;
    auto *holder = static_cast<SceneHolder *>(scene());
    QPainter painter(&layer);
    painter.setRenderHints(renderHints());
    const QTransform toScene = layerTransform.inverted();
    // One rectangle at a time: a picture drawn within a plain rectangle of
    // clip comes out exactly as in a full repaint.
    for (const QRect &area : qAsConst(staleAreas)) {
        painter.resetTransform();
        painter.setClipRect(area);
        painter.setWorldTransform(layerTransform);
        const QRectF sceneArea = toScene.mapRect(QRectF(area));
        QGraphicsView::drawBackground(&painter, sceneArea);
        holder->drawLayer(&painter, sceneArea);
    }
    staleAreas.clear();
}
