#!/usr/bin/env bash
# The top menu's online entry: the real orv7, headless, on the simulated clock, enters
# "OnlineMenu", shows the connecting message (its dialog movie) and stays in the online menu, on no
# other mode and no network-error mode, until the window is closed; exit 0.
#   online_menu_wait.sh <orv7> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-online-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data" || exit 1
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_PADS ORV_SIM_FRAMES
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
log=$work/run.log
# The window closes 180 frames (3 s at 60 a second) after the connecting message's waiting icon
# (movies 100200, 100210) loaded in the online menu: it stays there meanwhile. A run that never
# shows it is ended by the test's time limit.
(exec env ORV_UI_SCRIPT="100000=0,101000=1,2000/5=3" ORV_SIM_FRAMES=0 \
   ORV_SIM_CLOSE_AT='entered mode "OnlineMenu";movie 100210 loaded+180' "$orv7" >/dev/null 2>"$log")
rc=$?
seen=0
sed -n '/entered mode "OnlineMenu"/,$p' "$log" | grep -aq 'movie 100210 loaded' && seen=1
check "the run exits 0" 0 "$rc"
check "the top menu's online entry enters the online menu and shows a message there" 1 "$seen"
modes=$(grep -aoE 'entered mode "[A-Za-z0-9]+"' "$log" | tr -d '"' | awk '{printf "%s ", $3}')
check "no mode follows the online menu while nothing connects" "Init Startup MainMenuStart OnlineMenu " "$modes"
[ "$fail" = 0 ] || tail -30 "$log"
exit "$fail"
