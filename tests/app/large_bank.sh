#!/usr/bin/env bash
# Campaign mission 1 in the real orv7, headless, on the simulated clock, from a copy of the demo
# data whose weapon bank (the mission category's sound package, list 19) is grown past one
# 512 KiB read of the package file by cues written ahead of its own: the mission loads (no
# content-load error), the pad's missile destroys the fighter and the kit starts the bank's
# launch and destruction cues, exit 0.
#   large_bank.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup bank "$@"
. "$(dirname "$0")/logged_flight.sh"

grow='for i in 1 2 3 4 5; do echo "$((200 + i)) BANK_FILL_$i 4 300 20000 - explosion.wav"; done >fill.txt
      cat fill.txt weapons.cues.txt >grown.txt && mv grown.txt weapons.cues.txt && rm fill.txt'
build big "$grow"
size=$(stat -c %s "$work/build-big/gen/weapons.cue")
if [ "$size" -gt 524288 ]; then echo "ok: the grown bank has $size bytes, more than one read"
else echo "FAILED: the grown bank has only $size bytes"; fail=1; fi

stop='entered mode "InterruptShiftDLCLoadError"'
fly_until "$orv7" "$work/big.log" 12 "$work/big" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="60@0:0x2000;70@0:0"
check "the run exits 0" 0 $?
lacks "no content-load error" "$work/big.log" 'InterruptShiftDLCLoadError'
has "the mission starts" "$work/big.log" 'entered mode "CampaignGame"'
has "the missile destroys the fighter" "$work/big.log" '^event: frame [0-9]+ destroyed obj 1 aircraft unit 1 by obj 0$'
starts=$(grep -a '^\[audiokit\] starts by cue: ' "$work/big.log" | tail -1)
for cue in MISSILE_LAUNCH DESTROY_AIR; do
  case " $starts " in *" $cue "[0-9]*) echo "ok: the kit started $cue" ;; *) echo "FAILED: the kit did not start $cue ($starts)"; fail=1 ;; esac
done
exit $fail
