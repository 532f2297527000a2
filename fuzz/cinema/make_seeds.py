#!/usr/bin/env python3
# Writes the seeds of fuzz_cinema_tables from the tables the cinema tests build: three items
# (information table, cue table, caption table) behind their 16-bit little-endian lengths.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "seeds", "cinema_tables")


def crc(text):
    c = 0xFFFFFFFF
    for b in text.encode():
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if c & 0x80000000 else (c << 1) & 0xFFFFFFFF
    return c ^ 0xFFFFFFFF


def info(records):
    b = struct.pack("<III", 0, 0, len(records))
    for name, skip, ingame, restore, trigger in records:
        b += name.encode().ljust(16, b"\0") + struct.pack("<Iiiii", crc("DPL_CINEMA_" + name), skip, ingame, restore, trigger)
    return b


def cues(entries):
    b = struct.pack("<III", 0, 0, len(entries))
    for match, names, start, stop in entries:
        b += match.encode().ljust(17, b"\0")
        for n in names:
            b += n.encode().ljust(33, b"\0")
        b += struct.pack("<HH", start, stop)
    return b


def captions(lists):
    head = bytearray(88)
    body = b""
    for i, entries in enumerate(lists):
        struct.pack_into("<II", head, 8 + 8 * i, 88 + len(body), len(entries))
        for e in entries:
            body += struct.pack("<III", *e)
    return bytes(head) + body


def seed(name, items):
    data = b"".join(struct.pack("<H", len(i)) for i in items) + b"".join(items)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


os.makedirs(out, exist_ok=True)
seed("tables.bin", [info([("cd_01", 1, 0, -1, 0), ("dd_ms02", 0, 1, 0, 1207)]),
                    cues([("pilot", ("CD_10_VO_A", "CD_10_SE", "endless"), 10, 20)]),
                    captions([[], [(10, 20, 1), (20, 30, 2)], [], [], [], [], [], [(0, 9000, 0x77)]])])
seed("menu.bin", [info([("cd_menu", 0, 0, 2, 0)]), cues([]), captions([[], [(0, 100, 5)]])])
