// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/color.h"

int playerColorCount()
{
    int count = 0;
    while (playerColors[count] != Color::None)
        ++count;
    return count;
}

int colorIndex(Color color)
{
    quint32 bits = colorBits(color);
    if (bits == 0)
        return -1;
    int index = 0;
    if (bits >= 0x10000) {
        bits >>= 16;
        index += 16;
    }
    if (bits >= 0x100) {
        bits >>= 8;
        index += 8;
    }
    if (bits >= 0x10) {
        bits >>= 4;
        index += 4;
    }
    if (bits >= 4) {
        bits >>= 2;
        index += 2;
    }
    if (bits != 1)
        index += 1;
    return index;
}

QString colorToString(Color color)
{
    switch (color) {
    case Color::None:
        return QStringLiteral("none");
    case Color::Red:
        return QStringLiteral("red");
    case Color::Blue:
        return QStringLiteral("blue");
    case Color::Green:
        return QStringLiteral("green");
    case Color::Yellow:
        return QStringLiteral("yellow");
    }
    return QStringLiteral("unknown");
}
