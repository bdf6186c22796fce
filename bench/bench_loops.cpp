// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound loops cost: the ambient loop plays throughout while the
// eating loop is started and stopped as a player eating runs of points
// would, through the real plug-in on the Phonon back end that
// PHONON_BACKEND names, into a private PulseAudio null sink. Prints the
// processor share of this process (the back end's threads included) and
// its resident memory, now and at its peak.
//
// Run after tools/build.sh:
//     build/bin/bench_loops [--seconds S] [--run MSEC] [--rest MSEC]
// for example  PHONON_BACKEND=phonon_vlc build/bin/bench_loops --seconds 60
// --run and --rest are how long each run of eating and each rest between
// two runs lasts (default 1500 and 500 ms).
#include "audio/audiomanager.h"
#include "audio/gaplessaudioplayer.h"
#include "nullsink.h"
#include "servermode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double statusMiB(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

int option(const QStringList &arguments, const QString &name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 ? arguments.value(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    NullSink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "no null sink: %s\n", qPrintable(sink.errorString()));
        return 1;
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int seconds = option(arguments, QStringLiteral("--seconds"), 30);
    const int runMsec = option(arguments, QStringLiteral("--run"), 1500);
    const int restMsec = option(arguments, QStringLiteral("--rest"), 500);

    serverMode = false;
    AudioManager::instance();
    if (!AudioManager::isWorking()) {
        std::fprintf(stderr, "the plug-in does not work on this back end\n");
        return 1;
    }
    GaplessAudioPlayer ambient(AudioManager::Ambient, 100);
    GaplessAudioPlayer eating(AudioManager::Eating, 100);
    ambient.play();

    int runs = 0;
    bool eatingNow = false;
    QTimer eater;
    eater.setSingleShot(true);
    QObject::connect(&eater, &QTimer::timeout, [&] {
        eatingNow = !eatingNow;
        if (eatingNow) {
            eating.play();
            ++runs;
        } else {
            eating.pause();
        }
        eater.start(eatingNow ? runMsec : restMsec);
    });
    eater.start(restMsec);

    const double startedCpu = processSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = processSeconds() - startedCpu;
    const double elapsed = wall.elapsed() / 1000.0;

    std::printf("%s: %d runs of eating over the ambient loop in %.0f s: %.2f %% of one core, RSS %.1f MiB, "
                "peak %.1f MiB\n",
                qgetenv("PHONON_BACKEND").constData(), runs, elapsed, 100.0 * cpu / elapsed, statusMiB("VmRSS"),
                statusMiB("VmHWM"));
    return 0;
}
