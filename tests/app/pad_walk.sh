#!/usr/bin/env bash
# The front end of the real orv7 as movies, driven by the pad alone (no ORV_UI_SCRIPT), headless
# in a temporary folder:
#  - one press of Start on the press-start screen, A on the top menu and A on the mission select
#    (each a few frames after its movie loaded) walk the start-up, press-start, top-menu and
#    mission-select movies into campaign mission 1, and the flight lines then equal those of the
#    scripted first flight, bit for bit;
#  - the pad opens the aircraft viewer and the options from the top menu and comes back from
#    each with B, and the mission select stands until its B or a second A; each press acts once,
#    a one-frame tap in one run and a press held 8 frames in another;
#  - with the reference rasterizer on an 800x600 display, holding Start alone stops at the top
#    menu, whose frame equals the golden image (golden/top_menu_800x600.png): its six items
#    with their texts in the demo font;
#  - a copy of the demo data with a cut top-menu movie: the UI player refuses it with a line, the
#    title takes the content-load error's interrupt back to the title, where the menu, refused
#    again, waits (it never reports); the run ends with exit 0.
#   pad_walk.sh <orv7> <data folder> <vxbmovie> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
vxbmovie=$3
kdfpack=$4
source=$5
builder=$6
missiontable=$7
golden=$(cd "$(dirname "$0")" && pwd)/golden/top_menu_800x600.png
pixels=$(cd "$(dirname "$0")/../../tools/demodata" && pwd)/png_pixels.py
work=$(mktemp -d /tmp/orv7-padwalk-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
unset ORV_UI_SCRIPT ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_SCRIPT_CLOCK ORV_XINPUT_PADS
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
. "$(dirname "$0")/in_order.sh"
lacks() {  # name, file, text
  if grep -qaF -- "$3" "$2"; then echo "FAILED: $1 (\"$3\" in $2)"; fail=1; else echo "ok: $1"; fi
}
lines() { grep -a '^flight: ' "$1" | awk '!seen[$0]++'; }
# fly <log> <text[;text...]> [settings...]: runs orv7 without a frame limit; its window closes the
# frame after a line holding the text (after lines holding each text, in order; with $linger set,
# that many seconds of frames, 60 a second, after the last: ORV_SIM_CLOSE_AT, docs/headless.md);
# a run that never writes it is ended by the test's time limit. Answers its exit code.
fly() {
  local log=$1 text=$2
  shift 2
  env ORV_SIM_CLOSE_AT="$text+$((${linger:-0} * 60 + 1))" "$@" ORV_SIM_FRAMES=0 "$orv7" >/dev/null 2>"$log"
}

# The scripted first flight and the pad's walk, each to 62 s of mission time.
fly "$work/scripted.log" " t 62.00 s " ORV_XINPUT_PADS=0 ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2"
check "scripted run exits 0" 0 $?
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1000;+1@0:0"
walk="$walk;movie 2100 loaded+30@0:0x1000;+1@0:0"
fly "$work/walk.log" " t 62.00 s " ORV_XINPUT_SCRIPT="$walk"
check "pad walk exits 0" 0 $?
in_order "the pad walks the movies into the mission" "$work/walk.log" "movie 100000 loaded" \
  "movie 100000 reports 0" 'entered mode "MainMenuStart"' "movie 101000 loaded" "movie 101000 reports 1" \
  "movie 2000 loaded" "movie 2100 loaded" "movie 2100 gives menu result 2 of kind 5" \
  'entered mode "CampaignEntryPoint"' 'entered mode "CampaignGame"' "flight: frame 60 t 1.00 s"
n=$(lines "$work/walk.log" | wc -l)
if [ "$n" -ge 62 ] && diff <(lines "$work/scripted.log" | head -62) <(lines "$work/walk.log" | head -62) >"$work/diff.txt"; then
  echo "ok: the walk flies the scripted first flight's lines ($n lines)"
else
  echo "FAILED: the walk's flight lines ($n lines)"; head -20 "$work/diff.txt"; fail=1
fi

# The other items with the pad, each press some frames after its screen's movie loaded: down
# twice and A open the aircraft viewer, whose B returns to the top menu; there up (round to the
# last item) and A open the options as the menu's child, B closes them, and down (round to the
# first) and A open the campaign's mission select, which stands: its B returns to the menu, A
# opens it again and a second A there chooses the campaign. Once with one-frame taps, once with
# presses held 8 frames (shorter than the menu's repeat delay: still one action each).
for hold in 1 8; do
  up="+$hold@0:0"
  pad="movie 101000 loaded+30@0:0x10;$up;movie 2000 loaded+30@0:0x2;$up;+10@0:0x2;$up;+10@0:0x1000;$up"
  pad="$pad;movie 3000 loaded+30@0:0x2000;$up;movie 2000 loaded+30@0:0x1;$up;+10@0:0x1000;$up"
  pad="$pad;movie 2300 loaded+30@0:0x2000;$up;+10@0:0x2;$up;+10@0:0x1000;$up"
  pad="$pad;movie 2100 loaded+30@0:0x2000;$up;+10@0:0x1000;$up;movie 2100 loaded+30@0:0x1000;$up"
  fly "$work/items-$hold.log" 'entered mode "CampaignEntryPoint"' ORV_XINPUT_SCRIPT="$pad"
  check "item walk (presses of $hold frames) exits 0" 0 $?
  in_order "the pad reaches the viewer and the options and comes back with B ($hold frames)" "$work/items-$hold.log" \
    "movie 2000 loaded" "movie 2000 gives menu result 4 of kind 5" 'entered mode "AircraftViewer"' "movie 3000 loaded" \
    "movie 3000 gives menu result 1 of kind 5" 'entered mode "MainMenuReturn"' "movie 2000 loaded" \
    "movie 2300 loaded" "movie 2100 loaded" "movie 2100 loaded" "movie 2100 gives menu result 2 of kind 5" \
    'entered mode "CampaignEntryPoint"'
  check "each press acted once ($hold frames): one result each, the mission select opened twice" "1 1 2 1" \
    "$(grep -ac 'movie 2000 gives menu result' "$work/items-$hold.log") \
$(grep -ac 'movie 3000 gives menu result' "$work/items-$hold.log") \
$(grep -ac 'movie 2100 loaded' "$work/items-$hold.log") \
$(grep -ac 'movie 2100 gives menu result' "$work/items-$hold.log")"
  check "the viewer's B leads back to the top menu, not to the press-start screen ($hold frames)" 1 \
    "$(grep -ac 'movie 101000 loaded' "$work/items-$hold.log")"
done
lacks "every text field of the walked screens has its text and style" "$work/items-1.log" "VexilText:"
lacks "every text field of the first walk has its text and style" "$work/walk.log" "VexilText:"

# The options by the pad: up (round to the last item) and A open them; right twice steps the
# brightness (key 300) from 10 to 12, down and left the music volume (key 402) from 15 to 14, and
# B commits the working copy, saves it and returns to the top menu.
opt="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1;+1@0:0;+10@0:0x1000;+1@0:0"
opt="$opt;movie 2300 loaded+30@0:0x8;+1@0:0;+10@0:0x8;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x4;+1@0:0;+10@0:0x2000;+1@0:0"
# A user of their own, whose save data the first run writes and the second reads: there the same
# presses step on from the saved values.
mkdir -p "$work/home-opt/Documents"
# Each run closes a second after the save that follows the commit (the record made at the title
# is saved first).
linger=1 fly "$work/options.log" "the options committed;save data: written" HOME="$work/home-opt" ORV_XINPUT_SCRIPT="$opt"
in_order "the options' rows change brightness and a volume and Back commits and saves them" "$work/options.log" \
  "save data: not loaded" "movie 2300 loaded" "option 300 set to 11" "option 300 set to 12" "option 402 set to 14" \
  "the options committed" "save data: written"
check "each press stepped once" 3 "$(grep -ac 'COrv7UICtrlSetting: option' "$work/options.log")"
linger=1 fly "$work/options-2.log" "the options committed;save data: written" HOME="$work/home-opt" ORV_XINPUT_SCRIPT="$opt"
in_order "a second process reads the saved settings back" "$work/options-2.log" "save data: loaded" \
  "movie 2300 loaded" "option 300 set to 13" "option 300 set to 14" "option 402 set to 13"

# In the mission, by the pad: Start opens the in-game menu (movie 6000), whose rows resume, retry
# (the mission again from its start) and quit to the menus; shot down, the game over's A retries.
ui="100000=0,101000=1,2000/5=2"
pause="event: frame 1 appeared+1@0:0;objective 0+300@0:0x10;+1@0:0"
fly "$work/resume.log" "destroyed obj 0" ORV_UI_SCRIPT="$ui" \
  ORV_XINPUT_SCRIPT="$pause;movie 6000 loaded+30@0:0x1000;+1@0:0"
in_order "the in-game menu's first row resumes: the fight goes on" "$work/resume.log" 'entered mode "CampaignGame"' \
  "movie 6000 loaded" "fired type 29 class 1 by obj 1" "destroyed obj 0"
lacks "the resumed mission does not start again" "$work/resume.log" "mission undecided"
linger=1 fly "$work/retry.log" "objective -1" ORV_UI_SCRIPT="$ui" \
  ORV_XINPUT_SCRIPT="$pause;movie 6000 loaded+30@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
in_order "the in-game menu's second row starts the mission again" "$work/retry.log" "movie 6000 loaded" \
  "objective -1" "objective 0"
retry_at=$(grep -naF -m1 "objective -1" "$work/retry.log" | cut -d: -f1)
down_at=$(grep -naF -m1 "destroyed obj 0" "$work/retry.log" | cut -d: -f1)
check "the mission started again before the player was shot down" yes \
  "$([ -n "$retry_at" ] && { [ -z "$down_at" ] || [ "$down_at" -gt "$retry_at" ]; } && echo yes || echo no)"
fly "$work/quit.log" 'entered mode "MainMenuReturn"' ORV_UI_SCRIPT="$ui" \
  ORV_XINPUT_SCRIPT="$pause;movie 6000 loaded+30@0:0x1;+1@0:0;+10@0:0x1000;+1@0:0"
in_order "the in-game menu's third row (up from the first) quits to the menus" "$work/quit.log" "movie 6000 loaded" \
  'entered mode "MainMenuReturn"'
linger=1 fly "$work/gameover.log" "mission undecided" ORV_UI_SCRIPT="$ui" \
  ORV_XINPUT_SCRIPT="event: frame 1 appeared+1@0:0;game over+60@0:0x1000;+1@0:0"
in_order "shot down, the game over's A starts the mission again" "$work/gameover.log" "destroyed obj 0" \
  "mission failed" "game over" "mission undecided"
lacks "the player's own destruction is no kill of the script's" "$work/gameover.log" "objectives update"

# The top menu with the reference rasterizer: Start held, the 55th present after the top menu's
# movie loaded written (it stands still by then) and the run closed 60 frames after it, however
# many frames loading took; the rasterizer draws from the movie's load on (the screens before
# need no raster).
ORV_D3D_UNPACED= ORV_D3D_DISPLAY_MODE=800x600@60 ORV_WIN32_DESKTOP=800x600 ORV_XINPUT_SCRIPT="0@0:0x10" \
  ORV_XINPUT_SCRIPT_CLOCK=window ORV_SIM_CLOSE_AT="movie 2000 loaded+60" ORV_D3D_FRAMES="movie 2000 loaded+55" \
  ORV_D3D_REFERENCE_FROM="movie 2000 loaded" ORV_D3D_FRAMES_DIR="$work/frames" "$orv7" 2>"$work/menu.log"
check "top-menu frame run exits 0" 0 $?
menu_frame=$(ls "$work/frames" | sort | tail -1)
menu_frame=$work/frames/${menu_frame:-none}
in_order "the frame is the top menu's" "$work/menu.log" "movie 2000 loaded" "[d3d9] frame" "written to $menu_frame"
# The 4:3 display letterboxes the UI: its 16:9 area (rows 75 to 524) is the golden image's, the
# bars above and below show the menus' background scene, whatever frame of its cut it stands at.
check "the top menu's 16:9 area equals the golden image" same "$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from hud_text_pixels import read_png
wg, hg, g = read_png(sys.argv[2]); wf, hf, f = read_png(sys.argv[3])
print("same" if (wg, hg) == (wf, hf) and g[75:525] == f[75:525] else "different")' \
  "$(dirname "$(dirname "$golden")")" "$golden" "$menu_frame" 2>&1)"
# Field, band, the six items, the cursor beside the first, and above the 16:9 area no UI field.
check "the top menu frame's pixels" \
  "15 23 47|199 119 39|71 87 127|71 87 127|71 87 127|71 87 127|71 87 127|71 87 127|239 239 239|15 23 47" \
  "$(python3 "$pixels" "$menu_frame" 400,90 400,142 400,227 400,267 400,307 400,347 400,387 300,427 270,227 \
     270,267 2>&1 | paste -sd'|')"
bar=$(python3 "$pixels" "$menu_frame" 400,20 2>&1)
check "the bar above the 16:9 area is not the UI's field (got $bar)" 1 \
  "$([[ $bar =~ ^[0-9]+\ [0-9]+\ [0-9]+$ && $bar != "15 23 47" ]] && echo 1 || echo 0)"
# The items' texts (CAMPAIGN, FREE MISSION, AIRCRAFT, REPLAYS, ONLINE, OPTIONS) in the cursor's
# white, each centred in its bar (the bars' middles at x 400 and y 227, 267, 307, 347, 387 and
# 427), and no white text beside or below the bars.
check "the top menu's item texts" \
  "371 223 428 230|356 263 443 270|371 303 428 310|375 343 425 350|380 383 421 390|375 423 425 430|none|none" \
  "$(python3 "$pixels" "$menu_frame" 288,212-513,242@239,239,239 288,252-513,282@239,239,239 \
     288,292-513,322@239,239,239 288,332-513,362@239,239,239 288,372-513,402@239,239,239 \
     288,412-513,442@239,239,239 513,0-800,600@239,239,239 0,443-800,600@239,239,239 2>&1 | paste -sd'|')"

# The cursor where the script puts it: Down once on the top menu (reference rasterizer), the
# frame written shows the cursor beside the second item's bar and not beside the first.
ORV_D3D_UNPACED= ORV_D3D_DISPLAY_MODE=800x600@60 ORV_WIN32_DESKTOP=800x600 \
  ORV_XINPUT_SCRIPT="0@0:0x10;movie 2000 loaded+20@0:0x12;+1@0:0x10" \
  ORV_SIM_CLOSE_AT="movie 2000 loaded+60" ORV_D3D_FRAMES="movie 2000 loaded+55" \
  ORV_D3D_REFERENCE_FROM="movie 2000 loaded" ORV_D3D_FRAMES_DIR="$work/frames-down" "$orv7" 2>"$work/menu-down.log"
check "top-menu Down frame run exits 0" 0 $?
down_frame=$(ls "$work/frames-down" | sort | tail -1)
check "after Down the cursor is beside the second item, not the first" "239 239 239|15 23 47" \
  "$(python3 "$pixels" "$work/frames-down/${down_frame:-none}" 270,267 270,227 2>&1 | paste -sd'|')"

# A cut top-menu movie: refused, the content-load error's question (222) is shown and the pad
# answers it, the title takes the interrupt back to the title, where the menu, refused again,
# waits; exit 0.
mkdir -p "$work/src-cut"
cp -r "$source"/. "$work/src-cut"/
echo "truncate 300" >>"$work/src-cut/top_menu.vxb.txt"
cmake -DSOURCE="$work/src-cut" -DWORK="$work/build-cut" -DOUT="$work/cut" -DKDFPACK="$kdfpack" \
      -DMISSIONTABLE="$missiontable" -DVXBMOVIE="$vxbmovie" -P "$builder" >/dev/null ||
  { echo "FAILED: building the copy with the cut top menu"; exit 1; }
cd "$work/cut"
linger=1 fly "$work/cut.log" "the screen waits" ORV_XINPUT_SCRIPT="0@0:0x1010;1@0:0;dialog: 222 shown+10@0:0x1000;+1@0:0" \
  ORV_D3D_REFERENCE_FROM="movie 100200 loaded" ORV_D3D_FRAMES="dialog: 222 shown+5" ORV_D3D_FRAMES_DIR="$work/frames-cut"
check "cut-menu run exits 0" 0 $?
# The question's frame at 1920x1080 (the dialog movie's 1280x720 times 1.5): the panel (23 31 63),
# its text on the message's line and the two choices with the cursor beside the second.
cut_frame=$(ls "$work/frames-cut" 2>/dev/null | sort | head -1)
check "the content-load error's question is seen, the cursor on its second choice" \
  "480 315 1439 734|575 393 1344 412|935 528 984 547|944 618 975 637|780 600 815 659" \
  "$(python3 "$pixels" "$work/frames-cut/${cut_frame:-none}" 400,250-1520,800@23,31,63 500,380-1420,430@239,239,239 \
     900,515-1020,565@239,239,239 900,612-1020,660@239,239,239 760,500-840,680@239,239,239 2>&1 | paste -sd'|')"
in_order "the UI player refuses the cut top menu; the content-load error's question leads back to the title" \
  "$work/cut.log" "movie 101000 reports 1" "COrv7UIManager: movie 2000 refused by the UI player (300 bytes of movie data)" \
  "MainMenuStart: screen movie 2000 refused; content-load error" "dialog: 222 shown" "dialog: 222 answered 2" \
  'entered mode "InterruptShiftDLCLoadError"' \
  'entered mode "MainMenuReturn"' "COrv7UIManager: movie 2000 refused by the UI player (300 bytes of movie data)" \
  "MainMenuReturn: screen movie 2000 refused; refused again after the content-load error, the screen waits" \
  "[win32] process exit 0"
lacks "the top menu without its movie gives no result" "$work/cut.log" "gives menu result"
lacks "the game stays in the title" "$work/cut.log" 'entered mode "CampaignEntryPoint"'

exit $fail
