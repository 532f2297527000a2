#!/usr/bin/env bash
# Campaign mission 2's frames read by features (strike_frames_pixels.py), in the real orv7 with the
# reference rasterizer at 800x600, on a copy of the demo data whose campaign begins with the strike
# (the ids of the first and third mission records swapped), whose first flight phase, cleared by
# the column's vehicle alone, is its last (so the mission ends soon after the first kill), whose
# vehicle stands 400 m east of the player's line (so that the player plane does not hide its
# explosion from the chase camera; it does not drive its road) and whose bomber flight flies its
# run at 200 m, not 1,500 m, from 500 m ahead of the take-off (so that the take-off's chase view sees it ahead above the
# horizon), whose first helicopter hovers at 100 m, 150 m west of the runway, ahead of the take-off and
# whose ground vehicle (a neutral unit of its own) stands on the grass 100 m west of it (so that the
# start frame shows both where they project). The keyboard holds the throttle for the take-off; the pad fires every half second
# from mission frame 520 until the first missile leaves (at frame 700: one missile, whose hit
# destroys the vehicle, so no other missile's impact stands near it). The device writes, with the
# call log (the cameras' projections): the first present after the flight line of 3 s (the
# take-off roll: the runway below the horizon, the hangars beside it, the bombers ahead, the sky
# above), the third after the vehicle's destruction (its explosion, drawn from the second on) and
# every 20th from the first after the clear (the clear's fade to black, past the end 122 mission
# frames later); the rasterizer draws the frames written alone (ORV_D3D_FRAMES_ONLY), and the window closes 170
# frames after the clear. The frames stay in <out folder> (start.png, explosion.png, fade_N.png).
#   strike_frames.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable> <out folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/demo_copy.sh"
out=$7
demo_setup strikeframes "$@"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build short "sed -i 's/^mission 1\$/mission 9/; s/^mission 3\$/mission 1/' missions.txt &&
  sed -i 's/^phase 100000 100000 3600 stage1 1 next\$/phase 100000 100000 3600 column 1/; /^phase .* cleared 5\$/d' strike_tree.txt &&
  grep -q '^phase 100000 100000 3600 column 1\$' strike_tree.txt &&
  sed -i 's/^unit 2 0 0 0 5000 0 180\$/unit 2 0 400 0 5000 0 180/; /^drive 0 1000 30 10\$/d' strike_tree.txt &&
  grep -q '^unit 2 0 400 0 5000 0 180\$' strike_tree.txt && ! grep -q '^drive 0 1000 ' strike_tree.txt &&
  sed -i 's/^unit 1 0 0 1500 -1000 0 0\$/unit 1 0 0 200 -1900 0 0/' strike_tree.txt &&
  sed -i '/^group bombers/,/^group fighters/ s/^key \\([0-9]*\\) \\([-0-9]*\\) 1500 /key \\1 \\2 200 /; s/^key 0 0 200 -1000\$/key 0 0 200 -1900/' strike_paths.txt &&
  grep -q '^unit 1 0 0 200 -1900 0 0\$' strike_tree.txt && grep -q '^key 0 0 200 -1900\$' strike_paths.txt &&
  [ \$(grep -c '^key [0-9]* [-0-9]* 200 ' strike_paths.txt) = 7 ] &&
  sed -i 's/^unit 2 0 100 1000 21000 0 180\$/unit 3 0 -150 100 -2000 0 180/; /^fly -1900 1000 21000 /d' strike_tree.txt &&
  grep -q '^unit 3 0 -150 100 -2000 0 180\$' strike_tree.txt && ! grep -q '^fly -1900 ' strike_tree.txt &&
  sed -i '/^# Mission-wide flags/i unit 3 0 -100 0 -1700 0 180\\nmodel 1\\nmember 3 100 0\\nground 40 2 20 30 0 0 0 0 0 1' strike_tree.txt &&
  grep -q '^unit 3 0 -100 0 -1700 0 180\$' strike_tree.txt"
shots=""
for f in $(seq 520 30 700); do shots="$shots$f@0:0x2000;$((f + 5))@0:0;"; done
mkdir -p "$work/frames"
fades=$(for k in $(seq 0 8); do printf ',mission cleared+%d' $((1 + 20 * k)); done)
(cd "$work/short" && exec env ORV_D3D_UNPACED=1 ORV_WIN32_DESKTOP=800x600 ORV_D3D_DISPLAY_MODE=800x600@60 \
   ORV_D3D_FRAMES="flight: frame 180 +1,destroyed obj 3 +3$fades" ORV_D3D_FRAMES_ONLY=1 ORV_D3D_FRAMES_DIR="$work/frames" \
   ORV_D3D_REFERENCE_FROM='entered mode "CampaignGame"' ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT='mission cleared+170' \
   ORV_D3D_CALL_LOG="$work/calls.log" ORV_D3D_CALL_LOG_VALUES=1 \
   ORV_WIN32_KEYS=0x57 ORV_XINPUT_SCRIPT="${shots%;}" "$orv7" >/dev/null 2>"$work/run.log")
check "the frame run exits 0" 0 $?
. "$here/frames_written.sh"
if ! grep -aq '^flight: frame 180 ' "$work/run.log" || ! grep -aq '^event: frame [0-9]* destroyed obj 3 ' "$work/run.log" ||
   ! grep -aq '^event: frame [0-9]* mission cleared$' "$work/run.log" || ! grep -aq '^event: frame [0-9]* all phases done$' "$work/run.log"; then
  echo "FAILED: the run never reaches the take-off, the kill, the clear or the end"
  grep -a '^event: ' "$work/run.log" | awk '!seen[$0]++' | tail -20
  exit 1
fi
keep_entry "$work/run.log" 'flight: frame 180 +1' "$out/start" || { echo "FAILED: no start frame"; fail=1; }
keep_entry "$work/run.log" 'destroyed obj 3 +3' "$out/explosion" || { echo "FAILED: no explosion frame"; fail=1; }
for k in $(seq 0 8); do
  keep_entry "$work/run.log" "mission cleared+$((1 + 20 * k))" "$out/fade_$(printf %02d $k)" || break
done
cp "$work/run.log" "$out/run.log"
python3 "$here/strike_frames_pixels.py" "$out" "$work/calls.log" || fail=1
exit $fail
