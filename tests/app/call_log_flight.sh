#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data once in the real orv7 with the Direct3D 9 stand-in's
# call log in a file, for 25 s of mission time (logged_flight.sh's fly_with_call_log), and keeps
# calls.log and run.log in <out folder> for the checks that read the device calls of that flight
# (hud_draw.sh, post_chain.sh, shadow_pass.sh). Fails when the run does not exit 0.
#   call_log_flight.sh <orv7> <data folder> <out folder>
set -u
out=$3
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$(dirname "$0")/logged_flight.sh"
fly_with_call_log "$1" "$2" calllog 25
mv "$work/calls.log" "$work/run.log" "$out"/ || fail=1
exit $fail
