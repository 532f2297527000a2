#!/usr/bin/env bash
# Plays campaign mission 2 of the demo data (the strike: its record is the mission table's third,
# mission id 3) in the real orv7, headless, from the title, on the simulated clock, in a copy of the
# data folder whose campaign begins with it (the copy swaps the ids of the first and third records,
# so a new campaign starts the strike):
#  - the bomber flight (unit 1) flies its run, a flight path of the mission's path data, into the
#    target area while the player is there; the enemy fighters (unit 9) come north on their ASM
#    course to the rally point; the members of both keep their formation places on them;
#  - the mission's DD opens it; its end begins objective 0, whose script puts the player on the
#    runway and starts the take-off: the roll, the climb past 100 m and the take-off complete; the
#    keyboard holds the throttle (W) for the whole run and the pad fires every half second from
#    mission frame 520 on;
#  - the player enters the script's target area, the missiles destroy the column's vehicle, the
#    SAM site and the two helicopters (the tree's destroyed rules set objective 0's flags), the
#    script's coroutines wait for them, play their radio lines and set the stage flag, whose clear
#    moves on to objective 1: its start takes the checkpoint (the save record is written); the
#    radio lines come from three talkers (the tower, the wingman, the player), the tower's answer
#    by its condition once the helicopters' line is over; the HUD banner announces each of the
#    script's objectives updates; the player reaches the rally point's area, the script sets the
#    clear flag and the mission clears, its phases done 5 s on;
#  - a second unpaced run, whose save record is written to a slow device, and a paced run give
#    the same event lines;
#  - the replay: saved from the in-game menu at frame 2500 and played back in a second process,
#    its samples and event lines are the mission's (replay_check.sh);
#  - the retry: shot down after the checkpoint, the game over's A retries: the mission begins again
#    at objective 1 with objective 0's flags as saved and clears at the rally point;
#  - the continue: a run quit from the in-game menu after the checkpoint and a restart that
#    continues the campaign: the mission begins at objective 1 with objective 0's flags as saved,
#    the targets destroyed before the checkpoint destroyed again, and clears at the rally point.
#   strike_mission.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup strike "$@"
. "$(dirname "$0")/logged_flight.sh"

build strike "sed -i 's/^mission 1\$/mission 9/; s/^mission 3\$/mission 1/' missions.txt &&
  grep -q '^package 0x4D534E02' missions.txt"

# The event lines of a log, once each, without the mission's last frames (a run is closed on a
# line, and a paced and an unpaced run may end it in frames of their own).
lines() { events "$1" | awk '!/ all phases done$/'; }
shots=""
for f in $(seq 520 30 3000); do shots="$shots$f@0:0x2000;$((f + 5))@0:0;"; done
shots=${shots%;}
strike() {  # <log> [settings...]: the run until the phases are done (or 120 s of mission time)
  local log=$1
  shift
  stop='all phases done' fly_until "$orv7" "$log" 120 "$work/strike" ORV_WIN32_KEYS=0x57 \
    ORV_XINPUT_SCRIPT="$shots" "$@"
}

