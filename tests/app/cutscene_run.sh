#!/bin/bash
# The real orv7 playing a story cut-scene: a copy of the demo data gives campaign mission 1 the
# demo cut-scene "cd_06" as its first cut-scene. The campaign's first cut-scene mode loads its
# packages, the cut-scene framework's cinema loads the scene, sets its sounds up (its bank and cue
# table), prepares the cinema's movie
# (content 1 of the movie pack: 90 frames at 30 a second), plays the scene's 90 frames by the
# game's clock with the movie, ends by itself and closes the movie; the flow goes on to the
# aircraft selection and the mission. The demo data as it is plays no cut-scene. Each run ends
# on its own line, 10 frames into the mission, and the script waits for the process to exit.
#   cutscene_run.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
. "$(dirname "$0")/../../tools/demodata/log_checks.sh"
demo_setup cutscene "$@"
unset ORV_SIM_FRAMES

build cut "sed -i 's/^default_aircraft 3\$/default_aircraft 3\\ncutscene1 0x5DF2A71F/' missions.txt &&
  grep -q '^cutscene1 0x5DF2A71F' missions.txt"

cd "$work/cut"
ORV_SIM_CLOSE_AT='entered mode "CampaignGame"+10' "$orv7" 2>"$work/cut.log"
check "the run with a cut-scene exits 0" 0 $?
in_order "the first cut-scene plays its scene and movie, then the flow goes on" "$work/cut.log" \
  'entered mode "CampaignCutScene1"' 'movie: "cd_06" prepared, 1 streams' \
  'cut-scene: cinema 0x5DF2A71F "CD_06" loaded' "cut-scene: the cinema's sounds are set up" \
  'movie: the cinema movie is closed' \
  'cut-scene: cinema 0x5DF2A71F ended after' 'entered mode "CampaignCutOnlyACSel"' 'entered mode "CampaignGame"' \
  "process exit 0"
# 90 sequencer frames at 30 a second: about 180 game frames at 60 a second, some more for the
# segment's load and the start.
frames=$(sed -n 's/^cut-scene: cinema 0x5DF2A71F ended after [0-9]* sequencer updates in \([0-9]*\) frames$/\1/p' \
  "$work/cut.log" | head -n1)
if [ -n "$frames" ] && [ "$frames" -ge 180 ] && [ "$frames" -le 240 ]; then
  echo "ok: the scene played 3 s of game time ($frames frames)"
else
  echo "FAILED: the scene played ${frames:-no} frames (180 to 240 expected)"; fail=1
fi
shown=$(sed -n 's/^\[moviekit\] frames shown: \([0-9]*\)$/\1/p' "$work/cut.log" | tail -n1)
check "the movie showed its 90 frames by the kit's virtual time" 90 "${shown:-none}"

cd "$work/data"
ORV_SIM_CLOSE_AT='entered mode "CampaignGame"+10' "$orv7" 2>"$work/plain.log"
check "the demo data as it is exits 0" 0 $?
in_order "without a cut-scene the flow reaches the mission" "$work/plain.log" 'entered mode "CampaignCutScene1"' \
  'entered mode "CampaignGame"' "process exit 0"
# The title's menu background plays its own cinema (0xBD0AB74E) behind the menus; no other loads.
check "without a cut-scene no cinema but the menu background's loads" 0 \
  "$(grep -a '^cut-scene: ' "$work/plain.log" | grep -avc '^cut-scene: cinema 0xBD0AB74E ')"
# The background's cinema is no story cut-scene: its one segment comes from its single-file
# package, and its scene plays to its end.
lacks "the menus' background finds its segment's package" "$work/plain.log" 'segment [0-9]+ package failed to load'
has "the menus' background plays its scene to its end" "$work/plain.log" '^cut-scene: cinema 0xBD0AB74E ended after '
lacks "without a cut-scene no movie is prepared" "$work/plain.log" '^movie: '
shown=$(sed -n 's/^\[moviekit\] frames shown: \([0-9]*\)$/\1/p' "$work/plain.log" | tail -n1)
check "without a cut-scene no movie frame is shown" 0 "${shown:-0}"

exit $fail
