#!/usr/bin/env bash
# A campaign evening by the pad alone (no ORV_UI_SCRIPT): the real orv7, headless, on the simulated
# clock, three processes over one home folder, in a copy of the demo data whose mission 1 clear
# waits 15 s (the demo's 300 s keep the plane flying for the tests that fly the mission for minutes):
#  - a new user presses Start, chooses the campaign on the top menu and mission 1 on the mission
#    select, fires a missile at the enemy fighter and clears the mission; after the clear's wait
#    the result screen shows the mission's result over the game (kept in a frame), its X saves the
#    replay of mission 1 and its A goes on; after the mission-end cut-scene the check point moves
#    the campaign on to its next mission, the strike (never to mission 0), writes the save record
#    and loads the strike; the first kill and the first mission cleared earn the demo's
#    achievements 1 and 2; the keyboard holds the throttle and the pad fires every half second in the strike up to its checkpoint, whose
#    objective writes the save record; Start there, up to the in-game menu's quit row and A quit
#    to the menus;
#  - a second process reads the save record at the title; the top menu shows its continue item,
#    whose A continues the campaign with the strike at its checkpoint (neither its first objective
#    nor its take-off flown again); the throttle held and the pad firing, the strike clears, and as the
#    campaign's last mission it leads to the first ending, the credits, the second ending and the
#    result screen, whose A goes on to the clear point (one clear counted, the save written) and
#    the top menu; the strike's clear earns the campaign's achievement (3), which the platform's
#    store keeps beside the first process's two;
#  - a third process reads the save record: the campaign it enters counts the clear of the second,
#    and the progression it reads (experience, points, kills, level) is what the second saved;
#  - a fourth opens the replay list from the top menu: mission 1's replay in its row, seen in a
#    frame by its features as in the replay-by-pad test; A plays it, the fighter's destruction
#    plays back, then the recording's end (its end fade, past the clear) and Start ends it, back
#    to the top menu;
#  - a new user's top menu has no continue: up rounds to the options (B back), the mission
#    select's second row starts the strike, A on the aircraft screen flies the aircraft shown;
#  - shot down in mission 1 (a home of its own), the game over's B quits to the top menu.
#   campaign_evening.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup evening "$@"
build evening "sed -i 's/^\\(phase .* cleared\\) 300\$/\\1 15/' mission_tree.txt && grep -q 'cleared 15\$' mission_tree.txt"
unset ORV_UI_SCRIPT
export ORV_D3D_UNPACED=1
. "$(dirname "$0")/in_order.sh"
pixels=$(cd "$(dirname "$0")/../../tools/demodata" && pwd)/png_pixels.py
# fly <log> <text> [settings...]: runs orv7 until its log shows the text (a fixed string; $times
# times, 1 when unset): the window closes the frame after (ORV_SIM_CLOSE_AT); answers its exit
# code. A run that never shows it is ended by the test's time limit.
fly() {
  local log=$1 text=$2 close _
  shift 2
  close=$text
  for _ in $(seq 2 "${times:-1}"); do close="$close;$text"; done
  (cd "$work/evening" && exec env "$@" ORV_SIM_FRAMES=0 ORV_SIM_CLOSE_AT="$close" "$orv7" >/dev/null 2>"$log")
}
# The strike's enemy fighters (unit 9) appear far south when it begins.
strike='appeared obj 10 aircraft unit 9 side 2'

