#!/usr/bin/env python3
"""Generates the game's sound effects and music as WAV files (16-bit mono, 22050 Hz).

Everything is synthesised from oscillators, noise, envelopes and simple filters, with a fixed
random seed, so the same script always writes the same files. Standard library only.

    python3 tools/sfxgen/sfxgen.py [OUTPUT_DIR]        # default: data/sounds
    python3 tools/sfxgen/sfxgen.py --only ship_shot     # one clip (repeatable)
    python3 tools/sfxgen/sfxgen.py --list               # names and lengths

See README.md next to this file for what each clip is for.
"""

import argparse
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


# ---------------------------------------------------------------------------- building blocks

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(dst, src, start=0.0, gain=1.0, wrap=False):
    """Adds src into dst from `start` seconds; with wrap, what runs past the end comes round to the start."""
    o = int(start * RATE)
    n = len(dst)
    for i, v in enumerate(src):
        j = o + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain
    return dst


def osc(kind, freq, seconds, phase=0.0, duty=0.5):
    """freq may be a number or a function of time (seconds)."""
    n = int(seconds * RATE)
    out = [0.0] * n
    ph = phase
    f = freq if callable(freq) else (lambda t, c=freq: c)
    for i in range(n):
        t = i / RATE
        p = ph % 1.0
        if kind == "sine":
            v = math.sin(TAU * p)
        elif kind == "square":
            v = 1.0 if p < duty else -1.0
        elif kind == "saw":
            v = 2.0 * p - 1.0
        elif kind == "tri":
            v = 4.0 * abs(p - 0.5) - 1.0
        else:
            raise ValueError(kind)
        out[i] = v
        ph += f(t) / RATE
    return out


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def envelope(samples, attack=0.005, decay=0.1, sustain=0.0, release=0.05):
    """ADSR over the clip: attack, decay to sustain, then release to 0 over the last `release` seconds."""
    n = len(samples)
    a, d, r = int(attack * RATE), int(decay * RATE), int(release * RATE)
    out = []
    for i, v in enumerate(samples):
        if i < a:
            g = i / max(a, 1)
        elif i < a + d:
            g = 1.0 + (sustain - 1.0) * (i - a) / max(d, 1)
        else:
            g = sustain
        left = n - i
        if left < r:
            g *= left / r
        out.append(v * g)
    return out


def expdecay(samples, rate, attack=0.002):
    a = int(attack * RATE)
    return [v * (i / a if i < a else 1.0) * math.exp(-rate * i / RATE) for i, v in enumerate(samples)]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff may be a function of time."""
    out = []
    y = 0.0
    c = cutoff if callable(cutoff) else (lambda t, k=cutoff: k)
    for i, v in enumerate(samples):
        fc = max(20.0, min(c(i / RATE), RATE * 0.45))
        k = 1.0 - math.exp(-TAU * fc / RATE)
        y += k * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    lp = lowpass(samples, cutoff)
    return [a - b for a, b in zip(samples, lp)]


def bandpass(samples, lo, hi):
    return lowpass(highpass(samples, lo), hi)


def drive(samples, amount):
    return [math.tanh(v * amount) / math.tanh(amount) for v in samples]


def add(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def scale(samples, g):
    return [v * g for v in samples]


def normalise(samples, peak_db=-1.0):
    peak = max((abs(v) for v in samples), default=0.0)
    if peak <= 0:
        return samples
    g = 10 ** (peak_db / 20) / peak
    return [v * g for v in samples]


def note(name):
    """'A4' -> Hz (equal temperament)."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1, "A": 0, "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12)


# ---------------------------------------------------------------------------- effects

def ship_shot(rng):
    body = expdecay(osc("square", lambda t: 1500 * math.exp(-t * 18) + 500, 0.09, duty=0.3), 35)
    click = expdecay(noise(0.02, rng), 200)
    return lowpass(add(scale(body, 0.6), scale(click, 0.3)), 6000)


def ship_shot_boosted(rng):
    a = expdecay(osc("saw", lambda t: 900 * math.exp(-t * 14) + 250, 0.14), 22)
    b = expdecay(osc("square", lambda t: 1800 * math.exp(-t * 20) + 600, 0.1, duty=0.25), 30)
    n = expdecay(bandpass(noise(0.12, rng), 800, 5000), 30)
    return lowpass(add(scale(a, 0.5), scale(b, 0.35), scale(n, 0.4)), 7000)


