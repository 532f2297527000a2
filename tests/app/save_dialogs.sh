#!/usr/bin/env bash
# The save-load dialogs by the pad alone (no UI script): the real orv7, headless, on the simulated
# clock, the reference rasterizer drawing from the dialog movie's load on; each dialog's frame,
# 5 frames after it shows, read by its features at 1920x1080 (the movie's 1280x720 times 1.5):
# the panel (the rasterizer writes 23 31 63) from x 480 to 1439 and y 315 to 734, the message's
# text in its own extent (239 239 239) on the line at y 393 to 412, and either "A: OK" under it
# or the two choices with the cursor beside the second (a question starts on "NO").
#  - a save damaged in storage: the read reports it (204), A closes the notice; on the question
#    whether to play without saving (208) down and A answer its first choice; the top menu comes
#    and the damaged file, and a replay beside it, are left byte for byte as they were;
#  - a new user whose storage is full (a replay file fills its quota): the question whether to
#    make a save (203) is asked (an empty dialog script), down and A answer yes; the write is
#    refused for want of space (205), A closes the notice; 209, down and A: the top menu, no save
#    file left, the replay kept.
# After each the top menu's frame has no panel and shows its items (their bars in 71 87 127).
#   save_dialogs.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup savedialogs "$@"
pixels=$(cd "$(dirname "$0")/../../tools/demodata" && pwd)/png_pixels.py
. "$(dirname "$0")/in_order.sh"
frame() {  # log, entry: the frame file the device wrote for the entry
  local n
  n=$(grep -aF " written for \"$2\"" "$1" | head -1 | awk '{print $3}')
  [ -n "$n" ] && sed -n "s/^\[d3d9\] frame $n written to //p" "$1" | head -1
}
# dialog <frame>: "panel|text box|A: OK box|first choice box|second choice box|cursor box".
dialog() {
  local f=${1:-none}
  printf '%s|' "$(python3 "$pixels" "$f" 400,250-1520,800@23,31,63)" "$(python3 "$pixels" "$f" 500,380-1420,430@239,239,239)" \
    "$(python3 "$pixels" "$f" 880,580-1040,615@239,239,239)" "$(python3 "$pixels" "$f" 900,515-1020,565@239,239,239)" \
    "$(python3 "$pixels" "$f" 900,612-1020,660@239,239,239)"
  python3 "$pixels" "$f" 760,500-840,680@239,239,239
}
notice() { echo "480 315 1439 734|$1|917 588 1002 607|none|none|none"; }
question() { echo "480 315 1439 734|$1|none|935 528 984 547|944 618 975 637|780 600 815 659"; }
# menu <frame>: the top menu with no panel over it: "panel|items".
menu() {
  printf '%s|' "$(python3 "$pixels" "${1:-none}" 400,250-1520,800@23,31,63)"
  python3 "$pixels" "${1:-none}" 600,300-1300,900@71,87,127 | sed 's/^[0-9].*$/items/'
}
# run <log> <frames dir> <pad script> <frame entries> [env...]: orv7 until 20 frames after the top
# menu loads (a run that never gets there is ended by the test's time limit).
run() {
  local log=$1 dir=$2 walk=$3 frames=$4
  shift 4
  mkdir -p "$dir"
  (cd "$work/data" && exec env "$@" ORV_XINPUT_SCRIPT="$walk" ORV_D3D_UNPACED=1 ORV_SIM_FRAMES=0 \
    ORV_D3D_REFERENCE_FROM="movie 100200 loaded" ORV_D3D_FRAMES="$frames,movie 2000 loaded+20" ORV_D3D_FRAMES_DIR="$dir" \
    ORV_SIM_CLOSE_AT="movie 2000 loaded+22" "$orv7" >/dev/null 2>"$log")
}
start="movie 101000 loaded+30@0:0x10;+1@0:0"
down_a="+10@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
remote=$HOME/.local/share/orv7/remote/1
replay=R00000000000000000000103

# A save made by a first run (the title's UI script), then damaged; a replay file beside it.
(cd "$work/data" && ORV_UI_SCRIPT="100000=0,101000=1,2000!10030" ORV_XINPUT_PADS=0 ORV_SIM_FRAMES=0 \
  "$orv7" >/dev/null 2>"$work/make.log")
