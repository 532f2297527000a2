#!/usr/bin/env bash
# The saluting soldier of the demo's tutorial mission, in the real orv7, headless, on the simulated
# clock (a copy of the demo data whose first campaign mission is the tutorial): the mission script
# makes it at its post when the first objective starts and has it salute once.
#  - its motion parts take the mission package's motion library (one set; "salute" 45 frames);
#  - the salute's action state waits for the motion: it lasts the clip's 1.5 s, the motion script
#    hears the motion's end (state variable 1) and the soldier then stands idle;
#  - a copy without the library: the salute asks for a motion that is not there, the state ends at
#    once and no motion end is heard.
#   soldier_motions.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup soldier "$@"
. "$(dirname "$0")/logged_flight.sh"
soldier() { grep -a '^soldier: ' "$1" | awk '!seen[$0]++'; }
# The saluting soldier's time in the salute's state when it entered the next (log, next state).
left() {
  soldier "$1" | awk -v n="$2" '$9 == "\"salute\"" && $7 == 2 {o = $5} o != "" && $5 == o && $7 == n { print $(NF - 1); exit }'
}

tutorial_first="sed -i 's/^mission 1\$/mission 9/; s/^mission 6\$/mission 1/' missions.txt && grep -q '^package 0x4D534E05' missions.txt"
build tutorial "$tutorial_first"
fly_until "$orv7" "$work/a.log" 4 "$work/tutorial" ORV_D3D_UNPACED=1
check "the run exits 0" 0 $?
has "the soldier's salute is a 45-frame clip of its one motion library" "$work/a.log" \
  '^soldier: frame [0-9]+ obj [0-9]+ state 2 motion "salute" frames 45 sets 1 vars 1 0 after 0.00 s$'
has "the motion script hears the salute's end" "$work/a.log" \
  '^soldier: frame [0-9]+ obj [0-9]+ state 2 motion "salute" frames 45 sets 1 vars 1 1 after 1\.(4[6-9]|5[0-4]) s$'
stood=$(left "$work/a.log" 0)
check "the salute's state lasts the clip's 1.5 s, then the soldier stands" yes \
  "$(awk -v t="${stood:-0}" 'BEGIN { print (t >= 1.46 && t <= 1.56) ? "yes" : "no (" t ")" }')"

build no-library "$tutorial_first && sed -i 's/ @soldier_motions / [] /' packages.txt && grep -q ' \[\] @soldier_motion.lua ' packages.txt"
fly_until "$orv7" "$work/none.log" 4 "$work/no-library" ORV_D3D_UNPACED=1
check "the run without a motion library exits 0" 0 $?
has "without a library the salute is no clip" "$work/none.log" \
  '^soldier: frame [0-9]+ obj [0-9]+ state 2 motion "salute" frames 0 sets 0 vars 1 0 after 0.00 s$'
stood=$(left "$work/none.log" 0)
check "and its state ends at once" yes "$(awk -v t="${stood:-9}" 'BEGIN { print (t <= 0.05) ? "yes" : "no (" t ")" }')"
lacks "no motion end is heard" "$work/none.log" '^soldier: .* vars 1 1 '

exit $fail
