#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Synthesises the six game sounds into client/resources/sounds.
#
# Regenerate (needs sox with libsox-fmt-all for the Ogg Vorbis encoder):
#     python3 tools/gen-sounds.py
#
# sound1 round start jingle 4310 ms, sound2 eating loop 2090 ms, sound3
# bonus 570 ms, sound4 eaten figure 570 ms, sound5 death 1720 ms, sound6
# ambient loop 1990 ms; all mono, 44.1 kHz. Each clip has exactly its length
# in samples; the game never measures clips, it trusts these lengths.
#
# The two loops are played pass after pass, each pass being the clip up to
# 100 ms before its end (the prefinish mark); a clip may also be let run to
# its end before it starts again. So a loop joins its start both at its end
# and 100 ms earlier:
# - eating: eight chomps on a 248.75 ms beat (1990 ms / 8) starting at 0;
#   the last one has died away by 1910 ms, so any switch from there to the
#   end lands in silence and the beat stays even;
# - ambient: a drone whose partials are all multiples of 100 Hz repeats every
#   10 ms, so 1890 ms and 1990 ms (and every 10 ms in between) meet the start
#   sample for sample; it breathes down to its starting level toward the end,
#   and the plucked notes on top have died away before 1750 ms.

import array
import math
import os
import random
import subprocess
import tempfile

SR = 44100
NYQUIST_GUARD = 16000.0
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "client", "resources", "sounds")


def samples(ms):
    return round(ms * SR / 1000.0)


def midi(n):
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


# --- building blocks -------------------------------------------------------

TABLE_SIZE = 4096


def wavetable(partials):
    """One period of a waveform given as [(harmonic, amplitude)]."""
    t = [0.0] * TABLE_SIZE
    for k, a in partials:
        w = 2.0 * math.pi * k / TABLE_SIZE
        for i in range(TABLE_SIZE):
            t[i] += a * math.sin(w * i)
    peak = max(abs(v) for v in t) or 1.0
    return [v / peak for v in t]


