#!/usr/bin/env python3
"""Writes the demo's authored assets in standard formats, procedurally: the two aircraft as
Wavefront OBJ meshes with their named points, their textures, the airfield's runway and hangar
with theirs, and the terrain's height map, colour
map and tile atlas as PNG files. The files it writes are kept beside it as the demo data's sources; run it again
after changing it:
  python3 data/demo/assets/make_assets.py
The aircraft point forward along +z with +y up, inside their collision boxes (models.txt): 12 m
wide, 3 m high and 15 m long, centred on the origin."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, rows, depth=8, colour=2):
    """rows: a list of bytes per row (RGB 8-bit, colour type 2; or gray 16-bit, colour type 0)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


class Mesh:
    def __init__(self):
        self.v, self.vt, self.vn, self.faces, self.points = [], [], [], [], []
        self.material = "hull"

    def face(self, corners):
        """A flat polygon, corners counter-clockwise seen from outside; texture coordinates by a
        planar map of the aircraft's plan (x, z) and side (y)."""
        a, b, c = corners[0], corners[1], corners[2]
        u = [b[i] - a[i] for i in range(3)]
        w = [c[i] - a[i] for i in range(3)]
        n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        n = [x / length for x in n]
        self.vn.append(n)
        ni = len(self.vn)
        idx = []
        for p in corners:
            self.v.append(p)
            if abs(n[1]) > 0.5:
                self.vt.append(((p[0] + 6.0) / 12.0, (p[2] + 7.5) / 15.0))
            else:
                self.vt.append(((p[2] + 7.5) / 15.0, (p[1] + 1.5) / 3.0))
            idx.append(len(self.v))
        self.faces.append((self.material, idx, ni))

    def quad(self, a, b, c, d):
        self.face([a, b, c, d])

    def slab(self, outline, y0, y1):
        """A flat plate: the outline (x, z) counter-clockwise from above, between heights y0 and y1."""
        top = [(x, y1, z) for x, z in outline]
        bottom = [(x, y0, z) for x, z in reversed(outline)]
        self.face(top[::-1])
        self.face(bottom[::-1])
        n = len(outline)
        for i in range(n):
            (x0, z0), (x1, z1) = outline[i], outline[(i + 1) % n]
            self.quad((x0, y0, z0), (x1, y0, z1), (x1, y1, z1), (x0, y1, z0))

    def fin(self, outline, x0, x1):
        """A vertical plate: outline (z, y), between x0 and x1."""
        left = [(x0, y, z) for z, y in outline]
        right = [(x1, y, z) for z, y in reversed(outline)]
        self.face(left)
        self.face(right)
        n = len(outline)
        for i in range(n):
            (z0, y0), (z1, y1) = outline[i], outline[(i + 1) % n]
            self.quad((x1, y0, z0), (x0, y0, z0), (x0, y1, z1), (x1, y1, z1))

    def body(self, stations, sides=8):
        """A fuselage: stations (z, radius x, radius y, centre y) from tail to nose."""
        rings = []
        for z, rx, ry, cy in stations:
            ring = []
            for k in range(sides):
                a = 2.0 * math.pi * k / sides
                ring.append((rx * math.cos(a), cy + ry * math.sin(a), z))
            rings.append(ring)
        for r in range(len(rings) - 1):
            for k in range(sides):
                a, b = rings[r][k], rings[r][(k + 1) % sides]
                c, d = rings[r + 1][(k + 1) % sides], rings[r + 1][k]
                self.quad(a, d, c, b)
        self.face(rings[0])
        self.face(rings[-1][::-1])

    def point(self, name, p):
        self.points.append((name, p))

    def write(self, path, comment):
        with open(path, "w") as f:
            f.write("# %s\n# Written by make_assets.py.\n" % comment)
            for p in self.v:
                f.write("v %.4f %.4f %.4f\n" % p)
            for t in self.vt:
                f.write("vt %.4f %.4f\n" % t)
            for n in self.vn:
                f.write("vn %.4f %.4f %.4f\n" % tuple(n))
            current = None
            for material, idx, ni in self.faces:
                if material != current:
                    f.write("g %s\nusemtl %s\n" % (material, material))
                    current = material
                f.write("f " + " ".join("%d/%d/%d" % (i, i, ni) for i in idx) + "\n")
            for name, p in self.points:
                f.write("v %.4f %.4f %.4f\n" % p)
                f.write("g point_%s\np -1\n" % name)


