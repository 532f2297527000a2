#!/usr/bin/env bash
# Plays campaign mission 1 of the demo data as a fight in the real orv7, headless, on the
# simulated clock, with the mix written as a WAV file (ORV_XAUDIO2_WAV) and a line for every
# window frame (ORV_SIM_FRAME_MARKS=1); the pad fires at mission frame 60 and presses Start at
# frame 400 (the pause menu), and the window closes 120 frames after the menu's movie loaded.
# tests/app/sound_mix.py reads the file against the log:
#  - the radio's line 0 is heard within 3 frames of its start (its noise, then its voice), the
#    engine loop sounds in every frame of play;
#  - the radio is heard: in the 2 s from its line 0's start, what it adds to the mix (against a
#    run of a copy whose radio lines are at volume 0) is louder in the voice band than the rest;
#  - in that run (no radio line over them) the missile's launch cue starts within 2 frames of
#    "fired" and the explosion's loudest pass is within 5 frames of "destroyed";
#  - no channel stays at full scale for more than 4 samples; the pause is silent, and its start
#    steps between two samples no further than the half second of play before it;
#  - the kit started the launch, destruction, voice, engine and music cues;
#  - with the options' music volume at 0 (saved by one process, read by the next) the mix is that
#    of a copy without a music sound; in that first process the top menu's cursor and choice
#    sounds follow the pad's presses;
#  - the danger scene's flag turns the music to the danger music;
#  - the lock tone sounds while the seeker holds the enemy and stops with the kill;
#  - the enemy fighter's engine loop sounds while it closes in and is silent after the kill; its
#    immediate stop as the fighter goes steps no further than its play before it (no click);
#  - the enemy's missile launch sounds as a launch (its share above 3 kHz, not the explosion's);
#  - the player shot down: its engine loop sounds while the wreck falls and is silent from 1 s
#    after the wreck leaves play; its stop there steps no further than its play before it;
#  - at full throttle the player set's afterburner loop starts and is heard from the throttle's
#    push on; an aircraft without the afterburner attribute flies the same and never plays it;
#  - a second run writes the same bytes, and a run without the setting writes no file.
#   sound_fight.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup sound "$@"
mix="$(dirname "$0")/sound_mix.py"

# run <name> [settings...]: the fight up to the pause menu's close; answers its exit code. With
# folder=<data folder> before it, the fight of that copy.
run() {
  local name=$1
  shift
  (cd "${folder:-$work/data}" && exec env ORV_D3D_UNPACED=1 ORV_SIM_FRAME_MARKS=1 \
     ORV_XINPUT_SCRIPT="60@0:0x2000;70@0:0;400@0:0x0010;410@0:0" ORV_SIM_CLOSE_AT="movie 6000 loaded+120" \
     "$@" "$orv7" >/dev/null 2>"$work/$name.log")
}
figure() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
within() {  # name, value, from, to
  if [ "$2" != none ] && [ "$3" != none ] && [ "$2" -ge "$3" ] && [ "$2" -le "$4" ]; then echo "ok: $1 ($2 in $3..$4)"
  else echo "FAILED: $1 ($2 not in $3..$4)"; fail=1; fi
}

run a ORV_XAUDIO2_WAV="$work/a.wav"
check "the fight exits 0" 0 $?
has "the mix is written" "$work/a.log" '^\[xaudio2\] mix written to .*a\.wav: 48000 Hz, 2 channels, 800 frames a pass'
has "the player fires" "$work/a.log" '^event: frame 6[0-9] fired type 6 class 1 by obj 0 at obj 1$'
has "the missile destroys the fighter" "$work/a.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
starts=$(grep -a '^\[audiokit\] starts by cue: ' "$work/a.log" | tail -1)
for cue in JET_REAR MISSILE_LAUNCH DESTROY_AIR RADIO_NOISE_ON VOICE_START BGM_DEMO; do
  case " $starts " in *" $cue "[0-9]*) echo "ok: the kit started $cue" ;; *) echo "FAILED: the kit did not start $cue ($starts)"; fail=1 ;; esac
