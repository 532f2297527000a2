/*
 * Fills the lobby's selection lists (found sessions, room members, respawn points, call signs,
 * leaderboards) and supplies the values their rows show. Each list's Refresh resets the paging,
 * gathers item numbers and puts them in order. The session and member getters take a result number
 * or a member slot, not a row, and look the data up again on each call. Most member getters ask
 * BotRecord first and JoinedBlock second, so a bot's game record wins over the room's member
 * block. Member icons come in over repeated UpdateIcons calls after a Refresh. The member and
 * respawn lists share the hooks set through SetLobbyHooks.
 */
#include "ui/online/OnlineLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "net/KelvSteamNetwork0.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"
#include "game/mission/FlightMissionControl.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/SessionInfo.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "game/object/info/AircraftInformation.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyCampaign.h"

using ORV::COrv7MissionInformation;

namespace {

SOrv7LobbyHooks g_hooks;

// The search block of result n, null when the result or its block is missing or short.
const SOrv7SessionSearchBlock* SearchBlock(int32_t n) {
  CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
  if (pNet == nullptr || n < 0 || uint32_t(n) >= pNet->GetSearchResultCount()) return nullptr;
  const KELV::CKelvSearchEntry* e = pNet->GetSearchResultEntry(n);
  // The size test must come before the cast below: a block shorter than the struct would be read
  // past its end. The returned pointer aims at the entry's data and is no copy.
  if (e == nullptr || e->gameParam.Get() == nullptr || e->gameParam.Size() < sizeof(SOrv7SessionSearchBlock))
    return nullptr;
  return reinterpret_cast<const SOrv7SessionSearchBlock*>(e->gameParam.Get());
}

const KELV::CKelvSearchEntry* SearchEntry(int32_t n) {
  CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
  if (pNet == nullptr || n < 0 || uint32_t(n) >= pNet->GetSearchResultCount()) return nullptr;
  return pNet->GetSearchResultEntry(n);
}

// Sort value of one search result. A sort fills either the text or the number; the other stays
// zero.
struct SortKey {
  char sz[16];
  int32_t n;
};

}  // namespace

// Replaces the whole set, so a hook left null in the new set is switched off even if an earlier
// set had it.
void SetLobbyHooks(const SOrv7LobbyHooks& hooks) { g_hooks = hooks; }
const SOrv7LobbyHooks& GetLobbyHooks() { return g_hooks; }
// Null when no hook is set, so Refresh and UpdateIcons test the result before using it.
COrv7GamerIconManager* LobbyGamerIcons() { return g_hooks.pfnGamerIcons ? g_hooks.pfnGamerIcons() : nullptr; }

namespace lobbycontent {
bool Has(int32_t nKind, int32_t nId) { return COrv7Property::GetInstance().m_dlc.HasContent(nKind, nId); }
// Searches downwards, so the first hit is the highest: with packs 3 and 7 present it returns 7.
// nNone should lie outside 0 to 16 if the caller has to tell "none" from a pack number.
int32_t HighestPack(int32_t nNone) {
  for (int32_t n = 16; n >= 0; --n)
    if (Has(3, n)) return n;
  return nNone;
}
bool HasMaps() { return COrv7Property::GetInstance().m_dlc.CountContent(0) > 0; }
}  // namespace lobbycontent

// Session list.

int32_t COrv7UISelectListSession::IsEntryValid(int32_t n) { return SearchEntry(n) != nullptr ? 1 : 0; }

