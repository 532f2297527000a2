#!/usr/bin/env python3
"""Reads the strike's frames (strike_frames.sh) by what they must show, not byte for byte:
  start.png   the take-off roll: the runway's asphalt (a dark, unsaturated grey) fills the middle
              of the lower part of the frame, below the sky (the bluish pixels of the upper part);
              the hangars' light walls stand above the runway, on its side of the horizon;
              the bombers' hull pixels (the enemy model's colour key) within 8 pixels of where
              their model draws project with the frame's own camera (the call log); the
              helicopter hovering ahead (its hull, of the same model, centred within 8 pixels of
              its draw, which lies where its place of the mission log projects by the scene's
              view) and the ground vehicle standing on the grass west of the runway (its grey box within 8
              pixels of where its place projects);
  explosion.png the first frame after the column's vehicle is destroyed: the explosion's
              bright orange pixels centred within 12 pixels of where the vehicle (its centre,
              2 m above its place) projects by the scene's view and projection of the world
              (the motion blur's, in the call log);
  fade_NN.png the frames from the clear to the end: the first shows the scene, the brightness
              falls from frame to frame through at least one frame between, down to a quarter
              of the scene's level or less (the clear's fade to black; the frames are every 20th
              present, so the black itself may fall between two).
  strike_frames_pixels.py <folder> <call log>"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402
from frame_features_pixels import (ENEMY_VERTICES, draw_constants, frame_calls, hull_red, orange,  # noqa: E402
                                   present_of, project_model, project_world)

# The column's lead vehicle: its centre (the copy's place, strike_frames.sh, and the model's
# centre height, strike_models.txt).
VEHICLE = (400.0, 2.0, 5000.0)

# The copy's helicopter and the ground vehicle west of the runway (strike_frames.sh): their objects.
HELI_OBJ = 5
GROUND_UNIT = 10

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


def vehicle_grey(r, g, b):
    """The ground vehicle's box in the haze of the horizon: an unsaturated grey (its channels within
    30 of each other), not dark, unlike the green grass and the blue sky around it."""
    return max(r, g, b) >= 80 and max(r, g, b) - min(r, g, b) <= 30


def brightness(rows, width, height):
    return sum(sum(r) for r in rows) / (width * height * 3.0)


def centre(points):
    return sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points)


def places(folder, frame):
    """Where the log puts the helicopter (its npc line of the frame) and the ground vehicle (its
    appearance): two (x, y, z), None for one not found."""
    heli = vehicle = None
    for line in open(os.path.join(folder, "run.log"), errors="replace"):
        f = line.split()
        if line.startswith("npc: frame %d obj %d pos " % (frame, HELI_OBJ)):
            heli = tuple(float(v) for v in f[6:9])
        elif line.startswith("event: frame ") and f[3:5] == ["appeared", "obj"] and f[6:9] == ["ground", "unit", str(GROUND_UNIT)]:
            vehicle = tuple(float(v) for v in f[-3:])
    return heli, vehicle


def helicopter_and_vehicle(folder, calls, heli, vehicle):
    """The helicopter's hull where its draw projects, and the ground vehicle's grey box where its
    place projects; the helicopter's draw (projection) for the bombers' check to leave out."""
    width, height, rows = read_png(os.path.join(folder, "start.png"))
    scene = draw_constants(calls, "D3DPERF_BeginEvent 0x00000000 FinalScene")
    if heli is None or vehicle is None or not scene or any(k not in scene[0] for k in range(96, 100)):
        check("the start frame's log holds the helicopter's and the vehicle's places and the scene's view", False,
              "%s %s %d" % (heli, vehicle, len(scene)))
        return None
    hx, hy, hw = project_world(scene[0], heli, width, height)
    draws = [project_model(c, width, height) for c in draw_constants(calls, ENEMY_VERTICES)]
    mine = [(x, y) for x, y, w in draws if 0 < w < 5000 and abs(x - hx) <= 6 and abs(y - hy) <= 6]
    check("the helicopter is drawn where its place projects", hw > 0 and len(mine) == 1 and 0 <= hx < width and 0 <= hy < height,
          "(%.1f, %.1f) w %.1f, %d draws there" % (hx, hy, hw, len(mine)))
    if len(mine) != 1:
        return (hx, hy)
    x, y = mine[0]
    on = [(a, b) for a, b in hull_red(rows, width, height) if abs(a - x) <= 12 and abs(b - y) <= 12]
    cx, cy = centre(on) if on else (-1.0, -1.0)
    d = ((cx - x) ** 2 + (cy - y) ** 2) ** 0.5
    check("the helicopter's %d hull pixels centre within 8 pixels of its draw" % len(on), len(on) >= 3 and d <= 8,
          "(%.1f, %.1f), %.1f pixels from (%.1f, %.1f)" % (cx, cy, d, x, y))
    vx, vy, vw = project_world(scene[0], (vehicle[0], vehicle[1] + 2.0, vehicle[2]), width, height)
    box = [(a, b) for a, b, r, g, bl in pixels(rows, width, max(0, int(vx) - 14), min(width, int(vx) + 15),
                                                max(0, int(vy) - 14), min(height, int(vy) + 15)) if vehicle_grey(r, g, bl)]
    bx, by = centre(box) if box else (-1.0, -1.0)
    d = ((bx - vx) ** 2 + (by - vy) ** 2) ** 0.5
    check("the ground vehicle's %d grey pixels centre within 8 pixels of where it projects" % len(box),
          vw > 0 and len(box) >= 6 and d <= 8, "(%.1f, %.1f), %.1f pixels from (%.1f, %.1f)" % (bx, by, d, vx, vy))
    return (x, y)


def bombers(folder, calls, heli_draw):
    """The bomber flight's pixels where its two model draws project (the fighters and
    helicopters of the same model, tens of kilometres off, and the helicopter hovering ahead are
    left out)."""
    width, height, rows = read_png(os.path.join(folder, "start.png"))
    draws = [project_model(c, width, height) for c in draw_constants(calls, ENEMY_VERTICES)]
    near = [(x, y) for x, y, w in draws if 0 < w < 5000 and
            not (heli_draw and abs(x - heli_draw[0]) <= 6 and abs(y - heli_draw[1]) <= 6)]
    check("the bombers' two models are drawn in the start frame", len(near) == 2, "%d" % len(near))
    red = hull_red(rows, width, height)
    for x, y in near:
        on = [(a, b) for a, b in red if abs(a - x) <= 12 and abs(b - y) <= 12]
        if len(on) < 3:
            check("a bomber's hull shows where it projects", False,
                  "%d hull pixels near its projection (%.1f, %.1f), %d in the frame" % (len(on), x, y, len(red)))
            continue
        cx, cy = centre(on)
        d = ((cx - x) ** 2 + (cy - y) ** 2) ** 0.5
        check("a bomber's %d hull pixels centre within 8 pixels of its projection" % len(on), d <= 8,
              "(%.1f, %.1f), %.1f pixels from (%.1f, %.1f)" % (cx, cy, d, x, y))


def explosion(folder, calls):
    width, height, rows = read_png(os.path.join(folder, "explosion.png"))
    scene = draw_constants(calls, "D3DPERF_BeginEvent 0x00000000 FinalScene")
    if not scene or any(k not in scene[0] for k in range(96, 100)):
        check("the explosion frame's call log holds the scene's view and projection", False)
        return
    x, y, w = project_world(scene[0], VEHICLE, width, height)
    fire = orange(rows, width, height)
    # The ground in front hides the fireball's lower part (the effect layer is drawn against the
    # scene's depth): about 35 of its pixels show, where the take-off frame has none.
    if len(fire) < 30:
        check("the vehicle's explosion shows", False, "%d orange pixels, the vehicle projects at (%.1f, %.1f)" % (len(fire), x, y))
        return
    cx, cy = centre(fire)
    d = ((cx - x) ** 2 + (cy - y) ** 2) ** 0.5
    check("the explosion's %d pixels centre within 12 pixels of the vehicle's projection" % len(fire),
          w > 0 and d <= 12, "(%.1f, %.1f), %.1f pixels from (%.1f, %.1f)" % (cx, cy, d, x, y))


def main(folder, log):
    calls = frame_calls(log, {present_of(folder, "start"), present_of(folder, "explosion")})
    heli, vehicle = places(folder, 180)
    start_calls = calls.get(present_of(folder, "start"), [])
    heli_draw = helicopter_and_vehicle(folder, start_calls, heli, vehicle)
    bombers(folder, start_calls, heli_draw)
    explosion(folder, calls.get(present_of(folder, "explosion"), []))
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
    sys.exit(main(sys.argv[1], sys.argv[2]))
