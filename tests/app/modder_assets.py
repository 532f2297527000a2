#!/usr/bin/env python3
"""A modder's own enemy model, made as a modelling tool writes it, and what its frame must show.
  modder_assets.py make <copied data/demo>
      writes assets/modder.obj (a 40 m x 40 m plate, 2 m thick, shaped as a U: its front and back
      faces are concave eight-corner polygons; texture coordinates mapped by height, v up as OBJ
      has it; no normals), assets/modder_skin.png (its top half magenta, its bottom half yellow)
      and assets/modder.textures.txt, and gives the model set's enemy fighter that mesh and pack.
      It also writes missile_launch.wav beside weapons.cues.txt: the modder's own launch sound (a
      2500 Hz tone of 0.4 s, 16-bit stereo in the extensible header form, as sound editors write
      it), which takes the generated sound's place. Last, the modder's terrain:
      assets/terrain_heights.png and terrain_colours.png painted north up, flat grass with one
      snow-marked hill of 5000 m (write_terrain), at 0.1 m a height unit in the copy's terrain.txt.
  modder_assets.py check <frame.png>
      the frame must show the plate upright: the magenta (the image's top) above the yellow (its
      bottom), side by side, each at least 30 pixels, and the U's notch open.
  modder_assets.py horn <mix.wav> <run.log>
      the same for the modder's cue MODDER_HORN (a 1200 Hz tone of 0.5 s, 16-bit mono in the plain
      header form, beside weapons.cues.txt) that the mission script plays 1 s after the first
      objective's start (Game.PlaySound in a coroutine after Game.WaitTime(1.0)): the 24 passes
      from 4 after the flight line of 1 s against the 24 up to 4 before it.
  modder_assets.py hill <frame.png>
      the hill where docs/assets.md puts it: on the left of the view, its peak above the middle.
  modder_assets.py radar <frame.png>
      the hill's snow on the radar's north-fixed map where docs/assets.md puts it (radar below).
  modder_assets.py tone <mix.wav> <run.log>
      the mix must carry the modder's tone from the player's shot on: over the 24 passes from the
      shot's frame, the tone's power at least 1000 times that of the 24 passes before it, its
      amplitude at least 2000 (the generated launch sound has little of that frequency)."""
import math
import os
import re
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402

# The U, counter-clockwise in (x, y): its notch opens upwards.
OUTLINE = [(-20, -20), (20, -20), (20, 20), (8, 20), (8, 0), (-8, 0), (-8, 20), (-20, 20)]
MAGENTA, YELLOW = (255, 0, 255), (255, 255, 0)


