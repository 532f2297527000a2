#!/usr/bin/env bash
# Plays campaign mission 1 of the demo data as the first fight (the pad fires the missile at
# mission frame 60) in the real orv7, headless, with the effect start lines on (ORV_EFFECT_LOG=1),
# and reads what the effect bridge started, from the demo's effect assign file:
#  - the scene's weather effect (effect number 0), the map's light at its place in the map's
#    placement list (effect number 2) and the fighter's engine (aircraft event 0) at the first
#    frame;
#  - the missile's trail and launch flash (weapon event 0) on the frame it is fired, where the
#    missile leaves the player plane;
#  - on the frame the fighter is destroyed, its explosion (aircraft event 2) and its wreck's
#    falling smoke (aircraft event 7) where the fighter is;
#  - the event lines are those of a run without the effect lines.
#   fight_effects.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup effects "$@"
. "$(dirname "$0")/logged_flight.sh"
shot="60@0:0x2000;70@0:0"
fly_until "$orv7" "$work/fx.log" 16 "$work/data" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot" ORV_EFFECT_LOG=1
check "the fight with effect lines exits 0" 0 $?
effects() { grep -a '^effect: frame [0-9]* start ' "$1" | awk '!seen[$0]++'; }
has "the weather effect starts with the scene" "$work/fx.log" '^effect: frame 1 start 0 kind 2 at '
has "the map's light starts at its placement" "$work/fx.log" '^effect: frame 1 start 2 kind 2 at 4196.00 50.00 3896.00$'
has "the fighter's engine starts where it appears" "$work/fx.log" '^effect: frame 1 start 0 kind 0 at 0.00 3000.00 4000.00$'
fired=$(events "$work/fx.log" | awk '/ fired type 6 .* by obj 0 at obj 1$/ { print $3; exit }')
down=$(events "$work/fx.log" | awk '/ destroyed obj 1 / { print $3; exit }')
check "the missile is fired and destroys the fighter" "yes" "$([ -n "$fired" ] && [ -n "$down" ] && echo yes)"
trail=$(effects "$work/fx.log" | awk -v f="${fired:-0}" '$3 == f && $5 == 0 && $7 == 1 && $10 > 2990 && $10 < 3010 && $11 < 300 { n++ } END { print n + 0 }')
check "the missile's trail starts as it is fired, at the player plane" 1 "$trail"
at=$(effects "$work/fx.log" | awk -v d="${down:-0}" '$3 == d && $7 == 0 && ($5 == 2 || $5 == 7) && $9 > -5 && $9 < 5 && $10 > 2900 && $10 < 3100 && $11 > 2000 && $11 < 4000 { s[$5] = 1 }
  END { print (2 in s ? "explosion " : "") (7 in s ? "smoke" : "") }')
check "the kill starts the explosion and the wreck's falling smoke where the fighter is" "explosion smoke" "$at"
fly_until "$orv7" "$work/plain.log" 16 "$work/data" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot"
check "the fight without them exits 0" 0 $?
lacks "without the setting no start line is written" "$work/plain.log" '^effect: frame [0-9]+ start '
lines() { grep -aE '^(event|flight|npc): ' "$1" | awk '!seen[$0]++ && $3 + 0 <= 900'; }
if diff <(lines "$work/fx.log") <(lines "$work/plain.log") >"$work/diff.txt"; then
  echo "ok: the effect lines change no event or flight line"
else
  echo "FAILED: the runs differ"; cat "$work/diff.txt"; fail=1
fi
exit $fail
