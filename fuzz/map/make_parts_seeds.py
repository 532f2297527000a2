#!/usr/bin/env python3
"""Writes the seeds of fuzz_map_parts: three 16-bit lengths, then the grid block, the node array
and the tables' owner block holding one collision model of two box parts."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "map_parts")


def align(b):
    while len(b) % 16:
        b.append(0)


def model():
    b = bytearray(80 + 16)
    b[0:4] = b"COLF"
    struct.pack_into("<HHI", b, 16, 2, 1, 80)
    struct.pack_into("<f", b, 40, 1.0)
    for i, (c, h) in enumerate((((0, 1, 0), (1, 1, 1)), ((0, 3, 0), (0.5, 0.5, 0.5)))):
        align(b)
        p = len(b)
        b.extend(bytes(128))
        struct.pack_into("<I", b, 80 + 8 * i, p)
        struct.pack_into("<i", b, p, 32)
        b[p + 29] = 0x01
        struct.pack_into("<3f", b, p + 32, *c)
        struct.pack_into("<3f", b, p + 48, *h)
        struct.pack_into("<f", b, p + 112, 5.0)
    struct.pack_into("<I", b, 24, len(b))
    return b


def owner():
    b = bytearray(16)
    tables = []
    for n in (4, 2, 2):
        align(b)
        tables.append(len(b))
        b.extend(bytes(8 * n))
    struct.pack_into("<HHiii", b, 0, 2, 2, *tables)
    align(b)
    m = len(b)
    b.extend(model())
    align(b)
    rec = len(b)
    b.extend(bytes(16))
    struct.pack_into("<i", b, tables[0] + 8, rec)
    struct.pack_into("<i", b, tables[1] + 8, m)
    struct.pack_into("<i", b, tables[1], rec)
    struct.pack_into("<i", b, tables[2] + 8, m)
    return b


def node(child, sibling, flags, model_index, lo, hi, angle, pos, mask):
    return struct.pack("<HHBBH6ff3fI4x", child, sibling, flags, 0, model_index, *lo, *hi, angle, *pos, mask)


def nodes():
    return (node(1, 0, 0, 1, (-10, -10, -10), (10, 10, 10), 0.0, (0, 0, 0), 0) +
            node(0, 2, 1, 1, (-5, -5, -5), (5, 5, 5), 0.5, (1, 0, 0), 0) +
            node(0, 0, 0, 1, (20, 0, 0), (30, 1, 1), 1.0, (25, 0, 0), 2))


def grid(width, cell):
    return b"SBT2" + struct.pack("<HHHH", width, 0, cell, 0) + bytes(16)


def seed(name, items):
    data = b"".join(struct.pack("<H", len(i)) for i in items) + b"".join(items)
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


os.makedirs(here, exist_ok=True)
seed("all", [grid(64, 100), nodes(), bytes(owner())])
seed("grid_only", [grid(16, 8), b"", b""])
seed("cycle", [b"", node(1, 0, 0, 0, (-1, -1, -1), (1, 1, 1), 0, (0, 0, 0), 0) +
               node(0, 1, 0, 0, (-1, -1, -1), (1, 1, 1), 0, (0, 0, 0), 0), bytes(owner())])
