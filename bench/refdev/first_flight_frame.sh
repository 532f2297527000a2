#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in orv7, headless, on the simulated clock, with the
# reference device writing a frame every 10 presents, until two seconds of mission time; prints the
# CPU time (milliseconds, one a line) of each frame written after the first second.
#   first_flight_frame.sh <orv7> <data folder> <WxH>
set -u
orv7=$1
size=$3
work=$(mktemp -d "/tmp/orv7-benchflight-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data" "$work/frames"
cp -r "$2"/. "$work/data"/
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_XINPUT_PADS=0 ORV_D3D_REFERENCE_THREADS=4
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_D3D_CALL_LOG
log=$work/run.log
(cd "$work/data" && exec env ORV_WIN32_DESKTOP="$size" ORV_D3D_DISPLAY_MODE="$size@60" \
   ORV_D3D_FRAMES="$(seq -s, 100 10 6000)" ORV_D3D_FRAMES_DIR="$work/frames" ORV_SIM_FRAMES=0 \
   "$orv7" >/dev/null 2>"$log") &
pid=$!
# Bounded by the time limit below, not a count of polls.
while [ "$SECONDS" -lt 1800 ]; do
  grep -aq '^flight: .* t 2\.' "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
sed -n '/^flight: .* t 1\./,$p' "$log" | sed -n 's/^\[d3d9\] frame [0-9]* cost \([0-9.]*\) ms of CPU$/\1/p'
