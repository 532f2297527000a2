#!/usr/bin/env bash
# The save record through the save-load manager's start-up read in the real orv7, headless, over
# the demo data (no dialog script: the default answer, yes to making a save, stands in):
#  - a first run with no save: the read finds none, the question whether to make one is answered
#    yes, the record is written ("save data: created"); the run quits from the top menu, exit 0;
#  - a second run in the same home reads it back at the title, no question asked, and the content
#    refresh takes the information tables and the menus' UI data again from the packs before the
#    top menu;
#  - a third run over a save damaged in storage: the read reports it damaged (204), the player
#    goes on without saving (208, first choice), the game reaches the top menu, and the damaged
#    file is left byte for byte as it was (nothing is made anew over it).
# In the title the menus' background plays its cut-scene behind the top menu.
#   save_load.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
. "$(dirname "$0")/in_order.sh"
demo_setup saveload "$@"

# run <log> [env...]: orv7 from the title to the top menu, which quits (a run that never gets
# there is ended by the test's time limit).
run() {
  local log=$1 pid _
  shift
  (cd "$work/data" && exec env ORV_UI_SCRIPT="100000=0,101000=1,2000!10030" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0 \
    ORV_SIM_FRAMES=0 "$@" "$orv7" >/dev/null 2>"$log")
}
saves() { find "$HOME" -path '*/remote/*' -type f -name 'savedata_*'; }

run "$work/first.log"
check "the first run exits 0" 0 $?
has "the first read finds no save" "$work/first.log" '^save data: not loaded \(0xFFFFFFFFF00FFFF7\)$'
has "making one is answered yes" "$work/first.log" '^save-load: dialog 203 answered 1$'
has "the new record is written" "$work/first.log" '^save data: created$'
has "the run reaches the top menu" "$work/first.log" 'movie 2000 loaded'
check "one save record in the remote storage" 1 "$(saves | wc -l)"
# The title's menus stand over their background in its 3D mode: it makes its cut-scene on the
# cut-scene common UI group, whose cinema loads within the build or over the frames after it
# (whichever the package's load allows: its loader asks for it before the top menu's movie).
in_order "the menus' background makes its cut-scene behind the top menu" "$work/first.log" \
  "menu background: mode 2, cut-scene made" "movie 2000 loaded"
has "the background's cinema loads" "$work/first.log" '^cut-scene: cinema 0xBD0AB74E "MENU_BG" loaded$'

run "$work/second.log"
check "the second run exits 0" 0 $?
has "the second run reads it at the title" "$work/second.log" '^save data: loaded$'
lacks "no question is asked" "$work/second.log" '^save-load: dialog'
# After the read, the content refresh takes the information tables (the demo's three aircraft) and
# the menus' two shared UI data packages again from the packs as they are mounted now, before
# the top menu.
in_order "the content refresh reloads the information tables and the menus' UI data before the top menu" \
  "$work/second.log" "save data: loaded" "content refresh: aircraft table: 3 records" \
  "content refresh: 2 menu UI data packages" "movie 2000 loaded"

file=$(saves | head -n 1)
printf 'not a save record at all' >"$file"
before=$(sha256sum <"$file")
run "$work/third.log" ORV_DIALOG_SCRIPT="204=1,208=1"
check "the third run exits 0" 0 $?
has "the damaged save is reported" "$work/third.log" '^save data: not loaded \(0xFFFFFFFFF00FFFE8\)$'
has "its notice is closed" "$work/third.log" '^save-load: dialog 204 answered 1$'
has "the player goes on without saving" "$work/third.log" '^save-load: dialog 208 answered 1$'
lacks "nothing is offered to be made anew" "$work/third.log" 'dialog 203'
has "the run reaches the top menu" "$work/third.log" 'movie 2000 loaded'
check "the damaged file is kept as it was" "$before" "$(sha256sum <"$file")"
exit $fail
