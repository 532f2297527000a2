#!/usr/bin/env bash
# The object sounds chosen by an object's information record, in the real orv7, headless, on the
# simulated clock, in one copy of the demo data whose campaign mission 1 places five objects near
# the player's line (hovering helicopters, unit kind 1, which turn to face the player, but for a
# map object, unit kind 2, which keeps its heading), each with an aircraft number whose record in the
# information-table package's object information (item 3, empty in the demo data) gives it a type
# or class code (the enemy fighter's missiles out of range):
#  - a boat (type code 16) 80 m left of the line: its wake loop (weapon bank, cue 33) as the player
#    comes within 150 m;
#  - a large bomber (type code 14, the map object) 1.2 km ahead, on the player's heading, 400 m
#    left of its line: its drone (the mission's bank, slot 7, the mission package's item 18:
#    cue 148) within 2500 m and its fly-by (149 to 151 by the speed) as the player passes within
#    500 m faster than the sound parameters' fly-by speed (lowered in the copy to 300 km/h: the
#    player flies at 600);
#  - the other large bomber (type code 15) 300 m right of the line: its pass (the same bank, 147)
#    within 500 m;
#  - a large missile (class code 15) 2 km ahead: its two voices (weapon bank, cues 129 and 99)
#    within 2000 m;
#  - a loudspeaker (type code 8): its announcement on a mono stream voice (the music archive's
#    sheet, cue 58) while it runs.
# A copy whose fighter, a large bomber by its record, the player chases in the DFM: its chase voice.
# A copy whose mission is of sound mode 2: a helicopter's rotor loop and fly-by from that mode's bank.
# And a copy whose first campaign mission is the demo's helicopter mission (the player flies the
# demo helicopter, player category 3) with a car (a ground unit of class code 6) driving west past
# the player's hillside: its engine loop (weapon bank, cue 22) while it moves within the cue's
# range. The kit starts each of those cues once.
#   world_sounds.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup worldsounds "$@"
. "$(dirname "$0")/logged_flight.sh"
starts() { grep -a '^\[audiokit\] starts by cue: ' "$1" | tail -1; }
# unit <aircraft number> <x> <z> [<heading> [<unit kind>]]: an object at the player's height.
unit() { printf 'unit 2 0 %s 3000 %s 0 %s\\nmodel 2\\nmember %s 60 8\\naircraft %s' "$2" "$3" "${4:-180}" "${5:-1}" "$1"; }
units="$(unit 901 -80 1000)\\n$(unit 902 -400 1200 0 2)\\n$(unit 903 400 2000)\\n$(unit 904 -250 600)\\n$(unit 906 300 1400)"
# Object information: two header words, the count, then each record's eight words (0, key, class
# code, type code, four zeros).
records='0 0 5 0 901 0 16 0 0 0 0 0 902 0 14 0 0 0 0 0 903 15 0 0 0 0 0 0 904 0 8 0 0 0 0 0 906 0 15 0 0 0 0'
weapon_cues='33 BOAT_WAKE 2 20 1000 0 engine.wav\n129 LARGE_MISSILE_BURN 2 20 6000 0 afterburner.wav\n99 LARGE_MISSILE_ROAR 2 20 6000 0 engine.wav'
# The bombers' bank.
bomber_cues='148 BOMBER_DRONE 2 20 3000 0 engine.wav\n147 BOMBER_PASS 2 20 1500 - flyby.wav\n149 BOMBER_FLYBY_1 2 20 1500 - flyby.wav\n150 BOMBER_FLYBY_2 2 20 1500 - flyby.wav\n151 BOMBER_FLYBY_3 2 20 1500 - flyby.wav'
build sounds "sed -i 's/^engage 0 10000\$/&\\n$units/; s/^weapon 7 2 1 2000 /weapon 7 2 1 1 /' mission_tree.txt &&
  grep -q '^aircraft 904\$' mission_tree.txt &&
  sed -i 's/^169 AIRCRAFT_PASS_3 .*/&\\n$weapon_cues/' weapons.cues.txt && grep -q '^99 LARGE_MISSILE_ROAR ' weapons.cues.txt &&
  printf 'category 1\\n%b\\n' '$bomber_cues' > world_sounds.cues.txt && grep -q '^151 BOMBER_FLYBY_3 ' world_sounds.cues.txt &&
  sed -i 's/^0x44E10000  # 0x03C /0x43960000  # 0x03C /' sound_params.bin.words.txt && grep -q '^0x43960000  # 0x03C ' sound_params.bin.words.txt &&
  awk '\$3 == \"mission_1\" && \$22 == \"@mission_item.bin\" { \$22 = \"@world_sounds.cue\" } 1' packages.txt > p && mv p packages.txt &&
  grep -q '^0x4D534E01 .* @world_sounds.cue ' packages.txt &&
  sed -i 's/^cue 77 BGM_DANGER_LOOP .*/&\\ncue 58 SPEAKER_ANNOUNCE -1 0 3000 0 music_calm_0.wav/' DATA10.pac.txt &&
  grep -q '^cue 58 SPEAKER_ANNOUNCE ' DATA10.pac.txt &&
  printf '%s\\n' '$records' > object_info.bin.words.txt &&
  sed -i 's/ info_tables @aircraft.bin @missions.bin \[\] \[\] / info_tables @aircraft.bin @missions.bin [] @object_info.bin /' packages.txt &&
  grep -q ' @object_info.bin ' packages.txt"
