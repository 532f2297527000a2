#!/usr/bin/env bash
# The real orv7 headless on the demo data (in a copy, HOME and the runtime folder in a temporary
# folder): an invitation injected through the Steam stand-in at the press-start screen reaches
# the mode manager through the profile manager's per-frame callback pump; a lobby given on the
# command line leads the title to the online menu. Each run ends on its own
# line and the script waits for the process to exit.
set -u
. "$(dirname "$0")/../../tools/demodata/log_checks.sh"
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-invite-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset ORV_D3D_UNPACED ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_UI_SCRIPT ORV_SIM_FRAMES ORV_XINPUT_SCRIPT
fail=0

ORV_STEAM_INVITE='30:0x0186000000000042@movie 101000 loaded' \
  ORV_SIM_CLOSE_AT='entered mode "MainMenuInvited"+10' "$orv7" 2>"$work/invite.log"
rc=$?
if [ "$rc" = 0 ]; then echo "ok: invitation run exits 0"; else echo "FAILED: invitation run exits $rc"; fail=1; fi
in_order "the invitation reaches the title's interrupt" "$work/invite.log" 'entered mode "MainMenuStart"' \
  "movie 101000 loaded" "[steam] join request for lobby 0x0186000000000042 posted" \
  'entered mode "InterruptShiftInviteSelfInTitle"' 'entered mode "MainMenuInvited"' "process exit 0"
# A lobby given on the command line ("+connect_lobby"): the network library holds it as its join
# target, and Start on the press-start screen leads to the online menu without the top menu.
ORV_XINPUT_SCRIPT='movie 101000 loaded+30@0:0x10;+1@0:0' ORV_SIM_CLOSE_AT='entered mode "OnlineMenu"+30' \
  "$orv7" +connect_lobby 109212290963734529 2>"$work/connect.log"
rc=$?
if [ "$rc" = 0 ]; then echo "ok: command-line lobby run exits 0"; else echo "FAILED: command-line lobby run exits $rc"; fail=1; fi
in_order "the command line's lobby leads from the press-start screen to the online menu" "$work/connect.log" \
  "CKelvNetwork2::JoinLobbyById(): lobby 109212290963734529" 'entered mode "MainMenuStart"' "movie 101000 loaded" \
  'entered mode "OnlineMenu"' "process exit 0"
if grep -qF 'COrv7UIManager: movie 2000 loaded' "$work/connect.log"; then
  echo "FAILED: the top menu showed with a lobby to join"
  fail=1
else
  echo "ok: no top menu with a lobby to join"
fi
# Without the invitation the press-start screen stays.
ORV_SIM_CLOSE_AT='movie 101000 loaded+60' "$orv7" 2>"$work/plain.log"
rc=$?
if [ "$rc" = 0 ]; then echo "ok: plain run exits 0"; else echo "FAILED: plain run exits $rc"; fail=1; fi
in_order "the plain run closes 60 frames into the press-start screen" "$work/plain.log" \
  'entered mode "MainMenuStart"' "movie 101000 loaded" 'after "movie 101000 loaded": closing the window' \
  "process exit 0"
if grep -qF 'entered mode "InterruptShiftInviteSelfInTitle"' "$work/plain.log"; then
  echo "FAILED: an interrupt without an invitation"
  fail=1
else
  echo "ok: no invitation, no interrupt"
fi
exit $fail
