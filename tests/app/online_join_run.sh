#!/usr/bin/env bash
# A third headless orv7 process joins an online battle in progress through the loopback hub and
# plays it to its end: the host and a first member start the battle (the demo's online mission, a
# room of three, a time limit of 5 minutes, 100 points a kill) and fly it; the host's missile
# shoots the first member down at once (the host then climbs away and flies on to the end), and
# the first member waits in its respawn menu. The
# joiner finds the lobby, joins it and marks itself ready, the host sends it the
# battle's set-up and it loads the mission. The join's event lines: the joiner's member states (2
# waiting, 4 taken in, 5 entered, 6 playing) and its join control's states, the host's join
# control's states and the join packets it sent. Then the joiner comes into play at the first
# spawn point, its choice, in its own seat's aircraft, which the two others mirror, with the host's
# points on its board, once the host has it playing however long the join takes. Then the first
# member chooses the battle's second spawn point in its respawn list and comes back there, so that
# it and the joiner meet on the line between the points: the joiner shoots the first member down,
# and the first member, back again, shoots the joiner down, which comes back at its point.
# The time limit ends the battle by the rule on all three, which show the
# host's result rows (each slot's points those of its kills), go on to the online result and back
# to the room. The three game processes exit 0.
#   online_join_run.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-join-XXXXXX)
hub= host= client= joiner=
trap 'for p in $joiner $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client joiner
# the logs of a failed run
report() {
  for f in host client joiner; do echo "--- $f"; grep -aE '^event: |entered mode' "$work/$f.log" | grep -v "radio line\|fired type" | tail -40; done
  cat "$work/hub.err"
}
homes host client joiner
start_hub
# The battle's rules as in the two-process battle, with room for three members: lobby kind 0,
# rule kind 2 (battle royale), mission 2 (the demo's online mission), a time limit of 5 minutes
# (longer than a join takes on a loaded machine: 3 minutes of mission time seen), three members,
# no content pack, the fixed points of a kill (rule variant 2) and a target out of reach.
rules='2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:5+2100!2109:203:3+2100!2109:208:2+2100!2109:213:0+2100!2109:231:0+2100!2109:220:1+2100!2109:222:1000'
run() {  # name, user id, UI script[, pad script]
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
# The shot-down first member, once its wait ran out, chooses the second entry of its respawn list
# (the list in the order of the battle's points: the second point) and closes its respawn menu;
# the menu makes the lobby's controller for its list and releases it again. The first time it
# waits in the menu until it sees the joiner playing (state 6, which the joiner reaches as its
# mission starts), so that the two come into play at their points within the joiner's respawn wait
# of each other however long the join took.
second='4210!300:7@respawn ready+4210!4227+4210!4225:1+4210!310:7+4210!6001:0'
joined='4210!300:7@member 2 state 6+4210!4227+4210!4225:1+4210!310:7+4210!6001:0'
# The joiner chooses the first entry (the first point, 5.6 km south, heading north) each time: as
# it comes into play and once the first member shot it down.
first='4210!300:7@respawn ready+4210!4227+4210!4225:0+4210!310:7+4210!6001:0'
# The meeting of the joiner and the first member: both come into play above their points (the
# first member up to 10 s before the joiner) and fly towards each other on the line between the
# points. The joiner fires a missile every second for 16 s from 2 s after it comes into play, and
# shoots the first member down as it comes, once (11 to 16 s after it came into play): the volley
# is over before the first member comes back again.
burst=
for _ in $(seq 16); do burst="$burst;+20@0:0;+40@0:0x2000"; done
# Each time the first member comes back it climbs a little, so the two never meet on one line. It
# comes back twice (from the host's kill and from the joiner's), each time at the second point;
# the second time, the joiner's volley over, it fires a missile every second for 10 s at the
# joiner coming towards it, and shoots it down once: the joiner's respawn wait outlasts the
# volley. The joiner, back at its point, climbs away.
cburst=
for _ in $(seq 10); do cburst="$cburst;+20@0:0;+40@0:0x2000"; done
cpad="respawned obj 1 aircraft+1@0:0:0,-14000;+40@0:0:0,0"
cpad="$cpad;respawned obj 1 aircraft+1@0:0:0,-14000;+40@0:0:0,0$cburst;+20@0:0"
jpad="respawned obj 2 aircraft+120@0:0x2000$burst;+20@0:0;respawned obj 2 aircraft+10@0:0:0,-14000;+40@0:0:0,0"
# From the battle's result screen each goes back to the room (the result screen's room action,
# then the room menu's).
back='4300/6=2@result shown,4300/6=2@room menu'
member='100000=0,101000=1,2000/5=3,'"$rules"'+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started'
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started,$back" "sees member 1 aircraft+30@0:0x2000;+10@0:0;destroyed obj 1 aircraft unit 1 by obj 0+1@0:0:0,-14000;+40@0:0:0,0") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client 0x0110000100000002 "$member,$joined,$second,$back" "$cpad") &
client=$!
# The battle runs once the start's synchronisation set both members playing (state 6).
for m in 0 1; do
  wait_line "$work/host.log" "^event: frame [0-9]+ member 0 member $m state 6$" "$host"
  check "the host sees member $m playing the battle" 0 $?
done
# The host's missile shoots the first member down: its 100 points on both.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  for step in 'destroyed obj 1 aircraft unit 1 by obj 0$' 'score slot 0 points 100 rank 1$'; do
    wait_line "$work/$n.log" "^event: frame [0-9]+ member $m $step" "${!n}"
    check "the $n (member $m): $step" 0 $?
  done
done
(run joiner 0x0110000100000003 "$member,$first,$first,$back" "$jpad") &
joiner=$!
wait_line "$work/joiner.log" '^event: frame [0-9]+ member 2 joined$' "$joiner"
check "the joiner joins the lobby as member 2" 0 $?
# The host's join ends (its sent records line), then the joiner's and the first member's.
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 join sent ' "$host"
check "the host's join ends" 0 $?
wait_line "$work/joiner.log" '^event: frame [0-9]+ member 2 join client state 0$' "$joiner"
check "the joiner's join ends" 0 $?
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 join client state 0$' "$client"
check "the first member's part of the join ends" 0 $?
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member 2 state 6$' "$host"
check "the host sees the joiner playing" 0 $?
# The first member, once it saw the joiner playing, comes back above the point it chose, the
# second (2.6 km north of the origin at the flying height of 500 m), on its own process and on
# the host's.
for who in client:1 host:0; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m respawned obj 1 aircraft unit 1 pos 0.00 500.00 -2600.00\$" "${!n}"
  check "the $n sees the first member come back at the point it chose" 0 $?
done
# The joiner comes into play above the spawn point it chose (the first, facing the first member's
# point), on its own process and as the others' mirror, which take its states.
wait_line "$work/joiner.log" '^event: frame [0-9]+ member 2 respawned obj 2 aircraft unit 2 pos 0.00 500.00 5600.00$' "$joiner"
check "the joiner comes into play at the point it chose" 0 $?
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m appeared obj 2 aircraft unit 2 side 4 pos 0.00 500.00 5600.00$" "${!n}"
  check "the $n sees the joiner's aircraft appear at the point it chose" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m sees member 2 aircraft obj 2 sent " "${!n}"
  check "the $n mirrors the joiner's aircraft" 0 $?
  # Its airframe, not loaded with the mission, is loaded when it joins: the mirror has its model.
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m member 2 aircraft obj 2 model radius [0-9]*[1-9][0-9]*\\.[0-9]+\$" "${!n}"
  check "the $n shows the joiner's aircraft with its own model" 0 $?
done
# The joiner's board holds the host's points from the battle it joined.
wait_line "$work/joiner.log" '^event: frame [0-9]+ member 2 score slot 0 points 100 rank 1$' "$joiner"
check "the joiner has the host's points" 0 $?
# The meeting: the joiner shoots the first member down, on all three, and scores.
for who in host:0 client:1 joiner:2; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m destroyed obj 1 aircraft unit 1 by obj 2\$" "${!n}"
  check "the $n sees the joiner shoot the first member down" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m score slot 2 points [1-9][0-9]*00 rank [0-9]+\$" "${!n}"
  check "the $n sees the joiner's points" 0 $?
done
# The first member, back at its point, shoots the joiner down, on all three, and scores.
for who in host:0 client:1 joiner:2; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m destroyed obj 2 aircraft unit 2 by obj 1\$" "${!n}"
  check "the $n sees the first member shoot the joiner down" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m score slot 1 points [1-9][0-9]*00 rank [0-9]+\$" "${!n}"
  check "the $n sees the first member's points" 0 $?
done
# The room's time runs out: the host's rule ends the battle by its time (17 or 16 by rank), and
# each member takes it as its own final code of a battle ended by time.
for who in host:0 client:1 joiner:2; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m battle result 1[67]\$" "${!n}"
  check "the $n's battle ends by the time limit" 0 $?
done
# The shot-down joiner came back at the point it chose, on its own process and on the host's.
for who in joiner:2 host:0; do
  IFS=: read -r n m <<<"$who"
  check "the $n sees the joiner come back at its point after its fall" 1 \
    "$(awk -v m="$m" '$0 ~ " member " m " destroyed obj 2 aircraft unit 2 by obj 1$" {d=1}
      d && $0 ~ " member " m " respawned obj 2 aircraft unit 2 pos 0.00 500.00 5600.00$" {n=1; exit} END {print n+0}' "$work/$n.log")"
done
rows() { grep -aE '^event: frame [0-9]+ member [0-2] result slot ' "$work/$1.log" | sed -E 's/^event: frame [0-9]+ member [0-2] //'; }
for who in host:0 client:1 joiner:2; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m result slot 0 " "${!n}"
  check "the $n has the battle's result rows" 0 $?
done
# All three go on to the online result and back to the room: the host in the lobby again.
for who in host:0 client:1 joiner:2; do
  IFS=: read -r n m <<<"$who"
  wait_line "$work/$n.log" 'entered mode "OnlineResult"' "${!n}"
  check "the $n goes on to the online result" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m room menu$" "${!n}"
  check "the $n leaves the result screen for the room menu" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m member 0 state 1$" "${!n}"
  check "the $n sees the host back in the lobby" 0 $?
done
kill -INT "$joiner" "$client" "$host" 2>/dev/null
for p in joiner client host; do wait "${!p}"; check "the $p exits 0" 0 $?; done
joiner= client= host=
# The rows and the kills from the whole logs, once the three have ended.
check "the client shows the host's result rows" "$(rows host)" "$(rows client)"
check "the joiner shows the host's result rows" "$(rows host)" "$(rows joiner)"
# Each slot's points are 100 for each aircraft its own aircraft shot down in the host's log.
kills() { grep -aoE "^event: frame [0-9]+ member 0 destroyed obj [0-2] aircraft unit [0-2] by obj $1\$" "$work/host.log" | grep -vc "obj $1 aircraft"; }
for slot in 0 1 2; do
  check "the rows give slot $slot its kills' points" "$((100 * $(kills $slot)))" \
    "$(rows host | sed -nE "s/^result slot $slot value [0-9-]+ points ([0-9]+)\$/\1/p")"
done
check "the host scored once" 1 "$(kills 0)"
check "the first member shot the joiner down once" 1 "$(kills 1)"
# In the host's log the joiner's kill comes first, then the first member's.
check "the kills in their order" "2 1" \
  "$(grep -aoE '^event: frame [0-9]+ member 0 destroyed obj [12] aircraft unit [12] by obj [12]$' "$work/host.log" | awk '{print $NF}' | paste -sd' ')"
stop_hub
# states LOG PATTERN: the numbers after PATTERN on the log's event lines, in order.
states() { grep -aoE "^event: frame [0-9]+ $2 [0-9]+" "$work/$1.log" | awk '{print $NF}' | paste -sd' '; }
# The joiner's member states as it sees them: waiting for the host (2), taken in (4), entered
# (5, after the mission's start synchronisation), playing (6, at the host's last join event).
check "the joiner's member states" "2 4 5 6" "$(states joiner 'member 2 member 2 state' | cut -d' ' -f1-4)"
check "the joiner's member states at the host" "2 4 5 6" "$(states host 'member 0 member 2 state' | cut -d' ' -f1-4)"
# The joiner's control: the slot exchange (1), the host's information (2, passed within a frame
# when the host's events come together), data end (3), the end (5), at rest (0).
c=$(states joiner 'member 2 join client state')
[[ "$c" =~ ^1( 2)?\ 3\ 5\ 0$ ]]; check "the joiner's join states ($c)" 0 $?
# The host's control: started (1, passed in the frame the joiner's entry arrives), the game
# information to the data end and the wait for the joiner's play (2 to 7), the end (8), at rest.
h=$(states host 'member 0 join host state')
[[ "$h" =~ ^(1\ )?2\ 3\ 4\ 5\ 6\ 7\ 8\ 0$ ]]; check "the host's join states ($h)" 0 $?
check "the host's join is the joiner's" 1 "$(grep -acE '^event: frame [0-9]+ member 0 join host state 0 member 2$' "$work/host.log")"
# The first member waits for the host's positions (4), then ends (5, 0).
check "the first member's join states" "4 5 0" "$(states client 'member 1 join client state')"
# The records the host sent: events 1 to 4, a round of slot records (8) each time the joiner's
# slots differ from the host's (none when its set-up already matched), the airframes in 4,
# the players in 6, the units, objects and positions the mission has; no capital stage or
# domination state in a battle royale.
sent=$(grep -aoE 'member 0 join sent .*' "$work/host.log" | sed 's/.*join sent //')
echo "join records the host sent: $sent"
[[ "$sent" =~ ^42=4\ 43=(0|8|16|24)\ 44=4\ 45=[1-9][0-9]*\ 46=6\ 47=[1-9][0-9]*\ 48=[1-9][0-9]*\ 49=0\ 50=0\ 51=0$ ]]
check "the join's records by type" 0 $?
# Neither the host nor the first member falls to a collision, on its own process or on the host's.
check "neither the host nor the first member falls to a collision" 0 \
  "$(cat "$work/host.log" "$work/client.log" | grep -acE '^event: frame [0-9]+ member [01] destroyed obj [01] aircraft unit [01] by obj -1$')"
check "the host never falls to a collision" 0 \
  "$(grep -acE '^event: frame [0-9]+ member 0 destroyed obj 0 aircraft unit 0 by obj -1$' "$work/host.log")"
# Once in play the joiner meets nothing: no body is left at a seat's starting spot (where the
# others' aircraft stood before the host's positions placed them) for it to fly into.
# However long the join takes, the joiner's aircraft comes into play only once the host has it
# playing (state 6), after every record of the join: its wait may run out and its menu close first.
check "the joiner comes into play only once it plays" "state respawned" \
  "$(grep -aoE ' member 2 (member 2 state 6|respawned obj 2 )' "$work/joiner.log" | sed -E 's/.*(state|respawned).*/\1/' | uniq | paste -sd' ' | cut -d' ' -f1-2)"
check "the joiner falls to no collision once in play" 0 \
  "$(awk '/ member 2 respawned obj 2 /{p=1} p && / member 2 destroyed obj 2 aircraft unit 2 by obj -1$/{n++} END{print n+0}' "$work/joiner.log")"
lacks=$(grep -acE 'entered mode "NetworkError"' "$work/host.log" "$work/client.log" "$work/joiner.log" | awk -F: '{s+=$2} END {print s+0}')
check "no process reaches the network error" 0 "$lacks"
if [ "$fail" != 0 ] || [ -n "${ORV_SHOW:-}" ]; then report; fi
exit "$fail"
