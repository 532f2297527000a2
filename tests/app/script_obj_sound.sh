#!/usr/bin/env bash
# The mission script's object sound in the real orv7, headless, on the simulated clock, in copies
# of the demo data whose campaign mission 1 script, once the danger scene has turned the music
# (the player 400 m towards the bandit), asks the player's aircraft for a cue of the weapon bank
# (bank slot 2) by name:
#  - a cue the bank holds (the chase, "AIRCRAFT_CHASE"): the script sound starts it on the
#    object, and the audio kit reports it started;
#  - a name the bank lacks: nothing starts, the mission flies on and the run exits 0.
#   script_obj_sound.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup scriptobjsound "$@"
. "$(dirname "$0")/logged_flight.sh"
starts() { grep -a '^\[audiokit\] starts by cue: ' "$1" | tail -1; }
# copy <name> <cue>: the danger scene plays the cue on the player's aircraft after the music flag.
copy() {
  build "$1" "sed -i 's/^  Game.SetMissionFlag(\"00_flag_BGM_change_01\", 1)\$/&\\n  player:PlayObjSound(2, \"$2\")/' mission_script.lua &&
    grep -q 'player:PlayObjSound(2, \"$2\")' mission_script.lua"
  fly_until "$orv7" "$work/$1.log" 12 "$work/$1" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
  check "the $1 run exits 0" 0 $?
}
copy held AIRCRAFT_CHASE
case " $(starts "$work/held.log") " in
  *" AIRCRAFT_CHASE 1 "*) echo "ok: the kit starts the script's cue once" ;;
  *) echo "FAILED: the kit starts the script's cue once ($(starts "$work/held.log"))"; fail=1 ;;
esac
copy lacked NO_SUCH_CUE
case " $(starts "$work/lacked.log") " in
  *" AIRCRAFT_CHASE "* | *" NO_SUCH_CUE "*) echo "FAILED: a name the bank lacks starts nothing ($(starts "$work/lacked.log"))"; fail=1 ;;
  *) echo "ok: a name the bank lacks starts nothing" ;;
esac
exit $fail
