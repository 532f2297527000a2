#!/bin/bash
# The real orv7 playing a DD: a copy of the demo data gives campaign mission 1 a DD list (the
# demo's DD dd_ms01_01a twice, one pair) and a cut phase before its flight phase. The DD starts
# as the mission begins, its cinema plays the DD's scene (one cut of 45 frames at 30 a second) to
# its end, it needs the in-mission resources so play resumes without a fade-in, then the first
# objective begins and the fight goes on. The demo data as it is plays no DD.
#   mission_dd.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
. "$(dirname "$0")/logged_flight.sh"
demo_setup dd "$@"

build dd "sed -i 's/^phase_bound 0\$/phase_bound 2\\ncolumns 0x1BA09152 0x1BA09152/' missions.txt &&
  sed -i 's/^phase 100000 /cut 1\\nphase 100000 /' mission_tree.txt &&
  grep -q '^columns 0x1BA09152' missions.txt && grep -q '^cut 1\$' mission_tree.txt"

fly_until "$orv7" "$work/dd.log" 4 "$work/dd" ORV_D3D_UNPACED=1
check "the run with a DD exits 0" 0 $?
has "the DD starts" "$work/dd.log" '^event: frame [0-9]+ dd 0 started cinema 0x1BA09152$'
has "the DD finishes without a fade-in" "$work/dd.log" '^event: frame [0-9]+ dd finished$'
has "the first objective begins" "$work/dd.log" '^event: frame [0-9]+ objective 0$'
has "the DD's cinema plays the scene of its package" "$work/dd.log" \
  '^event: frame [0-9]+ dd cinema "DD_MS01_01A" played [0-9]+ sequencer updates$'
# The cut's 45 frames at 30 a second are 90 frames of the game's 60 (a few more end the scene),
# each stepping the sequencer at least once.
order=$(events "$work/dd.log" | awk '/ dd 0 started /{s=$3} / dd cinema /{c=$3; u=$(NF-2)} / dd finished/{f=$3}
  / objective 0$/{o=$3}
  END { ok = s != "" && c == f && f - s >= 90 && f - s <= 110 && u >= f - s && o >= f
        print ok ? "in order" : "out of order (" s ", " c ", " u ", " f ", " o ")" }')
check "the DD's cinema plays its cut to the end, then the objective begins" "in order" "$order"
lacks "the DD is not skipped" "$work/dd.log" '^event: .* dd skipped'

# Two DDs in the list: the objective that begins after the first marks the second as the place a
# retry from its checkpoint takes the DDs up again.
build dd2 "sed -i 's/^phase_bound 0\$/phase_bound 4\\ncolumns 0x1BA09152 0x1BA09152 0x1BA09152 0x1BA09152/' missions.txt &&
  sed -i 's/^phase 100000 /cut 1\\nphase 100000 /' mission_tree.txt && grep -q '^phase_bound 4\$' missions.txt"
fly_until "$orv7" "$work/dd2.log" 4 "$work/dd2" ORV_D3D_UNPACED=1
check "the run with two DDs exits 0" 0 $?
has "the first DD starts" "$work/dd2.log" '^event: frame [0-9]+ dd 0 started cinema 0x1BA09152$'
has "the first objective begins" "$work/dd2.log" '^event: frame [0-9]+ objective 0$'
has "the objective after the first DD keeps the second's place for a retry" "$work/dd2.log" '^event: frame [0-9]+ dd start index 2$'
lacks "with one DD the place stays at the first" "$work/dd.log" '^event: .* dd start index '

fly_until "$orv7" "$work/plain.log" 4 "$work/data" ORV_D3D_UNPACED=1
check "the demo data as it is exits 0" 0 $?
has "without a DD list the first objective begins" "$work/plain.log" '^event: frame [0-9]+ objective 0$'
lacks "without a DD list no DD plays" "$work/plain.log" '^event: .* dd '

exit $fail
