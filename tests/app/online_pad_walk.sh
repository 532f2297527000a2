#!/usr/bin/env bash
# Two headless orv7 processes play online by their pads alone (no ORV_UI_SCRIPT: the demo's
# online screens read the presses), through the loopback hub, each press keyed to a line of its
# own log:
#  - host: Start on the press-start screen, down four times and A on the top menu (ONLINE), A
#    on the online menu (CREATE ROOM) makes the room; in the briefing, once it sees the other
#    member ready, A starts the battle; there it fires once it sees the other's aircraft; the
#    battle ends by its time limit; on the online result A, and A on the room menu, lead it back
#    to its briefing of the room;
#  - client, started once the room exists: the same way to the online menu, down and A (FIND
#    ROOM), A on the found room's row joins it; A on the room screen, A in the briefing (ready);
#    after the battle A on the result and A on the room menu lead it back to the room screen; its
#    A there opens the briefing of the battle under way (movie 4100), whose B leaves the room for
#    the online menu; the host sees it leave;
#  - a third, started with the client, waits on the press-start screen: once the client has left,
#    the host's X on its briefing opens the platform's invitation page, which invites the third
#    (the friend its user picks there); the third's user accepts, the title turns to the
#    invitation, its Start leads it to the online menu, whose search (down and A, FIND ROOM) finds
#    the invited room alone, and A on its row joins it: the third keeps a frame of its room
#    screen, with the host's and its own name on the rows.
# Each battle takes its tuning from the mission data. Each log shows the walk's steps in order; no process reaches the network error; all four
# exit 0. The client's reference rasterizer (on an 800x600 display) draws from the found room to
# its first room screen: the frames of its lobby list, with the host's name on the found room's
# row, and of its room screen, with both members' names on their rows, are kept and their texts
# found where the screens put them.
#   online_pad_walk.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-padonline-XXXXXX)
hub= host= client= third=
trap 'for p in $third $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client third
# the logs of a failed run
report() {
  for f in host client third; do echo "--- $f"; grep -aE '^event: |entered mode|COrv7UIManager: movie|\[xinput\]' "$work/$f.log" | grep -v 'radio line' | tail -40; done
  cat "$work/hub.err"
}
unset ORV_UI_SCRIPT
. "$(dirname "$0")/in_order.sh"
homes host client third
start_hub
pixels=$(cd "$(dirname "$0")/../../tools/demodata" && pwd)/png_pixels.py
# The members' names, in the demo font's letters.
names=0x0110000100000001=HOST,0x0110000100000002=WINGMAN,0x0110000100000003=SAM
run() {  # name, user id, pad script, settings...
  local n=$1 id=$2 pad=$3
  shift 3
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$id" ORV_STEAM_NAMES="$names" ORV_XINPUT_SCRIPT="$pad" "$@" "$orv7" \
    >/dev/null 2>"$work/$n.log"
}
# A press: after the line holding TEXT, 30 frames on, a frame of BUTTONS (A 0x1000, B 0x2000,
# Start 0x10, down 0x2), then none.
press() { printf '%s+30@0:%s;+1@0:0' "$1" "$2"; }
title="$(press 'movie 101000 loaded' 0x10);$(press 'movie 2000 loaded' 0x2);+10@0:0x2;+1@0:0;+10@0:0x2;+1@0:0"
title="$title;+10@0:0x2;+1@0:0"
title="$title;+10@0:0x1000;+1@0:0"
(run host 0x0110000100000001 "$title;$(press 'movie 2100 loaded' 0x1000);$(press 'sees member 1 ready' 0x1000)\
;sees member 1 aircraft+30@0:0x2000;+10@0:0;$(press 'movie 4300 loaded' 0x1000);$(press 'room menu' 0x1000)\
;$(press 'member 1 left' 0x4000)" ORV_STEAM_OVERLAY_INVITE=0x0110000100000003) &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a room from the online menu" 0 $?
(run client 0x0110000100000002 "$title;movie 2100 loaded+30@0:0x2;+1@0:0;+10@0:0x1000;+1@0:0\
;$(press 'sessions found' 0x1000);$(press 'movie 2180 loaded' 0x1000);$(press 'movie 4200 loaded' 0x1000)\
;$(press 'movie 4300 loaded' 0x1000);$(press 'room menu' 0x1000);$(press 'movie 2180 loaded' 0x1000)\
;$(press 'movie 4100 loaded' 0x2000)" \
  ORV_D3D_DISPLAY_MODE=800x600@60 ORV_WIN32_DESKTOP=800x600 ORV_D3D_FRAMES_DIR="$work/frames" \
  ORV_D3D_REFERENCE_FROM="sessions found" ORV_D3D_REFERENCE_UNTIL="movie 2180 gives menu result" \
  ORV_D3D_FRAMES="sessions found+20,movie 2180 loaded+20") &
