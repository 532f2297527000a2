#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data once in the real orv7, headless, on the simulated
# clock, with the Direct3D 9 stand-in's reference rasterizer writing a frame every 10 presents from
# the 100th and its call log in a file, until the third frame written after the log shows four
# seconds of mission time; then ends it with SIGINT. The rasterizer draws every frame on the CPU
# (the display is the game's smallest mode, 800x600, to keep it short), so the checks of this one
# run share it (post_frame.sh, hud_text.sh). Keeps in <out folder>: run.log (standard error),
# calls.log, and the frames the checks read: post_frame.png, the frame written after one second
# of mission time, and hud_text.png, the third written after four seconds (their names in
# post_frame.txt and hud_text.txt). Fails when the run does not exit 0 or never reaches four
# seconds.
#   reference_flight.sh <orv7> <data folder> <out folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$3
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "/tmp/orv7-refflight-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$2"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_XINPUT_PADS=0
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT
(cd "$work/data" && exec env ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES="$(seq -s, 100 10 6000)" ORV_D3D_FRAMES_DIR="$work/frames" ORV_SIM_FRAMES=0 \
   ORV_D3D_CALL_LOG="$out/calls.log" "$orv7" >/dev/null 2>"$out/run.log") &
pid=$!
. "$(dirname "$0")/frames_written.sh"
written() { frames_written "$out/run.log"; }
n1= n4=
# Bounded by the test's time limit (a loaded machine draws a frame in seconds), not a count of polls.
while [ "$SECONDS" -lt 3600 ]; do
  if [ -z "$n1" ] && grep -aq '^flight: .* t 1\.' "$out/run.log"; then n1=$(written); fi
  if [ -z "$n4" ] && grep -aq '^flight: .* t 4\.' "$out/run.log"; then n4=$(written); fi
  [ -n "$n4" ] && [ "$(written)" -ge $((n4 + 3)) ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
rc=$?
fail=0
if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$out/run.log"; fail=1; fi
# The frames in the order written: each one wanted is written before the run was told to end.
keep() {  # name, index among the frames written
  keep_frame "$out/run.log" "$2" "$out/$1"
}
[ -n "$n1" ] && keep post_frame $((n1 + 1))
[ -n "$n4" ] && keep hud_text $((n4 + 3))
if [ -z "$n4" ]; then echo "FAILED: the flight never reaches four seconds"; tail -20 "$out/run.log"; fail=1; fi
exit $fail
