#!/usr/bin/env bash
# Runs the real orv7 headless with a device loss injected through the environment: frames stop
# being presented, the device is reset, rendering resumes, and the run ends normally.
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/orv7-device-loss-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_D3D_UNPACED=1
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL
fail=0
has() {  # name, text
  if grep -qF -- "$2" "$work/run.log"; then echo "ok: $1"; else echo "FAILED: $1 (no \"$2\")"; fail=1; fi
}
ORV_SIM_FRAMES=30 ORV_D3D_LOSE_DEVICE=5:3 timeout 60 "$orv7" 2>"$work/run.log"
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
[ "$fail" = 0 ] || cat "$work/run.log"
exit $fail
