#!/usr/bin/env python3
# Writes the seeds of fuzz_cinema_tables from the tables the cinema tests build: three items
# (information table, cue table, caption table) behind their 16-bit little-endian lengths; and
# those of fuzz_cinema_objects: instance block, two row tables, records and a curve set.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "seeds", "cinema_tables")
out_objects = os.path.join(here, "seeds", "cinema_objects")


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


def seed(name, items, folder=None):
    data = b"".join(struct.pack("<H", len(i)) for i in items) + b"".join(items)
    with open(os.path.join(folder or out, name), "wb") as f:
        f.write(data)


def tag(name, payload):
    return struct.pack("<H", 7 + len(name)) + b"ORVTAG_" + name.encode() + payload


def record(code, track, payload):
    return struct.pack("<HBB", code, track, len(payload)) + payload


def values(instance, frame, on, floats):
    return struct.pack("<HIH", instance, frame, on) + b"".join(struct.pack("<f", f) for f in floats)


os.makedirs(out, exist_ok=True)
seed("tables.bin", [info([("cd_01", 1, 0, -1, 0), ("dd_ms02", 0, 1, 0, 1207)]),
                    cues([("pilot", ("CD_10_VO_A", "CD_10_SE", "endless"), 10, 20)]),
                    captions([[], [(10, 20, 1), (20, 30, 2)], [], [], [], [], [], [(0, 9000, 0x77)]])])
seed("menu.bin", [info([("cd_menu", 0, 0, 2, 0)]), cues([]), captions([[], [(0, 100, 5)]])])

os.makedirs(out_objects, exist_ok=True)
block = (tag("DEMORESOURCE", struct.pack("<II", 0, 1)) + tag("GAMERESOURCE", struct.pack("<I", 0)) +
         tag("EFFECTHASH", struct.pack("<I", 0x1234)) +
         tag("OTHERATTRIBUTE", struct.pack("<I", 150) + struct.pack("<f", 1.0) + b"\0\0timing__x\0" + bytes(48)) +
         tag("END", b""))
rows = b"TBL\0" + struct.pack("<II", 2, 12) + struct.pack("<4H", 0, 1, 1, 0)
plain = struct.pack("<I", 1) + bytes(1024)
records = (record(0x8001, 1, struct.pack("<I", 1)) + record(0x4201, 1, values(0, 3, 1, [])) +
           record(0x4202, 1, values(1, 4, 1, [])) + record(0x4601, 1, values(2, 1, 1, [1, 2, 3, 4, 5, 6, 7])) +
           record(0x4523, 1, values(19, 1, 1, [0, 3])) + record(0x4A01, 1, struct.pack("<HIHI", 0, 1, 1, 255)) +
           record(0x4702, 1, values(21, 1, 1, [100, 200, 300, 0, 0, 1])) + record(0x4002, 1, values(0, 1, 1, [30, 20, 45])) +
           record(0x4402, 1, values(0, 1, 1, [0, 0, 0, 0, 0, 1, 1, 0, 0])) + record(0x8003, 1, struct.pack("<I", 5)))


def clip(length, constants):
    """A motion clip of constant tracks only: (node key, kind, channel offset, channel count, floats)."""
    c = bytearray(64)
    c[4] = c[5] = 2
    c[52] = 1
    struct.pack_into("<HHHHI", c, 16, length, len(constants), 0, 1, 64)
    for key, kind, offset, count, _ in constants:
        d = bytearray(16)
        struct.pack_into("<I", d, 0, key)
        struct.pack_into("<H", d, 6, 0xFFFF)
        d[8], d[9] = kind, 4
        struct.pack_into("<HH", d, 12, offset, count)
        c += d
    struct.pack_into("<I", c, 28, len(c))
    struct.pack_into("<I", c, 32, len(c))
    table = len(c)
    c += bytes(8)
    at = len(c)
    struct.pack_into("<I", c, table + 4, at)
    c += bytes(8 + 8 * len(constants))
    struct.pack_into("<HH", c, at + 2, len(c) - at, 0)
    struct.pack_into("<H", c, at + 6, len(c) - at)
    for i, (_, _, _, _, floats) in enumerate(constants):
        struct.pack_into("<HH", c, at + 8 + 8 * i, 1, 0)
        struct.pack_into("<HH", c, at + 12 + 8 * i, 0, len(c) - at)
        c += b"".join(struct.pack("<f", f) for f in floats)
    while len(c) % 16:
        c += b"\0"
    struct.pack_into("<I", c, 8, len(c))
    return bytes(c)


