// Records as peers send them: {role (host or client), member (0..15), form} and then a 30-byte
// member record, a 16-record member table or a 14-byte lobby record, applied through the
// library's callbacks' paths over a room of four joined members. Every block field stays in its
// range and nothing is read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "OnlineFuzzRoom.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "online/NetGame.h"
#include "online/netgame/GameParamFactory.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/RoomSettings.h"

namespace {

using namespace KELV;


void Check(const SOrv7UserBlock& b) {
  if (b.nTeam < 0 || b.nTeam > 2) std::abort();
  if (!(b.nSquad == 0 || b.nSquad == 1 || b.nSquad == 8)) std::abort();
  if (b.nNumber < 0 || b.nNumber > 15 || b.nPosition < 0 || b.nPosition > 15) std::abort();
  if (b.nGameState < 0 || b.nGameState > 7 || b.nChosenColour > 31) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CKelvSteamNetwork2* s_pNet = MakeFuzzRoom();
  COrv7NetGame::AttachNetwork(s_pNet);
  CKelvSteamRoomParam& room = static_cast<CKelvSteamNetwork0*>(s_pNet->GetCore())->SteamRoom();
  for (int32_t i = 0; i < 4; ++i) {
    SOrv7UserBlock* b = GetUserBlock(i);
    InitUserBlock(*b);
    b->nTeam = 2, b->nSquad = 8;
  }
  size_t at = 0;
  while (size - at >= 3) {
    const bool bHost = (data[at] & 1) != 0;
    const int32_t nMember = data[at + 1] & 3;
    const int32_t nForm = data[at + 2] % 3;
    at += 3;
    COrv7NetGame::GetState().bHost = bHost ? 1 : 0;
    COrv7NetGame::GetState().bParamsExpected = 1;
    room.m_nOwnIndex = bHost ? 0 : 1;
    const size_t nWant = nForm == 0 ? 30 : nForm == 1 ? 30 * 16 : 14;
    if (size - at < nWant) break;
    uint8_t* p = static_cast<uint8_t*>(std::malloc(nWant));
    std::memcpy(p, data + at, nWant);
    if (nForm == 0) UnpackMemberParams(nMember, p, 0);
    if (nForm == 1) UnpackMemberParams(nMember, p + 30 * nMember, nMember);
    if (nForm == 2) {
      SOrv7RoomSettings s;
      std::memcpy(&s, COrv7NetGame::GetRoomGameParam(), sizeof s);
      UnpackLobbyRecord(s, p, &room);
      std::memcpy(COrv7NetGame::GetRoomGameParam(), &s, sizeof s);
      uint8_t out[kLobbyRecordSize];
      PackLobbyRecord(out, s, &room);
      if (out[0] != p[0] || out[9] != p[9]) std::abort();
    }
    std::free(p);
    at += nWant;
    for (int32_t i = 0; i < 4; ++i) {
      Check(*GetUserBlock(i));
      uint8_t rec[kMemberRecordSize];
      PackMemberParams(rec, GetUserBlock(i));
    }
  }
  COrv7NetGame::AttachNetwork(nullptr);
  return 0;
}
