#!/usr/bin/env python3
"""Writes the seeds of fuzz_radio_script: the set blobs of the radio tests (four-length prefix,
the set blob, then a talker table, a world of objects, units and container events, and op
records)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "seeds", "radio_script")


def cond(op, combine, group, a=0, b=0, c=0):
    return struct.pack("<BBbBIII", op, 0, combine, group, a, b, c)


def line(index, kind, conds, group=255, important=0):
    fixed = bytearray(116)
    struct.pack_into("<HHHBBBB", fixed, 0, index, 10, 0, kind, 0, 0, len(conds))
    fixed[14] = group
    fixed[17:20] = b"\xff\xff\xff"
    fixed[24] = important
    fixed[28] = 255
    struct.pack_into("<HHHH", fixed, 40, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)
    struct.pack_into("<f", fixed, 60, 3.4028235e38)
    return bytes(fixed) + b"".join(conds)


def blob(lines, groups=(), priority=(), damage=(), actors=(), dfm=()):
    counts = [len(lines), 0, len(priority), len(damage), len(dfm), 0, 0, len(actors), len(groups)]
    head = struct.pack("<H", 0) + struct.pack("<HBBHHHHBB", *counts[0:9]) + b"radio\0\0\0"
    tables_at = 24
    body_at = tables_at + 4 * sum(counts)
    records = [list(lines), [], [struct.pack("<I", p) for p in priority], list(damage), list(dfm), [], [],
               list(actors), [struct.pack("<B3x", len(g)) + b"".join(struct.pack("<I", m) for m in g)
                              for g in groups]]
    table = b""
    body = b""
    for recs in records:
        for r in recs:
            table += struct.pack("<I", body_at + len(body))
            body += r + b"\0" * (-len(r) % 4)
    return head + table + body


def talkers(count, rows):
    data = struct.pack("<I", count)
    for i in range(48 * rows):
        data += struct.pack("<iH2x", 1000 + i, i)
    return data


def world():
    """Player 0, slots 0..2, four objects, two units, then one of each container event."""
    head = struct.pack("<b16bBBB", 0, 0, 1, 2, *([-1] * 13), 4, 2, 0)
    objs = b""
    for oid, team, target, x in ((0, 1, 1, 0.0), (1, 1, 2, 300.0), (2, 2, -1, 1400.0), (3, 2, 0, 900.0)):
        objs += struct.pack("<HBBBBBBBBhBBbbBfBbB", oid, 2, 0, 0x10, 2, team, 3, 4, 13, target, 7, 2,
                            oid % 2, oid, 1 if oid == 1 else 0, x, 5, 0, 50)
    units = struct.pack("<Bhh", 2, 2, 3) + struct.pack("<Bh", 1, 1)
    events = b"".join(struct.pack("<BhhHB", k, 1, 2, 5, 3) for k in range(26))
    return head + objs + units + events


def dfm_test(mode, actor=0, partner=0, flags=b"", time=0.0):
    """A 48-byte DFM test: the pilot actor, the partner, the mode, then bytes 21..43 and the time."""
    rest = (flags + bytes(23))[:23]
    return struct.pack("<IIIiiB", 0, 0, 0, actor, partner, mode) + rest + struct.pack("<f", time)


def ops():
    out = b""
    for op in range(61):
        for a, b, c in ((0, 0, 0), (1, 1, 1), (2, 0, 3), (0x44960000, 1, 2)):
            out += struct.pack("<BIIIB", op, a, b, c, op % 7)
    return out


def seed(name, set_blob, table, world_bytes=b"", op_bytes=b""):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(struct.pack("<HHHH", len(set_blob), len(table), len(world_bytes), len(op_bytes)) + set_blob +
                table + world_bytes + op_bytes)


os.makedirs(OUT, exist_ok=True)
T, F = 255, 20
two_groups = blob(
    [line(0, 0, [cond(T, 0, 0)]), line(1, 1, [cond(T, 0, 0), cond(F, 1, 1)], group=0),
     line(2, 0, [cond(F, 0, 0), cond(T, 2, 1)], group=0), line(3, 3, [cond(T, 0, 0), cond(T, 2, 0)])],
    groups=[[1, 2], [3]], priority=[3],
    damage=[struct.pack("<fBBBBii", 40.0, 0, 0, 2, 0, 1, 2)], actors=[bytes(12)],
    dfm=[dfm_test(0, flags=b"\x02"), dfm_test(1, flags=bytes(6) + b"\x01" + bytes(2) + b"\x01"),
         dfm_test(2, flags=bytes(12) + b"\x01\x01\x02\x01", time=3.0), dfm_test(3, 5, 1)])
seed("two_groups", two_groups, talkers(16, 2))
seed("ops", two_groups, talkers(16, 2), world(), ops())
seed("combine", blob([line(0, 5, [cond(F, 0, 0), cond(T, -1, 1), cond(T, 1, 2), cond(T, 3, 3),
                                  cond(57, 2, 4)], important=1)]), talkers(4, 1))
seed("empty", blob([]), b"")
