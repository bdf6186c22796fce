// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamepadsteering.h"

#include "model/direction.h"

#include <QGamepad>
#include <QtMath>

namespace {
// A stick that rests a little off the middle steers nothing.
const double StickDeadZone = 0.5;
}

GamepadSteering::GamepadSteering(QGamepad *gamepad, QObject *parent)
    : QObject(parent)
{
    connect(gamepad, &QGamepad::buttonUpChanged, this, [this](bool pressed) {
        up = pressed;
        judge();
    });
    connect(gamepad, &QGamepad::buttonDownChanged, this, [this](bool pressed) {
        down = pressed;
        judge();
    });
    connect(gamepad, &QGamepad::buttonLeftChanged, this, [this](bool pressed) {
        left = pressed;
        judge();
    });
    connect(gamepad, &QGamepad::buttonRightChanged, this, [this](bool pressed) {
        right = pressed;
        judge();
    });
    connect(gamepad, &QGamepad::axisLeftXChanged, this, [this](double value) {
        stickX = value;
        judge();
    });
    connect(gamepad, &QGamepad::axisLeftYChanged, this, [this](double value) {
        stickY = value;
        judge();
    });
}

quint32 GamepadSteering::direction() const
{
    return current;
}

void GamepadSteering::judge()
{
    Direction pointed = Direction::None;
    // Two opposite buttons at once point nowhere along their axis.
    if (up != down)
        pointed = up ? Direction::Up : Direction::Down;
    else if (left != right)
        pointed = left ? Direction::Left : Direction::Right;
    else if (qMax(qAbs(stickX), qAbs(stickY)) >= StickDeadZone) {
        // The stick's y grows downwards, as the maze's does.
        if (qAbs(stickX) > qAbs(stickY))
            pointed = stickX < 0 ? Direction::Left : Direction::Right;
        else
            pointed = stickY < 0 ? Direction::Up : Direction::Down;
    }
    const quint32 code = pointed == Direction::None ? 0 : directionToBits(pointed, 0);
    if (code == current)
        return;
    current = code;
    emit directionChanged(code);
}
