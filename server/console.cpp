// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include <QString>

#include <cstdio>

namespace {

bool progressLinesShown = true;

} // namespace

void setProgressLinesShown(bool shown)
{
    progressLinesShown = shown;
}

void printLine(const QString &line)
{
    if (!progressLinesShown)
        return;
    const QByteArray text = line.toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
