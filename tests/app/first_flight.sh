#!/usr/bin/env bash
# Flies campaign mission 1 of the demo data in the real orv7, headless, on a simulated clock
# (ORV_SIM_CLOCK=60: every frame is 1/60 s of game time) without pacing, in a copy of the data
# folder with HOME and the runtime folder in a temporary folder:
#  - two runs with a centred pad give the same per-second "flight:" lines, bit for bit, for every
#    mission frame both reached (loading takes a wall-clock-dependent number of frames, so the
#    mission starts at a different process frame in each run: each run flies until its log shows
#    the mission time it needs and is then ended with SIGINT);
#  - a run of three times the mission time gives the same lines again;
#  - with the stick centred the plane holds 3000 m within 0.01 m and 599 km/h within 0.1 km/h
#    for 60 s of game time;
#  - a full right roll for 2 s turns the plane off its heading;
#  - two runs with the same pad script (keyed to mission frames, so loading does not shift it)
#    give the same flight lines, bit for bit, and the script's inputs show in them;
#  - a run whose every frame is 1 s of game clock (a stalled machine) stays finite and bounded;
#  - a run without a frame limit ends on SIGINT with exit 0;
#  - the audio kit stand-in's report shows the player set's engine loop started.
# The mission's enemy fighter shoots an idle player plane down: every run but the stalled one
# presses the weapon button at mission frame 60 ($shot), and the missile destroys the fighter
# before it is within range; the pad is centred otherwise.
#   first_flight.sh <orv7> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-flight-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1
export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2"
unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_SCRIPT_CLOCK ORV_XINPUT_PADS
fail=0
shot="60@0:0x2000;70@0:0"
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
# The flight lines of a log, once each (the debugger output may reach standard error twice).
lines() { grep -a '^flight: ' "$1" | awk '!seen[$0]++'; }
# name, log a, log b, least common lines: the lines of the mission frames both logs reached
# are the same.
same_lines() {
  local a b n
  a=$(lines "$2" | awk '{print $3}' | sort -n)
  b=$(lines "$3" | awk '{print $3}' | sort -n)
  n=$(comm -12 <(echo "$a" | sort) <(echo "$b" | sort) | wc -l)
  if [ "$n" -lt "$4" ]; then echo "FAILED: $1 (only $n common frames)"; fail=1; return; fi
  if diff <(lines "$2" | awk 'NR==FNR{f[$3]=1;next} f[$3]' <(lines "$3") -) \
          <(lines "$3" | awk 'NR==FNR{f[$3]=1;next} f[$3]' <(lines "$2") -) >"$work/diff.txt"; then
    echo "ok: $1 ($n lines)"
  else
    echo "FAILED: $1"; cat "$work/diff.txt"; fail=1
  fi
}
# The field after a word on the line of mission time T s (empty when there is none).
field() {  # log, time, word
  lines "$1" | awk -v t="$2" -v w="$3" '$5 == t { for (i = 1; i < NF; ++i) if ($i == w) { print $(i + 1); exit } }'
}

# fly <log> time <seconds> [settings...]: runs orv7 without a frame limit, with a window frame
# mark every 100 frames; its window closes the frame after the flight line of that many seconds
# of mission time (ORV_SIM_CLOSE_AT, docs/headless.md), however many frames loading took; a run
# that never flies that far is ended by the test's time limit. Answers its exit code.
fly() {
  local log=$1 value=$3
  shift 3
  env ORV_SIM_CLOSE_AT=" t $value.00 s " "$@" ORV_SIM_FRAMES=0 ORV_SIM_FRAME_MARKS=100 "$orv7" >/dev/null 2>"$log"
}
fly "$work/a.log" time 62 ORV_XINPUT_SCRIPT="$shot"
check "first run exits 0" 0 $?
# The audio kit stand-in's report: the player set's engine loop started from the aircraft's bank.
if grep -aE '^\[audiokit\] cues started: [0-9]+, looping cues started: [0-9]+ \(.*\bJET_REAR\b' "$work/a.log" >/dev/null; then
  echo "ok: the player set's engine loop started ($(grep -a '^\[audiokit\]' "$work/a.log" | tail -1))"
else
  echo "FAILED: no engine loop in the audio kit's report"; grep -a '^\[audiokit\]' "$work/a.log"; fail=1
fi
fly "$work/b.log" time 62 ORV_XINPUT_SCRIPT="$shot"
check "second run exits 0" 0 $?
same_lines "two runs fly the same lines" "$work/a.log" "$work/b.log" 61
fly "$work/c.log" time 182 ORV_XINPUT_SCRIPT="$shot"
check "run of three times the mission time exits 0" 0 $?
same_lines "the longer run flies the same lines" "$work/a.log" "$work/c.log" 61

