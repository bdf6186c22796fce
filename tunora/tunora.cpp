// SPDX-License-Identifier: GPL-3.0-or-later
#include "tunora.h"

#include "clipfilecache.h"
#include "loopstream.h"
#include "silencekeeper.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>

Tunora::Tunora(QObject *parent)
    : AudioPlayer(parent)
    , media(new Phonon::MediaObject(this))
    , output(new Phonon::AudioOutput(Phonon::MusicCategory, this))
    , prefinishFallback(new QTimer(this))
{
    Phonon::createPath(media, output);
    prefinishFallback->setSingleShot(true);
    connect(prefinishFallback, &QTimer::timeout, this, [this] { prefinishMarkReached_ex(media->prefinishMark()); });
    connect(media, &Phonon::MediaObject::stateChanged, this, &Tunora::trackPlayingState);
    SilenceKeeper::instance()->add(this);
}

Tunora::~Tunora()
{
    // Before the media object goes, which waits for its reader.
    topUpLoop();
}

bool Tunora::isWorking()
{
    return working;
}

void Tunora::setMuted(bool mute)
{
    if (!isWorking())
        return;
    muted = mute;
    SilenceKeeper::instance()->reconsider();
}

bool Tunora::isMuted()
{
    return muted;
}

void Tunora::play()
{
    if (!working)
        return;
    setHalted(false);
    // While the whole game is muted at the server, clips play on unheard,
    // ready to be heard the moment it is unmuted.
    if (muted && !SilenceKeeper::instance()->holdsVolumes() && media->state() != Phonon::PlayingState) {
        playSilently();
        return;
    }
    if (silentPlaying || silentPaused) {
        // The back end starts the clip from its beginning.
        stopSilently();
        playedMsec = 0;
    }
    media->play();
}

bool Tunora::isPlaying()
{
    return media->state() == Phonon::PlayingState || isPlayingSilently();
}

void Tunora::pause()
{
    setHalted(true);
    pauseSilently();
    media->pause();
}

bool Tunora::isPaused()
{
    return media->state() == Phonon::PausedState || silentPaused;
}

void Tunora::stop()
{
    setHalted(true);
    stopSilently();
    topUpLoop();
    media->stop();
    closeLoop();
}

bool Tunora::isStopped()
{
    return media->state() == Phonon::StoppedState && !isPlayingSilently() && !silentPaused;
}

void Tunora::clear()
{
    setHalted(true);
    stopSilently();
    topUpLoop();
    media->clear();
    closeLoop();
    currentDevice = nullptr;
}

void Tunora::clearQueue()
{
    media->clearQueue();
}

void Tunora::setPrefinishMark(qint32 msecToEnd)
{
    connect(media, &Phonon::MediaObject::prefinishMarkReached, this, &Tunora::prefinishMarkReached_ex,
            Qt::UniqueConnection);
    media->setPrefinishMark(msecToEnd);
}

void Tunora::seek(qint64 time)
{
    media->seek(time);
}

void Tunora::setWorking(bool works)
{
    working = works;
}

void Tunora::test(QIODevice *source, int timeout)
{
    media->stop();
    output->setVolume(0.0);
    media->setCurrentSource(mediaSource(source));
    stateBeforeBuffering = Phonon::LoadingState;
    connect(media, &Phonon::MediaObject::stateChanged, this, &Tunora::stateChanged_ex);
    media->play();

    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire early; the test must take its whole time-out.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &Tunora::testFinished);
    timer.start(timeout);
    // The whole timeout, whatever the back end does meanwhile.
    while (timer.isActive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    clear();
}

void Tunora::play(QIODevice *source, int length)
{
    if (!working)
        return;
    setCurrentSource(source, length);
    play();
}

void Tunora::setCurrentSource(QIODevice *source, int length)
{
    if (!working)
        return;
    startClip(length);
    currentDevice = source;
    topUpLoop();
    media->setCurrentSource(mediaSource(source));
    closeLoop();
}

void Tunora::enqueue(QIODevice *source, int length)
{
    if (!working)
        return;
    if (source && source == currentDevice && startLoop(source, length))
        return;
    media->enqueue(mediaSource(source));
}

void Tunora::prefinishMarkReached_ex(qint32 mark)
{
    // A loop never ends, so it has no mark to reach.
    if (prefinishReported || looping)
        return;
    prefinishReported = true;
    prefinishFallback->stop();
    emit prefinishMarkReached(mark);
}

void Tunora::finished_ex()
{
    emit finished();
}

void Tunora::testFinished()
{
    if (!working)
        qWarning("There's no sound for you :(");
    disconnect(media, &Phonon::MediaObject::stateChanged, this, &Tunora::stateChanged_ex);
}

void Tunora::stateChanged_ex(Phonon::State newstate, Phonon::State oldstate)
{
    // The VLC back end passes through buffering between the other states
    // (playing, buffering, paused); the test judges the states around it.
    if (newstate == Phonon::BufferingState) {
        if (oldstate != Phonon::BufferingState)
            stateBeforeBuffering = oldstate;
        return;
    }
    if (oldstate == Phonon::BufferingState)
        oldstate = stateBeforeBuffering;

    if (newstate == Phonon::PlayingState) {
        media->pause();
    } else if (oldstate == Phonon::PlayingState && newstate == Phonon::PausedState) {
        media->stop();
    } else if (oldstate == Phonon::PausedState && newstate == Phonon::StoppedState) {
        working = true;
        media->stop();
        output->setVolume(1.0);
        disconnect(media, &Phonon::MediaObject::stateChanged, this, &Tunora::stateChanged_ex);
    }
}

