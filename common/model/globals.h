#ifndef GLOBALS_H
#define GLOBALS_H

// Seeds Qt's generator, which every random choice of the model draws from.
void seedRandom(unsigned seed);
// u = qrand() / (RAND_MAX + 1), a fraction in [0, 1): qrand() * 2^-15 on a
// 15-bit generator. Use it for every u of the game's arithmetic.
double randomFraction();
// The integer part of randomFraction() * count, so 0 <= r < count.
int randomIndex(int count);

#endif // GLOBALS_H
