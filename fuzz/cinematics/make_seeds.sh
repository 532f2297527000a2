#!/bin/bash
# Writes the seed files from the text forms: make_seeds.sh <cinefile program>
set -e
here=$(cd "$(dirname "$0")" && pwd)
tool=$1
for t in "$here"/text/scene_*.txt; do
  "$tool" "$t" "$here/seeds/cinema_scene/$(basename "$t" .txt).bin"
done
for t in "$here"/text/cut_*.txt; do
  "$tool" "$t" "$here/seeds/cinema_cut/$(basename "$t" .txt).bin"
  "$tool" "$t" "$here/seeds/cinema_seek/$(basename "$t" .txt).bin"
done
# A scene and two cuts, each led by its 16-bit length, for the play target.
mkdir -p "$here/seeds/cinema_play"
for s in "$here"/seeds/cinema_scene/*.bin; do
  python3 - "$s" "$here/seeds/cinema_cut/cut_three_frames.bin" "$here/seeds/cinema_cut/cut_gap.bin" \
      "$here/seeds/cinema_play/$(basename "$s" .bin)_cuts.bin" <<'PY'
import struct, sys
items = [open(p, "rb").read() for p in sys.argv[1:4]]
open(sys.argv[4], "wb").write(b"".join(struct.pack("<H", len(i)) for i in items) + b"".join(items))
PY
done