def hurt(rng, seconds, low):
    sweep = osc("saw", lambda t: 700 * math.exp(-t * 7) + low, seconds)
    grit = lowpass(noise(seconds, rng), 2500)
    return envelope(drive(add(scale(sweep, 0.6), scale(grit, 0.5)), 2.5), 0.003, seconds * 0.5, 0.4, seconds * 0.4)


def ship_hurt(rng):
    return hurt(rng, 0.25, 140)


def ship_hurt_big(rng):
    base = hurt(rng, 0.45, 80)
    thump = expdecay(osc("sine", lambda t: 120 * math.exp(-t * 6) + 40, 0.45), 7)
    return add(base, scale(thump, 0.8))


def explosion_sound(rng, seconds, boom_hz, brightness):
    n = noise(seconds, rng)
    body = lowpass(n, lambda t: brightness * math.exp(-t * 3.5 / seconds) + 120)
    crackle = [v if rng.random() < 0.04 else 0.0 for v in noise(seconds, rng)]
    boom = osc("sine", lambda t: boom_hz * math.exp(-t * 2.5) + 28, seconds)
    mixc = add(scale(body, 1.0), scale(lowpass(crackle, 3000), 0.6), scale(boom, 0.9))
    return expdecay(drive(mixc, 1.8), 3.2 / seconds, 0.004)


def ship_explode(rng):
    return explosion_sound(rng, 1.3, 90, 3500)


def explosion(rng):
    return explosion_sound(rng, 0.8, 110, 4500)


def explosion_big(rng):
    a = explosion_sound(rng, 1.8, 70, 3000)
    b = explosion_sound(rng, 1.2, 100, 5000)
    return mix_into(a, b, 0.25, 0.7)


def ship_heal(rng):
    out = silence(0.6)
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        tone = add(osc("sine", note(n), 0.3), scale(osc("sine", note(n) * 2, 0.3), 0.25))
        mix_into(out, expdecay(tone, 9), k * 0.08, 0.5)
    return out


def dash(rng):
    whoosh = lowpass(highpass(noise(0.32, rng), lambda t: 300 + 5000 * t), lambda t: 900 + 9000 * t)
    swoop = osc("sine", lambda t: 300 + 1600 * t * t * 10, 0.32)
    return envelope(add(scale(whoosh, 0.9), scale(swoop, 0.25)), 0.03, 0.15, 0.6, 0.12)


def shield(rng):
    n = 0.55
    tones = [scale(osc("sine", lambda t, f=f: f * (1 + 0.3 * t), n), 0.3) for f in (440, 443, 660, 887)]
    shimmer = add(*tones)
    trem = [v * (0.7 + 0.3 * math.sin(TAU * 14 * i / RATE)) for i, v in enumerate(shimmer)]
    sparkle = lowpass(highpass(noise(n, rng), 4000), 9000)
    return envelope(add(trem, scale(sparkle, 0.15)), 0.02, 0.2, 0.6, 0.25)


def parry(rng):
    # a struck bell: inharmonic partials that die away at their own rates
    out = silence(0.7)
    for ratio, g, d in ((1.0, 0.6, 6), (2.76, 0.35, 9), (5.4, 0.2, 14), (8.93, 0.1, 20)):
        mix_into(out, expdecay(osc("sine", 1046 * ratio, 0.7), d), 0, g)
    click = expdecay(noise(0.01, rng), 300)
    return mix_into(out, click, 0, 0.4)


def throw(rng):
    w = lowpass(highpass(noise(0.35, rng), lambda t: 3000 - 7000 * t), lambda t: 6000 - 14000 * t)
    return envelope(w, 0.02, 0.1, 0.7, 0.2)


def hit(rng):
    thump = expdecay(osc("sine", lambda t: 320 * math.exp(-t * 30) + 90, 0.12), 30)
    tick = expdecay(highpass(noise(0.04, rng), 2000), 120)
    return add(scale(thump, 0.8), scale(tick, 0.5))


def boss_shot(rng):
    body = expdecay(osc("saw", lambda t: 520 * math.exp(-t * 12) + 180, 0.18), 18)
    sub = expdecay(osc("sine", lambda t: 160 * math.exp(-t * 8) + 60, 0.18), 14)
    return lowpass(drive(add(scale(body, 0.6), scale(sub, 0.6)), 1.5), 3500)


