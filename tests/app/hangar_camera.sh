#!/usr/bin/env bash
# The aircraft viewer's hangar seen from its cut's camera: the demo data in the real orv7,
# headless, on the simulated clock, at 800x600. Top-menu choice 4 opens the viewer; its hangar
# cinema plays the hangar cut, whose camera instance reads the cut's camera curves (20 m in front
# of the stand, 2 m up). The frame written 30 frames after the aircraft stands in the hangar
# must draw the aircraft's hull with the camera's position as its eye constant (register 8):
# without the cut's camera the hangar's view stays at the origin. The hull's view (registers 0
# to 3) must be that camera's, so the aircraft stands in front of it, and the frame must show
# the hull where its origin projects: without the camera's view the hull is drawn around the eye.
#   hangar_camera.sh <orv7> <data folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-hangarcam-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$data"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=4"
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_SCRIPT_CLOCK ORV_XINPUT_PADS
(cd "$work/data" && exec env ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES='stands in the hangar+30' ORV_D3D_FRAMES_ONLY=1 ORV_D3D_FRAMES_DIR="$work/frames" \
   ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT='stands in the hangar+40' \
   ORV_D3D_CALL_LOG="$work/calls.log" ORV_D3D_CALL_LOG_VALUES=1 "$orv7" >/dev/null 2>"$work/run.log")
rc=$?
[ "$rc" -eq 0 ] || { echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; exit 1; }
. "$here/frames_written.sh"
keep_entry "$work/run.log" 'stands in the hangar+30' "$work/hangar" || { echo "FAILED: no hangar frame"; exit 1; }
HERE=$here python3 - "$work/hangar.png" "$(sed 's/^frame_0*//; s/\.png$//' "$work/hangar.txt")" "$work/calls.log" <<'PY'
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
    sys.exit("FAILED: the hangar frame draws no hull of the viewer's aircraft")
c = draws[0]
eye = c.get(8, [0, 0, 0, 0])[:3]
if not all(abs(a - b) < 0.01 for a, b in zip(eye, (0.0, 2.0, 20.0))):
    sys.exit("FAILED: the viewer's aircraft is drawn from %s, not the cut camera's (0, 2, 20)" % eye)
print("ok: the viewer's aircraft is drawn from the cut camera's position %s" % eye)
# The camera looks straight at the stand: its view takes the camera's position to the origin.
moved = c.get(3, [0, 0, 0, 1])[:3]
if not all(abs(a + b) < 0.01 for a, b in zip(moved, eye)):
    sys.exit("FAILED: the hull's view moves the world by %s, not by minus the camera's position" % moved)
try:
    x, y, w = project_model(c, width, height)
except ZeroDivisionError:  # the hull's origin at the eye
    x, y, w = -1, -1, 0.0
cx, cy = int(round(x)), int(round(y))
box = [(i, j) for j in range(cy - 10, cy + 11) for i in range(cx - 10, cx + 11) if 0 <= i < width and 0 <= j < height]
hull = sum(1 for i, j in box if min(rows[j][3 * i:3 * i + 3]) > 110)
if w > 1 and len(box) == 441 and hull >= 0.9 * len(box):
    print("ok: the hangar shows the viewer's aircraft where it projects (%d of %d pixels of its hull at %d,%d, "
          "%.1f m ahead)" % (hull, len(box), cx, cy, w))
else:
    sys.exit("FAILED: the viewer's aircraft projects to %d,%d (depth %.1f): %d of %d pixels of its hull"
             % (cx, cy, w, hull, len(box)))
PY
