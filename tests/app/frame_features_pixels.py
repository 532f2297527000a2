#!/usr/bin/env python3
"""Reads the frames of the first fight's frame run (frame_features.sh) by what they must show,
not byte for byte:
  level.png  level flight: the sky above the horizon brighter than the ground below it; in
             every column the sky above the horizon line and the ground or the sea below it to
             within 3 rows (no edge of the world under the horizon); the
             enemy's pixels (its hull's colour key, a saturated red: the image of the mission's
             texture package, which the mission's models share) centred within 8 pixels of
             the enemy's position projected with the frame's own camera (the view, the
             projection and the enemy's model matrix its model draw used, from the call log);
             the sun's disc (at least 200 near-white pixels) centred within 3 pixels of the sun's
             direction (the main light's, c160) projected by the terrain's view and projection
             (c218..c221), and its glow: the sky 30 pixels from that centre brighter by at least
             45 (the three channels' sum) than 100 pixels from it; the map's object clouds: of
             those whose centre (each "ObjCloud" draw's c32) projects into the sky of the frame
             (by the terrain's view and projection), at least half show cloud pixels (pale and
             grey: every channel at least 170, within 45 of each other) within 6 pixels of their
             projection, at least one; the grass in front (rows 440 to 597, clear of the
             runway's line at the centre) without moire: the mean difference of its pixels from
             their right and lower neighbours (the three channels' sum) at most
             GRASS_ENERGY_MAX, half of what the terrain's atlas without its mip levels gave (3.9);
             The mission's scene-change caption (the 4-second hold of its first objective, 2 s
             in): its dark band over the caption box in the upper right corner (CAPTION_BOX: at
             least 90% of its pixels with every channel below 40) with its white text on it (at
             least 150 pixels with every channel at least 200);
  rolled.png the plane rolled 30 degrees right: the horizon line found in the frame tilted by the
             logged roll +- 3 degrees, counter-clockwise (rising to the right); the caption gone
             (5 s in, after the hold: under 1% of the caption box dark);
  pitched.png the nose pitched up: the horizon lower than in level flight;
  destroyed.png the third frame after the player's missile destroys the enemy: the explosion's
             bright orange pixels (at least 40) centred within 10 pixels of the enemy's
             projection in that frame, and the fire page's lumps inside it: the mean difference
             of those pixels from their right neighbours (the three channels' sum) at least
             FIRE_ENERGY_MIN (a flat page's disc gave 1.9, the fire page 17);
  launch.png the twelfth frame after the player's missile leaves: its trail covers the box in
             front (columns 330 to 469, rows 450 to 589), brighter by at least 100 than the same
             box of the level frame, and the trail page's wisps show across it: the mean
             difference of its pixels from the mean of the 17 about them in their row at least
             TRAIL_WISPS_MIN (a flat page's trail gave 1.36).
The horizon is looked for away from the sun and the clouds (their glow and their pale edges
are as bright and as blue as the horizon's band).
  frame_features_pixels.py <folder> <level roll> <rolled roll>
The folder holds the PNGs, their present numbers (NAME.txt) and calls.log."""
import bisect
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402

ENEMY_VERTICES = "DrawIndexedPrimitive 5 0 0 336 0 1099"
GRASS_ENERGY_MAX = 1.95
FIRE_ENERGY_MIN = 6.0
TRAIL_WISPS_MIN = 1.7
TRAIL_BOX = (330, 470, 450, 590)
CAPTION_BOX = (475, 765, 104, 132)


def caption_pixels(rows):
    """The caption box's share of dark pixels (every channel below 40) and its count of white
    ones (every channel at least 200)."""
    x0, x1, y0, y1 = CAPTION_BOX
    pixels = [rows[y][3 * x:3 * x + 3] for y in range(y0, y1) for x in range(x0, x1)]
    dark = sum(1 for p in pixels if max(p) < 40)
    white = sum(1 for p in pixels if min(p) >= 200)
    return dark / len(pixels), white