fly_until "$orv7" "$work/sounds.log" 12 "$work/sounds" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
check "the run exits 0" 0 $?
for obj in 2 3 4 5 6; do
  has "object $obj appears" "$work/sounds.log" "^event: frame [0-9]+ appeared obj $obj "
done
for cue in BOAT_WAKE BOMBER_DRONE BOMBER_PASS LARGE_MISSILE_BURN LARGE_MISSILE_ROAR SPEAKER_ANNOUNCE; do
  case " $(starts "$work/sounds.log") " in
    *" $cue 1 "*) echo "ok: the kit starts $cue once" ;;
    *) echo "FAILED: the kit starts $cue once ($(starts "$work/sounds.log"))"; fail=1 ;;
  esac
done
case " $(starts "$work/sounds.log") " in
  *" BOMBER_FLYBY_"[123]" 1 "*) echo "ok: the kit starts one bomber fly-by" ;;
  *) echo "FAILED: the kit starts one bomber fly-by ($(starts "$work/sounds.log"))"; fail=1 ;;
esac
lacks "the player flies past them unharmed" "$work/sounds.log" '^event: .* destroyed obj 0 '

# The large bomber's chase voice: the first fight's fighter, with a record of type code 14, flies
# away 500 m ahead a little slower than the player, and the pad's entry press (left shoulder held,
# right shoulder) starts the player's DFM on it: pursued by the player, it sounds its chase voice
# (the mission's bank, cue 146).
build chase "sed -i 's/^unit 2 0 0 3000 4000 0 180\$/unit 2 0 0 3000 500 0 0/; s/^engage 0 10000\$//;
  s/^member 0 100 8\$/&\\naircraft 907/; s/^pilot 40 120 10 250 /pilot 40 120 10 555 /' mission_tree.txt &&
  grep -q '^aircraft 907\$' mission_tree.txt &&
  printf 'category 1\\n146 BOMBER_CHASE 2 20 3000 0 engine.wav\\n' > world_sounds.cues.txt &&
  awk '\$3 == \"mission_1\" && \$22 == \"@mission_item.bin\" { \$22 = \"@world_sounds.cue\" } 1' packages.txt > p && mv p packages.txt &&
  printf '0 0 1 0 907 0 14 0 0 0 0\\n' > object_info.bin.words.txt &&
  sed -i 's/ info_tables @aircraft.bin @missions.bin \[\] \[\] / info_tables @aircraft.bin @missions.bin [] @object_info.bin /' packages.txt &&
  grep -q ' @object_info.bin ' packages.txt && grep -q '^0x4D534E01 .* @world_sounds.cue ' packages.txt"
fly_until "$orv7" "$work/chase.log" 12 "$work/chase" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="200@0:0x300;210@0:0"
check "the chase run exits 0" 0 $?
has "the entry press starts the player's DFM on the bomber" "$work/chase.log" '^event: frame [0-9]+ player dfm state 0x01 .* target obj 1$'
case " $(starts "$work/chase.log") " in
  *" BOMBER_CHASE 1 "*) echo "ok: the kit starts BOMBER_CHASE once" ;;
  *) echo "FAILED: the kit starts BOMBER_CHASE once ($(starts "$work/chase.log"))"; fail=1 ;;
esac

