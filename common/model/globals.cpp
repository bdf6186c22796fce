#include "model/globals.h"

#include <QtGlobal>

#include <cstdlib>

// qrand() is deprecated in Qt 5.15 but it is the generator the game's
// arithmetic is defined on; this file is the only place that calls it.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

void seedRandom(unsigned seed)
{
    qsrand(seed);
}

// The game's arithmetic reads u = qrand() * 2^-15, written for a generator
// of 15 bits. glibc's yields 31 bits, so u is scaled by the generator's real
// range: the same value where RAND_MAX is 32767, and always below 1.
double randomFraction()
{
    return qrand() / (RAND_MAX + 1.0);
}

QT_WARNING_POP

int randomIndex(int count)
{
    return static_cast<int>(randomFraction() * count);
}
