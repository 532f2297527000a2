#!/usr/bin/env bash
# Plays campaign mission 1 of the demo data as a fight in the real orv7, headless, from the title,
# on the simulated clock (ORV_SIM_CLOCK=60), in copies of the data folder with HOME and the
# runtime folder in a temporary folder:
#  - the enemy fighter of unit 1 appears 4 km ahead and flies at the player; the pad script
#    presses the weapon button at mission frame 60; the player's missile, locked on the fighter,
#    destroys it before the fighter is within its weapon's 2 km, the mission script's handler makes
#    its objectives update and sets the clear flag and the mission clears (the "event:" lines), the
#    fighter fires nothing, and its wreck brakes, falls and leaves play within its death time,
#    exit 0; a missile kill breaks no part and strikes no aircraft, so the flare of the fighter's
#    point group 58 (the model set's effect attachment block) does not start;
#  - a second unpaced run and a paced run give the same event and flight lines, bit for bit;
#  - with the pad at rest the player fires nothing; the fighter (ordered to engage the player's
#    unit) flies at it and, within 2 km, fires its salvo of two missiles at it; they destroy the
#    player plane (a hit flashes the HUD), whose wreck falls, the mission fails, and after the
#    failed director's sequence (its 40 s wait, the game-over camera) the mission's state machine
#    reaches its game over;
#    nothing clears, exit 0;
#  - a copy whose fighter starts 600 m to the side: the missile, locked on, turns after it and
#    destroys it off the player's axis (a missile flying straight on would pass it 500 m away);
#  - a copy with a ground target 12 km ahead (the model set's ground target: its box is its shape
#    in the collision world) and a mission script that waits for two enemies: after the fighter's
#    destruction the pad script pushes the nose down toward it, within the missile's 5 km and 30
#    degree half cone the player locks on and fires at it, the missile destroys it, and only then
#    does the mission clear;
#  - a copy whose mission script has a syntax error and one without the script report it and
#    play on without a script (the fighter is destroyed, nothing clears the mission), exit 0.
#   first_fight.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup fight "$@"
# The event and flight lines of a log up to mission frame 960, once each (the debugger output
# may reach standard error twice).
lines() { grep -aE '^(event|flight|npc): ' "$1" | awk '!seen[$0]++ && $3 + 0 <= 960'; }

# fight <log> <data folder> [settings...]: flies until the flight line of mission time $until s
# (16 unless set) and answers the run's exit code.
. "$(dirname "$0")/logged_flight.sh"
until=16
fight() {
  local log=$1 dir=$2
  shift 2
  fly_until "$orv7" "$log" "$until" "$dir" "$@"
}

