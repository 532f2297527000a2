#!/usr/bin/env python3
"""Synthesises the demo's sounds as 16-bit PCM WAV files into a folder.

  make_sounds.py <out folder> [espeak-ng]

Engine and afterburner loops, nozzle, gun, hit, missile, fly-by, explosion, warning, manoeuvre,
pursuit, bump and radio noise tones, the menus' cursor and choice tones, the mission music's calm
and danger bars in stereo, and the radio lines: spoken by espeak-ng when its path is
given and it works, else a tone sequence of the same length class. Everything but the speech is
computed from fixed seeds, so two runs write the same bytes.
"""
import math
import os
import struct
import subprocess
import sys
import wave

RATE = 16000


class Noise:
    """A small linear congruential generator: white noise in [-1, 1)."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 2147483648.0 - 1.0


def write(path, frames, channels=1, rate=RATE):
    data = bytearray()
    for f in frames:
        for v in (f if channels == 2 else (f,)):
            data += struct.pack('<h', max(-32767, min(32767, int(round(v * 32767)))))
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(data))


def lowpass(samples, a):
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def loop(seconds, partials, noise_level, seed, gain):
    """A seamless loop: whole cycles of each partial in the loop's length, noise faded across it."""
    n = int(RATE * seconds)
    rnd = Noise(seed)
    raw = lowpass([rnd.next() for _ in range(n)], 0.08)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.sin(2 * math.pi * round(f * seconds) / seconds * t) for f, a in partials)
        # The noise's end runs into its start over the last tenth.
        k = i - int(n * 0.9)
        nz = raw[i] if k < 0 else raw[i] * (1 - k / (n * 0.1)) + raw[k] * (k / (n * 0.1))
        out.append(gain * (v + noise_level * nz))
    return out


def burst(seconds, seed, gain, attack, decay, cutoff, sweep=None):
    n = int(RATE * seconds)
    rnd = Noise(seed)
    out, y, phase = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-max(0.0, t - attack) / decay)
        y += cutoff * (rnd.next() - y)
        v = y
        if sweep:
            f0, f1, a = sweep
            phase += 2 * math.pi * (f0 + (f1 - f0) * t / seconds) / RATE
            v = v * (1 - a) + a * math.sin(phase)
        out.append(gain * env * v)
    return out


def tone(seconds, freq, gain, on=1.0, period=1.0):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        gate = 1.0 if (t % period) < on * period else 0.0
        out.append(gain * gate * math.sin(2 * math.pi * freq * t))
    # 5 ms edges
    edge = int(RATE * 0.005)
    for i in range(min(edge, n)):
        out[i] *= i / edge
        out[n - 1 - i] *= i / edge
    return out


CALM = [(220.0, 277.18, 329.63), (196.0, 246.94, 293.66), (174.61, 220.0, 261.63), (196.0, 246.94, 293.66)]


