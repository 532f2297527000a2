# Shared by the runs of game processes over the loopback hub (sourced): each process's folders,
# the checks, the waits on log lines and the hub. The caller sets work, data and hubexe.
# homes NAME...: a home, a run folder and a copy of the data folder for each process.
homes() {
  for n in "$@"; do
    mkdir -p "$work/$n/home/Documents/VESKO" "$work/$n/run" "$work/$n/data"
    cp -r "$data"/. "$work/$n/data"/
  done
}
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_PADS ORV_SIM_FRAMES ORV_SIM_CLOSE_AT
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
# waits for a line in a log while the process lives (what it waits for is the process's own
# step, whenever it comes; a run that never writes it is ended by the test's time limit)
wait_line() {  # log, pattern, pid
  while :; do
    grep -aqE "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || { grep -aqE "$2" "$1" 2>/dev/null; return; }
    sleep 0.1
  done
}
# starts the hub on a free port: its pid in hub, its port in port. The game processes started
# after it share one simulated clock (a new one for each hub): each ends its frames in step with
# the others', so their mission clocks run together however the processes are scheduled.
start_hub() {
  "$hubexe" 0 >"$work/hub.out" 2>"$work/hub.err" &
  hub=$!
  until grep -q '^port ' "$work/hub.out"; do kill -0 "$hub" 2>/dev/null || break; sleep 0.1; done
  port=$(awk '/^port /{print $2}' "$work/hub.out")
  export ORV_SIM_CLOCK_SHARE="$work/clock-$port"
}
# interrupts a process and checks that it exits 0
stop() {  # name, pid
  kill -INT "$2" 2>/dev/null
  wait "$2"
  check "$1 exits 0" 0 $?
}
# stops the hub, which runs until it is stopped
stop_hub() {
  kill -TERM "$hub" 2>/dev/null
  check "the hub was still running at the end" 0 $?
  wait "$hub" 2>/dev/null
  hub=
}
