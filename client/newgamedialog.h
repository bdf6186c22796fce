// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NEWGAMEDIALOG_H
#define NEWGAMEDIALOG_H

#include "gameoptions.h"

#include <QDialog>

class PlayerNameField;
class QCheckBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QComboBox;
class QLineEdit;
class QSpinBox;

// Asks how to set up a game the player hosts. Like the connect dialog it
// only collects the choices: whoever listens to submitted() starts the
// game and closes the dialog.
class NewGameDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewGameDialog(const GameOptions &options, QWidget *parent = nullptr);

    GameOptions options() const;
    // Adds a field for the player's name, proposing name.
    void askName(const QString &name);
    // The name typed, empty when none was asked or typed.
    QString playerName() const;
    // The game is started and being opened to the internet: the dialog
    // stays to tell the outcome, its choices fixed.
    void awaitInternetOutcome();
    void showInternetOutcome(const QString &text);

signals:
    void submitted();

private:
    // Bots fill seats, but one seat is always a human's: the player's, and
    // a second one for a second player at this computer. A
    // game on this computer only has nobody else to wait for: bots take
    // every other seat. Other seat counts keep the players' seats as they
    // were, as far as they fit.
    void limitBots();

    int lastSeats = 0;
    QComboBox *seats;
    QSpinBox *bots;
    QSpinBox *rounds;
    QCheckBox *coloredBlocks;
    QCheckBox *shared;
    QCheckBox *internet;
    QLabel *internetOutcome;
    QDialogButtonBox *buttons;
    QLabel *botsNote;
    QFormLayout *form;
    PlayerNameField *nameField = nullptr;
    // Players at this computer, and the second one's name.
    QComboBox *localPlayers = nullptr;
    QLineEdit *partnerName = nullptr;
    QLabel *partnerNameLabel = nullptr;
};

#endif // NEWGAMEDIALOG_H