check "the first run exits 0" 0 $?
save=$(find "$HOME" -path '*/remote/*' -type f -name 'savedata_*' | head -1)
check "the first run writes the save" 1 "$(grep -caF 'save data: created' "$work/make.log")"
printf 'not a save record at all' >"${save:-$work/none}"
head -c 3000 /dev/zero | tr '\0' 'r' >"$remote/$replay"
before=$(cat "$save" "$remote/$replay" | sha256sum)
unset ORV_UI_SCRIPT
run "$work/damaged.log" "$work/frames-damaged" \
  "$start;dialog: 204 shown+10@0:0x1000;+1@0:0;dialog: 208 shown$down_a" "dialog: 204 shown+5,dialog: 208 shown+5"
check "the damaged-save run exits 0" 0 $?
in_order "the damaged save's notice and question, answered by the pad, lead to the top menu" "$work/damaged.log" \
  "save data: not loaded (0xFFFFFFFFF00FFFE8)" "dialog: 204 shown" "dialog: 204 answered 1" "dialog: 208 shown" \
  "dialog: 208 answered 1" "movie 2000 loaded"
lacks "the damaged save is not made anew" "$work/damaged.log" "dialog: 203|save data: (created|written)"
check "the damaged file and the replay are kept as they were" "$before" "$(cat "$save" "$remote/$replay" | sha256sum)"
check "the damaged save's notice is seen" "$(notice '737 393 1176 412')" "$(dialog "$(frame "$work/damaged.log" 'dialog: 204 shown+5')")"
check "the question to play without saving is seen, the cursor on its second choice" "$(question '656 393 1263 412')" \
  "$(dialog "$(frame "$work/damaged.log" 'dialog: 208 shown+5')")"
check "then the top menu, no dialog over it" "none|items" "$(menu "$(frame "$work/damaged.log" 'movie 2000 loaded+20')")"

# A new user whose storage is full: a replay file takes 3000 of its 3500 bytes.
export HOME=$work/home-full
remote=$HOME/.local/share/orv7/remote/1
mkdir -p "$HOME/Documents/VESKO" "$remote"
head -c 3000 /dev/zero | tr '\0' 'r' >"$remote/$replay"
before=$(sha256sum <"$remote/$replay")
run "$work/full.log" "$work/frames-full" \
  "$start;dialog: 203 shown$down_a;dialog: 205 shown+10@0:0x1000;+1@0:0;dialog: 209 shown$down_a" \
  "dialog: 203 shown+5,dialog: 205 shown+5,dialog: 209 shown+5" ORV_DIALOG_SCRIPT= ORV_STEAM_REMOTE_QUOTA=3500
check "the full-storage run exits 0" 0 $?
in_order "the question, the refused write's notice and the question to play without saving lead to the top menu" \
  "$work/full.log" "save data: not loaded (0xFFFFFFFFF00FFFF7)" "dialog: 203 shown" "dialog: 203 answered 1" \
  "save data: not created (0xFFFFFFFFF00FFFE0)" "dialog: 205 shown" "dialog: 205 answered 1" "dialog: 209 shown" \
  "dialog: 209 answered 1" "movie 2000 loaded"
check "no save file is left in the full storage" "" "$(find "$HOME" -path '*/remote/*' -name 'savedata_*')"
check "the replay is kept as it was" "$before" "$(sha256sum <"$remote/$replay")"
check "the question to make a save is seen" "$(question '647 393 1272 412')" "$(dialog "$(frame "$work/full.log" 'dialog: 203 shown+5')")"
check "the refused write's notice is seen" "$(notice '692 393 1221 412')" "$(dialog "$(frame "$work/full.log" 'dialog: 205 shown+5')")"
check "the question to play without saving is seen" "$(question '656 393 1263 412')" \
  "$(dialog "$(frame "$work/full.log" 'dialog: 209 shown+5')")"
check "then the top menu, no dialog over it" "none|items" "$(menu "$(frame "$work/full.log" 'movie 2000 loaded+20')")"
exit $fail
