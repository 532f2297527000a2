#!/usr/bin/env bash
# Two headless orv7 processes fight a battle-royale battle to its result through the loopback hub:
# the host makes a lobby with a one-minute time limit and a target of 200 points (100 for each
# kill), the client joins, both start the battle. The host's missile shoots the client's aircraft
# down: both see the kill and the host's 100 points (the host scores, the client takes its
# points); the client waits out its respawn time; then the time limit ends the battle by the rule (result 17 on the host; the client takes
# the host's result as its own final code, 17 for the lower half of the ranks). Neither reaches the
# network error; the host's result record gives both the same result rows and their rewards; both
# go on to the online result, show its screen over the room's hangar and go back to the room;
# all three processes exit 0. With "score" the target is 100 and the time limit 5 minutes: the
# kill itself ends the battle by the score (result 15 on the host, the lower half's 15 on the
# client).
#   online_result_run.sh <orv7> <p2phub> <data folder> [time|score]
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
end=${4:-time}
if [ "$end" = score ]; then
  minutes=5 target=200 hostcode=15 clientcode=15 othercode=17 why='the target score' respawns=1
else
  minutes=1 target=300 hostcode=17 clientcode=17 othercode=15 why='the time limit' respawns=2
fi
# The client closes its respawn menu once its wait has run out, at each respawn it lives to.
back=
for _ in $(seq "$respawns"); do back="$back,4210!6001:0@respawn ready"; done
work=$(mktemp -d /tmp/orv7-result-XXXXXX)
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client
# the logs of a failed run
report() {
  for f in host client; do echo "--- $f"; grep -aE '^event: |entered mode|COrv7UIManager: movie' "$work/$f.log" | grep -v 'radio line' | tail -30; done
  cat "$work/hub.err"
}
homes host client
start_hub
# The room's rules as the lobby screen sets them: lobby kind 0, rule kind 2 (battle royale),
# mission 2 (the demo's online mission), the time limit in minutes, two members, the fixed points
# of a kill (rule variant 2) and the target.
rules="2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:$minutes+2100!2109:203:2+2100!2109:208:2+2100!2109:213:0+2100!2109:231:0+2100!2109:220:1+2100!2109:222:$target"
run() {  # name, user id, UI script, pad script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 ORV_EFFECT_LOG=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started,4300/6=2@result shown,4300/6=2@room menu" "sees member 1 aircraft+30@0:0x2000;+10@0:0;respawned obj 1+30@0:0x2000;+10@0:0") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started$back,4300/6=2@result shown,4300/6=2@room menu") &
client=$!
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 joined$' "$client"
check "the client finds the lobby and joins it as member 1" 0 $?
# Both play the battle's mission and see the host's missile launched, the client's aircraft shot
# down by the host's, and the host's points for the kill (slot 0, rank 1).
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  for step in 'battle started' 'fired type 6 class 1 by obj 0 at obj ' 'destroyed obj 1 aircraft unit 1 by obj 0$' \
    'score slot 0 points 100 rank 1$'; do
    wait_line "$work/$n.log" "^event: frame [0-9]+ member $m $step" "$pid"
    check "the $n (member $m): $step" 0 $?
  done
done
# The shot-down client comes back above the battle's first base (its spawn point 5.6 km south,
# at its flying height of 500 m), on its own process once its wait ran out and its respawn menu
# closed, on the host's as its mirror; the host shoots it down a second time and both see the
# host's 200 points: the kill, the respawn, then the second kill and the points in each log (the
# points and the impact come from the host together: either may reach the client first).
cycle() {  # log, who, member: 1 if the log holds the cycle in its order, else 0
  grep -aE "^event: frame [0-9]+ member $3 (destroyed obj 1 |respawned obj 1 |respawn ready|score slot 0 points 200 )" "$1" |
    awk -v who="$2" '/ destroyed obj 1 /{k++; if (k == 2) d2=NR; next}
      / respawn ready$/{if (r == "") r=NR; next}
      / respawned obj 1 /{if (b == "" && k == 1) {b=NR; at=$13" "$14" "$15}; next}
      / points 200 /{if (s == "") s=NR}
      END {print (b != "" && at == "0.00 500.00 5600.00" && d2 > b && s > b && (who == "host" || (r != "" && r <= b)))}'
}
cycled() {  # log, who, member: the log holds two kills, a respawn and the second kill's points
  grep -aE "^event: frame [0-9]+ member $3 (destroyed obj 1 |respawned obj 1 |score slot 0 points 200 )" "$1" |
    awk '/ destroyed obj 1 /{k++} / respawned obj 1 /{b++} / points 200 /{s++} END {exit !(k >= 2 && b >= 1 && s >= 1)}'
}
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m score slot 0 points 200 rank 1$" "$pid"
  check "the $n sees the second kill's points" 0 $?
  # The points may reach the log before the second kill's line: the log is waited on until it
  # holds every line of the cycle, then their order is read.
  wait_until "the $n's two kills, respawn and points" cycled "$work/$n.log" "$n" "$m"
  cycle=$(cycle "$work/$n.log" "$n" "$m")
  check "the $n: kill, respawn at the spawn point, second kill, its points" 1 "$cycle"
done
# The shot-down client goes into its respawn sequence while the battle runs (only with time: by
# score the kill ends the battle first): the respawn control's wait for its slot starts with it
# and runs out on the shared mission clock no sooner than that many seconds later, before the
# battle's result.
if [ "$end" = time ]; then
  wait_line "$work/client.log" '^event: frame [0-9]+ member 1 respawn ready$' "$client"
  check "the client's respawn wait runs out" 0 $?
  respawn=$(grep -aE '^event: frame [0-9]+ member 1 (destroyed obj 1 aircraft|respawn wait|respawn ready|battle result)' "$work/client.log" |
    awk '/ destroyed /{if (d == "") d=$3} / respawn wait /{if (w == "") {w=$3; s=$NF}} / respawn ready$/{if (r == "") r=$3}
         / battle result /{if (b == "") b=$3}
         END {print (d != "" && w > d && s + 0 > 0 && r - w >= s * 60 - 1 && (b == "" || r < b))}')
  check "the client waits the rule's respawn time after its kill, before the result" 1 "$respawn"
  # The shot-down client's camera plays the respawn view (camera 57) after its first kill, and
  # once it has come back the first camera line after its respawn is the game camera's (0) again.
  view=$(grep -aE '^(camera: frame [0-9]+ game camera |event: frame [0-9]+ member 1 (destroyed obj 1 aircraft|respawned obj 1 ))' "$work/client.log" |
    awk '/ destroyed /{k=1; next} / respawned /{if (v) b=1; next}
         k && !b && $6 == 57 {v=1} b && c == "" {c=$6} END {print (v && c == 0) ? 1 : 0}')
  check "the client's camera plays the respawn view after its kill and the game camera after its respawn" 1 "$view"
  # The host's mirror of the client's aircraft falls once the host shoots it down, as the client's
  # own wreck does: a second after the kill it is lower than where the kill found it (by score the
  # kill ends the battle at once).
  fall=$(grep -aE '^event: frame [0-9]+ member 0 destroyed obj 1 aircraft|^npc: frame [0-9]+ obj 1 pos ' "$work/host.log" |
    awk '/ destroyed /{if (k == "") k=$3; next} k == "" {y=$8; next} $3 >= k + 60 {print (y - $8 >= 4); done=1; exit}
         END {if (!done) print 0}')
  check "the host's mirror of the shot-down client falls after the kill" 1 "$fall"
  # Where that fall ends the host's mirror bursts as it goes out of play (aircraft effect 2, the
  # effect lines of ORV_EFFECT_LOG): later than the kill, lower than where the kill's falling
  # smoke (effect 7) started, before the client comes back (its respawn line, waited for above).
  burst=$(grep -aE '^event: frame [0-9]+ member 0 (destroyed|respawned) obj 1 aircraft|^effect: frame [0-9]+ start [27] kind 0 at ' "$work/host.log" |
    awk '/ destroyed /{if (k == "") k=$3; next} / respawned /{exit} {f[NR]=$3; e[NR]=$5; y[NR]=$10}
      END {for (i in f) if (f[i] == k && e[i] == 7) h=y[i]
           for (i in f) if (h != "" && f[i] > k && e[i] == 2 && y[i] < h) n=1
           print n + 0}')
  check "the host's mirror of the shot-down client bursts where its fall ends" 1 "$burst"
fi
# Time: one kill is half the target, the room's minute runs out and the host's rule ends the
# battle by its time (17); the client takes it and turns it into its own final code of a battle
# ended by time: 17, the lower half, as its 0 points rank second of two (16 would be the upper).
# Score: the kill's 100 points reach the target and the rule ends the battle by the score (15;
# the client's lower-half code of a battle ended by score is 15 too, 14 the upper).
wait_line "$work/host.log" "^event: frame [0-9]+ member 0 battle result $hostcode\$" "$host"
check "the host's rule ends the battle by $why" 0 $?
wait_line "$work/client.log" "^event: frame [0-9]+ member 1 battle result $clientcode\$" "$client"
check "the client takes the host's result as its own lower-half code" 0 $?
# Only the rule decides, once: no other end, and the client never decides by itself.
order=$(grep -aE '^event: frame [0-9]+ member 1 (score slot 0 points 100|battle result)' "$work/client.log" |
  awk '/ score /{s=$3} / battle result /{r=$3} END {print (s != "" && r != "" && s + 0 <= r + 0)}')
check "on the client the points come no later than the result" 1 "$order"
# The host's result record (each occupied slot's value and points) reaches the client: both write
# the same rows, the host's 100 points for slot 0 among them, and each takes its reward from it.
rows() { grep -aE '^event: frame [0-9]+ member [01] result slot ' "$1" | sed -E 's/^event: frame [0-9]+ member [01] //'; }
for who in host client; do
  pid=$host; [ "$who" = client ] && pid=$client
  wait_line "$work/$who.log" '^event: frame [0-9]+ member [01] result slot 1 ' "$pid"
  check "the $who has the battle's result rows" 0 $?
done
for who in host client; do
  pid=$host; [ "$who" = client ] && pid=$client
  # The reward comes with the host's result record, which may reach the client before or after
  # the battle's end event: wait for it (or the process's end), then see that the first
  # experience comes after the battle's last points, not during play.
  wait_line "$work/$who.log" '^reward: frame [0-9]+ .* experience [1-9][0-9]* ' "$pid"
  got=$(sed -n '/ score slot 0 points 200 rank 1$/,$p' "$work/$who.log" | sed -n '2,$p' |
    grep -aE '^reward: frame [0-9]+ .* experience [1-9][0-9]* ' | head -1 | grep -c .)
  early=$(sed -n '1,/ score slot 0 points 200 rank 1$/p' "$work/$who.log" | grep -acE '^reward: frame [0-9]+ .* experience [1-9][0-9]* ')
  check "the $who's reward comes from the result" "1 0" "$got $early"
done
# The battle over, both leave the mission for the online result (the host's rule ended the battle
# for every member) and show the result screen (movie 4300) over the room's hangar, without a
# content-load error.
for who in host client; do
  pid=$host; [ "$who" = client ] && pid=$client
  wait_line "$work/$who.log" 'entered mode "OnlineResult"' "$pid"
  check "the $who goes on to the online result" 0 $?
  wait_line "$work/$who.log" 'COrv7UIManager: movie 4300 loaded' "$pid"
  check "the $who shows the result screen" 0 $?
done
# From the result screen both go back to the room (the room action twice: the result screen's,
# then the room menu's): the host's room screen (movie 4100) with itself in the lobby again
# (state 1), the member's room screen (movie 2180), where it sees the host in the lobby.
after() {  # log, pattern: the first line after the result screen that matches
  sed -n '/ result shown$/,$p' "$1" | grep -acE "$2"
}
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m room menu$" "$pid"
  check "the $n leaves the result screen for the room menu" 0 $?
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m member 0 state 1$" "$pid"
  check "the $n sees the host back in the lobby" 0 $?
done
wait_line "$work/client.log" 'COrv7UIManager: movie 2180 loaded' "$client"
check "the client is back on the room screen" 1 "$(after "$work/client.log" 'COrv7UIManager: movie 2180 loaded' | awk '{print ($1 > 0)}')"
wait_line "$work/host.log" 'COrv7UIManager: movie 4100 loaded' "$host"
check "the host is back on its room screen" 1 "$(after "$work/host.log" 'COrv7UIManager: movie 4100 loaded' | awk '{print ($1 > 0)}')"
# The result's progression goes into each member's save record once the result screen shows,
# and each uploads its total to the online versus battle's board (the Steam stand-in's store
# writes the upload). A written save's line gives the progression it stored; a save that was
# under way as the result came holds the record of before and may end after the result screen:
# the run waits for a written save that holds the battle's progression.
written() {  # log: the progression lines of the saves written after the result screen, in order
  sed -n '/ result shown$/,$p' "$1" | awk '/^save data: written$/ {w = 1; next} w && /^save data: progression / {print; w = 0}'
}
progressed() { written "$1" | grep -qE ' experience [1-9][0-9]* points [1-9][0-9]* '; }
for who in host client; do
  pid=$host; [ "$who" = client ] && pid=$client
  wait_until "the $who's save of the battle's progression" progressed "$work/$who.log"
  check "the $who saves the battle's progression" 0 $?
  board=$(grep -aE '^\[steam\] leaderboard upload to BOARD_TOTAL_MS5: score [1-9][0-9]*, 3 details$' "$work/$who.log" | wc -l)
  check "the $who uploads its total to the versus battle's board" 1 "$board"
done
stop "the client" "$client"
client=
stop "the host" "$host"
host=
stop_hub
# Read once the processes have ended: the whole logs (a row is written again whenever it
# changes, and a late error line counts too).
errors=$(grep -acE 'entered mode "(InterruptShiftDLCLoadError|MainMenuReturn)"|hangar package failed' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither meets a content-load error nor leaves for the menu" 0 "$errors"
other=$(grep -acE "^event: frame [0-9]+ member 0 battle result $othercode\$" "$work/host.log")
check "the battle ends by $why alone" 0 "$other"
check "both show the same result rows" "$(rows "$work/host.log")" "$(rows "$work/client.log")"
check "the rows hold the host's points of two kills" 1 "$(rows "$work/host.log" | grep -c '^result slot 0 value [0-9]* points 200$')"
# A second run in each member's home reads the save back at the title: the progression of the
# last save the first run wrote (its log is whole once it has exited).
for who in host:0x0110000100000001 client:0x0110000100000002; do
  IFS=: read -r n id <<<"$who"
  (cd "$work/$n/data" && exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_USER_ID="$id" ORV_UI_SCRIPT="100000=0,101000=1,2000!10030" "$orv7" >/dev/null 2>"$work/$n-again.log")
  check "the $n's second run exits 0" 0 $?
  back=$(sed -n '/^save data: loaded$/,$p' "$work/$n-again.log" | grep -aE '^save data: progression ' | head -1)
  last=$(written "$work/$n.log" | tail -1)
  check "the $n's last save holds the battle's progression" 1 "$(grep -cE ' experience [1-9][0-9]* points [1-9][0-9]* ' <<<"$last")"
  check "the $n's second run reads back the saved progression" "$last" "$back"
done
lacks=$(grep -acE 'entered mode "NetworkError"' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process reaches the network error" 0 "$lacks"
# Neither refuses a record of the other: with no forger in the room every record is legitimate.
refused=$(grep -acE '^online: refused ' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process refuses a record of the other" 0 "$refused"
# One clock: at each second of the battle's mission time, each member's mirror of the other's
# aircraft is near where that aircraft is on its own process (a second's lines of both processes
# pair up by the mission time's whole second), over the whole battle: through both kills, the
# respawn waits (a member shot down still gets the states) and the respawns. The frames are on
# one clock and the states land within a frame or two of their sending, but as a member is shot
# down its states change from the playing cadence to one a second: the mirror's time to its
# target runs out before the next comes and it slows by the tuning's decay (0.98 a frame) for
# some 0.4 s (up to 30 m seen in loaded runs, 14 m between the kills; the figure below): the
# check allows 50 m.
near=$(awk '$1 == "online:" {k = int($5) " " $7; if (FILENAME ~ /host.log$/) h[k] = $0; else c[k] = $0}
  END {
    for (k in h) {
      if (!(k in c)) continue
      split(h[k], a, " "); split(c[k], b, " ")
      if (a[8] == b[8]) continue
      d = sqrt((a[10] - b[10]) ^ 2 + (a[11] - b[11]) ^ 2 + (a[12] - b[12]) ^ 2)
      n++; if (d > m) m = d; if (d <= 50) w++
    }
    printf "%d %d %.1f", n, w, m
  }' "$work/host.log" "$work/client.log")
echo "mirror pairs, those within 50 m and the largest distance (m): $near"
check "every mirror is within 50 m of its owner's aircraft at each second of the battle" 1 \
  "$(awk -v p="$near" 'BEGIN {split(p, a, " "); print (a[1] >= 10 && a[2] == a[1])}')"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