# The first process: Start, the campaign, mission 1 (the first row), the missile once locked.
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1000;+1@0:0"
walk="$walk;movie 2100 loaded+30@0:0x1000;+1@0:0;event: frame 1 appeared+60@0:0x2000;+10@0:0"
# Cleared, once the clear's wait is over: the result screen over the game; X saves the replay,
# whose writing message holds the keys at the dialog's level until it goes; then A goes on.
walk="$walk;movie 7200 loaded+40@0:0x4000;+1@0:0;dialog: input level released+10@0:0x1000;+1@0:0"
# In the strike: a shot every half second up to the checkpoint; 60 frames after its save, Start,
# up to the in-game menu's quit row (up from the first) and A.
walk="$walk;$strike+519@0:0"
for _ in $(seq 82); do walk="$walk;+1@0:0x2000;+29@0:0"; done
walk="$walk;objective 1+0@0:0;save data: written+60@0:0x10;+1@0:0;movie 6000 loaded+30@0:0x1;+1@0:0;+10@0:0x1000;+1@0:0"
mkdir -p "$work/frames-result"
fly "$work/first.log" 'entered mode "MainMenuReturn"' ORV_WIN32_KEYS=0x57 ORV_XINPUT_SCRIPT="$walk" \
  ORV_D3D_REFERENCE_FROM="movie 7200 loaded" ORV_D3D_REFERENCE_UNTIL="virtual controller 0 buttons 0x40" \
  ORV_D3D_FRAMES="movie 7200 loaded+30" ORV_D3D_FRAMES_DIR="$work/frames-result"
check "the first process exits 0" 0 $?
in_order "mission 1 is cleared and the campaign goes on to the strike" "$work/first.log" \
  "save data: not loaded" "movie 2100 gives menu result 2 of kind 5" 'entered mode "CampaignGame"' \
  "destroyed obj 1 aircraft unit 1 by obj 0" "mission cleared" "all phases done" "movie 7200 loaded" \
  "dialog: 215 shown" "movie 7200 gives menu result 1 of kind 5" 'entered mode "CampaignCutScene3"' 'entered mode "CampaignCheckPoint"' 'entered mode "CampaignCutScene1"' \
  'entered mode "LoadingCampaignGame"' 'entered mode "CampaignGame"' "$strike"
# The checkpoint's save is written by the save-load manager's worker: its line may come before
# or after the strike's modes.
in_order "the campaign's checkpoint between the missions writes the save record" "$work/first.log" \
  "movie 7200 gives menu result 1 of kind 5" 'entered mode "CampaignCheckPoint"' "save data: written"
lacks "no mission 0 after the win" "$work/first.log" 'entered mode "InterruptShiftDLCLoadError"'
# (The script's unlock runs in the frame whose event lines follow it.)
in_order "the first kill and the first mission cleared earn their achievements" "$work/first.log" \
  'entered mode "CampaignGame"' "achievement: 1 unlocked" "achievement: 2 unlocked" \
  "destroyed obj 1 aircraft unit 1 by obj 0" "mission cleared" 'entered mode "CampaignCutScene3"'
in_order "the strike's checkpoint writes the save record, the in-game menu's quit leaves it" "$work/first.log" \
  "$strike" "objective 1" "save data: written" "movie 6000 loaded" 'entered mode "MainMenuReturn"'
# The first ending's trigger names the strike (kind 2): the campaign's strike preloads it as its DD
# starts, before the mission plays.
in_order "the strike's DD start preloads the first ending" "$work/first.log" 'entered mode "CampaignCutScene3"' \
  'entered mode "CampaignGame"' "cut-scene resources: cinema 0x75635741 preloaded by mission 3, kind 2" "objective 1"
check "the strike is not cleared in the first process" 1 "$(events "$work/first.log" | grep -c ' mission cleared$')"
check "one replay file of mission 1 in the demo aircraft (3)" 1 \
  "$(find "$HOME" -path '*/remote/*' -type f -name 'R*' -printf '%f\n' | grep -cE '^R[0-9]{13}[0-9A-F]{4}01(03)')"