done
python3 "$mix" "$work/a.wav" "$work/a.log" >"$work/a.txt" || { echo "FAILED: the mix does not read"; fail=1; }
cat "$work/a.txt"
r=$(figure "$work/a.txt" radio)
within "the radio's line 0 is heard within 3 frames of its start" "$(figure "$work/a.txt" radio_onset)" "$r" $((r + 3))
within "the engine loop sounds in every frame of play (quietest RMS)" "$(figure "$work/a.txt" quietest_in_play)" 200 32767
within "the pause is silent (loudest RMS)" "$(figure "$work/a.txt" loudest_paused)" 0 0
within "no channel holds full scale for more than 4 samples" "$(figure "$work/a.txt" longest_full_scale)" 0 4
within "the pause steps no further than the play before it" "$(figure "$work/a.txt" largest_step_at_pause)" 0 \
  "$(figure "$work/a.txt" largest_step_before_pause)"

# The same fight with the radio muted: every line of the copy at volume 0.
build muted "sed -i '/^line /a volume 0' radio.txt"
folder=$work/muted run m ORV_XAUDIO2_WAV="$work/m.wav"
check "the fight with the radio muted exits 0" 0 $?
# The launch and the explosion, where the radio's lines do not overlap them.
python3 "$mix" "$work/m.wav" "$work/m.log" >"$work/m.txt" || { echo "FAILED: the muted mix does not read"; fail=1; }
f=$(figure "$work/m.txt" fired); d=$(figure "$work/m.txt" destroyed)
within "the launch cue starts within 2 frames of the shot" "$(figure "$work/m.txt" launch_onset)" "$f" $((f + 2))
within "the explosion peaks within 5 frames of the destruction" "$(figure "$work/m.txt" explosion_peak)" "$d" $((d + 5))
python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/m.wav" "$work/m.log" '^event: frame [0-9]+ radio line 0 started' \
  >"$work/am.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
rest=$(figure "$work/am.txt" other_voice_band)
within "the radio's voice band in its line's 2 s (the rest's: $rest)" "$(figure "$work/am.txt" added_voice_band)" \
  $((${rest:-0} + 1)) 32767
# The same fight with a hit sound placed 300 m right of the camera at the first objective's start
# (the player heads down +z with the camera behind it: the camera's right is -x).
cat >"$work/placed.lua" <<'EOF'
local first_objectives_start = OnObjectives01Start
function OnObjectives01Start()
  first_objectives_start()
  local p = Game.GetPlayer()
  Game.PlaySound3D(2, "HIT_BULLET", p:GetPositionX() - 300, p:GetPositionY(), p:GetPositionZ())
end
EOF
build placed "cat '$work/placed.lua' >>mission_script.lua"
folder=$work/placed run p ORV_XAUDIO2_WAV="$work/p.wav"
check "the fight with a placed sound exits 0" 0 $?
python3 "$mix" --added "$work/p.wav" "$work/p.log" "$work/a.wav" "$work/a.log" '^event: frame [0-9]+ objective 0$' \
  >"$work/pa.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
left=$(figure "$work/pa.txt" added_left)
within "the sound right of the camera is louder on the right (left: $left)" "$(figure "$work/pa.txt" added_right)" \
  $((4 * ${left:-0} + 20)) 32767

