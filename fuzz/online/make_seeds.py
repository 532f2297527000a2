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
