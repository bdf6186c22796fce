// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/gaplessaudioplayer.h"
#include "nullsink.h"
#include "servermode.h"
#include "silencemap.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

namespace {

const qint32 prefinishMark = 100;
const int passes = 20;
// How soon muting, unmuting and leaving the game must be heard.
const double allowedLatencyMsec = 100.0;
// How soon a loop that went on unheard must be heard again: its stream
// starts anew at the back end, which VLC takes some tens of ms to get going.
const double allowedStartMsec = 250.0;
// The longest silence a join of two passes may add to what the clip holds
// there itself: the stream joins them sample for sample, so this is the
// measurement's own grain (a 2 ms window either side).
const double allowedGapMsec = 5.0;

QString figures(const QVector<double> &values)
{
    QStringList texts;
    for (const double value : values)
        texts.append(QString::number(value, 'f', 0));
    return texts.join(QLatin1Char(' '));
}

double maximum(const QVector<double> &values)
{
    double largest = 0.0;
    for (const double value : values)
        largest = qMax(largest, value);
    return largest;
}

} // namespace

// The sound a player hears, recorded at a private null sink on the Phonon
// back end that PHONON_BACKEND names: gaps between the passes of the loops,
// how soon muting and leaving are heard, and a long session of a player's
// clicks. Each measurement prints its figures last; CTest runs each one as
// an entry of its own, so that the long ones run side by side.
class TestTunoraLoop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void ambientLoopHasNoGaps();
    void eatingLoopHasNoGaps();
    void mutingIsHeardAtOnce();
    void loopMutedOnItsOwnIsHeardAtOnce();
    void leavingSilencesTheGame_data();
    void leavingSilencesTheGame();
    void loopSurvivesALongSession();

private:
    // The pass length of a loop: the next pass starts at the mark.
    static int passMsec(int sound) { return AudioManager::soundLength(sound) - prefinishMark; }
    // The longest silence the clip holds across a join of two passes.
    double ownSilence(int sound);
    // The silence beyond the clip's own in each pass from the window start.
    QVector<double> gapsPerPass(const SilenceMap &heard, int start, int end, int sound);
    void measureLoop(int sound);
    qint64 now() const { return sink.recordedSamples(); }

    NullSink sink;
    AudioManager *manager = nullptr;
    QTemporaryDir clips;
};

void TestTunoraLoop::initTestCase()
{
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    serverMode = false;
    manager = AudioManager::instance();
    QVERIFY(AudioManager::isWorking());
}

double TestTunoraLoop::ownSilence(int sound)
{
    const QString clip = clips.filePath(QStringLiteral("clip%1.ogg").arg(sound));
    const QString raw = clips.filePath(QStringLiteral("clip%1.raw").arg(sound));
    QFile::copy(QStringLiteral(":/sound/sound%1").arg(sound + 1), clip);
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {clip, "-t", "raw", "-r", "44100", "-e", "signed-integer", "-b", "16", "-c", "1", raw});
    if (!sox.waitForFinished(30000) || sox.exitCode() != 0)
        return -1.0;
    QFile file(raw);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const int passSamples = passMsec(sound) * 441 / 10;
    QVector<qint16> pass(passSamples);
    memcpy(pass.data(), bytes.constData(), size_t(qMin<qint64>(bytes.size(), passSamples * 2)));
    // Three passes joined without a gap; the middle one meets both joins.
    const SilenceMap ideal(pass + pass + pass);
    const int windows = SilenceMap::windowOf(passSamples);
    return ideal.longestSilence(windows / 2, windows * 2);
}

QVector<double> TestTunoraLoop::gapsPerPass(const SilenceMap &heard, int start, int end, int sound)
{
    const double own = ownSilence(sound);
    const int passWindows = int(passMsec(sound) / SilenceMap::WindowMsec);
    QVector<double> gaps;
    for (int from = start; from + passWindows <= end; from += passWindows)
        gaps.append(qMax(0.0, heard.longestSilence(from, from + passWindows) - own));
    return gaps;
}

