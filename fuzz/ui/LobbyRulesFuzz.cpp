// Room game parts and member records as peers send them, through the lobby: the room's 84-byte
// game part (21 values) written into a room of four joined members, then 30-byte member records
// applied to members 0..3; the part is turned back into rules (every mode), the rules converted
// between kinds and into a game part and search conditions again, and the member, call sign and
// session lists refreshed with every row string built. Rule values stay in their ranges, the
// row strings carry exactly their own separators, and no list is read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "online/NetGame.h"
#include "online/OnlineFuzzRoom.h"
#include "online/netgame/MemberParams.h"
#include "ui/online/SessionRules.h"
#include "ui/online/UICtrlOnline.h"

namespace {

size_t Count(const char* psz, char c) {
  size_t n = 0;
  for (; *psz != 0; ++psz) n += *psz == c ? 1 : 0;
  return n;
}

void CheckRange(const COrv7SessionRuleParamList& r, int32_t nKey, int32_t lo, int32_t hi) {
  const int32_t v = r.GetValue(nKey);
  if (v != sessionrules::kAbsent && (v < lo || v > hi)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CKelvSteamNetwork2* s_pNet = MakeFuzzRoom();
  COrv7NetGame::AttachNetwork(s_pNet);
  for (int32_t i = 0; i < 4; ++i) InitUserBlock(*GetUserBlock(i));
  if (size < 84) return 0;
  int32_t g[21];
  std::memcpy(g, data, sizeof g);
  std::memcpy(COrv7NetGame::GetRoomGameParam(), g, sizeof g);
  size_t at = 84;
  for (int32_t m = 0; size - at >= 30 && m < 4; ++m, at += 30) {
    uint8_t record[30];
    std::memcpy(record, data + at, sizeof record);
    COrv7NetGame::GetState().bHost = 0;
    UnpackMemberParams(m, record, 0);
  }

  COrv7SessionRuleParamList saved;
  COrv7SessionRuleParamList rules;
  sessionrules::GameParamsToRules(&rules, g, g[1], g[3], saved);
  for (int32_t k = 0; k <= 3; ++k) {
    const int32_t b = 100 * k;
    CheckRange(rules, b + 2, 0, 99);
    CheckRange(rules, b + 3, 1, 16);
    CheckRange(rules, b + 4, 0, 16);
    for (int32_t j = 8; j <= 11; ++j) CheckRange(rules, b + j, 0, 3);
    for (int32_t j : {6, 12, 15, 16}) CheckRange(rules, b + j, 0, 1);
    CheckRange(rules, b + 13, 0, 255);
    CheckRange(rules, b + 14, 0, 2);
    CheckRange(rules, b + 30, 0, 2);
    CheckRange(rules, b + 31, 0, 127);
  }
  CheckRange(rules, 220, 0, 1);
  for (int32_t s = 0; s <= 3; ++s)
    for (int32_t t = 0; t <= 3; ++t) {
      COrv7SessionRuleParamList r = rules;
      sessionrules::ConvertRuleKind(&r, s, t);
      if (r.GetCount() > uint32_t(COrv7SessionRuleParamList::kCapacity)) std::abort();
      SOrv7SessionGameParams p;
      sessionrules::RulesToGameParams(r, t, &p);
      for (int32_t j = 17; j <= 20; ++j)
        if (p.g[j] < 0 || p.g[j] > 4) std::abort();
      SOrv7SearchConditions c;
      c.Reset(t);
      sessionrules::RulesToConditions(r, t, &c);
      if (c.c[11] < 0 || c.c[12] < 0) std::abort();
    }

  static COrv7UICtrlOnline* s_pLobby = new COrv7UICtrlOnline();
  COrv7UICtrlOnline& lobby = *s_pLobby;
  char sz[1024];
  for (int32_t nView = 0; nView <= 1; ++nView) {
    lobby.m_members.Refresh(nView);
    lobby.m_members.UpdateIcons();
    for (int32_t r = 0; r <= 17; ++r) {
      lobby.BuildMemberRow(r, sz, 256);
      const size_t nAmp = Count(sz, '&');
      if (nAmp != 0 && nAmp != 10) std::abort();
    }
  }
  lobby.m_callSigns.Refresh(0);
  if (lobby.m_callSigns.m_nCount > COrv7UISelectListCallSign::kCapacity) std::abort();
  lobby.m_sessions.Refresh(int32_t(g[0] & 31));
  lobby.BuildSessionRow(1, sz, sizeof sz);
  lobby.BuildBattleInfo(sz, 128);
  if (Count(sz, '&') != 6) std::abort();
  lobby.BuildOwnPlayer(sz, 128);
  return 0;
}
