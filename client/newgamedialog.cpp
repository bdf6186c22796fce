// SPDX-License-Identifier: GPL-3.0-or-later
#include "newgamedialog.h"

#include "net/playername.h"
#include "playernamefield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>

namespace {
const int MaxRounds = 99;
const int SeatChoices[] = {1, 3, 4};
}

NewGameDialog::NewGameDialog(const GameOptions &options, QWidget *parent)
    : QDialog(parent)
    , seats(new QComboBox)
    , bots(new QSpinBox)
    , rounds(new QSpinBox)
    , coloredBlocks(new QCheckBox(tr("Coloured blocks")))
    , shared(new QCheckBox(tr("Let players on my network join")))
    , internet(new QCheckBox(tr("…and on the internet")))
    , internetOutcome(new QLabel)
    , botsNote(new QLabel(tr("Only this computer can join: bots play the other seats.")))
    , form(new QFormLayout)
{
    setModal(true);
    setWindowTitle(tr("New Game"));

    for (int count : SeatChoices)
        seats->addItem(count == 1 ? tr("1 (alone)") : QString::number(count), count);
    const int seatIndex = seats->findData(options.seats);
    seats->setCurrentIndex(seatIndex >= 0 ? seatIndex : seats->count() - 1);
    lastSeats = seats->currentData().toInt();
    bots->setRange(0, lastSeats - 1);
    bots->setValue(options.bots);
    localPlayers = new QComboBox;
    localPlayers->addItem(QStringLiteral("1"), 1);
    localPlayers->addItem(tr("2 (second one with W, A, S, D)"), 2);
    localPlayers->setCurrentIndex(qMax(0, localPlayers->findData(options.localPlayers)));
    localPlayers->setAccessibleName(tr("Players on this computer"));
    partnerName = new QLineEdit(options.partnerName);
    partnerName->setMaxLength(MaxPlayerNameLength);
    partnerName->setAccessibleName(tr("Second player's name"));
    partnerNameLabel = new QLabel(tr("Second player's name:"));
    connect(localPlayers, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NewGameDialog::limitBots);
    connect(seats, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NewGameDialog::limitBots);
    connect(shared, &QCheckBox::toggled, this, &NewGameDialog::limitBots);
    seats->setAccessibleName(tr("Seats"));
    bots->setAccessibleName(tr("Bots"));
    bots->setAccessibleDescription(tr("How many of the seats bots take"));
    rounds->setAccessibleName(tr("Rounds"));
    rounds->setAccessibleDescription(tr("0 plays on until the players leave"));

    rounds->setRange(0, MaxRounds);
    rounds->setSpecialValueText(tr("Endless"));
    rounds->setValue(options.rounds);
    coloredBlocks->setChecked(options.coloredBlocks);
    coloredBlocks->setToolTip(
        tr("Now and then a block takes a player's colour: any other figure that runs into it dies."));
    shared->setChecked(options.shared);
    shared->setToolTip(tr("Others on your network find the game in their connect dialog. "
                          "Otherwise only this computer can join."));
    internet->setChecked(options.internet);
    internet->setEnabled(options.shared);
    internet->setToolTip(tr("Asks your home router to forward the game's port and lists the game with the "
                            "game directories, so that players anywhere can join."));
    connect(shared, &QCheckBox::toggled, internet, &QCheckBox::setEnabled);
    internetOutcome->setWordWrap(true);
    internetOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    internetOutcome->hide();
    botsNote->setWordWrap(true);
    limitBots();

    form->addRow(tr("Seats:"), seats);
    form->addRow(tr("Players on this computer:"), localPlayers);
    form->addRow(partnerNameLabel, partnerName);
    form->addRow(tr("Bots:"), bots);
    form->addRow(tr("Rounds:"), rounds);
    form->addRow(coloredBlocks);
    form->addRow(shared);
    form->addRow(internet);
    form->addRow(internetOutcome);
    form->addRow(botsNote);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewGameDialog::submitted);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

GameOptions NewGameDialog::options() const
{
    GameOptions chosen;
    chosen.seats = seats->currentData().toInt();
    chosen.bots = bots->value();
    chosen.rounds = rounds->value();
    chosen.coloredBlocks = coloredBlocks->isChecked();
    chosen.shared = shared->isChecked();
    chosen.internet = chosen.shared && internet->isChecked();
    chosen.localPlayers = localPlayers->currentData().toInt();
    chosen.partnerName = cleanPlayerName(partnerName->text());
    return chosen;
}

void NewGameDialog::askName(const QString &name)
{
    nameField = new PlayerNameField(name);
    form->insertRow(0, tr("Your name:"), nameField);
    setTabOrder(nameField, seats);
    nameField->setFocus();
}

QString NewGameDialog::playerName() const
{
    return nameField ? nameField->name() : QString();
}

void NewGameDialog::awaitInternetOutcome()
{
    for (QWidget *choice : findChildren<QWidget *>()) {
        if (choice != internetOutcome && choice != buttons && !buttons->isAncestorOf(choice))
            choice->setEnabled(false);
    }
    buttons->setStandardButtons(QDialogButtonBox::Close);
    showInternetOutcome(tr("Asking your router to let players on the internet in…"));
}

void NewGameDialog::showInternetOutcome(const QString &text)
{
    internetOutcome->setText(text);
    internetOutcome->show();
}

void NewGameDialog::limitBots()
{
    // Each player at this computer needs a seat of its own.
    const int locals = localPlayers->currentData().toInt();
    auto *seatItems = static_cast<QStandardItemModel *>(seats->model());
    for (int i = 0; i < seats->count(); ++i)
        seatItems->item(i)->setEnabled(seats->itemData(i).toInt() >= locals);
    if (seats->currentData().toInt() < locals) {
        // Changing the seats calls this again.
        seats->setCurrentIndex(seats->findData(SeatChoices[1]));
        return;
    }
    partnerNameLabel->setVisible(locals > 1);
    partnerName->setVisible(locals > 1);

    const int count = seats->currentData().toInt();
    const int players = lastSeats - bots->value();
    lastSeats = count;
    bots->setRange(0, count - locals);
    const bool alone = !shared->isChecked();
    if (alone)
        bots->setValue(count - locals);
    else
        bots->setValue(count - qMax(players, locals));
    bots->setEnabled(!alone);
    botsNote->setVisible(alone && count > locals);
}