# The options' music volume at 0: a first process steps it down from 15 on the options screen by
# the pad and saves it; the fight of a second process that reads the save is heard without its
# music: the same bytes as a copy whose music cue has no sound, and not those of the first fight.
mkdir -p "$work/home-q/Documents/VESKO"
opt="movie 101000 loaded+30@0:0x10;+1@0:0;movie 2000 loaded+30@0:0x1;+1@0:0;+10@0:0x1000;+1@0:0"
opt="$opt;movie 2300 loaded+30@0:0x2;+1@0:0$(printf ';+10@0:0x4;+1@0:0%.0s' $(seq 15));+10@0:0x2000;+1@0:0"
(cd "$work/data" && exec env -u ORV_UI_SCRIPT HOME="$work/home-q" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$opt" \
   ORV_SIM_FRAME_MARKS=1 ORV_XAUDIO2_WAV="$work/options.wav" ORV_SIM_CLOSE_AT="the options committed+600" \
   "$orv7" >/dev/null 2>"$work/options.log")
check "the options run exits 0" 0 $?
has "the music volume is stepped to 0" "$work/options.log" '^COrv7UICtrlSetting: option 402 set to 0$'
has "the options are saved" "$work/options.log" '^save data: written$'
# The top menu's interface sounds (bank 0): nothing sounds before its cursor moves; the cursor's
# sound follows the pad's up, the choice's its A (the mix starts with its first sound).
python3 "$mix" --onsets "$work/options.wav" "$work/options.log" '^COrv7UIManager: movie 2000 loaded$' \
  '^virtual controller 0 buttons 0x1$' '^virtual controller 0 buttons 0x20$' >"$work/menu.txt" ||
  { echo "FAILED: the menu's mix does not read"; fail=1; }
u=$(figure "$work/menu.txt" line_1); a=$(figure "$work/menu.txt" line_2)
check "nothing sounds in the 30 frames after the top menu loads" none "$(figure "$work/menu.txt" heard_0)"
within "the cursor's sound within 4 frames of the pad's up" "$(figure "$work/menu.txt" heard_1)" "$u" $((${u:-0} + 4))
within "the cursor's sound has ended before A (loudest RMS)" "$(figure "$work/menu.txt" quiet_before_2)" 0 0
within "the choice's sound within 4 frames of A" "$(figure "$work/menu.txt" heard_2)" "$a" $((${a:-0} + 4))
has "the kit started the interface cues" "$work/options.log" '^\[audiokit\] starts by cue: UI_CURSOR 1 UI_DECIDE 1$'
run q HOME="$work/home-q" ORV_XAUDIO2_WAV="$work/q.wav"
check "the fight at music volume 0 exits 0" 0 $?
has "the fight reads the saved options" "$work/q.log" '^save data: loaded$'
build nomusic "sed -i 's/^\\(cue .* 1000\\) music_[a-z_0-9]*\\.wav\$/\\1/' DATA10.pac.txt"
folder=$work/nomusic run n ORV_XAUDIO2_WAV="$work/n.wav"
check "the fight without a music sound exits 0" 0 $?
if cmp -s "$work/q.wav" "$work/n.wav"; then echo "ok: at music volume 0 the mix is that of a fight without music"
else echo "FAILED: at music volume 0 the music is heard"; fail=1; fi
python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/q.wav" "$work/q.log" '^event: frame [0-9]+ radio line 0 started' \
  >"$work/aq.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
within "the music of the first fight (RMS it adds)" "$(figure "$work/aq.txt" added_left)" 100 32767

# The danger scene: 400 m on (about 2.4 s after the first objective's start) the script sets the
# flag "00_flag_BGM_change_01" to 1 and the music turns to the danger music at a bar's start;
# against a copy whose script sets it to 3 (no music change) the mix is the same in the 2 s from
# 1 s after the objective's start and differs in the 2 s from 3 s after it; the music plays on.
build nodanger "sed -i 's/^  Game.SetMissionFlag(\"00_flag_BGM_change_01\", 1)\$/  Game.SetMissionFlag(\"00_flag_BGM_change_01\", 3)/' mission_script.lua"
folder=$work/nodanger run y ORV_XAUDIO2_WAV="$work/y.wav"
check "the fight without the danger music exits 0" 0 $?
for at in "1:0:0:the 2 s from 1 s after the objective's start" "3:100:32767:the 2 s from 3 s after it"; do
  IFS=: read -r from lo hi what <<<"$at"
  python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/y.wav" "$work/y.log" '^event: frame [0-9]+ objective 0$' "$from" \
    >"$work/ay.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
  within "the danger music against none in $what (RMS of the difference)" "$(figure "$work/ay.txt" added_left)" "$lo" "$hi"
done
python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/q.wav" "$work/q.log" '^event: frame [0-9]+ objective 0$' 4 \
  >"$work/aq.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
within "the music after the danger scene's switch (RMS it adds)" "$(figure "$work/aq.txt" added_left)" 100 32767

# The lock tone: the player's seeker holds the enemy from the start to the kill; against a copy
# whose locked tone has no sound it sounds while the missile flies and is silent from 1 s after
# the kill.
build nolock "sed -i 's/^15 LOCK_LOCKED 1 0 0 0 locked.wav\$/15 LOCK_LOCKED 1 0 0 0/' mission_common.cues.txt"
folder=$work/nolock run l ORV_XAUDIO2_WAV="$work/l.wav"
check "the fight without a lock tone sound exits 0" 0 $?
for at in "fired .* by obj 0 at obj 1\$:0:the shot:100:32767" "destroyed obj 1 :1:1 s after the kill:0:0"; do
  IFS=: read -r pattern from what lo hi <<<"$at"
  python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/l.wav" "$work/l.log" "^event: frame [0-9]+ $pattern" "$from" \
    >"$work/al.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
  within "the lock tone in the 2 s from $what (RMS)" "$(figure "$work/al.txt" added_left)" "$lo" "$hi"
done

# The enemy's engine: the fighter comes head-on from 4 km; against a copy whose aircraft engine
# cue has no sound its loop sounds from 1 s after the first objective's start and is silent from
# 1 s after the kill.
build noenemy "sed -i 's/^2 AIRCRAFT_ENGINE 8 20 6000 0 afterburner.wav\$/2 AIRCRAFT_ENGINE 8 20 6000 0/' weapons.cues.txt"
folder=$work/noenemy run x ORV_XAUDIO2_WAV="$work/x.wav"
check "the fight without the enemy's engine sound exits 0" 0 $?
for at in "objective 0\$:1:the first objective's start:150:32767" "destroyed obj 1 :1:the kill:0:0"; do
  IFS=: read -r pattern from what lo hi <<<"$at"
  python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/x.wav" "$work/x.log" "^event: frame [0-9]+ $pattern" "$from" \
    >"$work/ax.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
  within "the enemy's engine in the 2 s from 1 s after $what (RMS)" "$(figure "$work/ax.txt" added_left)" "$lo" "$hi"
done
# Its loop stops at once when the fighter goes (a frame after the kill): the engine's part of the
# mix steps no further at that stop than in the second of play before it.
python3 "$mix" --added "$work/a.wav" "$work/a.log" "$work/x.wav" "$work/x.log" '^event: frame [0-9]+ destroyed obj 1 ' \
  >"$work/ax.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
within "the enemy's engine stops without a click (largest step)" "$(figure "$work/ax.txt" added_largest_step)" 0 \
  "$(figure "$work/ax.txt" added_largest_step_before)"

# The player shot down (the pad does nothing; the enemy fires): its engine sounds while the wreck
# falls and is silent from 1 s after the wreck's end, measured against a copy whose engine cue has
# no sound (the two mixes differ by the engine alone).
down() {  # name [settings...]
  local name=$1
  shift
  (cd "${folder:-$work/data}" && exec env ORV_D3D_UNPACED=1 ORV_SIM_FRAME_MARKS=1 \
     ORV_SIM_CLOSE_AT="wreck of obj 0 gone+180" "$@" "$orv7" >/dev/null 2>"$work/$name.log")
}
build noengine "sed -i 's/^1 JET_REAR 1 1 3000 0 engine.wav\$/1 JET_REAR 1 1 3000 0/' player_engine.cues.txt"
down d ORV_XAUDIO2_WAV="$work/d.wav"
check "the fight shot down exits 0" 0 $?
has "the wreck of the player leaves play" "$work/d.log" '^event: frame [0-9]+ wreck of obj 0 gone '
has "the enemy's missile plays its launch cue" "$work/d.log" '^\[audiokit\] starts by cue: .* MISSILE_LAUNCH_NPC [0-9]'
# The enemy's launch heard with its own spectrum (a bright hiss, not the explosion's rumble): what
# it adds against a copy whose launch cue has no sound has over a third of its RMS above 3 kHz.
build nolaunch "sed -i 's/^43 MISSILE_LAUNCH_NPC 2 50 6000 - missile_launch.wav\$/43 MISSILE_LAUNCH_NPC 2 50 6000 0/' weapons.cues.txt"
folder=$work/nolaunch down g ORV_XAUDIO2_WAV="$work/g.wav"
check "the fight shot down without the enemy's launch sound exits 0" 0 $?
python3 "$mix" --added "$work/d.wav" "$work/d.log" "$work/g.wav" "$work/g.log" '^event: frame [0-9]+ fired type 29 class 1 by obj 1 at obj 0$' \
  >"$work/dg.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
within "the enemy's launch is heard (RMS)" "$(figure "$work/dg.txt" added_left)" 50 32767
within "the enemy's launch is bright (percent of its RMS above 3 kHz)" "$(figure "$work/dg.txt" added_high_percent)" 35 100
folder=$work/noengine down e ORV_XAUDIO2_WAV="$work/e.wav"
check "the fight shot down without an engine sound exits 0" 0 $?
for at in "destroyed obj 0 :0:the wreck's fall:100:32767" "wreck of obj 0 gone:1:1 s after the wreck's end:0:0"; do
  IFS=: read -r pattern from what lo hi <<<"$at"
  python3 "$mix" --added "$work/d.wav" "$work/d.log" "$work/e.wav" "$work/e.log" "^event: frame [0-9]+ $pattern" "$from" \
    >"$work/de.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
  within "the engine in the 2 s from $what (RMS)" "$(figure "$work/de.txt" added_left)" "$lo" "$hi"
done
# Its loop stops as the wreck leaves play: the engine's part of the mix steps no further in the 2 s
# from there than in the second before (no click).
python3 "$mix" --added "$work/d.wav" "$work/d.log" "$work/e.wav" "$work/e.log" '^event: frame [0-9]+ wreck of obj 0 gone' \
  >"$work/de.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
within "the engine stops without a click at the wreck's end (largest step)" "$(figure "$work/de.txt" added_largest_step)" 0 \
  "$(figure "$work/de.txt" added_largest_step_before)"

# The player's afterburner: the right trigger held (full throttle) from mission frame 10. Against a
# copy whose aircraft lacks the afterburner attribute (0x40), which flies the same and never
# starts the loop, the mix adds the loop from the push on: first heard no earlier than the push
# (5 frames after the first objective's start) and within 2 s, and on through the 2 s from 1 s on.
full="10@0:0:0,0,0,0:0,255;60@0:0x2000:0,0,0,0:0,255;70@0:0:0,0,0,0:0,255;400@0:0x0010;410@0:0"
run t ORV_XINPUT_SCRIPT="$full" ORV_XAUDIO2_WAV="$work/t.wav"
check "the fight at full throttle exits 0" 0 $?
has "the kit started the afterburner loop at full throttle" "$work/t.log" '^\[audiokit\] starts by cue: .* JET_REAR_AB 1 '
build noburner "sed -i 's/^attributes 0x40\$/attributes 0/' aircraft.txt"
folder=$work/noburner run u ORV_XINPUT_SCRIPT="$full" ORV_XAUDIO2_WAV="$work/u.wav"
check "the fight at full throttle without the afterburner attribute exits 0" 0 $?
has "without the attribute the engine loop still starts" "$work/u.log" '^\[audiokit\] starts by cue: .* JET_REAR 1 '
lacks "without the attribute no afterburner loop starts" "$work/u.log" '^\[audiokit\] starts by cue: .* JET_REAR_AB '
for from in 0 1; do
  python3 "$mix" --added "$work/t.wav" "$work/t.log" "$work/u.wav" "$work/u.log" '^event: frame [0-9]+ objective 0$' "$from" \
    >"$work/tu$from.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
done
within "the afterburner first heard after the push (frames from the first objective's start)" \
  "$(figure "$work/tu0.txt" added_heard)" 5 120
within "the afterburner in the 2 s from 1 s after the first objective's start (RMS)" "$(figure "$work/tu1.txt" added_left)" 100 32767

run b ORV_XAUDIO2_WAV="$work/b.wav"
check "the second fight exits 0" 0 $?
if cmp -s "$work/a.wav" "$work/b.wav"; then echo "ok: two runs write the same bytes ($(stat -c %s "$work/a.wav") bytes)"
else echo "FAILED: the two runs' mixes differ"; fail=1; fi

run c
check "the fight without the setting exits 0" 0 $?
lacks "without the setting no mix is written" "$work/c.log" '^\[xaudio2\] mix written'
exit $fail
