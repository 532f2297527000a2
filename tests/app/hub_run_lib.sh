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
# The run's processes: watch VAR... names the variables that hold their pids (empty while a
# process is not running; the run empties one once it has stopped that process, or before it
# lets it end). Every wait below ends the run at once, failed, when a process it watches has
# ended: a dead client, host, forger or hub is a prompt failure with its exit status, never a
# wait until the test's time limit. A script may define report() to print its logs then.
watched=
watch() { watched="$watched $*"; }
# ends the run for a watched process that ended: its name, exit status and any crash report
ended() {  # variable, pid, what the run waited for
  local st sig= name=$1
  [ "$name" = wait_pid ] && name="one writing $wait_log"
  wait "$2" 2>/dev/null
  st=$?
  [ "$st" -gt 128 ] && [ "$st" != 255 ] && sig=", signal $((st - 128))"
  echo "FAILED: the $name process (pid $2) ended with exit status $st$sig while the run waited for $3"
  local f
  for f in "$work"/*.log; do
    grep -aq '^orv7: fatal signal' "$f" 2>/dev/null || continue
    echo "--- the crash report in $(basename "$f")"
    sed -n '/^orv7: fatal signal/,$p' "$f" | head -60
  done
  fail=1
  if declare -F report >/dev/null; then report; fi
  exit 1
}
# waits until a command succeeds, for as long as every watched process lives (the command's
# result is what the run wrote, whenever it comes: the wait only spans the time it takes)
wait_until() {  # what it waits for, command...
  local what=$1 v p
  shift
  while :; do
    "$@" && return 0
    for v in $watched wait_pid; do
      p=${!v}
      [ -n "$p" ] || continue
      kill -0 "$p" 2>/dev/null && continue
      # what a process wrote as it ended still counts
      "$@" && return 0
      ended "$v" "$p" "$what"
    done
    sleep 0.1
  done
}
# waits for a line in a log (a process's own step, whenever it comes); the pid of the process
# that writes it, if given, is watched too
wait_pid= wait_log=
wait_line() {  # log, pattern[, pid]
  wait_pid=${3:-} wait_log=$(basename "$1")
  wait_until "/$2/ in $wait_log" line_in "$1" "$2"
  wait_pid=
}
line_in() { grep -aqE "$2" "$1" 2>/dev/null; }  # log, pattern
# waits for a line in a log at or after the first line of another pattern
wait_line_after() {  # log, first pattern, pattern
  wait_until "/$3/ after /$2/ in $(basename "$1")" line_after "$@"
}
line_after() {  # log, first pattern, pattern
  awk -v a="$2" -v b="$3" '$0 ~ a {on=1} on && $0 ~ b {f=1; exit} END {exit !f}' "$1" 2>/dev/null
}
# starts the hub on a free port: its pid in hub, its port in port. The game processes started
# after it share one simulated clock (a new one for each hub): each ends its frames in step with
# the others', so their mission clocks run together however the processes are scheduled.
start_hub() {
  # A second hub of the run writes its port where the first one wrote its own: that file goes
  # first, so the wait reads the new hub's port, never the old one before the new hub's start
  # empties the file.
  rm -f "$work/hub.out"
  "$hubexe" 0 >"$work/hub.out" 2>"$work/hub.err" &
  hub=$!
  wait_until "the hub's port" grep -qs '^port ' "$work/hub.out"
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
