#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in the real orv7, headless, on the simulated clock,
# with the Direct3D 9 stand-in's reference rasterizer writing a frame every 10 presents from the
# 100th and its call log in a file, and reads the frame written after the log shows one second of
# mission time: the post-process chain and the post effects draw every pass (the device refuses
# no draw in the whole run and no pass is skipped for a missing shader), and the composed frame
# shows the scene (the sky's clear colour), not black. 800x600, the game's smallest mode.
#   post_frame.sh <orv7> <data folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "/tmp/orv7-postframe-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$2"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_XINPUT_PADS=0
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT
(cd "$work/data" && exec env ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES="$(seq -s, 100 10 6000)" ORV_D3D_FRAMES_DIR="$work/frames" ORV_SIM_FRAMES=0 \
   ORV_D3D_CALL_LOG="$work/calls.log" "$orv7" >/dev/null 2>"$work/run.log") &
pid=$!
written() { grep -ac '^\[d3d9\] frame [0-9]* written' "$work/run.log"; }
n=
for _ in $(seq 6000); do
  if [ -z "$n" ] && grep -aq '^flight: .* t 1\.' "$work/run.log"; then n=$(written); fi
  [ -n "$n" ] && [ "$(written)" -ge $((n + 1)) ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
rc=$?
fail=0
if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; fail=1; fi
if [ -z "$n" ]; then echo "FAILED: the flight never reaches one second"; tail -20 "$work/run.log"; exit 1; fi
refused=$(grep -ac ' refused: ' "$work/calls.log")
if [ "$refused" -eq 0 ]; then
  echo "ok: the device refuses no draw"
else
  echo "FAILED: the device refuses $refused calls"; grep -a ' refused: ' "$work/calls.log" | sort | uniq -c | head; fail=1
fi
if grep -aq '^PostProcess: no shader' "$work/run.log"; then
  echo "FAILED: passes skipped:"; grep -a '^PostProcess: no shader' "$work/run.log"; fail=1
else
  echo "ok: no pass is skipped for a missing shader"
fi
if [ "$(grep -ac 'BeginEvent 0x00000000 FinalScene' "$work/calls.log")" -eq 0 ]; then
  echo "FAILED: no frame replays a FinalScene buffer"; fail=1
fi
frame=$(sed -n 's/^\[d3d9\] frame [0-9]* written to //p' "$work/run.log" | sed -n "$((n + 1))p")
if [ -z "$frame" ] || [ ! -f "$frame" ]; then echo "FAILED: no frame written after one second"; exit 1; fi
echo "frame: $(basename "$frame")"
python3 "$here/post_frame_pixels.py" "$frame" || fail=1
exit $fail
