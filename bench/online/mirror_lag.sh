#!/usr/bin/env bash
# How far a member's mirror lags behind the aircraft it mirrors, between two headless orv7
# processes in an online battle over the loopback hub, at fixed state paces
# (ORV_ONLINE_STATE_INTERVAL): the host and the client go from the lobby into the battle as in
# tests/app/online_battle_run.sh; once each sees the other's aircraft, the client's pilot rolls
# and pulls, and both fly on for the seconds given. Each second the mission log writes where
# each process's own aircraft is (`flight:`) and where its mirror of the other's is (`npc:`); the
# two processes share one simulated clock and leave their seats at the same instant, so each
# process's frames are read as time since its aircraft left its seat (mirror_lag.py). The lag of a
# mirror at a second is the distance between it and the mirrored aircraft's own track at that
# instant; the table gives, per pace, the states a second and the median and largest lag of
# either mirror.
# The interval "game" leaves the pace to the game's distance classes (the peer of the fixed rows).
#   mirror_lag.sh <orv7> <p2phub> <data folder> [seconds (20)] [intervals ("game 0.1 0.2 0.4 0.8 1.6")]
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
seconds=${4:-20}
intervals=${5:-"game 0.1 0.2 0.4 0.8 1.6"}
top=$(mktemp -d /tmp/orv7-lag-XXXXXX)
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$top"' EXIT
. "$(cd "$(dirname "$0")/../../tests/app" && pwd)/hub_run_lib.sh"
rules='2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:5+2100!2109:203:2+2100!2109:208:2+2100!2109:213:0+2100!2109:231:0'
run() {  # name, user id, UI script, pad script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_ONLINE_STATE_INTERVAL="$fixed" ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" \
    ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
# lines LOG PATTERN: how many lines of the log match
lines() { grep -acE "$2" "$1" 2>/dev/null || true; }
# lags MIRROR_LOG MIRRORED_OBJ OWN_LOG: one lag a line, in metres, for each second compared
lags() { python3 "$(dirname "$0")/mirror_lag.py" "$1" "$3" "$2"; }
echo "| state interval | states a second | seconds compared | median lag | largest lag | within 25 m |"
echo "|---|---|---|---|---|---|"
for interval in $intervals; do
  work="$top/$interval"
  fixed=$interval
  [ "$interval" = game ] && fixed=
  mkdir -p "$work"
  fail=0
  homes host client
  start_hub
  (run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started") &
  host=$!
  wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
  (run client 0x0110000100000002 \
    "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started" \
    "sees member 0 aircraft+60@0:0:14000,-16000") &
  client=$!
  wait_line "$work/host.log" '^event: frame [0-9]+ member 0 sees member 1 aircraft' "$host"
  wait_line "$work/client.log" '^event: frame [0-9]+ member 1 sees member 0 aircraft' "$client"
  # The seconds flown after both saw the other: the host's mirror lines of the client's aircraft.
  start=$(lines "$work/host.log" '^npc: frame [0-9]+ obj 1 ')
  while kill -0 "$host" 2>/dev/null && kill -0 "$client" 2>/dev/null &&
    [ "$(lines "$work/host.log" '^npc: frame [0-9]+ obj 1 ')" -lt $((start + seconds)) ]; do
    sleep 0.2
  done
  kill -INT "$client" "$host" 2>/dev/null
  wait "$client" 2>/dev/null
  wait "$host" 2>/dev/null
  client= host=
  stop_hub
  { lags "$work/host.log" 1 "$work/client.log"; lags "$work/client.log" 0 "$work/host.log"; } | sort -n >"$work/lags"
  n=$(wc -l <"$work/lags")
  if [ "$n" -eq 0 ]; then
    echo "| $interval | - | 0 | - | - | no seconds compared |"
    continue
  fi
  median=$(awk -v n="$n" 'NR == int((n + 1) / 2) {print; exit}' "$work/lags")
  largest=$(tail -1 "$work/lags")
  within=$(awk -v l="$largest" 'BEGIN {print (l <= 25) ? "yes" : "no"}')
  if [ -z "$fixed" ]; then
    echo "| the game's distance classes | - | $n | $median m | $largest m | $within |"
  else
    rate=$(awk -v i="$interval" 'BEGIN {printf "%.2f", 1 / i}')
    echo "| $interval s | $rate | $n | $median m | $largest m | $within |"
  fi
done
