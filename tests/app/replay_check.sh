# Sourced by the scripts that save a mission's replay from the in-game menu and play it back in a
# second orv7 process (demo_copy.sh first): run, the title's and the replay screen's UI scripts,
# part, and flight, the two runs and their checks. run plays in $replay_dir (default the data
# copy, $work/data) with the settings of $replay_env added ($replay_play_env, when set, instead for
# the playback's run).
# run <log> <UI script> <pad script>: orv7 in the data copy until its UI script quits from the top
# menu (a run that never gets there is ended by the test's time limit); answers its exit code.
run() {
  local log=$1 pid _ rc
  (cd "${replay_dir:-$work/data}" && exec env ${replay_env:-} ORV_UI_SCRIPT="$2" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$3" \
    ORV_SIM_FRAMES=0 "$orv7" >/dev/null 2>"$log")
  rc=$?
  # A run ended by a fatal signal: its report (the faulting thread's frames) goes to the output.
  [ "$rc" -lt 128 ] || sed -n '/^orv7: fatal signal/,+66p' "$log"
  return "$rc"
}
title="100000=0,101000=1"
replay_screen="2000!701:4+2000!8002+~2000!8010+2000!8000:1+~2000/5=6"

# part <log> <from> <to>: the lines of a log from the first line matching one pattern to the next
# matching the other, once each (the debugger output may reach standard error twice).
part() { awk -v a="$2" -v b="$3" '!seen[$0]++ { if (!on && $0 ~ a) on = 1; else if (on && $0 ~ b) exit; if (on) print }' "$1"; }

# flight <name> <pad script of the mission> <skip frame of the replay> [<objects sampled>]: the two
# runs and every check (the samples are the player's and the fighter's, or of that many objects).
flight() {
  local name=$1 pads=$2 skip=$3 objects=${4:-}
  find "$work/home" -path '*/remote/*' -type f -delete 2>/dev/null
  run "$work/$name-mission.log" "$title,2000/5=2,6000!6014+6000!6001:3,2000!10030" "$pads"
  check "$name: the mission run exits 0" 0 $?
  has "$name: the menu saves the replay" "$work/$name-mission.log" 'movie 6000 sends message 6014$'
  saved=$(find "$work/home" -path '*/remote/*' -type f -name 'R*' -printf '%f\n')
  check "$name: one replay file of mission 1 in the demo aircraft (3)" 1 \
    "$(printf '%s\n' "$saved" | grep -cE '^R[0-9]{13}[0-9A-F]{4}01(03)')"
  replay_env=${replay_play_env-${replay_env:-}} run "$work/$name-replay.log" "$title,$replay_screen,2000!10030" \
    "$skip@0:0x10;$((skip + 10))@0:0"
  check "$name: the replay run exits 0" 0 $?
  modes=$(grep -aoE 'entered mode "[A-Za-z0-9]+"' "$work/$name-replay.log" | awk '!seen[$0]++' | tr -d '"' |
    awk '{printf "%s ", $3}' | sed 's/^.*MainMenu[A-Za-z]* \(ReplayEntryPoint\)/\1/')
  check "$name: the replay screen runs the replay game" "ReplayEntryPoint LoadingReplayGame ReplayGame MainMenuReturn " "$modes"
  has "$name: Start ends the playback" "$work/$name-replay.log" "^event: frame ($skip|$((skip + 1))) replay playback finished\$"

  # The mission's lines of the recording (from the frame of recorded time 0: the first sample's
  # frame less its time at 60 frames a second) and the playback's lines.
  start=$(awk '/^sample: / { print $3 - int($6 * 60 + 0.5); exit }' "$work/$name-mission.log")
  awk -v s="${start:-0}" '/movie 6000 loaded/ { exit } !seen[$0]++ && /^(event|sample): / && $3 + 0 >= s + 0' \
    "$work/$name-mission.log" >"$work/$name-rec.txt"
  part "$work/$name-replay.log" 'replay playback started$' 'replay playback finished$' >"$work/$name-play.txt"
  awk '$1 == "sample:" { print $3, $6, $8, $10, $11, $12 }' "$work/$name-rec.txt" >"$work/$name-rs.txt"
  # The passes of the playback: a pass ends where the clock runs back.
  awk '$1 == "sample:" { if (n && $6 + 0 < t) p++; t = $6 + 0; n++; print p + 0, $3, $6, $8, $10, $11, $12 }' \
    "$work/$name-play.txt" >"$work/$name-ps.txt"
  last=$(awk '$1 == 0 { t = $3 } END { print t }' "$work/$name-ps.txt")
  # Every recorded sample up to the last played time is played at its time within 1 mm.
  match=$(awk -v last="$last" 'NR == FNR { if ($1 == 0) { k = $3 " " $4; p[k] = $5 " " $6 " " $7 } next }
    $2 + 0 > last + 0 { next }
    { k = $2 " " $3; n++; if (!(k in p)) { miss++; next }; split(p[k], a, " "); for (i = 1; i <= 3; i++) {
      e = a[i] - $(i + 3); if (e < 0) e = -e; if (e > 0.001) bad = bad " obj" $3 "@" $2 } }
    END { print (n > 0 && miss == 0 && bad == "") ? "agree" : "differ (" n " samples, " miss + 0 " not played;" bad ")" }' \
    "$work/$name-ps.txt" "$work/$name-rs.txt")
  check "$name: every recorded sample plays at its time within 1 mm" agree "$match"
  nobjs=$(awk -v last="$last" '$2 + 0 <= last + 0 { o[$3] = 1 } END { print length(o) }' "$work/$name-rs.txt")
  if [ -z "$objects" ]; then
    check "$name: the samples are the player's and the fighter's" 2 "$nobjs"
  else
    check "$name: the samples are of $objects objects" "$objects" "$nobjs"
  fi
  # The offset: played frame minus recorded frame of the same sample.
  offset=$(awk 'NR == FNR { if ($1 == 0 && !(($3 " " $4) in f)) f[$3 " " $4] = $2; next }
    (($2 " " $3) in f) { print f[$2 " " $3] - $1; exit }' "$work/$name-ps.txt" "$work/$name-rs.txt")
  lastframe=$(awk -v last="$last" '$2 + 0 <= last + 0 { f = $1 } END { print f }' "$work/$name-rs.txt")
  # A wreck leaves play between its samples: its line's position is not compared.
  events='(radio line [0-9]+ started|fired|destroyed|wreck of)'
  # A recorded line's frame becomes the playback's by the offset of the last sample at or before it
  # (the recording's clock stands while the mission holds, the playback's does not).
  want=$(grep -aE "^event: frame [0-9]+ $events" "$work/$name-rec.txt" |
    awk -v l="${lastframe:-0}" 'FILENAME == ARGV[1] { if ($1 == 0 && !(($3 " " $4) in f)) f[$3 " " $4] = $2; next }
      FILENAME == ARGV[2] { if (($2 " " $3) in f && (n == 0 || $1 > sf[n])) { n++; sf[n] = $1; so[n] = f[$2 " " $3] - $1 }; next }
      $3 + 0 <= l + 0 { while (k < n && sf[k + 1] <= $3 + 0) k++; $3 = $3 + (k ? so[k] : so[1]); print }' \
      "$work/$name-ps.txt" "$work/$name-rs.txt" - | sed 's/ gone pos .*/ gone/')
  got=$(awk '/^event: / { f = $3 } /^sample: / && $6 + 0 < t { exit } /^sample: / { t = $6 + 0 } /^event: / { print }' \
    "$work/$name-play.txt" | grep -aE "^event: frame [0-9]+ $events" | sed 's/ gone pos .*/ gone/')
  if [ -n "$want" ] && [ "$want" = "$got" ]; then
    echo "ok: $name: the playback's event lines are the mission's, frame for frame (offset ${offset:-?} at the first sample)"
  else
    echo "FAILED: $name: the playback's event lines differ"; diff <(echo "$want") <(echo "$got"); fail=1
  fi
  passes=$(awk '$1 <= 1 { k = $3 " " $4; v = $5 " " $6 " " $7; if ($1 == 0) a[k] = v; else if (k in a) { n++; if (a[k] != v) bad++ } }
    END { print (n >= 10 && bad == 0) ? "repeats" : "differs (" n ", " bad ")" }' "$work/$name-ps.txt")
  check "$name: the playback's second pass repeats the first" repeats "$passes"
}
