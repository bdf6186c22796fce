// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/roundguide.h"

#include "model/sceneholder.h"
#include "roundguide/foodchain.h"
#include "roundguide/roundcard.h"

#include <algorithm>
#include <utility>

namespace {
QString blockText(Color block, const QString &name)
{
    switch (block) {
    case Color::Red:
        return RoundGuide::tr("%1 ran into a red block").arg(name);
    case Color::Blue:
        return RoundGuide::tr("%1 ran into a blue block").arg(name);
    case Color::Green:
        return RoundGuide::tr("%1 ran into a green block").arg(name);
    case Color::Yellow:
        return RoundGuide::tr("%1 ran into a yellow block").arg(name);
    case Color::None:
        break;
    }
    return RoundGuide::tr("%1 ran into a coloured block").arg(name);
}

QString nameOf(const RoundGuide::SeatName &name, Color color)
{
    const QString given = name(colorIndex(color));
    return given.isEmpty() ? colorToString(color) : given;
}
}

RoundGuide::RoundGuide(SeatName name, QObject *parent)
    : QObject(parent)
    , seatName(std::move(name))
{
}

FoodChainBar *RoundGuide::newBar(QWidget *parent)
{
    cues.clear();
    delete card.data();
    cardDue = false;
    story = RoundStory();
    round = 0;
    rounds = 0;
    bar = new FoodChainBar(parent);
    return bar;
}

void RoundGuide::setRounds(quint32 count)
{
    rounds = count;
}

void RoundGuide::setPartnerColor(Color color)
{
    partner = color;
}

void RoundGuide::follow(SceneHolder &scene, const ProtoBuf::MapUpdate &update)
{
    if (update.has_round())
        round = update.round();
    if (update.has_rounds())
        rounds = update.rounds();
    if (update.eating_order_size() > 0) {
        beginRound(scene, update);
        return;
    }
    if (update.names_size() > 0 && bar)
        bar->showChain(FoodChain(scene.eatingOrder()), scene.ownColor(), seatName, partner);
    if (cardDue) {
        cardDue = false;
        showCard(scene, update);
    } else if (story.read(update, scene)) {
        cardDue = true;
    }
}

void RoundGuide::beginRound(SceneHolder &scene, const ProtoBuf::MapUpdate &update)
{
    // A server that does not tell the round: every start seen is the next.
    if (!update.has_round() && !update.round_in_progress())
        ++round;
    delete card.data();
    cardDue = false;
    const FoodChain chain(scene.eatingOrder());
    if (bar)
        bar->showChain(chain, scene.ownColor(), seatName, partner);
    cues.mark(scene, chain, QList<Color>{scene.ownColor(), partner});
    story.begin(update, scene);
}

void RoundGuide::showCard(SceneHolder &scene, const ProtoBuf::MapUpdate &update)
{
    QList<RoundCard::Standing> standings;
    const int seats = qMin(update.game_points_size(), playerColorCount());
    for (int seat = 0; seat < seats; ++seat)
        standings.append({playerColors[seat], nameOf(seatName, playerColors[seat]), update.game_points(seat)});
    std::stable_sort(standings.begin(), standings.end(),
                     [](const RoundCard::Standing &a, const RoundCard::Standing &b) { return a.total > b.total; });
    delete card.data();
    card = new RoundCard(causeTexts(story.events(), seatName), roundText(round, rounds), standings, scene.sceneRect());
    scene.addItem(card);
}

QStringList RoundGuide::causeTexts(const QList<RoundStory::Event> &events, const SeatName &name)
{
    QStringList texts;
    for (const RoundStory::Event &event : events) {
        switch (event.cause) {
        case RoundStory::Event::Cause::Eaten:
            texts << tr("%1 ate %2: +%3").arg(nameOf(name, event.by), nameOf(name, event.figure)).arg(event.points);
            break;
        case RoundStory::Event::Cause::RanIntoBlock:
            texts << blockText(event.by, nameOf(name, event.figure));
            break;
        case RoundStory::Event::Cause::AllPointsEaten:
            texts << tr("All points eaten");
            break;
        }
    }
    return texts;
}

QString RoundGuide::roundText(quint32 round, quint32 rounds)
{
    if (rounds > 0)
        return tr("Round %1 of %2").arg(round).arg(rounds);
    return tr("Round %1").arg(round);
}