// Needs room for more than 32 bytes. With a smaller buffer or no such result the output is left
// untouched, so the caller has to initialise it; a result without a name gives an empty string.
void COrv7UISelectListSession::GetHostName(int32_t n, char* pszOut, uint32_t uBytes) {
  const KELV::CKelvSearchEntry* e = SearchEntry(n);
  if (e == nullptr || pszOut == nullptr || uBytes <= 32) return;
  const char* psz = const_cast<KELV::CKelvSteamUserParam&>(e->owner).GetName();
  const int32_t nCap = e->owner.GetNameCapacity();
  if (psz == nullptr || nCap <= 0) {
    pszOut[0] = 0;
    return;
  }
  // The name came from a peer: read it bounded by its field.
  const size_t nLen = strnlen(psz, size_t(nCap));
  // One byte is kept back for the terminator: a 33-byte buffer takes at most 32 bytes of the name.
  const size_t nCopy = std::min(nLen, size_t(uBytes - 1));
  std::memcpy(pszOut, psz, nCopy);
  pszOut[nCopy] = 0;
}

void COrv7UISelectListSession::GetCountryCode(int32_t n, char* pszOut, uint32_t uBytes) {
  if (SearchEntry(n) == nullptr || pszOut == nullptr || uBytes < 4) return;
  // The search block carries no country index: the table's empty row.
  KelvFormatCountry(0, pszOut, int(uBytes));
}

// A result without a usable search block reports 20, not 0, so callers cannot test for zero to
// detect a missing block.
int32_t COrv7UISelectListSession::GetMissionId(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  if (b == nullptr) return 20;
  return COrv7MissionInformation::GetInstance().FindMissionInGroup(b->nRule, b->nMission);
}

int32_t COrv7UISelectListSession::GetMemberCount(int32_t n) {
  const KELV::CKelvSearchEntry* e = SearchEntry(n);
  return e != nullptr ? e->nMembers : 0;
}

int32_t COrv7UISelectListSession::GetMemberLimit(int32_t n) {
  const KELV::CKelvSearchEntry* e = SearchEntry(n);
  return e != nullptr ? e->nMaxMembers : 0;
}

int32_t COrv7UISelectListSession::GetTimeA(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  // The low byte is read as signed: 0xFF gives -1 and 200 gives -56, while 0 to 127 come through
  // unchanged.
  return b != nullptr ? int32_t(int8_t(b->nMinutesLeft & 0xFF)) : 0;
}

int32_t COrv7UISelectListSession::GetTimeB(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  // Only the low six bits count, so the result lies in 0 to 63; a stored 69 (0x45) reads as 5.
  return b != nullptr ? (b->nTimeLimit & 0x3F) : 0;
}

int32_t COrv7UISelectListSession::IsFlagA(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  return b != nullptr && b->nSkills == 1 ? 1 : 0;
}

int32_t COrv7UISelectListSession::GetQuality(int32_t n) {
  if (SearchBlock(n) == nullptr) return 0;
  return COrv7NetGame::GetSearchResultQuality(n);
}

int32_t COrv7UISelectListSession::GetNumber(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  return b != nullptr ? (b->nSetting60 & 0xFF) : 0;
}

int32_t COrv7UISelectListSession::IsFlagB(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  return b != nullptr && b->nRoyaleRule == 2 ? 1 : 0;
}

int32_t COrv7UISelectListSession::GetValue(int32_t n) {
  const SOrv7SessionSearchBlock* b = SearchBlock(n);
  return b != nullptr ? (b->nCatalog & 0x7F) : 0;
}

