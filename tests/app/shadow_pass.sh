#!/usr/bin/env bash
# Reads the call-log flight (call_log_flight.sh: campaign mission 1 of the demo data in the real
# orv7, headless, on the simulated clock, with the Direct3D 9 stand-in's call log in a file) for the shadow splits from the log.
# From the mission's first frame that draws a split (the first that also draws the HUD: the
# title's background cinema draws its scene with its shadows too, and once it has ended the menus
# draw none) until the window closes, every presented frame:
#  - draws two splits, each into its own 1024-square of the depth atlas (viewport y 0, then
#    1024), cleared to depth 1 alone, inside a "COrv7ShadowMap::Exec" event that sets the split
#    states (less-equal depth test, depth writes, no culling, no colour writes, the split's
#    depth and slope-scale biases);
#  - restores the scene's states after each split (greater-equal, clockwise culling, colour
#    writes, no biases) before the next split or the scene;
#  - hands the scene its shadow constants (vertex registers 197, 201, 205, 209, four each) and
#    binds the atlas to sampler 13 with border addressing and a white border.
# The shadows run for at least 300 frames of the run.
#   shadow_pass.sh <call-log flight folder>
set -u
. "$(dirname "$0")/logged_flight.sh"
call_log_flight "$1"
# Per presented frame: frame, splits drawn, splits whose clear, viewport and states were right,
# splits restored, shadow constant registers set, sampler 13 bound with border addressing, the
# HUD group drawn.
awk '
  function reset_frame() { splits = 0; good = 0; restored = 0; regs = 0; r197 = r201 = r205 = r209 = 0; sampler = 0; hud = 0
    in_split = 0; pending = 0; viewport = ""; cleared = 0 }
  function close_split() {
    if (pending) { if (z7 && cw && cf && b0 && s0) restored++; pending = 0 }
  }
  BEGIN { reset_frame() }
  /^Present/ {
    close_split()
    regs = r197 && r201 && r205 && r209
    print frame, splits, good, restored, regs, sampler, hud
    frame++; reset_frame(); next
  }
  /^SetViewport / { close_split(); viewport = $2 " " $3 " " $4 " " $5; cleared = 0; next }
  /^Clear flags=2 / { cleared = ($0 ~ / z=1 /); next }
  /^D3DPERF_BeginEvent/ && $NF == "HUD" { hud = 1 }
  /^D3DPERF_BeginEvent/ && $NF == "COrv7ShadowMap::Exec" {
    in_split = 1; zf = zw = cull = cwr = bias = slope = 0
    want = "0 " (1024 * splits) " 1024 1024"
    okclear = cleared && viewport == want; next
  }
  in_split && /^SetRenderState 23 0x00000004/ { zf = 1 }
  in_split && /^SetRenderState 14 0x00000001/ { zw = 1 }
  in_split && /^SetRenderState 22 0x00000001/ { cull = 1 }
  in_split && /^SetRenderState 168 0x00000000/ { cwr = 1 }
  in_split && /^SetRenderState 195 / && $3 != "0x00000000" { bias = 1 }
  in_split && /^SetRenderState 175 / && $3 != "0x00000000" { slope = 1 }
  in_split && /^D3DPERF_EndEvent/ {
    in_split = 0
    if (okclear && zf && zw && cull && cwr && bias && slope) good++
    splits++; pending = 1; z7 = cw = cf = b0 = s0 = 0; next
  }
  pending && /^SetRenderState 23 0x00000007/ { z7 = 1 }
  pending && /^SetRenderState 22 0x00000002/ { cw = 1 }
  pending && /^SetRenderState 168 0x0000000F/ { cf = 1 }
  pending && /^SetRenderState 195 0x00000000/ { b0 = 1 }
  pending && /^SetRenderState 175 0x00000000/ { s0 = 1 }
  pending && /^SetDepthStencilSurface autodepth/ { close_split() }
  /^SetVertexShaderConstantF 197 4$/ { r197 = 1 }
  /^SetVertexShaderConstantF 201 4$/ { r201 = 1 }
  /^SetVertexShaderConstantF 205 4$/ { r205 = 1 }
  /^SetVertexShaderConstantF 209 4$/ { r209 = 1 }
  /^SetTexture 13 texture$/ { tex13 = 1; addr = 0; border = 0; next }
  tex13 && /^SetSamplerState 13 1 0x00000004$/ { addr = 1 }
  tex13 && /^SetSamplerState 13 4 0xFFFFFFFF$/ { border = 1 }
  tex13 && addr && border { sampler = 1; tex13 = 0 }
' "$work/calls.log" >"$work/frames.txt"
first=$(awk '$2 > 0 && $7 == 1 { print $1; exit }' "$work/frames.txt")
if [ -z "$first" ]; then
  echo "FAILED: no frame of the mission draws a shadow split"; tail -5 "$work/frames.txt"; exit 1
fi
# The frame that closes the window may stop short of its splits.
last=$(awk 'END { print $1 - 1 }' "$work/frames.txt")
drawn=$(awk -v f="$first" -v l="$last" '$1 >= f && $1 <= l' "$work/frames.txt" | wc -l)
bad=$(awk -v f="$first" -v l="$last" '$1 >= f && $1 <= l && ($2 != 2 || $3 != 2 || $4 != 2 || $5 != 1 || $6 != 1)' \
  "$work/frames.txt" | wc -l)
if [ "$bad" -eq 0 ] && [ "$drawn" -ge 300 ]; then
  echo "ok: every frame from frame $first draws two shadow splits with their states, restores the scene's and sets the shadow constants ($drawn frames)"
else
  echo "FAILED: frames from $first: $drawn, of them $bad without two whole splits, their restores, the constants and the sampler"
  echo "(frame, splits, splits with their clear and states, restores, registers, sampler, HUD)"
  awk -v f="$first" -v l="$last" '$1 >= f && $1 <= l && ($2 != 2 || $3 != 2 || $4 != 2 || $5 != 1 || $6 != 1)' \
    "$work/frames.txt" | head; fail=1
fi
exit $fail
