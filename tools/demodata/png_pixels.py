#!/usr/bin/env python3
"""png_pixels.py <frame.png> X,Y... | X0,Y0-X1,Y1@R,G,B...: for each X,Y prints "R G B" of the pixel of an
8-bit RGB PNG file; for each box (X1 and Y1 excluded) the bounding box "x0 y0 x1 y1" (inclusive) of its pixels
of that colour, or "none"; one a line."""
import struct
import sys
import zlib


def load(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('png_pixels: %s is not a PNG file' % path)
    at, idat, width, height = 8, b'', 0, 0
    while at + 8 <= len(data):
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        at += 12 + size
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour != 2:
                sys.exit('png_pixels: %s is not 8-bit RGB' % path)
        elif kind == b'IDAT':
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a, b, c = (row[x - 3] if x >= 3 else 0), prev[x], (prev[x - 3] if x >= 3 else 0)
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    return width, height, rows


def main():
    width, height, rows = load(sys.argv[1])
    for point in sys.argv[2:]:
        if '@' in point:
            box, colour = point.split('@')
            x0, y0, x1, y1 = (int(v) for v in box.replace('-', ',').split(','))
            want = bytearray(int(v) for v in colour.split(','))
            if not (0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height):
                sys.exit('png_pixels: %s lies outside %dx%d' % (box, width, height))
            hits = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if rows[y][3 * x:3 * x + 3] == want]
            if hits:
                print(min(h[0] for h in hits), min(h[1] for h in hits), max(h[0] for h in hits), max(h[1] for h in hits))
            else:
                print('none')
            continue
        x, y = (int(v) for v in point.split(','))
        if not (0 <= x < width and 0 <= y < height):
            sys.exit('png_pixels: %s lies outside %dx%d' % (point, width, height))
        print(*rows[y][3 * x:3 * x + 3])


main()
