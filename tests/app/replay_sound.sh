#!/usr/bin/env bash
# The first fight's replay heard as the mission was: a mission run of the demo data (the pad fires
# at frame 60 and presses Start at frame 1000, the in-game menu saves the replay and quits) and a
# second process that plays the saved replay from the main menu's replay screen, both writing
# their mix (ORV_XAUDIO2_WAV) with a line for every window frame (ORV_SIM_FRAME_MARKS=1):
#  - the replay's kit starts the engine loop, the music, the radio's voice and the missile's
#    launch, as the mission's;
#  - the engine sounds through the playback's first pass: against the replay of a copy whose
#    engine cue has no sound (its mission and replay runs the same otherwise);
#  - the playback is heard from within 2 frames of its start (the engine and the music start with
#    it, as the mission's start with the mission's first sounds) and in every frame of its first
#    pass (quietest RMS over 200);
#  - its radio line 0 is heard within 3 frames of its line, and its onset after the line is the
#    mission's within 2 frames;
#  - its engine and its music are heard at the mission's frames: what each adds (against the runs
#    of a copy without its sound) is first heard as many frames after the radio's line 0 (mission
#    frame 5 in both) as in the mission, within 2 frames, and around and after the danger scene's
#    music switch it is the mission's sample for sample (shifted by at most 2 frames).
#   replay_sound.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup replaysound "$@"
. "$(dirname "$0")/replay_check.sh"
mix="$(dirname "$0")/sound_mix.py"
figure() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
within() {  # name, value, from, to
  if [ "$2" != none ] && [ "$3" != none ] && [ "$2" -ge "$3" ] && [ "$2" -le "$4" ]; then echo "ok: $1 ($2 in $3..$4)"
  else echo "FAILED: $1 ($2 not in $3..$4)"; fail=1; fi
}

replay_env="ORV_XAUDIO2_WAV=$work/mission.wav ORV_SIM_FRAME_MARKS=1" \
  run "$work/mission.log" "$title,2000/5=2,6000!6014+6000!6001:3,2000!10030" "60@0:0x2000;70@0:0;1000@0:0x10;1010@0:0"
check "the mission run exits 0" 0 $?
has "the menu saves the replay" "$work/mission.log" 'movie 6000 sends message 6014$'
replay_env="ORV_XAUDIO2_WAV=$work/replay.wav ORV_SIM_FRAME_MARKS=1" \
  run "$work/replay.log" "$title,$replay_screen,2000!10030" "1300@0:0x10;1310@0:0"
check "the replay run exits 0" 0 $?
has "the replay plays back" "$work/replay.log" '^event: frame [0-9]+ replay playback started$'
starts=$(grep -a '^\[audiokit\] starts by cue: ' "$work/replay.log" | tail -1)
for cue in JET_REAR BGM_DEMO VOICE_START MISSILE_LAUNCH; do
  case " $starts " in *" $cue "[0-9]*) echo "ok: the replay's kit started $cue" ;; *) echo "FAILED: the replay's kit did not start $cue ($starts)"; fail=1 ;; esac
done
python3 "$mix" "$work/mission.wav" "$work/mission.log" >"$work/mission.txt" || { echo "FAILED: the mission's mix does not read"; fail=1; }
python3 "$mix" --replay "$work/replay.wav" "$work/replay.log" >"$work/replay.txt" || { echo "FAILED: the replay's mix does not read"; fail=1; }
cat "$work/replay.txt"
s=$(figure "$work/replay.txt" start); r=$(figure "$work/replay.txt" radio)
within "the playback is heard within 2 frames of its start" "$(figure "$work/replay.txt" first_heard)" "$s" $((s + 2))
within "every frame of the playback's first pass is heard (quietest RMS)" "$(figure "$work/replay.txt" quietest_in_pass)" 200 32767
within "the replay's radio line 0 is heard within 3 frames of its line" "$(figure "$work/replay.txt" radio_onset)" "$r" $((r + 3))
mine=$(( $(figure "$work/mission.txt" radio_onset) - $(figure "$work/mission.txt" radio) ))
theirs=$(( $(figure "$work/replay.txt" radio_onset) - r ))
within "the replay's radio onset is the mission's within 2 frames (the mission's: $mine)" "$theirs" $((mine - 2)) $((mine + 2))

