#!/usr/bin/env python3
"""Writes the seeds of the small table targets from the fixtures of their tests: the parameter
table views, the path grid, the mesh-group table, the model texture pack (from the QTXR pack
seeds) and the text bridges (from the text converters' seeds)."""
import os
import struct

fuzz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write(folder, target, name, data):
    d = os.path.join(fuzz, folder, "seeds", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# Parameter tables: 48-byte layout with three records, then a count past the block.
block = bytearray(16 + 3 * 48)
block[4], block[8] = 1, 3
write("param", "param_tables", "layout48_three", bytes(block))
block[8] = 9
write("param", "param_tables", "count_past_end", bytes(block))
block = bytearray(16 + 2 * 32)
block[4], block[8] = 2, 2
write("param", "param_tables", "layout32_two", bytes(block))


def grid(max_x, min_x, max_z, min_z, base, cells, passable=0):
    return bytes([passable]) + struct.pack("<5f", max_x, min_x, max_z, min_z, base) + bytes(cells)


write("ai", "path_grid", "three_by_two", grid(-40.0, -100.0, 80.0, 40.0, 1.0, [0, 1, 255, 7, 8, 9]))
write("ai", "path_grid", "passable", grid(60.0, 0.0, 40.0, 0.0, 2.5, [1, 2, 3, 4, 5, 6], 1))
write("ai", "path_grid", "partial_cell", grid(41.0, 0.0, 0.5, 0.0, 0.0, [1, 2, 3]))
write("ai", "path_grid", "one_short", grid(60.0, 0.0, 40.0, 0.0, 1.0, [1, 2, 3, 4, 5]))
write("ai", "path_grid", "huge", grid(1e9, 0.0, 1e9, 0.0, 1.0, []))

table = bytearray(16 + 2 * 16)
table[0] = 2
table[16 + 16 + 2:16 + 16 + 4] = struct.pack("<h", 5)
table[16 + 16 + 4:16 + 16 + 6] = struct.pack("<h", 0x0120)
write("model", "mesh_group", "two_entries", bytes(table))

for name in sorted(os.listdir(os.path.join(fuzz, "texture", "seeds", "qtxr_pack"))):
    with open(os.path.join(fuzz, "texture", "seeds", "qtxr_pack", name), "rb") as f:
        seed = f.read()
    n = struct.unpack("<I", seed[:4])[0]
    write("model", "model_texture_pack", name, b"\x03" + seed[4:4 + n])

for name in sorted(os.listdir(os.path.join(fuzz, "text", "seeds", "text"))):
    with open(os.path.join(fuzz, "text", "seeds", "text", name), "rb") as f:
        seed = f.read()
    for pick in range(8):
        write("text", "text_bridge", "%s_%d" % (name, pick), bytes([pick]) + seed[1:])
