#!/usr/bin/env bash
# Plays the 32-fighter copy of the demo mission (bench/app/mission_tree_32.txt: four units of eight
# AI fighters, each member at its formation offset) in the real orv7, headless, on the simulated
# clock, the pad firing a missile every two seconds:
#  - every fighter appears at its unit's position plus its member's offset, the members of a unit
#    at least 30 m apart;
#  - the npc lines of the first seconds keep the members of a unit apart;
#  - fighters are destroyed, one at a time (a missile kills the fighter it hit, not its unit),
#    and each wreck falls for its 5 to 10 s death time before it leaves play, well below where it
#    was shot down.
#   fight_32.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable> <32-fighter tree>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup fight32 "$@"
tree=$(cd "$(dirname "$7")" && pwd)/$(basename "$7")
. "$(dirname "$0")/logged_flight.sh"
# The bench's units 14 to 16 km ahead come 10 km nearer: the fight starts within seconds.
build fight32 "cp '$tree' mission_tree.txt && sed -i -E 's/^(unit 2 0 -?[0-9]+ [0-9]+ )1([46]000 0 180)\$/\\1\\2/' mission_tree.txt"
shots=""
for f in 60 180 300 420 540 660 780 900 1020 1140; do shots="$shots${shots:+;}$f@0:0x2000;$((f + 10))@0:0"; done
fly_until "$orv7" "$work/a.log" 24 "$work/fight32" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shots"
check "the fight exits 0" 0 $?
appeared=$(events "$work/a.log" | grep -c ' appeared obj [0-9]* aircraft unit [1-4] ')
check "32 fighters appear" 32 "$appeared"
# Members of one unit: the nearest two at least 30 m apart when they appear.
apart=$(events "$work/a.log" | awk '/ appeared obj [0-9]+ aircraft unit [1-4] / { u = $8; n[u]++; x[u, n[u]] = $12; y[u, n[u]] = $13; z[u, n[u]] = $14 }
  END { m = 1e9; for (u in n) for (i = 1; i <= n[u]; i++) for (j = i + 1; j <= n[u]; j++) {
          d = sqrt((x[u, i] - x[u, j]) ^ 2 + (y[u, i] - y[u, j]) ^ 2 + (z[u, i] - z[u, j]) ^ 2); if (d < m) m = d }
        print (m >= 30) ? "apart" : "together (" m " m)" }')
check "the members of each unit appear at their offsets, 30 m or more apart" "apart" "$apart"
# The npc lines of the first 4 s: the fighters of one unit (8 objects in a row) stay 30 m apart.
flying=$(grep -a '^npc: ' "$work/a.log" | awk '!seen[$0]++' | awk '$3 <= 240 { f = $3; o = $5; u = int((o - 1) / 8); k = f SUBSEP u; c[k]++
    x[k, c[k]] = $7; y[k, c[k]] = $8; z[k, c[k]] = $9 }
  END { m = 1e9; for (k in c) for (i = 1; i <= c[k]; i++) for (j = i + 1; j <= c[k]; j++) {
          d = sqrt((x[k, i] - x[k, j]) ^ 2 + (y[k, i] - y[k, j]) ^ 2 + (z[k, i] - z[k, j]) ^ 2); if (d < m) m = d }
        print (m >= 30 && m < 1e9) ? "apart" : "together (" m " m)" }')
check "the npc lines keep each unit's members apart" "apart" "$flying"
kills=$(events "$work/a.log" | grep -c ' destroyed obj [0-9]* aircraft unit [1-4] ')
[ "$kills" -ge 1 ] && check "fighters are destroyed" yes yes || check "fighters are destroyed" "at least 1" "$kills"
# No two fighters of one unit die in the same frame (a missile kills only what it hits).
stack=$(events "$work/a.log" | awk '/ destroyed obj [0-9]+ aircraft unit [1-4] / { k = $3 " " $8; if (k in s) d = 1; s[k] = 1 }
  END { print d ? "stacked" : "one at a time" }')
check "a missile kills one fighter, not its unit" "one at a time" "$stack"
# Each wreck: gone 240 to 602 frames after its destruction, or still falling when the run ends.
wrecks=$(events "$work/a.log" | awk '/ destroyed obj [0-9]+ aircraft unit [1-4] / { d[$5] = $3 } / wreck of obj [0-9]+ gone / { g[$6] = $3; ng++ }
  { last = $3 } END { bad = ""; for (o in d) { if (o in g) { if (g[o] < d[o] + 240 || g[o] > d[o] + 602) bad = bad " " o ":" g[o] - d[o] }
    else if (last > d[o] + 602) bad = bad " " o ":stays"; else n++ }
    if (ng == 0) bad = bad " none gone"
    print bad == "" ? "fall" : "gone early or late:" bad }')
check "every wreck falls for its death time" "fall" "$wrecks"
# Each wreck comes down: where it leaves play is more than 100 m below its last npc line before its
# destruction (5 s of gravity alone is 122 m), and no wreck climbs.
down=$(grep -aE '^(npc|event): ' "$work/a.log" | awk '!seen[$0]++' | awk '
  /^npc: / { if (!($5 in d)) y[$5] = $8 }
  / destroyed obj [0-9]+ aircraft unit [1-4] / { d[$6] = 1; k[$6] = y[$6] }
  / wreck of obj [0-9]+ gone / && ($7 in d) { n++; if (!($11 + 0 < k[$7] - 100)) bad = bad " " $7 ":" k[$7] "->" $11 }
  END { print (n > 0 && bad == "") ? "down" : "not down (" n ":" bad ")" }')
check "the shot-down fighters come down" "down" "$down"
exit $fail
