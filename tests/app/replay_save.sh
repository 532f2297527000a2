#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in the real orv7, headless, from the title, pauses it,
# saves its replay from the in-game menu and quits; a second orv7 process loads the saved replay
# from the main menu's replay screen and plays it back:
#  - the fight: the pad fires at mission frame 60 (the missile destroys the enemy fighter, whose
#    wreck falls and leaves play) and presses Start at frame 1000: the pause opens the in-game menu
#    (movie 6000), whose replay save (message 6014) writes the recording into the remote storage
#    under its name (this mission, the demo aircraft) and whose close with result 3 quits the
#    mission to the main menu, where the options screen's message 10030 ends the program;
#  - the second process: the main menu's replay screen (the UI script: the replay sequence, the
#    list, the first row loaded) and its result 6 run the replay entry, its loading and the replay
#    game, whose replay state plays the file from its first frame;
#  - the playback's event lines (radio lines, fired, destroyed, wreck gone) are the mission's, frame
#    for frame after the playback's offset (the frame of the same recorded time), up to the
#    recording's last complete frame;
#  - every sample of a unit member the recording took ("sample: ... recorded": the player's
#    second-locator stream, the fighter's object samples) is played at its own time where it was
#    recorded, within 1 mm ("sample: ... played"); the playback loops and its second pass repeats
#    the first; Start in the replay (the replay map's skip) ends the playback, the run returns to
#    the main menu and ends, exit 0;
#  - the same with the pad at rest: the fighter flies at the player and fires its two missiles at
#    it; Start at frame 590, while they fly (the pause menu is not open to a destroyed player, and
#    the game over leads to a retry, so no recording of the shoot-down itself can be saved).
#  - a long fight (Start at frame 2500): the ring has wrapped and keeps the last 40 s or so, which
#    begin after the fighter's destruction; the playback starts with the fighter a wreck (not
#    alive at its spawn point), and its wreck leaves play frame for frame as in the mission.
#   replay_save.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup replay "$@"