// Starts from the network's result order and sorts it by nSortKind. Kinds 1 to 20 are ten columns
// with two directions each; any other kind keeps the order found. Results beyond kCapacity are not
// listed.
void COrv7UISelectListSession::Refresh(int32_t nSortKind) {
  ResetPaging(10, 320);
  CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
  const uint32_t uFound = pNet != nullptr ? pNet->GetSearchResultCount() : 0;
  m_nCount = int32_t(std::min<uint32_t>(uFound, kCapacity));
  for (int32_t i = 0; i < m_nCount; ++i) m_anResult[i] = i;
  if (nSortKind < 1 || nSortKind > 20) return;
  SortKey keys[kCapacity] = {};
  for (int32_t i = 0; i < m_nCount; ++i) {
    // Keys are stored by result number, not by row. The comparison below also receives result
    // numbers, since those are the values held in m_anResult, so the keys stay valid while the
    // rows move.
    SortKey& k = keys[i];
    // Two neighbouring kinds share a column: 7 and 8 both give 4, and 19 and 20 give 10, which the
    // default case handles.
    switch ((nSortKind + 1) / 2) {
      case 1: {
        char sz[129] = {};
        GetHostName(i, sz, sizeof sz);
        // Only the first 16 bytes of a name take part in the sort, so names that differ later
        // count as equal. The zeroed buffer matters, because memcmp also compares the bytes behind
        // the terminator.
        std::memcpy(k.sz, sz, sizeof k.sz);
        break;
      }
      case 2: GetCountryCode(i, k.sz, 4); break;
      case 3: k.n = GetMissionId(i); break;
      case 4: k.n = GetReserved(i); break;
      case 5: k.n = GetMemberCount(i); break;
      case 6: k.n = GetMemberLimit(i); break;
      case 7: k.n = GetTimeA(i); break;
      case 8: k.n = GetTimeB(i); break;
      case 9: k.n = IsFlagA(i); break;
      default: k.n = GetQuality(i); break;
    }
  }
  const bool bText = nSortKind <= 4;
  // Odd kinds sort upwards, even kinds downwards.
  const bool bDown = nSortKind % 2 == 0;
  std::stable_sort(m_anResult, m_anResult + m_nCount, [&](int32_t a, int32_t b) {
    const int32_t c = bText ? std::memcmp(keys[a].sz, keys[b].sz, sizeof keys[a].sz)
                            : (keys[a].n < keys[b].n ? -1 : keys[a].n > keys[b].n ? 1 : 0);
    // Equal keys give false in both directions, as stable_sort requires, so ties keep the order
    // found whether sorting up or down. Negating the upward test instead would break that rule.
    return bDown ? c > 0 : c < 0;
  });
}

// Member list.

namespace {

KELV::CKelvRoomParam* Room() { return COrv7NetGame::GetActiveRoom(); }

// The joined member's parameter block (status 16), null otherwise.
const SOrv7UserBlock* JoinedBlock(int32_t a) {
  // A non-null result also proves that the room and its member a exist. GetName, GetReady and the
  // voice getters rely on this when they use Room()->GetMember(a) without another test.
  if (a < 0 || a >= COrv7UISelectListMember::kCapacity || Room() == nullptr) return nullptr;
  const KELV::CKelvRoomMember* m = Room()->GetMember(a);
  if (m == nullptr || m->m_nStatus != 16) return nullptr;
  return GetUserBlock(a);
}

// Returns 0 when the own member has no joined block. BotRecord needs state 6, so in that case no
// slot counts as a bot.
int32_t OwnGameState() {
  const SOrv7UserBlock* b = JoinedBlock(COrv7UISelectListMember::GetOwnIndex());
  return b != nullptr ? b->nGameState : 0;
}

// The player record of a bot slot, null for any other slot.
const SOrv7OnlinePlayerRecord* BotRecord(int32_t a) {
  if (a < 0 || a >= COrv7UISelectListMember::kCapacity || OwnGameState() != 6) return nullptr;
  const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetPlayerOrNull(a);
  return p != nullptr && p->nKind == 2 ? p : nullptr;
}

char CategoryLetter(int32_t nBase, int32_t nVariant) {
  static constexpr char kLetters[] = {'f', 'm', 'a', 'h', 'h', 'b', 'g'};
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  const uint32_t uId = ORV::COrv7AircraftInformation::MakeAircraftId(uint32_t(nBase), uint32_t(nVariant));
  const int32_t nCategory = pInfo != nullptr ? pInfo->GetParam(uId, 0) : 0;
  // A category outside 0 to 6, or a missing aircraft table, falls back to 'f'. Categories 3 and 4
  // share 'h', so the letter cannot be turned back into a category.
  return kLetters[nCategory >= 0 && nCategory <= 6 ? nCategory : 0];
}

}  // namespace

