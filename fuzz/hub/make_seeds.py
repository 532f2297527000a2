#!/usr/bin/env python3
"""Writes the seeds of the hub targets: the frames of a two-process session (each user names
itself, sends messages, creates, joins and reads a lobby, then one process goes away), as the
hub gets them from its clients (p2phub) and as a process gets them from the hub (steam_hub_reader)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
A, B = 0x0110000100000001, 0x0110000100000002
LOBBY = 0x0186000000000001


def frame(body):
    return struct.pack("<I", len(body)) + body


def hello(user):
    return frame(struct.pack("<BQ", 1, user))


def message(to, frm, channel, kind, payload):
    return frame(struct.pack("<BQQIB", 2, to, frm, channel, kind) + payload)


def step_mark(to, frm, step):
    return frame(struct.pack("<BQQQ", 7, to, frm, step))


def lobby_call(seq, user, op, fields):
    return frame(struct.pack("<BIQB", 4, seq, user, op) + fields)


def key(s):
    return struct.pack("<I", len(s)) + s


def step(client, data, gone=False):
    return struct.pack("<BH", client | (4 if gone else 0), len(data)) + data


def write(target, name, data):
    folder = os.path.join(here, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# The hub's side.
write("p2phub", "hello_message",
      step(0, hello(A)) + step(1, hello(B)) + step(0, message(B, A, 0, 2, b"ping")) +
      step(1, message(A, B, 0, 2, b"pong")))
write("p2phub", "held_then_hello",
      step(0, hello(A)) + step(0, message(B, A, 1, 0, b"early")) + step(1, hello(B)))
write("p2phub", "lobby",
      step(0, hello(A)) + step(1, hello(B)) +
      step(0, lobby_call(1, A, 1, struct.pack("<ii", 2, 4))) +
      step(1, lobby_call(1, B, 2, struct.pack("<Q", LOBBY))) +
      step(0, lobby_call(2, A, 6, struct.pack("<Q", LOBBY) + key(b"GAME_MODE") + key(b"3"))) +
      step(1, lobby_call(2, B, 4, struct.pack("<I", 1) + key(b"GAME_MODE") + struct.pack("<ii", 3, 0))) +
      step(1, lobby_call(3, B, 5, struct.pack("<Q", LOBBY))) +
      step(0, b"", gone=True))
write("p2phub", "step_marks",
      step(0, hello(A)) + step(1, hello(B)) + step(0, message(B, A, 0, 2, b"state") + step_mark(B, A, 1)) +
      step(1, step_mark(A, B, 1)) + step(0, step_mark(0x0110000100000003, A, 2)))
split = hello(A) + message(B, A, 0, 2, b"split across reads")
write("p2phub", "split_reads", step(0, split[:7]) + step(0, split[7:]) + step(1, hello(B)))

# A process's side.
write("steam_hub_reader", "messages",
      message(A, B, 0, 2, b"ping") + message(A, B, 3, 0, b"") + frame(struct.pack("<BQ", 3, B)))
write("steam_hub_reader", "lobby",
      frame(struct.pack("<BI", 5, 1) + struct.pack("<Q", LOBBY)) +
      frame(struct.pack("<BQQQI", 6, A, LOBBY, B, 1)) +
      frame(struct.pack("<BI", 5, 2) + struct.pack("<BiiI", 1, 2, 4, 2) + struct.pack("<QQ", A, B) +
            struct.pack("<I", 1) + key(b"GAME_MODE") + key(b"3")))
write("steam_hub_reader", "step_marks",
      message(A, B, 0, 2, b"state") + step_mark(A, B, 1) + message(A, B, 0, 2, b"next") + step_mark(A, B, 2))
