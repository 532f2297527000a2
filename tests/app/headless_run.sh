#!/usr/bin/env bash
# Runs the real orv7 headless in a temporary folder (HOME and the runtime folder there too):
# a normal run, a second instance while one runs, a failing engine start and a failing
# platform start, checking exit codes and what reaches standard error.
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/orv7-headless-XXXXXX)
first=
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_D3D_UNPACED=1
unset ORV_SIM_FRAMES ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XAUDIO2_DISABLE ORV_XAUDIO2_DEVICES
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
has() {  # name, file, text
  if grep -qF -- "$3" "$2"; then echo "ok: $1"; else echo "FAILED: $1 (no \"$3\" in $2)"; cat "$2"; fail=1; fi
}

# Normal run: a few frames, then the stand-in closes the window. Each run below ends by itself
# (its frames, a box or a failed start); the test's time limit only guards a hang.
ORV_SIM_FRAMES=5 "$orv7" 2>"$work/run.log"
check "normal run exits 0" 0 $?
has "window created" "$work/run.log" '[win32] window created: class "ORV7ClassName", title "Skarn: Quorin Velt"'
has "device created" "$work/run.log" "[d3d9] device created"
has "first mode entered" "$work/run.log" 'CModeManager: entered mode "Init"'
has "window closed after the frames" "$work/run.log" "[win32] 5 frames pumped: closing the window (WM_CLOSE)"
has "frames presented" "$work/run.log" "[d3d9] frames presented: "
# The render-flag value ring switches halves after every present, so it never fills.
if grep -qF "value ring's half is full" "$work/run.log"; then echo "FAILED: value ring full"; fail=1; else
  echo "ok: value ring flipped"; fi
has "audio started on the stand-ins" "$work/run.log" "[xaudio2] source voices made: 1, started: 1, buffers submitted: "

# Without an audio engine the game runs silent.
ORV_XAUDIO2_DISABLE=1 ORV_SIM_FRAMES=3 "$orv7" 2>"$work/silent.log"
check "silent run exits 0" 0 $?
if grep -qF "[xaudio2]" "$work/silent.log"; then echo "FAILED: silent run made an engine"; fail=1; else
  echo "ok: silent run"; fi
[ -f "$work/home/Documents/VESKO/DRVT/gfx_settings.ini" ]
check "settings saved" 0 $?

# A second instance while the first runs (until SIGTERM; the test's time limit guards both). The
# second starts on the first's line of its first frame (it holds the mutex by then), read from its
# output as it is written (through a pipe, into the log too); SIGTERM follows the second's end.
mkfifo "$work/first.pipe"
"$orv7" 2>"$work/first.pipe" &
first=$!
echo none >"$work/second.rc"
tee "$work/first.log" <"$work/first.pipe" | {
  if grep -qF -m1 "[d3d9] first frame presented"; then
    "$orv7" </dev/null 2>"$work/second.log"
    echo $? >"$work/second.rc"
  fi
  kill -TERM "$first"
  cat >/dev/null
}
check "second instance exits 1" 1 "$(cat "$work/second.rc")"
has "second instance saw the mutex" "$work/second.log" "is held by another process"
wait "$first"
check "first instance exits 0 on SIGTERM" 0 $?
has "SIGTERM closes the window" "$work/first.log" "signal 15: closing the window (WM_CLOSE)"

# The engine start fails: the box, then exit 0.
ORV_D3D_FAIL_CREATE_DEVICE=1 "$orv7" 2>"$work/engine.log"
check "engine failure exits 0" 0 $?
has "engine failure box" "$work/engine.log" '[win32] message box "ERROR": Failed to create Direct3D Device or initialize Steam'

# The platform does not start: exit 1, no box.
ORV_STEAM_INIT_FAIL=1 "$orv7" 2>"$work/steam.log"
check "platform failure exits 1" 1 $?
if grep -q "message box" "$work/steam.log"; then echo "FAILED: platform failure showed a box"; fail=1; else echo "ok: no box"; fi

exit $fail
