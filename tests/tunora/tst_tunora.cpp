// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audioplayer.h"
#include "audio/audioplayerfactory.h"
#include "fixtures/messagelog.h"
#include "nullsink.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/Path>

#include <sys/stat.h>

namespace {

const char *const noSound = "There's no sound for you :(";
const int selfTestTimeout = 1140;
const QString roundStart = QStringLiteral(":/sound/sound1");
const QString eatBonus = QStringLiteral(":/sound/sound3");

} // namespace

// The plug-in as the host sees it, on the real Phonon back end that
// PHONON_BACKEND names, playing into a private null sink.
class TestTunora : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void factoryAnswersItsNames_data();
    void factoryAnswersItsNames();
    void rootObjectIsMadeAgainAfterDeletion();
    void playerFeedsOneOutput();

    void selfTest_data();
    void selfTest();
    void stateHandlerJudgesTheSequence_data();
    void stateHandlerJudgesTheSequence();
    void stateHandlerIsGoneAfterTheTest_data();
    void stateHandlerIsGoneAfterTheTest();

    void prefinishMarkConnectsOnce();
    void mutedClipKeepsTimeWithoutTheBackEnd();
    void clipQueuedAfterItselfLoops();
    void sourcesNeedAWorkingPlayer_data();
    void sourcesNeedAWorkingPlayer();
    void controlsReachTheMedia_data();
    void controlsReachTheMedia();

    void deviceBecomesOneFile();
    void fileGoesWithItsDevice();

private:
    AudioPlayer *createPlayer(QObject *owner, bool working);
    // The clip of a resource as a file, to drive a media object directly.
    QUrl clipFile(const QString &resource);

    static Phonon::MediaObject *mediaOf(AudioPlayer *player);
    static Phonon::AudioOutput *outputOf(AudioPlayer *player);

    NullSink sink;
    QPluginLoader loader;
    AudioPlayerFactory *factory = nullptr;
    QTemporaryDir clips;
};

void TestTunora::initTestCase()
{
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    QVERIFY(clips.isValid());
    loader.setFileName(qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/libtunora.so.0"));
    QObject *root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    factory = qobject_cast<AudioPlayerFactory *>(root);
    QVERIFY(factory);
}

AudioPlayer *TestTunora::createPlayer(QObject *owner, bool working)
{
    AudioPlayer *player = factory->create(owner);
    player->setWorking(working);
    return player;
}

QUrl TestTunora::clipFile(const QString &resource)
{
    const QString path = clips.filePath(QFileInfo(resource).fileName());
    if (!QFile::exists(path))
        QFile::copy(resource, path);
    return QUrl::fromLocalFile(path);
}

Phonon::MediaObject *TestTunora::mediaOf(AudioPlayer *player)
{
    return player->findChild<Phonon::MediaObject *>();
}

Phonon::AudioOutput *TestTunora::outputOf(AudioPlayer *player)
{
    return player->findChild<Phonon::AudioOutput *>();
}

void TestTunora::factoryAnswersItsNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("part");

    QTest::newRow("own class") << QByteArray("TunoraFactory") << "object";
    QTest::newRow("interface") << QByteArray("AudioPlayerFactory") << "factory";
    QTest::newRow("identifier") << QByteArray(AudioPlayerFactory_iid) << "factory";
    QTest::newRow("base class") << QByteArray("QObject") << "object";
    QTest::newRow("other version") << QByteArray("org.chompo.audio.AudioPlayerFactory/2.0") << "none";
    QTest::newRow("player class") << QByteArray("Tunora") << "none";
}

void TestTunora::factoryAnswersItsNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, part);

    QObject *root = loader.instance();
    void *expected = nullptr;
    if (part == QLatin1String("object"))
        expected = root;
    else if (part == QLatin1String("factory"))
        expected = dynamic_cast<AudioPlayerFactory *>(root);
    QCOMPARE(root->qt_metacast(name.constData()), expected);
}