# run <log> <UI script> <pad script> <end pattern>: orv7 in the data copy until its log matches the
# end pattern after a return to the main menu (or 300 s), then SIGINT when it has not ended;
# answers its exit code.
run() {
  local log=$1 pid _
  (cd "$work/data" && exec env ORV_UI_SCRIPT="$2" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$3" ORV_SIM_FRAMES=0 \
    "$orv7" >/dev/null 2>"$log") &
  pid=$!
  for _ in $(seq 3000); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -INT "$pid" 2>/dev/null
  wait "$pid"
}
title="100000=0,101000=1"
replay_screen="2000!701:4+2000!8002+~2000!8010+2000!8000:1+~2000/5=6"

# part <log> <from> <to>: the lines of a log from the first line matching one pattern to the next
# matching the other, once each (the debugger output may reach standard error twice).
part() { awk -v a="$2" -v b="$3" '!seen[$0]++ { if (!on && $0 ~ a) on = 1; else if (on && $0 ~ b) exit; if (on) print }' "$1"; }

# flight <name> <pad script of the mission> <skip frame of the replay>: the two runs and every check.
flight() {
  local name=$1 pads=$2 skip=$3
  find "$work/home" -path '*/remote/*' -type f -delete 2>/dev/null
  run "$work/$name-mission.log" "$title,2000/5=2,6000!6014+6000!6001:3,2000!10030" "$pads"
  check "$name: the mission run exits 0" 0 $?
  has "$name: the menu saves the replay" "$work/$name-mission.log" 'movie 6000 sends message 6014$'
  saved=$(find "$work/home" -path '*/remote/*' -type f -name 'R*' -printf '%f\n')
  check "$name: one replay file of mission 1 in the demo aircraft (3)" 1 \
    "$(printf '%s\n' "$saved" | grep -cE '^R[0-9]{13}[0-9A-F]{4}01(03)')"
  run "$work/$name-replay.log" "$title,$replay_screen,2000!10030" "$skip@0:0x10;$((skip + 10))@0:0"
  check "$name: the replay run exits 0" 0 $?
  modes=$(grep -aoE 'entered mode "[A-Za-z0-9]+"' "$work/$name-replay.log" | awk '!seen[$0]++' | tr -d '"' |
    awk '{printf "%s ", $3}' | sed 's/^.*MainMenu[A-Za-z]* \(ReplayEntryPoint\)/\1/')
  check "$name: the replay screen runs the replay game" "ReplayEntryPoint LoadingReplayGame ReplayGame MainMenuReturn " "$modes"
  has "$name: Start ends the playback" "$work/$name-replay.log" "^event: frame ($skip|$((skip + 1))) replay playback finished\$"

  # The mission's lines of the recording (from the frame of recorded time 0: the first sample's
  # frame less its time at 60 frames a second) and the playback's lines.
  start=$(awk '/^sample: / { print $3 - int($6 * 60 + 0.5); exit }' "$work/$name-mission.log")
  awk -v s="${start:-0}" '/movie 6000 loaded/ { exit } !seen[$0]++ && /^(event|sample): / && $3 + 0 >= s + 0' \
    "$work/$name-mission.log" >"$work/$name-rec.txt"
  part "$work/$name-replay.log" 'replay playback started$' 'replay playback finished$' >"$work/$name-play.txt"
  awk '$1 == "sample:" { print $3, $6, $8, $10, $11, $12 }' "$work/$name-rec.txt" >"$work/$name-rs.txt"
  # The passes of the playback: a pass ends where the clock runs back.
  awk '$1 == "sample:" { if (n && $6 + 0 < t) p++; t = $6 + 0; n++; print p + 0, $3, $6, $8, $10, $11, $12 }' \
    "$work/$name-play.txt" >"$work/$name-ps.txt"
  last=$(awk '$1 == 0 { t = $3 } END { print t }' "$work/$name-ps.txt")
  # Every recorded sample up to the last played time is played at its time within 1 mm.
  match=$(awk -v last="$last" 'NR == FNR { if ($1 == 0) { k = $3 " " $4; p[k] = $5 " " $6 " " $7 } next }
    $2 + 0 > last + 0 { next }
    { k = $2 " " $3; n++; if (!(k in p)) { miss++; next }; split(p[k], a, " "); for (i = 1; i <= 3; i++) {
      e = a[i] - $(i + 3); if (e < 0) e = -e; if (e > 0.001) bad = bad " obj" $3 "@" $2 } }
    END { print (n > 0 && miss == 0 && bad == "") ? "agree" : "differ (" n " samples, " miss + 0 " not played;" bad ")" }' \
    "$work/$name-ps.txt" "$work/$name-rs.txt")
  check "$name: every recorded sample plays at its time within 1 mm" agree "$match"
  nobjs=$(awk -v last="$last" '$2 + 0 <= last + 0 { o[$3] = 1 } END { print length(o) }' "$work/$name-rs.txt")
  check "$name: the samples are the player's and the fighter's" 2 "$nobjs"
  # The offset: played frame minus recorded frame of the same sample.
  offset=$(awk 'NR == FNR { if ($1 == 0 && !(($3 " " $4) in f)) f[$3 " " $4] = $2; next }
    (($2 " " $3) in f) { print f[$2 " " $3] - $1; exit }' "$work/$name-ps.txt" "$work/$name-rs.txt")
  lastframe=$(awk -v last="$last" '$2 + 0 <= last + 0 { f = $1 } END { print f }' "$work/$name-rs.txt")
  # A wreck leaves play between its samples: its line's position is not compared.
  events='(radio line [0-9]+ started|fired|destroyed|wreck of)'
  want=$(grep -aE "^event: frame [0-9]+ $events" "$work/$name-rec.txt" |
    awk -v o="${offset:-0}" -v l="${lastframe:-0}" '$3 + 0 <= l + 0 { $3 = $3 + o; print }' | sed 's/ gone pos .*/ gone/')
  got=$(awk '/^event: / { f = $3 } /^sample: / && $6 + 0 < t { exit } /^sample: / { t = $6 + 0 } /^event: / { print }' \
    "$work/$name-play.txt" | grep -aE "^event: frame [0-9]+ $events" | sed 's/ gone pos .*/ gone/')
  if [ -n "$want" ] && [ "$want" = "$got" ]; then
    echo "ok: $name: the playback's event lines are the mission's, frame for frame (offset ${offset:-?})"
  else
    echo "FAILED: $name: the playback's event lines differ"; diff <(echo "$want") <(echo "$got"); fail=1
  fi
  passes=$(awk '$1 <= 1 { k = $3 " " $4; v = $5 " " $6 " " $7; if ($1 == 0) a[k] = v; else if (k in a) { n++; if (a[k] != v) bad++ } }
    END { print (n >= 10 && bad == 0) ? "repeats" : "differs (" n ", " bad ")" }' "$work/$name-ps.txt")
  check "$name: the playback's second pass repeats the first" repeats "$passes"
}

flight fight "60@0:0x2000;70@0:0;1000@0:0x10;1010@0:0" 1300
has "fight: the player's missile destroys the fighter" "$work/fight-rec.txt" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
has "fight: the fighter's wreck leaves play" "$work/fight-rec.txt" '^event: frame [0-9]+ wreck of obj 1 gone '
has "fight: the opening radio line plays back" "$work/fight-play.txt" '^event: frame 5 radio line 0 started \(player 0\)$'
flight rest "590@0:0x10;600@0:0" 900
fired=$(grep -acE '^event: frame [0-9]+ fired type 29 class 1 by obj 1 at obj 0$' "$work/rest-play.txt")
check "rest: the fighter's two missiles fired at the player play back" 2 "$fired"
find "$work/home" -path '*/remote/*' -type f -delete 2>/dev/null
run "$work/wrap-mission.log" "$title,2000/5=2,6000!6014+6000!6001:3,2000!10030" "60@0:0x2000;70@0:0;2500@0:0x10;2510@0:0"
check "wrap: the mission run exits 0" 0 $?
run "$work/wrap-replay.log" "$title,$replay_screen,2000!10030" "600@0:0x10;610@0:0"
check "wrap: the replay run exits 0" 0 $?
part "$work/wrap-replay.log" 'replay playback started$' 'replay playback finished$' >"$work/wrap-play.txt"
# The recorded time of the playback's first frame, and when the mission destroyed the fighter.
first=$(awk '/^sample: / { print $6; exit }' "$work/wrap-play.txt")
died=$(awk '/^event: frame [0-9]+ destroyed obj 1 / { print ($3 - 5) / 60; exit }' "$work/wrap-mission.log")
check "wrap: the window begins after the fighter's destruction" yes "$(awk -v a="${first:-0}" -v b="${died:-99}" 'BEGIN { print (a > b) ? "yes" : "no (" a ", " b ")" }')"
start=$(awk '/replay playback started$/ { print $3; exit }' "$work/wrap-play.txt")
has "wrap: the fighter starts the playback as a wreck" "$work/wrap-play.txt" "^event: frame $start destroyed obj 1 aircraft unit 1 "
gone=$(awk '/ wreck of obj 1 gone /{ print $3; exit }' "$work/wrap-mission.log")
# The mission's frame of recorded time t is 5 + 60 t; the playback's is the first sample's frame
# plus 60 times the time since that sample.
at=$(awk '/^sample: / { print $3; exit }' "$work/wrap-play.txt")
want=$(awk -v g="${gone:-0}" -v f="${first:-0}" -v a="${at:-0}" 'BEGIN { printf "%d", g - 5 - int(f * 60 + 0.5) + a }')
has "wrap: its wreck leaves play frame for frame" "$work/wrap-play.txt" "^event: frame $want wreck of obj 1 gone "
exit $fail
