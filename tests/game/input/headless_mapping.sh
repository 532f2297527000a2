#!/usr/bin/env bash
# Runs the real orv7 headless with pad 0 holding A: outside missions the menu rules map it
# onto virtual controller 0 (A is button 0x20 there); then Enter held through the win32
# stand-in reaches virtual controller 4.
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-mapping-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO/DRVT" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset ORV_D3D_UNPACED ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_UI_SCRIPT
ORV_XINPUT_PADS="0:0x1000" ORV_SIM_FRAMES=60 "$orv7" 2>"$work/pad.log"
rc=$?
if [ $rc != 0 ]; then echo "FAILED: exit code $rc"; cat "$work/pad.log"; exit 1; fi
if ! grep -qF "virtual controller 0 buttons 0x20" "$work/pad.log"; then
  echo "FAILED: pad A did not reach bit 0x20 of virtual controller 0"; cat "$work/pad.log"; exit 1
fi
if grep -qE "virtual controller (1|2|3|5) buttons" "$work/pad.log"; then
  echo "FAILED: another virtual controller saw buttons"; cat "$work/pad.log"; exit 1
fi
echo "ok: pad A on virtual controller 0"
# The demo's pattern blob loads in the Init mode; outside missions nothing plays.
if ! grep -qF "COrv7VibrationManager: 2 curve sets and 4 patterns loaded" "$work/pad.log"; then
  echo "FAILED: the demo vibration patterns did not load"; cat "$work/pad.log"; exit 1
fi
if ! grep -qE "^\[xinput\] pad 0: .* 0 above zero" "$work/pad.log"; then
  echo "FAILED: pad 0 got a running motor outside a mission"; grep xinput "$work/pad.log"; exit 1
fi
echo "ok: vibration patterns loaded, no motor ran"
# Enter held in the win32 stand-in: the default menu keys bind it to 0x20 (and 0x100).
ORV_WIN32_KEYS=0x0D ORV_SIM_FRAMES=60 "$orv7" 2>"$work/key.log"
rc=$?
if [ $rc != 0 ]; then echo "FAILED: exit code $rc"; cat "$work/key.log"; exit 1; fi
if ! grep -qF "virtual controller 4 buttons 0x120" "$work/key.log"; then
  echo "FAILED: Enter did not reach bits 0x120 of virtual controller 4"; cat "$work/key.log"; exit 1
fi
echo "ok: Enter on virtual controller 4"
