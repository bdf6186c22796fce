// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ROUNDGUIDE_H
#define ROUNDGUIDE_H

#include "chompo.pb.h"
#include "roundguide/figurecues.h"
#include "roundguide/foodchainbar.h"
#include "roundguide/roundstory.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class RoundCard;
class SceneHolder;

// Makes each round legible: the food chain above the maze and the marks on
// the figures from the round's start (or from the snapshot of a round
// joined under way), and the card of the round's end in the pause after it.
class RoundGuide : public QObject
{
    Q_OBJECT

public:
    using SeatName = FoodChainBar::SeatName;

    explicit RoundGuide(SeatName name, QObject *parent = nullptr);

    // The bar of a new game, for its window; the old game is forgotten.
    FoodChainBar *newBar(QWidget *parent);
    // The rounds the new game plays, 0 for no end, as its Init tells them.
    void setRounds(quint32 count);
    // The figure of the second player at this computer, None for none: the
    // bar and the marks show it beside the scene's own one.
    void setPartnerColor(Color color);
    // Follows an update that scene has just applied.
    void follow(SceneHolder &scene, const ProtoBuf::MapUpdate &update);

    // The texts of a story's causes, with the seats' names.
    static QStringList causeTexts(const QList<RoundStory::Event> &events, const SeatName &name);
    // "Round 2 of 3", or "Round 2" in a game without an end.
    static QString roundText(quint32 round, quint32 rounds);

private:
    void beginRound(SceneHolder &scene, const ProtoBuf::MapUpdate &update);
    // The standings are the game points of update.
    void showCard(SceneHolder &scene, const ProtoBuf::MapUpdate &update);

    SeatName seatName;
    Color partner = Color::None;
    QPointer<FoodChainBar> bar;
    FigureCues cues;
    RoundStory story;
    // The card is shown in the update after the round's last step, when the
    // round's points have gone into the totals.
    bool cardDue = false;
    QPointer<RoundCard> card;
    // Counted where the server does not tell.
    quint32 round = 0;
    quint32 rounds = 0;
};

#endif // ROUNDGUIDE_H
