#!/usr/bin/env python3
"""Writes the seeds of the debris model package target from the texture pack seed (a u32 pack
size, the pack, its data block): pairs of a pack and a model, a pack cut short, one pack alone."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "texture", "seeds", "qtxr_pack", "common_layout12"), "rb") as f:
    raw = f.read()
size = struct.unpack_from("<I", raw)[0]
pack, data = raw[4:4 + size], raw[4 + size:]
model = bytes(64)


def sub(p, d):
    return bytes([1]) + struct.pack("<H", len(p)) + p + struct.pack("<H", len(d)) + d


def item(b):
    return bytes([0]) + struct.pack("<H", len(b)) + b


def write(name, head, entries):
    with open(os.path.join(here, "seeds", "effect_debris_models", name), "wb") as f:
        f.write(bytes([head]) + b"".join(entries))


write("two_pairs", 4, [sub(pack, data), item(model), sub(pack, data), item(model)])
write("short_pack", 4, [sub(pack, data), item(model), sub(pack[:40], data), item(model)])
write("one_pack", 1, [sub(pack, data)])
write("no_sub_package", 0x84, [sub(pack, data), item(model)])
