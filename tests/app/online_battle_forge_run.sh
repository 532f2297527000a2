#!/usr/bin/env bash
# Two headless orv7 processes play an online battle through the loopback hub (as
# online_battle_run.sh) while a third user of the hub joins their room as member 2 and forges
# mission records of every type 1 to 51 on its own link: as the host and as the member, with
# payloads out of range, cut short, grown, naming another type and at no time, to the host and to
# the member. Both refuse and report them, neither applies one (no event line of the battle
# changes), and once the forger has left the battle goes on: each still moves its mirror of the
# other's aircraft by the states it receives. All exit 0.
#   online_battle_forge_run.sh <orv7> <p2phub> <p2phub_forger> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
forger=$3
data=$4
work=$(mktemp -d /tmp/orv7-bforge-XXXXXX)
hub= host= client= rogue=
trap 'for p in $rogue $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client rogue
# the logs of a failed run
report() {
  for f in host client; do echo "--- $f"; grep -aE '^event: |^online: |entered mode' "$work/$f.log" | tail -40; done
  echo "--- forger"; cat "$work/rogue.out" "$work/rogue.err"
  cat "$work/hub.err" | tail -20
}
homes host client
start_hub
hostid=0110000100000001 memberid=0110000100000002 rogueid=0110000100000005
# The battle run's rules with a room of three, so that the forger finds a place.
rules='2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:5+2100!2109:203:3+2100!2109:208:2+2100!2109:213:0+2100!2109:231:0'
run() {  # name, user id, UI script, pad script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="0x$2" ORV_UI_SCRIPT="$3" ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
(run host $hostid "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started" "") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
# The client climbs for a second once it sees the host's aircraft, so that the two never meet
# head-on.
(run client $memberid \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started" \
  "sees member 0 aircraft+1@0:0:0,-14000;+60@0:0:0,0") &
client=$!
for who in host:0:1 client:1:0; do
  IFS=: read -r n m other <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m sees member $other aircraft obj $other sent" "$pid"
  check "the $n (member $m) plays and sees member $other's aircraft" 0 $?
done
# The event lines of one while the forger is in the room, without frames: none but its entry and
# exit and the radio lines the mission plays.
during() {
  awk '/^event: frame [0-9]+ member [01] member 2 entered$/ {on=1; next} /^event: frame [0-9]+ member [01] member 2 left$/ {on=0}
    on && /^event: / && !/ radio line / {sub(/^event: frame [0-9]+ /, ""); print}' "$1"
}

"$forger" --battle "$port" $rogueid $hostid $memberid >"$work/rogue.out" 2>"$work/rogue.err" &
rogue=$!
wait_line "$work/rogue.out" '^member 2$' "$rogue"
check "the forger joins the room as member 2" 0 $?
wait_line "$work/rogue.out" '^forged all$' "$rogue"
check "the forger sent every round" 0 $?
for why in "a mission packet not the sender's" "a host's mission packet from a member" "a malformed mission packet" \
           "a mission packet its receiver refused"; do
  wait_line "$work/host.log" "^online: refused [0-9]+ packets from member 2 user $rogueid \\($why\\)$" "$host"
  check "the host refuses and reports: $why" 0 $?
done
# Its own records that the host took and relayed reach the client, which refuses them as well (its
# records to the member's node do not reach it over the hub).
wait_line "$work/client.log" "^online: refused [0-9]+ packets from member 2 user $rogueid \\(a mission packet its receiver refused\\)$" "$client"
check "the client refuses and reports the forger's relayed records" 0 $?
kill -TERM "$rogue"
wait "$rogue"
check "the forger exits 0" 0 $?
rogue=
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m member 2 left$" "$pid"
  check "the $n reports the forger left" 0 $?
  check "the $n's battle shows nothing the forger sent" "" "$(during "$work/$n.log")"
done
# The battle goes on: after the forger has left, each moves its mirror of the other's aircraft
# (its position lines, one a second, change between two of them after the leave).
moved() {  # log, mirrored obj: once two of its position lines follow the leave, 1 if they differ
  awk -v o="$2" '/^event: frame [0-9]+ member [01] member 2 left$/ {left=1; next}
    left && $1 == "npc:" && $5 == o && $6 == "pos" {p=$7 " " $8 " " $9; if (q != "") {print (p != q); exit} q=p}' "$1"
}
two_after() { [ -n "$(moved "$@")" ]; }
wait_until "two of the host's position lines of member 1 after the leave" two_after "$work/host.log" 1
check "the host moves its mirror of member 1 after the forger left" 1 "$(moved "$work/host.log" 1)"
wait_until "two of the client's position lines of member 0 after the leave" two_after "$work/client.log" 0
check "the client moves its mirror of member 0 after the forger left" 1 "$(moved "$work/client.log" 0)"
destroyed=$(grep -acE '^event: frame [0-9]+ member [01] destroyed ' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "no aircraft is destroyed" 0 "$destroyed"
kill -INT "$client" "$host" 2>/dev/null
wait "$client"
check "the client exits 0" 0 $?
client=
wait "$host"
check "the host exits 0" 0 $?
host=
stop_hub
lacks=$(grep -acE 'entered mode "NetworkError"' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process reaches the network error" 0 "$lacks"
# (A receiver's own refusals of the two players' records are theirs to report; none is for its
# sender or its form.)
others=$(grep -aE '^online: refused ' "$work/host.log" "$work/client.log" | grep -avE "user $rogueid |its receiver refused" | grep -c .)
check "nothing but the forger's records is refused for its sender or its form" 0 "$others"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
