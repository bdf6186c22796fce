// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOOPSTREAM_H
#define LOOPSTREAM_H

#include "clipdecoder.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

// One pass of a clip played over and over as a single endless WAV stream: a
// back end opens it by path and plays it like any file, and the passes join
// sample for sample, since no back end ever restarts anything. The stream
// runs through a pipe that is filled whenever the back end has read from it,
// so it holds no more than the pipe and what the back end buffers itself
// (VLC up to 16 MiB of a stream it cannot seek). It is never held back:
// GStreamer's reader left waiting on an empty pipe cannot be stopped, and
// the back ends wait for their reader when they stop or change source. The
// pipe is made large, so that it lasts through long busy moments of the
// host.
class LoopStream : public QObject
{
    Q_OBJECT

public:
    // The stream begins startFrame frames into the loop (taken modulo the
    // pass), so that a loop can be picked up where it would be by now.
    LoopStream(const ClipPcm &pass, qint64 startFrame, QObject *parent = nullptr);
    ~LoopStream() override;

    // Whether the pipe could be made; without it path() is empty.
    bool isOpen() const;
    // The path under which this process opens the stream.
    QString path() const;
    // Fills the pipe as far as it takes now. Called before the back end is
    // stopped or given another source, which waits for its reader: a
    // reader that found the pipe empty would wait for ever, and a full pipe
    // lets it go on reading until its source is shut.
    void topUp();

    // The header of a WAV stream of no known end in the pass's format.
    static QByteArray wavHeader(const ClipPcm &format);

    // The size asked for the pipe: what an unprivileged process may have.
    static constexpr int PipeBytes = 1024 * 1024;

private slots:
    void fill();

private:
    const ClipPcm pass;
    // Bytes of the header still to write, then the offset in the pass.
    QByteArray header;
    qint64 offset = 0;
    int readEnd = -1;
    int writeEnd = -1;
    QSocketNotifier *writable = nullptr;
};

#endif // LOOPSTREAM_H
