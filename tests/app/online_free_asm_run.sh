#!/usr/bin/env bash
# The free air strike of a versus battle, in two headless orv7 processes over the loopback hub, on
# a copy of the demo data in which:
#  - the skill list has skill 0 (the one every fresh save's decks hold) with effect 55, the free
#    air strike, and the effect-kind list describes kinds up to 55;
#  - the demo aircraft is a multirole (category 1), so its role word carries the air-strike
#    permission;
#  - the online mission's first seat flies at 100 m, a ground target stands 1.6 km ahead of it on
#    its heading, and the other seats are 3 km off to the side, out of its way.
# The host's target is the ground target (on the second team's side, phase group 1 of kind 2);
# once it has stayed in the strike cone long enough, the host's entry press (left shoulder held,
# right shoulder) starts the free run, whose start sets the HUD's air-strike start flag (the ASM
# display's start tone follows that flag where the HUD steps its displays; in online play the HUD
# is in its online mode and steps none). Both processes exit 0.
#   online_free_asm_run.sh <orv7> <p2phub> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
hubexe=$2
. "$(dirname "$0")/demo_copy.sh"
demo_setup freeasm "$1" "$3" "$4" "$5" "$6" "$7"
build freeasm "sed -i 's/^0  0  2   # header\$/0  0  3   # header/' skill_list.bin.words.txt &&
  printf '0  0  0  0xF  0xF  0  0\n55  0x3F800000  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n' >>skill_list.bin.words.txt &&
  for k in \$(seq 39 55); do echo '0  0  0  0  0  0' >>skill_kinds.bin.words.txt; done &&
  sed -i '0,/^category 0\$/s//category 1/' aircraft.txt &&
  sed -i 's/^unit 0 0 0 500 0 0 0\$/unit 0 0 0 100 0 0 0/; s/^unit 0 0 0 500 3000 0 180\$/unit 0 0 3000 500 3000 0 180/;
    s/^unit 0 0 1500 500 1500 0 270\$/unit 0 0 -3000 500 1500 0 270/' online_tree.txt &&
  printf 'group 1 2\nunit 2 1 0 0 1600 0 180\nmodel 1\nmember 3 100 0\n' >>online_tree.txt &&
  grep -q '^unit 0 0 3000 500 3000 0 180\$' online_tree.txt && grep -q '^unit 0 0 -3000 500 1500 0 270\$' online_tree.txt"
data=$work/freeasm
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client
report() {
  for f in host client; do echo "--- $f"; grep -aE '^event: |entered mode' "$work/$f.log" | tail -30; done
  cat "$work/hub.err"
}
homes host client
start_hub
rules='2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:5+2100!2109:203:2+2100!2109:208:2+2100!2109:212:1+2100!2109:213:0+2100!2109:231:0'
run() {  # name, user id, UI script, pad script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
# The host's entry press, every 10 frames for 10 s of its battle.
press='sees member 1 aircraft+1@0:0x300'
for i in $(seq 1 60); do press="$press;+5@0:0;+5@0:0x300"; done
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started" "$press;+5@0:0") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started") &
client=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 sees member 1 aircraft' "$host"
check "the host plays the battle" 0 $?
# The flag, or the battle's end by the room's time limit without it.
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 (hud asm start flag|battle result [0-9]+)$' "$host"
flag=$(grep -acE '^event: frame [0-9]+ member 0 hud asm start flag$' "$work/host.log")
check "the host's free air strike raises the HUD's start flag" 1 "$flag"
kill -INT "$client" "$host" 2>/dev/null
wait "$client"
check "the client exits 0" 0 $?
client=
wait "$host"
check "the host exits 0" 0 $?
host=
stop_hub
# In log order: the battle, the run's start as a free run, the HUD's flag in that frame or later.
order=$(grep -aE '^event: frame [0-9]+ member 0 (sees member 1 aircraft|player asm run |hud asm start flag$)' "$work/host.log" |
  awk '/ sees member 1 aircraft/{if (!s) s=NR} / player asm run free$/{if (s && !r) r=NR} / player asm run path$/{p=NR}
    / hud asm start flag$/{if (r && !f) f=NR}
    END { print (s && r && f && !p) ? "in order" : "out of order (" s ", " r ", " f ", path " p ")" }')
check "the battle, the free run's start, the HUD's start flag" "in order" "$order"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
