#!/usr/bin/env python3
"""Writes the seeds of fuzz_flight_paths from the path database tests' fixtures: a 4-byte size of
item 8, item 8 (the descriptor stream) and item 9 (the 64-byte keys). The seed demo_strike is a copy of
the demo strike's two items as missiontable --paths writes them from data/demo/strike_paths.txt."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def crc(name):
    # The name hash: CRC-32, MSB first (BZIP2 parameters).
    c = 0xFFFFFFFF
    for b in name.encode():
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if c & 0x80000000 else (c << 1) & 0xFFFFFFFF
    return struct.unpack("<i", struct.pack("<I", ~c & 0xFFFFFFFF))[0] if name else 0


def key(t, p, v, r=(0, 0, 0)):
    return struct.pack("<16f", p[0], p[1], p[2], 1, r[0], r[1], r[2], 0, v[0], v[1], v[2], 0, t, 0, 0, 0)


def straight(n, v, z0=0.0):
    return b"".join(key(float(i), (0, 100, z0 + v * i), (0, 0, v)) for i in range(n))


def name(s):
    return struct.pack("<i", len(s)) + s.encode()


def path(nm, kind, flags, mask, count, offset, anchor=-1, link_group="", link_path=""):
    out = name(nm) + struct.pack("<iiI", crc(nm), kind, flags) + bytes([20, 3, 4, 0])
    out += struct.pack("<iIiii", 2, mask, 0, 7, anchor)
    out += name(link_group) + struct.pack("<i", crc(link_group))
    out += name(link_path) + struct.pack("<i", crc(link_path))
    out += struct.pack("<i", 30) + bytes(28) + struct.pack("<ii", count, offset)
    return out


def group(nm, paths, gid=None):
    return name(nm) + struct.pack("<ii", crc(nm) if gid is None else gid, len(paths)) + b"".join(paths)


def stream(groups, version=4):
    return struct.pack("<ii", version, len(groups)) + b"".join(groups)


def write(nm, desc, keys):
    folder = os.path.join(here, "seeds", "flight_paths")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, nm), "wb") as f:
        f.write(struct.pack("<I", len(desc)) + desc + keys)


keys = straight(3, 10) + straight(2, 10, 50) + straight(2, 100) + straight(2, 100, 300)
two = stream([group("patrol", [path("p1", 0, 0, 1, 3, 0), path("p2", 0, 0, 6, 2, 192, 3)]),
              group("strike", [path("leg1", 1, 1, 0xFFFF, 2, 320, link_group="patrol", link_path="p1"),
                               path("leg2", 0, 2, 0xFFFF, 2, 448)])])
write("two_groups", two, keys)
write("version_3", stream([group("patrol", [path("p1", 0, 0, 1, 3, 0)])], 3), keys)
write("misaligned", stream([group("g", [path("p", 0, 0, 1, 3, 8)])]), bytes(8) + straight(3, 10, 5))
write("keys_past_end", stream([group("g", [path("p", 0, 0, 1, 1000, 0)])]), keys)
write("empty_group", stream([group("empty", [])]), keys)
loop = stream([group("loop", [path("l%d" % i, 1, 2, 0xFFFF, 2, 0) for i in range(31)])])
write("loop_31", loop, straight(2, 10))
write("approach", stream([group("ApproachPathGroup", [path("path1", 0, 0, 0xFFFF, 2, 0)])]),
      key(0, (20, 0, 0), (0, 0, 0)) + key(30, (20, 0, 0), (0, 0, 0)))
