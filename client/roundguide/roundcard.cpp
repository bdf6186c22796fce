// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/roundcard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

namespace {
// In scene pixels: a cell is 16 of them.
const qreal CauseTextSize = 13;
const qreal TextSize = 10;
const qreal Padding = 10;
const qreal LineGap = 3;
// Above the figures and the message box.
const qreal CardZValue = 110;
const qreal PictureSize = 12;
}

RoundCard::RoundCard(const QStringList &causes, const QString &round, const QList<Standing> &standings,
                     const QRectF &sceneRect)
    : causeLines(causes)
    , roundLine(round)
    , places(standings)
{
    const QFontMetricsF causeMetrics(causeFont());
    const QFontMetricsF textMetrics(textFont());
    qreal width = textMetrics.horizontalAdvance(roundLine);
    qreal height = 2 * Padding + textMetrics.height();
    for (const QString &cause : qAsConst(causeLines)) {
        width = qMax(width, causeMetrics.horizontalAdvance(cause));
        height += causeMetrics.height() + LineGap;
    }
    for (int place = 0; place < places.size(); ++place) {
        width = qMax(width, PictureSize + LineGap + textMetrics.horizontalAdvance(placeText(place)));
        height += textMetrics.height() + LineGap;
    }
    // Room between the round line and the standings.
    height += LineGap * 2;
    width = qMin(width + 2 * Padding, sceneRect.width() - 2);
    rect = QRectF(0, 0, width, qMin(height, sceneRect.height() - 2));
    setPos(sceneRect.center() - rect.center());
    setZValue(CardZValue);
}

QStringList RoundCard::lines() const
{
    QStringList all = causeLines;
    all << roundLine;
    for (int place = 0; place < places.size(); ++place)
        all << placeText(place);
    return all;
}

int RoundCard::type() const
{
    return Type;
}

QRectF RoundCard::boundingRect() const
{
    return rect;
}

void RoundCard::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(QPen(QColor(230, 230, 230), 1));
    painter->setBrush(QColor(30, 30, 40, 235));
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const qreal inner = rect.width() - 2 * Padding;
    qreal y = Padding;
    painter->setPen(Qt::white);
    painter->setFont(causeFont());
    const qreal causeHeight = QFontMetricsF(causeFont()).height();
    for (const QString &cause : qAsConst(causeLines)) {
        painter->drawText(QRectF(Padding, y, inner, causeHeight), Qt::AlignHCenter | Qt::AlignVCenter, cause);
        y += causeHeight + LineGap;
    }
    painter->setFont(textFont());
    const qreal textHeight = QFontMetricsF(textFont()).height();
    painter->setPen(QColor(200, 200, 200));
    painter->drawText(QRectF(Padding, y, inner, textHeight), Qt::AlignHCenter | Qt::AlignVCenter, roundLine);
    y += textHeight + 3 * LineGap;

    painter->setPen(Qt::white);
    for (int place = 0; place < places.size(); ++place) {
        const QPixmap picture(QStringLiteral(":/actor%1icon").arg(colorIndex(places.at(place).color) + 1));
        const QRectF pictureRect(Padding, y + (textHeight - PictureSize) / 2, PictureSize, PictureSize);
        painter->drawPixmap(pictureRect, picture, picture.rect());
        const QRectF line(Padding + PictureSize + LineGap, y, inner - PictureSize - LineGap, textHeight);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("%1. %2").arg(rank(place)).arg(places.at(place).name));
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, QString::number(places.at(place).total));
        y += textHeight + LineGap;
    }
}

QFont RoundCard::causeFont() const
{
    QFont font;
    font.setPixelSize(qRound(CauseTextSize));
    font.setBold(true);
    return font;
}

QFont RoundCard::textFont() const
{
    QFont font;
    font.setPixelSize(qRound(TextSize));
    return font;
}

// Equal totals share a place.
int RoundCard::rank(int place) const
{
    int ahead = 0;
    for (const Standing &other : places)
        ahead += other.total > places.at(place).total ? 1 : 0;
    return ahead + 1;
}

QString RoundCard::placeText(int place) const
{
    return QStringLiteral("%1. %2  %3").arg(rank(place)).arg(places.at(place).name).arg(places.at(place).total);
}