# The helicopter's sound in sound mode 2 (the mission record's sound field 3): a
# hovering helicopter of class 5, 1200 m ahead and 150 m right of the player's line, sounds its
# rotor loop (cue 9) and its fly-by (cue 6) from the mode's category bank (slot 2: the package of
# list 24, which the loader requests for the mission's category 3).
heli='unit 2 0 150 3000 1200 0 180\nmodel 2\nmember 1 60 8\naircraft 908'
build mode2 "sed -i 's/^engage 0 10000\$/&\\n$heli/; s/^weapon 7 2 1 2000 /weapon 7 2 1 1 /' mission_tree.txt &&
  grep -q '^aircraft 908\$' mission_tree.txt &&
  sed -i 's/^mission 1\$/&\\nsound 3/; 0,/^category 1\$/s//category 3/' missions.txt && grep -q '^sound 3\$' missions.txt &&
  grep -q '^category 3\$' missions.txt &&
  printf 'category 1\\n9 HELI_ROTOR_MODE_2 2 20 2000 0 afterburner.wav\\n6 HELI_FLYBY_MODE_2 4 20 1500 - flyby.wav\\n' > heli_modes.cues.txt &&
  sed -i 's/^0x5C000019 19 list_19 .*/&\\n0x5C000024 24 list_24 @heli_modes.cue/' packages.txt && grep -q '^0x5C000024 ' packages.txt &&
  printf '0 0 1 0 908 5 0 0 0 0 0\\n' > object_info.bin.words.txt &&
  sed -i 's/ info_tables @aircraft.bin @missions.bin \[\] \[\] / info_tables @aircraft.bin @missions.bin [] @object_info.bin /' packages.txt &&
  grep -q ' @object_info.bin ' packages.txt"
fly_until "$orv7" "$work/mode2.log" 12 "$work/mode2" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
check "the sound-mode-2 run exits 0" 0 $?
# The rotor loop starts once; the fly-by, in these modes, again each time it ends while the player
# is within the band-1 range and faster than the fly-by speed.
case " $(starts "$work/mode2.log") " in
  *" HELI_ROTOR_MODE_2 1 "*) echo "ok: the kit starts the mode's rotor loop once" ;;
  *) echo "FAILED: the kit starts the mode's rotor loop once ($(starts "$work/mode2.log"))"; fail=1 ;;
esac
case " $(starts "$work/mode2.log") " in
  *" HELI_FLYBY_MODE_2 "[1-9]*) echo "ok: the kit starts the mode's fly-by" ;;
  *) echo "FAILED: the kit starts the mode's fly-by ($(starts "$work/mode2.log"))"; fail=1 ;;
esac

car='unit 2 0 5450 0 40 0 270\nmodel 1\nmember 3 100 0\nground 40 2 20 30 0 0 0 0 0 1\naircraft 905\ndrive 4500 40 30 10'
build car "sed -i 's/^mission 1\$/mission 9/; s/^mission 7\$/mission 1/' missions.txt && grep -q '^package 0x4D534E06' missions.txt &&
  sed -i 's/^engage 0 6000\$/&\\n$car/' heli_tree.txt && grep -q '^aircraft 905\$' heli_tree.txt &&
  sed -i 's/^169 AIRCRAFT_PASS_3 .*/&\\n22 CAR_ENGINE 2 20 1000 0 engine.wav/' weapons.cues.txt && grep -q '^22 CAR_ENGINE ' weapons.cues.txt &&
  printf '0 0 1 0 905 6 0 0 0 0 0\\n' > object_info.bin.words.txt &&
  sed -i 's/ info_tables @aircraft.bin @missions.bin \[\] \[\] / info_tables @aircraft.bin @missions.bin [] @object_info.bin /' packages.txt &&
  grep -q ' @object_info.bin ' packages.txt"
fly_until "$orv7" "$work/car.log" 10 "$work/car" ORV_D3D_UNPACED=1 ORV_XINPUT_PADS=0
check "the helicopter run exits 0" 0 $?
has "the player flies the demo helicopter" "$work/car.log" '^event: frame 1 appeared obj 0 helicopter unit 0 side 1 '
has "the car appears" "$work/car.log" '^event: frame 1 appeared obj 2 ground unit 2 side 2 pos 5450.00 '
case " $(starts "$work/car.log") " in
  *" CAR_ENGINE 1 "*) echo "ok: the kit starts CAR_ENGINE once" ;;
  *) echo "FAILED: the kit starts CAR_ENGINE once ($(starts "$work/car.log"))"; fail=1 ;;
esac
exit $fail
