// SPDX-License-Identifier: GPL-3.0-or-later
#include "bots/botlevel.h"

namespace {

constexpr BotLevel Levels[] = {BotLevel::Easy, BotLevel::Normal, BotLevel::Hard};

} // namespace

QString botLevelName(BotLevel level)
{
    switch (level) {
    case BotLevel::Easy:
        return QStringLiteral("easy");
    case BotLevel::Normal:
        return QStringLiteral("normal");
    case BotLevel::Hard:
        return QStringLiteral("hard");
    }
    return QString();
}

bool botLevelFromName(const QString &name, BotLevel *level)
{
    for (BotLevel candidate : Levels) {
        if (name == botLevelName(candidate)) {
            *level = candidate;
            return true;
        }
    }
    return false;
}
