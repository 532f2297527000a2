#!/usr/bin/env bash
# Eight headless orv7 processes on one loopback hub play two team-room battles side by side: two
# rooms of four (the team mission's four seats), each made by its host with a one-minute time
# limit and joined by three members, who find it in the lobby list (the hub lists the lobbies in
# the order they were made: the first room's members take its first entry, the second room's its
# second). Each battle runs to the rule's end, all four of a room show the same result rows, go
# back to the room, and every process exits 0. The run's figures (its wall time, each process's
# result code, its online log lines and refusals, the hub's own figures) are
# written at the end.
#   online_eight_run.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-eight-XXXXXX)
hub=
pids=()
trap 'for p in "${pids[@]}" $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
names=(a0 a1 a2 a3 b0 b1 b2 b3)
homes "${names[@]}"
start=$(date +%s)
start_hub
# The team room's rules (as the team run's) for four members.
rules="2100!2101:0+2100!2103:1+2100!2109:101:4+2100!2109:102:1+2100!2109:103:4+2100!2109:108:2+2100!2109:113:0+2100!2109:131:0"
run() {  # name, user id, UI script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" "$orv7" >/dev/null 2>"$work/$n.log"
}
back='4300/6=2@result shown,4300/6=2@room menu'
declare -A pid
uid=1
for room in a:0 b:1; do
  IFS=: read -r r entry <<<"$room"
  (run "${r}0" "0x011000010000000$uid" "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 3 ready,4200/6=4@battle started,$back") &
  pid[${r}0]=$!
  pids+=("$!")
  uid=$((uid + 1))
  wait_line "$work/${r}0.log" '^event: frame [0-9]+ member 0 lobby made$' "${pid[${r}0]}"
  check "room $r: its host makes a team lobby" 0 $?
  for m in 1 2 3; do
    (run "$r$m" "0x011000010000000$uid" \
      "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:$entry@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started,$back") &
    pid[$r$m]=$!
    pids+=("$!")
    uid=$((uid + 1))
    wait_line "$work/$r$m.log" "^event: frame [0-9]+ member $m joined$" "${pid[$r$m]}"
    check "room $r: member $m joins" 0 $?
  done
done
# Each battle to its result, the same rows on its four, back to the room.
rows() { grep -aE '^event: frame [0-9]+ member [0-9] result slot ' "$1" | sed -E 's/^event: frame [0-9]+ member [0-9] //'; }
for n in "${names[@]}"; do
  m=${n:1}
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m battle result [1-9][0-9]*$" "${pid[$n]}"
  check "$n: the battle ends by the rule" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m result slot 3 " "${pid[$n]}"
  check "$n: the result rows of four" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m room menu$" "${pid[$n]}"
  check "$n: back in the room" 0 $?
done
for n in b3 b2 b1 a3 a2 a1 b0 a0; do stop "$n" "${pid[$n]}"; done
pids=()
stop_hub
# Read once the processes have ended: the whole logs (a row is written again whenever it
# changes, and a late error line counts too).
errors=$(cat "$work"/[ab][0-3].log | grep -acE 'entered mode "(InterruptShiftDLCLoadError|MainMenuReturn|NetworkError)"|hangar package failed|fatal signal')
check "no process meets a content-load or network error, leaves for the menu or crashes" 0 "$errors"
for r in a b; do
  for m in 1 2 3; do
    check "room $r: member $m shows its host's result rows" "$(rows "$work/${r}0.log")" "$(rows "$work/$r$m.log")"
  done
done
check "each room's result has its four members' rows" 1 \
  "$(awk -v a="$(grep -c . <<<"$(rows "$work/a0.log")")" -v b="$(grep -c . <<<"$(rows "$work/b0.log")")" 'BEGIN {print (a == 4 && b == 4)}')"
echo "figures: wall $(( $(date +%s) - start )) s"
for n in "${names[@]}"; do
  echo "figures: $n battle result $(grep -aE '^event: frame [0-9]+ member [0-9] battle result ' "$work/$n.log" | awk '{print $NF}' | tr '\n' ' ')" \
    "online lines $(grep -acE '^online: ' "$work/$n.log"), refusals $(grep -aciE 'refused' "$work/$n.log")"
done
# The hub writes its own figures when it is stopped: messages and bytes relayed (in all and in
# each lobby), held, lobby calls, refusals and dropped frames.
grep -a '^p2phub: figures: ' "$work/hub.err" | sed 's/^p2phub: figures: /figures: hub: /'
check "the hub wrote its figures, with messages relayed in each of the two rooms" 1 \
  "$(awk '/^p2phub: figures: messages [1-9]/ {t = 1} /^p2phub: figures: lobby .*messages [1-9]/ {l++} END {print (t && l == 2)}' "$work/hub.err")"
grep -a '^p2phub: refused' "$work/hub.err" | tail -3 | sed 's/^/figures: hub: /'
if [ "$fail" != 0 ]; then
  for n in "${names[@]}"; do echo "--- $n"; grep -aE '^event: |entered mode' "$work/$n.log" | grep -v 'radio line' | tail -15; done
fi
exit "$fail"
