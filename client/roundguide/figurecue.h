// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FIGURECUE_H
#define FIGURECUE_H

#include <QGraphicsObject>

// A mark on a figure in the maze, drawn as a child of the figure so that it
// goes wherever the figure goes. The three kinds differ in form, not only
// in colour: a thin outline, a soft glow behind, a thick dashed ring that
// pulses.
class FigureCue : public QGraphicsObject
{
    Q_OBJECT

public:
    enum class Kind {
        // The player's own figure.
        Own,
        // The figure the player may eat.
        Prey,
        // The figure that may eat the player.
        Hunter,
    };
    enum {
        Type = UserType + 0x1000
    };

    FigureCue(Kind kind, QGraphicsItem *figure);

    Kind kind() const;
    int type() const override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // Where the figure's visible picture is: its walking pictures slide
    // into the figure's cell after the figure itself has jumped there.
    void followPicture();

    Kind cueKind;
};

#endif // FIGURECUE_H