def boss_laser(rng):
    n = 1.2
    buzz = osc("saw", lambda t: 110 + 6 * math.sin(TAU * 5 * t), n)
    whine = osc("sine", lambda t: 1760 + 120 * math.sin(TAU * 3 * t), n)
    hiss = lowpass(highpass(noise(n, rng), 3000), 8000)
    return envelope(add(scale(lowpass(buzz, 1800), 0.6), scale(whine, 0.15), scale(hiss, 0.2)), 0.06, 0.2, 0.8, 0.3)


def boss_hurt(rng):
    clang = add(*[scale(expdecay(osc("square", f, 0.3, duty=0.4), 16), 0.2) for f in (233, 311, 466)])
    crunch = expdecay(lowpass(noise(0.3, rng), 1800), 12)
    return drive(add(clang, scale(crunch, 0.8)), 2.0)


def boss_rumble(rng):
    n = 1.6
    low = lowpass(noise(n, rng), 180)
    growl = osc("saw", lambda t: 55 + 10 * math.sin(TAU * 2 * t), n)
    return envelope(add(scale(low, 1.4), scale(lowpass(growl, 400), 0.5)), 0.3, 0.4, 0.8, 0.6)


def boss2_arrival(rng):
    # the gun platform powers up: a hover hum that rises, a turbine whine over it, two alarm chimes
    n = 1.8
    hum = osc("saw", lambda t: 48 + 30 * t, n)
    whine = osc("sine", lambda t: 400 + 900 * t * t, n)
    air = lowpass(noise(n, rng), lambda t: 300 + 900 * t)
    body = add(scale(lowpass(hum, 500), 0.7), scale(whine, 0.12), scale(air, 0.5))
    out = envelope(body, 0.4, 0.3, 0.8, 0.4)
    for k, f in enumerate((988, 1319)):
        mix_into(out, expdecay(osc("square", f, 0.25, duty=0.3), 14), 0.9 + 0.25 * k, 0.18)
    return out


def boss2_death(rng):
    # the platform shorts out and blows: crackling sparks, a falling whine, then the blast
    n = 2.0
    out = explosion_sound(rng, n, 60, 3500)
    sparks = [v if rng.random() < 0.08 else 0.0 for v in noise(0.8, rng)]
    fall = osc("sine", lambda t: 1600 * math.exp(-t * 3) + 90, 0.8)
    mix_into(out, expdecay(add(scale(highpass(sparks, 2000), 0.8), scale(fall, 0.3)), 3), 0.0, 0.7)
    return out


def boss3_arrival(rng):
    # the carrier's horn: two detuned saws gliding up, over a low motor
    n = 1.8
    horn = add(osc("saw", lambda t: 98 + 30 * min(1.0, t * 1.5), n), osc("saw", lambda t: 99.5 + 30 * min(1.0, t * 1.5), n))
    motor = lowpass(noise(n, rng), 220)
    return envelope(add(scale(lowpass(horn, 900), 0.6), scale(motor, 1.2)), 0.25, 0.5, 0.8, 0.5)


def boss3_step(rng):
    # one footfall: a heavy thud and a hiss of hydraulics
    thud = expdecay(osc("sine", lambda t: 90 * math.exp(-t * 9) + 38, 0.5), 9)
    hiss = envelope(bandpass(noise(0.5, rng), 1800, 5000), 0.06, 0.2, 0.0, 0.2)
    return add(scale(drive(thud, 1.8), 0.9), scale(hiss, 0.18))


def boss3_gun(rng):
    # a drone's shot: a short zap falling from high to mid
    zap = expdecay(osc("square", lambda t: 1400 * math.exp(-t * 28) + 300, 0.14, duty=0.3), 26)
    return lowpass(add(scale(zap, 0.5), scale(expdecay(highpass(noise(0.05, rng), 3000), 90), 0.3)), 5000)


def boss3_walls(rng):
    # the obstacle rows rise: a grinding rumble that climbs
    n = 1.1
    grind = lowpass(osc("saw", lambda t: 45 + 70 * t, n), 700)
    rock = lowpass(noise(n, rng), lambda t: 300 + 900 * t)
    return envelope(add(scale(grind, 0.6), scale(rock, 1.0)), 0.05, 0.3, 0.8, 0.3)


def boss2_pulse(rng):
    # one volley of boss 2's pattern emitters: a short bright zap with a soft body
    zap = expdecay(osc("square", lambda t: 1900 * math.exp(-t * 25) + 420, 0.14, duty=0.25), 22)
    body = expdecay(osc("sine", lambda t: 260 * math.exp(-t * 10) + 120, 0.14), 16)
    return lowpass(add(scale(zap, 0.35), scale(body, 0.7)), 5000)


