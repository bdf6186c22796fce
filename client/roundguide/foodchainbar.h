// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOODCHAINBAR_H
#define FOODCHAINBAR_H

#include "model/color.h"

#include <QFrame>
#include <QString>

class FoodChain;
class QHBoxLayout;
class ScoreModel;

// The line above the maze that says for the whole round whom the player
// eats and whom it must flee, each figure with its picture and name; a
// watcher reads the whole chain instead. Every round start draws it anew.
class FoodChainBar : public QFrame
{
    Q_OBJECT

public:
    explicit FoodChainBar(QWidget *parent = nullptr);

    // own is None for a watcher.
    void showChain(const FoodChain &chain, Color own, const ScoreModel &scores);

private:
    // The text with %1, %2 ... standing for the figures given.
    void addSentence(const QString &pattern, const QList<Color> &figures, const ScoreModel &scores);
    void addText(const QString &text);
    void addPicture(Color color);
    void addFigure(Color color, const ScoreModel &scores);

    QHBoxLayout *row;
};

#endif // FOODCHAINBAR_H
