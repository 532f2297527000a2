#!/usr/bin/env python3
"""Reads a first-flight frame (8-bit RGB PNG) and checks that it shows the scene: its most common
colour, the background, is the demo sky's clear colour (0x3A3F4F, within a few steps) and covers
most of the frame, and less than a tenth of the frame is black.
  post_frame_pixels.py <frame.png>"""
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402

SKY = (0x3A, 0x3F, 0x4F)


def main():
    width, height, rows = read_png(sys.argv[1])
    counts = collections.Counter()
    for y in range(height):
        row = rows[y]
        for x in range(width):
            counts[tuple(row[3 * x:3 * x + 3])] += 1
    total = width * height
    background, n = counts.most_common(1)[0]
    black = sum(c for rgb, c in counts.items() if max(rgb) < 8)
    fail = 0
    if all(abs(a - b) <= 3 for a, b in zip(background, SKY)) and n * 2 > total:
        print("ok: the background is the sky's clear colour %s on %d of %d pixels" % (background, n, total))
    else:
        print("FAILED: the background is %s on %d of %d pixels, not the sky's %s" % (background, n, total, SKY))
        fail = 1
    if black * 10 < total:
        print("ok: %d of %d pixels black" % (black, total))
    else:
        print("FAILED: %d of %d pixels black" % (black, total))
        fail = 1
    return fail


if __name__ == "__main__":
    sys.exit(main())