void TestTunora::rootObjectIsMadeAgainAfterDeletion()
{
    QObject *root = loader.instance();
    QVERIFY(!root->parent());
    delete root;

    root = loader.instance();
    QVERIFY(root);
    QVERIFY(!root->parent());
    factory = qobject_cast<AudioPlayerFactory *>(root);
    QVERIFY(factory);
    QObject owner;
    QVERIFY(factory->create(&owner));
}

void TestTunora::playerFeedsOneOutput()
{
    QPointer<QObject> media;
    {
        QObject owner;
        AudioPlayer *player = factory->create(&owner);
        QCOMPARE(player->parent(), &owner);
        QCOMPARE(player->metaObject()->className(), "Tunora");
        QVERIFY(!player->isWorking());
        QVERIFY(!player->isMuted());

        QCOMPARE(player->findChildren<Phonon::MediaObject *>().size(), 1);
        QCOMPARE(player->findChildren<Phonon::AudioOutput *>().size(), 1);
        QCOMPARE(outputOf(player)->category(), Phonon::MusicCategory);
        const QList<Phonon::Path> paths = mediaOf(player)->outputPaths();
        QCOMPARE(paths.size(), 1);
        QCOMPARE(paths.first().sink(), outputOf(player));
        media = mediaOf(player);
    }
    QVERIFY(media.isNull());
}

void TestTunora::selfTest_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("passes");

    QTest::newRow("sound clip") << eatBonus << true;
    QTest::newRow("not a sound") << "garbage" << false;
    QTest::newRow("empty device") << "empty" << false;
    QTest::newRow("no device") << "none" << false;
}

void TestTunora::selfTest()
{
    QFETCH(QString, clip);
    QFETCH(bool, passes);

    QFile file(clip);
    QBuffer garbage;
    garbage.setData(QByteArray(20000, 'x'));
    QBuffer empty;
    QIODevice *device = &file;
    if (clip == QLatin1String("garbage"))
        device = &garbage;
    else if (clip == QLatin1String("empty"))
        device = &empty;
    else if (clip == QLatin1String("none"))
        device = nullptr;

    QObject owner;
    AudioPlayer *player = createPlayer(&owner, false);
    QStringList warnings;
    QElapsedTimer elapsed;
    elapsed.start();
    {
        MessageLog log;
        player->test(device, selfTestTimeout);
        warnings = log.warnings();
    }

    QVERIFY(elapsed.elapsed() >= selfTestTimeout);
    QCOMPARE(player->isWorking(), passes);
    QCOMPARE(warnings, passes ? QStringList() : QStringList(noSound));
    QCOMPARE(outputOf(player)->volume(), passes ? 1.0 : 0.0);
    QVERIFY(!player->isMuted());
    QCOMPARE(mediaOf(player)->currentSource().type(), Phonon::MediaSource::Empty);
}

void TestTunora::stateHandlerJudgesTheSequence_data()
{
    // State changes as "old>new" pairs of Phonon's values: loading 0,
    // stopped 1, playing 2, buffering 3, paused 4, error 5.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("passes");

    QTest::newRow("GStreamer") << "0>1 1>4 4>2 2>4 4>1" << true;
    QTest::newRow("VLC, buffering between") << "1>0 0>3 3>2 2>3 3>4 4>3 3>1" << true;
    QTest::newRow("buffering, then playing again") << "0>3 3>2 2>3 3>2 2>4 4>1" << true;
    QTest::newRow("stalls loading") << "1>0" << false;
    QTest::newRow("error") << "0>1 1>5" << false;
    QTest::newRow("error after playing") << "0>1 1>2 2>5 5>1" << false;
    QTest::newRow("stops from playing") << "0>1 1>2 2>1" << false;
    QTest::newRow("paused, but never from playing") << "0>1 1>2 2>3 3>1 1>4" << false;
}

