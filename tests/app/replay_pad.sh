#!/usr/bin/env bash
# The replay saved by the pad alone (no UI script): the real orv7, headless, on the simulated clock.
# A new user presses Start, chooses the campaign and mission 1, fires a missile at the enemy
# fighter, pauses, moves the in-game menu's cursor down twice to its replay row, whose A saves the
# replay (message 6014) and leaves the menu open, then down to the quit row, whose A quits to the
# menus: one replay of mission 1 in the demo aircraft is in the remote storage. The quit row is
# also the row up from the first, as before the replay row was added. Then, in the same process,
# down three times on the top menu and A open the replay list (movie 2400), which lists the
# stored replays; A on its first row loads the replay and plays it: the fighter's destruction plays
# back, and Start ends the playback, back to the top menu.
# The replay-writing message is seen as a frame of its panel and text.
# Two more processes keep a frame of the replay list each (the reference rasterizer drawing from
# the list's movie on) and read it by its features: with the saved replay, one replay's row
# under the title and the cursor beside it; for a new user, the empty list's text where the first
# row would be and no row, and after B the top menu again, its replays item no longer covered.
#   replay_pad.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup replaypad "$@"
unset ORV_UI_SCRIPT
export ORV_D3D_UNPACED=1
trap 'rm -rf "$work"' EXIT
# fly <log> <text> <pad script>: orv7 until its log shows the text $times times (default twice):
# the window closes the frame after (ORV_SIM_CLOSE_AT); answers its exit code. A run that never
# shows it is ended by the test's time limit.
fly() {
  local log=$1 text=$2 close=$2 _
  for _ in $(seq 2 "${times:-2}"); do close="$close;$text"; done
  (cd "$work/data" && exec env ORV_XINPUT_SCRIPT="$3" ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT="$close" "$orv7" >/dev/null 2>"$log")
}
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1000;+1@0:0"
walk="$walk;movie 2100 loaded+30@0:0x1000;+1@0:0;event: frame 1 appeared+60@0:0x2000;+10@0:0;+600@0:0x10;+1@0:0"
# The replay row's A shows the replay-writing message, which holds the keys at the dialog's level
# until it goes: a down pressed under it moves nothing, and the walk goes on (down to the quit
# row) once the dialog has released them.
walk="$walk;movie 6000 loaded+30@0:0x2;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
walk="$walk;dialog: 215 shown+8@0:0x2;+1@0:0;dialog: input level released+10@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
down3="+30@0:0x2;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
# Two seconds into the playback the right trigger, fully held for 30 frames, fast-forwards it.
walk="$walk;movie 2000 loaded$down3;replays listed+30@0:0x1000;+1@0:0;replay playback started+120@0:0:0,0,0,0:0,255"
walk="$walk;+30@0:0:0,0,0,0:0,0;+270@0:0x10;+1@0:0"
# The replay-writing message is kept as a frame (the reference rasterizer drawing from its showing
# to the down pressed under it).
mkdir -p "$work/frames-save"
export ORV_D3D_REFERENCE_FROM="dialog: 215 shown" ORV_D3D_REFERENCE_UNTIL="virtual controller 0 buttons 0x2" \
  ORV_D3D_FRAMES="dialog: 215 shown+5" ORV_D3D_FRAMES_DIR="$work/frames-save"
times=3 fly "$work/save.log" "movie 2000 loaded" "$walk"
check "the run exits 0" 0 $?
unset ORV_D3D_REFERENCE_FROM ORV_D3D_REFERENCE_UNTIL ORV_D3D_FRAMES ORV_D3D_FRAMES_DIR
has "the quit row, below the replay row of a menu kept open, quits to the menus" "$work/save.log" 'entered mode "MainMenuReturn"'
saved=$(find "$work/home" -path '*/remote/*' -type f -name 'R*' -printf '%f\n')
check "one replay file of mission 1 in the demo aircraft (3)" 1 \
  "$(printf '%s\n' "$saved" | grep -cE '^R[0-9]{13}[0-9A-F]{4}01(03)')"
. "$(dirname "$0")/in_order.sh"
in_order "the top menu's replays item lists the replay, whose row's A plays it, Start back to the menu" \
  "$work/save.log" 'entered mode "MainMenuReturn"' "movie 2000 loaded" "movie 2400 loaded" "save-load: 1 replays listed" \
  "movie 2400 gives menu result 6 of kind 5" 'entered mode "ReplayEntryPoint"' 'entered mode "LoadingReplayGame"' \
  'entered mode "ReplayGame"' "replay playback started" "destroyed obj 1 aircraft unit 1 by obj 0" \
  "replay playback finished" 'entered mode "MainMenuReturn"' "movie 2000 loaded"