order=$(events "$work/first.log" | awk '/ mission cleared$/{c=$3} / all phases done$/{e=$3}
  END { print (c > 0 && e >= c + 900 && e <= c + 1500) ? "15 s on" : "not 15 s on (" c ", " e ")" }')
check "the clear waits 15 s (and its fade), not minutes" "15 s on" "$order"
# The result screen, kept 30 frames after it opened (the reference rasterizer drawing from its
# load until the player goes on) and read at 1920x1080: its band (39 119 199) across the top
# under the title, its rows' texts (239 239 239) in the label column from the first row to the
# twelfth, and the time row's value; its rows are the mission's result, written as it ended: the
# time row (label 124, kind 7) holds the mission's seconds, from its start to its end.
n=$(grep -aF ' written for "movie 7200 loaded+30"' "$work/first.log" | head -1 | awk '{print $3}')
shot=$([ -n "$n" ] && sed -n "s/^\[d3d9\] frame $n written to //p" "$work/first.log" | head -1)
check "the result screen shows its band, its rows and the time" "0 90 1919 239|rows|time" \
  "$(python3 "$pixels" "${shot:-none}" 0,60-1920,280@39,119,199)|$(python3 "$pixels" "${shot:-none}" \
    300,260-1000,880@239,239,239 | awk '{print ($2 < 300 && $4 > 830) ? "rows" : "no rows (" $0 ")"}')|$(python3 \
    "$pixels" "${shot:-none}" 1100,720-1500,770@239,239,239 | sed 's/^none$/no time/; s/^[0-9].*$/time/')"
time=$(grep -a '^result: row [0-9]* label 124 kind 7 ' "$work/first.log" | head -1 | awk '{print $NF}')
ended=$(events "$work/first.log" | awk '/ all phases done$/{print int($3 / 60); exit}')
check "the time row holds the mission's time" "${ended:-none}" "${time:-none}"

# The second process, in the same home: the save record is read and the top menu shows its seventh
# item, the continue (up from the first): A there continues the campaign at the strike; the
# keyboard holds the throttle and the pad fires every half second. Mission 1 cleared opened new
# content: the top menu first announces it (message 1001), whose dialog holds the menu's keys
# until A answers it and the dialog has gone.
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+0@0:0;dialog: 1001 shown+30@0:0x1000;+1@0:0"
walk="$walk;dialog: input level released+10@0:0x1;+1@0:0;+10@0:0x1000;+1@0:0"
walk="$walk;event: frame 1 appeared obj 10+519@0:0"
for _ in $(seq 83); do walk="$walk;+1@0:0x2000;+29@0:0"; done
# The strike's result screen over the game, then the campaign's: A on each.
walk="$walk;movie 7200 loaded+30@0:0x1000;+1@0:0;movie 7200 loaded+30@0:0x1000;+1@0:0"
times=2 fly "$work/second.log" "movie 2000 loaded" ORV_WIN32_KEYS=0x57 ORV_XINPUT_SCRIPT="$walk"
check "the second process exits 0" 0 $?
in_order "the top menu's continue goes on with the strike" "$work/second.log" "save data: loaded" \
  "movie 2000 loaded" "dialog: 1001 answered 1" "dialog: input level released" \
  "movie 2000 gives menu result 7 of kind 5" "campaign: mission 3, clears 0" \
  'entered mode "CampaignEntryPointContinue"' 'entered mode "LoadingCampaignGame"' 'entered mode "CampaignGame"' \
  "$strike"
lacks "mission 1 is not flown" "$work/second.log" "appeared obj 1 aircraft unit 1 side 2 pos 0.00 3000.00 4000.00"
in_order "the continued strike begins at its checkpoint's objective and clears" "$work/second.log" \
  'entered mode "CampaignGame"' "objective 1" "mission cleared"
lacks "nor the strike's first objective and take-off" "$work/second.log" '^event: frame [0-9]+ (objective 0|take-off roll)$'
in_order "the strike clears the campaign: the endings, the credits, the result screen, the top menu" "$work/second.log" \
  "$strike" "mission cleared" "all phases done" "movie 7200 loaded" "movie 7200 gives menu result 1 of kind 5" \
  "campaign: mission 0, clears 1" \
  'entered mode "CampaignCutSceneEnding1"' 'cut-scene: cinema 0x75635741 "CD_12" loaded' \
  'entered mode "CampaignEndCredits"' 'entered mode "CampaignCutSceneEnding2"' \
  'cut-scene: cinema 0x71A24AF6 "CD_13" loaded' 'entered mode "CampaignResult"' "movie 7200 loaded" \
  "movie 7200 gives menu result 1 of kind 5" 'entered mode "CampaignClearPoint"' 'entered mode "MainMenuReturn"' \
  "save data: written" "movie 2000 loaded"
in_order "the campaign cleared earns its achievement" "$work/second.log" "$strike" "achievement: 3 unlocked" \
  'entered mode "CampaignCutScene3"'
# The platform's store keeps the achievements across processes: the first process's two and the
# second's one.
kept=$(find "$HOME" -name '*.achievements' -type f | head -1)
check "the store keeps the achievements of both processes" "ACHIEVEMENT_ACHIEVEMENT_01 ACHIEVEMENT_ACHIEVEMENT_02 ACHIEVEMENT_ACHIEVEMENT_03" \
  "$( [ -n "$kept" ] && grep -xE 'ACHIEVEMENT_ACHIEVEMENT_0[123]' "$kept" | sort | paste -sd' ')"
lacks "the endings and the credits load" "$work/second.log" 'entered mode "InterruptShiftDLCLoadError"'
lacks "the result screen's texts are in the screens' text table" "$work/second.log" "VexilText:"

# The third process: mission 1 on the mission select; the campaign record read from the save holds
# the second process's clear. The campaign cleared opened more content, announced on the top menu
# one message after the other (1002, 1003, then 1006), each answered by A before the menu takes its
# keys.
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+0@0:0;dialog: 1002 shown+30@0:0x1000;+1@0:0"
walk="$walk;dialog: 1003 shown+30@0:0x1000;+1@0:0;dialog: 1006 shown+30@0:0x1000;+1@0:0"
walk="$walk;dialog: input level released+30@0:0x1000;+1@0:0"
walk="$walk;movie 2100 loaded+30@0:0x1000;+1@0:0"
fly "$work/third.log" 'entered mode "CampaignGame"' ORV_XINPUT_SCRIPT="$walk"
check "the third process exits 0" 0 $?
in_order "the campaign entered counts the saved clear" "$work/third.log" "save data: loaded" \
  "dialog: 1002 answered 1" "dialog: 1003 answered 1" "dialog: 1006 answered 1" "dialog: input level released" \
  "campaign: mission 1, clears 1, full run 1" 'entered mode "CampaignGame"'
# The experience, points, kills and level the second process saved last are what the third reads.
saved=$(grep -aE '^save data: progression ' "$work/second.log" | tail -1)
read=$(sed -n '/^save data: loaded$/,$p' "$work/third.log" | grep -aE '^save data: progression ' | head -1)
check "the third process reads the second's progression" "$saved" "$read"
check "with mission 1's kill at least, and a level" 1 \
  "$(echo "$read" | grep -cE ' air kills [1-9][0-9]* ground kills [0-9]+ level [1-9][0-9]*$')"

# The fourth process: down three times on the top menu and A open the replay list, which is kept
# in a frame 30 frames after the listing (the reference rasterizer drawing from the list's movie
# on; the process closed two frames later) and read at 1920x1080 as in the replay-by-pad test: one
# replay's row (199 119 39) from x 660 to 1259 and y 420 to 479, the cursor (239 239 239) beside
# it, the title above. A fifth process goes the same way and A plays the replay.
mkdir -p "$work/frames-replay"
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x2;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x2;+1@0:0"
walk="$walk;+10@0:0x1000;+1@0:0"
(cd "$work/evening" && exec env ORV_XINPUT_SCRIPT="$walk" ORV_D3D_REFERENCE_FROM="movie 2400 loaded" \
  ORV_D3D_FRAMES="replays listed+30" ORV_D3D_FRAMES_DIR="$work/frames-replay" ORV_SIM_FRAMES=0 \
  ORV_SIM_CLOSE_AT="replays listed+32" "$orv7" >/dev/null 2>"$work/list.log")
check "the replay-list process exits 0" 0 $?
n=$(grep -aF ' written for "replays listed+30"' "$work/list.log" | head -1 | awk '{print $3}')
shot=$([ -n "$n" ] && sed -n "s/^\[d3d9\] frame $n written to //p" "$work/list.log" | head -1)
check "the list shows the replay: one row, the first, under the title, the cursor beside it" \
  "660 420 1259 479|600 420 635 479|title" \
  "$(python3 "$pixels" "${shot:-none}" 600,400-1300,1000@199,119,39 | paste -sd'|')|$(python3 "$pixels" "${shot:-none}" \
    590,400-650,700@239,239,239 | paste -sd'|')|$(python3 "$pixels" "${shot:-none}" 700,330-1220,390@239,239,239 |
    sed 's/^none$/no title/; s/^[0-9].*$/title/')"
