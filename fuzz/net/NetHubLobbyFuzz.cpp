// The loopback hub's lobby calls and the stand-in's reader of lobby snapshots: the input is
// applied as one call to a table holding one lobby, then read as a snapshot answer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzTouch.h"
#include "steam/lobby_table.h"

namespace {
uint32_t TouchLobby(const steamlobby::Lobby& l) {
  uint32_t s = FuzzTouch(l.members.data(), l.members.size() * sizeof(uint64_t));
  for (const auto& [k, v] : l.data) s += FuzzTouch(k.data(), k.size()) + FuzzTouch(v.data(), v.size());
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  steamlobby::Table t;
  const uint64_t uOwner = 0x0110000100000001ull;
  const uint64_t id = t.Create(uOwner, steamlobby::kPublic, 4);
  t.SetData(id, uOwner, "GAME_MODE", "3");
  steamlobby::Writer reply;
  std::vector<steamlobby::Notice> notices;
  volatile uint32_t sink = 0;
  if (steamlobby::Apply(t, data, size, &reply, &notices)) sink += FuzzTouch(reply.v.data(), reply.v.size());
  sink += FuzzTouch(notices.data(), notices.size() * sizeof(steamlobby::Notice));
  for (const auto& [k, l] : t.lobbies) sink += TouchLobby(l);
  steamlobby::Lobby l;
  if (steamlobby::ReadSnapshot(data, size, &l)) sink += TouchLobby(l);
  (void)sink;
  return 0;
}
