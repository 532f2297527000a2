#!/usr/bin/env python3
"""Writes the seed inputs of the dpl fuzz targets (small cases like the tests')."""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    d = os.path.join(here, "seeds", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def out_size(n):  # the decompress targets' 2-byte size prefix (size = 1 + 2 v)
    return struct.pack("<H", (n - 1) // 2)


def raw_deflate(data, level=6, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
    return c.compress(data) + c.flush()


def lz_ref(length, dist):
    v = (length - 3) | 0x100 | (dist << 9)
    return bytes([v & 0xFF, (v >> 8) & 0xFF, v >> 16])


text = b"wing flare radar missile hangar sortie " * 20
plain = text[:401]

# LZ tokens: a literal run, an overlapping reference, a run of 256, one of 258.
lz = bytes([2, 0]) + b"xyz" + lz_ref(6, 3)
write("decompress_lz", "overlap", out_size(9) + lz)
write("decompress_lz", "run256", out_size(257) + bytes([255, 0]) + bytes(range(256)) + lz_ref(3, 5))
write("decompress_lz", "ref258", out_size(259) + bytes([0, 0]) + b"A" + lz_ref(258, 1))

for level, strategy, tag in [(0, zlib.Z_DEFAULT_STRATEGY, "stored"), (6, zlib.Z_FIXED, "fixed"),
                             (9, zlib.Z_DEFAULT_STRATEGY, "dynamic"), (9, zlib.Z_HUFFMAN_ONLY, "huffman")]:
    write("decompress_deflate", tag, out_size(len(plain)) + raw_deflate(plain, level, strategy))
write("decompress_deflate", "short", out_size(3) + raw_deflate(b"aba", 9, zlib.Z_HUFFMAN_ONLY))

write("decompress_stored", "copy", out_size(31) + plain[:31])

# Package: root node with a data item, an empty item and a nested node with one item.
def package_seed():
    items = [b"A" * 40, b"", b"B" * 24]
    # table: root {3 entries}: data, data, package; nested {1 entry}: data
    root_entries = 4 + 8 * 3
    rec0 = root_entries
    rec1 = rec0 + 16
    sub = rec1 + 16
    sub_rec = 4 + 8
    table_size = sub + sub_rec + 16
    off = table_size
    t = struct.pack("<I", 3)
    t += struct.pack("<II", 0, rec0) + struct.pack("<II", 0, rec1) + struct.pack("<II", 1, sub)
    t += struct.pack("<HHIII", 0, 0, 16, off, 40)
    t += struct.pack("<HHIII", 0, 0, 16, off + 40, 0)
    t += struct.pack("<I", 1) + struct.pack("<II", 0, sub_rec)
    t += struct.pack("<HHIII", 1, 1, 64, off + 40, 24)
    assert len(t) == table_size
    stream = t + items[0] + items[2]
    head = bytes([1])  # two blocks
    head += struct.pack("<8H", 256, 64, 0, 0, 0, 0, 0, 0)
    head += struct.pack("<II", table_size, len(stream))
    head += bytes([0])
    return head + stream


write("dpl_package", "nested", package_seed())


# Flat packages whose items all go to block 1, sized to the bytes the stream places,
# so an item published with more than its placed bytes reads past its block.
def flat_seed(records, data_len, block1_bytes):
    n = len(records)
    table_size = 4 + 8 * n + 16 * n
    t = struct.pack("<I", n)
    for i in range(n):
        t += struct.pack("<II", 0, 4 + 8 * n + 16 * i)
    for off, size in records:
        t += struct.pack("<HHIII", 1, 1, 16, table_size + off, size)
    assert len(t) == table_size
    stream = t + bytes((i * 7) & 0xFF for i in range(data_len))
    head = bytes([1])  # two blocks
    head += struct.pack("<8H", 64, (block1_bytes + 3) // 4, 0, 0, 0, 0, 0, 0)
    head += struct.pack("<II", table_size, len(stream))
    head += bytes([0])
    return head + stream


write("dpl_package", "back_to_back", flat_seed([(0, 40), (40, 24)], 64, 48 + 24))
write("dpl_package", "past_stream_end", flat_seed([(0, 64)], 40, 40))
write("dpl_package", "inside_table", flat_seed([(-8, 40)], 32, 32))
write("dpl_package", "overlap", flat_seed([(0, 40), (20, 40)], 60, 68))


def record(comp, plain_size, payload, tag=0):
    return struct.pack("<BBHIII", 0, comp, 0, tag, plain_size, len(payload)) + payload


lzseg = bytes([2, 0]) + b"xyz" + lz_ref(6, 3)
stream = record(2, 31, plain[:31]) + record(0, 9, lzseg) + record(1, len(plain), raw_deflate(plain))
stream += record(1, 0, b"")
write("dpl_extract", "three_kinds", bytes([200, 0xFF]) + stream)
write("dpl_extract", "small_chunks", bytes([0, 0xFF]) + stream)

# Plain sizes below what a DEFLATE segment decodes to: the output fills at a symbol boundary with
# symbols left, once in a long run of symbols and once in the last bytes of the input.
literals = raw_deflate(text, 9, zlib.Z_HUFFMAN_ONLY)
short = record(1, len(text) - 1, literals) + record(1, len(text) // 2, literals)
short += record(1, 3, raw_deflate(b"abcd", 9, zlib.Z_HUFFMAN_ONLY)) + record(1, len(text), literals)
write("dpl_extract", "short_plain_size", bytes([200, 0xFF]) + short)
write("decompress_deflate", "short_output", out_size(len(text) - 1) + literals)

# A stored record of a full unit (131072 bytes of payload), cut by the chunks and carried whole.
full = bytes((i * 131 + (i >> 9)) & 0xFF for i in range(131072))
write("dpl_extract", "full_unit_stored", bytes([255, 0xFF]) + record(2, len(full), full) + record(2, 31, plain[:31]))
