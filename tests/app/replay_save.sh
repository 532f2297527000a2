#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in the real orv7, headless, from the title, pauses it,
# saves its replay from the in-game menu, quits to the main menu and plays the saved replay back:
#  - the pad fires at mission frame 60 (the missile destroys the enemy fighter) and presses Start
#    at frame 400: the input mapping's pause word pauses the mission, whose pause state opens the
#    in-game menu (movie 6000) through the game menu controller;
#  - the menu's replay save (message 6014, sent by the UI script as the menu loads) writes the
#    recording into the remote storage under its name (this mission, the demo aircraft, 6 s), and
#    its close with result 3 quits the mission to the main menu;
#  - the main menu's replay screen (the UI script: the replay sequence, the list, the first row
#    loaded) and its result 6 run the replay entry, its loading and the replay game, whose replay
#    state plays the recording from its first frame;
#  - at every whole second of the recording's clock each unit member's played position is the
#    recorded one ("replay:" lines; the player's exactly, the enemy's within the 2.5 m its
#    one-a-second samples leave between them), the playback loops and its second pass repeats the
#    first; Start in the replay (the replay map's skip) ends the playback and the run returns to
#    the main menu, exit 0.
#   replay_save.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup replay "$@"

export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2,6000!6014+6000!6001:3,2000!701:4+2000!8002+2000!8010+2000!8000:1+2000/5=6"
pads="60@0:0x2000;70@0:0;400@0:0x10;410@0:0;850@0:0x10;860@0:0"
log=$work/replay.log
# Runs until the playback has finished and the main menu is entered after it (or 300 s).
(cd "$work/data" && exec env ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$pads" ORV_SIM_FRAMES=0 "$orv7" >/dev/null 2>"$log") &
pid=$!
for _ in $(seq 3000); do
  f=$(grep -an 'replay playback finished' "$log" | head -1 | cut -d: -f1)
  m=$(grep -an 'entered mode "MainMenuReturn"' "$log" | tail -1 | cut -d: -f1)
  [ -n "$f" ] && [ -n "$m" ] && [ "$m" -gt "$f" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
check "the run exits 0" 0 $?

# The part of the log before the first return to the main menu is the mission, after it the replay.
back=$(grep -an 'entered mode "MainMenuReturn"' "$log" | head -1 | cut -d: -f1)
head -n "${back:-0}" "$log" >"$work/mission.log"
tail -n +"${back:-1}" "$log" >"$work/after.log"
has "the player's missile destroys the fighter" "$work/mission.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
paused=$(awk '/^flight: /{f=$3} /movie 6000 loaded/{print f; exit}' "$work/mission.log")
check "Start at frame 400 opens the in-game menu (the last flight line before it: frame 360)" 360 "${paused:-none}"
has "the menu saves the replay" "$work/mission.log" 'movie 6000 sends message 6014$'
has "the menu closes with result 3" "$work/mission.log" 'movie 6000 sends message 6001 with 3$'
lacks "the mission neither fails nor ends its phases" "$work/mission.log" '^event: .* (mission failed|all phases done)'
saved=$(find "$HOME" -path '*/remote/*' -type f -name 'R*' -printf '%f\n')
check "one replay file of mission 1 in the demo aircraft (3), 6 s long" 1 \
  "$(printf '%s\n' "$saved" | grep -cE '^R[0-9]{13}000601(03)')"
modes=$(grep -aoE 'entered mode "[A-Za-z0-9]+"' "$work/after.log" | awk '!seen[$0]++' | tr -d '"' | awk '{printf "%s ", $3}')
check "the main menu's replay result runs the replay game" "MainMenuReturn ReplayEntryPoint LoadingReplayGame ReplayGame " "$modes"
has "the replay screen loads the first row" "$work/after.log" 'movie 2000 sends message 8000 with 1$'
has "the playback starts" "$work/after.log" '^event: frame [0-9]+ replay playback started$'
has "Start at frame 850 ends the playback" "$work/after.log" '^event: frame 85[0-9] replay playback finished$'
ended=$(awk '/replay playback finished/{f=1} f && /entered mode "MainMenuReturn"/{print "back"; exit}' "$work/after.log")
check "the replay's end returns to the main menu" back "${ended:-no}"

# Recorded and played positions at the recording clock's whole seconds (from 1 s on).
awk '!seen[$0]++' "$work/mission.log" | awk '$1 == "replay:" && $4 == "recorded" && $6 + 0 >= 1 { print $6, $8, $10, $11, $12 }' >"$work/recorded.txt"
awk '!seen[$0]++' "$work/after.log" | awk '$1 == "replay:" && $4 == "played" { print $3, $6, $8, $10, $11, $12 }' >"$work/played.txt"
check "the recording logs 6 seconds of 2 unit members" 12 "$(wc -l <"$work/recorded.txt")"
# The first pass: the played lines before the clock first runs back.
awk 'NR > 1 && $2 + 0 < t { exit } { t = $2 + 0; print $2, $3, $4, $5, $6 }' "$work/played.txt" | awk '$1 + 0 >= 1' >"$work/pass1.txt"
match=$(awk 'NR == FNR { r[$1 " " $2] = $3 " " $4 " " $5; next }
  { k = $1 " " $2; if (!(k in r)) next; n++; split(r[k], a, " ");
    d = 0; for (i = 1; i <= 3; i++) { e = $(i + 2) - a[i]; if (e < 0) e = -e; if (e > d) d = e }
    if ($2 == 0 && d != 0) bad = bad " player@" $1; if ($2 != 0 && d > 2.5) bad = bad " obj" $2 "@" $1 }
  END { print (n == 12 && bad == "") ? "equal" : "differ (" n " matched;" bad ")" }' "$work/recorded.txt" "$work/pass1.txt")
check "the played positions are the recorded ones at every logged second" equal "$match"
passes=$(awk '{ if (NR > 1 && $2 + 0 < t) p++; t = $2 + 0; print p + 0, $2, $3, $4, $5, $6 }' "$work/played.txt" |
  awk '$1 <= 1 { k = $2 " " $3; v = $4 " " $5 " " $6; if ($1 == 0) a[k] = v; else { n++; if (a[k] != v) bad++ } }
  END { print (n >= 12 && bad == 0) ? "repeats" : "differs (" n ", " bad ")" }')
check "the playback's second pass repeats the first" repeats "$passes"
exit $fail
