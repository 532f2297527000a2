#!/usr/bin/env python3
"""Writes the seeds of fuzz_movie_pack: the movie tests' packs (MovieFixture.h) and cut ones."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "seeds", "movie_pack")
os.makedirs(out, exist_ok=True)


def pack(movies):
    b = b"OMVP" + struct.pack("<III", 1, len(movies), 0)
    offset = 16 + 16 * len(movies)
    for m in movies:
        b += struct.pack("<IIII", m[0], offset, 24, 0)
        offset += 24
    for m in movies:
        b += b"OMVH" + struct.pack("<IIIII", *m[1:])
    return b


demo = [(0, 1280, 720, 30, 1, 30), (1, 1000, 600, 12, 1, 30), (2, 64, 32, 30, 1, 30),
        (3, 64, 32, 300, 1, 30), (4, 64, 32, 30, 1, 30)]
seeds = {
    "demo": pack(demo),
    "one": pack([(7, 64, 32, 10, 1, 30)]),
    "small": pack([(1, 16, 16, 4, 1001, 30000)]),
    "cut_directory": pack(demo)[:40],
    "cut_header": pack([(7, 64, 32, 10, 1, 30)])[:50],
    "same_ids": pack([(5, 32, 32, 3, 1, 30), (5, 16, 16, 2, 1, 60)]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
