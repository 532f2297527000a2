#!/usr/bin/env bash
# A long headless run keeps its memory flat: the real orv7, unpaced on the simulated clock, for
# 2,000,000 frames on the title screen and as many in campaign mission 1 (the first fight, the pad
# at rest: the enemy fighter wins, and the mission stays at its game over), in copies of the data folder with HOME and the
# runtime folder in a temporary folder. Every 100,000 frames the window reports the resident
# memory; each report after the first stays within 5% of the first.
#   soak.sh <orv7> <data folder> [frames]
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
frames=${3:-2000000}
mark=100000
work=$(mktemp -d /tmp/orv7-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data" || exit 1
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_SCRIPT_CLOCK ORV_XINPUT_PADS
unset ORV_UI_SCRIPT ORV_SIM_CLOSE_AT ORV_SIM_HOLD
fail=0

# soak <name> <reached> [settings...]: runs the frames, keeps the window's marks and the mode
# lines, and checks the run, the line that shows it reached its screen, and the memory.
soak() {
  local name=$1 reached=$2 log=$work/$1.log rc
  shift 2
  env "$@" ORV_SIM_FRAMES="$frames" ORV_SIM_FRAME_MARKS=$mark "$orv7" 2>&1 >/dev/null |
    grep -aE '^\[win32\] (frame [0-9]+ pumped|process exit)|entered mode' >"$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" != 0 ]; then echo "FAILED: $name run exits $rc"; tail -5 "$log"; fail=1; return; fi
  if ! grep -qF -- "$reached" "$log"; then echo "FAILED: $name run never shows $reached"; fail=1; return; fi
  awk -v name="$name" -v frames="$frames" '
    /^\[win32\] frame [0-9]+ pumped, resident [0-9]+ kB$/ {
      f = $3 + 0; kb = $6 + 0
      if (first == 0) { first = kb; firstf = f }
      if (kb > most) { most = kb; mostf = f }
      last = f
    }
    END {
      if (first == 0 || last != frames) { printf "FAILED: %s run: no marks up to frame %d (last %d)\n", name, frames, last; exit 1 }
      printf "%s: resident %d kB at frame %d, at most %d kB (frame %d), %.2f%% more\n", name, first, firstf, most, mostf,
             100.0 * (most - first) / first
      if (most * 100 > first * 105) { printf "FAILED: %s run: resident memory grows by more than 5%%\n", name; exit 1 }
      printf "ok: %s run keeps its memory within 5%%\n", name
    }' "$log" || fail=1
}

soak title 'entered mode "MainMenuStart"'
soak fight 'entered mode "CampaignGame"' ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2"
exit $fail
