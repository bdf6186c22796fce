// SPDX-License-Identifier: GPL-3.0-or-later
#include "nullsink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace {

const QString sinkName = QStringLiteral("tunoratest");
// What parec records and sox reads back: 16-bit mono at 44.1 kHz.
const int bytesPerSecond = 44100 * 2;
const QStringList rawFormat = {"-t", "raw", "-r", "44100", "-e", "signed-integer", "-b", "16", "-c", "1"};
// Quieter than this (of full scale) counts as silence around the audible part.
const QString silenceThreshold = QStringLiteral("0.5%");

bool makePrivateDir(const QString &path)
{
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

NullSink::NullSink()
    : folder(QDir::tempPath() + QStringLiteral("/tunora-sink-XXXXXX"))
{
}

NullSink::~NullSink()
{
    stop();
}

bool NullSink::start()
{
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder: ") + folder.errorString();
        return false;
    }
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString runtime = folder.filePath(QStringLiteral("run"));
    if (!makePrivateDir(home) || !makePrivateDir(runtime)) {
        error = QStringLiteral("cannot make the private folders in ") + folder.path();
        return false;
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // Without norewinds the sink rewrites audio it has already handed to
    // the monitor whenever a stream starts, and the capture loses it.
    started = run(QStringLiteral("pulseaudio"),
                  {"-n", "--daemonize=yes", "--exit-idle-time=-1", "-L",
                   "module-null-sink sink_name=" + sinkName + " norewinds=1", "-L", "module-native-protocol-unix"});
    return started;
}

void NullSink::stop()
{
    if (recorder.state() != QProcess::NotRunning) {
        recorder.kill();
        recorder.waitForFinished();
    }
    if (!started)
        return;
    started = false;
    // --kill ends the daemon named by the pid file of this runtime folder.
    run(QStringLiteral("pulseaudio"), {"--kill"});
    // --check succeeds while the daemon still runs.
    for (int i = 0; i < 50 && run(QStringLiteral("pulseaudio"), {"--check"}); ++i)
        QThread::msleep(100);
}

bool NullSink::startCapture()
{
    recorder.setProgram(QStringLiteral("parec"));
    // A short latency keeps the recording in step with the sink, so that
    // recordedSamples() marks an action where the sink plays it.
    recorder.setArguments(
        {"--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=10", "-d", sinkName + ".monitor"});
    recorder.setStandardOutputFile(capturePath());
    recorder.setStandardErrorFile(folder.filePath(QStringLiteral("parec.log")));
    recorder.start();
    if (!recorder.waitForStarted()) {
        error = QStringLiteral("parec: ") + recorder.errorString();
        return false;
    }
    recording.start();
    return true;
}

bool NullSink::stopCapture(CaptureStats *stats)
{
    const QString capture = capturePath();
    // Let the recording catch up with the sink's clock (give or take
    // parec's start-up), but never wait for ever.
    QElapsedTimer waiting;
    waiting.start();
    while (QFileInfo(capture).size() < (recording.elapsed() - 250) * bytesPerSecond / 1000
           && waiting.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    recorder.terminate();
    if (!recorder.waitForFinished(5000)) {
        recorder.kill();
        recorder.waitForFinished();
    }
    if (QFileInfo(capture).size() == 0) {
        error = QStringLiteral("parec recorded nothing");
        return false;
    }
    CaptureStats whole;
    if (!measure({}, &whole))
        return false;
    // Trims the silence before and after the audible part.
    const QStringList trim = {"silence", "1", "0.01", silenceThreshold};
    if (!measure(trim + QStringList("reverse") + trim + QStringList("reverse"), stats))
        return false;
    stats->peak = whole.peak;
    return true;
}

bool NullSink::measure(const QStringList &effects, CaptureStats *stats)
{
    QByteArray report;
    const QString capture = capturePath();
    if (!run(QStringLiteral("sox"), rawFormat + QStringList{capture, "-n"} + effects + QStringList("stat"), &report))
        return false;
    auto value = [&report](const char *name) {
        const QRegularExpression line(QString::fromLatin1(name) + QStringLiteral(":\\s*(\\S+)"));
        return line.match(QString::fromLocal8Bit(report)).captured(1).toDouble();
    };
    stats->audibleSeconds = value("Length \\(seconds\\)");
    stats->audibleRms = value("RMS\\s+amplitude");
    stats->peak = value("Maximum amplitude");
    return true;
}

qint64 NullSink::recordedSamples() const
{
    return QFileInfo(capturePath()).size() / 2;
}

QVector<qint16> NullSink::samples() const
{
    QFile capture(capturePath());
    if (!capture.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = capture.readAll();
    QVector<qint16> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * 2);
    return samples;
}

QString NullSink::capturePath() const
{
    return folder.filePath(QStringLiteral("capture.raw"));
}

QString NullSink::errorString() const
{
    return error;
}

bool NullSink::run(const QString &program, const QStringList &arguments, QByteArray *output)
{
    // Output goes to a file, never a pipe: the daemon keeps what it is given
    // open long after its starter has exited.
    const QString log = folder.filePath(program + QStringLiteral(".log"));
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        error = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    const bool finished = process.waitForFinished(30000);
    QFile file(log);
    file.open(QIODevice::ReadOnly);
    const QByteArray written = file.readAll();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(written);
        return false;
    }
    if (output)
        *output = written;
    return true;
}
