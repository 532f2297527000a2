#!/usr/bin/env bash
# The strike's named units in the real orv7, headless, on the simulated clock (a copy of the demo
# data whose first campaign mission is the strike):
#  - each unit of the tree's name lines carries a name hash of its own (the unit record's name);
#  - a route search for the column starts from the node its script opened under the column's
#    name, not from the SAM site's nearer one; the SAM site's from its own; the hangars' from the
#    airfield's gate, a node of no unit;
#  - the script's roaming size finds the column by its name;
#  - a copy without the name lines: no unit is named, so none of it is written.
#   unit_names.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup units "$@"
. "$(dirname "$0")/logged_flight.sh"
units() { grep -a '^unit: ' "$1" | awk '!seen[$0]++' | sed -E 's/^unit: frame [0-9]+ //'; }

strike_first="sed -i 's/^mission 1\$/mission 9/; s/^mission 3\$/mission 1/' missions.txt && grep -q '^package 0x4D534E02' missions.txt"
build strike "$strike_first"
fly_until "$orv7" "$work/a.log" 3 "$work/strike" ORV_D3D_UNPACED=1 ORV_WIN32_KEYS=0x57
check "the run exits 0" 0 $?
has "the column's route search starts from its own node" "$work/a.log" \
  "^unit: frame [0-9]+ unit 2 name 0x[0-9A-F]{8} nearest node \"column_road\" roaming (0\\.0|40\\.0)\$"
has "the SAM site's from its own" "$work/a.log" "^unit: frame [0-9]+ unit 3 name 0x[0-9A-F]{8} nearest node \"sam_pit\" roaming 0\\.0\$"
has "a hangar's from the airfield's gate" "$work/a.log" "^unit: frame [0-9]+ unit 7 name 0x[0-9A-F]{8} nearest node \"airfield_gate\" "
has "the script's roaming size finds the column by its name" "$work/a.log" \
  "^unit: frame [0-9]+ unit 2 name 0x[0-9A-F]{8} nearest node \"column_road\" roaming 40\\.0\$"
check "the ten units have ten names" 10 "$(units "$work/a.log" | awk '{print $4}' | sort -u | grep -vc '^0x00000000$')"
check "no other unit takes a roaming size" "" "$(units "$work/a.log" | awk '$2 != 2 && $NF != "0.0"')"

build unnamed "$strike_first && sed -i '/^name /d' strike_tree.txt"
fly_until "$orv7" "$work/none.log" 3 "$work/unnamed" ORV_D3D_UNPACED=1 ORV_WIN32_KEYS=0x57
check "the run without names exits 0" 0 $?
lacks "no unit is named" "$work/none.log" '^unit: '

exit $fail