def grass_energy(rows, width, height):
    """The mean difference (three channels' sum) of the grass pixels in front of the aircraft
    from their right and lower neighbours, and the number of pixels measured."""
    def green(p):
        return p[1] > p[0] + 15 and p[1] > p[2] + 15
    total, count = 0, 0
    for y in range(440, min(height - 1, 598)):
        for x in list(range(150, 390)) + list(range(410, 650)):
            a, b, c = rows[y][3 * x:3 * x + 3], rows[y][3 * x + 3:3 * x + 6], rows[y + 1][3 * x:3 * x + 3]
            if green(a) and green(b) and green(c):
                total += sum(abs(a[k] - b[k]) + abs(a[k] - c[k]) for k in range(3))
                count += 1
    return total / max(1, count), count


def horizon_points(width, height, rows, away=()):
    """Per column (every 8th, clear of the frame's edges), the row of the sky's bright horizon
    band: the brightest bluish pixel of the column, none within the circles `away` (x, y,
    radius: the sun's glow, the clouds)."""
    points = []
    for x in range(8, width - 8, 8):
        best, at = -1, None
        for y in range(height):
            if any(math.hypot(x - cx, y - cy) < r for cx, cy, r in away):
                continue
            r, g, b = rows[y][3 * x:3 * x + 3]
            if b > r + 40 and b > g + 20 and r + g + b > best:
                best, at = r + g + b, y
        if at is not None and 2 < at < height - 3:
            points.append((x, at))
    return points


def horizon_meets(rows, width, height, slope, icept, skip_x, fog):
    """Per column (every 8th, none within 16 pixels of skip_x), whether the sky lies above the
    horizon line and the ground or the sea below it to within 3 rows: the 40 rows above it up to
    3 rows from it the sky's blue; the 10 rows below it from 3 rows on the ground or the sea,
    either in its own colours (not the sky's blue) or fogged towards the fog colour (within 60 of it,
    the three channels' sum). The sky's lower rings showing under the horizon beyond the world's
    edge are neither. Returns the columns that fail, each with the row at fault."""
    def sky(p):
        return p[2] > p[0] + 40 and p[2] > p[1] + 20
    bad = []
    for x in range(8, width - 8, 8):
        if abs(x - skip_x) < 16:
            continue
        yh = int(round(slope * x + icept))
        fault = next((y for y in range(max(0, yh - 40), yh - 2) if not sky(rows[y][3 * x:3 * x + 3])), None)
        if fault is None:
            fault = next((y for y in range(yh + 3, min(height, yh + 13))
                          if sky(rows[y][3 * x:3 * x + 3]) and
                          sum(abs(rows[y][3 * x + k] - fog[k]) for k in range(3)) > 60), None)
        if fault is not None:
            bad.append((x, fault))
    return bad


# The call log is read once and searched many times: the lines of each prefix asked for are
# found in one pass and kept.
_lines_of = {}


def lines_starting(calls, prefix):
    """The indices of the log's lines that start with `prefix`, in their order."""
    key = (id(calls), prefix)
    if key not in _lines_of:
        # A prefix of a whole first word and more looks only at the lines of that word.
        word, space, _ = prefix.partition(" ")
        if space and prefix != word + " ":
            wider = lines_starting(calls, word + " ")
            _lines_of[key] = [i for i in wider if calls[i].startswith(prefix)]
        else:
            _lines_of[key] = [i for i, line in enumerate(calls) if line.startswith(prefix)]
    return _lines_of[key]


def present_line(calls, present):
    """The index of the first line "Present frame N written" of the frame's present."""
    key = (id(calls), "written presents")
    if key not in _lines_of:
        first = {}
        for i in lines_starting(calls, "Present frame "):
            number, _, rest = calls[i][len("Present frame "):].partition(" ")
            if rest.startswith("written"):
                first.setdefault(number, i)
        _lines_of[key] = first
    return _lines_of[key]["%d" % present]


