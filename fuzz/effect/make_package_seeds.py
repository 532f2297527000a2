#!/usr/bin/env python3
"""Writes the seeds of fuzz_effect_package and fuzz_effect_map_area from the effect file and
cloud seeds beside them (run make_seeds.py and make_cloud_seeds.py first). A package seed is 34
16-bit lengths, then the effect data package's items 0 to 10, the map package's items 16 to 37
and the extra definitions; a map area seed two lengths, the cloud parameters and the area
record. Several are larger than 4,096 bytes, so the runs take inputs of their size."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def read(target, name):
    with open(os.path.join(here, "seeds", target, name), "rb") as f:
        return f.read()


def unpair(b):
    a, c = struct.unpack_from("<HH", b, 0)
    return b[4:4 + a], b[4 + a:4 + a + c]


def split(items):
    return b"".join(struct.pack("<H", len(i)) for i in items) + b"".join(items)


def assign(numbers):
    """A "BSN 12" file: section 2 holds the effect numbers' (key, sub-kind) entries."""
    b = bytearray(72)
    b[0:6] = b"BSN 12"
    struct.pack_into("<I", b, 8 + 4 * 2, len(numbers))
    for key, sub in numbers:
        b += struct.pack("<III", key, sub | 0xFFFF0000, 0)
    return bytes(b)


def shared_bcf(n, e):
    """n entries naming one entry whose e element words name one type-2 element of 2 vertices."""
    b = bytearray(b"BCF 1000" + struct.pack("<iII", n, 0, 0))
    b += struct.pack("<I", 0) * n
    b += struct.pack("<IiifiII", 0xC5, e, 0, 1.0, 0, 0, 0) + struct.pack("<I", 0) * e
    el = bytearray(36 + 2 * 20)
    struct.pack_into("<BBhIi", el, 0, 2, 0, 0, 0xA000, 0)
    struct.pack_into("<i", el, 24, 2)
    return bytes(b + el)


bfx0 = read("effect_bfx", "slot0_demo")[1:]
bfx2 = read("effect_bfx", "slot2_demo")[1:]
ramps = read("effect_bfx", "slot0_ramps_paths")[1:]
bcf = read("effect_bcf", "slot0_two_entries")[1:]
bso = read("effect_bso", "two_paths")
placement, shape = unpair(read("effect_clouds", "many"))
small_placement, small_shape = unpair(read("effect_clouds", "packed"))
numbers = assign([(0xA000, 0), (0xA001, 0), (0xC1, 1), (0xC2, 1), (0xA003, 0)])


def data(paths=bso, defs0=bfx0, defs1=b"", composites=bcf, fixed=True):
    sizes = [36, 0, 36, 32, 228, 264] if fixed else [35, 0, 40, 31, 0, 100]
    return [paths, defs0, defs1, composites, numbers] + [bytes([1]) * s for s in sizes]


def map_items(block=116, place=placement, shp=shape):
    return [bytes(block), place] + [shp] * 20


packages = {
    "demo": data() + map_items() + [bfx2],
    "ramps_and_paths": data(defs0=ramps, defs1=bfx0) + map_items(place=small_placement, shp=small_shape) + [ramps],
    "wrong_fixed_blocks": data(fixed=False) + map_items(block=115) + [b""],
    "shared_composite_tables": data(composites=shared_bcf(40, 30)) + map_items() + [bfx2[:-3]],
    "no_map": data() + [b""] * 22 + [bfx2],
}
out = os.path.join(here, "seeds", "effect_package")
os.makedirs(out, exist_ok=True)
for name, items in packages.items():
    assert len(items) == 34, name
    with open(os.path.join(out, name), "wb") as f:
        f.write(split(items))


def parameters(n=224):
    """Colour bytes 0..255 as floats, the rest small values."""
    return b"".join(struct.pack("<f", float((i * 37) % 256)) for i in range(n // 4)) + bytes(n % 4)


def area(n):
    b = bytearray(max(n, 750))
    for k in range(6):
        struct.pack_into("<10f", b, 510 + 40 * k, 255.0, 128.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)
    return bytes(b[:n])


areas = {
    "whole": [parameters(), area(5000)],
    "least_record": [parameters(), area(750)],
    "short_record": [parameters(), area(749)],
    "parameters_one_short": [parameters(220), area(750)],
    "long_parameters": [parameters(4200), area(900)],
}
out = os.path.join(here, "seeds", "effect_map_area")
os.makedirs(out, exist_ok=True)
for name, items in areas.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(split(items))
