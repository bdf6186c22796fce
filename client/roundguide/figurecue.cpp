// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/figurecue.h"

#include "model/map.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QRadialGradient>

namespace {
// How far a cue reaches beyond the figure's cell, in scene pixels.
const qreal Reach = 5;
const int PulseMsec = 900;
const qreal PulseLow = 0.25;
}

FigureCue::FigureCue(Kind kind, QGraphicsItem *figure)
    : QGraphicsObject(figure)
    , cueKind(kind)
{
    // The glow lies under the figure; the outlines around it.
    setFlag(ItemStacksBehindParent, kind == Kind::Prey);
    const QList<QGraphicsItem *> pictures = figure->childItems();
    for (QGraphicsItem *item : pictures) {
        QGraphicsObject *picture = item->toGraphicsObject();
        if (!picture || picture == this || picture->type() == Type)
            continue;
        // Only the picture shown matters: the hidden ones slide along too.
        const auto follow = [this, picture] {
            if (picture->isVisible())
                setPos(picture->pos());
        };
        connect(picture, &QGraphicsObject::xChanged, this, follow);
        connect(picture, &QGraphicsObject::yChanged, this, follow);
        connect(picture, &QGraphicsObject::visibleChanged, this, follow);
    }
    followPicture();
    if (kind != Kind::Hunter)
        return;
    auto *pulse = new QPropertyAnimation(this, "opacity", this);
    pulse->setDuration(PulseMsec);
    pulse->setStartValue(1.0);
    pulse->setKeyValueAt(0.5, PulseLow);
    pulse->setEndValue(1.0);
    pulse->setLoopCount(-1);
    pulse->start();
}

void FigureCue::followPicture()
{
    const QList<QGraphicsItem *> pictures = parentItem()->childItems();
    for (const QGraphicsItem *picture : pictures) {
        if (picture != this && picture->type() != Type && picture->isVisible()) {
            setPos(picture->pos());
            return;
        }
    }
}

FigureCue::Kind FigureCue::kind() const
{
    return cueKind;
}

int FigureCue::type() const
{
    return Type;
}

QRectF FigureCue::boundingRect() const
{
    return QRectF(-Reach, -Reach, CellSize + 2 * Reach, CellSize + 2 * Reach);
}

void FigureCue::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell(0, 0, CellSize, CellSize);
    switch (cueKind) {
    case Kind::Own:
        painter->setPen(QPen(Qt::white, 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell.adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
        break;
    case Kind::Prey: {
        QRadialGradient glow(cell.center(), CellSize / 2.0 + Reach);
        glow.setColorAt(0.0, QColor(255, 255, 210, 200));
        glow.setColorAt(0.55, QColor(255, 255, 190, 120));
        glow.setColorAt(1.0, QColor(255, 255, 170, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(glow);
        painter->drawEllipse(boundingRect());
        break;
    }
    case Kind::Hunter: {
        // A hue no player colour has.
        QPen ring(QColor(255, 90, 230), 2.0, Qt::DashLine);
        ring.setDashPattern({2.0, 1.0});
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(cell.adjusted(-3, -3, 3, 3));
        break;
    }
    }
}
