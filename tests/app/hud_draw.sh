#!/usr/bin/env bash
# Reads the call-log flight (call_log_flight.sh: campaign mission 1 of the demo data in the real
# orv7, headless, on the simulated clock, with the Direct3D 9 stand-in's call log in a file) for the HUD's draws from the log:
#  - from the first frame the HUD draws until the window closes, every presented frame holds
#    the "HUD" event group, and the group holds the draws of the demo layout (its three
#    five-point line frames: the flight-path marker, the speed and the altitude frames) and,
#    once the demo mission is cleared (the pad script fires a missile at mission frame 60, which
#    destroys the enemy fighter, and the mission script clears the mission on that), the clear
#    message's frame as a fourth, which stays; the run shows the clear message;
#  - no copy (StretchRect) lands on the frame after its HUD group: the scene's colour goes under
#    the 2D layer, not over it;
#  - every such frame also draws the radar's square into its UI render target (one "UI Target"
#    group), which the HUD group then composites;
#  - the HUD draws for at least 300 frames of the run;
#  - the enemy fighter's model (model 2 of the model set, imported from assets/enemy.obj: one
#    submesh, a strip of 336 vertices and 1099 triangles) is drawn in at least 250 frames, once a
#    frame while it flies (until the missile destroys it), and the player's aircraft (its hull and
#    canopy submeshes, 296 and 84 vertices) in as many.
#   hud_draw.sh <call-log flight folder>
set -u
. "$(dirname "$0")/logged_flight.sh"
call_log_flight "$1"
# Per presented frame: whether it held a HUD group, and the layout's line frames inside it (the
# group may enclose other events; depth counts them).
awk '
  /^Present/ { print frame, groups, frames, late, targets; frame++; groups = 0; frames = 0; depth = 0; late = 0; targets = 0; next }
  /^StretchRect/ { if (groups > 0) late++; next }
  /^D3DPERF_BeginEvent .* UI Target$/ { if (depth == 0) targets++ }
  /^D3DPERF_BeginEvent/ { if (depth > 0) depth++; else if ($NF == "HUD") { depth = 1; groups++ } next }
  /^D3DPERF_EndEvent/ { if (depth > 0) depth--; next }
  depth > 0 && $0 == "DrawPrimitiveUP 3 4 12" { frames++ }
' "$work/calls.log" >"$work/frames.txt"
first=$(awk '$2 > 0 { print $1; exit }' "$work/frames.txt")
if [ -z "$first" ]; then
  echo "FAILED: no frame holds the HUD group"; grep -a "HUD\|UI" "$work/run.log" | head; exit 1
fi
drawn=$(awk -v f="$first" '$1 >= f' "$work/frames.txt" | wc -l)
# A frame is bad without one HUD group, with a copy after it, with other than the three layout
# frames before the clear message shows and the three and the message's frame after it, or
# without one UI render target group.
badframes() {
  awk -v f="$first" '$1 >= f { if ($3 == 4) cleared = 1; if ($2 != 1 || $4 != 0 || $3 != (cleared ? 4 : 3) || $5 != 1) print }' "$work/frames.txt"
}
bad=$(badframes | wc -l)
shown=$(awk -v f="$first" '$1 >= f && $3 == 4' "$work/frames.txt" | wc -l)
if [ "$bad" -eq 0 ] && [ "$drawn" -ge 300 ]; then
  echo "ok: the HUD draws its layout and the radar's square every frame from frame $first ($drawn frames)"
else
  echo "FAILED: HUD frames from $first: $drawn, of them $bad without one HUD group holding the three layout frames (and the clear message's once it shows), with a copy after it or without the radar's render target"
  badframes | head; fail=1
fi
if [ "$shown" -gt 0 ]; then
  echo "ok: the cleared mission's message shows ($shown frames)"
else
  echo "FAILED: the demo mission's clear message never shows"; fail=1
fi
boxes=$(grep -ac '^DrawIndexedPrimitive 5 0 0 336 0 1099$' "$work/calls.log")
if [ "$boxes" -ge 250 ]; then
  echo "ok: the fighter's model draws ($boxes draws)"
else
  echo "FAILED: the fighter's model draws $boxes times"; fail=1
fi
hull=$(grep -ac '^DrawIndexedPrimitive 5 0 0 296 0 ' "$work/calls.log")
canopy=$(grep -ac '^DrawIndexedPrimitive 5 0 0 84 ' "$work/calls.log")
if [ "$hull" -ge 250 ] && [ "$canopy" -ge 250 ]; then
  echo "ok: the player's aircraft draws ($hull hull and $canopy canopy draws)"
else
  echo "FAILED: the player's aircraft draws $hull hull and $canopy canopy times"; fail=1
fi
exit $fail
