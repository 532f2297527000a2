#!/usr/bin/env python3
"""A modder's own enemy model, made as a modelling tool writes it, and what its frame must show.
  modder_assets.py make <copied data/demo>
      writes assets/modder.obj (a 40 m x 40 m plate, 2 m thick, shaped as a U: its front and back
      faces are concave eight-corner polygons; texture coordinates mapped by height, v up as OBJ
      has it; no normals), assets/modder_skin.png (its top half magenta, its bottom half yellow)
      and assets/modder.textures.txt, and gives the model set's enemy fighter that mesh and pack.
  modder_assets.py check <frame.png>
      the frame must show the plate upright: the magenta (the image's top) above the yellow (its
      bottom), side by side, each at least 30 pixels, and the U's notch open."""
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


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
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


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        sys.exit(__doc__)
