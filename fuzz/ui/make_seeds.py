#!/usr/bin/env python3
"""Writes the seeds of fuzz_ui_package from the UI tests' package fixtures, in the target's tree
format: 0x80 | n opens a package of n items; 0x40 | words, tag byte, then words * 4 bytes is a
tagged data item; words alone is a plain data item."""
import os
import struct

TAGS = ["VAR ", "SKF", "HUD ", "CPM", "RTP ", "SKS", "SKT", "UIID", "UITX", "RTPX", "OVF", "OVS", "OVT"]
HERE = os.path.dirname(os.path.abspath(__file__))


def magic_file(tag, name):
    """A whole style or text file of the other seeds, its magic's three letters from the tag."""
    with open(os.path.join(HERE, "seeds", name), "rb") as f:
        data = f.read()
    assert data[:3] == tag.encode()
    return tagged(tag, data[3:])


def pkg(*items):
    return bytes([0x80 | len(items)]) + b"".join(items)


def tagged(tag, body=b""):
    body += b"\0" * (-len(body) % 4)
    return bytes([0x40 | (len(body) // 4), TAGS.index(tag)]) + body


def rtp(entries):
    # The tag takes 4 bytes; the rest of the block follows.
    b = struct.pack("<II", 0, len(entries))
    for e in entries:
        b += struct.pack("<IIIHHHH", *e)
    return tagged("RTP ", b)


def uiid(textures, rects):
    b = struct.pack("<IIII", len(textures), 20, len(rects), 20 + 12 * len(textures))
    for t in textures:
        b += struct.pack("<iiI", t[0], t[1], 0)
    for r in rects:
        b += struct.pack("<HHHHI", *r)
    return tagged("UIID", b)


SEEDS = {
    "tags": pkg(tagged("SKT", b"Z"), tagged("SKS", b"Q"), tagged("RTPX"), bytes([1]) + b"ABCD"),
    "nested": pkg(pkg(pkg(pkg(tagged("VAR "))))),
    "credits": pkg(pkg(tagged("CPM"), pkg(), tagged("SKT")), pkg(tagged("CPM"))),
    "targets": pkg(rtp([(1, 0, 5, 10, 0, 8, 8), (2, 0, 3, 20, 0, 8, 8), (3, 0, 5, 30, 0, 8, 8)]), tagged("SKT")),
    "textures": pkg(uiid([(-1, -1)], [(1, 2, 30, 40, 0), (5, 6, 7, 8, 600)])),
    "styled_credits": pkg(magic_file("OVS", "style_file/one"),
                          pkg(tagged("CPM"), pkg(tagged("OVF")), magic_file("OVT", "text_table/one"))),
    "subsets": pkg(tagged("UITX", struct.pack("<IIII", 0, 20, 0, 20)), pkg(pkg(bytes([1]) + b"abcd"))),
}

out = os.path.join(HERE, "seeds", "ui_package")
os.makedirs(out, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def credits_record(lines, ids, timing=(40, 2, 1, 1, 1, 4, 16)):
    """An end-credits layout record: tag, counts, timing, lines (first, count, four flags), ids."""
    b = b"CPM\0" + struct.pack("<ii", len(ids), len(lines)) + struct.pack("<7i", *timing)
    for first, count, flags in lines:
        b += struct.pack("<ii", first, count) + bytes(flags)
    return b + b"".join(struct.pack("<i", i) for i in ids)


CREDITS = {
    "lines": credits_record([(0, 1, (1, 1, 1, 1)), (1, 1, (0, 1, 1, 1)), (2, 2, (1, 0, 0, 0)), (4, 0, (1, 1, 1, 1))],
                            [0, 1, 2, 9, 3]),
    "zero_times": credits_record([(0, 1, (1, 1, 1, 1))], [0], (40, 0, 0, 0, 1, 4, 16)),
    "long": credits_record([(i, 1, (1, 1, 1, 1)) for i in range(16)], list(range(16)), (60, 1, 0, 1, 0, 4, 16)),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "end_credits")
os.makedirs(out, exist_ok=True)
for name, data in CREDITS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
