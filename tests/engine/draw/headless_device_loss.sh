#!/usr/bin/env bash
# Runs the real orv7 headless: while it runs, the engine's render, geometry and VSync threads
# exist; with a device loss injected through the environment frames stop being presented, the
# device is reset, the dynamic vertex buffer's device buffers are made again, rendering resumes,
# and the run ends normally.
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/orv7-device-loss-XXXXXX)
running=
trap '[ -n "$running" ] && kill "$running" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_D3D_UNPACED=1
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL
fail=0
has() {  # name, text
  if grep -qF -- "$2" "$work/run.log"; then echo "ok: $1"; else echo "FAILED: $1 (no \"$2\")"; fail=1; fi
}
# The engine threads of a running game (system thread names are cut to 15 bytes).
# They are read on the run's line of its first frame (its threads run by then), from its output as
# it is written (through a pipe, into the log too); SIGTERM follows. The test's time-out guards.
mkfifo "$work/threads.pipe"
"$orv7" 2>"$work/threads.pipe" &
running=$!
tee "$work/threads.log" <"$work/threads.pipe" | {
  grep -qF -m1 "[d3d9] first frame presented" && cat /proc/"$running"/task/*/comm >"$work/names" 2>/dev/null
  kill -TERM "$running"
  cat >/dev/null
}
names=$(cat "$work/names" 2>/dev/null)
wait "$running"
code=$?
running=
if [ "$code" = 0 ]; then echo "ok: running game exits 0 on SIGTERM"; else echo "FAILED: running game exit $code"; fail=1; fi
for name in "QX::Draw::Reque" "QX::Draw::Geome" "QX::System::VSy"; do
  if printf '%s\n' "$names" | grep -qxF -- "$name"; then echo "ok: thread $name"; else
    echo "FAILED: no thread $name in: $(printf '%s' "$names" | tr '\n' ' ')"; fail=1; fi
done

ORV_SIM_FRAMES=30 ORV_D3D_LOSE_DEVICE=5:3 "$orv7" 2>"$work/run.log"
code=$?
if [ "$code" = 0 ]; then echo "ok: exit 0"; else echo "FAILED: exit $code"; fail=1; fi
has "device created" "[d3d9] device created"
has "device lost" "[d3d9] device lost after 5 frames"
has "engine saw the loss" "Device lost! -----------------------"
has "resources released" "Releasing resources ***********************"
has "device reset" "Device reset success -----------------------"
has "stand-in reset" "[d3d9] device reset after loss"
# Presents resume: more than the 5 before the loss.
presented=$(sed -n 's/^\[d3d9\] frames presented: \([0-9]*\)$/\1/p' "$work/run.log")
if [ -n "$presented" ] && [ "$presented" -gt 10 ]; then echo "ok: $presented frames presented"; else
  echo "FAILED: frames presented '$presented'"; fail=1; fi
# The dynamic vertex buffer: four device buffers at start and four again after the reset, and
# the current half's two uploaded (discard locks) at every hand-off before a present.
buffers=$(sed -n 's/^\[d3d9\] dynamic buffers created: \([0-9]*\), discard locks: \([0-9]*\)$/\1 \2/p' "$work/run.log")
created=${buffers% *}
locks=${buffers#* }
if [ "$created" = 8 ]; then echo "ok: dynamic buffers made at start and after the reset"; else
  echo "FAILED: dynamic buffers created '$created'"; fail=1; fi
if [ -n "$locks" ] && [ -n "$presented" ] && [ "$locks" -ge $((2 * presented)) ]; then echo "ok: $locks uploads"; else
  echo "FAILED: discard locks '$locks' for $presented frames"; fail=1; fi
[ "$fail" = 0 ] || cat "$work/run.log"
exit $fail
