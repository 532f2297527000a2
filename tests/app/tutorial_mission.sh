#!/usr/bin/env bash
# The demo's tutorial mission in the real orv7, headless, on the simulated clock (a copy of the
# demo data whose first campaign mission is the tutorial): the script begins the target
# tutorial's step machine at the first objective; the machine reads the player's target through
# the tutorial's world:
#  - step 1 at once, step 2 as soon as the player's target is the soldier (kind 19) 2.5 km ahead;
#  - step 3 once the soldier stayed within 1.5 km for 10 s; the script hears it and the mission
#    clears;
#  - a copy whose soldier is a ground object: the target is no soldier and the machine stays at
#    step 1.
#   tutorial_mission.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup tutorial "$@"
. "$(dirname "$0")/logged_flight.sh"
steps() { grep -aE '^(tutorial|event): ' "$1" | awk '!seen[$0]++'; }

tutorial_first="sed -i 's/^mission 1\$/mission 9/; s/^mission 6\$/mission 1/' missions.txt && grep -q '^package 0x4D534E05' missions.txt"
build tutorial "$tutorial_first"
stop="mission cleared" fly_until "$orv7" "$work/a.log" 40 "$work/tutorial" ORV_D3D_UNPACED=1
check "the run exits 0" 0 $?
has "the step machine begins with the first objective" "$work/a.log" '^tutorial: frame [0-9]+ target step 1 '
has "it takes the soldier 2.5 km ahead as the player's target" "$work/a.log" \
  '^tutorial: frame [0-9]+ target step 2 target kind 19 distance 2[45][0-9][0-9]$'
order=$(steps "$work/a.log" | awk '/ target step 2 /{two=$3} / target step 3 /{three=$3; d=$NF} / mission cleared$/{c=$3}
  END { print (two > 0 && three >= two + 600 && d + 0 <= 1500 && c >= three) ? "in order" : "out of order (" two ", " three ", " d ", " c ")" }')
check "step 3 after 10 s within 1.5 km, then the script clears the mission" "in order" "$order"

build ground "$tutorial_first && sed -i 's/^member 14 10 1\$/member 3 10 1/' tutorial_tree.txt && grep -q '^member 3 10 1\$' tutorial_tree.txt"
until=20 fly_until "$orv7" "$work/ground.log" 20 "$work/ground" ORV_D3D_UNPACED=1
check "the run with a ground object exits 0" 0 $?
has "the step machine begins" "$work/ground.log" '^tutorial: frame [0-9]+ target step 1 '
lacks "but no soldier is the target" "$work/ground.log" '^tutorial: .* target step [2-6] '

exit $fail
