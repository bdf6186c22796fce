// SPDX-License-Identifier: GPL-3.0-or-later
#include "celebratingfigure.h"

#include "model/map.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
// The sprite sheet's layout: 16 x 16 pictures on a 20-pixel pitch behind a
// 2-pixel margin, the standing row first, then one walking row per
// direction (left, right, up, down).
constexpr int FramePitch = 20;
constexpr int FrameMargin = 2;
constexpr int WalkFrameCount = 4;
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
    const int frame = steps % WalkFrameCount;
    const int row = TurnRows[(steps / WalkFrameCount) % TurnCount];
    const QRect source(FrameMargin + FramePitch * frame, FrameMargin + FramePitch * row, CellSize, CellSize);
    // Whole pixels of the sheet, so that the picture stays crisp.
    const int zoom = qMax(1, static_cast<int>(height() / (CellSize * (1 + HopHeight))));
    const int side = CellSize * zoom;
    const qreal hop = qAbs(qSin(M_PI * frame / WalkFrameCount)) * HopHeight * side;
    const QRect target((width() - side) / 2, height() - side - qRound(hop), side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(target, sheet, source);
}
