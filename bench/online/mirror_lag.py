#!/usr/bin/env python3
"""Lags of one mirror: mirror_lag.py MIRROR_LOG OWN_LOG OBJ prints one lag (metres) a line.

OBJ is the mirrored aircraft's object slot (the same in both processes). Each log's mission
frames count from its own mission load, so each process's frames are turned into time since its
aircraft left its seat: the first `flight:` line away from the seat (the `appeared` line's
position), traced back at the line's speed. The two aircraft leave their seats at the same instant
of the shared clock (the battle's synchronised start). The mirror's position at each second of the
mirroring process (its `npc:` lines) is compared with the mirrored process's own track at the same
time, interpolated between its seconds."""
import math
import re
import sys

FLIGHT = re.compile(r"^flight: frame (\d+) t \S+ s pos (\S+) (\S+) (\S+) alt \S+ m speed (\S+) km/h")
APPEARED = re.compile(r"^event: frame \d+ member \d+ appeared obj (\d+) aircraft .* pos (\S+) (\S+) (\S+)$")
NPC = re.compile(r"^npc: frame (\d+) obj (\d+) pos (\S+) (\S+) (\S+) ")


def read(path):
    with open(path, "rb") as f:
        return [l.decode("utf-8", "replace").rstrip("\n") for l in f]


def seats(lines):
    out = {}
    for l in lines:
        m = APPEARED.match(l)
        if m and int(m.group(1)) not in out:
            out[int(m.group(1))] = tuple(float(v) for v in m.group(2, 3, 4))
    return out


def own_track(lines, seat):
    """(start frame, [(frame, pos)]) of the process's own aircraft from its seat on."""
    flights = []
    for l in lines:
        m = FLIGHT.match(l)
        if m:
            flights.append((int(m.group(1)), tuple(float(v) for v in m.group(2, 3, 4)), float(m.group(5))))
    for i, (frame, pos, kmh) in enumerate(flights):
        d = math.dist(pos, seat)
        if d > 0.5 and kmh > 1.0:
            start = frame - 60.0 * d / (kmh / 3.6)
            return start, [(seat_frame, p) for seat_frame, p, _ in flights[i:]]
    return None, []


def at(track, frame):
    for (f0, p0), (f1, p1) in zip(track, track[1:]):
        if f0 <= frame <= f1:
            w = (frame - f0) / (f1 - f0)
            return tuple(a + (b - a) * w for a, b in zip(p0, p1))
    return None


def main():
    mirror_lines, own_lines, obj = read(sys.argv[1]), read(sys.argv[2]), int(sys.argv[3])
    own_seats, mirror_seats = seats(own_lines), seats(mirror_lines)
    if obj not in own_seats or (1 - obj) not in mirror_seats:
        return
    own_start, track = own_track(own_lines, own_seats[obj])
    mirror_start, _ = own_track(mirror_lines, mirror_seats[1 - obj])
    if own_start is None or mirror_start is None:
        return
    for l in mirror_lines:
        m = NPC.match(l)
        if not m or int(m.group(2)) != obj:
            continue
        t = int(m.group(1)) - mirror_start
        if t < 60:  # the first second: the mirror is still coming into play
            continue
        p = at(track, own_start + t)
        if p is not None:
            print("%.2f" % math.dist(p, tuple(float(v) for v in m.group(3, 4, 5))))


main()
