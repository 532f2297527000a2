#!/usr/bin/env python3
"""Writes the seeds of fuzz_vexil_data and fuzz_vexil_message from the movie glue tests' cases."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def header(magic, value, update, draw, movie, atlas):
    return magic + struct.pack("<5i", value, update, draw, movie, atlas)


def item(b):
    return struct.pack("<H", len(b)) + b


def data_seed(flags, head, rest=b""):
    return bytes([flags]) + item(head) + rest


def arg_str(s):
    return b"\x04" + s + b"\x00"


def arg_int(n):
    return b"\x02" + struct.pack("<i", n)


def arg_num(f):
    return b"\x03" + struct.pack("<f", f)


def arg_bool(b):
    return b"\x01" + struct.pack("<I", 1 if b else 0)


seeds = {
    "vexil_data": {
        "movie": data_seed(2, header(b"VXR ", 11, 3, -4, 1, -1)),
        "wrong_magic": data_seed(2, header(b"VAR ", 0, 0, 0, 1, -1)),
        "short": data_seed(2, b"VXR \x00\x00"),
        "no_movie_item": data_seed(2, header(b"VXR ", 0, 0, 0, 7, -1)),
        "atlas": data_seed(3, header(b"VXR ", 0, 0, 0, 1, 2),
                           b"UITX" + struct.pack("<4I", 0, 20, 1, 20) + struct.pack("<4HI", 0, 0, 8, 8, 0)),
        "own_bytes": data_seed(0, header(b"VXR ", 0, 0, 0, 1, -1), item(b"VXB\x00" + bytes(60))),
    },
    "vexil_message": {
        "variables": bytes([35]) + b"a=1&b=&=3&c=x=y\x00" + arg_str(b"M02600")
        + b"".join(arg_str(str(i).encode()) for i in range(12)),
        "common": bytes([8]) + b"g_cmnMovieId=5&g_cmnRenderTgtId=0\x00" + arg_str(b"M02600") + arg_str(b"12abc"),
        "numbers": bytes([14]) + b"\x00" + arg_str(b"M12") + arg_num(2.9) + arg_bool(True) + arg_int(-7)
        + arg_str(b"x"),
        "start": bytes([27]) + b"g_cmnCtrlStartLabel=go&g_cmnCtrlStartParam=\x00" + arg_str(b"M00077") + arg_int(1)
        + arg_str(b"s") + b"\x00",
    },
}

for target, files in seeds.items():
    folder = os.path.join(here, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
