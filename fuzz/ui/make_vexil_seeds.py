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


def font_file(priority, fonts, first_zero=False):
    """An "OVF" file as the font tests build it: fonts is [(name, [(code, break class, kerning)])]."""
    head = b"OVF\x00" + struct.pack("<II", 0, priority) + bytes([0, 0, 0xFF, len(fonts)])
    offsets = bytearray(4 * len(fonts))
    body = bytearray()
    base = len(head) + len(offsets)
    for f, (name, glyphs) in enumerate(fonts):
        glyphs = sorted(glyphs, key=lambda g: (g[0] & 0xFF, g[0] >> 8))
        record_at = base + len(body)
        if not (first_zero and f == 0):
            struct.pack_into("<I", offsets, 4 * f, record_at)
        buckets = [[0, 0] for _ in range(256)]
        table, pairs = bytearray(), []
        for i, (code, klass, kerning) in enumerate(glyphs):
            b = buckets[code & 0xFF]
            if b[1] == 0:
                b[0] = i
            b[1] += 1
            first = len(pairs)
            for prev, adj in sorted(kerning):
                pairs.append(struct.pack(">HH", prev, code) + struct.pack("<h", adj))
            table += struct.pack("<HHHhhhBBBBHHi", 0, 0, 0, 0, 0, 640, 8, 12, code >> 8, code & 0xFF, first,
                                 len(kerning), klass)
        if pairs:
            pairs.append(b"\xff\xff\xff\xff\x00\x00")
        glyph_at = record_at + 1076
        kern_at = glyph_at + len(table)
        record = name.encode().ljust(32, b"\x00") + struct.pack("<h4xhHHII", 768, 1024, len(glyphs), len(pairs),
                                                                kern_at, glyph_at)
        record += b"".join(struct.pack("<HH", *b) for b in buckets)
        body += record + table + b"".join(pairs)
    return head + bytes(offsets) + bytes(body)


font_seeds = {
    "main": font_file(5, [("Main", [(0x41, 12, []), (0x56, 12, [(0x41, -128)]), (0x3F, 6, []), (0x20, 28, []),
                                    (0x3042, 13, [])])]),
    "two": font_file(1, [("Main", [(0x42, 12, [])]), ("Other", [(0x0A, 26, []), (0x0D, 25, [])])]),
    "first_zero": font_file(0, [("A", [(0x61, 12, [])]), ("B", [(0x62, 12, [])])], first_zero=True),
}
folder = os.path.join(here, "seeds", "font_file")
os.makedirs(folder, exist_ok=True)
for name, content in font_seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def style_file(entries):
    """An "OVS" file as the style tests build it: entries is [(name, region, x, font number)]."""
    names = []
    for e in entries:
        if e[0] not in names:
            names.append(e[0])
    n = len(entries)
    u_entries = 40
    u_values = u_entries + 12 * n
    u_names = u_values + 44 * n
    u_fonts = u_names + 32 * len(names)
    b = b"OVS\x00" + bytes(12) + struct.pack("<4H4I", n, n, len(names), 2, u_entries, u_values, u_names, u_fonts)
    for i, (name, region, x, font) in enumerate(entries):
        b += struct.pack("<I", names.index(name)) + region.encode().ljust(4, b"\x00") + struct.pack("<I", i)
    for name, region, x, font in entries:
        b += struct.pack("<iIiiiibbbBiiiBbxx", font, 0xFFFFFFFF, x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0)
    for name in names:
        b += name.encode().ljust(32, b"\x00")
    for font in ("Font0", "Font1"):
        b += font.encode().ljust(32, b"\x00")
    return b


style_seeds = {
    "languages": style_file([("Title", "US", 10, 1), ("Title", "JP", 20, 0), ("Title", "FR", 30, 0),
                             ("Body", "US", 40, 0)]),
    "one": style_file([("A", "US", 1, 0)]),
}
folder = os.path.join(here, "seeds", "style_file")
os.makedirs(folder, exist_ok=True)
for name, content in style_seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def name_hash(label, limit=64):
    """The name hash of a label: the most-significant-bit-first CRC of up to 64 bytes."""
    data = label.encode()[:limit]
    if not data:
        return 0
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return ~crc & 0xFFFFFFFF


def text_table(priority, languages, entries):
    """An "OVT" file: entries is [(label, [text per language or None])]."""
    head = bytearray(36)
    head[0:4] = b"OVT\x00"
    struct.pack_into("<I", head, 8, priority)
    head[13] = len(languages)
    struct.pack_into("<II", head, 16, len(entries), len(entries))
    b = bytearray(head)
    struct.pack_into("<I", b, 24, len(b))
    for i, lang in enumerate(languages):
        b += lang.encode() + bytes([0, i])
    label_at = []
    for label, _ in entries:
        label_at.append(len(b))
        b += label.encode() + b"\x00"
    while len(b) % 4:
        b += b"\x00"
    u_entries = len(b)
    struct.pack_into("<I", b, 28, u_entries)
    b += bytes(4 * len(entries))
    u_index = len(b)
    struct.pack_into("<I", b, 32, u_index)
    b += bytes(12 * len(entries))
    index = sorted((name_hash(label), i) for i, (label, _) in enumerate(entries))
    for k, (key, i) in enumerate(index):
        struct.pack_into("<IIi", b, u_index + 12 * k, key, label_at[i], i)
    for i, (label, texts) in enumerate(entries):
        struct.pack_into("<I", b, u_entries + 4 * i, len(b))
        at = len(b)
        b += bytes(4 + 4 * len(languages))
        struct.pack_into("<I", b, at, label_at[i])
        for c, text in enumerate(texts):
            if text is None:
                continue
            struct.pack_into("<I", b, at + 4 + 4 * c, len(b))
            b += text.encode("utf-16-le") + b"\x00\x00"
    return bytes(b)


text_seeds = {
    "two_languages": text_table(3, ["US", "JP"], [("TITLE", ["Title", "Taitoru"]), ("QUIT", ["Quit", None])]),
    "one": text_table(0, ["US"], [("A", ["a"])]),
}
folder = os.path.join(here, "seeds", "text_table")
os.makedirs(folder, exist_ok=True)
for name, content in text_seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def layout_seed(font, values, text):
    """A font file with its 16-bit length, 44 style value bytes and a UTF-16 text."""
    return struct.pack("<H", len(font)) + font + values + text.encode("utf-16-le")


def style_values(colour=0xFFFFFFFF, x=0, y=0, width=0, height=0, anchor=0, halign=0, valign=0, wrap=0,
                 letter=0, line=0, outline=0, reveal=0, speed=0):
    return struct.pack("<iIiiiibbbBiiiBbxx", 0, colour, x, y, width, height, anchor, halign, valign, wrap, letter,
                       line, outline, reveal, speed)


layout_seeds = {
    "wrapped": layout_seed(font_seeds["main"], style_values(width=30, height=40, anchor=4, halign=3, wrap=1, line=2),
                           "AV A\u3042 ?AA\uE010A A\uE011 A\nA"),
    "revealed": layout_seed(font_seeds["main"], style_values(x=20, y=10, width=100, halign=1, reveal=2, speed=5,
                                                             outline=1), "AVAVA \uF511A\uE102 A"),
    "in_order": layout_seed(font_seeds["two"], style_values(reveal=1, speed=20, letter=2), "BBB\rB\nB"),
}
folder = os.path.join(here, "seeds", "text_layout")
os.makedirs(folder, exist_ok=True)
for name, content in layout_seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)