void TestTunoraLoop::measureLoop(int sound)
{
    QVERIFY(ownSilence(sound) >= 0.0);
    GaplessAudioPlayer loop(sound, prefinishMark);
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    const qint64 started = now();
    loop.play();
    QTest::qWait((passes + 1) * passMsec(sound) + 500);
    const qint64 ended = now();
    loop.pause();
    QTest::qWait(300);
    CaptureStats stats;
    QVERIFY2(sink.stopCapture(&stats), qPrintable(sink.errorString()));

    const SilenceMap heard(sink.samples());
    const int first = heard.firstSound(SilenceMap::windowOf(started));
    const QVector<double> gaps = gapsPerPass(heard, first, SilenceMap::windowOf(ended), sound);
    qInfo("gap per pass (ms): %s", qPrintable(figures(gaps)));
    qInfo("passes %d, start after %.0f ms, longest gap %.0f ms", int(gaps.size()),
          (first - SilenceMap::windowOf(started)) * SilenceMap::WindowMsec, maximum(gaps));
    QVERIFY(gaps.size() >= passes);
    QVERIFY2(maximum(gaps) <= allowedGapMsec, qPrintable(figures(gaps)));
}

void TestTunoraLoop::ambientLoopHasNoGaps()
{
    measureLoop(AudioManager::Ambient);
}

void TestTunoraLoop::eatingLoopHasNoGaps()
{
    measureLoop(AudioManager::Eating);
}

void TestTunoraLoop::mutingIsHeardAtOnce()
{
    GaplessAudioPlayer ambient(AudioManager::Ambient, prefinishMark);
    ambient.play();
    QTest::qWait(500);
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    QVector<qint64> mutes, unmutes;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(400 + random->bounded(600));
        mutes.append(now());
        manager->setMuted(true);
        QTest::qWait(400 + random->bounded(600));
        unmutes.append(now());
        manager->setMuted(false);
    }
    QTest::qWait(500);
    ambient.pause();
    CaptureStats stats;
    QVERIFY2(sink.stopCapture(&stats), qPrintable(sink.errorString()));

    const SilenceMap heard(sink.samples());
    QVector<double> muting, unmuting;
    for (int i = 0; i < mutes.size(); ++i) {
        const int muted = SilenceMap::windowOf(mutes[i]);
        const int unmuted = SilenceMap::windowOf(unmutes[i]);
        muting.append((heard.firstSilent(muted) - muted) * SilenceMap::WindowMsec);
        unmuting.append((heard.firstSound(unmuted) - unmuted) * SilenceMap::WindowMsec);
        // Nothing is heard in between.
        QCOMPARE(heard.firstSound(heard.firstSilent(muted)), heard.firstSound(unmuted));
    }
    qInfo("mute latency (ms): %s", qPrintable(figures(muting)));
    qInfo("unmute latency (ms): %s", qPrintable(figures(unmuting)));
    QVERIFY2(maximum(muting) <= allowedLatencyMsec, qPrintable(figures(muting)));
    QVERIFY2(maximum(unmuting) <= allowedLatencyMsec, qPrintable(figures(unmuting)));
}

void TestTunoraLoop::loopMutedOnItsOwnIsHeardAtOnce()
{
    // The ambient loop with its menu entry off, as it starts with a round
    // and goes on unheard, then the entry turned on in the middle of a pass.
    GaplessAudioPlayer ambient(AudioManager::Ambient, prefinishMark);
    ambient.setMuted(true);
    ambient.play();
    QTest::qWait(passMsec(AudioManager::Ambient) + QRandomGenerator::global()->bounded(1500));
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    QTest::qWait(300);
    const qint64 on = now();
    ambient.setMuted(false);
    QTest::qWait(3 * passMsec(AudioManager::Ambient));
    const qint64 ended = now();
    ambient.pause();
    CaptureStats stats;
    QVERIFY2(sink.stopCapture(&stats), qPrintable(sink.errorString()));

    const SilenceMap heard(sink.samples());
    const int from = SilenceMap::windowOf(on);
    const int sounding = heard.firstSound(0);
    const double latency = (sounding - from) * SilenceMap::WindowMsec;
    const QVector<double> gaps = gapsPerPass(heard, sounding, SilenceMap::windowOf(ended), AudioManager::Ambient);
    qInfo("heard after turning it on (ms): %.0f; gap per pass (ms): %s", latency, qPrintable(figures(gaps)));
    QVERIFY2(sounding >= from, "heard while it was off");
    QVERIFY2(latency <= allowedStartMsec, qPrintable(QString::number(latency)));
    QVERIFY(gaps.size() >= 2);
    QVERIFY2(maximum(gaps) <= allowedGapMsec, qPrintable(figures(gaps)));
}

