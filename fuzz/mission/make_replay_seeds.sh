#!/usr/bin/env bash
# Writes the replay fuzzers' seeds from the round-trip test's recording.
#   make_replay_seeds.sh <orv_game_mission_tests>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/seeds/replay_file" "$here/seeds/replay_payloads"
ORV_REPLAY_SEED_DIR="$here/seeds" "$1" --gtest_filter='ReplayTest.ARecordedMissionPlaysBackBitForBit' >/dev/null
