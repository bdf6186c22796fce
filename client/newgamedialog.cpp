// SPDX-License-Identifier: GPL-3.0-or-later
#include "newgamedialog.h"

#include "playernamefield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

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
    , form(new QFormLayout)
{
    setModal(true);
    setWindowTitle(tr("New Game"));

    for (int count : SeatChoices)
        seats->addItem(count == 1 ? tr("1 (alone)") : QString::number(count), count);
    const int seatIndex = seats->findData(options.seats);
    seats->setCurrentIndex(seatIndex >= 0 ? seatIndex : seats->count() - 1);
    connect(seats, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NewGameDialog::limitBots);
    limitBots();
    bots->setValue(options.bots);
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

    form->addRow(tr("Seats:"), seats);
    form->addRow(tr("Bots:"), bots);
    form->addRow(tr("Rounds:"), rounds);
    form->addRow(coloredBlocks);
    form->addRow(shared);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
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

void NewGameDialog::limitBots()
{
    bots->setRange(0, seats->currentData().toInt() - 1);
}
