#!/usr/bin/env bash
# The waits of the hub runs (hub_run_lib.sh) end the run at once when any process of the run has
# ended: stand-in processes (a shell that never writes the awaited line, one that ends) show that
# a wait on one process's log fails as soon as another process dies, naming it, its exit status
# and its crash report, and that the script's report is printed; a line written by a process as
# it ended still counts; a hub that ends before it gives its port fails the hub's start. A wait
# that did not watch every process would hang here until the test's time limit.
#   hub_waits.sh
set -u
lib=$(cd "$(dirname "$0")" && pwd)/hub_run_lib.sh
top=$(mktemp -d /tmp/orv7-hubwaits-XXXXXX)
trap 'rm -rf "$top"' EXIT
fail=0
result() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
# runs a case in its own shell with the library: its output and exit status in $top/NAME.out
case_run() {  # name, the case's commands
  mkdir -p "$top/$1"
  work="$top/$1" lib="$lib" bash -c '
    set -u
    data=/nonexistent hubexe=/nonexistent
    . "$lib"
    host= client= hub=
    trap '\''for p in $client $host $hub; do kill "$p" 2>/dev/null; done'\'' EXIT
    watch hub host client
    '"$2" >"$top/$1.out" 2>&1
  echo "exit $?" >>"$top/$1.out"
}
# The host lives and never writes the line; the client ends with status 3.
case_run ends '
  report() { echo "report: the logs"; }
  sleep 600 & host=$!
  (exit 3) & client=$!
  wait_line "$work/host.log" "^never$" "$host"
  echo "the run went on"'
result "a wait on the host's log fails when the client ends" \
  "FAILED: the client process (pid N) ended with exit status 3 while the run waited for /^never\$/ in host.log|report: the logs|exit 1" \
  "$(sed -E 's/pid [0-9]+/pid N/' "$top/ends.out" | paste -sd'|')"
# The client dies by a signal after its log took the game's crash report.
case_run crash '
  sleep 600 & host=$!
  printf "a line\norv7: fatal signal 11\n#0 frame\n" >"$work/client.log"; : >"$work/host.log"
  sh -c '\''kill -SEGV $$'\'' & client=$!
  wait_until "the host to write" grep -q x "$work/host.log"'
result "a process killed by a signal is named with its signal and crash report" \
  "FAILED: the client process (pid N) ended with exit status 139, signal 11 while the run waited for the host to write|--- the crash report in client.log|orv7: fatal signal 11|#0 frame|exit 1" \
  "$(grep -v 'Segmentation fault' "$top/crash.out" | sed -E 's/pid [0-9]+/pid N/' | paste -sd'|')"
# A line the process wrote just before it ended is found; the wait then returns.
case_run last '
  sleep 600 & host=$!
  (echo "the last line" >"$work/client.log") & client=$!
  wait "$client"
  wait_line "$work/client.log" "^the last line$" "$client"
  echo "found $?"'
result "a line written as the process ended still counts" "found 0|exit 0" "$(paste -sd'|' "$top/last.out")"
# A process the run has stopped (its variable emptied) is no longer watched.
case_run stopped '
  sleep 600 & host=$!
  sleep 600 & client=$!
  kill "$client"; wait "$client" 2>/dev/null; client=
  echo line >"$work/host.log"
  wait_line "$work/host.log" "^line$" "$host"
  echo "found $?"'
result "a stopped process does not end the run" "found 0|exit 0" "$(paste -sd'|' "$top/stopped.out")"
# The hub ends before it writes its port.
printf '#!/bin/sh\necho "p2phub: no socket" >&2\nexit 2\n' >"$top/hub.sh"
chmod +x "$top/hub.sh"
case_run hub '
  hubexe='"$top"'/hub.sh
  start_hub
  echo "the hub started on port $port"'
result "a hub that ends without a port fails its start" \
  "FAILED: the hub process (pid N) ended with exit status 2 while the run waited for the hub's port|exit 1" \
  "$(sed -E 's/pid [0-9]+/pid N/' "$top/hub.out" | paste -sd'|')"
exit "$fail"
