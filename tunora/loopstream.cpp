// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopstream.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

void appendLittleEndian32(QByteArray *bytes, quint32 value)
{
    char data[4];
    qToLittleEndian(value, data);
    bytes->append(data, 4);
}

void appendLittleEndian16(QByteArray *bytes, quint16 value)
{
    char data[2];
    qToLittleEndian(value, data);
    bytes->append(data, 2);
}

// The largest size a WAV chunk can name: readers take it as "until the
// stream ends".
const quint32 openEnded = 0xFFFFFFFFu;

} // namespace

LoopStream::LoopStream(const ClipPcm &clipPass, qint64 startFrame, QObject *parent)
    : QObject(parent)
    , pass(clipPass)
    , header(wavHeader(clipPass))
{
    if (!pass.isValid())
        return;
    offset = (startFrame % pass.frames()) * pass.frameBytes();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The plug-in keeps the read end open too: the pipe always has a reader,
    // so a back end that closes its own end never makes a write raise
    // SIGPIPE.
    readEnd = ends[0];
    writeEnd = ends[1];
    // Seconds of sound instead of the default 64 KiB; where the system
    // allows less, the pipe keeps the size it has.
    fcntl(writeEnd, F_SETPIPE_SZ, PipeBytes);
    writable = new QSocketNotifier(writeEnd, QSocketNotifier::Write, this);
    connect(writable, &QSocketNotifier::activated, this, &LoopStream::fill);
    fill();
}

LoopStream::~LoopStream()
{
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (readEnd >= 0)
        ::close(readEnd);
}

bool LoopStream::isOpen() const
{
    return writeEnd >= 0;
}

QString LoopStream::path() const
{
    if (!isOpen())
        return QString();
    return QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(readEnd);
}

void LoopStream::topUp()
{
    if (isOpen())
        fill();
}

QByteArray LoopStream::wavHeader(const ClipPcm &format)
{
    const quint16 blockAlign = quint16(format.frameBytes());
    QByteArray bytes("RIFF");
    appendLittleEndian32(&bytes, openEnded);
    bytes.append("WAVEfmt ");
    appendLittleEndian32(&bytes, 16);
    appendLittleEndian16(&bytes, 1); // PCM
    appendLittleEndian16(&bytes, quint16(format.channels));
    appendLittleEndian32(&bytes, quint32(format.rate));
    appendLittleEndian32(&bytes, quint32(format.rate) * blockAlign);
    appendLittleEndian16(&bytes, blockAlign);
    appendLittleEndian16(&bytes, 16);
    bytes.append("data");
    appendLittleEndian32(&bytes, openEnded);
    return bytes;
}

void LoopStream::fill()
{
    // As much as the pipe takes now; the notifier calls again once the back
    // end has read some of it.
    for (;;) {
        const char *data;
        qint64 size;
        if (!header.isEmpty()) {
            data = header.constData();
            size = header.size();
        } else {
            data = pass.samples.constData() + offset;
            size = pass.samples.size() - offset;
        }
        const ssize_t written = ::write(writeEnd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // A pipe that fails otherwise than by being full is never
            // writable again: the back end then hears the stream end.
            if (errno != EAGAIN)
                writable->setEnabled(false);
            return;
        }
        if (!header.isEmpty()) {
            header.remove(0, int(written));
            continue;
        }
        offset = (offset + written) % pass.samples.size();
    }
}