def harmonics(kind, top_freq, warmth=None):
    """Band-limited partials of a square, 25 % pulse or triangle wave whose
    highest frequency will be top_freq; warmth (Hz) rolls the upper partials
    off gently."""
    n = max(1, int(NYQUIST_GUARD / top_freq))
    out = []
    for k in range(1, n + 1):
        if kind == "square":
            a = 1.0 / k if k % 2 else 0.0
        elif kind == "pulse":  # 25 % duty
            a = math.sin(math.pi * k * 0.25) / k
        else:  # triangle
            a = ((-1) ** ((k - 1) // 2)) / (k * k) if k % 2 else 0.0
        if warmth:
            a /= 1.0 + (k * top_freq / warmth) ** 2
        if a:
            out.append((k, a))
    return out


_tables = {}


def table_for(kind, top_freq, warmth=None):
    # Tables are shared between notes of nearby pitch: quantise to semitones.
    key = (kind, round(12 * math.log2(top_freq)), warmth)
    if key not in _tables:
        _tables[key] = wavetable(harmonics(kind, 2.0 ** (key[1] / 12.0) * 1.03, warmth))
    return _tables[key]


def oscillate(table, freqs, phase=0.0):
    """Reads the table at the per-sample frequencies given (list or float)."""
    n = len(freqs)
    out = [0.0] * n
    size = TABLE_SIZE
    p = phase * size
    scale_f = size / SR
    for i in range(n):
        ip = int(p)
        frac = p - ip
        a = table[ip % size]
        b = table[(ip + 1) % size]
        out[i] = a + (b - a) * frac
        p += freqs[i] * scale_f
        if p >= size:
            p -= size
    return out


def smooth(x):
    """Smoothstep 0..1, used for every envelope edge so nothing clicks."""
    x = 0.0 if x < 0.0 else 1.0 if x > 1.0 else x
    return x * x * (3.0 - 2.0 * x)


def adsr(n, attack, decay, sustain, release):
    """Envelope of n samples; times in seconds, release ends at sample n."""
    a, d, r = attack * SR, decay * SR, release * SR
    env = [0.0] * n
    for i in range(n):
        if i < a:
            v = smooth(i / a)
        elif i < a + d:
            v = 1.0 - (1.0 - sustain) * smooth((i - a) / d)
        else:
            v = sustain
        left = n - i
        if left < r:
            v *= smooth(left / r)
        env[i] = v
    return env


def decaying(n, attack, tau):
    """Plucked envelope: short attack, exponential decay, closed to 0 at n."""
    a = max(1.0, attack * SR)
    tail = min(n, samples(30))
    env = [0.0] * n
    for i in range(n):
        v = smooth(i / a) * math.exp(-i / (tau * SR))
        if n - i < tail:
            v *= smooth((n - i) / tail)
        env[i] = v
    return env


def add(buf, start, sig, gain=1.0):
    end = min(len(buf), start + len(sig))
    for i in range(start, end):
        buf[i] += sig[i - start] * gain


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def note(kind, freq, length, env, warmth=None, vibrato=None):
    """A note of length seconds; vibrato = (rate Hz, depth, delay s)."""
    n = samples(length * 1000)
    if vibrato:
        rate, depth, delay = vibrato
        freqs = [freq * (1.0 + depth * smooth((i / SR - delay) / 0.15)
                         * math.sin(2 * math.pi * rate * i / SR)) for i in range(n)]
        top = freq * (1.0 + depth)
    else:
        freqs = [freq] * n
        top = freq
    return mul(oscillate(table_for(kind, top, warmth), freqs), env(n))


def noise(n, rng, lowpass=None, highpass=None):
    out = [0.0] * n
    lp = hp_prev_in = hp_prev_out = 0.0
    a_lp = 1.0 - math.exp(-2 * math.pi * lowpass / SR) if lowpass else 1.0
    a_hp = math.exp(-2 * math.pi * highpass / SR) if highpass else 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        lp += a_lp * (x - lp)
        y = lp
        if highpass:
            hp = a_hp * (hp_prev_out + y - hp_prev_in)
            hp_prev_in, hp_prev_out = y, hp
            y = hp
        out[i] = y
    return out


def reverb(sig, mix=0.2, room=0.78, damp=0.35):
    """A small Schroeder room: four damped combs and two all-passes."""
    n = len(sig)
    wet = [0.0] * n
    for delay in (1116, 1188, 1277, 1356):
        buf = [0.0] * delay
        store = 0.0
        idx = 0
        for i in range(n):
            out = buf[idx]
            store = out * (1.0 - damp) + store * damp
            buf[idx] = sig[i] + store * room
            wet[i] += out
            idx = (idx + 1) % delay
    for delay in (556, 441):
        buf = [0.0] * delay
        idx = 0
        for i in range(n):
            b = buf[idx]
            out = -wet[i] + b
            buf[idx] = wet[i] + b * 0.5
            wet[i] = out
            idx = (idx + 1) % delay
    return [d + w * mix * 0.25 for d, w in zip(sig, wet)]


def fade_out(sig, ms):
    n = min(len(sig), samples(ms))
    for i in range(n):
        sig[len(sig) - 1 - i] *= smooth(i / n)
    return sig


def normalise(sig, peak):
    top = max(abs(v) for v in sig) or 1.0
    return [v * peak / top for v in sig]


# --- the six sounds --------------------------------------------------------

def round_start():
    """A bright two-bar tune over a bouncing bass, ending on a held chord."""
    rng = random.Random(11)
    length = 4310
    buf = [0.0] * samples(length)
    eighth = 0.240
    melody = [72, 76, 79, 84, 81, 76, 81, 84, 77, 81, 84, 89, 86, 83, 79, 83]
    roots = [48, 45, 41, 43]
    lead_env = lambda n: adsr(n, 0.004, 0.07, 0.62, 0.035)
    for i, m in enumerate(melody):
        start = samples(i * eighth * 1000)
        add(buf, start, note("pulse", midi(m), eighth * 0.94, lead_env, warmth=5200), 0.30)
        # A quieter echo an octave up gives the lead some sparkle.
        add(buf, start + samples(120), note("triangle", midi(m + 12), eighth * 0.5,
                                            lambda n: adsr(n, 0.003, 0.05, 0.3, 0.03)), 0.07)
    for g, root in enumerate(roots):
        for k in range(4):
            start = samples((g * 4 + k) * eighth * 1000)
            pitch = root + (12 if k % 2 else 0)
            add(buf, start, note("triangle", midi(pitch), eighth * 0.85,
                                 lambda n: adsr(n, 0.003, 0.08, 0.55, 0.03)), 0.34)
    # Kick on every beat and under the last chord, soft hat on every off-beat.
    kick = [math.sin(2 * math.pi * (45 * i / SR + 90 * 0.03 * (1 - math.exp(-i / (0.03 * SR)))))
            * math.exp(-i / (0.035 * SR)) * smooth(i / 40) for i in range(samples(110))]
    for beat in range(9):
        add(buf, samples(beat * 2 * eighth * 1000), kick, 0.32)
    for beat in range(8):
        hat = mul(noise(samples(40), rng, highpass=6000), decaying(samples(40), 0.001, 0.012))
        add(buf, samples((beat * 2 + 1) * eighth * 1000), hat, 0.08)
    # The last chord rings out: C6 with E6 and G5 under it, bass C3.
    final = samples(16 * eighth * 1000)
    ring = (length / 1000.0) - 16 * eighth
    hold = lambda n: adsr(n, 0.005, 0.2, 0.6, 0.25)
    add(buf, final, note("pulse", midi(84), ring, hold, warmth=5200, vibrato=(5.5, 0.005, 0.12)), 0.30)
    add(buf, final, note("triangle", midi(88), ring, hold), 0.16)
    add(buf, final, note("triangle", midi(79), ring, hold), 0.16)
    add(buf, final, note("triangle", midi(48), ring, hold), 0.34)
    out = reverb(buf, mix=0.22)
    return normalise(fade_out(out, 40), 0.89)


CHOMP_BEAT = 1990.0 / 8


def eating():
    """Eight chomps, alternating an opening "wa" and a closing "ka"."""
    rng = random.Random(22)
    buf = [0.0] * samples(2090)
    d = 0.160
    n = samples(d * 1000)
    for k in range(8):
        start = samples(k * CHOMP_BEAT)
        base = 185.0 if k % 2 == 0 else 150.0
        freqs = []
        for i in range(n):
            t = i / n
            if k % 2 == 0:
                f = base * (1.0 + 1.2 * math.sin(math.pi * min(1.0, t * 1.25)))
            else:
                f = base * (1.0 + 1.5 * (1.0 - t) ** 1.6)
            freqs.append(f)
        env = []
        for i in range(n):
            t = i / n
            env.append(smooth(i / samples(4)) * (1.0 - smooth((t - 0.45) / 0.55)))
        tone = mul(oscillate(table_for("square", base * 2.5, warmth=1400), freqs), env)
        add(buf, start, tone, 0.5)
        crunch = mul(noise(samples(22), rng, lowpass=5000, highpass=900), decaying(samples(22), 0.001, 0.006))
        add(buf, start, crunch, 0.22)
    assert all(v == 0.0 for v in buf[samples(7 * CHOMP_BEAT + d * 1000):])
    # A loop that runs for as long as the figure eats sits below the cues.
    return normalise(buf, 0.5)


def bell(freq, length, gain_tau=0.22):
    """Glassy bell: a few partials, the high ones dying first."""
    n = samples(length * 1000)
    out = [0.0] * n
    for ratio, amp, tau in ((1.0, 1.0, gain_tau), (2.0, 0.45, gain_tau * 0.6),
                            (3.01, 0.22, gain_tau * 0.4), (4.12, 0.12, gain_tau * 0.25)):
        f = freq * ratio
        if f > NYQUIST_GUARD:
            continue
        w = 2 * math.pi * f / SR
        for i in range(n):
            out[i] += amp * math.sin(w * i) * math.exp(-i / (tau * SR))
    return mul(out, decaying(n, 0.002, 10.0))


def eat_bonus():
    """A quick sparkling run up a major chord."""
    length = 570
    buf = [0.0] * samples(length)
    for i, m in enumerate([84, 88, 91, 96, 100]):
        start = samples(i * 48)
        add(buf, start, bell(midi(m), (length - i * 48) / 1000.0, 0.16 + 0.03 * i), 0.5)
    shimmer_start = samples(240)
    n = len(buf) - shimmer_start
    shimmer = [math.sin(2 * math.pi * midi(103) * i / SR) * (0.5 + 0.5 * math.sin(2 * math.pi * 18 * i / SR))
               for i in range(n)]
    add(buf, shimmer_start, mul(shimmer, adsr(n, 0.03, 0.05, 0.8, 0.25)), 0.08)
    out = reverb(buf, mix=0.25)
    return normalise(fade_out(out, 30), 0.89)


def eat_actor():
    """A crunching gulp, then a short triumphant chord stab."""
    rng = random.Random(44)
    length = 570
    buf = [0.0] * samples(length)
    n = samples(170)
    freqs = [420.0 * (110.0 / 420.0) ** (i / n) for i in range(n)]
    gulp = mul(oscillate(table_for("square", 420.0, warmth=1800), freqs), adsr(n, 0.003, 0.04, 0.8, 0.05))
    add(buf, 0, gulp, 0.5)
    crunch = mul(noise(samples(45), rng, lowpass=3000, highpass=300), decaying(samples(45), 0.001, 0.012))
    add(buf, 0, crunch, 0.28)
    stab_start = samples(185)
    stab_len = (length - 185) / 1000.0
    stab = lambda n: adsr(n, 0.004, 0.12, 0.45, 0.22)
    for m, g in ((72, 0.22), (76, 0.18), (79, 0.18), (84, 0.2)):
        add(buf, stab_start, note("pulse", midi(m), stab_len, stab, warmth=4000), g)
    add(buf, stab_start, note("triangle", midi(48), stab_len, stab), 0.3)
    out = reverb(buf, mix=0.2)
    return normalise(fade_out(out, 30), 0.89)


def die():
    """A wobbling fall from high to low, then two soft thumps."""
    length = 1720
    buf = [0.0] * samples(length)
    fall = 1.40
    n = samples(fall * 1000)
    freqs = []
    for i in range(n):
        t = i / SR
        f = 880.0 * (110.0 / 880.0) ** (t / fall)
        depth = 0.02 + 0.08 * (t / fall)
        freqs.append(f * (1.0 + depth * math.sin(2 * math.pi * 8.5 * t)))
    env = [smooth(i / samples(6)) * (1.0 - smooth((i / SR - 1.0) / (fall - 1.0))) for i in range(n)]
    tone = oscillate(table_for("square", 960.0, warmth=2600), freqs)
    soft = oscillate(table_for("triangle", 960.0), freqs)
    add(buf, 0, mul([a * 0.6 + b * 0.6 for a, b in zip(tone, soft)], env), 0.5)
    for start_ms in (1380, 1540):
        m = samples(150)
        thump = [math.sin(2 * math.pi * (90 * i / SR + 90 * 0.04 * (1 - math.exp(-i / (0.04 * SR)))))
                 * math.exp(-i / (0.05 * SR)) * smooth(i / samples(4)) for i in range(m)]
        add(buf, samples(start_ms), mul(thump, decaying(m, 0.001, 10.0)), 0.55)
    out = reverb(buf, mix=0.18)
    return normalise(fade_out(out, 40), 0.89)


AMBIENT_PARTIALS = [  # (Hz, level, swell shape): a soft G major chord on 100 Hz
    (100, 0.30, 0.2), (200, 0.34, 0.4), (300, 0.20, 0.8), (400, 0.16, 0.6),
    (500, 0.10, 1.0), (600, 0.08, 0.9), (800, 0.04, 1.2), (1000, 0.025, 1.3),
]


def ambient():
    """Drone with a slow breath plus a quiet plucked figure."""
    length = 1990
    n = samples(length)
    still = samples(1790)  # from here on, and at 0, the drone is at rest
    buf = [0.0] * n
    for freq, level, swell in AMBIENT_PARTIALS:
        w = 2 * math.pi * freq / SR
        for i in range(n):
            # Each partial swells and settles inside the loop, back to its
            # resting level before the joins.
            x = min(1.0, i / still)
            breath = math.sin(math.pi * x) ** 2 * (0.5 + 0.5 * math.sin(math.pi * x * (1 + swell)))
            buf[i] += level * (0.45 + 0.55 * breath) * math.sin(w * i)
    scale = [400.0, 450.0, 500.0, 600.0, 666.667, 800.0]
    figure = [(0, 0), (240, 3), (480, 2), (720, 4), (960, 3), (1200, 2), (1440, 1)]
    for start_ms, step in figure:
        f = scale[step]
        m = samples(300)
        pluck = [0.0] * m
        for ratio, amp, tau in ((1.0, 1.0, 0.11), (3.98, 0.25, 0.03), (2.0, 0.2, 0.06)):
            w = 2 * math.pi * f * ratio / SR
            for i in range(m):
                pluck[i] += amp * math.sin(w * i) * math.exp(-i / (tau * SR))
        add(buf, samples(start_ms), mul(pluck, decaying(m, 0.004, 10.0)), 0.32)
    # A bed under the game's cues: quieter than they are.
    return normalise(buf, 0.55)


SOUNDS = [(1, round_start, 4310), (2, eating, 2090), (3, eat_bonus, 570),
          (4, eat_actor, 570), (5, die, 1720), (6, ambient, 1990)]


def encode(sig, path):
    raw = array.array("f", sig)
    with tempfile.NamedTemporaryFile(suffix=".raw") as tmp:
        raw.tofile(tmp)
        tmp.flush()
        subprocess.run(["sox", "-R", "-t", "raw", "-r", str(SR), "-e", "floating-point", "-b", "32",
                        "-c", "1", "-L", tmp.name, "-C", "6", path], check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, make, length in SOUNDS:
        sig = make()
        assert len(sig) == samples(length)
        assert max(abs(v) for v in sig) < 1.0
        encode(sig, os.path.join(OUT, "sound%d.ogg" % number))


if __name__ == "__main__":
    main()
