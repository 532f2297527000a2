// The loopback hub's frame handling, apart from its sockets: each client's received bytes are cut
// into frames and acted on; what the hub sends back waits in each client's output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "steam/lobby_table.h"

namespace p2phub {

// Frames held for users not connected yet, in all.
constexpr size_t kMaxHeldBytes = 64u * 1024u * 1024u;
// Bytes waiting to be sent to one client; whatever would pass this (messages, lobby replies and
// notices, losses, held frames) is dropped and counted (a client that stops reading cannot grow
// the hub without bound).
constexpr size_t kMaxQueuedBytes = 64u * 1024u * 1024u;

struct Client {
  int fd = -1;
  uint64_t user = 0;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
  uint64_t nDropped = 0;  // frames for this client its full output dropped
};

struct Hub {
  std::vector<Client> clients;
  std::map<uint64_t, std::deque<std::vector<uint8_t>>> held;  // frames for users not connected yet
  size_t nHeldBytes = 0;
  uint64_t nRefused = 0;  // forged senders and refused hellos
  // The run's figures, written when the hub ends.
  uint64_t nMessages = 0;       // peer-to-peer messages relayed (sent on or held)
  uint64_t nMessageBytes = 0;   // their frames' bytes
  uint64_t nHeld = 0;           // of them, held for a user not connected yet
  uint64_t nHeldDropped = 0;    // messages the held limit dropped
  uint64_t nLobbyCalls = 0;     // lobby calls answered
  uint64_t nDroppedGone = 0;    // output drops of clients that have gone
  // Messages and bytes between two members of one lobby, by lobby.
  std::map<uint64_t, std::pair<uint64_t, uint64_t>> perLobby;
  uint64_t nOutsideLobby = 0;   // messages between users who share no lobby
  uint64_t nStepMarks = 0;      // shared clock step marks sent on
  steamlobby::Table lobbies;
};

// Acts on every whole frame in the client's input and keeps the rest; false when the client sent
// something that is not a frame.
bool Drain(Hub& hub, Client& c);
// One whole frame (length word included) from a client; nBody is the length word. A message's
// sender field is rewritten in place with the connection's own user.
void Handle(Hub& hub, Client& c, uint8_t* pFrame, uint32_t nBody);
// A lobby call (after its type byte) from a client.
void LobbyCall(Hub& hub, Client& c, const uint8_t* p, uint32_t n);
// The hub's figures, one "p2phub: figures: " line each: messages and bytes relayed, held, lobby calls, refusals and
// drops, the step marks sent on, then the messages and bytes of each lobby.
void WriteFigures(const Hub& hub, std::FILE* f);
// The user's process went away (its client already removed): it leaves its lobbies and the
// other clients are told.
void Lost(Hub& hub, uint64_t user);

}  // namespace p2phub