# The paced run takes the mission's own time (over a minute of wall time, most of it waiting for
# the frames' pace): it plays beside all the unpaced runs, in a home and runtime folder of its own
# (two processes of one user need their own), and is compared with the first run at the end.
mkdir -p "$work/paced-home/Documents/VESKO" "$work/paced-run"
(export HOME=$work/paced-home XDG_RUNTIME_DIR=$work/paced-run; strike "$work/paced.log") &
paced=$!
strike "$work/a.log" ORV_D3D_UNPACED=1
check "the strike exits 0" 0 $?
has "the player appears at the start" "$work/a.log" '^event: frame 1 appeared obj 0 aircraft unit 0 side 1 '
has "the bomber flight appears on the player's side" "$work/a.log" '^event: frame 1 appeared obj 2 aircraft unit 1 side 1 '
has "the enemy fighters appear far south" "$work/a.log" '^event: frame 1 appeared obj 10 aircraft unit 9 side 2 '
# Every unit placed at the start is an appearance the mission events hear (none is a respawn).
has "the ten units' appearances reach the mission events" "$work/a.log" '^hub: frame 1 unit appearances 10 respawns 0$'
has "the bombers fly their run (the mission's flight path)" "$work/a.log" '^event: frame [0-9]+ unit 1 on path 1 of group 1$'
has "the fighters fly their ASM course" "$work/a.log" '^event: frame [0-9]+ unit 9 on path 1 of group 2$'
# Item 13 of the strike's package holds a model: the mission model set makes its three instances
# with the mission data.
has "the mission model set makes its three instances" "$work/a.log" '^mission models: 3 of 3 made$'
has "the DD starts" "$work/a.log" '^event: frame [0-9]+ dd 0 started cinema 0x1BA09152$'
has "the DD finishes" "$work/a.log" '^event: frame [0-9]+ dd finished$'
has "the take-off roll starts" "$work/a.log" '^event: frame [0-9]+ take-off roll$'
has "the plane climbs off the runway" "$work/a.log" '^event: frame [0-9]+ take-off climb$'
has "the take-off completes" "$work/a.log" '^event: frame [0-9]+ take-off complete$'
has "the second objective walks its own objects" "$work/a.log" '^event: frame [0-9]+ object filter 1$'
has "the script turns the mission-update sound on at objective 1" "$work/a.log" '^event: frame [0-9]+ mission-update sound on$'
has "the player enters the target area" "$work/a.log" '^event: frame [0-9]+ area 0 entered kind 1 value 1$'
has "the column's vehicle is destroyed" "$work/a.log" '^event: frame [0-9]+ destroyed obj 3 ground unit 2 by obj 0$'
has "the SAM site is destroyed" "$work/a.log" '^event: frame [0-9]+ destroyed obj 4 ground unit 3 by obj 0$'
has "the first helicopter is destroyed" "$work/a.log" '^event: frame [0-9]+ destroyed obj 5 helicopter unit 4 by obj 0$'
has "the second helicopter is destroyed" "$work/a.log" '^event: frame [0-9]+ destroyed obj 6 helicopter unit 5 by obj 0$'
has "the ground group's radio line plays" "$work/a.log" '^event: frame [0-9]+ radio line 1 started '
has "the helicopters' radio line plays" "$work/a.log" '^event: frame [0-9]+ radio line 2 started '
has "the tower answers it by its condition (line 2 over)" "$work/a.log" '^event: frame [0-9]+ radio line 4 started '
# The chatter's talkers: the tower opens, the wingman reports the ground group, the player the
# helicopters, and the tower answers and calls the rally.
talkers=$(events "$work/a.log" | awk '/ radio line [0-9]+ started / { t[$6] = $NF }
  END { print (t[0] != "" && t[1] != "" && t[2] != "" && t[0] != t[1] && t[0] != t[2] && t[1] != t[2] &&
               t[3] == t[0] && t[4] == t[0]) ? "tower, wingman, player, tower" : "other (" t[0] " " t[1] " " t[2] " " t[3] " " t[4] ")" }')
check "the radio lines' talkers" "tower, wingman, player, tower" "$talkers"
# The HUD banner: one notice for each of the script's objectives updates (the objectives-update
# table's records), shown as it comes, each with its own text.
banner=$(events "$work/a.log" | awk '/ objectives update 11$/{u=$3} / objectives update 12$/{v=$3}
  / notice kind / { n++; k[n] = $6; f[n] = $3; x[n] = $8 }
  END { print (n == 2 && u > 0 && v > u && k[1] == 3 && f[1] >= u && f[1] <= u + 2 && k[2] == 3 && f[2] >= v &&
               f[2] <= v + 2 && x[1] != x[2]) ? "ground targets, helicopters" : "other (" n ": " k[1] "@" f[1] " " k[2] "@" f[2] "; " u " " v ")" }')
check "the banner announces each objectives update" "ground targets, helicopters" "$banner"
has "the checkpoint writes the save record" "$work/a.log" '^save data: written$'
has "the player reaches the rally point" "$work/a.log" '^event: frame [0-9]+ area 0 entered kind 2 value 2$'
has "the mission clears" "$work/a.log" '^event: frame [0-9]+ mission cleared$'
has "its phases are done" "$work/a.log" '^event: frame [0-9]+ all phases done$'
# The clear halts every unit for the end of the mission (the bombers, the ground targets and the
# fighters as the player's) in the frame the mission clears, and plays the clear fanfare.
halts=$(events "$work/a.log" | awk '/ unit [0-9]+ halted for the mission end$/{n++; if (!h) h=$3} / mission cleared$/{m=$3}
  END { print (n == 10 && h == m) ? "at the clear" : "other (" n " at " h ", clear " m ")" }')
check "the clear halts every unit for the mission end" "at the clear" "$halts"
has "the clear plays its fanfare" "$work/a.log" '^\[audiokit\] starts by cue: .*MISSION_CLEAR_FANFARE 1( |$)'
lacks "the player is not destroyed" "$work/a.log" '^event: .* destroyed obj 0 '
order=$(events "$work/a.log" | awk '/ dd finished/{d=$3} / objective 0$/{o=$3} / take-off roll/{r=$3} / take-off complete/{t=$3}
  / area 0 entered kind 1 /{a=$3} / destroyed obj 3 /{g=$3} / destroyed obj 4 /{s=$3} / destroyed obj 5 /{h=$3}
  / destroyed obj 6 /{k=$3} / radio line 2 started/{l2=$3} / radio line 4 started/{l4=$3}
  / flag 3 value 1$/{f2=$3} / flag 6 value 1$/{f5=$3} / objective 1$/{c=$3}
  / area 0 entered kind 2 /{p=$3} / mission cleared/{m=$3} / all phases done/{e=$3}
  END { print (d > 0 && o >= d && r > o && t > r && a > t && g > a && f2 > g && s > g && h > s && k > h && f5 > k &&
               c > f5 && l4 > l2 && p > c && m >= p && e >= m + 300 && e <= m + 420) ? "in order" \
        : "out of order (" d " " o " " r " " t " " a " " g " " s " " h " " k " " c " " p " " m " " e ")" }')
check "DD, take-off, area, ground targets, helicopters, checkpoint, rally, clear, in that order" "in order" "$order"
# The escort: the lead bomber's first second inside the target area (6 km by 20 km about z = 13 km)
# falls while the player is in it; the fighters close on the rally point by the end.
escort=$(grep -aE '^npc: frame [0-9]+ obj 1 ' "$work/a.log" | awk '!seen[$0]++' |
  awk '$7 + 0 >= -3000 && $7 + 0 <= 3000 && $9 + 0 >= 3000 && $9 + 0 <= 23000 { print $3; exit }')
window=$(events "$work/a.log" | awk '/ area 0 entered kind 1 /{a=$3} / area 0 left kind 0 /{if (!l) l=$3}
  END { print a + 0, l + 0 }')
check "the bombers enter the target area while the player is in it" "inside" \
  "$(echo "${escort:-0} $window" | awk '{ print ($1 > $2 && $1 < $3) ? "inside" : "outside (" $0 ")" }')"
fighters=$(grep -aE '^npc: frame [0-9]+ obj 10 ' "$work/a.log" | awk '!seen[$0]++' | tail -1 | awk '{ print ($9 + 0 < 42000) ? "near" : "far (" $9 ")" }')
check "the fighters reach the rally point's area by the end" "near" "$fighters"
# Formation: on their flight path and their ASM course the bombers (objects 1 and 2) and the
# fighters (objects 10 and 11) keep at least 30 m apart, second by second, while both fly.
apart=$(grep -aE '^(npc|event): ' "$work/a.log" | awk '!seen[$0]++' | awk '
  / destroyed obj / { dead[$6] = 1 }
  /^npc: / && !($5 in dead) { x[$3, $5] = $7; y[$3, $5] = $8; z[$3, $5] = $9; f[$3] = 1 }
  END { m = 1e9; for (k in f) for (i = 1; i <= 10; i += 9) if (((k, i) in x) && ((k, i + 1) in x)) {
          d = sqrt((x[k, i] - x[k, i + 1]) ^ 2 + (y[k, i] - y[k, i + 1]) ^ 2 + (z[k, i] - z[k, i + 1]) ^ 2); n++; if (d < m) m = d }
        print (n > 20 && m >= 30) ? "apart" : "together (" n ", " m " m)" }')
check "the bombers and the fighters keep their formation on their paths" "apart" "$apart"
# The ground forces and the helicopters live: the column's vehicle (object 3) drives its road and
# each helicopter (objects 5 and 6) flies its patrol, more than 100 m from where it appeared
# before it is destroyed.
moved=$(grep -aE '^(npc|event): ' "$work/a.log" | awk '!seen[$0]++' | awk '
  / appeared obj [356] / { x0[$6] = $12; z0[$6] = $14 }
  / destroyed obj [356] / { dead[$6] = 1 }
  /^npc: / && ($5 in x0) && !($5 in dead) { d = sqrt(($7 - x0[$5]) ^ 2 + ($9 - z0[$5]) ^ 2); if (d > m[$5]) m[$5] = d }
  END { print (m[3] > 100 && m[5] > 100 && m[6] > 100) ? "moved" : "still (" m[3] + 0 " " m[5] + 0 " " m[6] + 0 ")" }')
check "the column drives and the helicopters patrol" "moved" "$moved"
modes=$(grep -aoE 'entered mode "[A-Za-z0-9]+"' "$work/a.log" | awk '!seen[$0]++' | sed -n '/"CampaignGame"/,$p' | head -1)
check "the mission plays as the campaign's game mode" 'entered mode "CampaignGame"' "$modes"

# The second run writes its checkpoints to a slow device (each write takes 300 ms of wall time,
# some thousand unpaced frames): the game held while they are written resumes at the same step.
strike "$work/b.log" ORV_D3D_UNPACED=1 ORV_STEAM_REMOTE_WRITE_DELAY=300
check "the second strike exits 0" 0 $?
if diff <(lines "$work/a.log") <(lines "$work/b.log") >"$work/diff.txt"; then
  echo "ok: two runs give the same event lines ($(lines "$work/a.log" | wc -l) lines)"
else
  echo "FAILED: two runs differ"; cat "$work/diff.txt"; fail=1
fi

# The pad at rest: the player flies the strike's course without firing; the SAM site's turret
# follows it and, once it is within the launcher's 3 km, fires at it (the flight line of the
# second before or after the launch is within 3 km of the site at (0, 0, 13500)).
fly_until "$orv7" "$work/rest.log" 32 "$work/strike" ORV_D3D_UNPACED=1 ORV_WIN32_KEYS=0x57 ORV_XINPUT_PADS=0
check "the strike at rest exits 0" 0 $?
has "the SAM site fires at the player" "$work/rest.log" '^event: frame [0-9]+ fired type [0-9]+ class 1 by obj 4 at obj 0$'
sam=$(grep -aE '^(flight|event): ' "$work/rest.log" | awk '!seen[$0]++' | awk '
  /^event: .* fired .* by obj 4 / && !f { f = $3 }
  /^flight: / { d = sqrt($8 ^ 2 + $9 ^ 2 + ($10 - 13500) ^ 2); if (!f) b = d; else if (!a) a = d }
  END { print (f > 0 && (b < 3000 || a < 3000)) ? "within" : "out of range (" f ": " b " " a ")" }')
check "the SAM site fires within its 3 km" "within" "$sam"

# The continue: quit from the in-game menu (Start 60 frames after the checkpoint's save is written);
# a restart continues the campaign from the top menu into objective 1.
find "$HOME" -path '*/remote/*' -type f -delete 2>/dev/null
c=$(events "$work/a.log" | awk '/ objective 1$/{print $3; exit}')
stop='entered mode "MainMenuReturn"' fly_until "$orv7" "$work/quit.log" 300 "$work/strike" ORV_D3D_UNPACED=1 \
  ORV_WIN32_KEYS=0x57 ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2,6000!6001:3" \
  ORV_XINPUT_SCRIPT="$(echo "$shots" | tr ';' '\n' | awk -F@ -v c="${c:-0}" '$1 + 0 < c' | paste -sd';');objective 1+0@0:0;save data: written+60@0:0x10;+10@0:0"
check "the run quit after the checkpoint exits 0" 0 $?
has "the checkpoint's objective begins" "$work/quit.log" '^event: frame [0-9]+ objective 1$'
has "the checkpoint writes the save record" "$work/quit.log" '^save data: written$'
lacks "the quit run does not clear" "$work/quit.log" '^event: .* mission cleared'
stop='all phases done' fly_until "$orv7" "$work/continue.log" 120 "$work/strike" ORV_D3D_UNPACED=1 \
  ORV_WIN32_KEYS=0x57 ORV_UI_SCRIPT="100000=0,101000=1,2000/5=7" ORV_XINPUT_PADS=0
check "the continued run exits 0" 0 $?
has "the title reads the save record" "$work/continue.log" '^save data: loaded$'
has "the mission begins at the checkpoint's objective" "$work/continue.log" '^event: frame [0-9] objective 1$'
lacks "objective 0 is not played again" "$work/continue.log" '^event: frame [0-9]+ objective 0$'
lacks "nor its take-off" "$work/continue.log" '^event: frame [0-9]+ take-off roll$'
for f in 3 4 5 6; do
  has "objective 0's flag $f comes back as saved" "$work/continue.log" "^event: frame [0-9] flag $f value 1\$"
done
has "the continued mission clears at the rally point" "$work/continue.log" '^event: frame [0-9]+ mission cleared$'
# The world of the checkpoint: the column, the SAM site and both helicopters, destroyed before it,
# are destroyed again as the checkpoint's objective begins, and none of them moves on.
for o in 3 4 5 6; do
  has "the continue shows object $o destroyed" "$work/continue.log" "^event: frame [0-9] destroyed obj $o "
done
still=$(grep -a '^npc: ' "$work/continue.log" | awk '!seen[$0]++' | awk '$5 >= 3 && $5 <= 6 && $11 != "0.00" { m = m " " $5 }
  END { print m == "" ? "still" : "moving:" m }')
check "the destroyed targets do not drive or fly" "still" "$still"

# The replay: Start at mission frame 2500 (the column, the SAM site and the first helicopter down)
# saves the recording from the in-game menu and quits; a second process plays it back from the
# replay screen: its samples and event lines are the mission's (replay_check.sh).
. "$(dirname "$0")/replay_check.sh"
replay_dir=$work/strike
replay_env=ORV_WIN32_KEYS=0x57
# The playback runs without the held key: the throttle's key is also the replay's fast-forward.
replay_play_env=
flight replay "$(echo "$shots" | tr ';' '\n' | awk -F@ '$1 + 0 < 2500' | paste -sd';');2500@0:0x10;2510@0:0" 2600 12
has "replay: the SAM site's destruction plays back" "$work/replay-play.txt" '^event: frame [0-9]+ destroyed obj 4 ground unit 3 by obj 0$'
has "replay: the first helicopter's destruction plays back" "$work/replay-play.txt" '^event: frame [0-9]+ destroyed obj 5 helicopter unit 4 by obj 0$'

# The retry: shot down after the checkpoint (the stick held forward once the save record is
# written), the game over's A starts the mission again at the checkpoint: objective 1 with
# objective 0's flags as saved, no DD nor take-off again, and it clears at the rally point.
find "$HOME" -path '*/remote/*' -type f -delete 2>/dev/null
stop='all phases done' fly_until "$orv7" "$work/retry.log" 300 "$work/strike" ORV_D3D_UNPACED=1 \
  ORV_WIN32_KEYS=0x57 ORV_XINPUT_SCRIPT="$(echo "$shots" | tr ';' '\n' | awk -F@ -v c="${c:-0}" '$1 + 0 < c' | paste -sd';');objective 1+0@0:0;save data: written+30@0:0:0,32767;game over+60@0:0x1000;+1@0:0"
check "the retried strike exits 0" 0 $?
retry=$(events "$work/retry.log" | awk '/ destroyed obj 0 /{d=1} d && / game over$/{g=1; next} g' |
  grep -vE ' (fired|wreck of|radio line|pad vibration) ' | sed -E 's/^event: frame [0-9]+ //' | paste -sd'|')
check "shot down after the checkpoint, the retry begins at it with its flags and clears" \
  "flag 3 value 1|flag 4 value 1|flag 5 value 1|flag 6 value 1|mission undecided|objective 1|unit 1 on path 1 of group 1|unit 9 on path 1 of group 2|area 0 entered kind 2 value 2|$(seq -f 'unit %g halted for the mission end' 0 9 | paste -sd'|')|mission cleared|all phases done" \
  "$retry"
in_order_ok=$(events "$work/retry.log" | awk '/ objective 1$/{o++} / destroyed obj 0 /{d=$3} / mission failed/{f=$3} / game over/{g=$3}
  END { print (o == 2 && d > 0 && f >= d && g > f) ? "yes" : "no (" o " " d " " f " " g ")" }')
check "the player is shot down in objective 1, fails and the game over follows" yes "$in_order_ok"
# Every aircraft's wreck comes down: it leaves play lower than the last line (flight line for the
# player, npc line for the others) before its destruction.
wrecks=$(grep -aE '^(flight|npc|event): ' "$work/a.log" "$work/retry.log" "$work/rest.log" | sed 's/^[^:]*://' | awk '
  /^flight: / { y[0] = $9 }
  /^npc: / { y[$5] = $8 }
  / destroyed obj [0-9]+ aircraft / { k[$6] = y[$6]; d[$6] = 1 }
  / wreck of obj [0-9]+ gone / && ($7 in d) { n++; if (!($11 + 0 < k[$7])) bad = bad " " $7 ":" k[$7] "->" $11; delete d[$7] }
  END { print (n > 0 && bad == "") ? "down" : "not down (" n ":" bad ")" }')
check "every aircraft's wreck leaves play below where it was destroyed" "down" "$wrecks"
# Each shot-down helicopter's wreck falls with its debris body: it leaves play at least 20 m
# below its last npc line before its destruction (hovering on, it left at that height).
heliwrecks=$(grep -aE '^(npc|event): ' "$work/a.log" | awk '
  /^npc: / { y[$5] = $8 }
  / destroyed obj [0-9]+ helicopter / { k[$6] = y[$6]; d[$6] = 1 }
  / wreck of obj [0-9]+ gone / && ($7 in d) { n++; if (!($11 + 20 < k[$7])) bad = bad " " $7 ":" k[$7] "->" $11; delete d[$7] }
  END { print (n == 2 && bad == "") ? "down" : "not down (" n ":" bad ")" }')
check "both helicopters' wrecks fall" "down" "$heliwrecks"

# The paced run, which plays beside every unpaced run above, is compared once it has ended.
wait "$paced"
check "the paced strike exits 0" 0 $?
if diff <(lines "$work/a.log") <(lines "$work/paced.log") >"$work/paced-diff.txt"; then
  echo "ok: the paced run gives the same lines"
else
  echo "FAILED: the paced run differs"; cat "$work/paced-diff.txt"; fail=1
fi

exit $fail