def player():
    m = Mesh()
    # A single-engine delta fighter: long nose, one fin, delta wing.
    m.body([(-7.2, 0.55, 0.55, 0.0), (-5.0, 0.8, 0.75, 0.0), (0.0, 0.85, 0.8, 0.05), (4.0, 0.6, 0.6, 0.1),
            (6.5, 0.25, 0.25, 0.1), (7.4, 0.02, 0.02, 0.1)])
    m.slab([(-0.8, -4.8), (0.8, -4.8), (5.8, -4.2), (5.8, -3.2), (0.8, 2.5), (-0.8, 2.5), (-5.8, -3.2),
            (-5.8, -4.2)], -0.12, 0.05)
    m.slab([(-0.6, -7.2), (0.6, -7.2), (2.6, -6.8), (2.6, -6.2), (0.6, -5.2), (-0.6, -5.2), (-2.6, -6.2),
            (-2.6, -6.8)], -0.05, 0.05)
    m.fin([(-7.3, 0.4), (-4.4, 0.5), (-6.0, 2.7), (-7.4, 2.8)], -0.06, 0.06)
    m.material = "canopy"
    m.body([(1.0, 0.02, 0.02, 0.7), (2.0, 0.42, 0.45, 0.75), (3.6, 0.3, 0.3, 0.6), (4.4, 0.02, 0.02, 0.5)], 6)
    m.point("gun", (0.5, 0.0, 7.0))
    m.point("engine", (0.0, 0.0, -7.3))
    m.point("missile_l", (-3.5, -0.3, -2.5))
    m.point("missile_r", (3.5, -0.3, -2.5))
    m.write(os.path.join(HERE, "player.obj"), "The player's aircraft: a single-engine delta fighter.")


def enemy():
    m = Mesh()
    # A twin-engine fighter: swept trapezoid wings, canards, two canted fins.
    m.body([(-7.3, 1.2, 0.5, 0.0), (-4.0, 1.3, 0.7, 0.0), (1.0, 0.9, 0.75, 0.1), (5.0, 0.5, 0.5, 0.15),
            (7.3, 0.03, 0.03, 0.15)])
    m.slab([(-1.2, -5.5), (1.2, -5.5), (5.9, -3.0), (5.9, -1.8), (1.2, 1.0), (-1.2, 1.0), (-5.9, -1.8),
            (-5.9, -3.0)], -0.1, 0.05)
    m.slab([(-0.9, 2.4), (0.9, 2.4), (2.4, 3.0), (2.4, 3.5), (0.9, 4.2), (-0.9, 4.2), (-2.4, 3.5),
            (-2.4, 3.0)], 0.05, 0.12)
    m.slab([(-1.2, -7.3), (1.2, -7.3), (4.0, -7.0), (4.0, -6.4), (1.2, -5.4), (-1.2, -5.4), (-4.0, -6.4),
            (-4.0, -7.0)], -0.05, 0.05)
    for x in (-1.3, 1.3):
        m.fin([(-7.2, 0.5), (-4.6, 0.6), (-5.8, 2.6), (-7.3, 2.7)], x - 0.06, x + 0.06)
    m.point("gun", (-0.6, 0.2, 6.0))
    m.point("engine_l", (-0.6, 0.0, -7.3))
    m.point("engine_r", (0.6, 0.0, -7.3))
    m.write(os.path.join(HERE, "enemy.obj"), "The enemy fighter: twin fins, canards, swept wings.")


def runway():
    m = Mesh()
    m.material = "surface"
    # A runway 50 m wide and 2 km long, 0.2 m thick, centred on the origin along z.
    m.slab([(-25.0, -1000.0), (25.0, -1000.0), (25.0, 1000.0), (-25.0, 1000.0)], 0.0, 0.2)
    m.write(os.path.join(HERE, "runway.obj"), "The airfield's runway: a plate 50 m wide, 2 km long.")


