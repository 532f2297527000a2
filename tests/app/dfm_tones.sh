#!/usr/bin/env bash
# The DFM display's tones in the real orv7, headless, on the simulated clock, in two copies of the
# demo data whose campaign mission 1 puts its enemy fighter on the player's heading:
#  - a pursuer: the fighter starts 600 m behind the player at the player's speed, ordered to the
#    dogfight attack (its missiles out of range); its DFM component enters the DFM on the player,
#    the player's component counts the pursuer and turns to its escape, and the HUD's DFM display
#    sounds the escape cue in that frame and, once the pursuer's circle has run full, the top
#    pursuit warning (the kit starts ESCAPE_CUE and PURSUIT_WARNING_MAX); half a second after
#    that warning the pad's left stick turns the player hard out of the pursuer's circle, whose
#    lock drains after its grace time: the circle is neither empty nor full and the display
#    lowers the warning to its half-circle level (the kit starts PURSUIT_WARNING_HIGH);
#  - a chase: the fighter starts 500 m ahead, flying away a little slower than the player; once
#    the entry window is open, the pad's entry press (left shoulder held, right shoulder) starts the
#    player's DFM, the display sounds the pursuit-begin tone (the kit starts MANOEUVRE_STEP), the
#    approach ends in the chase behind the fighter and the player flies on unharmed; the fighter's
#    object sound, reading its DFM component pursued by the player, starts its chase voice (the
#    kit starts AIRCRAFT_CHASE).
#   dfm_tones.sh <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>
set -u
. "$(dirname "$0")/demo_copy.sh"
demo_setup dfmtones "$@"
. "$(dirname "$0")/logged_flight.sh"
starts() { grep -a '^\[audiokit\] starts by cue: ' "$1" | tail -1; }
kit_started() {  # name, log, cue
  case " $(starts "$2") " in
    *" $3 "[0-9]*) echo "ok: $1" ;;
    *) echo "FAILED: $1 ($(starts "$2"))"; fail=1 ;;
  esac
}

build pursuer "sed -i 's/^unit 2 0 0 3000 4000 0 180\$/unit 2 0 0 3000 -600 0 0/; s/^engage 0 10000\$/engage 0 10000 dogfight/;
  s/^pilot 40 120 10 250 /pilot 40 120 10 600 /; s/^weapon 7 2 1 2000 /weapon 7 2 1 1 /' mission_tree.txt &&
  grep -q '^engage 0 10000 dogfight\$' mission_tree.txt && grep -q '^unit 2 0 0 3000 -600 0 0\$' mission_tree.txt"
fly_until "$orv7" "$work/pursuer.log" 10 "$work/pursuer" ORV_D3D_UNPACED=1 \
  ORV_XINPUT_SCRIPT="hud tone warning 4+30@0:0:-32767,0;+150@0:0"
check "the pursued run exits 0" 0 $?
has "the fighter appears behind the player" "$work/pursuer.log" '^event: frame 1 appeared obj 1 aircraft unit 1 side 2 pos 0.00 3000.00 -600.00$'
has "the fighter's DFM pursues the player, who turns to its escape" "$work/pursuer.log" \
  '^event: frame [0-9]+ player dfm state 0x04 pursuers 1 target obj 1$'
order=$(events "$work/pursuer.log" | awk '/ player dfm state 0x04 pursuers 1 /{if (!p) p=$3}
  / hud tone warning 2$/{if (!e) e=$3} / hud tone warning 4$/{if (!m) m=$3}
  END { print (p > 0 && e == p && m > e) ? "in order" : "out of order (" p ", " e ", " m ")" }')
check "the escape cue as the pursuit begins, the top warning once the pursuer's circle is full" "in order" "$order"
kit_started "the kit starts the escape cue" "$work/pursuer.log" ESCAPE_CUE
kit_started "the kit starts the top pursuit warning" "$work/pursuer.log" PURSUIT_WARNING_MAX
order=$(events "$work/pursuer.log" | awk '/ hud tone warning 4$/{if (!m) m=$3} / hud tone warning 3$/{if (!h) h=$3}
  END { print (m > 0 && h > m) ? "in order" : "out of order (" m ", " h ")" }')
check "the half-circle warning once the turn takes the player out of the full circle" "in order" "$order"
kit_started "the kit starts the half-circle warning" "$work/pursuer.log" PURSUIT_WARNING_HIGH
lacks "the pursuer fires nothing" "$work/pursuer.log" '^event: .* fired .* by obj 1 '

build chase "sed -i 's/^unit 2 0 0 3000 4000 0 180\$/unit 2 0 0 3000 500 0 0/; s/^engage 0 10000\$//;
  s/^pilot 40 120 10 250 /pilot 40 120 10 555 /' mission_tree.txt && grep -q '^unit 2 0 0 3000 500 0 0\$' mission_tree.txt"
fly_until "$orv7" "$work/chase.log" 12 "$work/chase" ORV_D3D_UNPACED=1 ORV_XINPUT_SCRIPT="200@0:0x300;210@0:0"
check "the chase run exits 0" 0 $?
has "the entry press starts the player's DFM on the fighter" "$work/chase.log" \
  '^event: frame 20[0-9] player dfm state 0x01 pursuers 0 target obj 1$'
order=$(events "$work/chase.log" | awk '/ player dfm state 0x01 /{if (!b) b=$3} / hud tone dfm 1$/{if (!t) t=$3}
  / player dfm state 0x02 /{if (!c) c=$3}
  END { print (b > 0 && t == b && c > b) ? "in order" : "out of order (" b ", " t ", " c ")" }')
check "the pursuit-begin tone as the DFM starts, then the chase" "in order" "$order"
kit_started "the kit starts the pursuit-begin cue" "$work/chase.log" MANOEUVRE_STEP
kit_started "the fighter the player pursues sounds its chase voice" "$work/chase.log" AIRCRAFT_CHASE
lacks "the approach does not fly the player into the fighter" "$work/chase.log" '^event: .* destroyed obj 0 '

exit $fail
