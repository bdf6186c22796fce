// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLAYERNAMEFIELD_H
#define PLAYERNAMEFIELD_H

#include <QLineEdit>

class QSettings;

// Where the player types the name the others see.
class PlayerNameField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PlayerNameField(const QString &name, QWidget *parent = nullptr);

    // What was typed, cleaned; empty when nothing usable was.
    QString name() const;

    // The stored name, or the login name while none is stored.
    static QString storedName(const QSettings &settings);
    static bool isStored(const QSettings &settings);
    static void store(QSettings &settings, const QString &name);
};

#endif // PLAYERNAMEFIELD_H
