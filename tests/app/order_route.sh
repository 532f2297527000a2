#!/usr/bin/env bash
# The tutorial's trainee under its unit's orders in the real orv7, headless, on the simulated clock
# (a copy of the demo data whose first campaign mission is the tutorial, a pilot mission, so the
# soldier follows its unit's orders):
#  - its unit's move order walks it to the route node nearest to the order's point among those
#    its unit's name allows: its own mark, 15 m short of the point, not the player unit's mark on
#    the point; the route search carries the unit's name hash (its "unit:" line's);
#  - a copy without the tree's name lines: the unit has no name, so every node is allowed and the
#    order walks the soldier to the mark on the point.
#   order_route.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup order "$@"
. "$(dirname "$0")/logged_flight.sh"
orders() { grep -a '^order: ' "$1" | awk '!seen[$0]++' | sed -E 's/^order: frame [0-9]+ //'; }

tutorial_first="sed -i 's/^mission 1\$/mission 9/; s/^mission 6\$/mission 1/' missions.txt && grep -q '^package 0x4D534E05' missions.txt"
build tutorial "$tutorial_first"
fly_until "$orv7" "$work/a.log" 5 "$work/tutorial" ORV_D3D_UNPACED=1
check "the run exits 0" 0 $?
check "the trainee's order walks it to its own unit's mark, its search tagged by the unit's name" \
  "obj 1 unit 1 tag node \"trainee_mark\"" "$(orders "$work/a.log" | sed -E 's/ tag 0x[0-9A-F]{8} / tag /')"
name=$(grep -aoE '^unit: frame [0-9]+ unit 1 name 0x[0-9A-F]{8}' "$work/a.log" | head -1 | awk '{print $NF}')
tag=$(orders "$work/a.log" | awk '{print $6}' | head -1)
check "the tag is the unit's name hash" "${name:-none}" "$tag"
lacks "no untagged search" "$work/a.log" '^order: .* tag 0x00000000 '

build unnamed "$tutorial_first && sed -i '/^name /d' tutorial_tree.txt"
fly_until "$orv7" "$work/none.log" 5 "$work/unnamed" ORV_D3D_UNPACED=1
check "the run without names exits 0" 0 $?
check "without a name every node is allowed: the mark on the order's point" \
  "obj 1 unit 1 tag 0x00000000 node \"apron_mark\"" "$(orders "$work/none.log")"

exit $fail
