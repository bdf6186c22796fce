// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CELEBRATINGFIGURE_H
#define CELEBRATINGFIGURE_H

#include "model/color.h"

#include <QPixmap>
#include <QWidget>

class QTimer;

// A figure that dances for the winner: it turns through its walking
// pictures from the game's own sprite sheet and hops on the spot. Its size
// follows the font, so it grows with the text around it.
class CelebratingFigure : public QWidget
{
    Q_OBJECT

public:
    explicit CelebratingFigure(Color color, QWidget *parent = nullptr);

    Color color() const;
    // The picture shown now, counted from the start of the dance.
    int step() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void advance();

    Color figureColor;
    QPixmap sheet;
    QTimer *timer;
    int steps = 0;
};

#endif // CELEBRATINGFIGURE_H