def last_line_before(calls, prefix, end):
    """The index of the last line before `end` that starts with `prefix`."""
    found = lines_starting(calls, prefix)
    k = bisect.bisect_left(found, end) - 1
    if k < 0:
        raise ValueError("no line %r before line %d of the call log" % (prefix, end))
    return found[k]


def fog_colour(calls, present):
    """The fog colour (pixel c129, 0..255) in force at the frame's present."""
    end = present_line(calls, present)
    last = [0.0, 0.0, 0.0]
    found = lines_starting(calls, "SetPixelShaderConstantF 129 ")
    k = bisect.bisect_left(found, end) - 1
    if k >= 0:
        last = [float(v) for v in calls[found[k]].split("=")[1].split()[:3]]
    return [255 * v for v in last]


def fit(points):
    n = len(points)
    mx = sum(p[0] for p in points) / n
    my = sum(p[1] for p in points) / n
    sxx = sum((p[0] - mx) ** 2 for p in points)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in points)
    slope = sxy / sxx
    return slope, my - slope * mx


def tilt(points):
    """Degrees counter-clockwise of the horizon line (screen y grows downwards), with outliers
    (the HUD, the aircraft) dropped after a first fit."""
    slope, icept = fit(points)
    kept = [p for p in points if abs(p[1] - (slope * p[0] + icept)) < 12]
    if len(kept) >= 10:
        slope, icept = fit(kept)
    return math.degrees(math.atan(-slope)), slope, icept, len(kept)


