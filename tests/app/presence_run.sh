#!/usr/bin/env bash
# Rich presence in the running game: the real orv7, headless, on the simulated clock, applies
# presence code 1 at start-up and code 2 once the title runs; nothing goes to a leaderboard or
# the statistics service (no leaderboard line of the Steam stand-in); exit 0.
#   presence_run.sh <orv7> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-presence-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data" || exit 1
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_PADS ORV_SIM_FRAMES ORV_UI_SCRIPT
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
log=$work/run.log
# Closed once the title's presence has been applied.
(exec env ORV_SIM_CLOSE_AT='entered mode "MainMenuStart";presence: code 2+30' ORV_SIM_FRAMES=0 "$orv7" >/dev/null 2>"$log")
rc=$?
check "the run exits 0" 0 "$rc"
codes=$(grep -aoE '^presence: code [0-9]+' "$log" | awk '{printf "%s ", $3}')
check "presence follows start-up and the title" "1 2 " "$codes"
order=$(grep -aoE 'entered mode "(Startup|MainMenuStart)"|^presence: code [0-9]+' "$log" | tr -d '"' | awk '{printf "%s ", $NF}')
check "code 1 in start-up, code 2 in the title" "Startup 1 MainMenuStart 2 " "$order"
check "nothing reaches a leaderboard" 0 "$(grep -ac '\[steam\] leaderboard' "$log")"
[ "$fail" = 0 ] || tail -30 "$log"
exit "$fail"
