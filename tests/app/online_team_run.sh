#!/usr/bin/env bash
# Two headless orv7 processes play the team room's battle (the domination rule, the demo's team
# mission) through the loopback hub: the host makes a lobby of the team rule for four with a
# one-minute time limit and computer players, the client joins, both start the battle. The start
# places the two members in the two teams and a computer player in each team's second seat: on
# both processes the host flies the first team's first seat and the client the second team's,
# the capture points start neutral. The host's pad switches its target from the second
# team's base to the client's aircraft coming towards it and fires two missiles: the client is
# shot down, waits out its respawn time, closes its respawn menu without choosing and comes back
# above its own team's base. The host's pad then turns its aircraft hard to the left 1.4 km on,
# so that it circles over the first capture point: once it has been within the capture range for
# the gauge's 12 seconds, the point is the first team's on both processes (the HUD banner takes the
# capture's notice: the own team's on the host, the other team's on the client), the team's points grow
# by 2 every 5 seconds, and the time limit ends the battle by the rule as the first team's win on
# time (10) on the host; the client takes the host's result as its own. Both show the same result
# rows and go back to the room, where the host is in the lobby again. Each process's bot AI plans
# for the bots: each team's squad that holds a bot chooses a capture point as its target, and once
# the client is shot down, its team's risk map holds the place (on the client too: its own
# aircraft's session member names the team), and that squad sees the risk at the second point,
# within 500 m of it.
#   online_team_run.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-team-XXXXXX)
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client
# the logs of a failed run
report() {
  for f in host client; do echo "--- $f"; grep -aE '^event: |entered mode|COrv7UIManager: movie' "$work/$f.log" | grep -v 'radio line' | tail -30; done
  cat "$work/hub.err"
}
homes host client
start_hub
# The room's rules as the lobby screen sets them: lobby kind 0, rule kind 1 (domination), mission
# 4 (the demo's team mission), a time limit of one minute, four members, computer players in the
# places no member takes.
rules="2100!2101:0+2100!2103:1+2100!2109:101:4+2100!2109:102:1+2100!2109:103:4+2100!2109:106:1+2100!2109:108:2+2100!2109:113:0+2100!2109:131:0"
run() {  # name, user id, UI script, pad script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 ORV_EFFECT_LOG=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
# The host's pad, from the mission's first objective on: a tap of Y at 2.3 s (the client then in
# its sight, 2.2 km ahead) switches the target to it, B fires a missile at 3.3 s and another at
# 4.3 s; from 505 frames (8.4 s, 1.4 km) on the left stick is fully to the side, a level turn of
# about 180 m radius around the first point.
circle="objective 0+140@0:0x8000;+10@0:0;+50@0:0x2000;+10@0:0;+50@0:0x2000;+10@0:0;+235@0:0:32767,0,0,0"
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started,4300/6=2@result shown,4300/6=2@room menu" "$circle") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a team lobby as member 0" 0 $?
(run client 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started,4210!6001:0@respawn ready,4300/6=2@result shown,4300/6=2@room menu") &
client=$!
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 joined$' "$client"
check "the client finds the team lobby and joins it as member 1" 0 $?
# Each process's mission: the host's aircraft on the first team's first seat (team word
# 0x20000000), the client's on the second team's (0x40000000, 200 m to the side, 3 km ahead), the
# two capture points neutral (0x80000000) at the start.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m battle started$" "$pid"
  check "the $n starts the battle" 0 $?
  # The mission's objects appear in its first frame, long before the battle's end.
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m battle result " "$pid"
  for step in 'appeared obj 0 aircraft unit 0 side 536870912 pos 0.00 200.00 0.00$' \
    'appeared obj 3 aircraft unit 3 side 1073741824 pos 200.00 200.00 3000.00$' \
    'appeared obj 6 ground unit 6 side -2147483648 ' 'appeared obj 7 ground unit 7 side -2147483648 '; do
    check "the $n (member $m): $step" 1 "$(grep -acE "^event: frame [0-9]+ member $m $step" "$work/$n.log")"
  done
  # The battle's start puts the point markers on the two teams' bases (the effect lines of
  # ORV_EFFECT_LOG), the neutral one (effect 83) as both points start neutral, before the result.
  check "the $n: the neutral point markers start on the two bases" "83 0.00 0.00 -2600.00,83 0.00 0.00 5600.00," \
    "$(grep -aE "^effect: frame [0-9]+ start 8[2-5] kind 2 at |^event: frame [0-9]+ member $m battle result " "$work/$n.log" |
      awk '/ battle result /{exit} {print $5, $9, $10, $11}' | sort -u | tr '\n' ',')"
done
check "the host's own aircraft is the first team's seat, the client's its mirror" "1 1" \
  "$(grep -acE '^event: frame [0-9]+ member 0 member 1 aircraft obj 3 ' "$work/host.log") $(grep -acE '^event: frame [0-9]+ member 1 member 0 aircraft obj 0 ' "$work/client.log")"
# The host's missile shoots the client down, once; the client's wait runs out, its aircraft comes
# back above its own team's base (5.6 km north, at its flying height of 500 m, not the first
# team's base that is the battle's first point) on both processes, before the battle's result.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m battle result " "$pid"
  cycle=$(grep -aE "^event: frame [0-9]+ member $m (fired type 6 class 1 by obj 0 at obj|destroyed obj 3 |respawn ready|respawned obj 3 |battle result)" "$work/$n.log" |
    awk -v who="$n" '/ fired /{if ($NF == 3 && f == "") f=NR; next}
      / destroyed obj 3 /{k++; if (k == 1) d=NR; if ($NF != 0) bad=1; next}
      / respawn ready$/{if (r == "") r=NR; next}
      / respawned obj 3 /{b++; if (b == 1) {at=NR; pos=$13" "$14" "$15}; next}
      / battle result /{if (e == "") e=NR}
      END {print (f != "" && k == 1 && !bad && d > f && b == 1 && at > d && pos == "0.00 500.00 5600.00" && e > at &&
                  (who == "host" || (r != "" && r > d && r <= at)))}')
  check "the $n: the host's missile at the client, the kill, the respawn at the second team's base" 1 "$cycle"
  # Its return is an appearance of its unit again (the unit went out of play when it went down)
  # that the mission events hear, after the eight at the start.
  check "the $n: the client's return reaches the mission events as an appearance" yes \
    "$(line_in "$work/$n.log" '^hub: frame [0-9]+ unit appearances 9 respawns 0$' && echo yes || echo no)"
done
# The first point becomes the first team's once, on both, after it started neutral; the second
# stays neutral. The first team's points then grow by 2 at each interval while the second team's
# stay at 0, and the minute runs out: the rule ends the battle as the first team's win on time,
# once, after the capture and the last points.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m battle result " "$pid"
  check "the $n's points: the first neutral then the first team's, the second neutral" \
    "0:2147483648 1:2147483648 0:536870912" \
    "$(grep -aE "^event: frame [0-9]+ member $m point [0-9]+ team " "$work/$n.log" | awk '{printf "%s%s:%s", s, $7, $9; s=" "}')"
  check "the $n's battle ends by the team rule's time limit as the first team's win" "10" \
    "$(grep -aE "^event: frame [0-9]+ member $m battle result " "$work/$n.log" | awk '{printf "%s%s", s, $NF; s=" "}')"
  # (on the client the host's last points and its result come in one step, in either order)
  order=$(grep -aE "^event: frame [0-9]+ member $m (point 0 team 536870912|team points|battle result)" "$work/$n.log" |
    awk '/ point 0 /{c=NR; next}
         / team points /{if (c == "" || $9 != 0 || $8 != p + 2) bad=1; p=$8; last=$3; next}
         / battle result /{r=$3}
         END {print (c != "" && !bad && p >= 2 && r != "" && last <= r)}')
  check "the $n: the capture, then the first team's points by 2 at each interval, then the result" 1 "$order"
  # The capture's battle notice on the HUD's banner: the player's team took the point (105) on
  # the host, the other team (107) on the client.
  want=105; [ "$n" = client ] && want=107
  check "the $n's banner takes the capture's notice of its own side" "$want" \
    "$(grep -aE "^event: frame [0-9]+ member $m banner queued kind 1(0[3-8]|1[12])$" "$work/$n.log" | awk '{printf "%s%s", s, $NF; s=" "}')"
done
# The first team's aircraft were within the capture range of the first point (250 m across, 250 m
# in height; the point at -190 0 1500) for the gauge's 12 seconds before the capture: the gauge
# fills by each member inside, so the host's own positions and its team's computer player's (obj
# 1), each written once a second, within it at least 11 times together before the line.
near=$(grep -aE '^online: frame [0-9]+ t [0-9.]+ obj 0 own pos |^npc: frame [0-9]+ obj 1 pos |^event: frame [0-9]+ member 0 point 0 team 536870912$' "$work/host.log" |
  awk '!seen[$0]++' |
  awk '/ point 0 /{print k; done=1; exit}
       /^online: /{x=$10; y=$11; z=$12} /^npc: /{x=$7; y=$8; z=$9}
       {dx=x+190; dz=z-1500; if (sqrt(dx*dx+dz*dz) <= 250 && y <= 250) k++}
       END {if (!done) print -1}')
check "the first team was near the first point for the gauge's time before it took it" 1 "$(awk -v k="$near" 'BEGIN {print (k >= 11)}')"
rows() { grep -aE '^event: frame [0-9]+ member [01] result slot ' "$1" | sed -E 's/^event: frame [0-9]+ member [01] //'; }
for who in host client; do
  pid=$host; [ "$who" = client ] && pid=$client
  wait_line "$work/$who.log" '^event: frame [0-9]+ member [01] result slot 1 ' "$pid"
  check "the $who has the battle's result rows" 0 $?
done
# Both go on to the result screen and back to the room, the host in the lobby again.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m room menu$" "$pid"
  check "the $n leaves the result screen for the room menu" 0 $?
  # (the host's lobby state may reach the client before or after its result screen shows)
  wait_line_after "$work/$n.log" ' battle result ' "^event: frame [0-9]+ member $m member 0 state 1$"
  check "the $n sees the host back in the lobby after the battle" 0 $?
done
stop "the client" "$client"
client=
stop "the host" "$host"
host=
stop_hub
# Read once the processes have ended: the whole logs (a row is written again whenever it
# changes, and a late error line counts too).
errors=$(grep -acE 'entered mode "(InterruptShiftDLCLoadError|MainMenuReturn|NetworkError)"|hangar package failed' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither meets a content-load or network error nor leaves for the menu" 0 "$errors"
# The computer players fly the two second seats on both processes, as members of their teams.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  check "the $n: the computer players in the teams' second seats" "1 1" \
    "$(grep -acE "^event: frame [0-9]+ member $m appeared obj 1 aircraft unit 1 side 536870912 pos 200.00 200.00 0.00$" "$work/$n.log") $(grep -acE "^event: frame [0-9]+ member $m appeared obj 4 aircraft unit 4 side 1073741824 pos 400.00 200.00 3000.00$" "$work/$n.log")"
done
# Each process's bot AI, in log order: the second team's squad that holds its bot has a target
# before the kill, with no risk there (0, or -1 at a target that is no base or objective); the kill
# puts the one event of the battle into the second team's risk map, in the kill's step (on the
# client its own aircraft's loss); after it, that squad sees its team's risk (above 0) at its
# target. The first team lost no member: its map stays empty and its squad sees no risk.
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  risk=$(grep -aE "^event: frame [0-9]+ member $m (destroyed obj 3 |bot risk side |bot squad )" "$work/$n.log" |
    awk '/ destroyed obj 3 /{if (d == "") {d=NR; df=$3}; next}
         / bot risk side /{if ($9 != 1 || $11 != 1 || e != "") bad=1; e=NR; ef=$3; next}
         / bot squad /{side=substr($8, 1, 1); if (side == 0 && $15 + 0 > 0) bad=1
           if (side == 1) {if (d == "") {pre++; if ($15 + 0 > 0) bad=1} else if (e != "" && $15 + 0 > 0) seen=1}}
         END {print (!bad && pre > 0 && d != "" && e != "" && e > d && ef == df && seen)}')
  check "the $n: a bot squad of the second team sees the risk where its team lost the client" 1 "$risk"
done
check "both show the same result rows" "$(rows "$work/host.log")" "$(rows "$work/client.log")"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