def music_bar(chord, seconds=1.0):
    """One bar of the demo music's arpeggio (eighth notes over the chord's root an octave down)."""
    n = int(RATE * seconds)
    step = RATE // 8
    out = []
    for i in range(n):
        k = (i // step) % 3
        env = math.exp(-((i % step) / RATE) * 6.0)
        bass = 0.035 * math.sin(2 * math.pi * chord[0] / 2 * i / RATE)
        v = 0.05 * env * math.sin(2 * math.pi * chord[k] * i / RATE)
        out.append((bass + v * (1.0 if k != 2 else 0.5), bass + v * (1.0 if k != 0 else 0.5)))
    return out


def danger_bar(chord, seconds=1.0, rise=False):
    """One bar of the danger music: sixteenth notes an octave up over a pulsing low fifth; the
    lead-in bar rises from the calm music's register."""
    n = int(RATE * seconds)
    step = RATE // 16
    out = []
    for i in range(n):
        k = (i // step) % 3
        env = math.exp(-((i % step) / RATE) * 14.0)
        up = 0.5 + 0.5 * i / n if rise else 1.0
        pulse = 0.5 + 0.5 * math.cos(2 * math.pi * 4 * i / RATE)
        bass = 0.04 * pulse * (math.sin(2 * math.pi * chord[0] / 2 * i / RATE) + 0.5 * math.sin(2 * math.pi * chord[0] * 0.75 * i / RATE))
        v = 0.06 * env * math.sin(2 * math.pi * chord[k] * (1 + up) * i / RATE)
        out.append((bass + v * (1.0 if k != 2 else 0.6), bass + v * (1.0 if k != 0 else 0.6)))
    return out


RADIO = [
    ('radio_0.wav', 'Player one, weapons free. Engage the bandit ahead.'),
    ('radio_1.wav', 'Tower here. You are cleared for the exercise.'),
    ('radio_2.wav', 'Wingman: good kill, good kill.'),
    ('radio_3.wav', 'Wingman: watch your six.'),
    ('radio_4.wav', 'Tower: return to base.'),
]


def speech(path, text, espeak, index):
    if espeak:
        try:
            subprocess.run([espeak, '-w', path, '-s', '165', text], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            with wave.open(path, 'rb') as w:
                if w.getsampwidth() == 2 and w.getnchannels() in (1, 2) and w.getnframes() > 0:
                    return
        except (OSError, subprocess.SubprocessError, wave.Error, EOFError):
            pass
    # Tones: a short phrase of beeps, a different pitch for each line.
    out = []
    for k in range(6):
        out += tone(0.18, 500 + 60 * index + 40 * (k % 3), 0.15)
        out += [0.0] * int(RATE * 0.06)
    write(path, out)


def main():
    if len(sys.argv) < 2:
        sys.stderr.write('usage: make_sounds.py <out folder> [espeak-ng]\n')
        return 2
    out = sys.argv[1]
    espeak = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    write(p('engine.wav'), loop(1.0, [(55, 0.5), (110, 0.35), (165, 0.15)], 0.8, 1, 0.14))
    write(p('afterburner.wav'), loop(1.0, [(45, 0.4), (90, 0.3)], 1.6, 2, 0.18))
    write(p('nozzle.wav'), burst(0.4, 3, 0.2, 0.05, 0.12, 0.2))
    write(p('gun.wav'), loop(0.5, [(60, 0.6), (120, 0.4)], 1.0, 4, 0.2))
    write(p('hit.wav'), burst(0.25, 5, 0.35, 0.002, 0.05, 0.5))
    # The launch hisses (bright noise over a rising tone); the explosion rumbles (dark noise).
    write(p('missile_launch.wav'), burst(1.2, 6, 0.45, 0.01, 0.4, 0.85, (300.0, 1500.0, 0.3)))
    write(p('flyby.wav'), burst(1.0, 7, 0.25, 0.3, 0.3, 0.15, (600.0, 300.0, 0.2)))
    write(p('explosion.wav'), burst(1.4, 8, 1.0, 0.01, 0.28, 0.1))
    write(p('warning.wav'), tone(1.0, 880.0, 0.2, 0.5, 0.25))
    write(p('lock.wav'), tone(0.5, 1200.0, 0.15, 0.5, 0.1))
    # The lock tones loop: locking beeps at 1000 Hz, locked a steady 1500 Hz; the warnings of an
    # enemy's lock and of a missile on the player beep at 700 and 1100 Hz.
    write(p('locking.wav'), tone(0.5, 1000.0, 0.06, 0.5, 0.125))
    write(p('locked.wav'), tone(0.5, 1500.0, 0.05))
    write(p('lock_warning.wav'), tone(1.0, 700.0, 0.14, 0.5, 0.5))
    write(p('missile_warning.wav'), tone(0.5, 1100.0, 0.16, 0.5, 0.125))
    # The HUD's manoeuvre tones: the ready loop hums at 600 Hz, its steps are short 2000 and 2400 Hz
    # chirps; the pursuit warnings beep at 800 Hz, faster as the pursuer presses and at its
    # highest levels; the escape cue is a falling pair.
    write(p('manoeuvre_ready.wav'), tone(0.5, 600.0, 0.05))
    write(p('manoeuvre_step.wav'), tone(0.08, 2000.0, 0.12))
    write(p('manoeuvre_step_b.wav'), tone(0.08, 2400.0, 0.12))
    write(p('pursuit_warning.wav'), tone(1.0, 800.0, 0.12, 0.5, 0.5))
    write(p('pursuit_pressing.wav'), tone(0.5, 800.0, 0.12, 0.5, 0.125))
    write(p('pursuit_high.wav'), tone(0.5, 950.0, 0.14, 0.5, 0.1))
    write(p('escape_cue.wav'), tone(0.1, 1600.0, 0.14) + tone(0.12, 1200.0, 0.14))
    # The helicopter's bump as it touches something while it evades: a short dull knock.
    write(p('bump.wav'), burst(0.2, 11, 0.3, 0.002, 0.04, 0.15))
    write(p('radio_noise_on.wav'), burst(0.15, 9, 0.06, 0.005, 0.08, 0.6))
    write(p('radio_noise_off.wav'), burst(0.2, 10, 0.06, 0.005, 0.1, 0.6))
    # The mission's music as bars the playlist feeds one after the other: the calm music's four
    # bars, the danger music's lead-in and its two bars (E minor, F).
    for k, chord in enumerate(CALM):
        write(p('music_calm_%d.wav' % k), music_bar(chord), channels=2)
    write(p('music_danger_in.wav'), danger_bar((164.81, 196.0, 246.94), rise=True), channels=2)
    write(p('music_danger_0.wav'), danger_bar((164.81, 196.0, 246.94)), channels=2)
    write(p('music_danger_1.wav'), danger_bar((174.61, 220.0, 261.63)), channels=2)
    # The menus: a short high blip as the cursor moves, a rising pair of tones as a choice is made.
    write(p('ui_cursor.wav'), tone(0.06, 1800.0, 0.12))
    write(p('ui_decide.wav'), tone(0.07, 900.0, 0.14) + tone(0.09, 1350.0, 0.14))
    for i, (name, text) in enumerate(RADIO):
        speech(p(name), text, espeak, i)
    return 0


if __name__ == '__main__':
    sys.exit(main())
