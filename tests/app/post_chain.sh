#!/usr/bin/env bash
# Reads the call-log flight (call_log_flight.sh: campaign mission 1 of the demo data in the real
# orv7, headless, on the simulated clock, with the Direct3D 9 stand-in's call log in a file) for the post-process chain from the log:
#  - from the mission's first frame that replays a "PostProcess" buffer (the first that also draws
#    the HUD: the title's background cinema composes its scene too, and once it has ended the
#    menus compose none) until the window closes, every
#    presented frame replays one "PostProcess" and one "FinalScene" buffer, the first before the
#    second, and the composed scene comes before the frame's "HUD" group (under the 2D layer);
#  - the chain runs for at least 300 frames of the run.
#   post_chain.sh <call-log flight folder>
set -u
. "$(dirname "$0")/logged_flight.sh"
call_log_flight "$1"
# Per presented frame: its "PostProcess" and "FinalScene" replays and whether they came in order.
awk '
  /^Present/ { print frame, post, final, bad, hud; frame++; post = 0; final = 0; bad = 0; hud = 0; next }
  /^D3DPERF_BeginEvent/ && $NF == "PostProcess" { post++; if (final) bad = 1; next }
  /^D3DPERF_BeginEvent/ && $NF == "FinalScene" { final++; if (hud) bad = 1; next }
  /^D3DPERF_BeginEvent/ && $NF == "HUD" { hud = 1; next }
' "$work/calls.log" >"$work/frames.txt"
first=$(awk '$2 > 0 && $5 == 1 { print $1; exit }' "$work/frames.txt")
if [ -z "$first" ]; then
  echo "FAILED: no frame of the mission replays a PostProcess buffer"; tail -5 "$work/frames.txt"; exit 1
fi
drawn=$(awk -v f="$first" '$1 >= f' "$work/frames.txt" | wc -l)
bad=$(awk -v f="$first" '$1 >= f && ($2 != 1 || $3 != 1 || $4 != 0)' "$work/frames.txt" | wc -l)
if [ "$bad" -eq 0 ] && [ "$drawn" -ge 300 ]; then
  echo "ok: every frame from frame $first replays one PostProcess and one FinalScene buffer ($drawn frames)"
else
  echo "FAILED: frames from $first: $drawn, of them $bad without one PostProcess and one FinalScene in order before the HUD"
  awk -v f="$first" '$1 >= f && ($2 != 1 || $3 != 1 || $4 != 0)' "$work/frames.txt" | head; fail=1
fi
exit $fail