void Tunora::startClip(int length)
{
    stopSilently();
    clipLength = length;
    playedMsec = 0;
    prefinishReported = false;
}

void Tunora::startFallback()
{
    const qint32 mark = media->prefinishMark();
    if (mark > 0 && clipLength > 0 && !prefinishReported && !looping)
        prefinishFallback->start(int(qMax<qint64>(0, clipLength - mark - playedMsec)));
}

void Tunora::playSilently()
{
    if (isPlayingSilently())
        return;
    if (media->state() == Phonon::PausedState)
        media->stop();
    silentPaused = false;
    silentPlaying = true;
    silentSince.start();
    startFallback();
}

void Tunora::pauseSilently()
{
    if (!silentPlaying)
        return;
    playedMsec += silentSince.elapsed();
    silentPlaying = false;
    silentPaused = true;
    prefinishFallback->stop();
}

void Tunora::stopSilently()
{
    silentPlaying = false;
    silentPaused = false;
    prefinishFallback->stop();
}

bool Tunora::isPlayingSilently() const
{
    return silentPlaying && (looping || playedMsec + silentSince.elapsed() < clipLength);
}

bool Tunora::startLoop(QIODevice *source, int length)
{
    const ClipPcm clip = ClipFileCache::instance()->pcmFor(source);
    if (!clip.isValid())
        return false;
    loopPass = clip;
    if (length > 0) {
        const qint64 frames = qMin(clip.frames(), clip.frameAt(length));
        loopPass.samples.truncate(int(frames * clip.frameBytes()));
    }
    if (!loopPass.isValid())
        return false;
    // A clip that plays already goes on as the loop, from where it is.
    const bool wasPlaying = media->state() == Phonon::PlayingState;
    qint64 position = playedMsec;
    if (wasPlaying)
        position += playingSince.elapsed();
    else if (silentPlaying)
        position += silentSince.elapsed();
    if (!openLoop(position))
        return false;
    looping = true;
    prefinishFallback->stop();
    if (wasPlaying)
        media->play();
    return true;
}

bool Tunora::openLoop(qint64 positionMsec)
{
    // The new pipe is made before the old one goes, so that it never gets
    // the same path: a back end might take it for the source it has.
    LoopStream *previous = loop;
    loop = new LoopStream(loopPass, loopPass.frameAt(positionMsec), this);
    const bool opened = loop->isOpen();
    if (previous)
        previous->topUp();
    if (opened)
        media->setCurrentSource(Phonon::MediaSource(QUrl::fromLocalFile(loop->path())));
    else
        qWarning("Cannot make the stream of a sound loop");
    delete previous;
    return opened;
}

void Tunora::topUpLoop()
{
    if (loop)
        loop->topUp();
}

void Tunora::closeLoop()
{
    looping = false;
    delete loop;
    loop = nullptr;
}

void Tunora::resumeLoopAloud()
{
    // A loop that kept its time unheard goes on at the back end from where
    // it would be by now.
    const qint64 position = playedMsec + silentSince.elapsed();
    stopSilently();
    playedMsec = position;
    if (openLoop(position))
        media->play();
}

void Tunora::trackPlayingState(Phonon::State newstate, Phonon::State oldstate)
{
    if (!working)
        return;
    if (oldstate == Phonon::PlayingState) {
        playedMsec += playingSince.elapsed();
        prefinishFallback->stop();
    }
    if (newstate != Phonon::PlayingState)
        return;
    rearm();
    playingSince.start();
    startFallback();
}

void Tunora::rearm()
{
    // The VLC back end takes a volume set while it is not playing only for
    // its first clip, so the mute is laid on again whenever a clip plays.
    applyMute();
    // The GStreamer back end reports the prefinish mark once per media
    // object, not once per clip; setting the mark again before it is
    // reached makes it report the next clip's too.
    if (media->prefinishMark() > 0)
        media->setPrefinishMark(media->prefinishMark());
}

bool Tunora::isHalted() const
{
    return halted;
}

void Tunora::setHalted(bool nowHalted)
{
    if (halted == nowHalted)
        return;
    halted = nowHalted;
    // Halting is decided at once, before the back end's own pause or stop,
    // which may block for tens of ms (VLC's does), and whatever the host
    // does next (a goodbye to the server may keep the event loop waiting).
    if (halted)
        SilenceKeeper::instance()->halted();
    else
        SilenceKeeper::instance()->reconsider();
}

void Tunora::applyMute()
{
    // The self-test keeps its own volume.
    if (!working || SilenceKeeper::instance()->holdsVolumes())
        return;
    // Decided here, after the host's whole round of mute calls: a loop that
    // is unmuted and muted again at once never reaches the back end.
    if (looping && !muted && silentPlaying)
        resumeLoopAloud();
    // Muting through the volume: Phonon's own mute never lets the GStreamer
    // back end sound again, and the VLC back end ignores it between clips.
    output->setVolume(muted ? 0.0 : 1.0);
}

Phonon::MediaSource Tunora::mediaSource(QIODevice *device)
{
    const QString path = ClipFileCache::instance()->pathFor(device);
    if (path.isEmpty())
        return Phonon::MediaSource();
    return Phonon::MediaSource(QUrl::fromLocalFile(path));
}
