#!/usr/bin/env python3
"""Reads a first-flight frame (8-bit RGB PNG) and checks that it shows the scene: the sky dome
covers the frame above the horizon (its most common colour there is the demo sky's blue, not the
clear colour 0x3A3F4F), the sky is brighter toward the horizon than at the top, nothing above the
horizon is black and less than a tenth of the frame is.
  post_frame_pixels.py <frame.png>"""
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402

SKY = (0x3A, 0x3F, 0x4F)


def main():
    width, height, rows = read_png(sys.argv[1])
    fail = 0
    # Above the horizon: the upper two fifths of the level flight's frame.
    top = int(height * 0.4)
    counts = collections.Counter()
    black = 0
    for y in range(top):
        row = rows[y]
        for x in range(width):
            rgb = tuple(row[3 * x:3 * x + 3])
            counts[rgb] += 1
            black += max(rgb) < 8
    sky, n = counts.most_common(1)[0]
    clear = all(abs(a - b) <= 3 for a, b in zip(sky, SKY))
    if not clear and sky[2] > sky[0] + 40 and sky[2] > 100:
        print("ok: above the horizon the sky's blue %s (%d of %d pixels)" % (sky, n, top * width))
    else:
        print("FAILED: above the horizon %s on %d of %d pixels, not the sky dome's blue" % (sky, n, top * width))
        fail = 1
    if black == 0:
        print("ok: nothing above the horizon is black")
    else:
        print("FAILED: %d black pixels above the horizon" % black)
        fail = 1
    def brightness(y):
        return sum(rows[y][3 * (width // 2) + k] for k in range(3))
    dark = sum(1 for y in range(height) for x in range(width) if max(rows[y][3 * x:3 * x + 3]) < 8)
    if dark * 10 < width * height:
        print("ok: %d of %d pixels black" % (dark, width * height))
    else:
        print("FAILED: %d of %d pixels black" % (dark, width * height))
        fail = 1
    low = max(brightness(y) for y in range(height // 2))
    if low > brightness(0) + 30:
        print("ok: the sky brightens toward the horizon (%d at the top, %d at its brightest)" % (brightness(0), low))
    else:
        print("FAILED: the sky does not brighten toward the horizon (%d at the top, %d at its brightest)" %
              (brightness(0), low))
        fail = 1
    return fail


if __name__ == "__main__":
    sys.exit(main())
