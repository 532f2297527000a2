#!/usr/bin/env python3
"""Reads a first-flight frame (8-bit RGB PNG) and checks the HUD's readouts: the speed and
altitude numbers drawn inside their frames, centred on the frames' anchors, nothing lit
elsewhere in the band of the frames, and no black pixel anywhere.
  hud_text_pixels.py <frame.png>"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("FAILED: %s is not a PNG file" % path)
    at, idat, width, height = 8, b"", 0, 0
    while at + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                sys.exit("FAILED: %s is not 8-bit RGB" % path)
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    # Each filter undone in a loop of its own: the left pixel (a), the one above (b) and above
    # left (c) count 0 outside the row.
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(3, stride):
                line[i] = (line[i] + line[i - 3]) & 255
        elif f == 2:
            line = bytearray((v + b) & 255 for v, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                line[i] = (line[i] + ((line[i - 3] if i >= 3 else 0) + prev[i]) // 2) & 255
        elif f == 4:
            # Without a left pixel the predictor is the one above.
            for i in range(min(3, stride)):
                line[i] = (line[i] + prev[i]) & 255
            for i in range(3, stride):
                a, b, c = line[i - 3], prev[i], prev[i - 3]
                # The distances of a + b - c to a, b and c.
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - c - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def lit(rows, x, y):
    r, g, b = rows[y][3 * x:3 * x + 3]
    return g > 128 and g > r + 40 and g > b + 40


def main():
    width, height, rows = read_png(sys.argv[1])
    sx, sy = width / 1280.0, height / 720.0
    fail = 0
    # The frames (120 x 28 on the 1280 x 720 layout) around the anchors, and their insides.
    boxes = {"speed": 400, "altitude": 880}
    for name, ax in boxes.items():
        cx, cy = ax * sx, 360 * sy
        x0, x1 = int(cx - 60 * sx) + 3, int(cx + 60 * sx) - 3
        y0, y1 = int(cy - 14 * sy) + 3, int(cy + 14 * sy) - 3
        pts = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if lit(rows, x, y)]
        if len(pts) < 40:
            print("FAILED: the %s readout shows %d lit pixels inside its frame" % (name, len(pts)))
            fail = 1
            continue
        mx = (min(p[0] for p in pts) + max(p[0] for p in pts)) / 2.0
        my = (min(p[1] for p in pts) + max(p[1] for p in pts)) / 2.0
        # A right-aligned four-digit number: its middle right of the anchor, at the anchor's height.
        if abs(my - cy) > 6 * sy or not (cx - 30 * sx <= mx <= cx + 30 * sx):
            print("FAILED: the %s readout's glyphs centre on (%.0f, %.0f), the frame on (%.0f, %.0f)" %
                  (name, mx, my, cx, cy))
            fail = 1
        else:
            print("ok: the %s readout: %d lit pixels, centred on (%.0f, %.0f) in its frame at (%.0f, %.0f)" %
                  (name, len(pts), mx, my, cx, cy))
    # The band of the frames outside them and the marker: nothing lit.
    stray = 0
    by0, by1 = int(300 * sy), int(420 * sy)
    for y in range(by0, by1):
        for x in range(width):
            vx, vy = x / sx, y / sy
            if any(abs(vx - ax) <= 62 and abs(vy - 360) <= 16 for ax in boxes.values()):
                continue
            if abs(vx - 640) <= 14 and abs(vy - 360) <= 14:
                continue
            stray += lit(rows, x, y)
    if stray:
        print("FAILED: %d lit pixels in the frames' band outside the frames and the marker" % stray)
        fail = 1
    else:
        print("ok: nothing lit in the frames' band outside the frames and the marker")
    # Nothing the HUD draws is black: a black pixel is a sprite drawn from an empty texture.
    black = [(x, y) for y in range(height) for x in range(width) if max(rows[y][3 * x:3 * x + 3]) < 8]
    if black:
        xs, ys = [p[0] for p in black], [p[1] for p in black]
        print("FAILED: %d black pixels, within (%d, %d)-(%d, %d)" % (len(black), min(xs), min(ys), max(xs), max(ys)))
        fail = 1
    else:
        print("ok: no black pixel")
    return fail


if __name__ == "__main__":
    sys.exit(main())
