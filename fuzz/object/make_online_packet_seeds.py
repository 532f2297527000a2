#!/usr/bin/env python3
"""Writes the seeds of fuzz_forecast_decode and fuzz_online_object_packets from the online object
sync tests' fixtures: serialised states at the field limits, the plain forms, and records of the
test world's handles (slot 40 the player, 41 the other player, 42 the bot, 43 the ground mirror).
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)

TYPES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 20, 41]
SIZE = {1: 6, 2: 32, 3: 4, 4: 4, 5: 12, 6: 40, 7: 28, 8: 32, 9: 10, 10: 22, 11: 110, 13: 8, 14: 80,
        15: 8, 16: 36, 17: 56, 20: 16, 41: 6}


def handle(slot, gen=0):
    return struct.pack("<hBB", slot, gen, 0)


def stream(fields):
    bits = 0
    for pos, width, value in fields:
        bits |= (value & ((1 << width) - 1)) << pos
    return bits.to_bytes(18, "little")


def serial(slot, x=2097151, y=1000, z=2097151, kind=0):
    return handle(slot) + stream([(0, 22, x), (22, 18, y), (40, 22, z), (62, 8, 127), (70, 8, 255),
                                  (78, 8, 0), (86, 9, 255), (95, 9, 255), (104, 9, 511),
                                  (113, 15, 9830), (128, 2, kind), (130, 14, 8191)])


def plain6(slot, x=100.0):
    return handle(slot) + struct.pack("<9f", x, 200.0, 300.0, 0.1, 0.2, 0.3, 0.0, 0.0, 250.0)


def rec(t, sender, payload):
    """A record of fuzz_online_object_packets as the host (member 0) receives it: to the host on
    the sender's link; the client form is made by client() below."""
    assert len(payload) == SIZE[t], (t, len(payload))
    return bytes([0, sender if sender < 4 else 4, t, sender, 0xC0]) + payload + bytes(-len(payload) % 4)


def client(records):
    """The same records as member 1 receives them: each direct on its sender's link (kind 7), the
    host's as relayed copies (kind 2)."""
    out, i = bytearray(records), 0
    while i + 5 <= len(out):
        out[i] = 1 if out[i + 3] == 0 else 2
        t = out[i + 2]
        i += 5 + SIZE[t] + (-SIZE[t] % 4)
    return bytes(out)


def write(name, seeds):
    out = os.path.join(here if "object" in name else os.path.join(root, "online"), "seeds", name)
    os.makedirs(out, exist_ok=True)
    for k, v in seeds.items():
        with open(os.path.join(out, k), "wb") as f:
            f.write(v)


batch = serial(42) + serial(-1) + serial(42, x=0) + serial(-1) + serial(-1)
write("forecast_decode", {
    "limits": bytes([4]) + serial(41, x=0, y=0, z=4194303) + bytes([4]) + serial(41, kind=3),
    "plain": bytes([0]) + plain6(41) + bytes([1]) + handle(41) + struct.pack("<6h3f", 32767, 10, -32768, 31415, 0, 0, 1, 2, 3)
    + bytes([2]) + handle(41) + struct.pack("<3fI3f", 1, 2, 3, 0x1FF << 20, 0, 0, 1) + bytes([3]) + handle(41) + struct.pack("<3h", 5, 6, 7),
    "batch": bytes([5]) + batch,
})

asm = handle(41) + struct.pack("<3i", 3, 7, 9)
records = {
    "states": rec(10, 2, serial(41)) + rec(11, 0, batch) + rec(6, 0, plain6(43)) + rec(10, 3, serial(41)),
    "targets": rec(13, 2, handle(41) + handle(42)) + rec(13, 0, handle(40) + handle(41)) + rec(41, 0, handle(41) + b"\x02\x00"),
    "asm": rec(20, 2, asm) + rec(20, 2, handle(41) + struct.pack("<3i", 4, 0, 0)) + rec(20, 3, asm),
    "units": rec(5, 0, struct.pack("<hHif", 309, 0, 1, 2.0)) + rec(1, 0, struct.pack("<hBBBB", 0, 0, 1, 0, 0))
    + rec(4, 0, struct.pack("<hBB", 0, 1, 0xFE)),
    "arms": rec(14, 0, struct.pack("<IiB3xIB3xIII", 1, 2, 0, 5, 0, 13, 0, 0)[:28] + handle(42) + handle(41) * 12)
    + rec(17, 3, bytes(8) + handle(41) + bytes(16) + handle(42) + bytes(24)),
}
# The first byte: 1 as the host, 0 as member 1.
seeds = {}
for k, v in records.items():
    seeds["host_" + k] = bytes([1]) + v
    seeds["client_" + k] = bytes([0]) + client(v)
write("online_object_packets", seeds)
