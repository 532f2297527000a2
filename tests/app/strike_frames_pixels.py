#!/usr/bin/env python3
"""Reads the strike's frames (strike_frames.sh) by what they must show, not byte for byte:
  start.png   the take-off roll: the runway's asphalt (a dark, unsaturated grey) fills the middle
              of the lower part of the frame, below the sky (the bluish pixels of the upper part);
              the hangars' light walls stand above the runway, on its side of the horizon;
  fade_NN.png the frames from the clear to the end: the first shows the scene, the brightness
              falls from frame to frame through at least one frame between, down to a quarter
              of the scene's level or less (the clear's fade to black; the frames are every 20th
              present, so the black itself may fall between two).
  strike_frames_pixels.py <folder>"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402

failed = False


def check(name, ok, detail=""):
    global failed
    print(("ok: " if ok else "FAILED: ") + name + ("" if ok else " (%s)" % detail))
    failed = failed or not ok


def pixels(rows, width, x0, x1, y0, y1):
    for y in range(y0, y1):
        r = rows[y]
        for x in range(x0, x1):
            yield x, y, r[3 * x], r[3 * x + 1], r[3 * x + 2]


def asphalt(r, g, b):
    return max(r, g, b) - min(r, g, b) < 16 and 30 < (r + g + b) / 3 < 110


def sky(r, g, b):
    return b > r + 40 and b > g + 20


def walls(r, g, b):
    """The hangars' lit walls: a light warm grey, redder than blue (the aircraft's hull is bluer)."""
    return 140 < r < 215 and abs(r - g) < 10 and 3 <= r - b <= 30


def brightness(rows, width, height):
    return sum(sum(r) for r in rows) / (width * height * 3.0)


def main(folder):
    width, height, rows = read_png(os.path.join(folder, "start.png"))
    # The middle third of the columns, clear of the aircraft's light grey.
    x0, x1 = width // 3, 2 * width // 3
    low = [(y, asphalt(r, g, b)) for _, y, r, g, b in pixels(rows, width, x0, x1, height * 11 // 20, height * 19 // 20)]
    share = sum(1 for _, a in low if a) / float(len(low))
    check("the runway's asphalt fills the lower middle of the start frame", share > 0.4, "%.2f" % share)
    top = [sky(r, g, b) for _, _, r, g, b in pixels(rows, width, 0, width, 0, height * 2 // 5)]
    sky_share = sum(top) / float(len(top))
    check("the sky fills the upper part", sky_share > 0.8, "%.2f" % sky_share)
    # The horizon: the lowest row at least half of whose pixels are the sky's.
    horizon = max((y for y in range(height) if sum(sky(rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2])
                                                  for x in range(width)) * 2 >= width), default=0)
    runway_rows = [y for _, y, r, g, b in pixels(rows, width, x0, x1, 0, height) if asphalt(r, g, b)]
    below = sum(1 for y in runway_rows if y > horizon) / float(len(runway_rows) or 1)
    check("the runway lies below the horizon", below > 0.95, "horizon row %d, %.2f below" % (horizon, below))
    # The hangars stand on the ground near the horizon, above the aircraft.
    wall = [(x, y) for x, y, r, g, b in pixels(rows, width, 0, width, 0, min(height, horizon + 60)) if walls(r, g, b)]
    check("the hangars' walls show beside the runway at the horizon", len(wall) > 300, "%d pixels, horizon row %d" % (len(wall), horizon))
    if wall:
        mean_y = sum(y for _, y in wall) / float(len(wall))
        check("the hangars sit on the ground, just below the horizon", horizon - 10 < mean_y < horizon + 60,
              "mean row %.0f, horizon %d" % (mean_y, horizon))

    fades = sorted(glob.glob(os.path.join(folder, "fade_*.png")))
    levels = []
    for f in fades:
        w, h, r = read_png(f)
        levels.append(brightness(r, w, h))
    print("fade levels: " + " ".join("%.1f" % v for v in levels))
    check("frames from the clear to the end were kept", len(levels) >= 3, "%d" % len(levels))
    if len(levels) >= 3:
        check("the first shows the scene", levels[0] > 40, "%.1f" % levels[0])
        scene = max(levels)
        # The darkening from the brightest frame to the darkest before the next mode shows
        # something (frames are written every 20th present, so the black itself may fall between
        # two of them).
        peak = levels.index(scene)
        start = next((i for i in range(peak + 1, len(levels)) if levels[i] < scene - 10), None)
        check("the screen darkens after the clear", start is not None, " ".join("%.1f" % v for v in levels))
        if start is not None:
            end = start
            while end + 1 < len(levels) and levels[end + 1] <= levels[end] + 1:
                end += 1
            fading = levels[peak:end + 1]
            check("it fades to black: the darkest frame at most a quarter of the scene's level",
                  fading[-1] <= scene / 4.0 and fading[-1] < 25, " ".join("%.1f" % v for v in levels))
            check("through frames between", any(scene / 4.0 < v < scene - 10 for v in fading[1:-1]),
                  " ".join("%.1f" % v for v in fading))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