void TestTunora::stateHandlerJudgesTheSequence()
{
    QFETCH(QString, changes);
    QFETCH(bool, passes);

    QObject owner;
    AudioPlayer *player = createPlayer(&owner, false);
    outputOf(player)->setVolume(0.0);
    for (const QString &change : changes.split(QLatin1Char(' '))) {
        const auto oldstate = Phonon::State(change.section(QLatin1Char('>'), 0, 0).toInt());
        const auto newstate = Phonon::State(change.section(QLatin1Char('>'), 1, 1).toInt());
        QVERIFY(QMetaObject::invokeMethod(player, "stateChanged_ex", Q_ARG(Phonon::State, newstate),
                                          Q_ARG(Phonon::State, oldstate)));
    }
    QCOMPARE(player->isWorking(), passes);
    QCOMPARE(outputOf(player)->volume(), passes ? 1.0 : 0.0);
}

void TestTunora::stateHandlerIsGoneAfterTheTest_data()
{
    QTest::addColumn<bool>("passes");

    QTest::newRow("passed") << true;
    QTest::newRow("failed") << false;
}

void TestTunora::stateHandlerIsGoneAfterTheTest()
{
    QFETCH(bool, passes);

    QBuffer garbage;
    garbage.setData(QByteArray(20000, 'x'));
    QFile clip(eatBonus);
    QObject owner;
    AudioPlayer *player = createPlayer(&owner, false);
    {
        MessageLog quiet;
        player->test(passes ? static_cast<QIODevice *>(&clip) : &garbage, selfTestTimeout);
    }
    QCOMPARE(player->isWorking(), passes);

    // A handler still connected would pause the clip as soon as it plays,
    // and a failed player would pass its test late.
    Phonon::MediaObject *media = mediaOf(player);
    media->setCurrentSource(clipFile(roundStart));
    media->play();
    QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::PlayingState, 5000);
    QTest::qWait(300);
    QCOMPARE(media->state(), Phonon::PlayingState);
    media->pause();
    QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::PausedState, 5000);
    media->stop();
    QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::StoppedState, 5000);
    QCOMPARE(player->isWorking(), passes);
}

void TestTunora::prefinishMarkConnectsOnce()
{
    QObject owner;
    AudioPlayer *player = createPlayer(&owner, true);
    QSignalSpy reached(player, &AudioPlayer::prefinishMarkReached);

    player->setPrefinishMark(100);
    player->setPrefinishMark(250);
    QCOMPARE(mediaOf(player)->prefinishMark(), 250);
    emit mediaOf(player)->prefinishMarkReached(42);

    QCOMPARE(reached.count(), 1);
    QCOMPARE(reached.first().first().value<qint32>(), 42);
}

// A clip started on a player muted on its own (the rest of the game
// unmuted) never reaches the back end, yet it reports its prefinish mark
// once, on time, and its pause holds that time back.
void TestTunora::mutedClipKeepsTimeWithoutTheBackEnd()
{
    QObject owner;
    createPlayer(&owner, true);
    AudioPlayer *player = createPlayer(&owner, true);
    QSignalSpy reached(player, &AudioPlayer::prefinishMarkReached);
    player->setPrefinishMark(100);
    player->setMuted(true);
    QTest::qWait(10);
    QFile clip(QStringLiteral(":/sound/sound3"));

    player->play(&clip, 570);
    QVERIFY(player->isPlaying());
    QTest::qWait(150);
    player->pause();
    QVERIFY(player->isPaused());
    QTest::qWait(700);
    QCOMPARE(reached.count(), 0);

    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, 2000);
    QCOMPARE(reached.first().first().value<qint32>(), 100);
    // A late report of the same clip from the back end is not passed on.
    emit mediaOf(player)->prefinishMarkReached(100);
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 1000);
    QCOMPARE(reached.count(), 1);
    QVERIFY(mediaOf(player)->state() != Phonon::PlayingState);
}

