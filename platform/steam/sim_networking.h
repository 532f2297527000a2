// Test control of the Steam stand-in's peer-to-peer messages. Game code never includes this.
#pragma once
#include <cstdint>
#include <vector>

namespace steamsim {
// Drops every mailbox, session and knob.
void ResetP2P();
// Unreliable sends: loss and duplication in per mille, delay in milliseconds; seeded, repeatable.
void SetP2PUnreliable(uint32_t nLossPerMille, uint32_t nDuplicatePerMille, uint32_t nDelayMs, uint32_t nSeed);
// Users that sent to the current user without an accepted session, in order of first send.
std::vector<uint64_t> P2PSessionRequests();
// Messages waiting for the user on the channel (due or not).
uint32_t P2PWaiting(uint64_t uUser, int nChannel);
// Bytes of the mail waiting for the user (bodies and a fixed cost a message), and the messages
// dropped for the user because its mail was full.
uint64_t P2PMailBytes(uint64_t uUser);
uint64_t P2PDropped(uint64_t uUser);
// Reports the user as gone to every session with it (what the hub does for a dead process).
void P2PUserLost(uint64_t uUser);
// What the hub reader thread runs: acts on the hub's frames read from fd until it closes or
// sends something that is not a frame.
void ReadHubFrames(int fd);
}  // namespace steamsim
