#!/usr/bin/env bash
# Plays the demo's gunner-seat mission (the mission table's fifth record) in the real orv7,
# headless, from the title, on the simulated clock, in a copy of the data folder whose campaign
# begins with it (the copy swaps the ids of the first and fifth records):
#  - the player sits in the demo gunship's gun seat; the mission's script plays section 1 of the
#    gunner sequence, whose scene is the cinema its package's key names (the scene package the
#    resource loader brought with the mission), loaded;
#  - the sequence plays the scene's one cut to its end (60 frames at 30 a second), the script's
#    "OnSequenceFinished" clears the mission, the clear's fanfare plays and the mission ends;
#  - a copy whose start, after playing section 1, enters the script's first objectives table
#    (registered, then entered with a state change: the section is played again): the sequence
#    still plays the cut to its end and the mission clears;
#  - a copy whose scene package holds no scene: the cinema does not load, the sequence plays
#    the endless least form's frames and nothing clears the mission.
#   gunner_mission.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup gunner "$@"
. "$(dirname "$0")/logged_flight.sh"

swap="sed -i 's/^mission 1\$/mission 9/; s/^mission 5\$/mission 1/' missions.txt && grep -q '^package 0x0F2FD43B' missions.txt"
build gunner "$swap"
stop='all phases done' fly_until "$orv7" "$work/a.log" 60 "$work/gunner" ORV_D3D_UNPACED=1
check "the gunner mission exits 0" 0 $?
has "the player sits in the gunship's seat" "$work/a.log" '^event: frame [0-9]+ appeared obj 0 aircraft unit 65535 side 1 '
has "the script plays section 1 of the scene its package names" "$work/a.log" \
  '^event: frame [0-9]+ gunner section 1 plays cinema 0x17BCA8F9$'
has "the sequence plays the scene's cut to its end" "$work/a.log" '^event: frame [0-9]+ gunner sequence finished at frame (59|6[0-9])$'
has "its end clears the mission" "$work/a.log" '^event: frame [0-9]+ mission cleared$'
has "the clear's fanfare plays" "$work/a.log" 'starts by cue: MISSION_CLEAR_FANFARE 1'
has "the mission ends" "$work/a.log" '^event: frame [0-9]+ all phases done$'
order=$(events "$work/a.log" | awk '/ gunner section 1 plays /{p=$3} / gunner sequence finished /{f=$3} / mission cleared$/{c=$3}
  END { print (p > 0 && f >= p + 110 && f <= p + 140 && c >= f) ? "in order" : "not in order (" p ", " f ", " c ")" }')
check "the cut takes its 2 s of mission time before the clear" "in order" "$order"

# The start plays section 1, then enters objectives table 1, whose state change plays it again.
objectives="sed -i 's/^  Game.PlaySequencer(1)\$/&\\n  first_objectives = {}\\n  Game.SetObjectivesTable(1, first_objectives)\\n  Game.ChangeState()/' gunner_script.lua && grep -q '^  Game.ChangeState()\$' gunner_script.lua"
build objectives "$swap && $objectives"
stop='all phases done' fly_until "$orv7" "$work/c.log" 60 "$work/objectives" ORV_D3D_UNPACED=1
check "the mission entering objectives exits 0" 0 $?
has "its sequence plays the scene's cut to its end" "$work/c.log" '^event: frame [0-9]+ gunner sequence finished at frame (59|6[0-9])$'
has "its end clears it" "$work/c.log" '^event: frame [0-9]+ mission cleared$'

build empty "$swap && sed -i 's/^0x17BCA8F9 271 gunner_scene .*/0x17BCA8F9 271 gunner_scene/' packages.txt"
fly_until "$orv7" "$work/b.log" 20 "$work/empty" ORV_D3D_UNPACED=1
check "the mission without its scene exits 0" 0 $?
has "its section plays a cinema that did not load" "$work/b.log" \
  '^event: frame [0-9]+ gunner section 1 plays cinema 0x17BCA8F9 \(not loaded\)$'
lacks "its sequence never ends" "$work/b.log" 'gunner sequence finished'
lacks "nothing clears it" "$work/b.log" 'mission cleared'
exit $fail
