// SPDX-License-Identifier: GPL-3.0-or-later
#include "lobbyview.h"

#include "model/color.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The levels as --bot-level names them, in the order offered.
const char *const BotLevels[] = {"easy", "normal", "hard"};
}

LobbyView::LobbyView(QWidget *parent)
    : QFrame(parent)
    , seats(new QGridLayout)
    , address(new QLabel(this))
    , startNow(new QPushButton(tr("Start Now"), this))
    , botLevel(new QComboBox(this))
    , botLevelLabel(new QLabel(tr("Bots:"), this))
{
    setObjectName(QStringLiteral("lobby"));
    setFrameShape(QFrame::StyledPanel);
    // Opaque: the waiting message of the maze lies beneath.
    setStyleSheet(QStringLiteral("#lobby { background: white; } #lobby QLabel { color: black; }"));

    auto *title = new QLabel(tr("Waiting for players"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->hide();

    seats->setColumnStretch(1, 1);
    seats->setHorizontalSpacing(12);
    botLevel->addItem(tr("Easy"), QString::fromLatin1(BotLevels[0]));
    botLevel->addItem(tr("Normal"), QString::fromLatin1(BotLevels[1]));
    botLevel->addItem(tr("Hard"), QString::fromLatin1(BotLevels[2]));
    startNow->setToolTip(tr("Bots play the free seats from the first round."));
    connect(startNow, &QPushButton::clicked, this, [this] {
        startNow->setEnabled(false);
        emit startNowRequested();
    });
    connect(botLevel, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { emit botLevelChosen(botLevel->itemData(index).toString()); });

    auto *controls = new QHBoxLayout;
    controls->addWidget(botLevelLabel);
    controls->addWidget(botLevel);
    controls->addStretch();
    controls->addWidget(startNow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(seats);
    layout->addWidget(address);
    layout->addLayout(controls);
    setStarter(false);
}

void LobbyView::setJoinAddress(const QString &joinAddress)
{
    address->setText(tr("Others join at %1").arg(joinAddress));
    address->setVisible(!joinAddress.isEmpty());
}

void LobbyView::setStarter(bool starter)
{
    for (QWidget *control :
         {static_cast<QWidget *>(startNow), static_cast<QWidget *>(botLevel), static_cast<QWidget *>(botLevelLabel)})
        control->setVisible(starter);
}

void LobbyView::showSeats(const ProtoBuf::MapUpdate &update, int ownSeat, int partnerSeat)
{
    const int count = qMin(update.seat_states_size(), playerColorCount());
    while (seatLabels.size() < count) {
        const int seat = seatLabels.size();
        auto *figure = new QLabel(this);
        const QPixmap pixmap(QStringLiteral(":/actor%1icon").arg(seat + 1));
        figure->setPixmap(pixmap.scaled(pixmap.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation));
        auto *text = new QLabel(this);
        text->setObjectName(QStringLiteral("lobbySeat%1").arg(seat + 1));
        seats->addWidget(figure, seat, 0);
        seats->addWidget(text, seat, 1);
        seatLabels << text;
    }
    for (int seat = 0; seat < count; ++seat) {
        const QString name = seat < update.names_size() ? QString::fromStdString(update.names(seat)) : QString();
        QString text;
        switch (update.seat_states(seat)) {
        case ProtoBuf::LOBBY_SEAT_PLAYER:
            text = seat == ownSeat || seat == partnerSeat ? tr("%1 (you)").arg(name) : name;
            break;
        case ProtoBuf::LOBBY_SEAT_BOT:
            text = tr("bot");
            break;
        default:
            text = tr("free");
            break;
        }
        seatLabels.at(seat)->setText(text);
    }
    const int level = botLevel->findData(QString::fromStdString(update.bot_level()));
    if (level >= 0) {
        const QSignalBlocker blocker(botLevel);
        botLevel->setCurrentIndex(level);
    }
}
