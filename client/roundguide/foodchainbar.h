// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOODCHAINBAR_H
#define FOODCHAINBAR_H

#include "model/color.h"

#include <QFrame>
#include <QString>

#include <functional>

class FoodChain;
class QHBoxLayout;

// The line above the maze that says for the whole round whom the player
// eats and whom it must flee, each figure with its picture and name; a
// watcher reads the whole chain instead. Every round start draws it anew.
class FoodChainBar : public QFrame
{
    Q_OBJECT

public:
    explicit FoodChainBar(QWidget *parent = nullptr);

    // The name of a seat, empty when the game has no such seat.
    using SeatName = std::function<QString(int seat)>;

    // own is None for a watcher. With a partner, the second player at this
    // computer, each of the two reads its own line, under its name.
    void showChain(const FoodChain &chain, Color own, const SeatName &name, Color partner = Color::None);

private:
    // The text with %1, %2 ... standing for the figures given.
    // The first figure is "You", shown by its picture alone, unless namedFirst.
    void addSentence(const QString &pattern, const QList<Color> &figures, const SeatName &name,
                     bool namedFirst = false);
    // The line of one of two players at this computer, who is not "You".
    void addLocalSentence(const FoodChain &chain, Color local, const SeatName &name);
    void addText(const QString &text);
    void addPicture(Color color);
    void addFigure(Color color, const SeatName &name);

    QHBoxLayout *row;
};

#endif // FOODCHAINBAR_H
