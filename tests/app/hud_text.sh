#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in the real orv7, headless, on the simulated clock, with
# the Direct3D 9 stand-in's reference rasterizer at 1280x720 writing a frame every 30 presents, and
# reads the last frame written after two seconds of mission time (tests/app/hud_text_pixels.py):
# the speed and altitude readouts show their digits in the demo font inside their frames, centred
# on the frames' anchors, and nothing is lit in the frames' band outside the frames and the marker.
#   hud_text.sh <orv7> <data folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/logged_flight.sh"
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "/tmp/orv7-hudtext-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$2"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_XINPUT_PADS=0
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_D3D_CALL_LOG
fly_until "$orv7" "$work/run.log" 2 "$work/data" ORV_WIN32_DESKTOP=1280x720 ORV_D3D_DISPLAY_MODE=1280x720@60 \
  ORV_D3D_FRAMES="$(seq -s, 30 30 6000)" ORV_D3D_FRAMES_DIR="$work/frames"
rc=$?
fail=0
if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; fail=1; fi
if ! grep -aq '^flight: .* t 2\.' "$work/run.log"; then
  echo "FAILED: the flight never reaches two seconds"; tail -20 "$work/run.log"; exit 1
fi
last=$(ls "$work/frames" | sort | tail -1)
if [ -z "$last" ]; then echo "FAILED: no frame written"; exit 1; fi
echo "frame: $last"
python3 "$here/hud_text_pixels.py" "$work/frames/$last" || fail=1
exit $fail
