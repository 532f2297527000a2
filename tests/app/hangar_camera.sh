#!/usr/bin/env bash
# The aircraft viewer's hangar seen from its cut's camera: the demo data in the real orv7,
# headless, on the simulated clock, at 800x600. Top-menu choice 4 opens the viewer; its hangar
# cinema plays the hangar cut, whose camera instance reads the cut's camera curves (20 m in front
# of the stand, 2 m up). The frame written 30 frames after the aircraft stands in the hangar
# must draw the aircraft's hull with the camera's position as its eye constant (register 8):
# without the cut's camera the hangar's view stays at the origin.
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
HERE=$here python3 - "$(sed 's/^frame_0*//; s/\.png$//' "$work/hangar.txt")" "$work/calls.log" <<'PY'
import os
import sys
sys.path.insert(0, os.environ["HERE"])
from frame_features_pixels import draw_constants, frame_calls  # noqa: E402

HULL = "DrawIndexedPrimitive 5 0 0 296 0 "
present, calls = int(sys.argv[1]), sys.argv[2]
draws = draw_constants(frame_calls(calls, {present}).get(present, []), HULL)
if not draws:
    sys.exit("FAILED: the hangar frame draws no hull of the viewer's aircraft")
eye = draws[0].get(8, [0, 0, 0, 0])[:3]
if all(abs(a - b) < 0.01 for a, b in zip(eye, (0.0, 2.0, 20.0))):
    print("ok: the viewer's aircraft is drawn from the cut camera's position %s" % eye)
else:
    sys.exit("FAILED: the viewer's aircraft is drawn from %s, not the cut camera's (0, 2, 20)" % eye)
PY