# The replay plays to its end, the fade before the end of the recording (saved on the result
# screen, after the clear), then Start ends it.
walk="$walk;replays listed+40@0:0x1000;+1@0:0;replay end fade+30@0:0x10;+1@0:0"
times=2 fly "$work/replay.log" "movie 2000 loaded" ORV_XINPUT_SCRIPT="$walk"
check "the replay process exits 0" 0 $?
in_order "the replay list plays mission 1's replay: the fighter's destruction, its end, then the top menu" \
  "$work/replay.log" "save data: loaded" "movie 2400 loaded" "save-load: 1 replays listed" \
  "movie 2400 gives menu result 6 of kind 5" 'entered mode "ReplayGame"' "replay playback started" \
  "destroyed obj 1 aircraft unit 1 by obj 0" "replay end fade" "replay playback finished" \
  'entered mode "MainMenuReturn"' "movie 2000 loaded"
# The recording's end is past the mission's clear (the first process's mission time).
ended=$(events "$work/replay.log" | sed -n 's/^event: frame [0-9]* replay end fade at \([0-9.]*\) s$/\1/p' | head -1)
cleared=$(events "$work/first.log" | awk '/ mission cleared$/{print $3 / 60; exit}')
check "the replay plays past the mission's clear" "past" \
  "$(awk -v e="${ended:-0}" -v c="${cleared:-1e9}" 'BEGIN { print (e > c) ? "past" : "not past (" e " s, " c " s)" }')"

