#!/usr/bin/env python3
# Writes the seed files of fuzz_hud_layout and fuzz_hud_glyphs (the shapes of the tests' blocks).
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def u32(v): return struct.pack('<I', v & 0xffffffff)
def f32(v): return struct.pack('<f', v)


def lines(pts, colour=0x11223344):
    b = u32(1) + u32(colour) + u32(1) + u32(0) + u32(len(pts))
    for x, y in pts:
        b += f32(x) + f32(y)
    return b


def sprite():
    return (u32(3) + u32(0xffffffff) + u32(1) + u32(0) + u32(0) + struct.pack('<4h', 0, 0, 16, 16) + f32(100) +
            f32(50) + f32(16) + f32(16) + f32(1) + f32(1) + f32(0) + u32(4))


def text(i): return u32(4) + u32(0xff00ff00) + u32(1) + u32(0) + f32(10) + f32(10) + u32(i)


def ring():
    return (u32(5) + u32(0xffffffff) + u32(1) + u32(0) + f32(100) + f32(100) + f32(40) + f32(4) + f32(0) + f32(270) +
            f32(0.5))


def poly():
    b = u32(2) + u32(0xffffffff) + u32(1) + u32(0) + u32(1) + u32(3)
    for x, y in [(0, 0), (5, 0), (0, 5)]:
        b += f32(x) + f32(y)
    return b


def record(variants):
    b = bytearray(u32(6) + u32(len(variants)) + b'\0' * 12 * len(variants))
    for v, (lang, items) in enumerate(variants):
        at = len(b)
        b[8 + 12 * v:8 + 12 * v + 2] = lang.encode()[:2].ljust(2, b'\0')
        b[8 + 12 * v + 4:8 + 12 * v + 8] = u32(at)
        b += u32(len(items)) + b'\0' * 8 * len(items)
        for i, it in enumerate(items):
            b[at + 4 + 8 * i:at + 8 + 8 * i] = u32(len(b) - at)
            b += it
    return bytes(b)


def hud(entries):
    b = bytearray(b'HUD ' + u32(len(entries)) + b'\0' * 12 * len(entries))
    for e, (n, rec) in enumerate(entries):
        b[8 + 12 * e:12 + 12 * e] = u32(n)
        b[12 + 12 * e:16 + 12 * e] = u32(len(b))
        b += rec
    return bytes(b)


def hsm(entries):
    b = b'HSM ' + u32(len(entries))
    for s, i in entries:
        b += u32(s) + u32(i)
    return b


layout = {
    'all_kinds': b'\x00' + hud([(1, record([('EN', [lines([(0, 0), (1, 1), (2, 0)]), poly(), sprite(), text(7),
                                                     ring()])]))]),
    'two_variants': b'\x01' + hud([(10, record([('EN', [text(1)]), ('FR', [text(2), sprite()])])),
                                   (600, record([('EN', [text(3)])]))]),
    'find_item': b'\x00' + hud([(3, record([('EN', [lines([(0, 0), (1, 1)]), sprite(), text(5), sprite()])])),
                                (7, record([('JA', [ring()])]))]),
    'string_map': b'\x04' + hsm([(3, 0xA), (300, 0xB), (3, 0xC)]),
    'short': b'\x00HUD \x01',
}
glyphs = {
    'half': f32(0.1) + b'\x03' + 'abcdef'.encode('utf-16-le'),
    'second_half': f32(0.7) + b'\x0c' + 'xy'.encode('utf-16-le'),
    'empty': f32(0.0) + b'\x00',
}


def player(name, team=0, sub=0, skill=-1, call=0, index=-1):
    # The player record: five words, two status bytes (padded), four words, six colour words, 28
    # colour bytes, the 32-byte name, call-sign number and index, squad word, skill id.
    b = u32(1) + u32(0) + u32(0) + u32(team) + u32(0) + b'\x00' * 4 + u32(0) * 4 + u32(0) * 6 + b'\x00' * 28
    b += (name + b'\x00' * 32)[:32]
    return b + u32(call) + u32(index) + u32(sub) + u32(skill)


def online_input(records, room_name, control):
    items = records + [room_name, control]
    return b''.join(struct.pack('<H', len(i)) for i in items) + b''.join(items)


online = {
    'squad_and_rank': online_input([player(b'Own'), player(b'Kite'), player(b'Bee', skill=3), player(b'Rival', 0x20000000)],
                                   b'Joiner', bytes([2, 5, 1, 10, 5, 30, 0, 9, 8, 9, 14, 0, 3, 170, 110])),
    'bad_names': online_input([player(b'x\xc3(y'), player(b'z' * 32), player(b'%s%n', skill=0x7fffffff),
                               player(b'\xf0\x9f\x98', call=5, index=40)],
                              b'\xff' * 40, bytes([1, 6, 3, 0, 0, 0, 0, 200, 255, 7, 12, 1, 19, 40, 250])),
}
for folder, seeds in (('hud_layout', layout), ('hud_glyphs', glyphs), ('hud_online', online)):
    os.makedirs(os.path.join(here, 'seeds', folder), exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(here, 'seeds', folder, name), 'wb') as f:
            f.write(data)
