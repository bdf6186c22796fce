// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordedgame.h"

#include "chompo.pb.h"
#include "model/color.h"
#include "model/map.h"
#include "net/recordedcountdowns.h"
#include "net/recordingfile.h"

#include <QFileInfo>

namespace {
// Hours of play at a tick every 250 ms. Anything larger is not a recording,
// and reading it whole would take the memory of the whole program.
constexpr qint64 MaxRecordingBytes = qint64(512) << 20;
}

bool RecordedGame::load(const QString &path)
{
    *this = RecordedGame();
    const QFileInfo info(path);
    if (info.exists() && info.size() > MaxRecordingBytes)
        return fail(tr("%1 is too large to be a Chompo recording").arg(path));

    RecordingReader reader;
    if (!reader.open(path))
        return fail(reader.error());
    seatCount = reader.header().max_players();
    if (seatCount < 1 || seatCount > static_cast<quint32>(playerColorCount()))
        return fail(tr("%1: the recording's header names %2 seats").arg(path).arg(seatCount));

    quint64 tick = 0;
    ProtoBuf::RecordedEvent event;
    RecordingReader::Result result;
    while ((result = reader.next(&event)) == RecordingReader::Result::Record) {
        // A file that grows while it is read (a pipe, a game still being
        // recorded) is held to the same size as any other.
        if (reader.bytesRead() > MaxRecordingBytes)
            return fail(tr("%1 is too large to be a Chompo recording").arg(path));
        switch (event.event_case()) {
        case ProtoBuf::RecordedEvent::kTick:
            // Every tick sends one update: a step without one before the next
            // tick is no game's, and a file of bare ticks would fill the
            // memory with steps that show nothing.
            if (!roundStarts.isEmpty() && gameSteps.last().updates.isEmpty())
                return fail(tr("%1: the recording holds no update of tick %2").arg(path).arg(tick));
            tick = event.tick();
            // Nothing to see before the first round begins.
            if (!roundStarts.isEmpty())
                gameSteps.append(ReplayStep());
            break;
        case ProtoBuf::RecordedEvent::kMapUpdate: {
            const QByteArray update = QByteArray::fromStdString(event.map_update());
            bool opensRound = false;
            if (!isShowable(update, &opensRound))
                return fail(tr("%1: the update of tick %2 is damaged").arg(path).arg(tick));
            if (opensRound) {
                ReplayStep opening;
                opening.afterTick = false;
                gameSteps.append(opening);
                roundStarts.append(gameSteps.size() - 1);
            } else if (!roundStarts.isEmpty() && !gameSteps.last().updates.isEmpty()) {
                return fail(tr("%1: tick %2 holds more than one update").arg(path).arg(tick));
            }
            if (!roundStarts.isEmpty())
                gameSteps.last().updates.append(update);
            break;
        }
        case ProtoBuf::RecordedEvent::kPlayBegins:
            if (!roundStarts.isEmpty())
                gameSteps.last().playBegins = true;
            break;
        default:
            // Inputs and seat changes steer the server only; an event of a
            // later version of the format has nothing to show here either.
            break;
        }
    }
    if (result == RecordingReader::Result::Damaged)
        return fail(tr("%1: a record after tick %2 is damaged").arg(path).arg(tick));
    cutOff = result == RecordingReader::Result::Cut;
    if (roundStarts.isEmpty())
        return fail(cutOff ? tr("%1 is cut off before its first round").arg(path)
                           : tr("%1 holds no round to play").arg(path));
    addWhatWasTold(reader.header());
    return true;
}

void RecordedGame::addWhatWasTold(const ProtoBuf::RecordingHeader &header)
{
    RecordedCountdowns derived(header.block_warning_ticks());
    bool playing = false;
    for (const ReplayStep &step : qAsConst(gameSteps)) {
        for (const QByteArray &bytes : step.updates) {
            ProtoBuf::MapUpdate update;
            update.ParseFromArray(bytes.constData(), bytes.size());
            if (update.eating_order_size() > 0)
                playing = false;
            derived.add(update, playing);
        }
        playing = playing || step.playBegins;
    }
    QList<ProtoBuf::MapUpdate> told = derived.countdowns();
    int next = 0;
    int round = 0;
    for (int step = 0; step < gameSteps.size(); ++step) {
        QList<QByteArray> &updates = gameSteps[step].updates;
        for (int i = 0; i < updates.size(); ++i) {
            ProtoBuf::MapUpdate &more = told[next++];
            // A round jumped to is counted from its opening, not from the
            // rounds shown before it.
            if (i == 0 && round < roundStarts.size() && roundStarts.at(round) == step) {
                more.set_round(static_cast<quint32>(++round));
                more.set_rounds(header.rounds());
            }
            // Messages append: the update parses as one that holds both.
            if (more.ByteSizeLong() > 0)
                updates[i] += QByteArray::fromStdString(more.SerializeAsString());
        }
    }
}

bool RecordedGame::isShowable(const QByteArray &bytes, bool *opensRound) const
{
    ProtoBuf::MapUpdate update;
    if (!update.ParseFromArray(bytes.constData(), bytes.size()))
        return false;
    *opensRound = update.eating_order_size() > 0;
    const int seats = static_cast<int>(seatCount);
    return update.field_size() == MapWidth * MapHeight && update.round_points_size() >= seats
        && update.game_points_size() >= seats;
}

bool RecordedGame::fail(const QString &why)
{
    *this = RecordedGame();
    reason = why;
    return false;
}

QString RecordedGame::error() const
{
    return reason;
}

quint32 RecordedGame::seats() const
{
    return seatCount;
}

const QList<ReplayStep> &RecordedGame::steps() const
{
    return gameSteps;
}

int RecordedGame::roundCount() const
{
    return roundStarts.size();
}

int RecordedGame::roundStart(int round) const
{
    return roundStarts.value(round, 0);
}

int RecordedGame::roundOf(int step) const
{
    int round = 0;
    while (round + 1 < roundStarts.size() && roundStarts.at(round + 1) <= step)
        ++round;
    return round;
}

bool RecordedGame::isCutOff() const
{
    return cutOff;
}
