#!/usr/bin/env python3
"""Compares frames of the frame runs with their golden images (tests/app/golden/).

A golden image is its frame reduced four times in each direction (each pixel the rounded mean of
a 4 x 4 block of the frame), which keeps it small and lets a frame move by a pixel's edge without
failing. The frame is reduced the same way and compared block by block: a block differs when one
of its channels is more than CHANNEL_TOLERANCE away from the golden image's; a frame matches when
at most BLOCK_SHARE of its blocks differ. Beside each frame it writes NAME_diff.png, to look at:
the frame at full size darkened to a quarter, each differing block in full red.
  golden_compare.py <golden folder> <frame folder> <frame>=<golden> ...
  golden_compare.py --write <golden folder> <frame folder> <frame>=<golden> ...
(<frame> a PNG of the frame folder without its extension, <golden> one of the golden folder; with
--write each frame's reduction replaces its golden image)."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_text_pixels import read_png  # noqa: E402

SCALE = 4
CHANNEL_TOLERANCE = 4
BLOCK_SHARE = 0.005


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    # Each row filtered by its left neighbour (filter 1): the smooth sky and ground pack small.
    raw = bytearray()
    for y in range(height):
        row = rows[y]
        raw.append(1)
        raw += bytes(row[:3])
        raw += bytes((row[i] - row[i - 3]) & 255 for i in range(3, 3 * width))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    os.replace(tmp, path)


def reduce(width, height, rows):
    """The frame reduced SCALE times each way (rounded block means); None when a side is not a
    multiple of SCALE."""
    if width % SCALE or height % SCALE:
        return None
    w, h, n = width // SCALE, height // SCALE, SCALE * SCALE
    out = []
    for by in range(h):
        sums = [0] * (3 * w)
        for y in range(by * SCALE, (by + 1) * SCALE):
            row = rows[y]
            for bx in range(w):
                i = 3 * bx * SCALE
                for c in range(3):
                    sums[3 * bx + c] += sum(row[i + c:i + 3 * SCALE:3])
        out.append(bytearray((s + n // 2) // n for s in sums))
    return w, h, out


def compare(golden_path, frame_path, diff_path):
    """The number of differing blocks and of all blocks, or the reason they cannot be compared."""
    width, height, rows = read_png(frame_path)
    small = reduce(width, height, rows)
    gw, gh, grows = read_png(golden_path)
    if small is None or (small[0], small[1]) != (gw, gh):
        return "the frame is %dx%d, the golden image %dx%d (a quarter of its frame each way)" % (width, height, gw, gh)
    w, h, srows = small
    bad, out = 0, []
    for by in range(h):
        a, b = srows[by], grows[by]
        differs = [max(abs(a[i] - b[i]) for i in range(3 * bx, 3 * bx + 3)) > CHANNEL_TOLERANCE for bx in range(w)]
        bad += sum(differs)
        for y in range(by * SCALE, (by + 1) * SCALE):
            line = bytearray(v // 4 for v in rows[y])
            for bx in range(w):
                if differs[bx]:
                    line[3 * SCALE * bx:3 * SCALE * (bx + 1)] = b"\xff\x00\x00" * SCALE
            out.append(line)
    write_png(diff_path, width, height, out)
    return bad, w * h


def main():
    args = sys.argv[1:]
    update = bool(args) and args[0] == "--write"
    if update:
        args = args[1:]
    if len(args) < 3 or any("=" not in a for a in args[2:]):
        sys.exit(__doc__)
    golden, folder, pairs = args[0], args[1], args[2:]
    fail = 0
    for pair in pairs:
        name, gold = pair.split("=", 1)
        frame = os.path.join(folder, name + ".png")
        reference = os.path.join(golden, gold + ".png")
        if not os.path.isfile(frame):
            print("FAILED: no frame %s (to compare with golden/%s.png)" % (frame, gold))
            fail = 1
            continue
        if update:
            small = reduce(*read_png(frame))
            if small is None:
                print("FAILED: %s's sides are not multiples of %d" % (frame, SCALE))
                fail = 1
                continue
            write_png(reference, *small)
            print("golden/%s.png written from %s" % (gold, frame))
            continue
        if not os.path.isfile(reference):
            print("FAILED: no golden image %s (for %s.png)" % (reference, name))
            fail = 1
            continue
        result = compare(reference, frame, os.path.join(folder, name + "_diff.png"))
        if isinstance(result, str):
            print("FAILED: %s.png against golden/%s.png: %s" % (name, gold, result))
            fail = 1
            continue
        bad, total = result
        ok = bad <= BLOCK_SHARE * total
        print("%s: %s.png against golden/%s.png: %d of %d blocks of %dx%d differ by more than %d "
              "(at most %.1f%% may; %s_diff.png)" %
              ("ok" if ok else "FAILED", name, gold, bad, total, SCALE, SCALE, CHANNEL_TOLERANCE,
               100 * BLOCK_SHARE, os.path.join(folder, name)))
        fail |= not ok
    return fail


if __name__ == "__main__":
    sys.exit(main())
