#!/usr/bin/env python3
"""Writes the demo's effect atlas pages as RGBA PNG files, procedurally, beside this script:
  effect_fire.png   the flash and fire page (texture kind 0): a billowing ball of flame, white
                    at its heart, its alpha a ragged rim;
  effect_smoke.png  the smoke page (kind 1): a lumpy puff, lit from above;
  effect_trail.png  the trail page (kind 2): a band across u (soft edges) whose wisps repeat
                    along v, so that the page tiles along a ribbon.
The effect programs multiply a page's colour by the particle's and its alpha by the particle's.
The files are kept beside the script as the demo data's sources
(data/demo/effect_textures.textures.txt lists them); run it again after changing it:
  python3 data/demo/assets/make_effect_textures.py"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 64


def write_png_rgba(path, width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a) tuples, 8 bits a channel (colour type 6)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


class Noise:
    """Value noise on a lattice that wraps every `period` cells, summed over octaves (each twice
    as fine and half as strong): periodic across the page, so a page tiles."""

    def __init__(self, seed, period):
        rng = random.Random(seed)
        self.period = period
        self.octaves = []
        p = period
        for _ in range(4):
            self.octaves.append((p, [[rng.random() for _ in range(p)] for _ in range(p)]))
            p *= 2

    @staticmethod
    def smooth(t):
        return t * t * (3 - 2 * t)

    def value(self, u, v):
        """u, v in [0, 1) of the page; the sum in [0, 1]."""
        total, weight, amp = 0.0, 0.0, 1.0
        for p, grid in self.octaves:
            x, y = u * p, v * p
            x0, y0 = int(math.floor(x)), int(math.floor(y))
            fx, fy = self.smooth(x - x0), self.smooth(y - y0)
            a = grid[y0 % p][x0 % p]
            b = grid[y0 % p][(x0 + 1) % p]
            c = grid[(y0 + 1) % p][x0 % p]
            d = grid[(y0 + 1) % p][(x0 + 1) % p]
            top = a + (b - a) * fx
            bottom = c + (d - c) * fx
            total += amp * (top + (bottom - top) * fy)
            weight += amp
            amp *= 0.5
        return total / weight


def clamp(x):
    return max(0.0, min(1.0, x))


def byte(x):
    return int(round(255 * clamp(x)))


def page(seed, period, texel):
    """The page's rows top to bottom: texel(noise, u, v) of each texel's centre."""
    n = Noise(seed, period)
    return [[texel(n, (x + 0.5) / SIDE, (y + 0.5) / SIDE) for x in range(SIDE)] for y in range(SIDE)]


def fire_texel(n, u, v):
    r = math.hypot(2 * u - 1, 2 * v - 1)
    billow = n.value(u, v)
    lump = clamp((billow - 0.3) / 0.45)
    # The rim wanders with the noise; inside it the flame's brightness varies in lumps,
    # darker between them, white at the heart.
    edge = 0.45 + 0.55 * billow
    alpha = clamp((edge - r) / 0.12) * (0.35 + 0.65 * lump)
    heart = clamp(1.0 - r / 0.45)
    light = clamp(0.2 + 0.8 * lump + 0.6 * heart * heart)
    return (byte(light), byte(light * (0.75 + 0.25 * heart)), byte(light * (0.45 + 0.55 * heart)), byte(alpha))


def smoke_texel(n, u, v):
    r = math.hypot(2 * u - 1, 2 * v - 1)
    lump = n.value(u, v)
    edge = 0.7 + 0.3 * lump
    alpha = clamp((edge - r) / 0.35) * (0.5 + 0.5 * lump)
    # Lit from above (the page's top row): lighter up, darker down.
    light = clamp(0.55 + 0.3 * (1 - v) + 0.25 * (lump - 0.5))
    return (byte(light), byte(light), byte(light), byte(alpha))


def trail_texel(n, u, v):
    across = 2 * u - 1
    # Wisps: the noise stretched along v (its u period is the page's, so the band's edges
    # wander and its inside streaks).
    wisp = n.value(u, v)
    profile = clamp(1.0 - across * across / (0.55 + 0.45 * wisp))
    alpha = profile * (0.3 + 0.7 * wisp)
    light = clamp(0.7 + 0.3 * wisp)
    return (byte(light), byte(light), byte(light), byte(alpha))


def fire():
    return page(11, 3, fire_texel)


def smoke():
    return page(23, 4, smoke_texel)


def trail():
    return page(37, 4, trail_texel)


def main():
    for name, make in (("effect_fire.png", fire), ("effect_smoke.png", smoke), ("effect_trail.png", trail)):
        write_png_rgba(os.path.join(HERE, name), SIDE, SIDE, make())


if __name__ == "__main__":
    main()