client=$!
(run third 0x0110000100000003 "$(press 'entered mode "MainMenuInvited"' 0x10);movie 2100 loaded+30@0:0x2;+1@0:0\
;+10@0:0x1000;+1@0:0;$(press 'sessions found' 0x1000)" ORV_STEAM_ACCEPT_INVITE=1 \
  ORV_D3D_DISPLAY_MODE=800x600@60 ORV_WIN32_DESKTOP=800x600 ORV_D3D_FRAMES_DIR="$work/third_frames" \
  ORV_D3D_REFERENCE_FROM="sessions found" ORV_D3D_REFERENCE_UNTIL="written for" ORV_D3D_FRAMES="movie 2180 loaded+20") &
third=$!
# Each is back in its room: the host on the briefing of a battle under way (movie 4100), the
# client on the room screen (movie 2180).
for who in host:4100 client:2180; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member [01] room menu\$" "$pid"
  check "the $n reaches the room menu after the result" 0 $?
  wait_line_after "$work/$n.log" ' room menu$' "COrv7UIManager: movie $m loaded"
done
# The client leaves the room from its briefing and is back on the online menu; the host, still in
# the room, sees it leave while the client's process runs on.
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member 1 left$' "$host"
check "the host sees the client leave its room" 0 $?
check "the client left by its pad, its process still running" 0 "$(kill -0 "$client" 2>/dev/null; echo $?)"
wait_line_after "$work/client.log" ' room menu$' 'COrv7UIManager: movie 2100 loaded'
# The host invites the third by its X; the third joins from the invitation and shows its room.
wait_line "$work/third.log" '^event: frame [0-9]+ member [0-9]+ joined$' "$third"
check "the invited third joins the host's room" 0 $?
wait_line "$work/third.log" 'written for "movie 2180 loaded\+20"' "$third"
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 member [0-9]+ entered$' "$host"
stop "the third" "$third"
third=
stop "the client" "$client"
client=
stop "the host" "$host"
host=
stop_hub
menu=('movie 101000 loaded' 'movie 2000 loaded' 'movie 2000 gives menu result 3 of kind 5' 'entered mode "OnlineMenu"'
  'movie 2100 loaded')
after=('entered mode "OnlineGame"' "online: the battle parameters are the mission data's (80 bytes)" 'battle result 17' 'entered mode "OnlineResult"' 'movie 4300 loaded' 'result shown'
  'movie 4300 gives menu result 2 of kind 6' 'room menu' 'movie 4300 gives menu result 2 of kind 6')
in_order "the host walks by its pad from the title through its room and the battle back to the room" "$work/host.log" \
  "${menu[@]}" 'member 0 lobby made' 'movie 2100 gives menu result 2 of kind 5' 'entered mode "OnlineSortie"' \
  'movie 4200 loaded' 'member 0 sees member 1 ready' 'member 0 ready' 'member 0 battle started' \
  'movie 4200 gives menu result 4 of kind 6' "${after[@]}" 'movie 4100 loaded'