def motion_set(clips):
    s = bytearray(32)
    s[0:4] = b"MOP2"
    struct.pack_into("<III", s, 12, 1, len(clips), 0)
    table = len(s)
    s += bytes(8 * len(clips))
    struct.pack_into("<II", s, 24, table, table + 4 * len(clips))
    for i, (name, _) in enumerate(clips):
        struct.pack_into("<I", s, table + 4 * len(clips) + 4 * i, len(s))
        s += name.encode() + b"\0"
    for i, (_, c) in enumerate(clips):
        while len(s) % 16:
            s += b"\0"
        struct.pack_into("<I", s, table + 4 * i, len(s))
        s += c
    return bytes(s)


# A curve set: the root at (1, 2, 3), a quarter turn about Y and a 90-degree horizontal angle.
curves = motion_set([("cut", clip(60, [(0, 5, 0, 4, [1, 2, 3, 1]), (1, 7, 4, 4, [0, 0.7071068, 0, 0.7071068]),
                                       (2, 5, 8, 1, [1.5707964, 0, 0, 0])]))])
seed("bind_and_play.bin", [block, rows, plain, records, b""], out_objects)
# The light track's shadow-map record (switch, biases, three split distances) and the light
# textures record, then a cut begin.
shadow = (record(0x4602, 1, struct.pack("<HIHi", 20, 1, 1, 1) + struct.pack("<9f", 0, 0, 0, 0, 0.004, 3, 40, 400, 20000)) +
          record(0x4304, 1, values(0, 1, 1, [])) + record(0x4602, 1, values(20, 2, 1, [0, 0, 0, 0, float("nan"), 2])) +
          record(0x8001, 1, struct.pack("<I", 1)))
seed("shadow_and_light_textures.bin", [block, rows, plain, shadow, b""], out_objects)
seed("short_records.bin", [block[:9], plain[:6], rows[:10], record(0x4201, 1, b"\1") + record(0x8003, 2, b""), b""],
     out_objects)
camera = (record(0x8001, 1, struct.pack("<I", 1)) + record(0x4001, 1, values(0, 3, 1, [])) +
          record(0x4203, 1, values(1, 2, 1, [])) + record(0x8003, 1, struct.pack("<I", 5)) +
          record(0x8003, 1, struct.pack("<I", 6)))
seed("curve_set.bin", [block, rows, plain, camera, curves], out_objects)
# The post-processing scene, motion-blur and frame-begin records, whole and cut short.
post = (record(0x8002, 1, struct.pack("<I", 1)) + record(0x4401, 1, values(0, 1, 1, [0.25, -1, 0.5])) +
        record(0x4402, 1, values(0, 1, 1, [1, 2, 3, 4, 5, 1, 1, 250, 40])) +
        record(0x4405, 1, values(0, 1, 1, [0, 1, 0.25, 3, 2, 0.75, 6, 7, 8, 9])) +
        record(0x4406, 1, values(0, 1, 1, [80])) + record(0x4712, 1, values(0, 1, 1, [0.5])) +
        record(0x4713, 1, struct.pack("<HIHfI", 0, 1, 1, 0.5, 1)) + record(0x4906, 1, values(0, 1, 1, [])) +
        record(0x4905, 1, values(0, 1, 1, [0.3])) + record(0x8002, 1, struct.pack("<I", 7)) +
        record(0x4405, 1, values(0, 1, 0, [0, 9])) + record(0x4401, 1, values(0, 1, 1, [1])))
seed("post_records.bin", [block, rows, plain, post, b""], out_objects)
# The colour-curve records: the instance's curves, a set of the remembered table, sets outside it.
grade = (record(0x4404, 1, values(0, 1, 1, [])) + record(0x4407, 1, struct.pack("<HIHi", 0, 1, 1, 1)) +
         record(0x4407, 1, struct.pack("<HIHi", 0, 1, 1, 2)) + record(0x4407, 1, struct.pack("<HIHi", 0, 1, 1, -1)) +
         record(0x8001, 1, struct.pack("<I", 1)) + record(0x4404, 1, b"\0"))
seed("colour_curves.bin", [block, rows, plain, grade, bytes(range(256)) * 3], out_objects)
