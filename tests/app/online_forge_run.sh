#!/usr/bin/env bash
# Two headless orv7 processes meet in a lobby through the loopback hub; a third user of the hub
# then sends them forged session records from outside the room (another member's sender and
# user, host kinds, cut and grown records, an earlier record again, bytes on the member's link
# channels), and then joins the room and forges on its own link (game messages about the other
# member, host game messages, cut and unknown ones, records naming the other member's user).
# The two processes' event lines are unchanged by it but for the forger's own entry and exit, and
# the host and the member count and report the refusals. Then the member's process is killed:
# the host reports the member left and keeps its lobby, and the member started again finds and
# joins it.
#   online_forge_run.sh <orv7> <p2phub> <p2phub_forger> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
forger=$3
data=$4
work=$(mktemp -d /tmp/orv7-forge-XXXXXX)
hub= host= client= rogue=
trap 'for p in $rogue $client $host $hub; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client rogue
# the logs of a failed run
report() {
  for f in host client client2; do
    echo "--- $f"
    grep -aE '^event: |^online: |entered mode|COrv7UIManager: movie 2100' "$work/$f.log" 2>/dev/null | tail -30
  done
  echo "--- forger"; cat "$work/forger.out" "$work/rogue.out" "$work/rogue.err"
  echo "--- hub"; cat "$work/hub.err"
}
homes host client
# a log's event lines without their frames, but for the forger's entry and exit as member 2
events() { grep -aE '^event: ' "$1" | grep -avE ' member 2 (entered|left)$' | sed -E 's/^event: frame [0-9]+ //'; }
start_hub
rules='2100!2101:0+2100!2103:0+2100!2109:1:0+2100!2109:2:5+2100!2109:3:3+2100!2109:13:0+2100!2109:31:0'
hostid=0110000100000001 memberid=0110000100000002 forgerid=0110000100000003 rogueid=0110000100000004
run() {  # name, log, user id, UI script, close step
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="0x$3" ORV_UI_SCRIPT="$4" ORV_SIM_CLOSE_AT="$5" \
    "$orv7" >/dev/null 2>"$work/$2"
}
join="100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1"
(run host host.log $hostid "100000=0,101000=1,2000/5=3,$rules+2100!2115" "") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client client.log $memberid "$join" "") &
client=$!
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 joined$' "$client"
check "the member finds the lobby and joins it as member 1" 0 $?
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member 1 entered$' "$host"
check "the host sees member 1 enter" 0 $?
hostBefore=$(events "$work/host.log")
clientBefore=$(events "$work/client.log")

# The forger: every record is refused where it arrives.
"$forger" "$port" $forgerid $hostid $memberid >"$work/forger.out" 2>&1
check "the forger sent its records" 0 $?
for why in "another machine's user" "a machine outside the room" "a host's kind from another machine" \
           "a record that does not match its length" "another user on a link's channel"; do
  wait_line "$work/host.log" "^online: refused [0-9]+ packets from member -1 user $forgerid \\($why\\)$" "$host"
  check "the host refuses and reports: $why" 0 $?
done
for why in "a host's kind from another machine" "a record that does not match its length"; do
  wait_line "$work/client.log" "^online: refused [0-9]+ packets from member -1 user $forgerid \\($why\\)$" "$client"
  check "the member refuses and reports: $why" 0 $?
done
wait_line "$work/hub.err" "^p2phub: refused hello of user 0+ as $hostid" "$hub"
check "the hub refuses a hello as the host's user" 0 $?
wait_line "$work/hub.err" "^p2phub: refused sender of user $forgerid as $memberid" "$hub"
check "the hub refuses the member's sender in a frame" 0 $?
refused=$(grep -acE "^online: refused [0-9]+ packets from member -1 user $forgerid " "$work/host.log")
[ "$refused" -ge 5 ]
check "the host reports the forger's refusals ($refused lines)" 0 $?

# The forger joins as member 2 and forges on its own link.
"$forger" --member "$port" $rogueid $memberid >"$work/rogue.out" 2>"$work/rogue.err" &
rogue=$!
wait_line "$work/rogue.out" '^member 2$' "$rogue"
check "the forger joins the room as member 2" 0 $?
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member 2 entered$' "$host"
check "the host sees member 2 enter" 0 $?
wait_line "$work/rogue.out" '^forged 2: the records again$' "$rogue"
check "the forger sent its records on its own link" 0 $?
for why in "a member's game message not the sender's" "a host's game message from a member" \
           "a malformed game message" "another machine's user"; do
  wait_line "$work/host.log" "^online: refused [0-9]+ packets from member 2 user $rogueid \\($why\\)$" "$host"
  check "the host refuses and reports member 2's: $why" 0 $?
done
kill -TERM "$rogue"
wait "$rogue"
check "the forger exits 0" 0 $?
rogue=
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member 2 left$' "$host"
check "the host reports member 2 left" 0 $?

# The member's process is killed: the host reports the member left and keeps its lobby.
kill -KILL "$client"
wait "$client" 2>/dev/null
client=
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member 1 left$' "$host"
check "the host reports member 1 left" 0 $?
kill -0 "$host" 2>/dev/null
check "the host keeps running" 0 $?
check "the member's event lines are unchanged by the forger" "$clientBefore" "$(events "$work/client.log")"
check "the host's event lines are unchanged by the forger" "$hostBefore
member 0 member 1 left" "$(events "$work/host.log")"

# The member started again joins the same lobby.
(run client client2.log $memberid "$join" "member 1 joined+60") &
client=$!
wait_line "$work/client2.log" '^event: frame [0-9]+ member 1 joined$' "$client"
check "the member started again joins the lobby as member 1" 0 $?
# It closes 60 frames after it joined (its ORV_SIM_CLOSE_AT).
wait "$client"
check "the member started again exits 0" 0 $?
client=
entered=$(grep -acE '^event: frame [0-9]+ member 0 member 1 entered$' "$work/host.log")
check "the host sees member 1 enter twice" 2 "$entered"
stop "the host" "$host"
host=
stop_hub
errors=$(grep -acE 'entered mode "NetworkError"' "$work/host.log")
check "the host never reaches the network error" 0 "$errors"
others=$(grep -aE '^online: refused ' "$work/host.log" "$work/client.log" "$work/client2.log" | grep -vcE "user ($forgerid|$rogueid) ")
check "nothing but the forger's records is refused" 0 "$others"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
