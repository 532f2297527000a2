#!/usr/bin/env bash
# Boots the real orv7 headless on copies of the demo data that lack one package each (built in
# a temporary folder, with HOME and the runtime folder there too).
#   missing_run.sh <orv7> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
kdfpack=$2
source=$3
script=$4
missiontable=$5
work=$(mktemp -d /tmp/orv7-missing-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset ORV_D3D_UNPACED ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_UI_SCRIPT ORV_DIALOG_SCRIPT
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
has() {  # name, file, text
  if grep -qF -- "$3" "$2"; then echo "ok: $1"; else echo "FAILED: $1 (no \"$3\" in $2)"; cat "$2"; fail=1; fi
}
lacks() {  # name, file, text
  if grep -qF -- "$3" "$2"; then echo "FAILED: $1 (\"$3\" in $2)"; cat "$2"; fail=1; else echo "ok: $1"; fi
}
# build <name> <package to leave out>
build() {
  cmake -DSOURCE="$source" -DWORK="$work/build-$1" -DOUT="$work/$1" -DKDFPACK="$kdfpack" -DMISSIONTABLE="$missiontable" -DDROP="$2" \
        -P "$script" >/dev/null || { echo "FAILED: building the copy without $2"; exit 1; }
}

# Without the shaders: the other render packages load, and "Init" waits in its apply state.
build no-shaders shaders
cd "$work/no-shaders"
ORV_SIM_CLOSE_AT="waiting in the apply state+120" "$orv7" 2>"$work/no-shaders.log"
check "run without the shaders exits 0" 0 $?
has "Init waits in its apply state" "$work/no-shaders.log" \
  "CModeInit: a render package failed to load; waiting in the apply state"
lacks "Init does not go on towards Startup" "$work/no-shaders.log" 'entered mode "Startup"'

# Without the debris package: the worker loads the other five and finishes its run.
build no-debris debris
cd "$work/no-debris"
ORV_SIM_CLOSE_AT='entered mode "MainMenuStart"+10' "$orv7" 2>"$work/no-debris.log"
check "run without the debris package exits 0" 0 $?
has "the worker reports the missing package" "$work/no-debris.log" \
  "Init worker: a package failed to load; going on without it"
has "the worker loads the other five" "$work/no-debris.log" "Init worker: done, 5 of 6 packages loaded"
has "the title is reached" "$work/no-debris.log" 'entered mode "MainMenuStart"'

# Without the demo aircraft's first package: the campaign mission's load fails, the game mode
# takes the content-load error route back to the menu once its question (222) is answered (the
# new user's save question, 203, comes first).
build no-aircraft aircraft_3_a
cd "$work/no-aircraft"
ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_DIALOG_SCRIPT="203=1,222=1" \
  ORV_SIM_CLOSE_AT='entered mode "MainMenuReturn"+10' "$orv7" 2>"$work/no-aircraft.log"
check "run without the aircraft package exits 0" 0 $?
has "the campaign game is entered" "$work/no-aircraft.log" 'entered mode "CampaignGame"'
has "the content-load error's question is answered" "$work/no-aircraft.log" "save-load: dialog 222 answered 1"
has "the content-load error route is taken" "$work/no-aircraft.log" 'entered mode "InterruptShiftDLCLoadError"'
has "the menu is reached again" "$work/no-aircraft.log" 'entered mode "MainMenuReturn"'

# Without the package that holds the demo aircraft's flight record: the same route (the save the
# run before made is loaded, so 222 is the only dialog), and no player plane flies.
build no-flight-record aircraft_3_b
cd "$work/no-flight-record"
ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_XINPUT_PADS=0 ORV_DIALOG_SCRIPT="222=1" \
  ORV_SIM_CLOSE_AT='entered mode "MainMenuReturn"+10' "$orv7" 2>"$work/no-flight-record.log"
check "run without the flight record exits 0" 0 $?
has "the campaign game is entered" "$work/no-flight-record.log" 'entered mode "CampaignGame"'
has "the content-load error route is taken" "$work/no-flight-record.log" 'entered mode "InterruptShiftDLCLoadError"'
has "the menu is reached again" "$work/no-flight-record.log" 'entered mode "MainMenuReturn"'
lacks "no plane flies" "$work/no-flight-record.log" "flight: "

exit $fail