void TestTunora::clipQueuedAfterItselfLoops()
{
    QObject owner;
    AudioPlayer *player = createPlayer(&owner, true);
    QSignalSpy reached(player, &AudioPlayer::prefinishMarkReached);
    player->setPrefinishMark(100);
    QFile ambient(QStringLiteral(":/sound/sound6"));
    QFile bonus(eatBonus);
    const auto linkOf = [](const QString &path) { return QFileInfo(path).symLinkTarget(); };

    player->setCurrentSource(&ambient, 1890);
    player->enqueue(&ambient, 1890);
    // One stream of this process, not the clip's file, and nothing queued
    // at the back end.
    const QString stream = mediaOf(player)->currentSource().url().toLocalFile();
    const QString pipe = linkOf(stream);
    QVERIFY2(pipe.contains(QLatin1String("pipe:")), qPrintable(pipe));
    QVERIFY(mediaOf(player)->queue().isEmpty());

    // It plays on past the end of the clip, and a loop has no mark.
    player->play();
    QTest::qWait(2500);
    QVERIFY(player->isPlaying());
    QCOMPARE(reached.count(), 0);

    // Any other clip goes to the back end's queue.
    player->enqueue(&bonus, 570);
    QCOMPARE(mediaOf(player)->queue().size(), 1);

    // A new source ends the stream, and the loop's clip queued after
    // another is only queued.
    player->setCurrentSource(&bonus, 570);
    QVERIFY(linkOf(stream) != pipe);
    player->clearQueue();
    player->enqueue(&ambient, 1890);
    QCOMPARE(mediaOf(player)->queue().size(), 1);
    player->stop();
}

void TestTunora::sourcesNeedAWorkingPlayer_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("working");

    for (const char *operation : {"play clip", "set current source", "enqueue", "mute", "play"}) {
        QTest::addRow("%s, working", operation) << operation << true;
        QTest::addRow("%s, not working", operation) << operation << false;
    }
}

void TestTunora::sourcesNeedAWorkingPlayer()
{
    QFETCH(QString, operation);
    QFETCH(bool, working);

    QObject owner;
    AudioPlayer *player = createPlayer(&owner, working);
    Phonon::MediaObject *media = mediaOf(player);
    QFile clip(roundStart);

    if (operation == QLatin1String("play clip")) {
        player->play(&clip, 4310);
        QCOMPARE(media->currentSource().type() == Phonon::MediaSource::Url, working);
        if (working)
            QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::PlayingState, 5000);
    } else if (operation == QLatin1String("set current source")) {
        player->setCurrentSource(&clip, 4310);
        QCOMPARE(media->currentSource().type() == Phonon::MediaSource::Url, working);
        QVERIFY(media->queue().isEmpty());
    } else if (operation == QLatin1String("enqueue")) {
        // Without a current source the media object would take the clip as one.
        media->setCurrentSource(clipFile(eatBonus));
        player->enqueue(&clip, 4310);
        QCOMPARE(media->queue().size(), working ? 1 : 0);
    } else if (operation == QLatin1String("mute")) {
        // The rest of the game plays on: the player's own volume mutes it.
        createPlayer(&owner, true);
        const qreal volume = outputOf(player)->volume();
        player->setMuted(true);
        QCOMPARE(player->isMuted(), working);
        QTRY_COMPARE(outputOf(player)->volume(), working ? 0.0 : volume);
    } else {
        media->setCurrentSource(clipFile(roundStart));
        player->play();
        if (working)
            QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::PlayingState, 5000);
        else
            QTest::qWait(500);
        QCOMPARE(player->isPlaying(), working);
        return;
    }
    if (!working) {
        QTest::qWait(300);
        QVERIFY(!player->isPlaying());
    }
}

void TestTunora::controlsReachTheMedia_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("working");

    for (const char *operation : {"pause", "stop", "seek", "clear", "clear queue"}) {
        QTest::addRow("%s, working", operation) << operation << true;
        QTest::addRow("%s, not working", operation) << operation << false;
    }
}

