#!/usr/bin/env python3
"""The press-start screen's frame read by its features: the movie's dark blue field, its orange
band across the whole width, and below the band the pale prompt bar with dark text in it. A frame
the movie did not draw (black, or the device's untouched buffer) fails every part.
  title_frame_pixels.py <frame.png>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402


def main():
    width, height, rows = read_png(sys.argv[1])
    def kind(p):
        r, g, b = p
        if r > 150 and 80 < g < 170 and b < 90:
            return "orange"
        if r > 200 and g > 200 and b > 200:
            return "pale"
        if b > r + 10 and b > g and r < 60 and g < 60 and b < 110:
            return "field"
        return "other"
    counts = {"orange": 0, "pale": 0, "field": 0, "other": 0}
    band_rows = []
    for y in range(height):
        row = rows[y]
        kinds = [kind(row[x * 3:x * 3 + 3]) for x in range(0, width, 4)]
        for k in kinds:
            counts[k] += 1
        if kinds.count("orange") == len(kinds):
            band_rows.append(y)
    total = sum(counts.values())
    fail = 0
    def check(what, ok, got):
        nonlocal fail
        print(("ok: " if ok else "FAILED: ") + what + " (" + got + ")")
        fail |= not ok
    check("the dark blue field fills most of the frame", counts["field"] > total // 2,
          "%d of %d samples" % (counts["field"], total))
    check("an orange band crosses the whole width", len(band_rows) >= height // 10,
          "%d full rows" % len(band_rows))
    bottom = band_rows[-1] if band_rows else height
    # The prompt bar: pale samples below the band, with the text's dark samples between them.
    bar = [(x, y) for y in range(bottom + 1, height) for x in range(0, width, 2)
           if kind(rows[y][x * 3:x * 3 + 3]) == "pale"]
    check("the prompt bar shows below the band", len(bar) >= 1000, "%d pale samples" % len(bar))
    if bar:
        x0, x1 = min(p[0] for p in bar), max(p[0] for p in bar)
        y0, y1 = min(p[1] for p in bar), max(p[1] for p in bar)
        text = sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                   if max(rows[y][x * 3:x * 3 + 3]) < 120)
        check("the prompt's text is drawn in its bar", text >= 100, "%d dark pixels" % text)
    sys.exit(1 if fail else 0)


main()
