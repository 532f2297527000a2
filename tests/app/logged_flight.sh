# Sourced by the scripts that read the real orv7's device calls.
# fly_with_call_log <orv7> <data folder> <name> <seconds>: flies campaign mission 1 of the demo
# data, headless, on the simulated clock, with the Direct3D 9 stand-in's call log in a file,
# until the run's log shows that many seconds of mission time (loading takes a
# wall-clock-dependent number of frames: the window closes on the flight line, not after a number
# of frames). Sets work (the run's folder, removed at exit: calls.log and run.log, the standard
# error) and fail (1 unless the run exited 0), and prints the run's result. The pad script presses
# the weapon button at mission frame 60: the missile locks on and destroys the demo mission's enemy
# fighter before it is within its weapon's range, and the mission clears.
# fly_until <orv7> <log> <seconds> <folder> [settings...]: runs orv7 in the folder with the
# settings and no frame limit; its window closes the frame after the flight line of that many
# seconds of mission time (or, with $stop set, after a line holding that text, whichever comes
# first: ORV_SIM_CLOSE_AT, docs/headless.md). A run that reaches neither is ended by the test's
# time limit. Answers its exit code.
fly_until() {
  local orv7=$1 log=$2 seconds=$3 dir=$4 close
  shift 4
  close=" t $seconds.00 s "
  [ -n "${stop:-}" ] && close="$close|$stop"
  (cd "$dir" && exec env ORV_SIM_CLOSE_AT="$close" "$@" ORV_SIM_FRAMES=0 "$orv7" >/dev/null 2>"$log")
}

fly_with_call_log() {
  local orv7 data rc
  orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  data=$2
  work=$(mktemp -d "/tmp/orv7-$3-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
  cp -r "$data"/. "$work/data"/
  cd "$work/data" || return 1
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
  export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2"
  unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_PADS
  fail=0
  fly_until "$orv7" "$work/run.log" "$4" "$work/data" ORV_XINPUT_SCRIPT="60@0:0x2000;70@0:0" \
    ORV_D3D_CALL_LOG="$work/calls.log"
  rc=$?
  if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; fail=1; fi
}

# call_log_flight <folder>: reads the flight call_log_flight.sh kept in the folder (its calls.log
# and run.log): sets work (a fresh folder removed at exit, with links to both) and fail=0.
call_log_flight() {
  if [ ! -f "$1/calls.log" ] || [ ! -f "$1/run.log" ]; then echo "FAILED: no call-log flight in $1"; exit 1; fi
  work=$(mktemp -d "/tmp/orv7-calllog-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  ln -s "$1/calls.log" "$work/calls.log"
  ln -s "$1/run.log" "$work/run.log"
  fail=0
}
