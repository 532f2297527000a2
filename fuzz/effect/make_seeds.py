#!/usr/bin/env python3
"""Writes the seeds of the effect file targets: the blocks the effect tests build (definition
blocks with a slot byte in front, composite blocks with a slot byte in front, path blocks)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def bfx(entries, types, links, extra=None):
    b = bytearray(32 + 16 * len(entries) + 352 * len(types) + 8 * len(links))
    b[0:8] = b"BFX 0100"
    struct.pack_into("<iii", b, 8, len(entries), len(types), len(links))
    for j, (key, first, count, gens, cam, slot) in enumerate(entries):
        struct.pack_into("<IhhhBB", b, 32 + 16 * j, key, first, count, gens, cam, slot)
    base = 32 + 16 * len(entries)
    for i, t in enumerate(types):
        b[base + 352 * i] = t
    for (i, at, value) in extra or []:
        struct.pack_into("<I", b, base + 352 * i + at, value)
    lbase = base + 352 * len(types)
    for k, (delay, d, group, slot) in enumerate(links):
        struct.pack_into("<fhBB", b, lbase + 8 * k, delay, d, group, slot)
    return bytes(b)


def chunk(magic, items):
    b = bytearray(magic + b"1000" + struct.pack("<iII", len(items), 0, 0))
    at = 0
    for it in items:
        b += struct.pack("<I", at)
        at += len(it)
    for it in items:
        b += it
    return bytes(b)


def bcf(entries):
    items = []
    for key, interval, loop, keys, elements in entries:
        e = bytearray(struct.pack("<IiifiII", key, len(elements), len(keys), interval, loop, 0, 0))
        data = bytearray()
        for etype, skip, ekey, verts in elements:
            e += struct.pack("<I", len(data))
            hs = 36 if etype >= 2 else 24
            x = bytearray(hs + 16 * len(keys))
            struct.pack_into("<BBhI", x, 0, etype, skip, 0, ekey)
            if etype >= 2:
                struct.pack_into("<i", x, 24, verts)
            for k, (px, py, pz, rot) in enumerate(keys):
                struct.pack_into("<fffI", x, hs + 16 * k, px, py, pz, rot)
            if etype >= 2:
                x += bytes(verts * (20 if etype == 2 else 32))
            data += x
        items.append(bytes(e + data))
    return chunk(b"BCF ", items)


def bso(entries):
    items = []
    for key, particles, frames in entries:
        size = 8 + 16 * frames
        e = bytearray(struct.pack("<iiififII", key, particles, frames, 1.0 / 30, 0, 2.0, 0, 0))
        for p in range(particles):
            e += struct.pack("<I", p * size)
        for p in range(particles):
            e += struct.pack("<fI", float(p), 0) + bytes(16 * frames)
        items.append(bytes(e))
    return chunk(b"BSO ", items)


def write(target, name, data):
    with open(os.path.join(here, "seeds", target, name), "wb") as f:
        f.write(data)


ident = (512 << 22) | (512 << 12) | (512 << 2) | 3
quarter = (512 << 22) | (512 << 12) | (1023 << 2) | 1
demo = bfx([(0xA000, 0, 1, 1, 0, 0), (0xA001, 0, 0, 0, 0, 0), (0xA002, 1, 1, 1, 0, 0), (0xA003, 2, 1, 1, 0, 0)],
           [3, 3, 1], [(0.0, 0, 0, 0), (0.0, 1, 0, 0), (0.0, 2, 0, 0)])
write("effect_bfx", "slot0_demo", b"\x00" + demo)
write("effect_bfx", "slot2_demo", b"\x02" + demo)
ramps = bfx([(1, 0, 1, 1, 0, 0)], [1, 15, 2, 16, 29, 7, 20], [(0.0, 0, 0, 0)], [(4, 212, 0xB0), (5, 280, 2)])
write("effect_bfx", "slot0_ramps_paths", b"\x00" + ramps)
cross = bfx([(0x77, 0, 1, 1, 1, 1)], [3], [(0.0, 500, 3, 1)])
write("effect_bfx", "slot0_cross_slot", b"\x00" + cross)
write("effect_bfx", "slot1_truncated", b"\x01" + demo[:-1])

pair = bcf([(0xC1, 1.0, 0, [(0, 0, 0, ident), (10, 0, 0, quarter)], [(0, 0, 0x20, 0), (2, 0, 0x99, 3), (3, 1, 0x10, 2)]),
            (0xC2, 0.0, 1, [(5, 6, 7, ident)], [(1, 0, 0x10, 0)])])
write("effect_bcf", "slot0_two_entries", b"\x00" + pair)
write("effect_bcf", "slot2_two_entries", b"\x02" + pair)
write("effect_bcf", "slot1_no_keys", b"\x01" + bcf([(0xD1, 1.0, 1, [], [(0, 0, 0x10, 0), (3, 0, 0x11, 0)])]))
write("effect_bcf", "slot0_bad_type", b"\x00" + pair[:56] + b"\x04" + pair[57:])

write("effect_bso", "two_paths", bso([(0xA0, 2, 3), (0xB0, 1, 1)]))
write("effect_bso", "empty_path", bso([(0xA0, 0, 0)]))
write("effect_bso", "short", bso([(0xA0, 2, 3)])[:-4])


def runtime(defs, entries, links):
    """The runtime target's input: counts, entries (links, generators, camera), links (delay
    sixteenths, definition, group), then the 352-byte definitions."""
    b = bytearray([len(defs) - 1, len(entries) - 1])
    for nl, ng, cam in entries:
        b += bytes([nl, ng, cam])
    for delay, d, group in links:
        b += struct.pack("<bBB", delay, d, group)
    for kind, mode, interval, duration, linger, radius, record, vertices, heap, flags in defs:
        d = bytearray(352)
        d[0] = kind
        d[3] = 1
        d[12] = mode
        struct.pack_into("<fffffhhhBB", d, 100, interval, duration, linger, radius, 0.0, 0, 0, 0, 0, 0)
        struct.pack_into("<hhhB", d, 116, record, vertices, heap, flags)
        b += d
    return bytes(b)


burst = (3, 0, 0.0, 0.0, 0.5, 5.0, 192, 0, 0, 0)
timed = (16, 1, 0.05, 1.0, 0.5, 10.0, 256, 64, 128, 1)
loop = (1, 2, 0.1, 0.0, 1.0, 20.0, 192, 128, 64, 1)
write("effect_runtime", "one_burst", runtime([burst], [(1, 1, 0)], [(0, 0, 0)]))
write("effect_runtime", "group_of_three", runtime([burst, timed, loop], [(4, 2, 0)], [(0, 0, 2), (-8, 1, 2), (0, 2, 2), (4, 0, 0)]))
write("effect_runtime", "camera_and_redirects", runtime([loop, (31,) + burst[1:], (30,) + burst[1:], (25,) + burst[1:]],
                                                        [(2, 5, 1), (2, 2, 0)], [(0, 0, 0), (0, 1, 0), (0, 2, 0), (-16, 3, 9)]))


def qme(entries, points, skeleton):
    """Entries (group, keys[7], kind, effect, point offset, point count) grouped in order, the
    20-byte points, then the 64 skeleton bytes the target reads from the end."""
    head = bytearray(820)
    head[0:7] = b"QME 201"
    body = bytearray()
    counts = {}
    for group, keys, kind, effect, poff, pcount in entries:
        if group not in counts:
            struct.pack_into("<i", head, 8 + 8 * group, len(body))
        counts[group] = counts.get(group, 0) + 1
        struct.pack_into("<i", head, 12 + 8 * group, counts[group])
        e = bytearray(88)
        struct.pack_into("<7i", e, 0, *keys)
        struct.pack_into("<hhi", e, 48, kind, 0, effect)
        struct.pack_into("<ii", e, 76, poff, pcount)
        body += e
    struct.pack_into("<ii", head, 808, len(body), len(points))
    pts = b"".join(struct.pack("<5I", *p) for p in points)
    keys, index, remap = skeleton
    tail = struct.pack("<8I", *keys) + struct.pack("<8H", *index) + struct.pack("<8h", *remap)
    return bytes(head + body + pts + tail)


skel = ((0xA, 0xB, 0xC, 0, 0, 0, 0, 0), (5, 9, 1, 0, 0, 0, 0, 0), (-1, -1, -1, -1, 7, -1, -1, -1))
write("effect_qme", "three_groups", qme([(0, (0xA,) + (0,) * 6, 0, 0x11, 0, 0), (56, (0xB, 0, 0, 0, 0xC, 0, 0), 1, 0x12, 0, 0),
                                         (64, (0xC,) + (0,) * 6, 0, 0x13, 0, 0)], [], skel))
write("effect_qme", "point_lists", qme([(2, (0xA,) + (0,) * 6, 2, 0x11, 0, 2), (2, (0,) * 7, 2, 0x14, 20, 1),
                                        (98, (0, 0, 0, 0, 0, 0, 0xB), 2, 0x15, 40, 9)],
                                       [(1, 2, 3, 4, 5), (6, 7, 8, 9, 10)], skel))


def world(arms_class=0, normal=(0, 1, 0), gun=0, interval=1.0, kind_value=2, count=15, weather=1, intensity=1.0):
    """What the owner answers as a weapon or weather object: class, impact normal, a gun table
    (interval, kind value, count byte: count = byte x 97 - 500), weather index + 1, intensity."""
    return (bytes([arms_class]) + struct.pack("<fff", *normal) + bytes([gun]) + struct.pack("<f", interval) +
            bytes([kind_value, count, weather]) + struct.pack("<f", intensity))


def kinds(kind_index, owner_kind, active, values, fields, steps, skill=0, curves=(64, 96), extra=None):
    """The generator-kinds target's input: kind (0 smoke, 1 tracer stream, 2 tracer, 3 flak, 4
    to 18 the flash, light and impact kinds, 19 spark, 20 lively bullet, 21 track, 22 weather, 23
    sphere, 24 decal, 25 thunder, 26 long board, 27 engine flame, 28 line vapour, 29 missile smoke,
    30 rising smoke, 31 tank smoke, 32 flip-book smoke, 33 shoulder vapour; +128 on a camera-fixed node), owner kind, active flag, two owner values, frame count, the 352-byte
    definition (fields: offset -> ('f' or 'i', value)), skill level, the owner's world answers,
    then an (x, y, z) step per frame."""
    b = bytearray([kind_index, owner_kind, active]) + struct.pack("<ff", *values) + bytes([len(steps) - 1])
    d = bytearray(352)
    for at in curves:  # flat curves
        d[at:at + 16] = bytes([255] * 16)
        d[at + 16:at + 32] = bytes(range(0, 256, 17))
    for at, (fmt, v) in fields.items():
        struct.pack_into("<" + fmt, d, at, v)
    b += d + bytes([skill]) + (extra if extra is not None else world())
    for s in steps:
        b += struct.pack("<fff", *s)
    return bytes(b)


write("effect_kinds", "smoke_trail", kinds(0, 7, 0, (0, 0), {128: ("f", 2.0), 132: ("f", 10.0), 148: ("f", 1.0), 156: ("i", 1)},
                                           [(0, 0, -6)] * 30, 3))
write("effect_kinds", "smoke_jump", kinds(0, 33, 0, (0, 0), {128: ("f", 0.5), 148: ("f", 1.0), 156: ("i", 1)},
                                          [(0, 0, -20000), (0, 0, -6), (0, 0, -6)]))
write("effect_kinds", "tracer_stream", kinds(1, 7, 0, (0, 0), {108: ("f", 0.05), 112: ("f", 0.5)}, [(0, 0, 1)] * 20))
write("effect_kinds", "weapon_stream", kinds(1, 32, 0, (900, -9.8), {108: ("f", 0.05), 112: ("f", 0.5)}, [(0, 0, 1)] * 40))
write("effect_kinds", "tracer", kinds(2, 7, 0, (0, 0), {96: ("f", 3.0)}, [(1, 0, 0)] * 3))
write("effect_kinds", "flak", kinds(3, 32, 0, (10, 0), {224: ("f", 2.0), 232: ("f", 1.0), 244: ("f", 1.0)}, [(0, 0, 0)] * 4,
                                    curves=(96, 128, 160, 192)))
write("effect_kinds", "spark", kinds(19, 32, 1, (0, 0), {252: ("f", 0.1), 256: ("f", 1.0), 244: ("f", 0.5), 260: ("i", 1),
                                                   272: ("i", 1), 280: ("i", 3)}, [(0, 0, 1)] * 30, curves=(88, 152)))
write("effect_kinds", "gun_bullets", kinds(20, 32, 0, (2, 2), {108: ("f", 1.0), 116: ("i", 1)}, [(1, 0, 0)] * 20,
                                           extra=world(gun=1, interval=0.05, count=6)))
write("effect_kinds", "track", kinds(21, 9, 0, (0, 0), {80: ("f", 1.0), 96: ("f", 512.0)}, [(0, 0, 2)] * 10))
write("effect_kinds", "rain", kinds(22, 34, 0, (0, 0), {68: ("i", 5), 72: ("i", 1)}, [(0, 0, 0)] * 5,
                                    extra=world(weather=1, intensity=0.5)))
write("effect_kinds", "sphere", kinds(23, 7, 0, (0, 0), {128: ("f", 2.0), 132: ("f", 50.0), 136: ("f", 90.0)},
                                      [(0, 0, 0)] * 8))
write("effect_kinds", "decal_mark", kinds(24, 32, 0, (0, 0), {72: ("f", 4.0)}, [(0, 0, 0)] * 2,
                                          extra=world(arms_class=1, normal=(0, 0, 0))))
write("effect_kinds", "local_decal", kinds(24 + 128, 7, 0, (0, 0), {72: ("f", 4.0), 76: ("f", 1.0)}, [(0, 0, 0)] * 3))
write("effect_kinds", "thunder", kinds(25, 7, 0, (0, 0), {128: ("f", 1.0), 132: ("i", 10), 136: ("f", 4.0),
                                                        140: ("f", 30.0), 144: ("f", 20.0), 148: ("f", 1.0)},
                                       [(0, 0, 0)] * 3))
write("effect_kinds", "long_board", kinds(26, 7, 0, (0, 0), {132: ("f", 2.0), 136: ("f", 3.0), 140: ("f", 10.0)},
                                          [(0, 0, 0)] * 10))
write("effect_kinds", "short_smoke", kinds(0, 7, 0, (0, 0), {128: ("f", 2.0), 132: ("f", 4.0), 148: ("f", 1.0), 152: ("f", 10.0)},
                                           [(0, 0, -2)] * 40))
# Flash, light and impact kinds (kind indexes 4 to 18 of the target's table); byte 351 is the
# map's light count.
write("effect_kinds", "flare", kinds(4, 7, 0, (0, 0), {176: ("f", 0.1), 160: ("f", 1.0), 164: ("i", 5), 196: ("i", 3)},
                                     [(0, 0, 1)] * 20, curves=(96, 128)))
write("effect_kinds", "flash", kinds(5, 7, 0, (0, 0), {148: ("f", 0.05), 152: ("f", 1.0), 128: ("f", 0.5), 132: ("f", 2.0),
                                                       136: ("f", 4.0)}, [(0, 1, 0)] * 20))
write("effect_kinds", "light_sprite", kinds(6, 7, 0, (0, 0), {128: ("f", 2.0), 132: ("f", 3.0)}, [(0, 0, 0)] * 10))
write("effect_kinds", "fireworks", kinds(7, 7, 0, (0, 0), {204: ("f", 0.1), 200: ("f", 1.0), 184: ("f", 0.5), 188: ("i", 2),
                                                           196: ("f", 50.0)}, [(0, 0, 0)] * 20))
write("effect_kinds", "cone_radar", kinds(8, 35, 0, (0, 0), {104: ("f", 30.0)}, [(0, 0, 0)] * 5, curves=(32,)))
write("effect_kinds", "light_shaft", kinds(9, 7, 0, (0, 0), {}, [(0, 0, 0)] * 3))
write("effect_kinds", "impact_smoke", kinds(10, 32, 0, (0, 0), {268: ("f", 0.1), 272: ("f", 0.5), 256: ("f", 1.0),
                                                                260: ("f", 2.0), 276: ("i", 1)}, [(0, 0, 0)] * 20,
                                            curves=(100, 164)))
write("effect_kinds", "impact_sand", kinds(11, 7, 0, (0, 0), {280: ("f", 1.0), 292: ("f", 2.0)}, [(0, 0, 0)] * 5,
                                           curves=(96, 160, 192, 224)))
write("effect_kinds", "board", kinds(12, 7, 0, (0, 0), {144: ("f", 2.0), 148: ("f", 1.0), 152: ("i", 2)}, [(0, 0, 0)] * 30,
                                     curves=(76, 108)))
write("effect_kinds", "heat_blur", kinds(13, 7, 0, (0, 0), {116: ("f", 1.0), 120: ("i", 8), 124: ("f", 2.0)},
                                         [(0, 0, 1)] * 30, curves=(52, 84)))
write("effect_kinds", "debris", kinds(14, 32, 0, (0, 0), {88: ("f", 0.5), 96: ("i", 6), 64: ("f", 10.0), 80: ("i", 2),
                                                          112: ("i", 1)}, [(0, 0, 0)] * 40, curves=(32,)))
write("effect_kinds", "search_light", kinds(15, 35, 0, (0, 0), {152: ("f", 1.0), 156: ("f", 5.0), 160: ("f", 100.0),
                                                                164: ("f", 10.0)}, [(0, 0, 0)] * 5, curves=(40, 72)))
write("effect_kinds", "point_light", kinds(16, 7, 0, (0, 0), {128: ("f", 10.0), 136: ("f", 1.0), 140: ("f", 1.0),
                                                              144: ("f", 5.0)}, [(0, 0, 0)] * 40))
write("effect_kinds", "map_light", kinds(17, 7, 0, (0, 0), {128: ("f", 1.0), 132: ("f", 2.0), 348: ("i", 3 << 24)},
                                         [(1, 0, 0)] * 5))
write("effect_kinds", "radial_blur", kinds(18, 7, 0, (0, 0), {108: ("f", 1.0), 112: ("f", 20.0), 116: ("f", 1.0)},
                                           [(0, 0, 0)] * 5, curves=(44, 76)))
# The engine flame, line vapour and smoke kinds (kind indexes 27 to 33).
write("effect_kinds", "after_burner", kinds(27, 7, 0, (0.5, 0), {160: ("i", 8), 164: ("f", 2.0), 176: ("f", 10.0),
                                                                180: ("f", 20.0), 188: ("i", 1)}, [(0, 0, 1)] * 5))
write("effect_kinds", "line_vapor", kinds(28, 7, 0, (0, 0.5), {128: ("f", 1.0), 140: ("i", 2), 144: ("f", 5.0),
                                                              148: ("f", 0.5), 152: ("i", 1)},
                                          [(0, 0, 2)] * 30 + [(0, 0, 200)] + [(0, 0, 2)] * 9))
write("effect_kinds", "missile_smoke", kinds(29, 32, 1, (500, 3), {264: ("f", 2.0), 284: ("f", 5.0), 292: ("i", 2)},
                                             [(0, 0, 40)] * 40, skill=3, curves=(136, 168, 200, 232)))
write("effect_kinds", "rising_smoke", kinds(30, 3, 0, (0, 0), {212: ("f", 3.0), 252: ("f", 0.1), 220: ("i", 20),
                                                             236: ("f", 0.5), 204: ("f", 10.0)}, [(0, 0, 0)] * 20,
                                            curves=(76, 108, 140, 172)))
write("effect_kinds", "tank_smoke", kinds(31, 9, 0, (0, 0), {128: ("f", 1.0), 136: ("f", 1.0 / 60.0)},
                                          [(0, 0, 1)] * 20 + [(0, 0, 150)] + [(0, 0, 0.005)] * 5))
write("effect_kinds", "maya_smoke", kinds(32, 7, 0, (0, 0), {200: ("f", 2.0), 204: ("i", 10), 208: ("f", 1.0)},
                                          [(0, 0, 0)] * 5, curves=(100, 132, 164)))
write("effect_kinds", "shoulder_vapor", kinds(33, 7, 0, (0, 0), {140: ("f", 1.0), 136: ("f", 0.5), 152: ("f", 3.0)},
                                              [(0, 0, 1)] * 10, curves=(68,)))
