#!/usr/bin/env python3
"""Writes the seeds of fuzz_online_mission_packet from the mission packet tests' fixtures: a role
byte (bit 0 host; the client's player in the high nibble), then packets of {kind, type, node
(20000 + n), 16-bit length} and the compact record (sender, destination, type, 0, time, payload)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "seeds", "online_mission_packet")

PAYLOAD = {1: 6, 3: 4, 17: 56, 19: 36, 21: 20, 22: 20, 23: 36, 30: 2, 46: 412}


def wire(t):
    return 8 + ((PAYLOAD[t] + 3) & ~3)


def record(sender, dest, t, time=2.5, fill=0x11):
    body = bytes([sender, dest, t, 0]) + struct.pack("<f", time) + bytes([fill]) * PAYLOAD[t]
    return body + bytes(wire(t) - len(body))


def packet(kind, t, node, data):
    return bytes([kind, t, node]) + struct.pack("<H", len(data)) + data


SEEDS = {
    # The host gets a client's broadcast (relayed), a forged sender and a host-only type.
    "host_relay": b"\x01" + packet(1, 22, 1, record(1, 0xE0, 22)) + packet(1, 22, 2, record(1, 0xE0, 22))
    + packet(1, 23, 2, record(2, 0xE0, 23)),
    # A short packet, a side type unlike byte 2, a NaN time, a target above 15, an unknown kind.
    "host_bad": b"\x01" + packet(1, 22, 2, record(2, 0xE0, 22)[:-1]) + packet(1, 21, 2, record(2, 0xE0, 22))
    + packet(7, 22, 2, record(2, 0xE0, 22, float("nan"))) + packet(7, 22, 2, record(2, 0x5F, 22))
    + packet(9, 22, 2, record(2, 0xE0, 22)),
    # A client gets the host's copies (kinds 2 and 7), its own record back and a kind-1 packet.
    "client_copies": b"\x10" + packet(2, 23, 0, record(0, 0xE0, 23)) + packet(2, 22, 0, record(1, 0xE0, 22))
    + packet(7, 19, 2, record(2, 1, 19)) + packet(1, 22, 0, record(0, 0xE0, 22)),
    # The whole record and the two-byte payload.
    "client_sizes": b"\x30" + packet(2, 46, 0, record(0, 0x43, 46)) + packet(2, 30, 0, record(2, 0xE0, 30))
    + packet(2, 17, 0, record(1, 0xE0, 17)) + packet(2, 1, 0, record(2, 0xE0, 1)),
}

os.makedirs(out_dir, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)

# The seeds of fuzz_online_flow_packet from the join and flow tests' fixtures: a role byte (bit 0
# host), then records of {type - 22, sender, 16-bit length} and the payload.
flow_dir = os.path.join(here, "seeds", "online_flow_packet")


def flow(t, sender, data):
    return bytes([t - 22, sender]) + struct.pack("<H", len(data)) + data


def assignment(first, kinds=(1, 1)):
    out = struct.pack("<i", first)
    for k in kinds:
        out += struct.pack("<i", k) + struct.pack("<i", 3 << 16) + bytes(32)
    return out


FLOW_SEEDS = {
    # The joiner's assignment to the host, then a forged one from another member.
    "host_assignment": b"\x01" + b"".join(flow(43, 3, assignment(n)) for n in range(0, 16, 2)) + flow(43, 4, assignment(0)),
    # The host's join data to a joiner: names without terminators, counts past their limits.
    "client_join": b"\x00" + flow(42, 0, struct.pack("<i", 1)) + flow(46, 0, struct.pack("<i", 15) + b"x" * 408)
    + flow(45, 0, struct.pack("<ii", 30, 1000) + bytes(100)) + flow(47, 0, struct.pack("<ii", 100, 99) + bytes(100))
    + flow(49, 0, bytes([1, 1, 20, 0]) * 24) + flow(51, 0, bytes([0xFF]) * 72) + flow(42, 0, struct.pack("<i", 4)),
    # Scores, an end event long past and a late result.
    "client_flow": b"\x00" + flow(23, 0, struct.pack("<h", 123) * 18) + flow(22, 0, struct.pack("<iiiif", 4, 0, 0, 0, -7.0))
    + flow(22, 0, struct.pack("<iiiif", 0, 8, 0, 0, 0.0)) + flow(50, 0, struct.pack("<i", 7)),
}

os.makedirs(flow_dir, exist_ok=True)
for name, data in FLOW_SEEDS.items():
    with open(os.path.join(flow_dir, name), "wb") as f:
        f.write(data)
