// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ROUNDCARD_H
#define ROUNDCARD_H

#include "model/color.h"

#include <QGraphicsObject>
#include <QList>
#include <QStringList>

// The card over the maze in the pause after a round: what ended it, which
// round it was, and the standings. It lives in the scene's coordinates, so
// its text grows and shrinks with the maze.
class RoundCard : public QGraphicsObject
{
    Q_OBJECT

public:
    struct Standing {
        Color color;
        QString name;
        quint32 total;
    };
    enum {
        Type = UserType + 0x2000
    };

    // Sized to its text and centred in sceneRect.
    RoundCard(const QStringList &causes, const QString &round, const QList<Standing> &standings,
              const QRectF &sceneRect);

    // Every line as read from top to bottom: the causes, the round, then
    // one line per place ("1. Anna 340").
    QStringList lines() const;

    int type() const override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QFont causeFont() const;
    QFont textFont() const;
    int rank(int place) const;
    QString placeText(int place) const;

    QStringList causeLines;
    QString roundLine;
    QList<Standing> places;
    QRectF rect;
};

#endif // ROUNDCARD_H
