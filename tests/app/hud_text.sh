#!/usr/bin/env bash
# Reads the reference flight (reference_flight.sh: campaign mission 1 of the demo data in the real
# orv7 with the reference rasterizer writing a frame every 10 presents from the 100th) for the
# third frame written after the log shows four seconds of mission time (the HUD draws its flight
# parts from a little after four seconds; tests/app/hud_text_pixels.py): the speed and altitude
# readouts show their digits in the demo font inside their frames, centred on the frames' anchors,
# and nothing is lit in the frames' band outside the frames and the marker. 800x600, the game's
# smallest mode.
#   hud_text.sh <reference flight folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
if [ ! -f "$dir/run.log" ]; then echo "FAILED: no reference flight in $dir"; exit 1; fi
if ! grep -aq '^flight: .* t 4\.' "$dir/run.log"; then echo "FAILED: the flight never reaches four seconds"; exit 1; fi
if [ ! -f "$dir/hud_text.png" ]; then echo "FAILED: no frame written after four seconds"; exit 1; fi
echo "frame: $(cat "$dir/hud_text.txt")"
python3 "$here/hud_text_pixels.py" "$dir/hud_text.png"
