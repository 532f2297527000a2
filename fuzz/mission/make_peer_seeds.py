#!/usr/bin/env python3
"""Writes the seeds of fuzz_mission_peer from the records of the event parts' tests."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "mission_peer")
os.makedirs(here, exist_ok=True)


def rec(select, sender, payload):
    return bytes([select, sender & 0xFF, len(payload)]) + payload


TEAM_A, TEAM_B = 0x20000000, 0x40000000
seeds = {
    # A client: the host's battle end of kind 13, then the same from member 5.
    "battle_end": bytes([0, 0]) + rec(0, 0, struct.pack("<4i", 0, 13, 0, 0)) + rec(0, 5, struct.pack("<4i", 0, 13, 0, 0)),
    # A host: a domination request of member 4 (side 1: team B), then one for team A.
    "domination": bytes([1, 4]) + rec(5, 4, struct.pack("<iIi", 0, TEAM_B, 0)) + rec(5, 4, struct.pack("<iIi", 1, TEAM_A, 0)),
    # Captures and points from the host and from a peer.
    "capture": bytes([0, 1]) + rec(3, 0, struct.pack("<I", TEAM_B)) + rec(4, 0, struct.pack("<iIi", 2, 0x80000000, 0))
    + rec(6, 3, struct.pack("<2i", 5, 7)),
    # An aircraft change of member 3, its end, a line and a radio play record.
    "members": bytes([1, 0x82]) + rec(7, 3, struct.pack("<11i", 1, -1, 0, 0, 0, 0, 0, 0, 0, 3, 0)) + rec(8, 4, bytes([3, 4]))
    + rec(10, 3, bytes([3, 1, 7, 0])) + rec(10, 3, bytes([3, ord("d"), 7, 0])) + rec(12, 3, bytes([1, 0, 2, 3])),
    # Member operations with numbers in and out of range; scores of 18 values.
    "operations": bytes([5, 0xC3]) + rec(14, 2, b"") + rec(15, 9, b"") + rec(16, 3, b"") + rec(17, 16, b"")
    + rec(18, 4, struct.pack("<i", 4)) + rec(19, 0, struct.pack("<i", 6)) + rec(20, 2, struct.pack("<18h", *range(18)))
    + rec(23, 0, b""),
    # A host: DD skip votes (event kind 7) of members 1 and 3 and the host's own.
    "skip_votes": bytes([3, 0]) + rec(0, 1, struct.pack("<4i", 7, 0, 0, 0)) + rec(0, 3, struct.pack("<4i", 7, 0, 0, 0))
    + rec(0, 0, struct.pack("<4i", 7, 0, 0, 0)),
    # DFM data records of several state bytes.
    "dfm": bytes([0, 2]) + rec(13, 0, bytes(10) + bytes([18]) + bytes(9)) + rec(13, 0, bytes(10) + bytes([22]) + bytes(9))
    + rec(13, 4, bytes(10) + bytes([5]) + bytes(9)),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
