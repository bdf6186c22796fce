// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipdecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace {

// Reads the clip from memory for libvorbisfile.
struct MemoryReader {
    const QByteArray &bytes;
    qint64 position = 0;
};

size_t readClip(void *buffer, size_t size, size_t count, void *source)
{
    auto *reader = static_cast<MemoryReader *>(source);
    const qint64 left = reader->bytes.size() - reader->position;
    const qint64 wanted = qint64(size * count);
    const qint64 taken = qMax<qint64>(0, qMin(left, wanted));
    memcpy(buffer, reader->bytes.constData() + reader->position, size_t(taken));
    reader->position += taken;
    return size ? size_t(taken) / size : 0;
}

int seekClip(void *source, ogg_int64_t offset, int whence)
{
    auto *reader = static_cast<MemoryReader *>(source);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += reader->position;
    else if (whence == SEEK_END)
        target += reader->bytes.size();
    if (target < 0 || target > reader->bytes.size())
        return -1;
    reader->position = target;
    return 0;
}

long tellClip(void *source)
{
    return long(static_cast<MemoryReader *>(source)->position);
}

} // namespace

ClipPcm decodeClip(const QByteArray &oggVorbis)
{
    MemoryReader reader{oggVorbis};
    const ov_callbacks callbacks = {readClip, seekClip, nullptr, tellClip};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return ClipPcm();

    ClipPcm clip;
    const vorbis_info *info = ov_info(&file, -1);
    clip.channels = info ? info->channels : 0;
    clip.rate = info ? int(info->rate) : 0;
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (frames > 0)
        clip.samples.reserve(int(frames * clip.channels * 2));
    char buffer[16384];
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        // A hole is a page lost in the stream: the decoding goes on after it.
        if (got == OV_HOLE)
            continue;
        if (got <= 0) {
            if (got < 0)
                clip.samples.clear();
            break;
        }
        // A chained stream that changes its format mid-way is not one clip.
        const vorbis_info *now = ov_info(&file, section);
        if (!now || now->channels != clip.channels || int(now->rate) != clip.rate) {
            clip.samples.clear();
            break;
        }
        clip.samples.append(buffer, int(got));
    }
    ov_clear(&file);
    return clip;
}