int32_t COrv7UISelectListMember::GetRoomGameMode() {
  const uint8_t* p = COrv7NetGame::GetRoomGameParam();
  if (p == nullptr) return 0;
  int32_t n;
  // Copied instead of read through a cast pointer, because a byte pointer need not be aligned for
  // a 32-bit integer.
  std::memcpy(&n, p, 4);
  return n;
}

// Without a room this and the next two return 0. For the indices 0 is also a real slot number,
// which is why IsOwnMember, IsHostMember and IsOwnHost test Room() as well.
int32_t COrv7UISelectListMember::GetOwnIndex() { return Room() != nullptr ? Room()->m_nOwnIndex : 0; }
int32_t COrv7UISelectListMember::GetHostIndex() { return Room() != nullptr ? Room()->m_nHostIndex : 0; }
int32_t COrv7UISelectListMember::GetMaxMembers() { return Room() != nullptr ? Room()->m_nMaxMembers : 0; }

int32_t COrv7UISelectListMember::IsBotSlot(int32_t a) { return BotRecord(a) != nullptr ? 1 : 0; }

// Looks only at the room's member block and ignores bot records, unlike IsMemberPresent.
// UpdateIcons uses this one, so a slot held by a bot alone gets no icon request.
bool COrv7UISelectListMember::IsPresentRecord(int32_t a) {
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr && b->nTeam >= 0 && b->nTeam <= 1;
}

int32_t COrv7UISelectListMember::IsMemberPresent(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nTeam >= 0 && p->nTeam <= 1 ? 1 : 0;
  return IsPresentRecord(a) ? 1 : 0;
}

int32_t COrv7UISelectListMember::IsOwnMember(int32_t a) {
  return Room() != nullptr && JoinedBlock(a) != nullptr && a == GetOwnIndex() ? 1 : 0;
}

int32_t COrv7UISelectListMember::IsHostMember(int32_t a) {
  return Room() != nullptr && JoinedBlock(a) != nullptr && a == GetHostIndex() ? 1 : 0;
}

// Needs at least 33 bytes. A slot that is neither a bot nor a joined member leaves the output
// untouched, while a joined member without a name gives an empty string.
void COrv7UISelectListMember::GetName(int32_t a, char* pszOut, uint32_t uBytes) {
  if (pszOut == nullptr || uBytes < 33) return;
  const char* psz = nullptr;
  size_t nCap = 0;
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) {
    psz = p->acName;
    nCap = sizeof p->acName;
  } else if (JoinedBlock(a) != nullptr) {
    KELV::CKelvRoomMember* m = Room()->GetMember(a);
    if (KELV::CKelvUserParam* u = m->GetUser()) {
      psz = u->GetName();
      // A negative capacity becomes 0; cast directly to size_t it would turn into a huge bound for
      // strnlen.
      nCap = size_t(std::max(0, u->GetNameCapacity()));
    }
    if (psz == nullptr) {
      pszOut[0] = 0;
      return;
    }
  } else {
    return;
  }
  const size_t nCopy = std::min(strnlen(psz, nCap), size_t(uBytes - 1));
  std::memcpy(pszOut, psz, nCopy);
  pszOut[nCopy] = 0;
}

// Teams are stored from 0 but returned from 1, leaving 0 for "no team": a stored 1 comes back as
// 2. FindMember takes the stored numbering, so Arrange subtracts 1 before calling it.
int32_t COrv7UISelectListMember::GetTeam(int32_t a) {
  if (!IsTeamGameMode()) return 0;
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nTeam + 1;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr && b->nTeam >= 0 && b->nTeam <= 1 ? b->nTeam + 1 : 0;
}

int32_t COrv7UISelectListMember::GetOwnTeam() { return Room() != nullptr ? GetTeam(GetOwnIndex()) : 0; }

int32_t COrv7UISelectListMember::GetSquad(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nSquad;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr && b->nSquad >= 0 && b->nSquad < 8 ? b->nSquad : 0;
}

