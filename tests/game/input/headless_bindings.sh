#!/usr/bin/env bash
# Runs the real orv7 headless on the demo data (in a copy, with HOME in a temporary folder):
# default_input.ini is read from the working folder as the controller manager is built, and
# the signed-in user's binding file after the press-start screen (the defaults when the user
# has none).
set -u
. "$(dirname "$0")/../../../tools/demodata/log_checks.sh"
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-bindings-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO/DRVT" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data"
user=76561197960265729
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_STEAM_USER_ID=$user
unset ORV_D3D_UNPACED ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_UI_SCRIPT
fail=0
defaults=$(grep -c '= ' default_input.ini)

# No binding file of the user's: the defaults apply.
ORV_UI_SCRIPT="100000=0,101000=1" ORV_SIM_CLOSE_AT="the defaults apply+10" "$orv7" 2>"$work/defaults.log"
[ $? = 0 ] || { echo "FAILED: defaults run exit code"; fail=1; }
in_order "default_input.ini at start, no user file after press start" "$work/defaults.log" \
  "default_input.ini read, $defaults bindings" 'entered mode "Init"' 'entered mode "MainMenuStart"' \
  "movie 101000 loaded" "no input_$user.ini, the defaults apply" "process exit 0"

# The user's own file.
printf '\n\n[[player_plane_input]]\n\nPITCH_UP= 87\n\n\n_P_Desk Stick\n\nYAW LEFT= 412\nUNKNOWN= 1' \
  >"$work/home/Documents/VESKO/DRVT/input_$user.ini"
ORV_UI_SCRIPT="100000=0,101000=1" ORV_SIM_CLOSE_AT="input_$user.ini read+10" "$orv7" 2>"$work/user.log"
[ $? = 0 ] || { echo "FAILED: user run exit code"; fail=1; }
in_order "the user's file after press start" "$work/user.log" "default_input.ini read, $defaults bindings" \
  "movie 101000 loaded" "input_$user.ini read, 2 bindings" "process exit 0"
if grep -qF "input_$user.ini read" "$work/defaults.log"; then echo "FAILED: a file read that was not there"; fail=1; fi

# Without default_input.ini nothing is read at start.
rm default_input.ini
ORV_SIM_FRAMES=60 "$orv7" 2>"$work/none.log"
if grep -qF "default_input.ini read" "$work/none.log"; then echo "FAILED: default_input.ini read though absent"; fail=1
else echo "ok: no default_input.ini, none read"; fi
exit $fail
