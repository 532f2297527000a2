#!/usr/bin/env bash
# A modder's asset as a modelling tool writes it, through the demo build into the running game:
# a copy of the demo data whose enemy fighter is a modder's OBJ plate (UV-mapped with v up,
# concave faces, a continued line, no normals; modder_assets.py) textured magenta over yellow,
# 700 m ahead of the player as in the frame-feature run (60 m right, 20 m up, firing nothing), with
# no order (it flies on level, so its top stays up). The
# frame written after the flight line of 2 s, from the nose view at 800x600, must show the
# texture's top half above its bottom half on the model (modder_assets.py check). The modder's
# launch sound (a WAV beside weapons.cues.txt, in the extensible header form) takes the generated
# one's place: the pad fires at mission frame 130 and the mix (ORV_XAUDIO2_WAV) carries its tone
# from the shot on (modder_assets.py tone), and the modder's cue that the mission script plays 1 s
# into the mission from the flight line of 1 s on (modder_assets.py horn); the run ends at the flight
# line of 4 s. The copy's
# terrain is the modder's height map, painted north up with one white-marked hill of 5000 m in the
# image's lower right: the same frame must show it where docs/assets.md puts it, 4 km east and
# 12 km south of the start, so on the left of the southbound player's view, its peak above the
# eye's level (modder_assets.py hill). The pad's Back button (mission frame 300) turns the radar
# to its north-fixed map, whose image the demo build makes from the terrain (its "radar" line):
# the frame after the flight line of 6 s must show the snow of the hill on it where the doc
# puts it, right of and below the map's middle (modder_assets.py radar). The frames stay in
# <out folder> (upright.png, radar.png).
#   modder_assets.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable> <out folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/demo_copy.sh"
out=$7
demo_setup modder "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build modder "python3 '$here/modder_assets.py' make . &&
  sed -i 's/^unit 2 0 0 3000 4000 0 180\$/unit 2 0 60 3020 700 0 0/; /^weapon 7 2 1 2000 /d; /^engage 0 10000\$/d' mission_tree.txt &&
  ! grep -q '^weapon \|^engage ' mission_tree.txt"
mkdir -p "$work/frames"
# The frames kept are the first presents after the flight lines of 2 s and 6 s, chosen by the
# log's order (ORV_D3D_FRAMES names them); the reference rasterizer draws from the flight line of
# 1 s on, those frames alone (ORV_D3D_FRAMES_ONLY), and the window closes at the flight line of
# 7 s. A run that never gets there is ended by the test's time limit.
(cd "$work/modder" && exec env ORV_D3D_UNPACED=1 ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES='flight: frame 120 +1,flight: frame 360 +1' ORV_D3D_REFERENCE_FROM='flight: frame 60 ' ORV_D3D_FRAMES_ONLY=1 ORV_D3D_FRAMES_DIR="$work/frames" \
   ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT='flight: frame 420 ' \
   ORV_XINPUT_SCRIPT="30@0:0x0080;40@0:0;130@0:0x2000;140@0:0;300@0:0x0020;310@0:0" ORV_XAUDIO2_WAV="$work/mix.wav" ORV_SIM_FRAME_MARKS=1 \
   "$orv7" >/dev/null 2>"$work/run.log")
check "the frame run exits 0" 0 $?
. "$here/frames_written.sh"
cp "$work/run.log" "$out/run.log"
grep -aq '^flight: frame 120 ' "$work/run.log" || { echo "FAILED: the flight never reaches 2 s"; tail -20 "$work/run.log"; exit 1; }
keep_entry "$work/run.log" 'flight: frame 120 +1' "$out/upright" || { echo "FAILED: no frame after 2 s"; exit 1; }
keep_entry "$work/run.log" 'flight: frame 360 +1' "$out/radar" || { echo "FAILED: no frame after 6 s"; exit 1; }
python3 "$here/modder_assets.py" check "$out/upright.png" || fail=1
python3 "$here/modder_assets.py" hill "$out/upright.png" || fail=1
python3 "$here/modder_assets.py" radar "$out/radar.png" || fail=1
python3 "$here/modder_assets.py" tone "$work/mix.wav" "$work/run.log" || fail=1
python3 "$here/modder_assets.py" horn "$work/mix.wav" "$work/run.log" || fail=1
exit $fail
