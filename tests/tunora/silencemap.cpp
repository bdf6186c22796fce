// SPDX-License-Identifier: GPL-3.0-or-later
#include "silencemap.h"

#include <cmath>

SilenceMap::SilenceMap(const QVector<qint16> &samples)
{
    // -50 dBFS as a mean square of full-scale 16-bit samples.
    const double threshold = std::pow(10.0, -50.0 / 10.0) * 32768.0 * 32768.0;
    for (int start = 0; start + WindowSamples <= samples.size(); start += WindowSamples) {
        double sum = 0.0;
        for (int i = start; i < start + WindowSamples; ++i)
            sum += double(samples[i]) * samples[i];
        silent.append(sum / WindowSamples < threshold);
    }
}

int SilenceMap::windowOf(qint64 sample)
{
    return int(sample / WindowSamples);
}

int SilenceMap::windows() const
{
    return silent.size();
}

bool SilenceMap::isSilent(int window) const
{
    return silent.value(window, true);
}

int SilenceMap::firstSilent(int from) const
{
    int window = qMax(0, from);
    while (window < windows() && !silent[window])
        ++window;
    return window;
}

int SilenceMap::firstSound(int from) const
{
    int window = qMax(0, from);
    while (window < windows() && silent[window])
        ++window;
    return window;
}

double SilenceMap::longestSilence(int from, int to) const
{
    int longest = 0;
    for (int window = firstSilent(from); window < qMin(to, windows()); window = firstSilent(window)) {
        const int end = firstSound(window);
        longest = qMax(longest, end - window);
        window = end;
    }
    return longest * WindowMsec;
}
