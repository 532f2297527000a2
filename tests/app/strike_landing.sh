#!/usr/bin/env bash
# The strike's landing, in a copy of the demo data whose campaign begins with the strike (as
# strike_mission.sh builds it) and whose strike is only the landing: its one flight phase clears on
# the "cleared" flag, the player's unit appears in the air 2.5 km north of the landing approach's
# post, heading south toward it, with no take-off, the player flies an attack aircraft (its class
# may target the approach's post), and an air-strike target (unit 10, a container member) rides the
# approach's one leg (its record's path pair: path 1 of group 3 in strike_paths.txt):
#  - the target takes the post's place from its unit's path (0, 600, 8000), not its unit's own;
#  - the player locks it, and within 2 km and 20 degrees of the post the run along the approach
#    begins by itself and starts the landing: "landing begun", the "touch-down" on the runway, the
#    pad's brake, "landing complete";
#  - the script's touch-down handler sets the clear flag and the mission clears.
#   strike_landing.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup landing "$@"
. "$(dirname "$0")/logged_flight.sh"

build landing "sed -i 's/^mission 1\$/mission 9/; s/^mission 3\$/mission 1/' missions.txt &&
  grep -q '^package 0x4D534E02' missions.txt &&
  sed -i 's/^category 0\$/category 5/' aircraft.txt && grep -q '^category 5\$' aircraft.txt &&
  sed -i 's/^unit 0 0 0 600 -2000 0 0\$/unit 0 0 0 600 10500 0 180/; /^phase .* stage1 1 next\$/d; s/^\(phase .* cleared\) 5\$/\1 30/' strike_tree.txt &&
  grep -q '^unit 0 0 0 600 10500 0 180\$' strike_tree.txt && ! grep -q 'stage1 1 next' strike_tree.txt &&
  grep -q '^phase .* cleared 30\$' strike_tree.txt &&
  sed -i '/^path 2 1 800\$/a unit 2 0 0 0 0 0 180\\nmodel 5\\nmember 13 100 0\\ncourse 3 1' strike_tree.txt &&
  grep -q '^course 3 1\$' strike_tree.txt && printf 'model post 0x40000\nbox 0 0 0 1 1 1\nparams 0x200\n' >>strike_models.txt &&
  sed -i '/^  Game.StartTakeoff()\$/d' strike_script.lua && ! grep -q 'StartTakeoff' strike_script.lua"

# The pad: at rest until the touch-down, then the left trigger (the brake) held to the stop.
stop='landing complete' fly_until "$orv7" "$work/landing.log" 120 "$work/landing" ORV_D3D_UNPACED=1 \
  ORV_XINPUT_SCRIPT="touch-down+0@0:0:0,0,0,0:255,0"
check "the landing run exits 0" 0 $?
has "the target appears at the approach's post" "$work/landing.log" '^event: frame [0-9]+ appeared obj [0-9]+ [a-z-]+ unit 10 side 2 pos 0.00 600.00 8000.00$'
has "the landing begins" "$work/landing.log" '^event: frame [0-9]+ landing begun$'
has "the plane touches down" "$work/landing.log" '^event: frame [0-9]+ touch-down$'
has "the plane rolls out" "$work/landing.log" '^event: frame [0-9]+ landing roll-out$'
has "the landing completes" "$work/landing.log" '^event: frame [0-9]+ landing complete$'
has "the mission clears" "$work/landing.log" '^event: frame [0-9]+ mission cleared$'
# The clear is the script's touch-down handler's: within a few frames of the touch-down.
order=$(events "$work/landing.log" | awk '/ landing begun$/{b=$3} / touch-down$/{t=$3} / landing complete$/{c=$3}
  / mission cleared$/{m=$3}
  END { print (b > 0 && t > b && c > t && m >= t && m <= t + 5) ? "in order" : "out of order (" b " " t " " c " " m ")" }')
check "landing begun, touch-down with the clear, landing complete, in that order" "in order" "$order"
# Where it stopped: on the runway (x -25 to 25, z -2500 to -500, on the ground), at rest.
stopped=$(grep -a '^flight: ' "$work/landing.log" | awk '!seen[$0]++' | tail -1 |
  awk '{ print ($8 + 0 >= -25 && $8 + 0 <= 25 && $10 + 0 >= -2500 && $10 + 0 <= -500 && $9 + 0 < 1 && $15 == "0.00") ? "on the runway" : "elsewhere (" $0 ")" }')
check "the plane stops on the runway" "on the runway" "$stopped"
lacks "the player is not destroyed" "$work/landing.log" '^event: .* destroyed obj 0 '
exit $fail
