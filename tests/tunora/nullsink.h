// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NULLSINK_H
#define NULLSINK_H

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

// What a capture of the sink held: the span from the first to the last
// audible sample, its loudness and the loudest sample of the whole capture
// (full scale 1.0).
struct CaptureStats {
    double audibleSeconds = 0.0;
    double audibleRms = 0.0;
    double peak = 0.0;
};

// A private PulseAudio server of this process with one null sink, so that
// a suite can record what a Phonon back end really played without a sound
// card. start() points HOME and XDG_RUNTIME_DIR of this process at a
// private folder: call it before the first Phonon object exists.
class NullSink
{
public:
    NullSink();
    ~NullSink();

    bool start();
    void stop();

    bool startCapture();
    // How many samples the recording holds so far: the sink's clock, to
    // mark the moment of an action in the recording.
    qint64 recordedSamples() const;
    // Stops the recording once it has caught up with the sink.
    bool stopCapture(CaptureStats *stats);
    // The whole recording of the last capture, once stopped.
    QVector<qint16> samples() const;

    QString errorString() const;

private:
    bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);
    bool measure(const QStringList &effects, CaptureStats *stats);
    QString capturePath() const;

    QTemporaryDir folder;
    QProcess recorder;
    QElapsedTimer recording;
    QString error;
    bool started = false;
};

#endif // NULLSINK_H