shot="60@0:0x2000;70@0:0"
fight "$work/a.log" "$work/data" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot"
check "the fight exits 0" 0 $?
has "the player plane appears" "$work/a.log" '^event: frame 1 appeared obj 0 aircraft unit 0 side 1 '
has "the enemy fighter appears 4 km ahead" "$work/a.log" '^event: frame 1 appeared obj 1 aircraft unit 1 side 2 pos 0.00 3000.00 4000.00$'
has "the fighter flies at the player" "$work/a.log" '^npc: frame 60 obj 1 pos 0.00 [0-9.]+ 39[0-9][0-9]\.'
has "the player fires a missile at the locked fighter" "$work/a.log" '^event: frame 6[0-9] fired type 6 class 1 by obj 0 at obj 1$'
lacks "the player plane, never hit, has no damage flash" "$work/a.log" '^event: .* hud damage flash$'
has "the player's missile destroys the fighter" "$work/a.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
has "the mission clears" "$work/a.log" '^event: frame [0-9]+ mission cleared$'
# The kill reaches the statistics manager: the save record counts one air kill in the frame of the
# destruction (a campaign kill earns no points of its own).
kill=$(grep -a '^\(event\|reward\): ' "$work/a.log" | awk '!seen[$0]++' | awk '/ destroyed obj 1 /{d=$3}
  /^reward: .* air kills 1 ground kills 0 /{if (!r) r=$3} END { print (d > 0 && r == d) ? "counted" : "not counted (" d ", " r ")" }')
check "the player's kill is counted in the save record's statistics as it happens" counted "$kill"
# The fighter's model carries an effect attachment block whose point group 58 is its crash flare:
# it starts when its wing pair breaks or it strikes an aircraft, not for a missile kill (the wreck
# once struck its own shape and started it).
lacks "the missile kill starts no crash flare of point group 58" "$work/a.log" '^effect: frame [0-9]+ obj 1 point group 58 started$'
lacks "the fighter fires nothing" "$work/a.log" '^event: .* fired .* by obj 1 '
lacks "the player's missile at the fighter warns of no incoming missile" "$work/a.log" '^event: .* incoming missile warning$'
lacks "the player plane is not destroyed" "$work/a.log" '^event: .* destroyed obj 0 '
wreck=$(events "$work/a.log" | awk '/ destroyed obj 1 /{d=$3} / wreck of obj 1 gone /{g=$3; y=$11}
  END { print (d > 0 && g > d + 240 && g <= d + 602 && y + 0 < 2880) ? "falls" : "does not fall (" d ", " g ", " y ")" }')
# Shot down at 3,000 m, the wreck falls under gravity: more than 120 m in its 5 s or more.
check "the fighter's wreck falls and leaves play within its 5 to 10 s death time" "falls" "$wreck"
order=$(events "$work/a.log" | awk '/ fired /{f=$3} / destroyed obj 1 /{d=$3} / objectives update 1$/{u=$3} / mission cleared/{c=$3}
  END { print (f > 0 && d > f && u >= d && c >= u) ? "in order" : "out of order" }')
check "fired, destroyed, the script's objectives update, cleared in that order" "in order" "$order"

fight "$work/b.log" "$work/data" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot"
check "the second fight exits 0" 0 $?
if diff <(lines "$work/a.log") <(lines "$work/b.log") >"$work/diff.txt"; then
  echo "ok: two runs give the same event and flight lines ($(lines "$work/a.log" | wc -l) lines)"
else
  echo "FAILED: two runs differ"; cat "$work/diff.txt"; fail=1
fi
fight "$work/paced.log" "$work/data" ORV_XINPUT_SCRIPT="$shot"
check "the paced fight exits 0" 0 $?
if diff <(lines "$work/a.log") <(lines "$work/paced.log") >"$work/diff.txt"; then
  echo "ok: the paced run gives the same lines"
else
  echo "FAILED: the paced run differs"; cat "$work/diff.txt"; fail=1
fi

# The pad at rest: the player fires nothing; the fighter flies at the player (its z falls) and fires
# its salvo at it; the missiles destroy the player plane; the mission fails and, once the failed
# director is done, reaches its game over; nothing clears.
until=60 fight "$work/rest.log" "$work/data" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
check "the run at rest exits 0" 0 $?
lacks "at rest the player fires nothing" "$work/rest.log" '^event: .* fired .* by obj 0 '
has "at rest the fighter fires at the player" "$work/rest.log" '^event: frame [0-9]+ fired type 29 class 1 by obj 1 at obj 0$'
# Each of the salvo's missiles, homing on the player from its start, raises the incoming-missile
# warning in the frame it is fired.
warn=$(events "$work/rest.log" | awk '/ fired type 29 .* at obj 0$/{f[$3]++; n++} / incoming missile warning$/{w[$3]++; m++}
  END { ok = n > 0 && m == n; for (k in f) if (w[k] != f[k]) ok = 0; print ok ? "warned" : "not warned (" n " fired, " m " warnings)" }')
check "each missile fired at the player raises the incoming-missile warning as it is fired" "warned" "$warn"
has "the fighter's missiles destroy the player plane" "$work/rest.log" '^event: frame [0-9]+ destroyed obj 0 aircraft unit 0 by obj 1$'
# A missile's hit on the player plane flashes the HUD (its damage flash), by the time it is down.
flash=$(events "$work/rest.log" | awk '/ hud damage flash$/{if (!h) h=$3} / destroyed obj 0 /{if (!d) d=$3}
  END { print (h > 0 && d > 0 && h <= d) ? "flashes" : "does not flash (" h ", " d ")" }')
check "the missiles' hit on the player plane flashes the HUD" "flashes" "$flash"
has "the mission fails" "$work/rest.log" '^event: frame [0-9]+ mission failed$'
has "the failed director ends in the game over" "$work/rest.log" '^event: frame [0-9]+ game over$'
has "the failure opens the HUD's tips, which hold its message back" "$work/rest.log" \
  '^event: frame [0-9]+ tips open text 0x[0-9A-F]{8}, failure message held$'
lacks "at rest the mission does not clear" "$work/rest.log" '^event: .* mission cleared'
lacks "the fighter's kill of the player counts no kill for the player" "$work/rest.log" '^reward: .* air kills [1-9]'
order=$(events "$work/rest.log" | awk '/ fired /{if (!f) f=$3} / destroyed obj 0 /{d=$3} / mission failed/{m=$3} / game over/{g=$3}
  END { print (f > 0 && d > f && m >= d && g > m + 60 * 40) ? "in order" : "out of order (" f ", " d ", " m ", " g ")" }')
check "fired, destroyed, failed, game over 40 s on" "in order" "$order"
# The state machine's game over holds the pad vibration (its channels go quiet until it ends).
held=$(events "$work/rest.log" | awk '/ game over$/{if (!g) g=$3} / pad vibration held$/{if (!h) h=$3}
  END { print (g > 0 && h >= g) ? "held" : "not held (" g ", " h ")" }')
check "the game over holds the pad vibration" "held" "$held"
# The player's wreck falls too: shot down near 3,000 m, it leaves play more than 120 m lower.
wreck=$(events "$work/rest.log" | awk '/ destroyed obj 0 /{d=$3} / wreck of obj 0 gone /{g=$3; y=$11}
  END { print (d > 0 && g > d && y + 0 < 2880) ? "falls" : "does not fall (" d ", " g ", " y ")" }')
check "the player's wreck falls" "falls" "$wreck"
chase=$(grep -a '^npc: ' "$work/rest.log" | awk '!seen[$0]++' | awk '$3 == 60 { a = $9 } $3 == 300 { b = $9 }
  END { print (a > b + 500) ? "chases" : "does not chase (" a ", " b ")" }')
check "at rest the fighter flies at the player" "chases" "$chase"

build offset "sed -i 's/^unit 2 0 0 3000 4000 0 180\$/unit 2 0 600 3000 4000 0 180/' mission_tree.txt"
fight "$work/offset.log" "$work/offset" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot"
check "the run with the fighter to the side exits 0" 0 $?
has "the fighter appears 600 m to the side" "$work/offset.log" '^event: frame 1 appeared obj 1 aircraft unit 1 side 2 pos 600.00 3000.00 4000.00$'
has "the player fires at the locked fighter to the side" "$work/offset.log" '^event: frame 6[0-9] fired type 6 class 1 by obj 0 at obj 1$'
has "the guided missile destroys it" "$work/offset.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
hit=$(events "$work/offset.log" | awk '/ destroyed obj 1 /{ print $3; exit }')
side=$(grep -a '^npc: ' "$work/offset.log" | awk '!seen[$0]++' | awk -v d="${hit:-0}" '$3 + 0 < d + 0 { x = $7 }
  END { print (x + 0 > 300) ? "off the axis" : "on the axis (x " x ")" }')
check "the fighter is off the player's axis when the missile reaches it" "off the axis" "$side"
# A ground target (unit kind 3, no weapons, model 1 of the model set, no hit sphere of its own: its
# model's collision box is its shape) 12 km ahead on the ground: in level flight at 3 km it never
# comes within the lock cone inside the lock range, so the pad dives at frame 400, fires at frame
# 2300 (about 4.4 km from it, nose on) and pulls up. The script clears after two enemies.
# Its clear waits 5 s (not the demo's 300 s): then the last phase is done, the mission ends, and
# the campaign goes on to its mission-end cut scene (the demo's "cd_06") and check point.
build ground "sed -i 's/^engage 0 10000\$/engage 0 10000\\nunit 2 0 0 0 12000 0 180\\nmodel 1\\nmember 3 100 0/' mission_tree.txt &&
  sed -i 's/^enemies = 1\$/enemies = 2/' mission_script.lua &&
  sed -i 's/^\\(phase .* cleared\\) 300\$/\\1 5/' mission_tree.txt"
# A home of its own: the cleared mission moves the saved campaign on to the strike, where the
# later runs' new campaigns would begin.
mkdir -p "$work/home-ground/Documents/VESKO"
# The mission's result screen goes on by the UI script.
until=60 stop='entered mode "CampaignCheckPoint"' fight "$work/ground.log" "$work/ground" HOME="$work/home-ground" ORV_D3D_UNPACED=1 \
  ORV_UI_SCRIPT="$ORV_UI_SCRIPT,7200/5=1" \
  ORV_XINPUT_SCRIPT="$shot;400@0:0:0,32767;430@0:0:0,0;2300@0:0x2000;2310@0:0;2330@0:0:0,-32767;2400@0:0:0,0"
check "the run with a ground target exits 0" 0 $?
has "the ground target appears" "$work/ground.log" '^event: frame 1 appeared obj 2 ground unit 2 side 2 pos 0.00 0.00 12000.00$'
has "the player still destroys the fighter" "$work/ground.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
has "the diving player fires at the locked ground target" "$work/ground.log" '^event: frame 230[0-9] fired type 6 class 1 by obj 0 at obj 2$'
has "the missile destroys the ground target" "$work/ground.log" '^event: frame [0-9]+ destroyed obj 2 ground unit 2 by obj 0$'
lacks "the ground target fires nothing" "$work/ground.log" '^event: .* fired .* by obj 2 '
has "the save record counts the air and the ground kill" "$work/ground.log" '^reward: frame [0-9]+ air kills 1 ground kills 1 '
order=$(events "$work/ground.log" | awk '/ destroyed obj 1 /{a=$3} / objectives update 1$/{u=$3} / fired .* at obj 2$/{f=$3}
  / destroyed obj 2 /{d=$3} / objectives update 2$/{v=$3} / mission cleared/{c=$3}
  END { print (a > 0 && u >= a && f > u && d > f && v >= d && c >= v) ? "in order" : "out of order (" a ", " u ", " f ", " d ", " v ", " c ")" }')
check "fighter destroyed, objectives update 1, target fired at and destroyed, update 2, then the clear" "in order" "$order"
has "the last phase is done" "$work/ground.log" '^event: frame [0-9]+ all phases done$'
order=$(events "$work/ground.log" | awk '/ mission cleared/{c=$3} / all phases done/{e=$3}
  END { print (c > 0 && e >= c + 300 && e <= c + 420) ? "5 s on" : "not 5 s on (" c ", " e ")" }')
check "the phases are done after the clear's 5 s (and its fade, under 7 s)" "5 s on" "$order"
modes=$(grep -aoE 'entered mode "[A-Za-z0-9]+"' "$work/ground.log" | awk '!seen[$0]++' | sed -n '/"CampaignGame"/,$p' | tr -d '"' | awk '{printf "%s ", $3}')
check "the mission ends into its cut scene and check point" \
  "CampaignGame CampaignCutScene3 CampaignCheckPoint " "$(echo "$modes" | awk '{print $1, $2, $3 " "}')"
lacks "the campaign does not load mission 0 after the win" "$work/ground.log" 'entered mode "InterruptShiftDLCLoadError"'
# The mission's end cut-scene is the demo's "cd_06"; the check point after it goes on to the
# campaign's next mission, the strike.
cut=$(awk '/entered mode "CampaignCutScene3"/{c=1} c && /cut-scene: cinema 0x5DF2A71F "CD_06" loaded/{l=1}
  c && l && /cut-scene: cinema 0x5DF2A71F ended after [0-9]+ sequencer updates/{print "plays"; exit}' "$work/ground.log")
check "the mission-end cut-scene loads and plays" plays "${cut:-no}"
# A copy whose script makes two objects a second into the first objective, places one 100 m
# above the camera by the behind-relocation (which places from the camera's position, here behind
# the other), keeps its height in the objective's flag "marker_height", then places it 500 m ahead
# of the other by the relative relocation (from the other's transform), keeps that distance in
# "marker_ahead", places it 500 m ahead of the player's aircraft by its name "PLAYER" and keeps
# that distance in "marker_player", and deletes both again.
cat >"$work/marker.lua" <<'LUA'

function PlaceMarker()
  Game.WaitTime(1.0)
  local reference = Game.CreateObject()
  local marker = Game.CreateObject()
  if reference == nil or marker == nil then
    return
  end
  reference:SetDDName("marker_reference")
  marker:SetDDName("marker")
  Game.RelocateMs01Drevak("marker", "marker_reference", 0, 100, 0, 0, 0, 0)
  Game.SetMissionFlag("marker_height", math.floor(marker:GetPositionY()))
  Game.RelocateObjectRelative("marker", "marker_reference", 0, 0, 500, 0, 0, 0)
  Game.SetMissionFlag("marker_ahead", math.floor(marker:GetPositionZ() - reference:GetPositionZ() + 0.5))
  Game.RelocateObjectRelative("marker", "PLAYER", 0, 0, 500, 0, 0, 0)
  Game.SetMissionFlag("marker_player", math.floor(Game.GetObjectDistance(marker, Game.GetPlayer()) + 0.5))
  Game.DeleteObject(marker)
  Game.DeleteObject(reference)
end
LUA
build marker "sed -i 's/^flag 00_flag_BGM_change_01\$/&\\ngroup 1\\nflag marker_height\\nflag marker_ahead\\nflag marker_player/' mission_tree.txt &&
  sed -i 's/^  Game.CreateCoroutine(DangerScene)\$/&\\n  Game.CreateCoroutine(PlaceMarker)/' mission_script.lua &&
  cat '$work/marker.lua' >>mission_script.lua && grep -q '^flag marker_height\$' mission_tree.txt &&
  grep -q 'CreateCoroutine(PlaceMarker)' mission_script.lua"
# A home of its own, so the later runs start from the same save as before.
mkdir -p "$work/home-marker/Documents/VESKO"
until=30 stop="flag 5 value" fight "$work/marker.log" "$work/marker" HOME="$work/home-marker" ORV_D3D_UNPACED=1
check "the run with the script's marker exits 0" 0 $?
has "the script's marker is placed 100 m above the camera, which follows the player at 3,000 m" "$work/marker.log" \
  '^event: frame [0-9]+ flag 3 value 3[01][0-9][0-9]$'
has "then 500 m ahead of the other object by the relative relocation" "$work/marker.log" '^event: frame [0-9]+ flag 4 value 500$'
has "and about 500 m ahead of the player's aircraft, found by its name (placed from its next pose, a frame ahead)" "$work/marker.log" \
  '^event: frame [0-9]+ flag 5 value (49[0-9]|50[0-9])$'
build broken-script "printf 'function OnObjectives01Start(\n' >mission_script.lua"
fight "$work/broken.log" "$work/broken-script" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot"
check "the run with a broken script exits 0" 0 $?
has "the broken script is reported" "$work/broken.log" '^mission script: .*(failed|error)'
has "the mission plays on without it" "$work/broken.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
lacks "no script clears the mission" "$work/broken.log" '^event: .* mission cleared'
build no-script "sed -i 's/ @mission_script.lua / [] /' packages.txt"
fight "$work/none.log" "$work/no-script" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="$shot"
check "the run without a script exits 0" 0 $?
has "the missing script is reported" "$work/none.log" '^mission script: no chunk'
has "the mission plays on without it" "$work/none.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
lacks "no script clears the mission" "$work/none.log" '^event: .* mission cleared'

exit $fail