int32_t COrv7UISelectListMember::GetPosition(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nPosition;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr ? b->nPosition : 0;
}

int32_t COrv7UISelectListMember::GetCallSign(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nCallSign;
  const SOrv7UserBlock* b = JoinedBlock(a);
  // For a joined member the call sign is held in nColour. 99 means no data; call sign lists only
  // hold 0 to 31, so it never matches a row.
  return b != nullptr ? b->nColour : 99;
}

int32_t COrv7UISelectListMember::GetAircraftBase(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nBaseNumber;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr ? b->nAircraftBase : 0;
}

int32_t COrv7UISelectListMember::GetAircraftVariant(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nVariant;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr ? b->nVariant : 0;
}

int32_t COrv7UISelectListMember::GetSpecialWeapon(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nArmsId;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr ? b->nSpecialWeapon : 0;
}

int32_t COrv7UISelectListMember::GetReady(int32_t a) {
  if (BotRecord(a) != nullptr) return 1;
  if (JoinedBlock(a) == nullptr) return 0;
  return Room()->GetMember(a)->m_nReady;
}

int32_t COrv7UISelectListMember::GetSkill(int32_t a) {
  if (const SOrv7OnlinePlayerRecord* p = BotRecord(a)) return p->nSkillsWord;
  const SOrv7UserBlock* b = JoinedBlock(a);
  return b != nullptr ? b->abySkill[0] : 0;
}

char COrv7UISelectListMember::GetCategoryLetter(int32_t a) {
  return CategoryLetter(GetAircraftBase(a), GetAircraftVariant(a));
}

int32_t COrv7UISelectListMember::GetQuality(int32_t a) {
  if (BotRecord(a) != nullptr) return a == GetOwnIndex() ? 0 : COrv7NetGame::GetMemberQuality(GetOwnIndex());
  if (JoinedBlock(a) == nullptr) return 0;
  return COrv7NetGame::GetMemberQuality(a);
}

int32_t COrv7UISelectListMember::GetVoiceFlagA(int32_t a) {
  if (BotRecord(a) != nullptr || JoinedBlock(a) == nullptr) return 0;
  return Room()->GetMember(a)->m_bVoiceOn;
}

int32_t COrv7UISelectListMember::GetVoiceFlagB(int32_t a) {
  if (BotRecord(a) != nullptr || JoinedBlock(a) == nullptr) return 0;
  return Room()->GetMember(a)->m_bTalking;
}

// Reports the same ready value as GetReady, but only for joined members, and it drops to 0 once
// the own game state is 6.
int32_t COrv7UISelectListMember::IsMarked(int32_t a) {
  if (BotRecord(a) != nullptr || JoinedBlock(a) == nullptr || OwnGameState() == 6) return 0;
  return Room()->GetMember(a)->m_nReady == 1 ? 1 : 0;
}

int32_t COrv7UISelectListMember::IsOwnHost() {
  return Room() != nullptr && GetOwnIndex() == GetHostIndex() ? 1 : 0;
}

int32_t COrv7UISelectListMember::IsOwnSetupOpen() {
  const int32_t s = OwnGameState();
  const SOrv7RoomSettings* p = GetRoomSettings();
  return (s == 1 || s == 2) && p != nullptr && p->nSkills == 1 ? 1 : 0;
}

int32_t COrv7UISelectListMember::IsOwnPositionZero() {
  return Room() != nullptr && GetPosition(GetOwnIndex()) == 0 ? 1 : 0;
}

int32_t COrv7UISelectListMember::CountTeam(int32_t nTeam) {
  // Team 0 means no team, so it gives -1, which keeps it apart from a real team with no members.
  if (nTeam == 0) return -1;
  int32_t n = 0;
  for (int32_t a = 0; a < kCapacity; ++a)
    if (IsMemberPresent(a) && GetTeam(a) == nTeam) ++n;
  return n;
}

