#!/usr/bin/env python3
"""Reads the mix a headless run wrote (ORV_XAUDIO2_WAV) against the run's log.

  sound_mix.py <mix.wav> <run.log>

The log must hold the audio engine's "mix written" line (the window frame of the first pass) and
a "[win32] frame N pumped" line for every frame (ORV_SIM_FRAME_MARKS=1): a game line belongs to
the last frame pumped before it, and pass p of the mix to window frame first + p. Prints one line
a figure, "name value", for the test to compare:
  passes, frame_samples             the mix's passes and the frames of one pass
  fired, launch_onset               window frames: the player's shot, the first pass from it on
                                    whose loudness rises over the loudest of the 20 frames
                                    before it by a quarter (at least 300)
  destroyed, explosion_peak         the fighter's destruction; the loudest pass of the 3 s after
  radio, radio_onset                "radio line 0 started"; the first pass from it on that jumps
  mission_first, mission_last       the mission's first and last flight lines
  quietest_in_play                  the quietest pass between them, before the pause (RMS, 16-bit
                                    scale)
  paused, loudest_paused            the in-game menu's load; the loudest pass from 2 frames after
                                    it to the end
  longest_full_scale                the longest run of samples of one channel at full scale
"""
import math
import re
import struct
import sys
import wave


def passes(path):
    with wave.open(path, 'rb') as w:
        ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
        if w.getsampwidth() != 2:
            raise SystemExit('sound_mix: not 16-bit')
        raw = w.readframes(n)
    return ch, rate, struct.unpack('<%dh' % (len(raw) // 2), raw)


def main():
    mix, log = sys.argv[1], sys.argv[2]
    first = None
    frame = 0
    at = {}
    pattern = {
        'fired': re.compile(r'^event: frame \d+ fired .* by obj 0 at obj 1$'),
        'destroyed': re.compile(r'^event: frame \d+ destroyed obj 1 '),
        'radio': re.compile(r'^event: frame \d+ radio line 0 started'),
        'paused': re.compile(r'movie 6000 loaded'),
    }
    flights = []
    for line in open(log, errors='replace'):
        line = line.rstrip('\n')
        m = re.match(r'^\[win32\] frame (\d+) pumped', line)
        if m:
            frame = int(m.group(1))
            continue
        m = re.search(r'^\[xaudio2\] mix written to .*, (\d+) frames a pass, the first at window frame (\d+)', line)
        if m:
            first = int(m.group(2))
            per = int(m.group(1))
            continue
        if line.startswith('flight: '):
            flights.append(frame)
        for k, p in pattern.items():
            if k not in at and p.search(line):
                at[k] = frame
    if first is None:
        raise SystemExit('sound_mix: no "mix written" line in the log')
    ch, rate, s = passes(mix)
    n = len(s) // (ch * per)
    rms = []
    for p in range(n):
        seg = s[p * per * ch:(p + 1) * per * ch]
        rms.append(math.sqrt(sum(v * v for v in seg) / len(seg)))
    longest = 0
    for c in range(ch):
        run = 0
        for v in s[c::ch]:
            run = run + 1 if v >= 32767 or v <= -32767 else 0
            longest = max(longest, run)
    out = {'passes': n, 'frame_samples': per, 'longest_full_scale': longest}

    def index(w):
        return w - first

    def onset(k):
        if k not in at:
            return None
        p0 = index(at[k])
        before = rms[max(0, p0 - 20):max(0, p0)]
        base = max(before) if before else 0.0
        for p in range(max(0, p0), min(n, p0 + 30)):
            if rms[p] > base + max(300.0, 0.25 * base):
                return p + first
        return None

    out['fired'] = at.get('fired')
    out['launch_onset'] = onset('fired')
    out['radio'] = at.get('radio')
    out['radio_onset'] = onset('radio')
    out['destroyed'] = at.get('destroyed')
    if 'destroyed' in at:
        p0 = index(at['destroyed'])
        win = range(max(0, p0), min(n, p0 + 180))
        out['explosion_peak'] = max(win, key=lambda p: rms[p]) + first if win else None
    if flights:
        out['mission_first'], out['mission_last'] = flights[0], flights[-1]
        a, b = index(flights[0]), index(flights[-1])
        if 'paused' in at:
            b = min(b, index(at['paused']) - 1)
        out['quietest_in_play'] = int(min(rms[max(0, a):min(n, b + 1)] or [0]))
    if 'paused' in at:
        p0 = index(at['paused']) + 2
        out['paused'] = at['paused']
        out['loudest_paused'] = int(max(rms[p0:] or [0]))
    for k in ('passes', 'frame_samples', 'fired', 'launch_onset', 'destroyed', 'explosion_peak', 'radio',
              'radio_onset', 'mission_first', 'mission_last', 'quietest_in_play', 'paused', 'loudest_paused',
              'longest_full_scale'):
        print(k, out.get(k, 'none') if out.get(k) is not None else 'none')
    return 0


if __name__ == '__main__':
    sys.exit(main())
