#!/usr/bin/env bash
# Runs the real orv7 headless with pads and a joystick given through the environment and
# checks that the drivers were polled frame after frame and that the input reached the
# controller manager (pad activity makes the pad the active device class).
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/orv7-input-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_D3D_UNPACED=1
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL
fail=0
frames=20
ORV_SIM_FRAMES=$frames ORV_XINPUT_PADS="1:0x1000;3" ORV_DINPUT_JOYSTICKS="Desk Stick:0x00021234:0x1" \
  ORV_WMI_DEVICE_IDS="HID\\VID_5A1B&PID_0C2D&IG_00\\1" "$orv7" 2>"$work/run.log"
rc=$?
if [ "$rc" != 0 ]; then echo "FAILED: exit code $rc"; fail=1; else echo "ok: exit 0"; fi
if grep -qF "CControllerManagerX360: active device class 0" "$work/run.log"; then
  echo "ok: the held pad button reached the controller manager"
else
  echo "FAILED: no pad activity in the controller manager"; fail=1
fi
for pad in 1 3; do
  reads=$(sed -n "s/^\[xinput\] pad $pad: \([0-9]*\) states read.*/\1/p" "$work/run.log")
  # Polled every active frame; the window is inactive for a frame or two around device resets.
  if [ -n "$reads" ] && [ "$reads" -ge $((frames / 2)) ]; then
    echo "ok: pad $pad polled ($reads reads in $frames frames)"
  else
    echo "FAILED: pad $pad polled ${reads:-0} times in $frames frames"; fail=1
  fi
done
if grep -qE '^\[dinput\] joystick "Desk Stick": [1-9][0-9]* states read' "$work/run.log"; then
  echo "ok: joystick polled"
else
  echo "FAILED: joystick not polled"; fail=1
fi
[ "$fail" = 0 ] || cat "$work/run.log"

# A timed pad script on the window's frames (no mission runs here): pad 0 is plugged at rest,
# holds A from frame 5 and lets go at frame 10; the third entry comes out of frame order and is
# skipped; the last one's frame never comes.
ORV_SIM_FRAMES=$frames ORV_XINPUT_SCRIPT_CLOCK=window ORV_XINPUT_SCRIPT="5@0:0x1000;10@0:0:0,0;8@0:0x2000;1000@0:0x1000" "$orv7" \
  2>"$work/script.log"
rc=$?
if [ "$rc" != 0 ]; then echo "FAILED: script run exit code $rc"; fail=1; else echo "ok: script run exit 0"; fi
for text in "CControllerManagerX360: active device class 0" '[xinput] script entry 3 "8@0:0x2000" skipped' \
  "[xinput] script: 2 of 3 steps played"; do
  if grep -qF -- "$text" "$work/script.log"; then echo "ok: $text"; else echo "FAILED: no \"$text\""; fail=1; fi
done
[ "$fail" = 0 ] || cat "$work/script.log"
exit $fail