lacks "the list's texts are in the screens' text table" "$work/save.log" "VexilText:"
# The playback's seconds, one line per second for the player plane (obj 0): at normal speed 60
# frames apart; while the trigger fast-forwards the playback (the time scale 1 + 3 of the
# fast-forward input), 15.
gaps=$(grep -a '^replay: frame [0-9]* played t [0-9.]* obj 0 ' "$work/save.log" | awk '!seen[$0]++' |
  awk '{ if (f != "") g[$3 - f]++; f = $3 } END { for (k in g) if (k <= 20) fast++; else if (k >= 55 && k <= 65) normal++;
    print (fast > 0 && normal > 0) ? "faster while held" : "not faster (" fast " fast, " normal " normal)" }')
check "the right trigger held fast-forwards the playback, then it plays on at its speed" "faster while held" "$gaps"

# menu <name> <home> <pad script after the list is shown>: orv7 to the replay list and a frame of
# it, 30 frames after the listing ended (and one of the top menu 80 frames after it), then closed.
# The reference rasterizer draws only the two frames it writes (the list's loading and listing
# take some 180 frames, which cost no raster: the same pictures as when every frame is drawn).
pixels=$(cd "$(dirname "$0")/../../tools/demodata" && pwd)/png_pixels.py
menu() {
  mkdir -p "$work/frames-$1"
  (cd "$work/data" && exec env HOME="$2" ORV_XINPUT_SCRIPT="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded$down3$3" \
    ORV_D3D_REFERENCE_FROM="movie 2400 loaded" ORV_D3D_FRAMES_ONLY=1 ORV_D3D_FRAMES="replays listed+30,replays listed+80" \
    ORV_D3D_FRAMES_DIR="$work/frames-$1" ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT="replays listed+82" \
    "$orv7" >/dev/null 2>"$work/$1.log")
}
frame() {  # log, entry: the frame file the device wrote for the entry
  local n
  n=$(grep -aF " written for \"$2\"" "$1" | head -1 | awk '{print $3}')
  [ -n "$n" ] && sed -n "s/^\[d3d9\] frame $n written to //p" "$1" | head -1
}
# The replay-writing message at 1920x1080, over the paused game (which dims the frame to 0.6): the
# dialog panel (14 19 38) from x 480 to 1439 and from y 315 on, its text "WRITING THE REPLAY..."
# (143 143 143) on the panel's text line, no A: OK and no choices under it.
shot=$(frame "$work/save.log" "dialog: 215 shown+5")
check "the replay-writing message shows its text on the dialog panel, with nothing to answer" \
  "480 315 1439 699|773 393 1140 412|none|none" \
  "$(python3 "$pixels" "${shot:-none}" 400,250-1520,700@14,19,38 500,380-1420,430@143,143,143 \
    880,580-1040,615@143,143,143 760,500-1040,680@143,143,143 | paste -sd'|')"
# The list at 1920x1080 (the movie's 1280x720 times 1.5): the rows' bars from x 660 to 1259, the
# first row from y 420 to 479, the cursor from x 600 to 635; a replay's row in its colour (the
# rasterizer writes 199 119 39), the cursor and the texts in 239 239 239.
menu list "$work/home" ""
check "the list run exits 0" 0 $?
shot=$(frame "$work/list.log" "replays listed+30")
check "the list of the saved replay: one row, the first, under the title, the cursor beside it" \
  "660 420 1259 479|600 420 635 479|title" \
  "$(python3 "$pixels" "${shot:-none}" 600,400-1300,1000@199,119,39 | paste -sd'|')|$(python3 "$pixels" "${shot:-none}" \
    590,400-650,700@239,239,239 | paste -sd'|')|$(python3 "$pixels" "${shot:-none}" 700,330-1220,390@239,239,239 |
    sed 's/^none$/no title/; s/^[0-9].*$/title/')"
mkdir -p "$work/home-new/Documents/VESKO"
menu new "$work/home-new" ";replays listed+40@0:0x2000;+1@0:0"
check "the new user's list run exits 0" 0 $?
shot=$(frame "$work/new.log" "replays listed+30")
check "a new user's list: no row, the empty list's text where the first row would be" "none|text" \
  "$(python3 "$pixels" "${shot:-none}" 600,400-1300,1000@199,119,39)|$(python3 "$pixels" "${shot:-none}" \
    660,420-1260,480@239,239,239 | sed 's/^none$/no text/; s/^[0-9].*$/text/')"
has "a new user has no replay listed" "$work/new.log" "save-load: 0 replays listed"
# After B the top menu: its replays item's bar (71 87 127) from x 690 to 1229, y 618 to 689.
shot=$(frame "$work/new.log" "replays listed+80")
check "B leaves the list: the top menu's replays item is seen again" "690 618 1229 689" \
  "$(python3 "$pixels" "${shot:-none}" 600,605-1300,705@71,87,127)"
exit $fail