def write_png(path, width, height, rows, depth=8, colour=2):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def make(folder):
    assets = os.path.join(folder, "assets")
    lines = ["# A modder's plate: written as a modelling tool would (v up, no normals, concave faces)."]
    faces = []

    def corner(x, y, z):
        lines.append("v %g %g %g" % (x, y, z))
        lines.append("vt %g %g" % ((x + 20) / 40.0, (y + 20) / 40.0))
        return len([l for l in lines if l.startswith("v ")])

    front = [corner(x, y, -1) for x, y in OUTLINE]  # seen from -z: clockwise
    back = [corner(x, y, 1) for x, y in OUTLINE]
    faces.append(list(reversed(front)))
    faces.append(back)
    n = len(OUTLINE)
    for i in range(n):
        j = (i + 1) % n
        faces.append([front[i], front[j], back[j], back[i]])
    lines.append("usemtl skin")
    # A long face goes on over a continued line, as some tools write them.
    for f in faces:
        corners = ["%d/%d" % (k, k) for k in f]
        if len(corners) > 4:
            lines.append("f " + " ".join(corners[:4]) + " \\")
            lines.append("  " + " ".join(corners[4:]))
        else:
            lines.append("f " + " ".join(corners))
    with open(os.path.join(assets, "modder.obj"), "w") as f:
        f.write("\n".join(lines) + "\n")
    rows = [bytes(MAGENTA if y < 32 else YELLOW) * 64 for y in range(64)]
    write_png(os.path.join(assets, "modder_skin.png"), 64, 64, rows)
    with open(os.path.join(assets, "modder.textures.txt"), "w") as f:
        f.write("0x21000051 modder_skin.png DXT1\n")
    path = os.path.join(folder, "models.txt")
    text = open(path).read()
    enemy = text.index("model enemy_fighter")
    head, tail = text[:enemy], text[enemy:]
    tail = tail.replace("box 0 0 0 6 1.5 7.5\n", "box 0 0 0 20 20 1\n", 1)
    tail = tail.replace("mesh assets/enemy.obj\n", "mesh assets/modder.obj\n", 1)
    tail = tail.replace("textures assets/enemy.textures.txt\n", "textures assets/modder.textures.txt\n", 1)
    tail = tail.replace("texture hull 0x21000011\n", "texture skin 0x21000051\n", 1)
    if "modder.obj" not in tail or "texture skin" not in tail:
        sys.exit("FAILED: the enemy fighter's lines in models.txt are not as expected")
    open(path, "w").write(head + tail)
    write_wav(os.path.join(folder, "missile_launch.wav"))
    write_terrain(assets)
    # A cue of the modder's own, played by the mission script when the first objective starts: a
    # line of the weapons' list (the script's bank 2) naming a WAV beside it.
    path = os.path.join(folder, "weapons.cues.txt")
    with open(path, "a") as f:
        f.write("170 MODDER_HORN 1 0 0 - modder_horn.wav\n")
    write_wav(os.path.join(folder, "modder_horn.wav"), HORN_HZ, 24000, stereo=False)
    with open(os.path.join(folder, "mission_script.lua"), "a") as f:
        f.write("\nlocal modder_objectives_start = OnObjectives01Start\n"
                "function OnObjectives01Start()\n"
                "  modder_objectives_start()\n"
                "  Game.CreateCoroutine(function()\n"
                "    Game.WaitTime(1.0)\n"
                "    Game.PlaySound(2, \"MODDER_HORN\")\n"
                "  end)\n"
                "end\n")


# The modder's terrain, painted north up as an image editor shows it (docs/assets.md: the first
# row north, the first column west; sample (c, r) at x = -16384 + 128 c, z = -16384 + 128 r with
# the demo's "origin 6 6"): flat grass at sea level and one hill, marked white, of 5000 m (above
# the player's 3000 m) in the lower right of the image: column 160, row 224, that is 4096 m east and
# 12288 m south of the start, ahead of the player (who flies south, +z) and on the left of its view.
HILL_C, HILL_R, HILL_M, HILL_RADIUS = 160, 224, 5000.0, 24  # samples
SCALE = 0.1  # metres a height unit (the copy's terrain.txt)


def hill_height(c, r):
    d = math.hypot(c - HILL_C, r - HILL_R) / HILL_RADIUS
    return HILL_M * (0.5 + 0.5 * math.cos(math.pi * d)) if d < 1 else 0.0


def write_terrain(assets):
    side = 257
    rows = [b"".join(struct.pack(">H", int(round(hill_height(c, r) / SCALE))) for c in range(side))
            for r in range(side)]
    write_png(os.path.join(assets, "terrain_heights.png"), side, side, rows, depth=16, colour=0)
    # The colour map (256 x 256 texels over the same area): grass, and the hill's snow (the
    # copy's class 6) wherever it rises past 500 m.
    grass, snow = (70, 120, 50), (235, 235, 240)
    rows = [b"".join(bytes(snow if hill_height(c + 0.5, r + 0.5) > 500.0 else grass) for c in range(256))
            for r in range(256)]
    write_png(os.path.join(assets, "terrain_colours.png"), 256, 256, rows)
    path = os.path.join(assets, "terrain.txt")
    text = open(path).read()
    if "\nscale 0.02\n" not in text or "\norigin 6 6\n" not in text:
        sys.exit("FAILED: the terrain's description is not as expected")
    open(path, "w").write(text.replace("\nscale 0.02\n", "\nscale %g\n" % SCALE))


TONE_HZ = 2500.0
HORN_HZ = 1200.0