int32_t COrv7UISelectListMember::CountSquad(int32_t nTeam, int32_t nSquad) {
  if (nTeam == 0 || nSquad == 0) return -1;
  int32_t n = 0;
  for (int32_t a = 0; a < kCapacity; ++a)
    if (IsMemberPresent(a) && GetTeam(a) == nTeam && GetSquad(a) == nSquad) ++n;
  return n;
}

// Judged by the host's state, which has to be 1 or 2. In modes 1 and 4 the own member must also
// hold position 0; mode 2 has no such condition, and any other mode gives 0.
int32_t COrv7UISelectListMember::CanStart() {
  const SOrv7UserBlock* h = JoinedBlock(GetHostIndex());
  const int32_t s = h != nullptr ? h->nGameState : 0;
  if (s != 1 && s != 2) return 0;
  const int32_t m = GetRoomGameMode();
  return ((m == 1 || m == 4) && IsOwnPositionZero()) || m == 2 ? 1 : 0;
}

// Takes team and squad as 0 or 1 and position as 0 to 3, sixteen seats in all, and returns the
// slot sitting there or -1. If two slots claim one seat, the lower slot number wins.
int32_t COrv7UISelectListMember::FindMember(int32_t nTeam, int32_t nSquad, int32_t nPosition) {
  if (nTeam < 0 || nTeam > 1 || nSquad < 0 || nSquad > 1 || nPosition < 0 || nPosition > 3 || Room() == nullptr)
    return -1;
  for (int32_t i = 0; i < kCapacity; ++i) {
    if (const SOrv7OnlinePlayerRecord* p = BotRecord(i)) {
      if (p->nTeam == nTeam && p->nSquad == nSquad && p->nPosition == nPosition) return i;
    } else if (const SOrv7UserBlock* b = JoinedBlock(i)) {
      if (b->nTeam == nTeam && b->nSquad == nSquad && b->nPosition == nPosition) return i;
    }
  }
  return -1;
}

void COrv7UISelectListMember::Refresh(int32_t nKind) {
  ResetPaging(16, 720);
  m_nTeamView = nKind != 0 ? 1 : 0;
  m_nCount = GetRoomGameMode() == 3 ? 3 : kCapacity;
  // Row i starts out as member i, and rows past the count hold -1. Arrange replaces this order
  // only in modes 1 and 4, so in the other modes it is the final one.
  for (int32_t i = 0; i < kCapacity; ++i) m_aItems[i] = SMemberListItem{i < m_nCount ? i : -1, 0};
  Arrange();
  m_nTop = m_nCursor = 0;
  if (COrv7GamerIconManager* p = LobbyGamerIcons()) p->DropAllIcons(false);
}

// Reseats the rows by team, squad and position. Row icons are marked not ready on every path,
// since a row may now show another member; UpdateIcons sets the marks again.
void COrv7UISelectListMember::Arrange() {
  const int32_t m = GetRoomGameMode();
  if (m != 1 && m != 4) {
    for (SMemberListItem& it : m_aItems) it.nIconReady = 0;
    return;
  }
  // The team view puts the own squad in rows 0 to 3, the own team's other squad in 4 to 7 and the
  // other team in 8 to 15. For own team 2 and squad 1 that is stored team 1 squad 1, team 1 squad
  // 0, then team 0. With no own team, t - 1 is -1 and FindMember leaves rows 0 to 7 empty.
  if (m_nTeamView) {
    const int32_t t = GetOwnTeam();
    const int32_t s = GetSquad(GetOwnIndex());
    const int32_t nOther = t == 1 ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i) {
      m_aItems[i].nMember = FindMember(t - 1, s, i);
      m_aItems[4 + i].nMember = FindMember(t - 1, 1 - s, i);
    }
    for (int32_t i = 0; i < 8; ++i) m_aItems[8 + i].nMember = FindMember(nOther, i / 4, i % 4);
  } else {
    // The fixed view derives the seat from the row: row 13 is team 13 / 8 = 1, squad 5 / 4 = 1,
    // position 13 % 4 = 1.
    for (int32_t i = 0; i < m_nCount && i < kCapacity; ++i) m_aItems[i].nMember = FindMember(i / 8, (i % 8) / 4, i % 4);
  }
  for (SMemberListItem& it : m_aItems) it.nIconReady = 0;
}