# A new user (a home of its own): the top menu has no continue; down on the mission select and A
# start the strike, A on the aircraft screen flies the aircraft shown.
mkdir -p "$work/home-new/Documents"
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1;+1@0:0;+10@0:0x1000;+1@0:0"
walk="$walk;movie 2300 loaded+30@0:0x2000;+1@0:0;+10@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0"
walk="$walk;movie 2100 loaded+30@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0;movie 3000 loaded+30@0:0x1000;+1@0:0"
fly "$work/select.log" "$strike" HOME="$work/home-new" ORV_XINPUT_SCRIPT="$walk"
check "the mission-select process exits 0" 0 $?
in_order "up on a new user's top menu rounds to the options; the mission select's second row starts the strike" \
  "$work/select.log" "movie 2300 loaded" "movie 2100 loaded" "movie 2100 gives menu result 2 of kind 5" \
  'entered mode "CampaignEntryPoint"' "movie 3000 gives menu result 2 of kind 5" 'entered mode "CampaignGame"' "$strike"
lacks "the new user's menu gives no continue" "$work/select.log" "movie 2000 gives menu result 7"

# Shot down, B on the game over quits to the top menu (a new user: a home of its own).
mkdir -p "$work/home-down/Documents"
walk="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1000;+1@0:0;movie 2100 loaded+30@0:0x1000;+1@0:0"
walk="$walk;game over+60@0:0x2000;+1@0:0"
times=2 fly "$work/down.log" "movie 2000 loaded" HOME="$work/home-down" ORV_XINPUT_SCRIPT="$walk"
check "the game-over process exits 0" 0 $?
in_order "the game over's B leads to the top menu" "$work/down.log" 'entered mode "CampaignGame"' "destroyed obj 0" \
  "mission failed" "game over" 'entered mode "MainMenuReturn"' "movie 2000 loaded"
lacks "B does not retry" "$work/down.log" "mission undecided"

exit $fail
