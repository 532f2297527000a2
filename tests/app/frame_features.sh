#!/usr/bin/env bash
# The first fight's frames read by features (frame_features_pixels.py), in the real orv7 with the
# reference rasterizer at 800x600, on a copy of the demo data whose enemy starts 700 m ahead (60 m
# to the right, 20 m up, flying the player's way), so that it shows as more than a dot, and that
# fires nothing (its missiles' smoke trails start where it fires, over it). The pad switches to
# the nose view (the right stick's click: its camera rolls with the aircraft), fires the missile at
# mission frame 130 (B: after the level frame, which its trail towards the enemy would cover),
# holds the stick right from mission frame 150 to 330 (a 30-degree bank) and pulls it back from
# frame 360. Five frames are kept, each written by the device at a set present after its line of
# the log: the first after the flight line of 2 s (level: the ground or the sea meets the sky at
# the horizon in every column), the twelfth after the player's missile leaves (launch: the missile
# and its trail ahead), the third after the enemy's destruction (destroyed: the explosion the kill
# starts is drawn from the second on), the first after the flight line of 5 s (rolled) and of 7 s
# (pitched up), with the call log (the enemy's projection). The rasterizer draws the
# frames written alone (ORV_D3D_FRAMES_ONLY), from the mission's start on, and the window closes 5 frames after
# the line of 7 s. The frames stay in <out folder> (level.png, launch.png, destroyed.png,
# rolled.png, pitched.png; the CTest orv7_golden_frames compares the first four with their golden
# images).
#   frame_features.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable> <out folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/demo_copy.sh"
out=$7
demo_setup frames "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build near "sed -i 's/^unit 2 0 0 3000 4000 0 180\$/unit 2 0 60 3020 700 0 0/; /^weapon 7 2 1 2000 /d' mission_tree.txt &&
  ! grep -q '^weapon ' mission_tree.txt"
mkdir -p "$work/frames"
(cd "$work/near" && exec env ORV_D3D_UNPACED=1 ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES="flight: frame 120 +1,fired type 6 +12,destroyed obj 1 +3,flight: frame 300 +1,flight: frame 420 +1" \
   ORV_D3D_REFERENCE_FROM='entered mode "CampaignGame"' ORV_D3D_FRAMES_ONLY=1 ORV_D3D_FRAMES_DIR="$work/frames" \
   ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT='flight: frame 420 +5' \
   ORV_XINPUT_SCRIPT="30@0:0x0080;40@0:0;130@0:0x2000;140@0:0;150@0:0:20600,0;330@0:0:0,0;360@0:0:0,-14000" \
   ORV_D3D_CALL_LOG="$work/calls.log" ORV_D3D_CALL_LOG_VALUES=1 "$orv7" >/dev/null 2>"$work/run.log")
rc=$?
. "$here/frames_written.sh"
check "the frame run exits 0" 0 "$rc"
keep() {  # name, entry of ORV_D3D_FRAMES
  keep_entry "$work/run.log" "$2" "$out/$1" || { echo "FAILED: no $1 frame"; fail=1; }
}
if ! grep -aq '^flight: frame 420 ' "$work/run.log"; then echo "FAILED: the flight never reaches 7 s"; tail -20 "$work/run.log"; exit 1; fi
keep level 'flight: frame 120 +1'
if grep -aq '^event: frame [0-9]* fired type 6 ' "$work/run.log"; then keep launch 'fired type 6 +12'
else echo "FAILED: the player's missile is never fired"; fail=1; fi
if grep -aq '^event: frame [0-9]* destroyed obj 1 ' "$work/run.log"; then keep destroyed 'destroyed obj 1 +3'
else echo "FAILED: the missile never destroys the enemy"; fail=1; fi
keep rolled 'flight: frame 300 +1'
keep pitched 'flight: frame 420 +1'
cp "$work/run.log" "$out/run.log"
roll() { grep -a "^flight: frame $1 " "$work/run.log" | head -1 | awk '{print $20}'; }
level=$(roll 120)
rolled=$(roll 300)
pitch=$(grep -a '^flight: frame 420 ' "$work/run.log" | head -1 | awk '{print $18}')
echo "flight: level roll $level, rolled $rolled, pitch at 7 s $pitch"
ln -sf "$work/calls.log" "$out/calls.log"
python3 "$here/frame_features_pixels.py" "$out" "$level" "$rolled" || fail=1
rm -f "$out/calls.log"
exit $fail