# Stick centred: altitude and speed at 60 s of game time.
alt=$(field "$work/a.log" 60.00 alt)
speed=$(field "$work/a.log" 60.00 speed)
if [ -n "$alt" ] && awk -v a="$alt" -v s="$speed" 'BEGIN { d = a - 3000; e = s - 599; exit !(d <= 0.01 && d >= -0.01 && e <= 0.1 && e >= -0.1) }'; then
  echo "ok: stick centred holds 3000 m and 599 km/h for 60 s (alt $alt m, speed $speed km/h)"
else
  echo "FAILED: stick centred (alt '$alt' m, speed '$speed' km/h at 60 s)"; lines "$work/a.log" | head -70; fail=1
fi

# Full right roll for 2 s from mission frame 3000, then the stick centred again.
fly "$work/roll.log" time 92 ORV_XINPUT_SCRIPT="$shot;3000@0:0:32767,0;3120@0:0:0,0"
check "roll run exits 0" 0 $?
first=$(lines "$work/roll.log" | head -1 | awk '{print $NF}')
last=$(lines "$work/roll.log" | tail -1 | awk '{print $NF}')
rolled=$(lines "$work/roll.log" | awk '$20 != "0.00"' | wc -l)
if [ "$first" = "0.00" ] && [ "$rolled" -gt 0 ] &&
   awk -v h="$last" 'BEGIN { d = h > 180 ? 360 - h : h; exit !(d > 10) }'; then
  echo "ok: a full roll for 2 s turns the plane (heading 0.00 to $last)"
else
  echo "FAILED: roll (first heading '$first', last '$last', $rolled lines rolled)"; lines "$work/roll.log"; fail=1
fi

# A pad script of rolls, a pull and throttle changes, flown twice: the same lines bit for bit.
script="$shot;600@0:0:32767,0;660@0:0:0,0;900@0:0:0,-20000:0,255;1020@0:0:-32767,0;1080@0:0:0,0:255,0;1500@0:0:0,0"
fly "$work/s1.log" time 62 ORV_XINPUT_SCRIPT="$script"
check "first scripted run exits 0" 0 $?
fly "$work/s2.log" time 62 ORV_XINPUT_SCRIPT="$script"
check "second scripted run exits 0" 0 $?
same_lines "two scripted runs fly the same lines" "$work/s1.log" "$work/s2.log" 61
moved=$(lines "$work/s1.log" | awk '$5 > 10 && $5 <= 60 && ($18 != "0.00" || $20 != "0.00")' | wc -l)
if [ "$moved" -gt 0 ] && ! diff -q <(lines "$work/a.log" | head -60) <(lines "$work/s1.log" | head -60) >/dev/null; then
  echo "ok: the script's inputs show in the flight ($moved lines off level)"
else
  echo "FAILED: the script's inputs do not show ($moved lines off level)"; lines "$work/s1.log" | head -60; fail=1
fi

# A stalled machine: every frame is 1 s of game clock; the flight stays finite and bounded (the
# game steps at most 0.1 s a frame), through a 2-frame roll, for 30 s of mission time.
fly "$work/slow.log" time 30 ORV_SIM_CLOCK=1 ORV_XINPUT_SCRIPT="20@0:0:32767,0;22@0:0:0,0;60@0:0:0,-32767;70@0:0:0,0"
check "1-second-frame run exits 0" 0 $?
nslow=$(lines "$work/slow.log" | wc -l)
bad=$(lines "$work/slow.log" | awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /nan|inf/) { print; next } }
  $12 + 0 < 0 || $12 + 0 > 20000 || $15 + 0 > 2500 || $15 + 0 < 0' | wc -l)
if [ "$nslow" -ge 10 ] && [ "$bad" -eq 0 ]; then
  echo "ok: 1-second frames stay finite and bounded ($nslow lines, last: $(lines "$work/slow.log" | tail -1))"
else
  echo "FAILED: 1-second frames ($nslow lines, $bad out of bounds)"; lines "$work/slow.log" | head -40; fail=1
fi

# No frame limit: SIGINT ends the flight with exit 0. The signal follows the run's first flight
# line, read from its output as it is written (through a pipe, into the log too), whenever that
# comes; a run that never flies is ended by the test's time limit.
mkfifo "$work/int.pipe"
ORV_XINPUT_SCRIPT="$shot" ORV_SIM_FRAMES=0 "$orv7" >/dev/null 2>"$work/int.pipe" &
pid=$!
tee "$work/int.log" <"$work/int.pipe" | { grep -qa -m1 '^flight: ' && kill -INT "$pid"; cat >/dev/null; }
wait "$pid"
check "SIGINT ends the flight with exit 0" 0 $?
pid=
grep -qa '^flight: ' "$work/int.log"
check "the interrupted run flew" 0 $?

exit $fail