def hangar():
    m = Mesh()
    m.material = "walls"
    # A hangar 40 m wide, 12 m high and 30 m deep, its door facing +x, and a low roof ridge.
    m.slab([(-20.0, -15.0), (20.0, -15.0), (20.0, 15.0), (-20.0, 15.0)], 0.0, 12.0)
    m.slab([(-20.0, -4.0), (20.0, -4.0), (20.0, 4.0), (-20.0, 4.0)], 12.0, 15.0)
    m.write(os.path.join(HERE, "hangar.obj"), "An airfield building: a hangar with a roof ridge.")


def surface(path, base, stripe):
    """A 64 x 64 runway texture: dark asphalt with a little grain and a white centre stripe."""
    rows = []
    for y in range(64):
        row = bytearray()
        for x in range(64):
            g = ((x * 37 + y * 91) % 7) - 3
            c = stripe if 30 <= x <= 33 and (y // 8) % 2 == 0 else tuple(v + g for v in base)
            row += bytes(c)
        rows.append(bytes(row))
    write_png(path, 64, 64, rows)


def walls(path, base, line):
    """A 64 x 64 building texture: a light wall colour with dark panel seams."""
    rows = []
    for y in range(64):
        row = bytearray()
        for x in range(64):
            row += bytes(line if x % 16 == 0 or y % 32 == 0 else base)
        rows.append(bytes(row))
    write_png(path, 64, 64, rows)


def camouflage(path, base, spots, seed):
    """A 64 x 64 hull texture: a base colour with soft blotches and panel lines."""
    rows = []
    for y in range(64):
        row = bytearray()
        for x in range(64):
            v = math.sin((x + seed) * 0.31) * math.cos((y - seed) * 0.23) + math.sin((x * 0.7 + y) * 0.13)
            c = spots if v > 0.6 else base
            if x % 16 == 0 or y % 16 == 0:
                c = tuple(max(0, k - 25) for k in c)
            row += bytes(c)
        rows.append(bytes(row))
    write_png(path, 64, 64, rows)


def cockpit():
    """The cockpit's attitude indicator: a square panel 0.3 m wide, 0.6 m ahead of the pilot's eye
    (1 m above and 2 m ahead of the origin) and a little below it, facing the eye, drawn from both
    sides; its material "attitude" names the face texture the indicator's render target replaces."""
    x, y0, y1, z = 0.15, 0.6, 0.9, 2.6
    with open(os.path.join(HERE, "cockpit.obj"), "w") as f:
        f.write("# The player's cockpit: the attitude indicator's panel.\n# Written by make_assets.py.\n")
        for p in ((x, y0, z), (-x, y0, z), (-x, y1, z), (x, y1, z)):
            f.write("v %.4f %.4f %.4f\n" % p)
        for t in ((0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)):
            f.write("vt %.4f %.4f\n" % t)
        f.write("vn 0.0000 0.0000 -1.0000\nvn 0.0000 0.0000 1.0000\n")
        f.write("g attitude\nusemtl attitude\n")
        f.write("f 1/1/1 2/2/1 3/3/1 4/4/1\n")
        f.write("f 4/4/2 3/3/2 2/2/2 1/1/2\n")


def attitude(face, ball):
    """The indicator's face (what the render target replaces: a dark grey) and its source, the
    ball: sky above ground with a white horizon."""
    write_png(face, 16, 16, [bytes(bytearray((48, 48, 52) * 16))] * 16)
    rows = []
    for y in range(64):
        colour = (255, 255, 255) if y in (31, 32) else ((70, 130, 210) if y < 32 else (140, 90, 40))
        rows.append(bytes(bytearray(colour * 64)))
    write_png(ball, 64, 64, rows)


def canopy(path):
    rows = [bytes(bytearray((40 + y, 60 + y, 90 + y) * 16)) for y in range(16)]
    write_png(path, 16, 16, rows)




# The terrain: 32 km x 32 km (grid cells 6 to 9, terrain.txt's "origin 6 6"), 128 m samples,
# painted north up (north is -z, east +x; docs/assets.md). A valley at sea level runs south along
# the mission's track (+z, |x| < 2.5 km, the ground target's place at z = 12 km on its floor),
# hills rise east and west of it to about 900 m, the sea lies to the north (z < -9 km, behind the
# start) and in the far west, and the map's edges fall to the sea that lies flat outside it.
SIDE = 4 * 64 + 1
SCALE = 0.02  # metres a height unit (terrain.txt's "scale")


def terrain_height(x, z):
    ax = abs(x)
    if ax < 2500.0:
        return 0.0
    t = min(1.0, (ax - 2500.0) / 5000.0)
    ridge = 0.5 - 0.5 * math.cos(math.pi * t)
    bumps = 0.65 + 0.2 * math.sin(x * 0.0011) * math.cos(z * 0.0009) + 0.15 * math.sin((x + z) * 0.0023)
    h = 900.0 * ridge * bumps
    # The coast: the sea north of z = -9 km and west of x = -12 km; the map's edges sink into it.
    coast = min(1.0, max(0.0, (z + 9000.0) / 2500.0)) * min(1.0, max(0.0, (x + 12000.0) / 2500.0))
    edge = min(1.0, (16384.0 - max(ax, abs(z))) / 2000.0)
    return max(0.0, h * coast * edge)


def terrain_class(x, z, h):
    """The colour map's classes: 0 deep sea, 1 shallow water, 2 sand, 3 grass, 4 forest, 5 rock,
    6 snow (terrain.txt's "class" lines give their colours)."""
    sea = z < -9000.0 or x < -12000.0
    if sea and h < 1.0:
        return 0 if (z < -10500.0 or x < -13500.0) else 1
    if h < 1.0 and abs(x) < 150.0:
        return 1  # the valley's river
    if h < 20.0 and (z < -8000.0 or x < -11000.0):
        return 2
    if h < 250.0:
        return 3
    if h < 550.0:
        return 4
    if h < 820.0:
        return 5
    return 6


CLASSES = [(20, 50, 110), (40, 90, 140), (190, 175, 120), (70, 120, 50), (40, 80, 35), (110, 100, 90),
           (235, 235, 240)]


def terrain():
    rows = []
    for py in range(SIDE):
        z = -16384.0 + py * 128.0  # the first row north: north is -z
        row = bytearray()
        for px in range(SIDE):
            x = -16384.0 + px * 128.0
            row += struct.pack(">H", int(round(terrain_height(x, z) / SCALE)))
        rows.append(bytes(row))
    write_png(os.path.join(HERE, "terrain_heights.png"), SIDE, SIDE, rows, depth=16, colour=0)
    # The colour map: 256 x 256, 128 m a texel, the class colours.
    rows = []
    for py in range(256):
        z = -16384.0 + (py + 0.5) * 128.0
        row = bytearray()
        for px in range(256):
            x = -16384.0 + (px + 0.5) * 128.0
            row += bytes(CLASSES[terrain_class(x, z, terrain_height(x, z))])
        rows.append(bytes(row))
    write_png(os.path.join(HERE, "terrain_colours.png"), 256, 256, rows)
    # The atlas: 7 cells of 512 texels with 8-texel borders, each its class colour with a little
    # grain (ripples on the water, speckles on land).
    rows = []
    for y in range(528):
        row = bytearray()
        for c, (r, g, b) in enumerate(CLASSES):
            for x in range(528):
                if c <= 1:
                    v = 1.0 + 0.08 * math.sin(x * 0.19 + 3.0 * math.sin(y * 0.05))
                else:
                    v = 1.0 + 0.12 * math.sin(x * 0.73 + y * 1.31) * math.sin(x * 0.29 - y * 0.41)
                row += bytes((min(255, int(r * v)), min(255, int(g * v)), min(255, int(b * v))))
        rows.append(bytes(row))
    write_png(os.path.join(HERE, "terrain_atlas.png"), 7 * 528, 528, rows)


if __name__ == "__main__":
    player()
    enemy()
    camouflage(os.path.join(HERE, "player_hull.png"), (150, 156, 162), (118, 126, 134), 3)
    # The enemy's hull is its colour key in the frames: a saturated red no sky or ground has.
    camouflage(os.path.join(HERE, "enemy_hull.png"), (230, 40, 30), (200, 30, 25), 11)
    canopy(os.path.join(HERE, "canopy.png"))
    cockpit()
    attitude(os.path.join(HERE, "attitude_face.png"), os.path.join(HERE, "attitude_ball.png"))
    runway()
    hangar()
    surface(os.path.join(HERE, "runway_surface.png"), (58, 58, 62), (235, 235, 235))
    walls(os.path.join(HERE, "hangar_walls.png"), (196, 188, 170), (90, 86, 80))
    terrain()
