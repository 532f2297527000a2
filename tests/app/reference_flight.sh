#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data once in the real orv7, headless, on the simulated
# clock, with the Direct3D 9 stand-in's reference rasterizer on and its call log in a file; the
# device writes the first present after the flight line of one second of mission time and the
# 25th after the line of four seconds, and the window closes 30 frames after that line. The
# rasterizer draws on the CPU the two frames written alone (ORV_D3D_FRAMES_ONLY), from the mission's
# start on (ORV_D3D_REFERENCE_FROM: the title and the menus keep no calls for the first frame's
# line; the display is the game's smallest mode, 800x600, to keep it short), so the checks of this
# one run share it (post_frame.sh, hud_text.sh). Keeps in
# <out folder>: run.log (standard error), calls.log, and the frames the checks read:
# post_frame.png and hud_text.png (their names in post_frame.txt and hud_text.txt). Fails when the
# run does not exit 0 or never reaches four seconds.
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
   ORV_D3D_FRAMES="flight: frame 60 +1,flight: frame 240 +25" ORV_D3D_FRAMES_ONLY=1 ORV_D3D_FRAMES_DIR="$work/frames" \
   ORV_D3D_REFERENCE_FROM='entered mode "CampaignGame"' \
   ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT='flight: frame 240 +30' \
   ORV_D3D_CALL_LOG="$out/calls.log" "$orv7" >/dev/null 2>"$out/run.log")
rc=$?
. "$(dirname "$0")/frames_written.sh"
fail=0
if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$out/run.log"; fail=1; fi
keep_entry "$out/run.log" 'flight: frame 60 +1' "$out/post_frame"
keep_entry "$out/run.log" 'flight: frame 240 +25' "$out/hud_text"
if ! grep -aq '^flight: frame 240 ' "$out/run.log"; then echo "FAILED: the flight never reaches four seconds"; tail -20 "$out/run.log"; fail=1; fi
exit $fail