void TestTunoraLoop::leavingSilencesTheGame_data()
{
    QTest::addColumn<bool>("closing");

    // Disconnect pauses the music and stops every player; closing the
    // window also destroys the game's players.
    QTest::newRow("disconnect") << false;
    QTest::newRow("exit") << true;
}

void TestTunoraLoop::leavingSilencesTheGame()
{
    QFETCH(bool, closing);

    auto *ambient = new GaplessAudioPlayer(AudioManager::Ambient, prefinishMark);
    auto *eating = new GaplessAudioPlayer(AudioManager::Eating, prefinishMark);
    ambient->play();
    eating->play();
    manager->play(AudioManager::RoundStart);
    QTest::qWait(1500);
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    QTest::qWait(300);
    const qint64 left = now();
    // As the client leaves a game.
    ambient->pause();
    manager->pause();
    manager->stop();
    if (closing) {
        delete ambient;
        delete eating;
    }
    QTest::qWait(2500);
    if (!closing) {
        delete ambient;
        delete eating;
    }
    CaptureStats stats;
    QVERIFY2(sink.stopCapture(&stats), qPrintable(sink.errorString()));

    const SilenceMap heard(sink.samples());
    const int from = SilenceMap::windowOf(left);
    const int silent = heard.firstSilent(from);
    const double latency = (silent - from) * SilenceMap::WindowMsec;
    qInfo("silence after leaving (ms): %.0f", latency);
    QVERIFY(heard.firstSound(from) == from);
    QVERIFY2(latency <= allowedLatencyMsec, qPrintable(QString::number(latency)));
    // And it stays silent.
    QCOMPARE(heard.firstSound(silent), heard.windows());
}

void TestTunoraLoop::loopSurvivesALongSession()
{
    GaplessAudioPlayer ambient(AudioManager::Ambient, prefinishMark);
    const auto restore = qScopeGuard([this] { manager->setMuted(false); });
    ambient.play();
    bool muted = false, ambientMuted = false, paused = false;
    QStringList actions;
    auto *random = QRandomGenerator::global();
    QElapsedTimer session;
    session.start();
    // A player clicking about: the speaker, the ambient menu entry, rounds
    // ending and starting, cues over the music.
    while (session.elapsed() < 30000) {
        QTest::qWait(50 + random->bounded(1200));
        switch (random->bounded(4)) {
        case 0:
            muted = !muted;
            manager->setMuted(muted);
            actions.append(muted ? "mute" : "unmute");
            break;
        case 1:
            ambientMuted = !ambientMuted;
            ambient.setMuted(ambientMuted || muted);
            actions.append(ambientMuted ? "ambient off" : "ambient on");
            break;
        case 2:
            paused = !paused;
            if (paused)
                ambient.pause();
            else
                ambient.play();
            actions.append(paused ? "round end" : "round start");
            break;
        default:
            manager->play(AudioManager::EatBonus);
            actions.append("cue");
        }
    }
    manager->setMuted(false);
    ambient.setMuted(false);
    ambient.play();
    QTest::qWait(passMsec(AudioManager::Ambient));

    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    const qint64 started = now();
    QTest::qWait(6 * passMsec(AudioManager::Ambient));
    const qint64 ended = now();
    ambient.pause();
    CaptureStats stats;
    QVERIFY2(sink.stopCapture(&stats), qPrintable(sink.errorString()));

    const SilenceMap heard(sink.samples());
    const QVector<double> gaps
        = gapsPerPass(heard, SilenceMap::windowOf(started), SilenceMap::windowOf(ended), AudioManager::Ambient);
    qInfo("session of %d actions: %s", int(actions.size()), qPrintable(actions.join(QLatin1String(", "))));
    qInfo("after the session, gap per pass (ms): %s", qPrintable(figures(gaps)));
    QVERIFY(gaps.size() >= 5);
    QVERIFY2(maximum(gaps) <= allowedGapMsec, qPrintable(figures(gaps)));
}

QTEST_MAIN(TestTunoraLoop)
#include "tst_tunoraloop.moc"