def constants_before(calls, present, draw):
    """The vertex constants in force at the last `draw` before the frame's present: register ->
    its values."""
    end = present_line(calls, present)
    start = last_line_before(calls, draw, end)
    regs = {}
    found = lines_starting(calls, "SetVertexShaderConstantF ")
    for i in found[:bisect.bisect_left(found, start)]:
        m = re.match(r"SetVertexShaderConstantF (\d+) (\d+) = (.*)", calls[i])
        if m:
            base, values = int(m.group(1)), [float(v) for v in m.group(3).split()]
            for k in range(len(values) // 4):
                regs[base + k] = values[4 * k:4 * k + 4]
    return regs


def frame_calls(path, presents):
    """The calls of each frame asked for, read from the call log file a line at a time: present
    number -> the lines after the previous present up to its own (the present's call, then the
    line of its written frame)."""
    frames, lines, last = {}, [], []
    with open(path, errors="replace") as f:
        for line in f:
            if not line.startswith("Present "):
                lines.append(line.rstrip("\n"))
                continue
            m = re.match(r"Present frame (\d+) written", line)
            if m:
                if int(m.group(1)) in presents:
                    frames[int(m.group(1))] = last
            else:
                last, lines = lines, []
    return frames


def draw_constants(lines, draw):
    """The vertex constants in force at each `draw` of the lines (those set by the lines before
    it): a list of register -> values."""
    regs, found = {}, []
    for line in lines:
        if line.startswith(draw):
            found.append(dict(regs))
            continue
        m = re.match(r"SetVertexShaderConstantF (\d+) (\d+) = (.*)", line)
        if m:
            base, values = int(m.group(1)), [float(v) for v in m.group(3).split()]
            for k in range(len(values) // 4):
                regs[base + k] = values[4 * k:4 * k + 4]
    return found


def project_model(c, width, height):
    """The screen position and view depth of a model draw's origin, from its constants."""
    t = c[7][:3]  # the model matrix's translation: the model's origin in the view's frame
    v = [t[0] * c[0][k] + t[1] * c[1][k] + t[2] * c[2][k] + c[3][k] for k in range(3)]
    p = c[9]
    w = -v[2]
    return (v[0] * p[0] / w + 1) * 0.5 * width, (1 - v[1] * p[1] / w) * 0.5 * height, w


def project_world(c, point, width, height):
    """The screen position and clip w of a world point by an effect draw's view and projection
    (c96..c99, rows)."""
    clip = [point[0] * c[96][k] + point[1] * c[97][k] + point[2] * c[98][k] + c[99][k] for k in range(4)]
    w = clip[3]
    return (clip[0] / w + 1) * 0.5 * width, (1 - clip[1] / w) * 0.5 * height, w


def last_vertex_constants(calls, present, base, count):
    """The values of the last SetVertexShaderConstantF of `count` registers from `base` before the
    frame's present."""
    end = present_line(calls, present)
    head = "SetVertexShaderConstantF %d %d = " % (base, count)
    line = calls[last_line_before(calls, head, end)]
    return [float(v) for v in line[len(head):].split()]


def project_sun(calls, present, width, height):
    """The screen position of the sun: the main light's direction (the terrain's c160) through the
    terrain's view and projection (c218..c221, rows; a direction has no translation)."""
    d = last_vertex_constants(calls, present, 160, 1)
    m = last_vertex_constants(calls, present, 218, 4)
    clip = [d[0] * m[k] + d[1] * m[4 + k] + d[2] * m[8 + k] for k in range(4)]
    if clip[3] <= 0:
        return None
    return (clip[0] / clip[3] + 1) * 0.5 * width, (1 - clip[1] / clip[3]) * 0.5 * height


def ring_brightness(rows, width, height, cx, cy, radius):
    """The mean of the three channels' sum over the pixels of a circle about (cx, cy)."""
    vals = []
    for k in range(64):
        x = int(round(cx + radius * math.cos(k * math.pi / 32)))
        y = int(round(cy + radius * math.sin(k * math.pi / 32)))
        if 0 <= x < width and 0 <= y < height:
            vals.append(sum(rows[y][3 * x:3 * x + 3]))
    return sum(vals) / max(1, len(vals))


def sun_seen(rows, width, height, calls, present):
    """Whether the sun's disc and its glow show where the sun projects; prints the verdict."""
    at = project_sun(calls, present, width, height)
    if at is None:
        print("FAILED: the sun lies behind the camera in the level frame")
        return False
    sx, sy = at
    disc = [(x, y) for y in range(max(0, int(sy) - 40), min(height, int(sy) + 41))
            for x in range(max(0, int(sx) - 40), min(width, int(sx) + 41))
            if min(rows[y][3 * x:3 * x + 3]) >= 230]
    if len(disc) < 200:
        print("FAILED: %d pixels of the sun's disc where it projects (%.1f, %.1f)" % (len(disc), sx, sy))
        return False
    cx = sum(p[0] for p in disc) / len(disc)
    cy = sum(p[1] for p in disc) / len(disc)
    d = math.hypot(cx - sx, cy - sy)
    near, far = ring_brightness(rows, width, height, sx, sy, 30), ring_brightness(rows, width, height, sx, sy, 100)
    ok = d <= 3 and near >= far + 45
    print("%s: the sun's %d disc pixels centre on (%.1f, %.1f), %.1f pixels from its projection (%.1f, %.1f); "
          "its glow %.0f at 30 pixels, the sky %.0f at 100" % ("ok" if ok else "FAILED", len(disc), cx, cy, d, sx, sy,
                                                            near, far))
    return ok


def cloud_projections(calls, present, width, height):
    """The screen positions and clip w of the object clouds drawn in the frame of the present:
    each "ObjCloud" event's c32 (the cloud's position) by the terrain's view and projection
    (c218..c221, rows; the log shows no more than four registers of a set, so not the effect
    block's)."""
    end = present_line(calls, present)
    # The frame's calls follow the previous present's call (the line before the mark is its own).
    start = last_line_before(calls, "Present source", end - 1)
    m = last_vertex_constants(calls, present, 218, 4)
    found, in_cloud = [], False
    for line in calls[start:end]:
        if line.startswith("D3DPERF_BeginEvent") and line.split()[-1] == "ObjCloud":
            in_cloud = True
        elif in_cloud and line.startswith("SetVertexShaderConstantF 32 "):
            p = [float(v) for v in line.split("=")[1].split()[:3]]
            clip = [p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k] for k in range(4)]
            w = clip[3]
            found.append(((clip[0] / w + 1) * 0.5 * width, (1 - clip[1] / w) * 0.5 * height, w))
            in_cloud = False
    return found


def clouds_seen(rows, width, height, calls, present, horizon):
    """Whether the object clouds show where they project in the sky; prints the verdict."""
    def cloud(p):
        return min(p) >= 170 and max(p) - min(p) <= 45
    placed, shown = [], []
    for x, y, w in cloud_projections(calls, present, width, height):
        if w <= 0 or not (6 <= x < width - 6 and 6 <= y < height - 6) or y > horizon(x) - 3:
            continue
        if any(abs(x - p[0]) < 0.5 and abs(y - p[1]) < 0.5 for p in placed):
            continue  # a second pass of the same cloud
        placed.append((x, y))
        if any(cloud(rows[int(y) + dy][3 * (int(x) + dx):3 * (int(x) + dx) + 3])
               for dy in range(-6, 7) for dx in range(-6, 7)):
            shown.append((x, y))
    ok = len(shown) >= 1 and 2 * len(shown) >= len(placed)
    print("%s: %d of the %d object clouds that project into the sky show cloud pixels there (%s; none at %s)" %
          ("ok" if ok else "FAILED", len(shown), len(placed), " ".join("%.0f,%.0f" % p for p in shown[:8]),
           " ".join("%.0f,%.0f" % p for p in placed if p not in shown) or "none"))
    return ok


def project_enemy(calls, present, width, height):
    x, y, _ = project_model(constants_before(calls, present, ENEMY_VERTICES), width, height)
    return x, y


def present_of(folder, name):
    return int(open(os.path.join(folder, name + ".txt")).read().split("_")[-1].split(".")[0])


def hull_red(rows, width, height):
    """The enemy model's hull pixels: its colour key, a saturated red."""
    return [(x, y) for y in range(height) for x in range(width)
            if rows[y][3 * x] > 120 and rows[y][3 * x] > 2.5 * rows[y][3 * x + 1] and rows[y][3 * x] > 2.5 * rows[y][3 * x + 2]]


def orange(rows, width, height):
    """The explosion's pixels: bright, orange to yellow, far from the sky's and the ground's hues."""
    return [(x, y) for y in range(height) for x in range(width)
            if rows[y][3 * x] > 200 and rows[y][3 * x + 1] > 120 and rows[y][3 * x] > rows[y][3 * x + 2] + 100]


def brightness(rows, x, y):
    return rows[y][3 * x] + rows[y][3 * x + 1] + rows[y][3 * x + 2]


def fire_energy(rows, fire):
    """The mean brightness difference of the explosion's pixels from their right neighbours among them."""
    inside = set(fire)
    steps = [abs(brightness(rows, x, y) - brightness(rows, x + 1, y)) for x, y in fire if (x + 1, y) in inside]
    return sum(steps) / max(1, len(steps))


def box_wisps(rows):
    """The trail box's mean brightness and the mean difference of its pixels from the mean of the
    17 about them in their row."""
    x0, x1, y0, y1 = TRAIL_BOX
    total, count, wisps, n = 0, 0, 0.0, 0
    for y in range(y0, y1):
        row = [brightness(rows, x, y) for x in range(x0, x1)]
        total += sum(row)
        count += len(row)
        for i in range(8, len(row) - 8):
            wisps += abs(row[i] - sum(row[i - 8:i + 9]) / 17.0)
            n += 1
    return total / count, wisps / n


def main():
    folder, level_roll, rolled_roll = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    fail = 0
    frames = {}
    for name in ("level", "rolled", "pitched", "destroyed", "launch"):
        frames[name] = read_png(os.path.join(folder, name + ".png"))
    width, height, rows = frames["level"]
    with open(os.path.join(folder, "calls.log"), errors="replace") as f:
        calls = f.read().splitlines()

    def sun_of(name):
        """The circles of the sun's glow and of the object clouds in a frame (x, y, radius): a
        cloud's of 400 m about its centre."""
        w, h, _ = frames[name]
        present = present_of(folder, name)
        sun = project_sun(calls, present, w, h)
        away = [(sun[0], sun[1], 90)] if sun else []
        proj = last_vertex_constants(calls, present, 218, 4)[5]
        away += [(x, y, 400 * proj / cw * h / 2) for x, y, cw in cloud_projections(calls, present, w, h) if cw > 0]
        return away

    # Level flight: the horizon is level; above it the sky, below it the ground, darker.
    points = horizon_points(width, height, rows, sun_of("level"))
    level, slope0, icept0, n0 = tilt(points)
    y0 = icept0 + slope0 * width / 2
    if abs(level - level_roll) <= 3:
        print("ok: in level flight the horizon lies level (%.1f degrees, at y %.0f, %d columns)" % (level, y0, n0))
    else:
        print("FAILED: in level flight the horizon tilts %.1f degrees" % level)
        fail = 1

    def mean_brightness(y_from, y_to):
        vals = [sum(rows[y][3 * x:3 * x + 3]) for y in range(max(0, y_from), min(height, y_to)) for x in range(0, width, 4)]
        return sum(vals) / max(1, len(vals))
    sky, ground = mean_brightness(int(y0) - 120, int(y0) - 20), mean_brightness(int(y0) + 80, height)
    if sky > ground:
        print("ok: the sky above the horizon (%.0f) is brighter than the ground below it (%.0f)" % (sky, ground))
    else:
        print("FAILED: the sky above the horizon (%.0f) is not brighter than the ground (%.0f)" % (sky, ground))
        fail = 1

    # The enemy: its colour key's pixels and its projection.
    red = hull_red(rows, width, height)
    px, py = project_enemy(calls, present_of(folder, "level"), width, height)

    # The ground meets the sky at the horizon: no edge of the world and no band of the sky's
    # lower rings under it, in any column (but the enemy's).
    fog = fog_colour(calls, present_of(folder, "level"))
    bad = horizon_meets(rows, width, height, slope0, icept0, px, fog)
    if bad:
        print("FAILED: in %d columns the sky and the ground do not meet at the horizon (y %.0f): "
              "column, row at fault %s" % (len(bad), y0, " ".join("%d,%d" % b for b in bad[:12])))
        fail = 1
    else:
        print("ok: in every column the sky lies above the horizon (y %.0f) and the ground or the sea "
              "below it, to within 3 rows" % y0)
    if not sun_seen(rows, width, height, calls, present_of(folder, "level")):
        fail = 1
    if not clouds_seen(rows, width, height, calls, present_of(folder, "level"), lambda x: slope0 * x + icept0):
        fail = 1
    energy, measured = grass_energy(rows, width, height)
    verdict = "ok" if measured >= 20000 and energy <= GRASS_ENERGY_MAX else "FAILED"
    print("%s: the grass's neighbour energy %.2f over %d pixels (at most %.2f)" % (verdict, energy, measured,
                                                                                  GRASS_ENERGY_MAX))
    fail |= verdict != "ok"
    if len(red) < 3:
        print("FAILED: %d pixels of the enemy's colour key in the level frame (its projection at %.1f, %.1f)" %
              (len(red), px, py))
        fail = 1
    else:
        cx = sum(p[0] for p in red) / len(red)
        cy = sum(p[1] for p in red) / len(red)
        d = math.hypot(cx - px, cy - py)
        if d <= 8:
            print("ok: the enemy's %d pixels centre on (%.1f, %.1f), %.1f pixels from its projection (%.1f, %.1f)" %
                  (len(red), cx, cy, d, px, py))
        else:
            print("FAILED: the enemy's %d pixels centre on (%.1f, %.1f), %.1f pixels from its projection (%.1f, %.1f)" %
                  (len(red), cx, cy, d, px, py))
            fail = 1

    # The scene-change caption of the first objective's hold, and after it none.
    dark, white = caption_pixels(rows)
    verdict = "ok" if dark >= 0.9 and white >= 150 else "FAILED"
    print("%s: 2 s in, the scene-change caption: %.0f%% of its box dark, %d white text pixels (at least 90%%, 150)" %
          (verdict, 100 * dark, white))
    fail |= verdict != "ok"
    dark, _ = caption_pixels(frames["rolled"][2])
    verdict = "ok" if dark < 0.01 else "FAILED"
    print("%s: 5 s in, after the hold, the caption is gone: %.1f%% of its box dark (under 1%%)" % (verdict, 100 * dark))
    fail |= verdict != "ok"

    # The kill: the explosion where the enemy projects.
    w, h, r = frames["destroyed"]
    ex, ey = project_enemy(calls, present_of(folder, "destroyed"), w, h)
    fire = orange(r, w, h)
    if len(fire) < 40:
        print("FAILED: %d explosion pixels in the frame of the kill (the enemy projects at %.1f, %.1f)" %
              (len(fire), ex, ey))
        fail = 1
    else:
        cx = sum(p[0] for p in fire) / len(fire)
        cy = sum(p[1] for p in fire) / len(fire)
        d = math.hypot(cx - ex, cy - ey)
        verdict = "ok" if d <= 10 else "FAILED"
        print("%s: the explosion's %d pixels centre on (%.1f, %.1f), %.1f pixels from the enemy's projection "
              "(%.1f, %.1f)" % (verdict, len(fire), cx, cy, d, ex, ey))
        fail |= d > 10
        energy = fire_energy(r, fire)
        verdict = "ok" if energy >= FIRE_ENERGY_MIN else "FAILED"
        print("%s: the explosion's pixels differ from their right neighbours by %.2f on average (the fire "
              "page's lumps; at least %.1f)" % (verdict, energy, FIRE_ENERGY_MIN))
        fail |= verdict != "ok"

    # The launch: the missile's trail in front, with the trail page's wisps across it.
    w, h, r = frames["launch"]
    mean, wisps = box_wisps(r)
    level_mean, _ = box_wisps(rows)
    verdict = "ok" if mean >= level_mean + 100 and wisps >= TRAIL_WISPS_MIN else "FAILED"
    print("%s: the trail's box in front: brightness %.0f (the level frame's %.0f), its wisps %.2f (at least %.2f)" %
          (verdict, mean, level_mean, wisps, TRAIL_WISPS_MIN))
    fail |= verdict != "ok"

    # Rolled 30 degrees right: the horizon tilts as far, counter-clockwise.
    w, h, r = frames["rolled"]
    angle, _, _, n = tilt(horizon_points(w, h, r, sun_of("rolled")))
    if abs(angle - rolled_roll) <= 3 and abs(rolled_roll - 30) <= 3:
        print("ok: rolled %.2f degrees right, the horizon tilts %.1f degrees counter-clockwise (%d columns)" %
              (rolled_roll, angle, n))
    else:
        print("FAILED: rolled %.2f degrees right, the horizon tilts %.1f degrees" % (rolled_roll, angle))
        fail = 1

    # Pitched up: the horizon lies lower.
    w, h, r = frames["pitched"]
    _, slope, icept, _ = tilt(horizon_points(w, h, r, sun_of("pitched")))
    y1 = icept + slope * w / 2
    if y1 > y0 + 5:
        print("ok: pitched up, the horizon moves down (y %.0f to %.0f)" % (y0, y1))
    else:
        print("FAILED: pitched up, the horizon does not move down (y %.0f to %.0f)" % (y0, y1))
        fail = 1
    return fail


if __name__ == "__main__":
    sys.exit(main())