// Meant to be called repeatedly: one call requests an idle slot's icon, and a later call finds it
// done and marks the row ready. An icon that ended with an error is neither marked nor requested
// again while its record stays in that state.
void COrv7UISelectListMember::UpdateIcons() {
  COrv7GamerIconManager* pIcons = LobbyGamerIcons();
  for (int32_t i = 0; i < m_nCount && i < kCapacity; ++i) {
    SMemberListItem& it = m_aItems[i];
    const int32_t a = it.nMember;
    if (a < 0 || a >= kCapacity) continue;
    if (!IsPresentRecord(a)) {
      it.nIconReady = 0;
      continue;
    }
    if (it.nIconReady != 0 || pIcons == nullptr) continue;
    const COrv7GamerIconManager::Record* r = pIcons->GetRecord(a);
    if (r == nullptr) continue;
    if (r->nState == COrv7GamerIconManager::kIdle) pIcons->RequestIcon(a, 0);
    else if (r->nState == COrv7GamerIconManager::kDone && r->nError == 0) it.nIconReady = 1;
  }
  if (pIcons == nullptr) return;
  // This pass runs over member slots, not rows, because a slot whose member has left may no longer
  // appear in any row. Dropping its icon keeps the old picture from being taken for the next
  // member's.
  for (int32_t a = 0; a < kCapacity; ++a) {
    if (IsPresentRecord(a)) continue;
    COrv7GamerIconManager::Record* r = pIcons->GetRecord(a);
    if (r != nullptr && r->nState != COrv7GamerIconManager::kIdle) pIcons->DropIcon(a, true);
    if (r != nullptr) r->bLoaded = 0;
  }
}

// Respawn points.

bool COrv7UISelectListRespawn::IsTeamPoint(const SOrv7SpawnPoint& point) {
  // The hook, when set, has the final say. Without it points are accepted in mode 2 only, so in
  // other modes the respawn list stays empty.
  const SOrv7LobbyHooks& h = GetLobbyHooks();
  if (h.pfnIsPlayerTeamPoint != nullptr) return h.pfnIsPlayerTeamPoint(point);
  return COrv7UISelectListMember::GetRoomGameMode() == 2;
}

const SOrv7SpawnPoint* COrv7UISelectListRespawn::GetPoint(const SRespawnListItem* pItem) {
  return pItem != nullptr ? COrv7RespawnControl::GetRespawnPoint(pItem->nPoint) : nullptr;
}

void COrv7UISelectListRespawn::Refresh(int32_t) {
  ResetPaging(10, 720);
  const int32_t nPoints = COrv7RespawnControl::GetRespawnPointCount();
  const bool bMode1 = COrv7UISelectListMember::GetRoomGameMode() == 1;
  int32_t anOfKind[3] = {};
  for (int32_t n = 0; n < nPoints && m_nCount < kCapacity; ++n) {
    const SOrv7SpawnPoint* p = COrv7RespawnControl::GetRespawnPoint(n);
    // The range test on the kind also protects the index into anOfKind below.
    if (p == nullptr || p->nKind < 0 || p->nKind > 2 || !IsTeamPoint(*p)) continue;
    const int32_t k = p->nKind;
    // The key groups points by kind and keeps point order within a kind: the second listed point
    // of kind 1 gets 101, the first of kind 2 gets 200. Skipped points use up no number.
    int32_t nKey = anOfKind[k]++ + (k == 1 ? 100 : k == 2 ? 200 : 0);
    // In mode 1 all points of kind 2 share key 100. They tie with the first point of kind 1, where
    // the stable sort keeps point order, and come before the second one at 101.
    if (bMode1 && k == 2) nKey = 100;
    m_aItems[m_nCount++] = SRespawnListItem{n, nKey};
  }
  std::stable_sort(m_aItems, m_aItems + m_nCount,
                   [](const SRespawnListItem& a, const SRespawnListItem& b) { return a.nKey < b.nKey; });
  m_nTop = m_nCursor = 0;
}

