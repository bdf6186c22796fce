// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIPDECODER_H
#define CLIPDECODER_H

#include <QByteArray>

// A clip as 16-bit little-endian PCM, its channels interleaved.
struct ClipPcm {
    int channels = 0;
    int rate = 0;
    QByteArray samples;

    bool isValid() const { return channels > 0 && rate > 0 && !samples.isEmpty(); }
    int frameBytes() const { return channels * 2; }
    qint64 frames() const { return isValid() ? samples.size() / frameBytes() : 0; }
    // The frame that lies msec into the clip, rounded down.
    qint64 frameAt(qint64 msec) const { return msec * rate / 1000; }
};

// Decodes an Ogg Vorbis clip held in memory; an invalid ClipPcm when the
// bytes are no Ogg Vorbis stream or hold no sound.
ClipPcm decodeClip(const QByteArray &oggVorbis);

#endif // CLIPDECODER_H
