// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMEPADSTEERING_H
#define GAMEPADSTEERING_H

#include <QObject>

class QGamepad;

// Reads the direction a gamepad points in: the pad's direction buttons, or
// else its left stick pushed well away from the middle, along the axis it
// is pushed further on. It follows the gamepad's signals only, so whatever
// drives them steers.
class GamepadSteering : public QObject
{
    Q_OBJECT

public:
    explicit GamepadSteering(QGamepad *gamepad, QObject *parent = nullptr);

    // The direction code pointed in now, 0 for none.
    quint32 direction() const;

signals:
    // The direction pointed in changed; 0 when the gamepad points nowhere.
    void directionChanged(quint32 direction);

private:
    void judge();

    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    double stickX = 0;
    double stickY = 0;
    quint32 current = 0;
};

#endif // GAMEPADSTEERING_H