def ui_click(rng):
    return expdecay(add(osc("sine", 1800, 0.06), scale(osc("sine", 3600, 0.06), 0.3)), 70)


def ui_back(rng):
    return expdecay(add(osc("sine", 900, 0.08), scale(osc("sine", 1350, 0.08), 0.3)), 55)


def typewriter_tick(rng):
    tick = expdecay(highpass(noise(0.03, rng), 2500), 250)
    ping = expdecay(osc("sine", 2400, 0.03), 180)
    return add(scale(tick, 0.7), scale(ping, 0.3))


def stat_up(rng):
    out = silence(0.8)
    for k, n in enumerate(["G4", "C5", "E5", "G5", "C6"]):
        tone = add(osc("tri", note(n), 0.35), scale(osc("sine", note(n) * 3, 0.35), 0.15))
        mix_into(out, expdecay(tone, 8), k * 0.07, 0.45)
    sparkle = expdecay(highpass(noise(0.8, rng), 6000), 4)
    return mix_into(out, sparkle, 0, 0.12)


def countdown(rng):
    return envelope(osc("square", 880, 0.16, duty=0.5), 0.003, 0.05, 0.5, 0.06)


def countdown_go(rng):
    return envelope(add(osc("square", 1320, 0.4, duty=0.5), scale(osc("square", 1760, 0.4), 0.5)), 0.003, 0.1, 0.5, 0.2)


# ---------------------------------------------------------------------------- music

def kick(rng):
    return expdecay(osc("sine", lambda t: 140 * math.exp(-t * 30) + 45, 0.35), 9)


def snare(rng):
    body = expdecay(osc("tri", 190, 0.2), 25)
    rattle = expdecay(bandpass(noise(0.2, rng), 1500, 7000), 18)
    return add(scale(body, 0.5), scale(rattle, 0.8))


def hat(rng, open_=False):
    return expdecay(highpass(noise(0.12 if open_ else 0.05, rng), 7000), 18 if open_ else 70)


def pluck(freq, seconds, bright=2500):
    tone = add(osc("saw", freq, seconds), scale(osc("square", freq * 0.5, seconds, duty=0.5), 0.4))
    return expdecay(lowpass(tone, lambda t: bright * math.exp(-t * 9) + 300), 7)


def pad(freqs, seconds, cutoff=1400):
    voices = []
    for f in freqs:
        for det in (-0.004, 0.004):
            voices.append(osc("saw", f * (1 + det), seconds, phase=random.random()))
    return envelope(lowpass(scale(add(*voices), 1.0 / len(voices)), cutoff), seconds * 0.25, 0.1, 0.9, seconds * 0.3)


def lead(freq, seconds):
    vib = lambda t: freq * (1 + 0.006 * math.sin(TAU * 5.5 * t) * min(t * 4, 1))
    tone = add(osc("square", vib, seconds, duty=0.25), scale(osc("saw", vib, seconds), 0.5))
    return envelope(lowpass(tone, 3200), 0.01, 0.12, 0.6, 0.08)


def song(rng, bpm, bars, chords, melody, drums=True, bass_pattern="octaves", pad_cut=1400, lead_gain=0.22):
    """A loop of `bars` bars of 4/4. chords: one chord (list of note names) per bar, repeated as needed.
    melody: list of (bar, beat, length in beats, note) placed on top in the second half of the loop."""
    beat = 60.0 / bpm
    total = bars * 4 * beat
    out = silence(total)
    k, s, h, ho = kick(rng), snare(rng), hat(rng), hat(rng, True)
    for b in range(bars):
        chord = chords[b % len(chords)]
        root = note(chord[0]) / 2
        bar0 = b * 4 * beat
        mix_into(out, pad([note(n) for n in chord], 4 * beat, pad_cut), bar0, 0.22, wrap=True)
        for step in range(16):  # sixteenth notes
            t = bar0 + step * beat / 4
            if bass_pattern == "octaves":
                f = root * (2 if step % 2 else 1)
            else:
                f = note(chord[step % len(chord)]) / (2 if step % 4 == 0 else 1)
            if bass_pattern == "octaves" or step % 2 == 0:
                mix_into(out, pluck(f, beat / 2, 1800 if bass_pattern == "octaves" else 3200), t, 0.26, wrap=True)
            if drums:
                if step % 4 == 0:
                    mix_into(out, k, t, 0.9, wrap=True)
                if step in (4, 12):
                    mix_into(out, s, t, 0.45, wrap=True)
                if step % 2 == 0:
                    mix_into(out, ho if step % 8 == 6 else h, t, 0.16 if step % 4 else 0.1, wrap=True)
    for (bar, bt, length, n) in melody:
        mix_into(out, lead(note(n), length * beat), (bar * 4 + bt) * beat, lead_gain, wrap=True)
    return normalise(drive(out, 1.2), -3.0)


