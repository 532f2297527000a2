#!/usr/bin/env python3
"""Reads the mix a headless run wrote (ORV_XAUDIO2_WAV) against the run's log.

  sound_mix.py <mix.wav> <run.log>
  sound_mix.py --added <mix.wav> <run.log> <other mix.wav> <other run.log> <event pattern> [<from s>]
  sound_mix.py --replay <mix.wav> <run.log>
  sound_mix.py --match <mix.wav> <run.log> <other mix.wav> <other run.log> (the same for a second
               pair) <event pattern> <from s>
  sound_mix.py --onsets <mix.wav> <run.log> <pattern>...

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
  largest_step_before_pause         the largest step between two samples of a channel in the 30
                                    passes of play before the 5 that lead to the pause
  largest_step_at_pause             the same over those 5 passes and the 10 after the pause
With --added, what the first run's mix adds to the other's (two runs that differ in one thing)
over the 2 s from the pass after the first log line matching the pattern in each run (or from
that many seconds after it; a mix is silent before its first pass):
  added_voice_band, other_voice_band  the RMS in the voice band (300 to 3400 Hz) of the first mix
                                    less the other, and of the other mix itself
  added_left, added_right           the RMS of each channel of the first mix less the other
  added_high_percent                the share of that difference above 3000 Hz (RMS, percent)
  added_largest_step                the largest step between two samples of that difference (either
                                    channel): a sound cut off short clicks
  added_largest_step_before         the same over the second before the 2 s
  added_heard                       the passes from the 2 s's first to the first whose difference
                                    is heard (RMS over 100); none if none is
With --match, what one pair of runs' first mix adds to the second's against what another pair's
adds (the same sound in a mission and its replay, say), each from its own line, over the 2 s from
that many seconds after it, the second pair shifted by up to 2 passes either way:
  match_rms, match_shift            the RMS of the one less the other at the shift where it is
                                    least, and that shift in passes
  match_of                          the RMS of what the first pair's first mix adds
With --replay, a replay's playback (its "replay playback started" line), in window frames:
  start, first_heard                the playback's start; the first pass from it on that is heard
                                    (RMS over 200)
  radio, radio_onset                its first "radio line 0 started"; the first pass from it on
                                    that jumps (as above)
  loop, quietest_in_pass            the second "radio line 0 started" (the playback's second
                                    pass); the quietest pass from 3 after the start to it
With --onsets, for each pattern in turn the first line matching it after the previous one's (a
pad's press, say), in window frames:
  line_<i>, heard_<i>               the line; the first pass from it on that is heard (RMS over 200)
  quiet_before_<i>                  the loudest pass of the 3 frames before the line (0 before the
                                    mix's first pass: the file starts with the first that holds sound)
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


def biquad(x, b0, b1, b2, a1, a2):
    y = []
    x1 = x2 = y1 = y2 = 0.0
    for v in x:
        o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, o
        y.append(o)
    return y


def voice_band(x, rate):
    """x through a second-order high-pass at 300 Hz and a second-order low-pass at 3400 Hz."""
    q = 0.7071
    w = 2 * math.pi * 300.0 / rate
    al, c = math.sin(w) / (2 * q), math.cos(w)
    a0 = 1 + al
    x = biquad(x, (1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0)
    w = 2 * math.pi * 3400.0 / rate
    al, c = math.sin(w) / (2 * q), math.cos(w)
    a0 = 1 + al
    return biquad(x, (1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - al) / a0)


def high_band(x, rate):
    """x through a second-order high-pass at 3000 Hz."""
    q = 0.7071
    w = 2 * math.pi * 3000.0 / rate
    al, c = math.sin(w) / (2 * q), math.cos(w)
    a0 = 1 + al
    return biquad(x, (1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0)


def event_pass(log, pattern):
    """The pass of a run's mix after the frame of its first line matching the pattern (a line's
    sounds start in the pass after the frame that logs it); None without either."""
    first = at = None
    frame = 0
    for line in open(log, errors='replace'):
        m = re.match(r'^\[win32\] frame (\d+) pumped', line)
        if m:
            frame = int(m.group(1))
            continue
        m = re.search(r'^\[xaudio2\] mix written to .*, (\d+) frames a pass, the first at window frame (\d+)', line)
        if m and first is None:
            first = (int(m.group(1)), int(m.group(2)))
        if at is None and re.search(pattern, line):
            at = frame
    return None if first is None or at is None else (first[0], at - first[1] + 1)


def silent_before(s, i0):
    """A stereo mix and a frame in it; from a frame before its start (a line logged before the mix's
    first pass), the mix with that many silent frames in front, and the frame in that."""
    return (s, i0) if i0 >= 0 else ((0,) * (-2 * i0) + tuple(s), 0)


def added(args):
    mix, log, other, other_log, pattern = args[:5]
    skip = float(args[5]) if len(args) > 5 else 0.0
    ch, rate, s = passes(mix)
    och, orate, o = passes(other)
    a, b = event_pass(log, pattern), event_pass(other_log, pattern)
    if a is None or b is None or ch != 2 or och != 2 or rate != orate or a[0] != b[0]:
        raise SystemExit('sound_mix: the runs have no such line or no stereo mixes of one form')
    i0, j0 = a[1] * a[0] + int(skip * rate), b[1] * b[0] + int(skip * rate)
    s, i0 = silent_before(s, i0)
    o, j0 = silent_before(o, j0)
    k = min(2 * rate, len(s) // 2 - i0, len(o) // 2 - j0)
    if i0 < 0 or j0 < 0 or k <= 0:
        raise SystemExit('sound_mix: the line is outside a mix')
    left = [s[2 * (i0 + i)] - o[2 * (j0 + i)] for i in range(k)]
    right = [s[2 * (i0 + i) + 1] - o[2 * (j0 + i) + 1] for i in range(k)]
    rest = [(o[2 * (j0 + i)] + o[2 * (j0 + i) + 1]) / 2.0 for i in range(k)]

    def rms(x):
        return int(math.sqrt(sum(v * v for v in x) / len(x)))

    print('added_voice_band', rms(voice_band([(left[i] + right[i]) / 2.0 for i in range(k)], rate)))
    print('other_voice_band', rms(voice_band(rest, rate)))
    mono = [(left[i] + right[i]) / 2.0 for i in range(k)]
    total = rms(mono)
    print('added_high_percent', int(100 * rms(high_band(mono, rate)) / total) if total else 0)
    print('added_left', rms(left))
    print('added_right', rms(right))
    print('added_largest_step', max([abs(x[i] - x[i - 1]) for x in (left, right) for i in range(1, k)] or [0]))
    # The difference's onset: the first pass of the 2 s whose RMS is over 100.
    per = a[0]

    def sample(x, i):
        return x[i] if 0 <= i < len(x) else 0

    heard = None
    for q in range(120):
        i, j = i0 + q * per, j0 + q * per
        d = [sample(s, 2 * (i + t) + c) - sample(o, 2 * (j + t) + c) for t in range(per) for c in (0, 1)]
        if math.sqrt(sum(v * v for v in d) / len(d)) > 100:
            heard = q
            break
    print('added_heard', heard if heard is not None else 'none')
    m = min(rate, i0, j0)
    before = [[s[2 * (i0 - m + i) + c] - o[2 * (j0 - m + i) + c] for i in range(m)] for c in (0, 1)]
    print('added_largest_step_before', max([abs(x[i] - x[i - 1]) for x in before for i in range(1, m)] or [0]))
    return 0


def match(args):
    pairs, pattern, skip = [args[0:4], args[4:8]], args[8], float(args[9])
    tracks = []
    per = None
    for early, (mix, log, other, other_log) in enumerate(pairs):
        ch, rate, s = passes(mix)
        och, orate, o = passes(other)
        a, b = event_pass(log, pattern), event_pass(other_log, pattern)
        if a is None or b is None or ch != 2 or och != 2 or rate != orate or a[0] != b[0]:
            raise SystemExit('sound_mix: the runs have no such line or no stereo mixes of one form')
        per = a[0]
        # the second pair from 2 passes early, for the shifts before the line
        i0, j0 = (a[1] - 2 * early) * per + int(skip * rate), (b[1] - 2 * early) * per + int(skip * rate)
        s, i0 = silent_before(s, i0)
        o, j0 = silent_before(o, j0)
        k = min(2 * rate + 4 * per, len(s) // 2 - i0, len(o) // 2 - j0)
        tracks.append([(s[2 * (i0 + i)] + s[2 * (i0 + i) + 1] - o[2 * (j0 + i)] - o[2 * (j0 + i) + 1]) / 2.0
                       for i in range(max(0, k))])
    x, y = tracks
    n = min(2 * rate, len(x), len(y) - 4 * per)
    if n <= 0:
        raise SystemExit('sound_mix: the 2 s run past a mix')
    best = None
    for shift in range(-2, 3):
        d = [x[i] - y[i + (2 + shift) * per] for i in range(n)]
        r = math.sqrt(sum(v * v for v in d) / n)
        if best is None or r < best[0]:
            best = (r, shift)
    print('match_rms', int(best[0]))
    print('match_shift', best[1])
    print('match_of', int(math.sqrt(sum(v * v for v in x[:n]) / n)))
    return 0


def replay(args):
    mix, log = args
    first = per = None
    frame = 0
    start = None
    radios = []
    for line in open(log, errors='replace'):
        m = re.match(r'^\[win32\] frame (\d+) pumped', line)
        if m:
            frame = int(m.group(1))
            continue
        m = re.search(r'^\[xaudio2\] mix written to .*, (\d+) frames a pass, the first at window frame (\d+)', line)
        if m and first is None:
            per, first = int(m.group(1)), int(m.group(2))
        if start is None and re.search(r'^event: frame \d+ replay playback started$', line):
            start = frame
        if start is not None and re.search(r'^event: frame \d+ radio line 0 started', line):
            radios.append(frame)
    if first is None or start is None:
        raise SystemExit('sound_mix: no mix or no playback in the log')
    ch, rate, s = passes(mix)
    n = len(s) // (ch * per)
    rms = [math.sqrt(sum(v * v for v in s[p * per * ch:(p + 1) * per * ch]) / (per * ch)) for p in range(n)]
    out = {'start': start}
    p0 = max(0, start - first)
    heard = [p for p in range(p0, min(n, p0 + 60)) if rms[p] > 200]
    out['first_heard'] = heard[0] + first if heard else None
    if radios:
        out['radio'] = radios[0]
        r0 = radios[0] - first
        base = max(rms[max(0, r0 - 20):max(0, r0)] or [0.0])
        jump = [p for p in range(max(0, r0), min(n, r0 + 30)) if rms[p] > base + max(300.0, 0.25 * base)]
        out['radio_onset'] = jump[0] + first if jump else None
    if len(radios) > 1:
        out['loop'] = radios[1]
        out['quietest_in_pass'] = int(min(rms[p0 + 3:min(n, radios[1] - first)] or [0]))
    for k in ('start', 'first_heard', 'radio', 'radio_onset', 'loop', 'quietest_in_pass'):
        print(k, out.get(k) if out.get(k) is not None else 'none')
    return 0


def onsets(args):
    mix, log, patterns = args[0], args[1], args[2:]
    first = per = None
    frame = 0
    lines = []
    for line in open(log, errors='replace'):
        m = re.match(r'^\[win32\] frame (\d+) pumped', line)
        if m:
            frame = int(m.group(1))
            continue
        m = re.search(r'^\[xaudio2\] mix written to .*, (\d+) frames a pass, the first at window frame (\d+)', line)
        if m and first is None:
            per, first = int(m.group(1)), int(m.group(2))
        if len(lines) < len(patterns) and re.search(patterns[len(lines)], line):
            lines.append(frame)
    if first is None:
        raise SystemExit('sound_mix: no "mix written" line in the log')
    ch, rate, s = passes(mix)
    n = len(s) // (ch * per)
    rms = [math.sqrt(sum(v * v for v in s[p * per * ch:(p + 1) * per * ch]) / (per * ch)) for p in range(n)]
    for i in range(len(patterns)):
        at = lines[i] if i < len(lines) else None
        heard = quiet = None
        if at is not None:
            p0 = at - first
            found = [p for p in range(max(0, p0), min(n, p0 + 30)) if rms[p] > 200]
            heard = found[0] + first if found else None
            quiet = int(max([rms[p] for p in range(max(0, p0 - 3), max(0, min(n, p0)))] or [0]))
        for k, v in (('line', at), ('heard', heard), ('quiet_before', quiet)):
            print('%s_%d' % (k, i), v if v is not None else 'none')
    return 0


def main():
    if sys.argv[1] == '--onsets':
        return onsets(sys.argv[2:])
    if sys.argv[1] == '--match':
        return match(sys.argv[2:12])
    if sys.argv[1] == '--replay':
        return replay(sys.argv[2:4])
    if sys.argv[1] == '--added':
        return added(sys.argv[2:8])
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
    def largest_step(a, b):
        step = 0
        for c in range(ch):
            seg = s[max(0, a * per) * ch + c:max(0, b * per) * ch:ch]
            for i in range(1, len(seg)):
                step = max(step, abs(seg[i] - seg[i - 1]))
        return step

    if flights and 'paused' in at:
        pz = index(at['paused'])
        out['largest_step_before_pause'] = largest_step(max(index(flights[0]), pz - 35), pz - 5)
        out['largest_step_at_pause'] = largest_step(pz - 5, pz + 10)
    if 'paused' in at:
        p0 = index(at['paused']) + 2
        out['paused'] = at['paused']
        out['loudest_paused'] = int(max(rms[p0:] or [0]))
    for k in ('passes', 'frame_samples', 'fired', 'launch_onset', 'destroyed', 'explosion_peak', 'radio',
              'radio_onset', 'mission_first', 'mission_last', 'quietest_in_play', 'paused', 'loudest_paused',
              'longest_full_scale', 'largest_step_before_pause', 'largest_step_at_pause'):
        print(k, out.get(k, 'none') if out.get(k) is not None else 'none')
    return 0


if __name__ == '__main__':
    sys.exit(main())
