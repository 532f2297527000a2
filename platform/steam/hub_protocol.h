// Frames between the Steam stand-in and the loopback hub (tools/p2phub): a 4-byte
// little-endian length of what follows, a type byte, then the type's fields (little-endian).
#pragma once
#include <cstdint>

namespace steamhub {
enum : uint8_t {
  kHello = 1,    // user id (8): the process's user
  kMessage = 2,  // to (8), from (8), channel (4), send type (1), bytes
  kLost = 3,     // user id (8): that user's process went away (hub to processes)
  kLobbyCall = 4,    // sequence (4), then a lobby call (steam/lobby_table.h)
  kLobbyReply = 5,   // sequence (4), then the call's answer (hub to the calling process)
  kLobbyNotice = 6,  // to (8), lobby (8), changed user (8), change (4): a member entered or went
  kStepMark = 7,     // to (8), from (8), step (8): the sender ended that step of the shared clock,
                     // after every message it sent before (relayed in order with them)
};
constexpr uint32_t kStepMarkBody = 1 + 8 + 8 + 8;
// The longest message a user sends (bytes after the message header); a frame is never longer
// than kMaxFrame.
constexpr uint32_t kMaxMessage = 1024u * 1024u;
constexpr uint32_t kMaxFrame = kMaxMessage + 64u;
constexpr uint32_t kMessageHeader = 1 + 8 + 8 + 4 + 1;
}  // namespace steamhub
