// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a recording, read by the client's replay and played to its
// end. A file that loads holds at least one round, every round starts on an
// opening step, every step shows at most one update of a whole grid with a
// score for each seat, and playing it step by step reaches its end; a file
// that does not load leaves nothing behind but the reason. The seeds are
// those of fuzz_verifier.

#include "fuzzapplication.h"
#include "model/color.h"
#include "model/map.h"
#include "recordinginput.h"
#include "replay/recordedgame.h"
#include "replay/replayplayer.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkLoaded(const RecordedGame &game)
{
    check(game.seats() >= 1 && game.seats() <= static_cast<quint32>(playerColorCount()));
    check(game.roundCount() >= 1);
    const QList<ReplayStep> &steps = game.steps();
    for (int round = 0; round < game.roundCount(); ++round) {
        const int start = game.roundStart(round);
        check(start >= 0 && start < steps.size());
        check(!steps.at(start).afterTick);
        check(game.roundOf(start) == round);
        if (round > 0)
            check(start > game.roundStart(round - 1));
    }
    for (const ReplayStep &step : steps) {
        check(step.updates.size() <= 1);
        for (const QByteArray &bytes : step.updates) {
            ProtoBuf::MapUpdate update;
            check(update.ParseFromArray(bytes.constData(), bytes.size()));
            check(update.field_size() == MapWidth * MapHeight);
            check(update.game_points_size() >= static_cast<int>(game.seats()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::ensure(false);
    RecordedGame game;
    if (!game.load(RecordingInput::write(data, size))) {
        check(!game.error().isEmpty());
        check(game.steps().isEmpty() && game.roundCount() == 0);
        return 0;
    }
    checkLoaded(game);

    // Every step is shown once, with a jump back and forth on the way.
    ReplayPlayer player(game);
    player.start();
    player.nextRound();
    player.previousRound();
    for (int step = 0; step <= game.steps().size() && !player.isFinished(); ++step)
        player.advance();
    check(player.isFinished());
    FuzzApplication::settle();
    return 0;
}
