// Lobby text of a found lobby through the search's lobby reader: the input is split at NUL bytes
// into the "ownerID", "TotalPriSlotNum" and "FilledPriSlotNum" values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzTouch.h"
#include "net/KelvSteamNetwork0.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"

using namespace KELV;

// Publishes one simulated lobby whose text comes from the input, runs a room search until an entry
// shows up, and reads the numbers the search stored. The same strings then go straight to the two
// parsers, so they are parsed even if the search gives no entry. The core is kept between inputs,
// while the matchmaking state is reset for each one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CKelvSteamNetwork0* s_pCore = new CKelvSteamNetwork0;
  std::string values[3];
  int nAt = 0;
  // Bytes after the third NUL are ignored, and values the input does not reach stay empty: "12",
  // NUL, "8" fills the first two and leaves the third empty.
  for (size_t i = 0; i < size && nAt < 3; ++i) {
    if (data[i] == 0) ++nAt;
    else values[nAt].push_back(char(data[i]));
  }
  steamsim::ResetMatchmaking();
  const uint64_t l = steamsim::MakeLobby(0x0110000100000099ull, 8, k_ELobbyTypePublic);
  steamsim::SetLobbyDataRaw(l, "ownerID", values[0].c_str());
  steamsim::SetLobbyDataRaw(l, "TotalPriSlotNum", values[1].c_str());
  steamsim::SetLobbyDataRaw(l, "FilledPriSlotNum", values[2].c_str());
  CKelvSearchCriteria c;
  s_pCore->StartRoomSearch(c);
  // Eight rounds at most, so a search that stays pending cannot hang the run.
  for (int i = 0; i < 8 && s_pCore->GetRoomSearchResult() == 0; ++i) {
    SteamAPI_RunCallbacks();
    s_pCore->StepRoomSearch();
    if (s_pCore->SearchResults() != nullptr && s_pCore->SearchResults()->aEntry[0].nLobbyId != 0) break;
  }
  if (const CKelvSearchResults* r = s_pCore->SearchResults()) {
    const CKelvSearchEntry& e = r->aEntry[0];
    FuzzTouch(&e.nOwnerId, sizeof(e.nOwnerId));
    FuzzTouch(&e.nPrivateSlots, sizeof(e.nPrivateSlots));
    FuzzTouch(&e.nFilledPrivateSlots, sizeof(e.nFilledPrivateSlots));
  }
  uint64_t n = 0;
  int32_t d = 0;
  for (const std::string& v : values) {
    if (KelvParseOwnerId(v.c_str(), &n)) FuzzTouch(&n, sizeof(n));
    if (KelvParseDecimal(v.c_str(), &d)) FuzzTouch(&d, sizeof(d));
  }
  return 0;
}