# The same two runs of a copy without an engine sound: what the replay adds over it is the engine.
build noengine "sed -i 's/^1 JET_REAR 1 1 3000 0 engine.wav\$/1 JET_REAR 1 1 3000 0/' player_engine.cues.txt"
find "$work/home" -path '*/remote/*' -type f -delete 2>/dev/null
replay_dir=$work/noengine replay_env="ORV_XAUDIO2_WAV=$work/mission-e.wav ORV_SIM_FRAME_MARKS=1" \
  run "$work/mission-e.log" "$title,2000/5=2,6000!6014+6000!6001:3,2000!10030" "60@0:0x2000;70@0:0;1000@0:0x10;1010@0:0"
check "the mission run of the copy exits 0" 0 $?
replay_dir=$work/noengine replay_env="ORV_XAUDIO2_WAV=$work/replay-e.wav ORV_SIM_FRAME_MARKS=1" \
  run "$work/replay-e.log" "$title,$replay_screen,2000!10030" "1300@0:0x10;1310@0:0"
check "the replay run of the copy exits 0" 0 $?
for from in 0 5 10; do
  python3 "$mix" --added "$work/replay.wav" "$work/replay.log" "$work/replay-e.wav" "$work/replay-e.log" \
    '^event: frame [0-9]+ replay playback started$' "$from" >"$work/engine.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
  within "the replay's engine in the 2 s from $from s after its start (RMS)" "$(figure "$work/engine.txt" added_left)" 100 32767
done

# The same two runs of a copy without a music sound: what each run adds over its copy's run is
# first heard as many frames after the radio's line 0 in the replay as in the mission.
build nomusic "sed -i 's/^\\(cue .* 1000\\) music_[a-z_0-9]*\\.wav\$/\\1/' DATA10.pac.txt"
find "$work/home" -path '*/remote/*' -type f -delete 2>/dev/null
replay_dir=$work/nomusic replay_env="ORV_XAUDIO2_WAV=$work/mission-n.wav ORV_SIM_FRAME_MARKS=1" \
  run "$work/mission-n.log" "$title,2000/5=2,6000!6014+6000!6001:3,2000!10030" "60@0:0x2000;70@0:0;1000@0:0x10;1010@0:0"
check "the mission run of the copy without music exits 0" 0 $?
replay_dir=$work/nomusic replay_env="ORV_XAUDIO2_WAV=$work/replay-n.wav ORV_SIM_FRAME_MARKS=1" \
  run "$work/replay-n.log" "$title,$replay_screen,2000!10030" "1300@0:0x10;1310@0:0"
check "the replay run of the copy without music exits 0" 0 $?
line='^event: frame [0-9]+ radio line 0 started'
for sound in engine:e music:n; do
  IFS=: read -r what copy <<<"$sound"
  python3 "$mix" --added "$work/mission.wav" "$work/mission.log" "$work/mission-$copy.wav" "$work/mission-$copy.log" "$line" \
    >"$work/mission-$what.txt" || { echo "FAILED: the mission's mixes do not read"; fail=1; }
  python3 "$mix" --added "$work/replay.wav" "$work/replay.log" "$work/replay-$copy.wav" "$work/replay-$copy.log" "$line" \
    >"$work/replay-$what.txt" || { echo "FAILED: the replay's mixes do not read"; fail=1; }
  mine=$(figure "$work/mission-$what.txt" added_heard); theirs=$(figure "$work/replay-$what.txt" added_heard)
  if [ "$mine" = none ]; then echo "FAILED: the mission's $what is not heard after its radio line 0"; fail=1; continue; fi
  within "the replay's $what is heard at the mission's frame within 2 frames (the mission's: $mine)" "$theirs" \
    $((mine - 2)) $((mine + 2))
  within "the replay's $what in the 2 s from the line (RMS)" "$(figure "$work/replay-$what.txt" added_left)" 100 32767
  # Past the danger scene's music switch (4 s after the line) the replay's sound is the mission's,
  # sample for sample, within 2 frames.
  for from in 3 5; do
    python3 "$mix" --match "$work/mission.wav" "$work/mission.log" "$work/mission-$copy.wav" "$work/mission-$copy.log" \
      "$work/replay.wav" "$work/replay.log" "$work/replay-$copy.wav" "$work/replay-$copy.log" "$line" "$from" \
      >"$work/match.txt" || { echo "FAILED: the mixes do not read"; fail=1; }
    of=$(figure "$work/match.txt" match_of)
    within "the replay's $what in the 2 s from $from s after the line is the mission's (RMS of the rest, of $of; shift $(figure "$work/match.txt" match_shift))" \
      "$(figure "$work/match.txt" match_rms)" 0 $((${of:-0} / 10))
  done
done
exit $fail