// Call signs.

void COrv7UISelectListCallSign::Refresh(int32_t) {
  ResetPaging(10, 720);
  const int32_t b = COrv7UISelectListMember::GetOwnIndex();
  const int32_t nTeam = COrv7UISelectListMember::GetTeam(b);
  const int32_t nSquad = COrv7UISelectListMember::GetSquad(b);
  const bool bTeams = COrv7UISelectListMember::IsTeamGameMode() && nTeam != 0;
  // Call signs 0 to 3 each belong to one team and squad, with teams counted from 1 as GetTeam
  // returns them. Team 2 with squad 0 is offered call sign 2 and none of the other three.
  static constexpr int32_t kRow[4][2] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}};
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (int32_t i = 0; i < 32 && m_nCount <= 63; ++i) {
    bool bListed;
    // From 4 upwards the save decides. Below that the save is not asked: with teams the table
    // picks, otherwise only call sign 0 is listed.
    if (i > 3) bListed = online.IsCallSignUnlocked(i);
    else if (bTeams) bListed = kRow[i][0] == nTeam && kRow[i][1] == nSquad;
    else bListed = i == 0;
    if (bListed) m_anCallSign[m_nCount++] = i;
  }
  const int32_t nOwn = COrv7UISelectListMember::GetCallSign(b);
  // The cursor stays on the first row when the member's call sign is not in the list.
  m_nCursor = 0;
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_anCallSign[i] == nOwn) m_nCursor = i;
}

// Leaderboard types. The mission table names no board number of its own: a mission's board is
// numbered by its id.
namespace {
int32_t LeaderboardNumber(int32_t nMissionId) { return nMissionId; }
}  // namespace

// Kind 1 lists two fixed boards, kind 2 follows the mission chain and kind 3 goes through mission
// group 3; any other kind adds nothing. Items beyond kCapacity are dropped silently by add.
void COrv7UISelectListRankingType::Refresh(int32_t nKind) {
  ResetPaging(32, 720);
  const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  auto add = [&](int32_t k, int32_t nBoard, int32_t nLabel) {
    if (m_nCount < kCapacity) m_aItems[m_nCount++] = SRankingTypeItem{k, nBoard, nLabel};
  };
  if (nKind == 1) {
    add(0, 5, 100);
    add(1, 6, 101);
  } else if (nKind == 2) {
    // Mission 1 is listed without asking the save, so kind 2 has at least this row even with no
    // progress.
    add(2, LeaderboardNumber(1), 1);
    const COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
    int32_t m = 1;
    // Every step moves to a following mission; the table bounds the walk.
    for (int32_t nGuard = 0; nGuard < info.GetRecordCount() && !info.IsFlag1(m); ++nGuard) {
      m = info.GetNextMission(m);
      if (m == 0) break;
      if (info.IsFlag6(m) && campaign.FindMissionEntry(m) != nullptr) add(2, LeaderboardNumber(m), m);
    }
  } else if (nKind == 3) {
    const COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
    for (int32_t n = 1; n <= 32; ++n) {
      const int32_t m = info.FindMissionInGroup(3, n);
      if (m == 0 || m >= 1000) continue;
      const int32_t nNext = info.GetNextMission(m);
      // A mission with no successor is left out. The first one that qualifies is listed whatever
      // the save holds; each later one needs a save entry for the mission that follows it.
      if (nNext == 0 || (m_nCount > 0 && campaign.FindMissionEntry(nNext) == nullptr)) continue;
      add(3, LeaderboardNumber(m), m);
    }
  }
  m_nCursor = m_nTop = 0;
}
