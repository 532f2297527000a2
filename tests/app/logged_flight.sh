# Sourced by the scripts that read the real orv7's device calls.
# fly_with_call_log <orv7> <data folder> <name> <seconds>: flies campaign mission 1 of the demo
# data, headless, on the simulated clock, with the Direct3D 9 stand-in's call log in a file,
# until the run's log shows that many seconds of mission time (or 300 s have passed; loading
# takes a wall-clock-dependent number of frames), then ends it on SIGINT. Sets work (the run's
# folder, removed at exit: calls.log and run.log, the standard error) and fail (1 unless the run
# exited 0), and prints the run's result.
fly_with_call_log() {
  local orv7 data pid rc
  orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  data=$2
  work=$(mktemp -d "/tmp/orv7-$3-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
  cp -r "$data"/. "$work/data"/
  cd "$work/data" || return 1
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
  export ORV_UI_SCRIPT="101=0,102=1,103/5=2"
  unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_PADS
  fail=0
  ORV_XINPUT_PADS=0 ORV_SIM_FRAMES=0 ORV_D3D_CALL_LOG="$work/calls.log" "$orv7" >/dev/null 2>"$work/run.log" &
  pid=$!
  for _ in $(seq 3000); do
    grep -a '^flight: ' "$work/run.log" | awk -v s="$4" '$5 + 0 >= s { found = 1 } END { exit !found }' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -INT "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  if [ "$rc" = 0 ]; then echo "ok: the run exits 0"; else echo "FAILED: the run exits $rc"; tail -20 "$work/run.log"; fail=1; fi
}
