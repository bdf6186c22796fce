// SPDX-License-Identifier: GPL-3.0-or-later
#include "playernamefield.h"

#include "net/playername.h"

#include <QDir>
#include <QSettings>

namespace {
const QString PlayerNameKey = QStringLiteral("playerName");

QString loginName()
{
    for (const char *variable : {"USER", "LOGNAME"}) {
        const QString name = cleanPlayerName(qEnvironmentVariable(variable));
        if (!name.isEmpty())
            return name;
    }
    return cleanPlayerName(QDir::home().dirName());
}
}

PlayerNameField::PlayerNameField(const QString &name, QWidget *parent)
    : QLineEdit(name, parent)
{
    setMaxLength(MaxPlayerNameLength);
    setPlaceholderText(tr("Your name"));
    setAccessibleName(tr("Your name"));
    setAccessibleDescription(tr("The name the other players see, at most %1 characters").arg(MaxPlayerNameLength));
}

QString PlayerNameField::name() const
{
    return cleanPlayerName(text());
}

QString PlayerNameField::storedName(const QSettings &settings)
{
    const QString stored = cleanPlayerName(settings.value(PlayerNameKey).toString());
    return stored.isEmpty() ? loginName() : stored;
}

bool PlayerNameField::isStored(const QSettings &settings)
{
    return settings.contains(PlayerNameKey);
}

void PlayerNameField::store(QSettings &settings, const QString &name)
{
    if (!name.isEmpty())
        settings.setValue(PlayerNameKey, name);
}
