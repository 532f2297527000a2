// Lobby-data texts as other players publish them, through the app's room search and the search's
// lobby reader. Bytes 0 to 13 are the search conditions, bytes 14 to 53 ten room values the app
// publishes on its own lobby (each must read back as written); the rest, split at zero bytes, is
// the found lobby's texts under the search keys, "ownerID", "TotalPriSlotNum" and
// "FilledPriSlotNum".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/OnlineLobbyData.h"
#include "net/KelvSteamNetwork0.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"

using namespace KELV;

namespace {

constexpr uint64_t kSelf = 0x0110000100000001ull;
constexpr uint64_t kPeer = 0x0110000100000099ull;
const char* const kKeys[] = {"MATCHING_VER",    "MISSION_ID",       "ENABLE_JOIN", "STAGE_ID",  "ENABLE_SKILL",
                             "DLC_CATALOG_NO",  "DLC_MAP",          "TIME_LIMIT",  "DEATHMATCH_RULE",
                             "DEATHMATCH_POINT", "ownerID",         "TotalPriSlotNum", "FilledPriSlotNum"};
constexpr int kKeyCount = int(sizeof(kKeys) / sizeof(kKeys[0]));

volatile uint64_t g_uSink = 0;

int32_t Word(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return int32_t(u);
}

// The app's own values come back from the lobby as the numbers written.
void Publish(const uint8_t* p) {
  SOrv7RoomLobbyValues v;
  int32_t* an[] = {&v.nCompatibility, &v.nEnableJoin, &v.nMissionId, &v.nStageId, &v.nEnableSkill,
                   &v.nDlcCatalogNo,  &v.nDlcMap,     &v.nTimeLimit, &v.nDeathmatchRule, &v.nDeathmatchPoint};
  for (int i = 0; i < 10; ++i) *an[i] = Word(p + 4 * i);
  steamsim::SetUserId(kSelf);
  const uint64_t l = steamsim::MakeLobby(kSelf, 8, k_ELobbyTypePublic);
  if (!PublishRoomLobbyData(l, v)) std::abort();
  int32_t n = 0;
  const char* psz = SteamMatchmaking()->GetLobbyData(l, "MISSION_ID");
  if (!KelvParseDecimal(psz, &n) || n != v.nMissionId) std::abort();
  psz = SteamMatchmaking()->GetLobbyData(l, "MATCHING_VER");
  if (!KelvParseDecimal(psz, &n) || n != v.nCompatibility) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CKelvSteamNetwork0* s_pCore = new CKelvSteamNetwork0;
  if (size < 54) return 0;
  steamsim::ResetMatchmaking();
  int32_t c[14];
  for (int i = 0; i < 14; ++i) c[i] = int8_t(data[i]);
  Publish(data + 14);
  std::string values[kKeyCount];
  int nAt = 0;
  for (size_t i = 54; i < size && nAt < kKeyCount; ++i) {
    if (data[i] == 0) ++nAt;
    else values[nAt].push_back(char(data[i]));
  }
  const uint64_t l = steamsim::MakeLobby(kPeer, 8, k_ELobbyTypePublic);
  for (int i = 0; i < kKeyCount; ++i) steamsim::SetLobbyDataRaw(l, kKeys[i], values[i].c_str());
  CKelvSearchCriteria criteria;
  BuildSearchCriteria(c, Word(data + 14), &criteria);
  s_pCore->StartRoomSearch(criteria);
  for (int i = 0; i < 8 && s_pCore->GetRoomSearchResult() == 0; ++i) {
    SteamAPI_RunCallbacks();
    s_pCore->StepRoomSearch();
  }
  if (const CKelvSearchResults* r = s_pCore->SearchResults()) {
    const CKelvSearchEntry& e = r->aEntry[0];
    g_uSink = g_uSink + e.nOwnerId + uint64_t(e.nPrivateSlots) + uint64_t(e.nFilledPrivateSlots);
  }
  return 0;
}
