#!/usr/bin/env bash
# The replay saved by the pad alone (no UI script): the real orv7, headless, on the simulated clock.
# A new user presses Start, chooses the campaign and mission 1, fires a missile at the enemy
# fighter, pauses, moves the in-game menu's cursor down twice to its replay row, whose A saves the
# replay (message 6014) and leaves the menu open, then down to the quit row, whose A quits to the
# menus: one replay of mission 1 in the demo aircraft is in the remote storage. The quit row is
# also the row up from the first, as before the replay row was added.
#   replay_pad.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup replaypad "$@"
unset ORV_UI_SCRIPT
export ORV_D3D_UNPACED=1
# fly <log> <text> <pad script>: orv7 until its log shows the text twice: the window closes the
# frame after (ORV_SIM_CLOSE_AT); answers its exit code. A run that never shows it is ended by the
# test's time limit.
fly() {
  local log=$1 text=$2
  (cd "$work/data" && exec env ORV_XINPUT_SCRIPT="$3" ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT="$text;$text" "$orv7" >/dev/null 2>"$log")
}
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1000;+1@0:0"
walk="$walk;movie 2100 loaded+30@0:0x1000;+1@0:0;event: frame 1 appeared+60@0:0x2000;+10@0:0;+600@0:0x10;+1@0:0"
walk="$walk;movie 6000 loaded+30@0:0x2;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0;+30@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
fly "$work/save.log" "movie 2000 loaded" "$walk"
check "the run exits 0" 0 $?
has "the quit row, below the replay row of a menu kept open, quits to the menus" "$work/save.log" 'entered mode "MainMenuReturn"'
saved=$(find "$work/home" -path '*/remote/*' -type f -name 'R*' -printf '%f\n')
check "one replay file of mission 1 in the demo aircraft (3)" 1 \
  "$(printf '%s\n' "$saved" | grep -cE '^R[0-9]{13}[0-9A-F]{4}01(03)')"
exit $fail