def music_boss(rng):
    chords = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C4", "E4", "G4"], ["G3", "B3", "D4"]]
    phrase = [(0, 0, 1.5, "E5"), (0, 1.5, 0.5, "D5"), (0, 2, 1, "C5"), (0, 3, 1, "E5"),
              (1, 0, 1.5, "F5"), (1, 1.5, 0.5, "E5"), (1, 2, 2, "C5"),
              (2, 0, 1, "G5"), (2, 1, 1, "E5"), (2, 2, 1, "C5"), (2, 3, 1, "E5"),
              (3, 0, 2, "D5"), (3, 2, 1, "B4"), (3, 3, 1, "D5")]
    melody = [(bar + off, bt, ln, n) for off in (8, 12) for (bar, bt, ln, n) in phrase]
    return song(rng, 128, 16, chords, melody)


def music_menu(rng):
    chords = [["D4", "F4", "A4", "C5"], ["A#3", "D4", "F4", "A4"], ["F3", "A3", "C4", "E4"], ["C4", "E4", "G4", "A4"]]
    phrase = [(0, 0, 3, "A5"), (0, 3, 1, "G5"), (1, 0, 2, "F5"), (1, 2, 2, "D5"),
              (2, 0, 3, "E5"), (2, 3, 1, "C5"), (3, 0, 4, "E5")]
    melody = [(bar + off, bt, ln, n) for off in (4, 12) for (bar, bt, ln, n) in phrase]
    return song(rng, 96, 16, chords, melody, drums=False, bass_pattern="arp", pad_cut=1000, lead_gain=0.14)


CLIPS = {
    # the player's ship
    "ship_shot": ship_shot,
    "ship_shot_boosted": ship_shot_boosted,
    "ship_hurt": ship_hurt,
    "ship_hurt_big": ship_hurt_big,
    "ship_explode": ship_explode,
    "ship_heal": ship_heal,
    "dash": dash,
    "shield": shield,
    "parry": parry,
    "throw": throw,
    # hits and effects
    "hit": hit,
    "explosion": explosion,
    "explosion_big": explosion_big,
    # bosses
    "boss_shot": boss_shot,
    "boss_laser": boss_laser,
    "boss_hurt": boss_hurt,
    "boss_rumble": boss_rumble,
    "boss2_arrival": boss2_arrival,
    "boss2_death": boss2_death,
    "boss3_arrival": boss3_arrival,
    "boss3_step": boss3_step,
    "boss3_gun": boss3_gun,
    "boss3_walls": boss3_walls,
    "boss2_pulse": boss2_pulse,
    # interface
    "ui_click": ui_click,
    "ui_back": ui_back,
    "typewriter_tick": typewriter_tick,
    "stat_up": stat_up,
    "countdown": countdown,
    "countdown_go": countdown_go,
    # music (loops)
    "music_boss": music_boss,
    "music_menu": music_menu,
}


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for v in samples:
            frames += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
        w.writeframes(bytes(frames))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "data", "sounds"))
    ap.add_argument("--only", action="append", help="generate only this clip (repeatable)")
    ap.add_argument("--list", action="store_true", help="list the clips")
    args = ap.parse_args()
    names = args.only or list(CLIPS)
    for n in names:
        if n not in CLIPS:
            sys.exit("sfxgen: no clip named %r (see --list)" % n)
    os.makedirs(args.out, exist_ok=True)
    for n in names:
        # each clip draws from its own seeded stream: changing one never changes another
        rng = random.Random("ringfire:" + n)
        random.seed("ringfire-pad:" + n)
        samples = CLIPS[n](rng)
        if not n.startswith("music_"):
            samples = normalise(samples, -1.0)
        if args.list:
            print("%-20s %6.2f s" % (n, len(samples) / RATE))
            continue
        write_wav(os.path.join(args.out, n + ".wav"), samples)
        print("wrote %s.wav (%.2f s)" % (n, len(samples) / RATE))


if __name__ == "__main__":
    main()
