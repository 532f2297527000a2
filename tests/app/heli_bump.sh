#!/usr/bin/env bash
# The demo's helicopter mission in the real orv7, headless, on the simulated clock, in a copy of
# the demo data whose first campaign mission is it (the copy swaps the ids of the first and
# seventh records): the player flies the demo helicopter, hovering on the eastern hillside with
# its tail up the slope, and the SAM site fires at it.
#  - a few frames after the missile's warning the pad presses the helicopter's evasion (the right
#    shoulder with the left one held, the flight map's helicopter rules): the evasion starts, its
#    manoeuvre backs the helicopter up the slope until its tail probe meets the ground, and the
#    bump cue of the demo aircraft's bank sounds;
#  - the same flight without the press: no evasion, no bump;
#  - in both, the game camera (the view the sound listens from) follows the helicopter: each
#    second its position lies within 50 m of the helicopter's flight line of that frame.
#   heli_bump.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup heli "$@"
. "$(dirname "$0")/logged_flight.sh"

# near <log>: "follows" when every second's camera line lies within 50 m of the flight line of its
# frame (at least five seconds), else the farthest distance and the count.
near() {
  awk 'BEGIN { far = 0 } /^flight: frame / { x[$3] = $8; y[$3] = $9; z[$3] = $10 } /^camera: frame / { cx[$3] = $8; cy[$3] = $9; cz[$3] = $10 }
    END { for (f in cx) if (f in x) { n++; d = sqrt((cx[f] - x[f])^2 + (cy[f] - y[f])^2 + (cz[f] - z[f])^2); if (d > far) far = d }
          print (n >= 5 && far <= 50) ? "follows" : "does not follow (" n " seconds, " far " m)" }' "$1"
}

build heli "sed -i 's/^mission 1\$/mission 9/; s/^mission 7\$/mission 1/' missions.txt && grep -q '^package 0x4D534E06' missions.txt"
press="incoming missile warning+4@0:0x300;+2@0:0"
fly_until "$orv7" "$work/a.log" 10 "$work/heli" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$press"
check "the pressed flight exits 0" 0 $?
has "the player flies the demo helicopter" "$work/a.log" '^event: frame 1 appeared obj 0 helicopter unit 0 side 1 '
has "the SAM site fires at it" "$work/a.log" '^event: frame [0-9]+ fired type [0-9]+ class 1 by obj 1 at obj 0$'
has "the press starts the evasion" "$work/a.log" '^event: frame [0-9]+ helicopter evasion kind 3[01]$'
has "its bank sounds the bump" "$work/a.log" '^\[audiokit\] starts by cue: .*\bBUMP 1\b'
order=$(events "$work/a.log" | awk '/ incoming missile warning$/ && !w {w=$3} / helicopter evasion kind /{if (!e) e=$3}
  / bump cue$/{if (!b) b=$3} END { print (w > 0 && e >= w && b > e) ? "in order" : "not in order (" w ", " e ", " b ")" }')
check "the warning, the evasion, then the bump of its probe on the slope" "in order" "$order"
check "the game camera follows the helicopter" follows "$(near "$work/a.log")"

fly_until "$orv7" "$work/b.log" 10 "$work/heli" ORV_D3D_UNPACED=1
check "the flight without the press exits 0" 0 $?
has "the SAM site fires at it as well" "$work/b.log" '^event: frame [0-9]+ fired type [0-9]+ class 1 by obj 1 at obj 0$'
lacks "nothing evades" "$work/b.log" 'helicopter evasion kind'
lacks "nothing bumps" "$work/b.log" 'bump cue'
check "the game camera follows it as well" follows "$(near "$work/b.log")"
exit $fail