void TestTunora::controlsReachTheMedia()
{
    QFETCH(QString, operation);
    QFETCH(bool, working);

    QObject owner;
    AudioPlayer *player = createPlayer(&owner, working);
    Phonon::MediaObject *media = mediaOf(player);
    media->setCurrentSource(clipFile(roundStart));
    // The GStreamer back end moves on to a queued clip as soon as it has
    // read the current one, so only the rows about the queue have one.
    if (operation.startsWith(QLatin1String("clear")))
        media->enqueue(clipFile(eatBonus));
    media->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 5000);

    if (operation == QLatin1String("pause")) {
        player->pause();
        QTRY_VERIFY_WITH_TIMEOUT(player->isPaused(), 5000);
        QVERIFY(!player->isPlaying());
    } else if (operation == QLatin1String("stop")) {
        player->stop();
        QTRY_VERIFY_WITH_TIMEOUT(player->isStopped(), 5000);
        QVERIFY(!player->isPlaying());
    } else if (operation == QLatin1String("seek")) {
        // Near the end of the clip: played on, it would take more than three
        // seconds to get there or to its end.
        player->seek(4000);
        QTRY_VERIFY_WITH_TIMEOUT(media->currentTime() >= 3900 || player->isStopped(), 2500);
    } else if (operation == QLatin1String("clear")) {
        player->clear();
        QCOMPARE(media->currentSource().type(), Phonon::MediaSource::Empty);
        QVERIFY(media->queue().isEmpty());
    } else {
        QCOMPARE(media->queue().size(), 1);
        player->clearQueue();
        QVERIFY(media->queue().isEmpty());
        QVERIFY(player->isPlaying());
    }
}

void TestTunora::deviceBecomesOneFile()
{
    QObject owner;
    AudioPlayer *first = createPlayer(&owner, true);
    AudioPlayer *second = createPlayer(&owner, true);
    QFile clip(eatBonus);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    clip.close();

    first->setCurrentSource(&clip, 570);
    const QUrl url = mediaOf(first)->currentSource().url();
    QVERIFY(url.isLocalFile());
    QFile written(url.toLocalFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    QVERIFY(!clip.isOpen());
    // A memory file of this process: nothing on disk, and sealed, so
    // nobody may change the clip.
    QVERIFY2(QFileInfo(url.toLocalFile()).symLinkTarget().contains(QLatin1String("memfd:")),
             qPrintable(QFileInfo(url.toLocalFile()).symLinkTarget()));
    QFile changing(url.toLocalFile());
    if (changing.open(QIODevice::WriteOnly | QIODevice::Append)) {
        changing.write("x", 1);
        QVERIFY(!changing.flush());
    }

    // The same device again, through any player, open or not: the same file,
    // and the device's reader keeps its place.
    QVERIFY(clip.open(QIODevice::ReadOnly));
    clip.read(10);
    AudioPlayer *third = createPlayer(&owner, true);
    QFile opening(roundStart);
    third->setCurrentSource(&opening, 4310);
    second->setCurrentSource(&clip, 570);
    third->enqueue(&clip, 570);
    first->play(&clip, 570);
    QCOMPARE(mediaOf(second)->currentSource().url(), url);
    QCOMPARE(mediaOf(third)->queue().value(0).url(), url);
    QCOMPARE(mediaOf(first)->currentSource().url(), url);
    QCOMPARE(clip.pos(), qint64(10));

    QBuffer other;
    other.setData("other bytes");
    second->setCurrentSource(&other, 570);
    const QUrl otherUrl = mediaOf(second)->currentSource().url();
    QVERIFY(otherUrl != url);
    QFile otherWritten(otherUrl.toLocalFile());
    QVERIFY(otherWritten.open(QIODevice::ReadOnly));
    QCOMPARE(otherWritten.readAll(), QByteArray("other bytes"));
}

void TestTunora::fileGoesWithItsDevice()
{
    QObject owner;
    AudioPlayer *player = createPlayer(&owner, true);
    auto *buffer = new QBuffer;
    buffer->setData("first device");
    player->setCurrentSource(buffer, 570);
    const QString path = mediaOf(player)->currentSource().url().toLocalFile();
    struct stat clip = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &clip), 0);

    // Gone with its device; a back end's thread may have taken the number
    // of the file since, but not the file.
    delete buffer;
    struct stat after = {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) != 0 || after.st_ino != clip.st_ino
            || after.st_dev != clip.st_dev);

    // Another device, maybe at the same address, gets its own bytes.
    QBuffer next;
    next.setData("second device");
    player->setCurrentSource(&next, 570);
    QFile written(mediaOf(player)->currentSource().url().toLocalFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("second device"));
}

QTEST_MAIN(TestTunora)
#include "tst_tunora.moc"
