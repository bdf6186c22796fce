// SPDX-License-Identifier: GPL-3.0-or-later
#include "celebratingfigure.h"

#include "model/actor.h"
#include "model/map.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
// Facing down, left, up, right: a turn on the spot.
constexpr int TurnRows[] = {4, 1, 3, 2};
constexpr int TurnCount = 4;
constexpr int StepMsec = 110;
// The hop's height in cells, over one walking cycle.
constexpr qreal HopHeight = 0.35;
// The figure's height in lines of the font, the hop included.
constexpr qreal HeightInLines = 4.0;
}

CelebratingFigure::CelebratingFigure(Color color, QWidget *parent)
    : QWidget(parent)
    , figureColor(color)
    , sheet(QStringLiteral(":/actor%1").arg(colorIndex(color) + 1))
    , timer(new QTimer(this))
{
    timer->setInterval(StepMsec);
    connect(timer, &QTimer::timeout, this, &CelebratingFigure::advance);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Color CelebratingFigure::color() const
{
    return figureColor;
}

int CelebratingFigure::step() const
{
    return steps;
}

QSize CelebratingFigure::sizeHint() const
{
    const int side = qRound(fontMetrics().height() * HeightInLines);
    return QSize(side, side);
}

void CelebratingFigure::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer->start();
}

void CelebratingFigure::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timer->stop();
}

void CelebratingFigure::advance()
{
    ++steps;
    update();
}

void CelebratingFigure::paintEvent(QPaintEvent *)
{
    const int frame = steps % Actor::WalkFrameCount;
    const int row = TurnRows[(steps / Actor::WalkFrameCount) % TurnCount];
    const QRect source = Actor::frameRect(frame, row);
    // Whole pixels of the sheet, so that the picture stays crisp.
    const int zoom = qMax(1, static_cast<int>(height() / (CellSize * (1 + HopHeight))));
    const int side = CellSize * zoom;
    const qreal hop = qAbs(qSin(M_PI * frame / Actor::WalkFrameCount)) * HopHeight * side;
    const QRect target((width() - side) / 2, height() - side - qRound(hop), side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(target, sheet, source);
}
