# Sourced by the scripts that run the real orv7 on the demo data folder and on copies of it.
# demo_setup <tag> <orv7> <data folder> <kdfpack> <data/demo> <build_demo.cmake> <missiontable>:
# sets orv7 (absolute), data, kdfpack, source, builder and missiontable; work, a fresh folder
# removed at exit, with the home and runtime folders and a copy of the data folder (work/data);
# the run's environment (the simulated clock, the title's UI script, no platform faults); fail=0.
demo_setup() {
  orv7=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  data=$3
  kdfpack=$4
  source=$5
  builder=$6
  missiontable=$7
  work=$(mktemp -d "/tmp/orv7-$1-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
  cp -r "$data"/. "$work/data"/
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run ORV_SIM_CLOCK=60
  export ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2"
  unset ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_XINPUT_SCRIPT ORV_XINPUT_SCRIPT_CLOCK ORV_XINPUT_PADS ORV_D3D_UNPACED
  fail=0
}
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
has() {  # name, file, pattern (extended)
  if grep -aqE -- "$3" "$2"; then echo "ok: $1"; else echo "FAILED: $1 (no /$3/)"; events "$2"; fail=1; fi
}
lacks() {  # name, file, pattern (extended); a missing file fails
  if [ ! -f "$2" ]; then echo "FAILED: $1 (no $2)"; fail=1; return; fi
  if grep -aqE -- "$3" "$2"; then echo "FAILED: $1 (/$3/ found)"; events "$2"; fail=1; else echo "ok: $1"; fi
}
# The event lines of a log, once each (the debugger output may reach standard error twice).
events() { grep -a '^event: ' "$1" | awk '!seen[$0]++'; }
# build <name> <edit>: a copy of the demo data whose sources were changed by the edit command
# (run in the copied source folder), built into work/<name>.
build() {
  mkdir -p "$work/src-$1"
  cp -r "$source"/. "$work/src-$1"/
  (cd "$work/src-$1" && eval "$2") || { echo "FAILED: editing the copy $1"; exit 1; }
  cmake -DSOURCE="$work/src-$1" -DWORK="$work/build-$1" -DOUT="$work/$1" -DKDFPACK="$kdfpack" \
        -DMISSIONTABLE="$missiontable" -P "$builder" >/dev/null || { echo "FAILED: building the copy $1"; exit 1; }
}