in_order "the client walks by its pad from the title into the host's room, the battle and back" "$work/client.log" \
  "${menu[@]}" 'member -1 sessions found' 'member 1 joined' 'movie 2100 gives menu result 2 of kind 5' \
  'entered mode "OnlineSortie"' 'movie 2180 loaded' 'movie 2180 gives menu result 3 of kind 6' 'movie 4200 loaded' \
  'member 1 ready' 'member 1 battle started' 'movie 4200 gives menu result 4 of kind 6' "${after[@]}" \
  'movie 2180 loaded' 'movie 2180 gives menu result 3 of kind 6' 'movie 4100 loaded' 'entered mode "OnlineMenu"' \
  'movie 2100 loaded'
# The host's X, once the client had left, invited the third; the third turned to the invitation at
# its press-start screen, and its search found the invited room, which it joined (the hub's first
# lobby, 0x0184000000000001).
in_order "the host invites the third by its pad after the client left" "$work/host.log" 'member 0 member 1 left' \
  '[steam] overlay invites 0x0110000100000003 into lobby 0x0184000000000001: sent' 'member 0 member 1 entered'
in_order "the third joins the host's room from the invitation, by its pad" "$work/third.log" 'movie 101000 loaded' \
  '[steam] invitation to lobby 0x0184000000000001 from 0x0110000100000001 accepted' \
  'entered mode "InterruptShiftInviteSelfInTitle"' 'entered mode "MainMenuInvited"' 'entered mode "OnlineMenu"' \
  'CKelvNetwork2::JoinLobbyById(): lobby 109212290963734529' \
  'movie 2100 loaded' 'member -1 sessions found' 'member 1 joined' 'movie 2100 gives menu result 2 of kind 5' \
  'entered mode "OnlineSortie"' 'movie 2180 loaded'
# The kept frames: the file written for an entry of ORV_D3D_FRAMES (in the client's frames, or the
# third's).
frame_of() {  # entry [who]
  local who=${2:-client} dir=frames
  [ "$who" = third ] && dir=third_frames
  printf '%s/%s/frame_%05d.png' "$work" "$dir" \
    "$(grep -aF "written for \"$1\"" "$work/$who.log" | head -1 | awk '{print $3}')"
}
# The lobby list: "HOST" on the found room's row (the bar at y 363 to 393, under the cursor) in the
# texts' white, centred in it; the items' texts above it.
check "the lobby list shows the host's room on its row" "386 373 413 380|360 273 440 280" \
  "$(python3 "$pixels" "$(frame_of 'sessions found+20')" 288,363-513,393@239,239,239 288,262-513,293@239,239,239 \
     2>&1 | paste -sd'|')"
# The room screen: the members' rows, "HOST" on the first (y 262 to 293), "WINGMAN", wider, on the
# second (y 312 to 343), nothing between them and the prompt.
check "the room screen shows both members on their rows" "386 273 413 280|375 323 425 330|none" \
  "$(python3 "$pixels" "$(frame_of 'movie 2180 loaded+20')" 250,262-550,293@239,239,239 250,312-550,343@239,239,239 \
     250,352-550,450@239,239,239 2>&1 | paste -sd'|')"
# The third's room screen: "HOST" on the first row, "SAM" on the second, nothing below.
check "the third's room screen shows the host and itself on their rows" "386 273 413 280|390 323 410 330|none" \
  "$(python3 "$pixels" "$(frame_of 'movie 2180 loaded+20' third)" 250,262-550,293@239,239,239 \
     250,312-550,343@239,239,239 250,352-550,450@239,239,239 2>&1 | paste -sd'|')"
# Only the pads played: no scripted screen message.
scripted=$(grep -acE 'COrv7UIManager: movie [0-9]+ sends message' "$work/host.log" "$work/client.log" "$work/third.log" |
  awk -F: '{s+=$2} END {print s+0}')
check "no screen was scripted" 0 "$scripted"
lacks=$(grep -acE 'entered mode "NetworkError"|VexilText:' "$work/host.log" "$work/client.log" "$work/third.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process reaches the network error, every text field has its text" 0 "$lacks"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