def write_wav(path, hz=TONE_HZ, n=19200, stereo=True):
    """A tone of 16-bit samples at 48 kHz: stereo in the extensible header form, or mono in the
    plain one."""
    rate = 48000
    tone = [int(12000 * math.sin(2 * math.pi * hz * i / rate)) for i in range(n)]
    if stereo:
        data = b"".join(struct.pack("<hh", v, v) for v in tone)
        guid = bytes([1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, 2, rate, rate * 4, 4, 16, 22, 16, 3) + guid
    else:
        data = b"".join(struct.pack("<h", v) for v in tone)
        fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def goertzel(samples, rate, hz):
    w = 2 * math.pi * hz / rate
    k, s1, s2 = 2 * math.cos(w), 0.0, 0.0
    for v in samples:
        s1, s2 = v + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def tone(mix, log, hz=TONE_HZ, start=r"^event: frame \d+ fired .* by obj 0 ", what="the modder's launch sound",
         after_what="the shot", guard=0):
    first, per, frame, fired = None, None, 0, None
    for line in open(log, errors="replace"):
        m = re.match(r"^\[win32\] frame (\d+) pumped", line)
        if m:
            frame = int(m.group(1))
            continue
        m = re.search(r"^\[xaudio2\] mix written to .*, (\d+) frames a pass, the first at window frame (\d+)", line)
        if m:
            per, first = int(m.group(1)), int(m.group(2))
        if fired is None and re.search(start, line):
            fired = frame
    if first is None or fired is None:
        sys.exit("FAILED: the log has no mix line or no line /%s/" % start)
    with open(mix, "rb") as f:
        data = f.read()
    at = data.index(b"data") + 8
    samples = struct.unpack("<%dh" % ((len(data) - at) // 2), data[at:at + (len(data) - at) // 2 * 2])
    left = samples[0::2]
    p0 = fired - first

    def power(a, b):
        seg = left[max(0, a * per):max(0, b * per)]
        return goertzel(seg, 48000, hz) / max(1, len(seg)) ** 2

    # A sine of amplitude A gives A * A / 4 here.
    before, after = power(p0 - 24 - guard, p0 - guard), power(p0 + guard, p0 + 24 + guard)
    amplitude = 2 * math.sqrt(after)
    print("tone %g Hz: %.3g before %s, %.3g after (window frame %d; amplitude %.0f)" %
          (hz, before, after_what, after, fired, amplitude))
    if not after > 1000 * before or amplitude < 2000:
        sys.exit("FAILED: %s is not in the mix after %s" % (what, after_what))
    print("ok: %s plays in the mix" % what)


def check(png):
    width, height, rows = read_png(png)
    found = {"magenta": [], "yellow": []}
    for y in range(height):
        row = rows[y]
        for x in range(width):
            r, g, b = row[3 * x:3 * x + 3]
            if min(r, b) > 2 * g + 40:
                found["magenta"].append((x, y))
            elif min(r, g) > 2 * b + 40 and abs(r - g) < 60:
                found["yellow"].append((x, y))
    centre = {}
    for name, points in found.items():
        if len(points) < 30:
            sys.exit("FAILED: %d %s pixels in %s (the plate's %s half)" %
                     (len(points), name, png, "top" if name == "magenta" else "bottom"))
        centre[name] = (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))
        print("%s: %d pixels around (%.1f, %.1f)" % (name, len(points), centre[name][0], centre[name][1]))
    (mx, my), (gx, gy) = centre["magenta"], centre["yellow"]
    if not my < gy:
        sys.exit("FAILED: the image's top (magenta, row %.1f) is not above its bottom (yellow, row %.1f): "
                 "the texture is upside down on the model" % (my, gy))
    if abs(mx - gx) > 20:
        sys.exit("FAILED: the halves are %.1f pixels apart across" % abs(mx - gx))
    # The U's notch (the middle 40% of its width, in its top half) is open: the concave faces
    # were cut inside their outline. Its middle fifth holds no magenta.
    xs = [p[0] for p in found["magenta"]]
    lo, hi = min(xs), max(xs)
    middle = [x for x in xs if abs(x - (lo + hi) / 2.0) < (hi - lo) / 10.0]
    if len(middle) > len(xs) // 20:
        sys.exit("FAILED: %d of the %d magenta pixels fill the U's notch (a face cut outside its outline)" %
                 (len(middle), len(xs)))
    print("ok: the U's notch is open (%d magenta pixels in its middle)" % len(middle))
    print("ok: the texture's top is the model's top in the frame")


def hill(png):
    """The modder's hill where the doc puts it: 4096 m east and 12288 m south of the start, so for
    the player flying level south (+z, east on its left) at 3000 m it stands left of the frame's
    middle column and its 5000 m peak above the middle row (the eye's level). Its pixels are the
    fogged snow's unsaturated grey-blue, which neither the sky (bluer), the grass (greener) nor the
    modder's plate (saturated) has; the clouds' patches of it are smaller."""
    width, height, rows = read_png(png)
    points = []
    for y in range(height):
        row = rows[y]
        for x in range(width):
            r, g, b = row[3 * x:3 * x + 3]
            if r > 60 and g - r < 22 and 0 <= b - g < 35:
                points.append((x, y))
    # The hill is the largest patch of them (the map's clouds, white above and grey below, make
    # small patches of their own about the sky).
    todo, best = set(points), []
    while todo:
        seed = todo.pop()
        patch, stack = [seed], [seed]
        while stack:
            x, y = stack.pop()
            for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if q in todo:
                    todo.discard(q)
                    patch.append(q)
                    stack.append(q)
        if len(patch) > len(best):
            best = patch
    points = best
    left = [p for p in points if p[0] < width // 2]
    right = len(points) - len(left)
    print("hill: its patch %d pixels left of the middle, %d right of it" % (len(left), right))
    if len(left) < 2000 or right > len(points) // 20:
        sys.exit("FAILED: the hill is not on the left of the view (the height map turned or mirrored)")
    tops = {}
    for x, y in left:
        tops[y] = tops.get(y, 0) + 1
    peak = min(y for y, n in tops.items() if n >= 3)
    print("hill: its peak at row %d of %d" % (peak, height))
    if not peak < height // 2:
        sys.exit("FAILED: the hill's peak (row %d) is not above the eye's level (row %d)" % (peak, height // 2))
    print("ok: the hill stands where the doc puts it, east of the track ahead, on the left of the view")


# The radar's north-fixed map on the 800 x 600 frame: its square (columns 60 to 239, rows 311 to
# 490) shows the demo's radar square, 60000 m a side about the origin (the copy's terrain.txt
# "radar 0 0 60000"), east to the right and south down (docs/assets.md).
RADAR_LEFT, RADAR_TOP, RADAR_SIDE = 60, 311, 180
RADAR_METRES = 60000.0


def radar(png):
    """The hill's snow on the radar's map where the doc puts it: 4096 m east and 12288 m south of
    the map's middle, right of it and below it. Snow pixels are pale and grey (every channel above
    120, within 35 of each other) with their four neighbours so too (the map's one-pixel grid and
    frame lines are not); at least 40 of them, their centre within 4 pixels of the hill's place
    (its mirror images across either axis lie 24 and 74 pixels away)."""
    width, height, rows = read_png(png)
    if (width, height) != (800, 600):
        sys.exit("FAILED: %s is %d x %d, not 800 x 600" % (png, width, height))

    def snow(x, y):
        r, g, b = rows[y][3 * x:3 * x + 3]
        return min(r, g, b) > 120 and max(r, g, b) - min(r, g, b) < 35

    points = [(x, y) for y in range(RADAR_TOP + 2, RADAR_TOP + RADAR_SIDE - 2)
              for x in range(RADAR_LEFT + 2, RADAR_LEFT + RADAR_SIDE - 2)
              if all(snow(x + dx, y + dy) for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)))]
    half = RADAR_METRES / 2
    want = (RADAR_LEFT + (HILL_C * 128 - 16384 + half) / RADAR_METRES * RADAR_SIDE,
            RADAR_TOP + (HILL_R * 128 - 16384 + half) / RADAR_METRES * RADAR_SIDE)
    if len(points) < 40:
        sys.exit("FAILED: the radar's map shows no hill (%d snow pixels in its square)" % len(points))
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    print("radar: %d snow pixels about (%.1f, %.1f), the hill's place (%.1f, %.1f)" % (len(points), cx, cy, want[0], want[1]))
    if math.hypot(cx - want[0], cy - want[1]) > 4:
        sys.exit("FAILED: the hill on the radar's map is not where the doc puts it (the map turned or mirrored)")
    print("ok: the radar's map shows the hill east of and south of its middle")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "hill":
        hill(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "radar":
        radar(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "tone":
        tone(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "horn":
        tone(sys.argv[2], sys.argv[3], HORN_HZ, r"^flight: frame 60 ", "the modder's cue the script plays",
             "1 s into the flight", 4)
    else:
        sys.exit(__doc__)
