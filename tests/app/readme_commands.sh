#!/usr/bin/env bash
# The README's commands, tried as a new user would: every command of the README that runs the game
# ("... ./orv.sh run", in a code block or inline) runs the real orv7 as orv.sh run does (in a copy
# of the data folder, 300 frames unless the command closes on a line), each with a home and a
# runtime folder of its own, and its log shows the line the README promises for it, in order. A
# command this script knows no promise for fails: a new command comes with its check. The mission
# runs the README closes 20000 frames after the mission's start close here after 1200: the lines
# promised come within its first 20 s.
# The title's frame is read by its features (title_frame_pixels.py: the press-start movie's field,
# band and prompt bar).
#   readme_commands.sh <orv7> <data folder> <README.md>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
readme=$3
work=$(mktemp -d /tmp/orv7-readme-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
unset ORV_UI_SCRIPT ORV_XINPUT_SCRIPT ORV_XINPUT_PADS ORV_SIM_CLOCK ORV_SIM_FRAMES ORV_SIM_CLOSE_AT ORV_D3D_UNPACED \
  ORV_D3D_FRAMES ORV_D3D_FRAMES_DIR ORV_D3D_REFERENCE_FROM ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL

# The promises: a text of the command (fixed), then the lines its log must show in this order
# (extended patterns), separated by tabs.
promises=$(cat <<'EOF'
ORV_UI_SCRIPT=100000=0,101000=1,2000/5=2 ORV_XINPUT_PADS=0 ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 ORV_SIM_CLOSE_AT='entered mode "CampaignGame"+20000'	entered mode "CampaignGame"	^flight: frame 60 t 1\.00 s pos 0\.00 3000\.00 [0-9.]+ alt 3000\.00 m speed 599\.[0-9]+ km/h pitch 0\.00 roll 0\.00 heading 0\.00$	closing the window
ORV_XINPUT_SCRIPT="movie 101000 loaded+30@0:0x10;	movie 2100 loaded	entered mode "CampaignGame"	^flight: frame 60 t 1\.00 s pos 0\.00 3000\.00 [0-9.]+ alt 3000\.00 m speed 599\.[0-9]+ km/h pitch 0\.00 roll 0\.00 heading 0\.00$
ORV_UI_SCRIPT=100000=0,101000=1,2000/5=2 ORV_XINPUT_SCRIPT="60@0:0x2000;70@0:0" ORV_SIM_CLOCK=60	^event: frame [0-9]+ appeared obj 1 aircraft unit 1 side	^event: frame [0-9]+ fired type [0-9]+ class [0-9]+ by obj 0 at obj 1$	^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$	^event: frame [0-9]+ mission cleared$
6000!6014+6000!6001:3	movie 6000 sends message 6014$	entered mode "ReplayGame"	^event: frame [0-9]+ replay playback started$	^replay: frame [0-9]+ played t 	^event: frame [0-9]+ replay playback finished$
ORV_D3D_FRAMES='movie 101000 loaded+240'	movie 101000 loaded	^\[d3d9\] frame [0-9]+ written to .*/frame_[0-9]+\.png$
ORV_D3D_FRAMES='entered mode "CampaignGame"+600'	entered mode "CampaignGame"	^flight: frame 480 	^\[d3d9\] reference rasterizer draws from frame	^\[d3d9\] frame [0-9]+ written to .*/frame_[0-9]+\.png$
ORV_UI_SCRIPT=100000=0,101000=1,2000/5=4,3000/5=1	entered mode "AircraftViewer"	entered mode "MainMenuReturn"	closing the window
ORV_UI_SCRIPT=100000=0,101000=1,2000/5=2 ORV_SIM_CLOSE_AT='entered mode "CampaignGame"+300'	entered mode "LoadingCampaignGame"	entered mode "CampaignGame"	closing the window
ORV_UI_SCRIPT=100000=0,101000=1,2000/5=5,7000/5=2 ORV_DIALOG_SCRIPT=203=1,222=1	entered mode "FreeMissionEntryPoint"	dialog 222 answered 1	entered mode "InterruptShiftDLCLoadError"	entered mode "MainMenuReturn"	closing the window
EOF
)

# The commands: lines of the code blocks and inline code spans that end in "./orv.sh run".
awk '/^```/ { block = !block; next }
  block && /\.\/orv\.sh run$/ { print; next }
  !block { line = $0; while (match(line, /`[^`]*\.\/orv\.sh run`/)) { print substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH) } }' \
  "$readme" >"$work/commands.txt"
n=$(wc -l <"$work/commands.txt")
if [ "$n" -lt 9 ]; then echo "FAILED: only $n commands found in $readme"; fail=1; fi

k=0
while IFS= read -r command; do
  k=$((k + 1))
  promise=
  while IFS= read -r p; do
    key=${p%%	*}
    case "$command" in *"$key"*) promise=$p; break ;; esac
  done <<<"$promises"
  short=$(printf '%.90s' "$command")
  if [ -z "$promise" ]; then echo "FAILED: no check known for the README's command $k ($short...)"; fail=1; continue; fi
  dir=$work/run-$k
  mkdir -p "$dir/home/Documents/VESKO" "$dir/run" "$dir/data" "$dir/frames"
  cp -r "$data"/. "$dir/data"/
  # As orv.sh run: in the data folder, 300 frames unless the command closes on a line; the frames
  # folder of the run's own.
  settings=${command%./orv.sh run}
  settings=${settings//\/tmp\/frames/$dir/frames}
  settings=${settings//\"CampaignGame\"+20000/\"CampaignGame\"+1200}
  (cd "$dir/data" && export HOME=$dir/home XDG_RUNTIME_DIR=$dir/run &&
    eval "export $settings" && { [ -n "${ORV_SIM_CLOSE_AT:-}" ] || export ORV_SIM_FRAMES=${ORV_SIM_FRAMES:-300}; } &&
    exec "$orv7" >/dev/null 2>"$dir/run.log")
  rc=$?
  at=0 missing=
  IFS='	' read -r -a lines <<<"$promise"
  for pattern in "${lines[@]:1}"; do
    line=$(tail -n +$((at + 1)) "$dir/run.log" | grep -naE -m1 -- "$pattern" | cut -d: -f1)
    if [ -z "$line" ]; then missing=$pattern; break; fi
    at=$((at + line))
  done
  if [ "$rc" = 0 ] && [ -z "$missing" ]; then
    echo "ok: command $k ($short...) exits 0 and shows its lines"
  else
    echo "FAILED: command $k ($short...): exit $rc${missing:+, no /$missing/ after line $at}"
    grep -aE '^(event|CModeManager|\[win32\]|\[d3d9\] frame)' "$dir/run.log" | awk '!seen[$0]++' | tail -15
    fail=1
  fi
  case "$promise" in *'\[d3d9\] frame'*)
    frame=$(sed -n 's/^\[d3d9\] frame [0-9]* written to //p' "$dir/run.log" | head -1)
    if [ -n "$frame" ] && [ -s "$frame" ]; then echo "ok: command $k wrote $(basename "$frame")"
    else echo "FAILED: command $k wrote no frame file"; fail=1; fi
    # The title's frame shows what the README says of it: the press-start movie.
    case "$command" in *"movie 101000 loaded"*)
      [ -s "$frame" ] && python3 "$(dirname "$0")/title_frame_pixels.py" "$frame" || fail=1 ;;
    esac ;;
  esac
  rm -rf "$dir/data"
done <"$work/commands.txt"
exit $fail
