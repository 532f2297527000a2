#!/usr/bin/env bash
# A campaign mission quit at its checkpoint continues from there after a restart: two runs of the
# real orv7, headless, on the simulated clock, over a copy of the demo data whose mission 1 has two
# flight phases and an objective flag group (flags 0 "stage1" and 1 "cleared" mission-wide, 2
# "enemies_down" and 3 "marks" objective 0's, which objective 1 keeps):
#  - the first run starts a new campaign from the top menu; the first objective's script sets
#    "marks" to 5, the pad fires once the first objective's checkpoint save is written (the game
#    holds while the save's status icon is up), the missile destroys the enemy fighter, the
#    script counts it in "enemies_down" and sets "stage1", whose clear moves on to the second phase;
#    its objective start takes the checkpoint (objective 1, the kept group's flags) and writes the
#    save record with the campaign marked suspended; Start at frame 1500 opens the in-game menu,
#    whose quit returns to the main menu, and the run ends there, exit 0;
#  - the second run, in the same home folder, reads the save record at the title and continues the
#    campaign from the top menu: straight to loading (no cut-scene), the mission begins at objective
#    1 (never 0) with "enemies_down" 1 and "marks" 5 from its first frame, and the fighter shot
#    down before the checkpoint is destroyed again (a wreck with no killer), exit 0;
#  - a third run over the same data that starts a new campaign begins at objective 0 again.
#   checkpoint_continue.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup continue "$@"
. "$(dirname "$0")/logged_flight.sh"

build checkpoint "sed -i '/^flag cleared\$/,\$d' mission_tree.txt &&
  printf '%s\n' 'flag stage1' 'flag cleared' 'group 1' 'flag enemies_down' 'flag marks' \
    'phase 100000 100000 3600 stage1 1 next' 'phase 100000 100000 3600 cleared 300' >>mission_tree.txt &&
  sed -i 's/Game.SetMissionFlag(\"cleared\", 1)/Game.SetMissionFlag(\"stage1\", 1)/' mission_script.lua &&
  sed -i 's/^  objectives_started = objectives_started + 1\$/  Game.SetMissionFlag(\"marks\", 5)/' mission_script.lua"
grep -q 'stage1' "$work/src-checkpoint/mission_script.lua" || { echo "FAILED: the copy's script sets no stage1"; exit 1; }

modes() { grep -aoE 'entered mode "[A-Za-z0-9]+"' "$1" | awk '!seen[$0]++' | tr -d '"' | awk '{printf "%s ", $3}'; }

# The first run: a new campaign, the fight, the second phase's checkpoint, the quit.
stop='entered mode "MainMenuReturn"' fly_until "$orv7" "$work/first.log" 600 "$work/checkpoint" ORV_D3D_UNPACED=1 \
  ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2,6000!6001:3" ORV_XINPUT_SCRIPT="objective 0+0@0:0;save data: written+1@0:0x2000;+10@0:0;1500@0:0x10;1510@0:0"
check "the first run exits 0" 0 $?
has "the first objective's script sets marks" "$work/first.log" '^event: frame [0-9]+ flag 3 value 5$'
has "the player's missile destroys the fighter" "$work/first.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
has "the kill is counted in enemies_down" "$work/first.log" '^event: frame [0-9]+ flag 2 value 1$'
has "the second phase begins" "$work/first.log" '^event: frame [0-9]+ objective 1$'
lacks "the mission does not end" "$work/first.log" '^event: .* (mission cleared|mission failed|all phases done)'
order=$(events "$work/first.log" | awk '/ objective 0$/{a=$3; s=1} / flag 2 value 1$/{k=$3} / objective 1$/{b=$3}
  END { print (s && k > a && b > k && b < 1500) ? "in order" : "out of order (" a ", " k ", " b ")" }')
check "objective 0, the kill, then objective 1 before the pause" "in order" "$order"
has "the checkpoint writes the save record" "$work/first.log" '^save data: written$'
check "the first run goes from a new campaign through the mission back to the main menu" \
  "MainMenuStart CampaignEntryPoint CampaignCutScene1 CampaignCutOnlyACSel ACSelectCampaign CampaignCutScene2 LoadingCampaignGame CampaignGame MainMenuReturn " \
  "$(modes "$work/first.log" | sed 's/^Init Startup //')"
saves=$(find "$HOME" -path '*/remote/*' -type f -name 'savedata_*' | wc -l)
check "one save record in the remote storage" 1 "$saves"

# The second run: the title reads the save record, the top menu's continue resumes the mission.
fly_until "$orv7" "$work/second.log" 3 "$work/checkpoint" ORV_D3D_UNPACED=1 \
  ORV_UI_SCRIPT="100000=0,101000=1,2000/5=7" ORV_XINPUT_PADS=0
check "the second run exits 0" 0 $?
has "the title reads the save record" "$work/second.log" '^save data: loaded$'
check "the continue goes straight to loading the suspended mission" \
  "MainMenuStart CampaignEntryPointContinue LoadingCampaignGame CampaignGame " "$(modes "$work/second.log" | sed 's/^Init Startup //')"
has "the mission begins at the checkpoint's objective" "$work/second.log" '^event: frame [0-9] objective 1$'
lacks "objective 0 is not played again" "$work/second.log" '^event: frame [0-9]+ objective 0$'
has "enemies_down comes back as saved" "$work/second.log" '^event: frame [0-9] flag 2 value 1$'
has "marks comes back as saved" "$work/second.log" '^event: frame [0-9] flag 3 value 5$'
has "the fighter shot down before the checkpoint is destroyed again" "$work/second.log" \
  '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj -1$'

# A new campaign over the same save begins the mission from its start.
fly_until "$orv7" "$work/third.log" 2 "$work/checkpoint" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
check "the third run exits 0" 0 $?
has "a new campaign begins at objective 0" "$work/third.log" '^event: frame [0-9] objective 0$'
lacks "with no flag of the checkpoint" "$work/third.log" '^event: frame [0-9] flag 2 value 1$'

exit $fail
