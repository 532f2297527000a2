#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in the real orv7, headless, on the simulated clock, with
# the Direct3D 9 stand-in's reference rasterizer writing a frame every 10 presents from the 100th,
# and reads the third frame written after the log shows four seconds of mission time (the HUD draws
# its flight parts from a little after four seconds; tests/app/hud_text_pixels.py): the speed and
# altitude readouts show their digits in the demo font inside their frames, centred on the frames'
# anchors, and nothing is lit in the frames' band outside the frames and the marker. The rasterizer
# draws every frame on the CPU: the display is the game's smallest mode, 800x600, to keep it short.
#   hud_text.sh <orv7> <data folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "/tmp/orv7-hudtext-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$2"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_XINPUT_PADS=0
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_D3D_CALL_LOG
(cd "$work/data" && exec env ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES="$(seq -s, 100 10 6000)" ORV_D3D_FRAMES_DIR="$work/frames" ORV_SIM_FRAMES=0 \
   "$orv7" >/dev/null 2>"$work/run.log") &
pid=$!
written() { grep -ac '^\[d3d9\] frame [0-9]* written' "$work/run.log"; }
n=
for _ in $(seq 6000); do
  if [ -z "$n" ] && grep -aq '^flight: .* t 4\.' "$work/run.log"; then n=$(written); fi
  [ -n "$n" ] && [ "$(written)" -ge $((n + 3)) ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
rc=$?
fail=0
if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; fail=1; fi
if [ -z "$n" ]; then echo "FAILED: the flight never reaches four seconds"; tail -20 "$work/run.log"; exit 1; fi
# The frames in the order written: the one wanted is written before the run was told to end.
frame=$(sed -n 's/^\[d3d9\] frame [0-9]* written to //p' "$work/run.log" | sed -n "$((n + 3))p")
if [ -z "$frame" ] || [ ! -f "$frame" ]; then echo "FAILED: no frame written after four seconds"; exit 1; fi
echo "frame: $(basename "$frame")"
python3 "$here/hud_text_pixels.py" "$frame" || fail=1
exit $fail
