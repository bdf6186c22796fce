// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipdecoder.h"
#include "loopstream.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A pass whose frames all differ, so that any frame out of place shows.
ClipPcm numberedPass(int channels, int frames)
{
    ClipPcm pass;
    pass.channels = channels;
    pass.rate = 8000;
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            char sample[2];
            qToLittleEndian(qint16(frame * channels + channel), sample);
            pass.samples.append(sample, 2);
        }
    }
    return pass;
}

// Reads what the stream gives, letting its writer refill the pipe, until
// size bytes have come or the stream has ended.
QByteArray readStream(const QString &path, int size, bool *ended = nullptr)
{
    QByteArray bytes;
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0)
        return bytes;
    QElapsedTimer waiting;
    waiting.start();
    char buffer[8192];
    while (bytes.size() < size && waiting.elapsed() < 10000) {
        const ssize_t got = ::read(reader, buffer, size_t(qMin<int>(sizeof buffer, size - bytes.size())));
        if (got == 0) {
            if (ended)
                *ended = true;
            break;
        }
        if (got > 0)
            bytes.append(buffer, int(got));
        else
            QCoreApplication::processEvents();
    }
    ::close(reader);
    return bytes;
}

quint32 word32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 word16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

// Clips decoded for loops, and the endless stream a back end plays a loop
// from.
class TestLoopStream : public QObject
{
    Q_OBJECT

private slots:
    void clipsDecodeToTheirLength_data();
    void clipsDecodeToTheirLength();
    void bytesThatAreNoClipDecodeToNothing_data();
    void bytesThatAreNoClipDecodeToNothing();

    void headerNamesTheFormatAndNoEnd_data();
    void headerNamesTheFormatAndNoEnd();
    void passesFollowEachOtherFromTheStart_data();
    void passesFollowEachOtherFromTheStart();
    void noPassMakesNoStream();
    void streamEndsWithItsObject();
};

void TestLoopStream::clipsDecodeToTheirLength_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("msec");

    // The game's clips, as generated: mono at 44.1 kHz, each exactly its
    // nominal length.
    QTest::newRow("round start") << ":/sound/sound1" << 4310;
    QTest::newRow("eating loop") << ":/sound/sound2" << 2090;
    QTest::newRow("bonus") << ":/sound/sound3" << 570;
    QTest::newRow("ambient loop") << ":/sound/sound6" << 1990;
}

void TestLoopStream::clipsDecodeToTheirLength()
{
    QFETCH(QString, resource);
    QFETCH(int, msec);

    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ClipPcm clip = decodeClip(file.readAll());

    QVERIFY(clip.isValid());
    QCOMPARE(clip.channels, 1);
    QCOMPARE(clip.rate, 44100);
    QCOMPARE(clip.frames(), qint64(msec) * 441 / 10);
    // Sound, not a block of zeros.
    QVERIFY(clip.samples.count('\0') < clip.samples.size() / 2);
}

void TestLoopStream::bytesThatAreNoClipDecodeToNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QFile file(QStringLiteral(":/sound/sound3"));
    file.open(QIODevice::ReadOnly);
    const QByteArray clip = file.readAll();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not a sound at all");
    QTest::newRow("headers only") << clip.left(200);
    QTest::newRow("a wav header") << LoopStream::wavHeader(numberedPass(1, 4));
}

void TestLoopStream::bytesThatAreNoClipDecodeToNothing()
{
    QFETCH(QByteArray, bytes);

    const ClipPcm clip = decodeClip(bytes);

    QVERIFY(!clip.isValid());
    QCOMPARE(clip.frames(), qint64(0));
}

void TestLoopStream::headerNamesTheFormatAndNoEnd_data()
{
    QTest::addColumn<int>("channels");

    QTest::newRow("mono") << 1;
    QTest::newRow("stereo") << 2;
}

void TestLoopStream::headerNamesTheFormatAndNoEnd()
{
    QFETCH(int, channels);

    LoopStream stream(numberedPass(channels, 100), 0);
    QVERIFY(stream.isOpen());
    const QByteArray header = readStream(stream.path(), 44);

    QCOMPARE(header.size(), 44);
    QCOMPARE(header.left(4), QByteArray("RIFF"));
    QCOMPARE(header.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(word32(header, 16), 16u);
    QCOMPARE(word16(header, 20), quint16(1));
    QCOMPARE(word16(header, 22), quint16(channels));
    QCOMPARE(word32(header, 24), 8000u);
    QCOMPARE(word32(header, 28), quint32(8000 * 2 * channels));
    QCOMPARE(word16(header, 32), quint16(2 * channels));
    QCOMPARE(word16(header, 34), quint16(16));
    QCOMPARE(header.mid(36, 4), QByteArray("data"));
    // Both sizes as large as they go: the stream never ends by itself.
    QCOMPARE(word32(header, 4), 0xFFFFFFFFu);
    QCOMPARE(word32(header, 40), 0xFFFFFFFFu);
}

void TestLoopStream::passesFollowEachOtherFromTheStart_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qint64>("startFrame");

    QTest::newRow("from the beginning") << 1 << 1000 << qint64(0);
    QTest::newRow("from the middle") << 1 << 1000 << qint64(640);
    QTest::newRow("from the last frame") << 1 << 1000 << qint64(999);
    QTest::newRow("some passes on") << 1 << 1000 << qint64(3 * 1000 + 17);
    QTest::newRow("stereo frames stay whole") << 2 << 777 << qint64(500);
}

void TestLoopStream::passesFollowEachOtherFromTheStart()
{
    QFETCH(int, channels);
    QFETCH(int, frames);
    QFETCH(qint64, startFrame);

    const ClipPcm pass = numberedPass(channels, frames);
    LoopStream stream(pass, startFrame);
    // Far more than the pipe holds: the stream refills as it is read.
    const int passes = 200;
    const QByteArray bytes = readStream(stream.path(), 44 + passes * pass.samples.size());
    QCOMPARE(bytes.size(), 44 + passes * pass.samples.size());

    const QByteArray data = bytes.mid(44);
    const int start = int(startFrame % frames) * pass.frameBytes();
    const QByteArray expected = pass.samples.mid(start) + pass.samples.repeated(passes);
    QVERIFY(data == expected.left(data.size()));
}

void TestLoopStream::noPassMakesNoStream()
{
    LoopStream stream(ClipPcm(), 0);

    QVERIFY(!stream.isOpen());
    QVERIFY(stream.path().isEmpty());
}

void TestLoopStream::streamEndsWithItsObject()
{
    auto *stream = new LoopStream(numberedPass(1, 100), 0);
    const int reader = ::open(QFile::encodeName(stream->path()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(reader >= 0);
    delete stream;

    // What was written still comes, then the end.
    char buffer[4096];
    qint64 total = 0;
    ssize_t got;
    while ((got = ::read(reader, buffer, sizeof buffer)) > 0)
        total += got;
    ::close(reader);
    QCOMPARE(got, ssize_t(0));
    QVERIFY(total > 44);
}

QTEST_MAIN(TestLoopStream)
#include "tst_loopstream.moc"
