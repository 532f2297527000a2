#!/usr/bin/env bash
# A helicopter's object sound in the real orv7, headless, on the simulated clock, in copies of the
# demo data whose campaign mission 1 places a helicopter (unit kind 1) 1200 m ahead of the player,
# 150 m to the right of its line at its height, hovering, with an aircraft number (the enemy
# fighter's missiles out of range):
#  - "rotor": the information-table package's object information (item 3, empty in the demo data)
#    holds that number's record with class 5 (helicopter), and the weapon bank holds the
#    helicopter's rotor loop (cue 78) and its fast fly-by (cue 76): the helicopter's sound starts
#    the loop as the player comes within its range and the fly-by as the player passes it (the kit
#    starts HELI_ROTOR and HELI_FLYBY);
#  - "unlisted": the same without the record: the helicopter's class is 0, it gets no sound.
#   heli_sound.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup helisound "$@"
. "$(dirname "$0")/logged_flight.sh"
starts() { grep -a '^\[audiokit\] starts by cue: ' "$1" | tail -1; }
heli='unit 2 0 150 3000 1200 0 180\nmodel 2\nmember 1 60 8\naircraft 900'
cues='78 HELI_ROTOR 2 20 2000 0 afterburner.wav\n76 HELI_FLYBY 4 20 1500 - flyby.wav'
# copy <name> <object-information records>
copy() {
  build "$1" "sed -i 's/^engage 0 10000\$/&\\n$heli/; s/^weapon 7 2 1 2000 /weapon 7 2 1 1 /' mission_tree.txt &&
    grep -q '^aircraft 900\$' mission_tree.txt &&
    sed -i 's/^169 AIRCRAFT_PASS_3 .*/&\\n$cues/' weapons.cues.txt && grep -q '^78 HELI_ROTOR ' weapons.cues.txt &&
    printf '0 0 %s\\n' '$2' > object_info.bin.words.txt &&
    sed -i 's/ info_tables @aircraft.bin @missions.bin \[\] \[\] / info_tables @aircraft.bin @missions.bin [] @object_info.bin /' packages.txt &&
    grep -q ' @object_info.bin ' packages.txt"
  fly_until "$orv7" "$work/$1.log" 12 "$work/$1" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
  check "the $1 run exits 0" 0 $?
  has "the $1 copy's helicopter appears ahead" "$work/$1.log" '^event: frame 1 appeared obj 2 .* pos 150.00 3000.00 1200.00$'
}
copy rotor "1 0 900 5 0 0 0 0 0"
for cue in HELI_ROTOR HELI_FLYBY; do
  case " $(starts "$work/rotor.log") " in
    *" $cue 1 "*) echo "ok: the kit starts $cue once" ;;
    *) echo "FAILED: the kit starts $cue once ($(starts "$work/rotor.log"))"; fail=1 ;;
  esac
done
lacks "the player flies past the helicopter unharmed" "$work/rotor.log" '^event: .* destroyed obj 0 '
copy unlisted "0"
case " $(starts "$work/unlisted.log") " in
  *" HELI_"*) echo "FAILED: an unlisted helicopter gets no sound ($(starts "$work/unlisted.log"))"; fail=1 ;;
  *) echo "ok: an unlisted helicopter gets no sound" ;;
esac
exit $fail
