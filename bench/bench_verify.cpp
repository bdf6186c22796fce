// The verifier's pace: a recorded game played again and checked update by
// update, as `server --verify` does, without network or timers.
//
// Run: build/bin/bench_verify [FILE] [--runs N]
// verifies FILE (default: the two-round game under tests/server/recordings)
// N times (default 50) and prints the ticks verified per second.
#include "gameverifier.h"
#include "net/recordingfile.h"
#include "servermode.h"

#include <QApplication>
#include <QElapsedTimer>

#include <enet/enet.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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
    serverMode = true;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (enet_initialize() != 0)
        return 1;
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 50;
    const int runsAt = arguments.indexOf(QStringLiteral("--runs"));
    if (runsAt >= 0 && runsAt + 1 < arguments.size()) {
        runs = arguments.at(runsAt + 1).toInt();
        arguments.erase(arguments.begin() + runsAt, arguments.begin() + runsAt + 2);
    }
    const QString path = arguments.value(0, QStringLiteral(CHOMPO_RECORDING));
    const qint64 ticks = tickCount(path);
    if (ticks < 0) {
        std::fprintf(stderr, "bench_verify: cannot read %s\n", qPrintable(path));
        return 1;
    }

    // The scores each verification prints would drown the figure.
    std::fflush(stdout);
    FILE *results = fdopen(dup(STDOUT_FILENO), "w");
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    close(nowhere);

    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        if (GameVerifier::verify(path) != GameVerifier::Verified) {
            std::fprintf(results, "bench_verify: %s does not verify\n", qPrintable(path));
            return 1;
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::fprintf(results, "bench_verify: %lld ticks x %d runs in %.3f s: %.0f ticks verified per second\n",
                 static_cast<long long>(ticks), runs, seconds, ticks * runs / seconds);
    std::fclose(results);
    enet_deinitialize();
    return 0;
}
