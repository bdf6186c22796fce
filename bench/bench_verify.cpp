// SPDX-License-Identifier: GPL-3.0-or-later
// The verifier's pace: a recorded game played again and checked update by
// update, as `server --verify` does, without network or timers.
//
// Run: build/bin/bench_verify [FILE] [--runs N]
// verifies FILE (default: the two-round game under tests/server/recordings)
// N times (default 50) and prints the ticks verified per second.
#include "gameverifier.h"
#include "net/recordingfile.h"
#include "serverbench.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

qint64 tickCount(const QString &path)
{
    RecordingReader reader;
    if (!reader.open(path))
        return -1;
    qint64 ticks = 0;
    ProtoBuf::RecordedEvent event;
    while (reader.next(&event) == RecordingReader::Result::Record)
        ticks += event.has_tick();
    return ticks;
}

} // namespace

int main(int argc, char *argv[])
{
    ServerBench bench(argc, argv);
    if (!bench.isReady())
        return 1;
    const int runs = static_cast<int>(bench.option(QStringLiteral("--runs"), 50));
    const QString path = bench.operands().value(0, QStringLiteral(CHOMPO_RECORDING));
    const qint64 ticks = tickCount(path);
    if (ticks < 0) {
        std::fprintf(stderr, "bench_verify: cannot read %s\n", qPrintable(path));
        return 1;
    }

    // The scores each verification prints go nowhere; the figure goes to
    // the bench's results.
    FILE *results = bench.results();
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        // A game stopped before its end verifies up to its last tick: each
        // of its updates is checked all the same.
        if (GameVerifier::verify(path) == GameVerifier::Differs) {
            std::fprintf(results, "bench_verify: %s does not verify\n", qPrintable(path));
            return 1;
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::fprintf(results, "bench_verify: %lld ticks x %d runs in %.3f s: %.0f ticks verified per second\n",
                 static_cast<long long>(ticks), runs, seconds, ticks * runs / seconds);
    return 0;
}
