#!/usr/bin/env python3
"""Writes the seeds of fuzz_effect_clouds: the placement files and shapes of the cloud tests, each
as two 16-bit lengths, the placement file and the shape."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def bdd(sections, placements, direction=0.0, speed=0.0):
    b = bytearray(156)
    b[0:8] = b"BDD 1000"
    struct.pack_into("<ff", b, 8, direction, speed)
    for at, s in zip((16, 28, 40, 56), sections):
        struct.pack_into("<i", b, at, len(s))
    struct.pack_into("<i", b, 68, len(placements))
    for i in range(20):
        struct.pack_into("<f", b, 72 + 4 * i, 1.0)
    for at, v in ((20, 0.5), (32, 0.25), (44, 3.0), (48, 4.0), (60, 6.0)):
        struct.pack_into("<f", b, at, v)
    for s in sections:
        for x, z in s:
            b += struct.pack("<ff", x, z)
    for shape, x, z in placements:
        b += struct.pack("<iff", shape, x, z)
    return bytes(b)


def boc(radius, puffs):
    b = bytearray(struct.pack("<ifI", len(puffs), radius, 0))
    for x, y, z, r, flag in puffs:
        b += struct.pack("<ffff", x, y, z, r) + struct.pack("<6i", *range(100, 106)) + struct.pack("<i", flag)
    return bytes(b)


def pair(a, b):
    return struct.pack("<HH", len(a), len(b)) + a + b


def points(n, step=100.0):
    return [(step * i, -step * i) for i in range(n)]


shape = boc(600.0, [(1, 1, 1, 1, 0), (10, 20, 30, 40, 1)])
seeds = {
    "empty": pair(bdd([[], [], [], []], []), shape),
    "packed": pair(bdd([points(2), points(1), [], points(3)], [(4, 0, 10), (0, 10, 5)]), shape),
    "wind": pair(bdd([[], [(60000.0, 10.0)], [], []], [(0, 60000.0, 10.0)], 180.0, 10.0), shape),
    "background": pair(bdd([[], [], [(100, 0), (0, 100), (500, 0), (-100, 0), (0, -100)], []], []), shape),
    "many": pair(bdd([points(600, 1.0), [], [], points(3)], [(i % 22 - 1, 10.0 * i, 5.0) for i in range(100)]), shape),
    "bad_magic": pair(b"XDD " + bdd([[], [], [], []], [])[4:], shape),
    "no_puffs": pair(bdd([[], [], [], []], [(0, 1, 2)]), boc(5.0, [])),
}
out = os.path.join(here, "seeds", "effect_clouds")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
