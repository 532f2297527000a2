#!/usr/bin/env bash
# The player's aircraft drawn with its package's textures: campaign mission 1 of the demo data in
# the real orv7, headless, on the simulated clock, at 800x600 in the default chase view. The demo
# aircraft's model carries no texture pack of its own: its hull and canopy are the texture
# package of its model set (player_aircraft.txt's set_textures list), which the actor builder
# registers and creates for its member group. The frame written after the flight line of 2 s
# (the reference rasterizer drawing from the line of 1 s, that frame alone) must show the hull's
# grey where the aircraft's model projects (its hull draw's origin, by the view, projection and
# model matrix of that draw in the call log): of the 21x21 pixels around it, at least 90% lit
# (a channel above 60); a material without its texture draws black.
#   aircraft_skin.sh <orv7> <data folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-skin-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$data"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2"
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_SCRIPT_CLOCK ORV_XINPUT_PADS
(cd "$work/data" && exec env ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES='flight: frame 120 +1' ORV_D3D_REFERENCE_FROM='flight: frame 60 ' ORV_D3D_FRAMES_ONLY=1 \
   ORV_D3D_FRAMES_DIR="$work/frames" ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT='flight: frame 180 ' \
   ORV_D3D_CALL_LOG="$work/calls.log" ORV_D3D_CALL_LOG_VALUES=1 "$orv7" >/dev/null 2>"$work/run.log")
rc=$?
[ "$rc" -eq 0 ] || { echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; exit 1; }
. "$here/frames_written.sh"
keep_entry "$work/run.log" 'flight: frame 120 +1' "$work/chase" || { echo "FAILED: no frame after 2 s"; exit 1; }
HERE=$here python3 - "$work/chase.png" "$(sed 's/^frame_0*//; s/\.png$//' "$work/chase.txt")" "$work/calls.log" <<'PY'
import os
import sys
sys.path.insert(0, os.environ["HERE"])
from frame_features_pixels import draw_constants, frame_calls, project_model  # noqa: E402
from hud_text_pixels import read_png  # noqa: E402

HULL = "DrawIndexedPrimitive 5 0 0 296 0 "
png, present, calls = sys.argv[1], int(sys.argv[2]), sys.argv[3]
width, height, rows = read_png(png)
draws = draw_constants(frame_calls(calls, {present}).get(present, []), HULL)
if not draws:
    sys.exit("FAILED: the frame draws no hull of the player's aircraft")
x, y, w = project_model(draws[0], width, height)
cx, cy = int(round(x)), int(round(y))
box = [(i, j) for j in range(cy - 10, cy + 11) for i in range(cx - 10, cx + 11) if 0 <= i < width and 0 <= j < height]
lit = sum(1 for i, j in box if max(rows[j][3 * i:3 * i + 3]) > 60)
if w > 0 and len(box) == 441 and lit >= 0.9 * len(box):
    print("ok: the player's aircraft shows its hull's texture where it projects (%d of %d pixels lit at %d,%d)"
          % (lit, len(box), cx, cy))
else:
    sys.exit("FAILED: the player's aircraft at %d,%d (depth %.1f): %d of %d pixels lit" % (cx, cy, w, lit, len(box)))
PY
