// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SILENCEMAP_H
#define SILENCEMAP_H

#include <QVector>

// A recording of the sink (16-bit mono, 44.1 kHz) in windows of 2 ms: a
// window whose RMS level is below -50 dBFS is silent.
class SilenceMap
{
public:
    static constexpr int WindowSamples = 88;
    static constexpr double WindowMsec = 2.0;

    explicit SilenceMap(const QVector<qint16> &samples);

    static int windowOf(qint64 sample);
    int windows() const;
    bool isSilent(int window) const;
    // The first silent (or sounding) window from window on, or windows().
    int firstSilent(int from) const;
    int firstSound(int from) const;
    // The longest run of silent windows that starts in [from, to), in ms.
    double longestSilence(int from, int to) const;

private:
    QVector<bool> silent;
};

#endif // SILENCEMAP_H
