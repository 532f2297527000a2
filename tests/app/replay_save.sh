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

. "$(dirname "$0")/replay_check.sh"

flight fight "60@0:0x2000;70@0:0;1000@0:0x10;1010@0:0" 1300
has "fight: the player's missile destroys the fighter" "$work/fight-rec.txt" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
has "fight: the fighter's wreck leaves play" "$work/fight-rec.txt" '^event: frame [0-9]+ wreck of obj 1 gone '
has "fight: the opening radio line plays back" "$work/fight-play.txt" '^event: frame 5 radio line 0 started \(player 0\) talker 0x[0-9A-F]{8}$'
# The replay state's start hands the camera to the replay director (the state event's director 1).
has "fight: the playback films with the replay director" "$work/fight-replay.log" '^event: frame [0-9]+ camera director 1$'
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
