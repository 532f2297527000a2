/*
 * Scoring for a battle: hits, kills, manoeuvres and clears add to a block of numbered words per
 * slot, and Commit turns those words into result rows and saved experience. Begin loads the
 * parameter tables and resets the blocks, so it comes before any scoring. Online the host scores
 * and queues small point messages that Update sends; the receiver checks them in
 * ReceivePointMessage before applying them. At the end of a battle or clear the host fills in the
 * closing values, sends one result record and commits, and a client overwrites its blocks from
 * that record before it commits too.
 */
#include "save/progression/ExpManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "save/BattleRoyalPoint.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillManager.h"

using namespace OrvReward;

namespace {

// One sink for the whole program, not one per manager. While it is null, a received result still
// fills word 33 but is not passed on.
COrv7ExpManager::RoyalPointsSink g_pfnRoyalSink = nullptr;

// Copies the bytes because the record pointer may be odd-aligned; the sign is kept, so amounts can
// be negative.
int16_t ReadI16(const uint8_t* p) {
  int16_t n;
  std::memcpy(&n, p, 2);
  return n;
}

// Clamps instead of wrapping: 40000 is stored as 32767, where a plain cast would turn it negative.
void PutI16(uint8_t* p, int32_t n) {
  const int16_t v = static_cast<int16_t>(std::clamp(n, -32768, 32767));
  std::memcpy(p, &v, 2);
}

// Adds in 64 bits so the sum itself cannot overflow, then limits it. The cap also pulls down a
// start value that was already above it: 90 + 20 with a cap of 100 gives 100.
int32_t CapAdd(int32_t a, int32_t b, int32_t nCap) {
  const int64_t n = int64_t{a} + b;
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(n, INT32_MIN), nCap));
}

// Without a clock the time is 0, so the differences taken from it add nothing to the clear time.
float MissionClock() {
  const SOrv7RewardWorld& w = GetRewardWorld();
  return w.pfnMissionClock ? w.pfnMissionClock() : 0.0f;
}

COrv7SavePropertyStats& Stats() { return GetSaveRecord().GetStats(); }

// The skill factor of an effect kind for a slot; 0 when the skill does not apply.
float SkillFactor(int32_t nSlot, int32_t nKind) {
  // GetEffectValue takes neither slot nor kind, so it has to follow directly after the check that
  // names them.
  COrv7SkillManager& m = COrv7SkillManager::Get();
  return m.CheckPlayerEffect(nSlot, nKind) ? m.GetEffectValue() : 0.0f;
}

// Block words of the result entry, in order.
constexpr int32_t kResultWords[23] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 16, 17, 18, 21, 22, 24, 25, 26, 27, 28, 29, 33};
// Words behind the first seven numbers of a coop entry. Builder and reader both walk this list, so
// a change of order must reach both ends of the connection.
constexpr int32_t kCoopWords[7] = {2, 4, 7, 9, 10, 11, 12};
// Only slots 0 to 2 travel in the coop record. Their 24-byte entries start at 736 and end at 736 +
// 3 * 24 = 808, exactly where the clear time is stored.
constexpr int32_t kCoopEntries = 3;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables

bool COrv7ExpParameter::Load(const void* pBlock, uint32_t uSize) {
  // A block of the wrong size is refused whole, and the words loaded before stay as they were.
  if (!pBlock || uSize != kSize) return false;
  std::memcpy(m_auWord, pBlock, kSize);
  return true;
}

void COrv7ExpParameter::Clear() { std::memset(m_auWord, 0, sizeof(m_auWord)); }

// An index outside the block reads as 0, so a parameter that does not exist awards nothing.
int32_t COrv7ExpParameter::Int(int32_t nWord) const {
  return nWord >= 0 && nWord < kWords ? static_cast<int32_t>(m_auWord[nWord]) : 0;
}

float COrv7ExpParameter::Float(int32_t nWord) const {
  if (nWord < 0 || nWord >= kWords) return 0.0f;
  // Integers and floats share the same words; the bits are copied, not converted. The caller has
  // to know which type a word holds.
  float f;
  std::memcpy(&f, &m_auWord[nWord], 4);
  // Outside data: a word that is no finite number counts as 0.
  return std::isfinite(f) ? f : 0.0f;
}

void COrv7ExpParameter::SetInt(int32_t nWord, int32_t n) {
  if (nWord >= 0 && nWord < kWords) m_auWord[nWord] = static_cast<uint32_t>(n);
}

void COrv7ExpParameter::SetFloat(int32_t nWord, float f) {
  if (nWord >= 0 && nWord < kWords) std::memcpy(&m_auWord[nWord], &f, 4);
}

namespace {
// Word 2 is the count of nWords-word records from byte 12; false when they do not fit.
bool CheckTable(const void* pTable, uint32_t uSize, uint32_t uRecordBytes, int32_t* pnCount) {
  *pnCount = 0;
  // The header is 12 bytes, and the count at byte 8 may only be read once they are known to be
  // there.
  if (!pTable || uSize < 12) return false;
  const int32_t n = ReadI32(static_cast<const uint8_t*>(pTable) + 8);
  // The size is computed in 64 bits so that a huge count cannot wrap round and pass. Five 8-byte
  // records need 12 + 40 = 52 bytes.
  if (n < 0 || uint64_t{12} + uint64_t(n) * uRecordBytes > uSize) return false;
  *pnCount = n;
  return true;
}
}  // namespace

// Keeps the pointer and copies nothing, so the caller's memory must outlive the table. The old
// table is dropped first, which leaves none after a bad one. Passing null is a valid way to unload
// and returns true.
bool COrv7MissionExpDataBase::SetTable(const void* pTable, uint32_t uSize) {
  m_pTable = nullptr;
  m_nCount = 0;
  int32_t n;
  if (!CheckTable(pTable, uSize, kRecordWords * 4, &n)) return pTable == nullptr;
  m_pTable = static_cast<const uint8_t*>(pTable);
  m_nCount = n;
  return true;
}

COrv7MissionExpDataBase::Record COrv7MissionExpDataBase::Empty() {
  Record r{};
  // A multiplier of 1 leaves points unscaled when there is no table; with 0 each kill would be
  // worth nothing.
  r.fMultiplier = 1.0f;
  return r;
}

// Linear search in which the first match wins. An unknown key yields the first record, not the
// empty one; Empty is only for a missing or zero-length table.
COrv7MissionExpDataBase::Record COrv7MissionExpDataBase::Find(int32_t nKey) const {
  if (!m_pTable || m_nCount < 1) return Empty();
  int32_t nAt = 0;
  for (int32_t i = 0; i < m_nCount; ++i)
    if (ReadI32(m_pTable + 12 + i * kRecordWords * 4) == nKey) {
      nAt = i;
      break;
    }
  Record r;
  // CheckTable proved room for kRecordWords * 4 bytes per record, so Record must not grow beyond
  // that size.
  std::memcpy(&r, m_pTable + 12 + nAt * kRecordWords * 4, sizeof(r));
  // Table data can hold any bit pattern; a NaN or infinity here would spread into the points
  // computed from it.
  if (!std::isfinite(r.fMultiplier)) r.fMultiplier = 1.0f;
  if (!std::isfinite(r.fDamageFactor)) r.fDamageFactor = 0.0f;
  return r;
}

bool COrv7ObjectExpDataBase::SetTable(const void* pTable, uint32_t uSize) {
  m_pTable = nullptr;
  m_nCount = 0;
  int32_t n;
  if (!CheckTable(pTable, uSize, 8, &n)) return pTable == nullptr;
  m_pTable = static_cast<const uint8_t*>(pTable);
  m_nCount = n;
  return true;
}

// Entries are pairs of key and value, 4 bytes each, after the 12-byte header. With no table the
// count is 0, so the null pointer is never read.
int32_t COrv7ObjectExpDataBase::GetValue(int32_t nKey) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (ReadI32(m_pTable + 12 + 8 * i) == nKey) return ReadI32(m_pTable + 16 + 8 * i);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Blocks

void COrv7ExpManager::SetRoyalPointsSink(RoyalPointsSink pfn) { g_pfnRoyalSink = pfn; }

void COrv7ExpManager::ResetBlock(Block& b) {
  std::memset(&b, 0, sizeof(b));
  // These words hold a slot or base number, for which 0 is a real value, so "none" has to be -1.
  b.an[23] = b.an[34] = b.an[35] = -1;
}

int32_t COrv7ExpManager::GetWord(int32_t nSlot, int32_t nWord) const {
  return nSlot >= 0 && nSlot < kSlots && nWord >= 0 && nWord < kBlockWords ? m_aBlock[nSlot].an[nWord] : 0;
}

// Stores the number as it is, without the cap that AddWord applies; callers limit it themselves
// where they need to.
void COrv7ExpManager::SetWord(int32_t nSlot, int32_t nWord, int32_t n) {
  if (nSlot >= 0 && nSlot < kSlots && nWord >= 0 && nWord < kBlockWords) m_aBlock[nSlot].an[nWord] = n;
}

void COrv7ExpManager::AddWord(int32_t nSlot, int32_t nWord, int32_t n) {
  if (nSlot >= 0 && nSlot < kSlots && nWord >= 0 && nWord < kBlockWords)
    m_aBlock[nSlot].an[nWord] = CapAdd(m_aBlock[nSlot].an[nWord], n, kWordCap);
}

// Words 20 and 30 hold the bits of a float inside an integer word. Reading them with GetWord, or
// adding to them with AddWord, would give nonsense.
float COrv7ExpManager::GetFloatWord(int32_t nSlot, int32_t nWord) const {
  const int32_t n = GetWord(nSlot, nWord);
  float f;
  std::memcpy(&f, &n, 4);
  return f;
}

void COrv7ExpManager::SetFloatWord(int32_t nSlot, int32_t nWord, float f) {
  int32_t n;
  std::memcpy(&n, &f, 4);
  SetWord(nSlot, nWord, n);
}

void COrv7ExpManager::Begin() {
  const SOrv7RewardWorld& w = GetRewardWorld();
  uint32_t uSize = 0;
  const void* p = w.pfnMissionData ? w.pfnMissionData(9, &uSize) : nullptr;
  m_parameter.Load(p, uSize);
  p = w.pfnMissionData ? w.pfnMissionData(7, &uSize) : nullptr;
  // uSize may still hold the size of the block fetched before, so a null block is passed with size
  // 0.
  m_objectExp.SetTable(p, p ? uSize : 0);
  p = w.pfnMissionData ? w.pfnMissionData(8, &uSize) : nullptr;
  m_missionExp.SetTable(p, p ? uSize : 0);
  Restart(false);
}

// Going back to a checkpoint restores the blocks but keeps the first kill and the message queue; a
// full restart clears those as well.
void COrv7ExpManager::Restart(bool bFromCheckpoint) {
  if (bFromCheckpoint) {
    std::memcpy(m_aBlock, m_aCheckpoint, sizeof(m_aBlock));
    if (IsFreeMission() || IsCoop()) {
      // Time lost in a failed attempt still counts. With the mark at 0, a checkpoint at 100 and a
      // restart at 160, 160 is added and the mark becomes 100. If the clear then comes at clock
      // 180, another 80 is added, which makes 240.
      m_fClearTime += MissionClock() - m_fTimeMark;
      m_fTimeMark = m_fCheckpointTime;
    }
    return;
  }
  for (int32_t i = 0; i < kSlots; ++i) {
    ResetBlock(m_aBlock[i]);
    // The checkpoint copy is reset too, so returning to a checkpoint before a new one is saved
    // gives empty blocks and not those of the last battle.
    ResetBlock(m_aCheckpoint[i]);
  }
  m_nFirstKillSlot = -1;
  m_fClearTime = m_fTimeMark = m_fCheckpointTime = 0.0f;
  m_nQueueFirst = m_nQueued = 0;
}

// Blocks and clock are saved together because Restart needs both from the same moment.
void COrv7ExpManager::SaveCheckpointCopy() {
  std::memcpy(m_aCheckpoint, m_aBlock, sizeof(m_aBlock));
  m_fCheckpointTime = MissionClock();
}

void COrv7ExpManager::ClearSlot(int32_t nSlot) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  ResetBlock(m_aBlock[nSlot]);
  // Without this, a return to the checkpoint would bring back the counts of whoever held the slot
  // before.
  ResetBlock(m_aCheckpoint[nSlot]);
}

// Ring buffer of fixed size. When it is full the new message is refused and the waiting ones stay;
// the callers here do not look at the return value.
bool COrv7ExpManager::Queue(int32_t nSlot, int32_t nKind, int32_t nAmount) {
  if (m_nQueued >= kQueueSize) return false;
  // The first free entry lies m_nQueued places after the oldest one, wrapping at the end of the
  // array.
  PointMessage& m = m_aQueue[(m_nQueueFirst + m_nQueued) % kQueueSize];
  m.uSlot = static_cast<uint8_t>(nSlot);
  m.uKind = static_cast<uint8_t>(nKind);
  m.nAmount = static_cast<int16_t>(std::clamp(nAmount, -32768, 32767));
  ++m_nQueued;
  return true;
}

void COrv7ExpManager::Update(float fDt) {
  const SOrv7RewardWorld& w = GetRewardWorld();
  // A missing hook counts as permission. While sending is refused, messages stay queued in order.
  if (!w.pfnCanSend || w.pfnCanSend()) {
    const bool bHost = HasAuthority();
    // The limit per call spreads a burst of awards over several frames.
    for (int32_t n = 0; n < kSendsPerFrame && m_nQueued > 0; ++n) {
      const PointMessage& m = m_aQueue[m_nQueueFirst];
      // Slot, kind, then the amount with its low byte first: 300 is 0x012C and goes out as 2C 01.
      const uint8_t ab[4] = {m.uSlot, m.uKind, static_cast<uint8_t>(m.nAmount & 0xFF),
                             static_cast<uint8_t>((m.nAmount >> 8) & 0xFF)};
      // The host addresses the slot that earned the points. A client passes -1 instead of a slot.
      if (w.pfnSendPointMessage) w.pfnSendPointMessage(ab, bHost ? m.uSlot : -1);
      m_nQueueFirst = (m_nQueueFirst + 1) % kQueueSize;
      --m_nQueued;
    }
  }
  if (IsFreeMission() || IsCoop()) {
    const float fWindow = m_parameter.Float(20);
    // Word 30 is the time since the last chained kill and word 31 the chain length. The timer runs
    // only while a chain is open and stops once it reaches the window, so KillPoints can tell a
    // late kill from one in time.
    for (int32_t i = 0; i < kSlots; ++i)
      if (GetWord(i, 31) > 0 && GetFloatWord(i, 30) < fWindow) SetFloatWord(i, 30, GetFloatWord(i, 30) + fDt);
  }
}

// ---------------------------------------------------------------------------------------------
// Sorties and the online snapshot

void COrv7ExpManager::CountAircraftClasses() {
  if (IsHost() && IsVersus()) {
    const SOrv7RewardWorld& w = GetRewardWorld();
    for (int32_t i = 0; i < kSlots; ++i) {
      if (!IsSlotInUse(i)) continue;
      const int32_t c = w.pfnSlotAircraftCategory ? w.pfnSlotAircraftCategory(i) : -1;
      // Categories 0 to 3 go to words 26 to 29, which Commit shows as result rows 4 to 7.
      if (c >= 0 && c <= 3) AddWord(i, 26 + c, 1);
    }
  }
  SnapshotOnlineInfo();
}

void COrv7ExpManager::CountAircraftClassOf(int32_t nSlot) {
  if (IsHost() && IsVersus()) {
    const SOrv7RewardWorld& w = GetRewardWorld();
    const int32_t c = nSlot >= 0 && nSlot < kSlots && w.pfnSlotAircraftCategory ? w.pfnSlotAircraftCategory(nSlot) : -1;
    if (c >= 0 && c <= 3) AddWord(nSlot, 26 + c, 1);
    // Slots that are no longer in use are emptied, so a player who joins there later starts from
    // zero.
    for (int32_t i = 0; i < kSlots; ++i)
      if (!IsSlotInUse(i)) ClearSlot(i);
  }
  SnapshotOnlineInfo();
}

void COrv7ExpManager::SnapshotOnlineInfo() {
  COrv7SavePropertyStats& s = Stats();
  // Both snapshots are wiped first, so nothing from an earlier battle survives when a hook is
  // missing or the game is offline.
  std::memset(s.GetOnlineSnapshot(), 0, COrv7SavePropertyStats::kSnapshotSize);
  std::memset(s.GetRuleSnapshot(), 0, COrv7SavePropertyStats::kRuleSize);
  const SOrv7RewardWorld& w = GetRewardWorld();
  const bool bOnline = IsOnline();
  // The players' kinds and teams as the game information holds them, the rule record, and the
  // room's members; offline all zero.
  for (int32_t i = 0; i < kSlots; ++i) {
    s.m_anSlotKind[i] = bOnline ? SlotKind(i) : 0;
    s.m_anTeam[i] = bOnline && w.pfnSlotTeam ? w.pfnSlotTeam(i) : 0;
    const uint64_t uId = bOnline && w.pfnMemberUserId ? w.pfnMemberUserId(i) : 0;
    s.SetMemberId(i, static_cast<uint32_t>(uId), static_cast<uint32_t>(uId >> 32));
  }
  if (!bOnline) return;
  if (w.pfnRuleRecord) w.pfnRuleRecord(s.GetRuleSnapshot());
  s.SetOwnSlot(OwnSlot());
}

// ---------------------------------------------------------------------------------------------
// Awards

void COrv7ExpManager::HudPopup(int32_t nKind, int32_t nAmount) {
  const SOrv7RewardWorld& w = GetRewardWorld();
  int32_t nMessage = 0;
  switch (nKind) {
    case kBonusOccupation: nMessage = 18; break;
    case kBonusRevenge: nMessage = 12; break;
    case kBonusFirstKill: nMessage = 13; break;
    case kBonusJumpIn: nMessage = 14; break;
    case kBonusCut: nMessage = 15; break;
    default: return;
  }
  // Reached only by the five kinds that have a message; the other kinds score without a popup.
  if (w.pfnHudBonus) w.pfnHudBonus(nMessage, nAmount);
}

// The own slot's result table while online: in versus the aircraft's experience and counter 26
// and, while the battle's total is open, the result of the kind.
void COrv7ExpManager::OwnSlotResults(int32_t nKind, int32_t nAmount) {
  if (!IsVersus()) return;
  COrv7SavePropertyStats& s = Stats();
  int32_t nIndex;
  // Bonus kind k has its own row 14 + k, so kind 9 lands in row 23. Damage and kill points of one
  // target type share a row: 102 and 103 both go to row 12.
  if (nKind >= 0 && nKind <= 10) nIndex = 14 + nKind;
  else if (nKind == 100 || nKind == 101) nIndex = 11;
  else if (nKind == 102 || nKind == 103) nIndex = 12;
  else if (nKind == 104 || nKind == 105) nIndex = 13;
  else return;
  s.AddAircraftExperience(COrv7Property::GetPlayerAircraftId(), nAmount);
  s.AddAircraftCounter(26, nAmount);
  const int32_t c = OwnSlot();
  // Row 9 is the total that Commit writes. Once it is set the rows are final, and points arriving
  // later must not change them. The aircraft's own experience and counter above still take such
  // late points.
  if (s.GetResult(c, 9) != 0) return;
  s.SetResult(c, nIndex, CapAdd(s.GetResult(c, nIndex), nAmount, kWordCap));
  s.SetResult(c, 10, CapAdd(s.GetResult(c, 10), nAmount, kWordCap));
  if (nKind == 103) s.SetResult(c, 2, CapAdd(s.GetResult(c, 2), 1, kWordCap));
}

// The host adds the points and informs the slot's owner. A client adds no word itself, it only
// reports and waits for the result record. In a free mission the words are local and nothing is
// sent.
void COrv7ExpManager::AwardBonus(int32_t nSlot, int32_t nKind, int32_t nAmount) {
  if (nSlot < 0 || nSlot >= kSlots || nKind < 0 || nKind > 10) return;
  if (IsHost()) {
    // On the host the chain bonus counts as ordinary points in word 2; the other kinds each have a
    // bonus word, 3 to 13.
    AddWord(nSlot, nKind == kBonusDfmChain ? 2 : 3 + nKind, nAmount);
    if (nSlot != OwnSlot()) Queue(nSlot, nKind, nAmount);
  } else if (IsClient()) {
    // The bonuses a client detects itself go to the host, for its own slot only.
    if ((nKind == kBonusOccupation || nKind == kBonusAsmFirstRound || nKind == kBonusDfmChain) && nSlot == OwnSlot())
      Queue(nSlot, nKind, nAmount);
  } else if (IsFreeMission()) {
    AddWord(nSlot, 3 + nKind, nAmount);
  }
  // The own slot's rows and popup follow at once, on host and client alike, without waiting for
  // the network.
  if (IsOnline() && nSlot == OwnSlot()) {
    OwnSlotResults(nKind, nAmount);
    HudPopup(nKind, nAmount);
  }
}

// Applies an award that came by message, or on the host one of its own. Kinds outside the bonuses,
// the six damage and kill kinds and the revenge target are ignored.
void COrv7ExpManager::ApplyPointMessage(int32_t nSlot, int32_t nKind, int32_t nAmount) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  const bool bBonus = nKind >= 0 && nKind <= 10;
  const bool bPoints = nKind >= kKindDamageBase && nKind <= kKindDamageBase + 5;
  if (!bBonus && !bPoints && nKind != kKindRevengeTarget) return;
  const int32_t nOwn = OwnSlot();
  if (IsHost()) {
    if (nKind == kKindRevengeTarget) {
      // For this kind the amount is a slot number, not points; anything out of range means no
      // target.
      SetWord(nSlot, 23, nAmount >= 0 && nAmount < kSlots ? nAmount : -1);
    } else if (nKind == kBonusDfmChain) {
      AddWord(nSlot, 2, nAmount);
    } else if (bBonus) {
      AddWord(nSlot, 3 + nKind, nAmount);
      if (nKind == kBonusOccupation) COrv7StatsManager::GetInstance().CountOccupation(nSlot);
      // A paid revenge clears the target, so the same loss is not avenged twice.
      if (nKind == kBonusRevenge) SetWord(nSlot, 23, -1);
    }
    if (nSlot != nOwn) {
      // The client that reported these kinds has already shown them in AwardBonus. Sending them
      // back would count them twice on its side.
      if (nKind == kBonusOccupation || nKind == kBonusAsmFirstRound || nKind == kBonusDfmChain) return;
      Queue(nSlot, nKind, nAmount);
      return;
    }
  } else if (IsFreeMission()) {
    if (bBonus) AddWord(nSlot, 3 + nKind, nAmount);
    return;
  } else if (IsClient() && nSlot == nOwn) {
    // The client keeps its own copy of the target, in step with the host's word 23.
    if (nKind == kKindRevengeTarget) SetWord(nSlot, 23, nAmount >= 0 && nAmount < kSlots ? nAmount : -1);
    if (nKind == kBonusRevenge) SetWord(nSlot, 23, -1);
  }
  // The revenge target is left out because its amount is a slot number and would be added as
  // points.
  if (IsOnline() && nSlot == nOwn && nKind != kKindRevengeTarget) {
    OwnSlotResults(nKind, nAmount);
    if (bBonus) HudPopup(nKind, nAmount);
  }
}

// Returns false, with nothing changed, for a record of the wrong length, from a sender out of
// range or against the rules below.
bool COrv7ExpManager::ReceivePointMessage(const uint8_t* pRecord, uint32_t uSize, int32_t nSender, int32_t nHost) {
  if (!pRecord || uSize != 4 || !IsOnline() || nSender < 0 || nSender >= kSlots) return false;
  const int32_t nSlot = pRecord[0];
  const int32_t nKind = pRecord[1];
  const int32_t nAmount = ReadI16(pRecord + 2);
  // The slot comes from an unsigned byte, so only the upper limit needs a test.
  if (nSlot >= kSlots) return false;
  if (HasAuthority()) {
    // A client claims only its own detected bonuses.
    if (nSlot != nSender || (nKind != kBonusOccupation && nKind != kBonusAsmFirstRound && nKind != kBonusDfmChain))
      return false;
  } else if (nSender != nHost || nSlot != OwnSlot()) {
    // A client accepts points only from the host, and only for its own slot.
    return false;
  }
  ApplyPointMessage(nSlot, nKind, nAmount);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Damage and kills

COrv7MissionExpDataBase::Record COrv7ExpManager::CurrentMission() const {
  // In versus the rule picks the record through a fixed key; other modes, and rules not listed,
  // use the mission's number.
  int32_t nKey = CurrentMissionId();
  if (IsVersus()) {
    switch (Rule()) {
      case 1: nKey = 500; break;
      case 2: nKey = 502; break;
      case 4: nKey = 501; break;
      default: break;
    }
  }
  return m_missionExp.Find(nKey);
}

int32_t COrv7ExpManager::BaseKillPoints(const SOrv7HitFacts& hit) const {
  // Player aircraft classes 1 to 3 read parameter words 31 to 33; a class outside that range is
  // worth nothing.
  if (hit.bTargetPlayerAircraft)
    return hit.nTargetClass >= 1 && hit.nTargetClass <= 3 ? m_parameter.Int(30 + hit.nTargetClass) : 0;
  if (IsVersus()) return Trunc(double(hit.fTargetValue) * m_parameter.Float(58));
  if (IsCoop() || IsFreeMission()) return CurrentMission().nKillPoints;
  return 0;
}

// Not only a calculation: in a free mission it also moves the kill chain on and may pay a chain
// bonus. Call it exactly once per kill.
int32_t COrv7ExpManager::KillPoints(const SOrv7HitFacts& hit) {
  const COrv7MissionExpDataBase::Record m = CurrentMission();
  const int32_t s = hit.nAttackerSlot;
  int32_t r = Trunc(double(BaseKillPoints(hit)) * m.fMultiplier);
  const SOrv7RewardWorld& w = GetRewardWorld();
  const int32_t nClass = w.pfnSlotBalanceClass && s >= 0 && s < kSlots ? w.pfnSlotBalanceClass(s) : 0;
  const float f = nClass >= 1 && nClass <= 3 ? m_parameter.Float(37 + nClass) : 0.0f;
  // The balance class adds a share on top. A base of 100 with multiplier 2 gives 200; word 13 at
  // 0.5 and a class factor of 0.25 add 25, which makes 225. A zero or negative share leaves the
  // points alone.
  const int32_t g = Trunc(double(r) * m_parameter.Float(13) * f);
  if (g > 0) r = CapAdd(r, g, INT32_MAX);
  // This fixed extra comes after the multiplier and the class share, so only the skill factor
  // below scales it.
  if (hit.nWeaponCategory == 1 && hit.nShotMode == 3) r = CapAdd(r, m_parameter.Int(14), INT32_MAX);
  const SOrv7ProgressionWorld& pw = GetProgressionWorld();
  if (IsFreeMission() && s >= 0 && s < kSlots && pw.pfnMissionPlayType && pw.pfnMissionPlayType(CurrentMissionId()) >= 3) {
    // The first kill opens the chain and pays no bonus yet.
    if (GetWord(s, 31) == 0) {
      SetWord(s, 31, 1);
      SetFloatWord(s, 30, 0.0f);
    } else if (GetFloatWord(s, 30) <= m_parameter.Float(20)) {
      // The bonus grows with the chain. With word 19 at 50, the second kill pays 50 * 1 and the
      // third 50 * 2. The length must be raised after the award, which uses the old value.
      AwardBonus(s, kBonusChainKill, Trunc(double(m_parameter.Int(19)) * GetWord(s, 31)));
      AddWord(s, 31, 1);
      SetFloatWord(s, 30, 0.0f);
    } else {
      // A kill after the window closes the chain without starting a new one; the next kill does
      // that.
      SetWord(s, 31, 0);
      SetFloatWord(s, 30, 0.0f);
    }
  }
  const float fSkill = SkillFactor(s, 52);
  // A factor of 0 means that no skill applies, so it must not be multiplied in.
  if (fSkill != 0.0f) r = Trunc(double(r) * fSkill);
  return r;
}

int32_t COrv7ExpManager::AssistPoints(const SOrv7HitFacts& hit) const {
  const float fSkill = SkillFactor(hit.nAttackerSlot, 51);
  const double d = double(BaseKillPoints(hit)) * m_parameter.Float(8) * CurrentMission().fMultiplier *
                   (fSkill != 0.0f ? fSkill : 1.0f);
  // An assist pays at least 1 point, even when the base points are 0.
  return std::max(Trunc(d), 1);
}

int32_t COrv7ExpManager::DamagePoints(const SOrv7HitFacts& hit) const {
  // Stays 0, and so pays nothing, for a player aircraft of unknown class or outside the modes
  // below.
  float f = 0.0f;
  if (hit.bTargetPlayerAircraft)
    f = hit.nTargetClass >= 1 && hit.nTargetClass <= 3 ? m_parameter.Float(23 + hit.nTargetClass) : 0.0f;
  else if (IsVersus())
    f = std::min(hit.fTargetValue * m_parameter.Float(57), 1.0f);
  else if (IsCoop() || IsFreeMission())
    f = CurrentMission().fDamageFactor;
  // The weapon kind picks one of three factors; kinds not named here take the third.
  const int32_t w = hit.nWeaponKind;
  const float fWeapon = (w == 0 || w == 1 || w == 21) ? m_parameter.Float(0)
                        : (w == 6 || w == 22)         ? m_parameter.Float(1)
                                                      : m_parameter.Float(2);
  return Trunc(double(hit.fDamage) * f * fWeapon);
}

// Missions collect damage and kill points together in word 2 and send no message. Versus keeps
// them apart by target type, and there only the side with authority scores.
void COrv7ExpManager::AwardDamageAndKill(int32_t nSlot, const SOrv7HitFacts& hit, int32_t nAmount, bool bDestroyed) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  if (IsCoop() || IsFreeMission()) {
    AddWord(nSlot, 2, nAmount);
    return;
  }
  if (!IsVersus()) return;
  const int32_t nWord = hit.bTargetBase ? 0 : hit.bTargetPlayerAircraft ? 1 : 2;
  // Kinds come in pairs per target type, damage first and kill second. A destroyed player aircraft
  // has word 1 and so gives kKindDamageBase + 3.
  const int32_t nKind = kKindDamageBase + 2 * nWord + (bDestroyed ? 1 : 0);
  if (!HasAuthority()) return;
  AddWord(nSlot, nWord, nAmount);
  // For these kinds ApplyPointMessage updates the result rows but no block word on the host, so
  // the points just added are not counted twice.
  if (nSlot != OwnSlot()) Queue(nSlot, nKind, nAmount);
  else if (nAmount > 0) ApplyPointMessage(nSlot, nKind, nAmount);
}

// A client passes through without scoring; its points come from the host's messages and the final
// record.
void COrv7ExpManager::OnHit(const SOrv7HitFacts& hit) {
  if (IsHost() && IsVersus()) {
    CountHit(hit);
    RevengeAndFirstKill(hit);
  } else if (IsHost() && IsCoop()) {
    CountHit(hit);
    CoopKillBonuses(hit);
  } else if (IsFreeMission()) {
    OfflineHit(hit);
  }
}

void COrv7ExpManager::CountHit(const SOrv7HitFacts& hit) {
  const int32_t a = hit.nAttackerSlot;
  // Hits on the own team, and those by something other than an aircraft in a valid slot, score
  // nothing.
  if (!hit.bAttackerAircraft || a < 0 || a >= kSlots || !hit.bOtherTeam) return;
  if (hit.bTargetDestroyed) {
    AddWord(a, 21, 1);
    if (IsVersus() && hit.bTargetPlayerAircraft) AddWord(a, 24, 1);
    AwardDamageAndKill(a, hit, KillPoints(hit), true);
    const SOrv7RewardWorld& w = GetRewardWorld();
    // Partners of the attacker who are in the game get assist points for the kill, but not for
    // mere damage.
    for (int32_t i = 0; i < kSlots; ++i)
      if (i != a && SlotKind(i) == 1 && w.pfnIsPartner && w.pfnIsPartner(a, i))
        AwardBonus(i, kBonusBuddy, AssistPoints(hit));
  }
  // Runs for the last hit as well, so a destroying hit pays its damage on top of the kill.
  AwardDamageAndKill(a, hit, DamagePoints(hit), false);
}

void COrv7ExpManager::RevengeAndFirstKill(const SOrv7HitFacts& hit) {
  const int32_t a = hit.nAttackerSlot, b = hit.nTargetSlot;
  if (!hit.bTargetDestroyed || !hit.bAttackerAircraft || a < 0 || a >= kSlots || b < 0 || b >= kSlots) return;
  // The victim remembers who shot it down. If slot 2 destroys slot 5, word 23 of slot 5 is 2; when
  // slot 5 later destroys slot 2, the test below matches and pays the revenge.
  SetWord(b, 23, a);
  // The victim's own machine holds a copy of the target, so it has to be told.
  if (b != OwnSlot()) Queue(b, kKindRevengeTarget, a);
  if (GetWord(a, 23) == b) {
    SetWord(a, 23, -1);
    AwardBonus(a, kBonusRevenge, m_parameter.Int(9));
  }
  // Paid once per battle; only a full restart sets the slot back to -1.
  if (m_nFirstKillSlot == -1 && hit.bTargetPlayerAircraft) {
    m_nFirstKillSlot = a;
    AwardBonus(a, kBonusFirstKill, m_parameter.Int(10));
  }
}

void COrv7ExpManager::CoopKillBonuses(const SOrv7HitFacts& hit) {
  const int32_t a = hit.nAttackerSlot;
  if (!hit.bTargetDestroyed || !hit.bOtherTeam || a < 0 || a >= kSlots) return;
  if (hit.nWeaponKind == 0 || hit.nWeaponKind == 1) AwardBonus(a, kBonusGunKill, m_parameter.Int(21));
  if (hit.bAttackerInDfm && hit.fTargetDfmTime >= hit.fTargetDfmThreshold)
    AwardBonus(a, kBonusDfmQuickKill, m_parameter.Int(15));
  if (hit.bTargetPlayerAircraft && hit.nTargetSlot >= 0 && hit.nTargetSlot < kSlots)
    AddWord(hit.nTargetSlot, 32, Trunc(hit.fDamage));
}

void COrv7ExpManager::OfflineHit(const SOrv7HitFacts& hit) {
  // Tested before the attacker check below, because the hits that damage the player come from
  // others. ClearValues later compares this sum with its damage limit.
  if (hit.bTargetIsPlayer) AddWord(0, 32, Trunc(hit.fDamage));
  if (!hit.bAttackerIsPlayer || !hit.bOtherTeam) return;
  SOrv7HitFacts own = hit;
  // Offline the player's block is slot 0. KillPoints looks up chain, class and skill by slot, so
  // the copy has to name it.
  own.nAttackerSlot = 0;
  AwardDamageAndKill(0, own, DamagePoints(own), false);
  if (!hit.bTargetDestroyed) return;
  AddWord(0, 21, 1);
  AwardDamageAndKill(0, own, KillPoints(own), true);
  if (hit.nWeaponKind == 0 || hit.nWeaponKind == 1) AwardBonus(0, kBonusGunKill, m_parameter.Int(21));
  if (hit.bAttackerInDfm && hit.fTargetDfmTime >= hit.fTargetDfmThreshold)
    AwardBonus(0, kBonusDfmQuickKill, m_parameter.Int(15));
}

void COrv7ExpManager::OnObjectDestroyed(const SOrv7DestroyFacts& o) {
  const bool bSlot = o.nSlot >= 0 && o.nSlot < kSlots;
  if (IsOnline() && bSlot && !(o.uFlags & 0x200000u)) AddWord(o.nSlot, 22, 1);
  // Outside mission rules a loss counts in word 25 when some slot attacked last. Without such an
  // attacker it still counts if the object was being pursued in a DFM.
  if (!IsMissionRules() && bSlot) {
    if (o.nLastAttackerSlot >= 0 && o.nLastAttackerSlot < kSlots) AddWord(o.nSlot, 25, 1);
    else if (!(o.uFlags & 1u) && o.bHasDfm && o.uDfmPursuers != 0) AddWord(o.nSlot, 25, 1);
  }
  if (!(o.uFlags & 1u) && HasAuthority()) {
    SOrv7HitFacts hit;
    hit.bTargetPlayerAircraft = o.bPlayerAircraft;
    hit.nTargetClass = o.nClass;
    hit.fTargetValue = o.fValue;
    hit.nTargetSlot = o.nSlot;
    hit.bTargetDestroyed = true;
    for (int32_t i = 0; i < kSlots; ++i) {
      // Bit i stands for slot i: a mask of 5 credits slots 0 and 2. Each pursuer gets the full
      // kill points, not a share.
      if (!(o.uDfmPursuers & (1u << i))) continue;
      hit.nAttackerSlot = i;
      AddWord(i, 24, 1);
      AwardDamageAndKill(i, hit, KillPoints(hit), true);
    }
  }
  if (!IsMissionRules() && o.bIsPlayer) {
    COrv7SavePropertyStats& s = Stats();
    // Shows the loss at once; Commit later replaces row 3 with word 25.
    s.SetResult(OwnSlot(), 3, CapAdd(s.GetResult(OwnSlot(), 3), 1, kWordCap));
  }
  // Any loss here also costs the player the low-damage bonus in ClearValues, which needs word 22
  // at 0.
  if (IsFreeMission() && o.bIsPlayer) AddWord(0, 22, 1);
}

// ---------------------------------------------------------------------------------------------
// Manoeuvre bonuses

void COrv7ExpManager::AddJumpInBonus(int32_t nSlot, int32_t nFlag) {
  if (IsHost() && nFlag == 1) AwardBonus(nSlot, kBonusJumpIn, m_parameter.Int(11));
}

void COrv7ExpManager::AddJumpInBonusRemote(int32_t nSenderSlot, int32_t nPacketKind) {
  if (IsHost() && nPacketKind == 1) AwardBonus(nSenderSlot, kBonusJumpIn, m_parameter.Int(11));
}

void COrv7ExpManager::OnDfmEngage(int32_t nSlot, bool bCutIn, int32_t nAuthorityFlag, int32_t nResult) {
  if (!IsHost() || nSlot < 0 || nSlot >= kSlots) return;
  if (bCutIn) AwardBonus(nSlot, kBonusCut, m_parameter.Int(12));
  if (nAuthorityFlag != 1) return;
  // The !bCutIn test in the next branch keeps one engagement from paying the cut bonus twice.
  if (nResult == 0) AwardBonus(nSlot, kBonusJumpIn, m_parameter.Int(11));
  else if (nResult == 1 && !bCutIn) AwardBonus(nSlot, kBonusCut, m_parameter.Int(11));
}

void COrv7ExpManager::AddDfmChainBonus(int32_t n) {
  // Grows with the length of the chain: with word 17 at 30, a chain of 3 pays 90.
  if (IsOnline() || IsFreeMission()) AwardBonus(OwnSlot(), kBonusDfmChain, Trunc(double(m_parameter.Int(17)) * n));
}

void COrv7ExpManager::AddAsmFirstRoundBonus(bool bCleanCourse) {
  if ((IsFreeMission() || IsCoop()) && bCleanCourse) AwardBonus(OwnSlot(), kBonusAsmFirstRound, m_parameter.Int(18));
}

void COrv7ExpManager::AddOccupationBonus(bool bOwnTeamBase, bool bPlayersBase) {
  if (IsOnline() && !IsMissionRules() && Rule() == 4 && bOwnTeamBase && bPlayersBase)
    AwardBonus(OwnSlot(), kBonusOccupation, m_parameter.Int(7));
}

void COrv7ExpManager::RememberBase(int32_t nSlot, int32_t nBaseA, int32_t nBaseB) {
  if (IsMissionRules() || Rule() != 4) return;
  SetWord(nSlot, 34, nBaseA);
  SetWord(nSlot, 35, nBaseB);
}

// ---------------------------------------------------------------------------------------------
// Clears and the commit

float COrv7ExpManager::FreeMissionMultiplier() const {
  // The difficulty multiplier applies only in sequence mode 2. Levels 0 to 3 read words 3 to 6,
  // and everything else counts as 1.
  if (COrv7Property::GetInstance().m_nSequenceMode != 2) return 1.0f;
  const int32_t nLevel = COrv7Property::GetInstance().GetPlayRecord().m_nLevel;
  return nLevel >= 0 && nLevel <= 3 ? m_parameter.Float(3 + nLevel) : 1.0f;
}

// Fills the closing words of one slot. It adds to word 2, so it must run once per clear, after the
// clear time is complete.
void COrv7ExpManager::ClearValues(int32_t i, const COrv7MissionExpDataBase::Record& r) {
  const float t = m_fClearTime;
  // Faster clears take an earlier value. With limits 300, 600 and 900 a time of 450 gives entry 1,
  // and exactly 600 already gives entry 2.
  const int32_t v = t < r.anTimeLimit[0] ? 0 : t < r.anTimeLimit[1] ? 1 : t < r.anTimeLimit[2] ? 2 : 3;
  SetWord(i, 18, std::min(r.anValue[v], kWordCap));
  // The bonus needs damage taken within the limit and no loss.
  if (GetWord(i, 32) <= m_parameter.Float(23) && Stats().GetMissionValue(4) == 0 && GetWord(i, 22) == 0)
    SetWord(i, 19, std::min(m_parameter.Int(22), kWordCap));
  const SOrv7RewardWorld& w = GetRewardWorld();
  const int32_t c = w.pfnSlotBalanceClass ? w.pfnSlotBalanceClass(i) : 0;
  // Without a balance class the factor is 0, and Commit then makes the clear value 0 as well.
  SetFloatWord(i, 20, c >= 1 && c <= 3 ? m_parameter.Float(44 + c) : 0.0f);
  if (GetWord(i, 21) >= r.nObjectiveCount) AddWord(i, 2, r.nObjectiveBonus);
}

void COrv7ExpManager::CommitClear() {
  if (CurrentMissionId() == 0 || IsOnline()) return;
  const int32_t c = OwnSlot();
  if (IsCampaign()) {
    m_fClearTime += MissionClock() - m_fTimeMark;
    const SOrv7ProgressionWorld& pw = GetProgressionWorld();
    const COrv7SavePropertyCampaign& camp = GetSaveRecord().GetCampaign();
    // Campaign missions give experience only in a full run and only with this flag set; otherwise
    // word 18 stays as it was.
    if (pw.pfnMissionFlag && pw.pfnMissionFlag(CurrentMissionId(), 1) && camp.m_nFullRun == 1) {
      const int32_t nLevel = camp.m_nFullRunLevel;
      const float x = nLevel >= 0 && nLevel <= 3 ? m_parameter.Float(3 + nLevel) : 1.0f;
      SetWord(c, 18, Trunc(double(m_parameter.Int(56)) * x));
    }
  } else if (IsFreeMission()) {
    m_fClearTime += MissionClock() - m_fTimeMark;
    ClearValues(c, CurrentMission());
  }
  // Must come last, since it reads the words set above.
  Commit();
}

void COrv7ExpManager::CommitCoopClear() {
  if (!IsHost() || !IsCoop()) return;
  const SOrv7RewardWorld& w = GetRewardWorld();
  const int32_t nPhase = w.pfnPhaseIndex ? w.pfnPhaseIndex() : 0;
  const int32_t nPhases = w.pfnPhaseCount ? w.pfnPhaseCount() : 0;
  // Only the last phase pays. With 3 phases, indexes 0 and 1 return here and index 2 goes on.
  // Without the hooks the battle counts as a single phase.
  if (nPhase + 1 < nPhases) return;
  m_fClearTime += MissionClock() - m_fTimeMark;
  const COrv7MissionExpDataBase::Record r = CurrentMission();
  for (int32_t i = 0; i < kSlots; ++i)
    if (IsSlotInUse(i)) ClearValues(i, r);
  // Sends the record and also commits for the host, so no separate Commit may follow here.
  SendCoopResult();
}

void COrv7ExpManager::Commit() {
  const int32_t nMission = CurrentMissionId();
  const SOrv7RewardWorld& world = GetRewardWorld();
  // Leaves the save untouched when there is no mission or the battle is already closed.
  if (nMission == 0 || (world.pfnBattleClosed && world.pfnBattleClosed())) return;
  COrv7SavePropertyStats& s = Stats();
  const int32_t c = OwnSlot();
  const double x = FreeMissionMultiplier();
  const bool bRules = IsMissionRules();
  const bool bScored = IsCoop() || IsFreeMission();
  int32_t e = 0;
  // A slot's kills, deaths, points and bonuses, and the clear time (the result screen's rows).
  auto Counts = [&](int32_t i) {
    const int32_t* w = m_aBlock[i].an;
    s.SetResult(i, 0, w[21]);
    s.SetResult(i, 1, w[22]);
    for (int32_t k = 0; k < 6; ++k) s.SetResult(i, 2 + k, w[24 + k]);
    int64_t nSum = 0;
    for (int32_t k = 0; k < 3; ++k) {
      // Each row is scaled and cut to a whole number before it is summed, so the rows on the
      // screen add up to row 10.
      s.SetResult(i, 11 + k, Trunc(w[k] * x));
      nSum += s.GetResult(i, 11 + k);
    }
    for (int32_t k = 0; k < 11; ++k) {
      s.SetResult(i, 14 + k, Trunc(w[3 + k] * x));
      nSum += s.GetResult(i, 14 + k);
    }
    s.SetResult(i, 10, Trunc(double(nSum)));
    s.SetResult(i, 34, Trunc(m_fClearTime));
  };
  if (IsCampaign()) {
    // The campaign's experience is its clear value alone; its counts are only shown.
    Counts(c);
    s.SetResult(c, 30, GetWord(c, 18));
    s.SetResult(c, 9, GetWord(c, 18));
    e = GetWord(c, 18);
  } else {
    // Rows are written for all slots, but only the own slot's total reaches the save below.
    for (int32_t i = 0; i < kSlots; ++i) {
      const int32_t* w = m_aBlock[i].an;
      Counts(i);
      int64_t nTitles = 0;
      for (int32_t k = 0; k < 4; ++k) {
        s.SetResult(i, 26 + k, w[14 + k]);
        nTitles += w[14 + k];
      }
      // Sum of the four title awards that ComputeBattleResult put into words 14 to 17.
      s.SetResult(i, 25, Trunc(double(nTitles)));
      int32_t h = w[18];
      if (bScored) {
        float fMul;
        std::memcpy(&fMul, &w[20], 4);
        if (!std::isfinite(fMul)) fMul = 0.0f;
        s.SetResult(i, 31, Trunc(w[18] * x));
        s.SetResult(i, 32, Trunc(w[19] * x));
        s.SetResult(i, 33, Trunc(double(fMul) * 100.0));
        // The small addition makes up for binary rounding. A sum of 1000 times 0.9f is 899.99998,
        // which would be cut to 899; with 0.005 it gives 900.
        h = Trunc((double(Trunc(w[19] * x)) + Trunc(w[18] * x)) * fMul + 0.005);
      }
      s.SetResult(i, 30, h);
      // Clear value, titles and points make the total. Rows 25 and 10 must be set before this, and
      // the valuation in row 8 needs this row.
      s.SetResult(i, 9, Trunc(double(h) + s.GetResult(i, 25) + s.GetResult(i, 10)));
      if (!bRules) s.SetResult(i, 8, ComputeOnlineValuation(w[24], w[25], s.GetResult(i, 9)));
      if (Rule() == 2) {
        s.SetResult(i, 35, COrv7BattleRoyalPoint::GetPoint(i));
        s.SetResult(i, 36, COrv7BattleRoyalPoint::GetRank(i));
      }
    }
    e = s.GetResult(c, 9);
  }
  if (IsOnline()) {
    switch (Rule()) {
      case 1: s.AddStat(1003, e); break;
      case 2: s.AddStat(1005, e); break;
      case 3: s.AddStat(1002, e); break;
      case 4: s.AddStat(1004, e); break;
      default: break;
    }
  } else {
    s.AddStat(1001, e);
  }
  s.SetExperience(CapExperience(int64_t{s.GetExperience()} + e));
  // Points only rise: a negative total adds 0 here, while the experience above takes it as it is.
  // The sum is made in 64 bits and then capped.
  s.SetPoints(static_cast<int32_t>(std::min<int64_t>(int64_t{s.GetPoints()} + std::max(e, 0), COrv7SavePropertyStats::kCap)));
  if (!bRules) {
    s.AddStat(4008, s.GetResult(c, 8));
    // 4008 sums the valuations, 4009 keeps the best one.
    if (s.GetStat(4009) < s.GetResult(c, 8)) s.SetCounter(4009, s.GetResult(c, 8));
    for (int32_t k = 0; k < 4; ++k) s.AddStat(8001 + k, s.GetResult(c, 4 + k));
    s.AddStat(4001, s.GetResult(c, 2));
    s.AddStat(4002, s.GetResult(c, 3));
    s.SetMissionScore(nMission, e);
  }
  if (bScored) {
    const COrv7MissionExpDataBase::Record r = CurrentMission();
    // Tested from the highest limit down. With limits 5000, 3000 and 1000 a total of 3200 gives
    // rank 2, and less than 1000 gives 0.
    const int32_t nRank = e >= r.anRankScore[0] ? 3 : e >= r.anRankScore[1] ? 2 : e >= r.anRankScore[2] ? 1 : 0;
    float fMul;
    std::memcpy(&fMul, &m_aBlock[c].an[20], 4);
    if (!std::isfinite(fMul)) fMul = 0.0f;
    s.SetKeyValue(1, nRank);
    s.SetResult(c, 37, nRank);
    s.SetMissionRank(nMission, nRank);
    s.AddMissionSumA(nMission, Trunc(m_aBlock[c].an[12] * x));
    s.AddMissionSumB(nMission, Trunc(m_aBlock[c].an[19] * x * fMul));
    s.SetMissionGroup(nMission, r.nGroup);
    s.SetMissionScore(nMission, e);
    // Stored as a percentage: a multiplier of 1.5 adds 150.
    if (IsFreeMission()) s.AddMissionValue(3, Trunc(x * 100.0));
  }
  SnapshotOnlineInfo();
}

void COrv7ExpManager::ComputeBattleResult(int32_t nOutcome, const uint32_t* auTitles, const int32_t* anRoyalPoints,
                                          const int32_t* anRoyalRanks) {
  if (!IsHost() || CurrentMissionId() == 0) return;
  const COrv7MissionExpDataBase::Record r = CurrentMission();
  const SOrv7RewardWorld& w = GetRewardWorld();
  const int32_t nRule = Rule();
  if (nRule == 1 || nRule == 4) {
    for (int32_t i = 0; i < kSlots; ++i) {
      if (!IsSlotInUse(i)) continue;
      const int32_t nTeam = w.pfnSlotTeam ? w.pfnSlotTeam(i) : 0;
      int32_t v = 0;
      // Outcome 1 favours team 0 and outcome 2 favours team 1: that team gets the first value, the
      // other the third. Outcome 3 gives both the middle one.
      if (nOutcome == 1) v = nTeam == 0 ? r.anValue[0] : r.anValue[2];
      else if (nOutcome == 2) v = nTeam == 1 ? r.anValue[0] : r.anValue[2];
      else if (nOutcome == 3) v = r.anValue[1];
      SetWord(i, 18, std::min(v, kWordCap));
    }
  } else if (nRule == 2) {
    int32_t P = 0;
    for (int32_t i = 0; i < kSlots; ++i) P += IsSlotInUse(i) ? 1 : 0;
    for (int32_t i = 0; i < kSlots; ++i) {
      // Set for empty slots too, because BuildResult sends word 33 for all slots.
      SetWord(i, 33, anRoyalPoints ? std::min(anRoyalPoints[i], kWordCap) : 0);
      if (!IsSlotInUse(i)) continue;
      const int32_t rk = anRoyalRanks ? anRoyalRanks[i] : 0;
      int32_t v;
      // The same rank is worth more in a larger battle. Third place takes value 3 of three
      // players, value 2 of six and value 1 of nine. A rank that does not fit two or three players
      // becomes -1 and pays 0.
      if (P == 2) v = rk == 1 ? 0 : rk == 2 ? 3 : -1;
      else if (P == 3) v = rk == 1 ? 0 : (rk == 2 || rk == 3) ? rk : -1;
      else if (P >= 4 && P <= 8) v = rk == 1 ? 0 : rk == 2 ? 1 : rk == 3 ? 2 : 3;
      else v = rk == 1 ? 0 : (rk == 2 || rk == 3) ? 1 : (rk >= 4 && rk <= 6) ? 2 : 3;
      SetWord(i, 18, v >= 0 ? std::min(r.anValue[v], kWordCap) : 0);
    }
  }
  if (auTitles)
    for (int32_t i = 0; i < kSlots; ++i)
      for (int32_t t = 0; t < 4; ++t)
        if (auTitles[i] & (1u << t)) SetWord(i, 14 + t, std::min(m_parameter.Int(52 + t), kWordCap));
  // Sends and commits, so the values and titles have to be in the words by now.
  SendResult();
}

// ---------------------------------------------------------------------------------------------
// Result records

void COrv7ExpManager::BuildResult(uint8_t* p) const {
  // Unused slots keep these zeros, apart from word 33.
  std::memset(p, 0, kResultSize);
  for (int32_t i = 0; i < kSlots; ++i) {
    const bool bUsed = IsSlotInUse(i);
    // Each slot takes 23 numbers of 2 bytes. Slot 2, entry 1 lies at (2 * 23 + 1) * 2 = 94.
    for (int32_t k = 0; k < 23; ++k)
      if (bUsed || kResultWords[k] == 33) PutI16(p + (i * 23 + k) * 2, m_aBlock[i].an[kResultWords[k]]);
  }
}

void COrv7ExpManager::SendResult() {
  uint8_t ab[kResultSize];
  BuildResult(ab);
  const SOrv7RewardWorld& w = GetRewardWorld();
  if (w.pfnSendResult) w.pfnSendResult(ab, kResultSize);
  // The host's own statistics take the same values.
  if (IsHost()) Commit();
}

bool COrv7ExpManager::ApplyResultPacket(const uint8_t* p, uint32_t uSize) {
  if (!p || uSize != kResultSize || !IsClient()) return false;
  if (Rule() == 2) {
    int32_t an[kSlots];
    // Word 33 is entry 22 of each slot. The points are passed on before Commit, which asks
    // COrv7BattleRoyalPoint for points and ranks.
    for (int32_t i = 0; i < kSlots; ++i) an[i] = ReadI16(p + (i * 23 + 22) * 2);
    if (g_pfnRoyalSink) g_pfnRoyalSink(an);
  }
  for (int32_t i = 0; i < kSlots; ++i)
    for (int32_t k = 0; k < 23; ++k) {
      const int32_t w = kResultWords[k];
      // The host's values replace the client's and are not added to them, so both sides commit the
      // same words.
      m_aBlock[i].an[w] = std::min<int32_t>(ReadI16(p + (i * 23 + k) * 2), kWordCap);
    }
  Commit();
  return true;
}

void COrv7ExpManager::BuildCoopResult(uint8_t* p) const {
  std::memset(p, 0, kResultSize);
  for (int32_t i = 0; i < kCoopEntries; ++i) {
    // The coop record has the size of the versus one but uses only its tail. Entry 1 starts at
    // 760, and its word 18 lies at 776.
    uint8_t* e = p + 736 + i * 24;
    const int32_t* w = m_aBlock[i].an;
    for (int32_t k = 0; k < 7; ++k) PutI16(e + 2 * k, w[kCoopWords[k]]);
    float fMul;
    std::memcpy(&fMul, &w[20], 4);
    // The factor travels in thousandths to fit 16 bits: 1.25 is sent as 1250, and anything above
    // 32.767 is clamped.
    PutI16(e + 14, std::isfinite(fMul) ? Trunc(double(fMul) * 1000.0) : 0);
    PutI16(e + 16, w[18]);
    PutI16(e + 18, w[19]);
    PutI16(e + 20, w[21]);
    PutI16(e + 22, w[22]);
  }
  std::memcpy(p + 808, &m_fClearTime, 4);
}

void COrv7ExpManager::SendCoopResult() {
  uint8_t ab[kResultSize];
  BuildCoopResult(ab);
  const SOrv7RewardWorld& w = GetRewardWorld();
  if (w.pfnSendResult) w.pfnSendResult(ab, kResultSize);
  if (IsHost()) Commit();
}

bool COrv7ExpManager::ApplyCoopResultPacket(const uint8_t* p, uint32_t uSize) {
  if (!p || uSize != kResultSize || !IsClient()) return false;
  float fTime;
  std::memcpy(&fTime, p + 808, 4);
  // Checked before any word is written, so a refused record leaves the blocks unchanged.
  if (!std::isfinite(fTime) || fTime < 0.0f || fTime > 1.0e7f) return false;
  for (int32_t i = 0; i < kCoopEntries; ++i) {
    const uint8_t* e = p + 736 + i * 24;
    int32_t* w = m_aBlock[i].an;
    for (int32_t k = 0; k < 7; ++k) w[kCoopWords[k]] = std::min<int32_t>(ReadI16(e + 2 * k), kWordCap);
    // Turns the thousandths back into a factor, 1250 into 1.25; digits beyond the third decimal
    // are lost on the way.
    const float fMul = static_cast<float>(ReadI16(e + 14)) / 1000.0f;
    std::memcpy(&w[20], &fMul, 4);
    w[18] = std::min<int32_t>(ReadI16(e + 16), kWordCap);
    w[19] = std::min<int32_t>(ReadI16(e + 18), kWordCap);
    w[21] = std::min<int32_t>(ReadI16(e + 20), kWordCap);
    w[22] = std::min<int32_t>(ReadI16(e + 22), kWordCap);
  }
  // The host's clear time replaces the client's own before Commit writes it to row 34.
  m_fClearTime = fTime;
  Commit();
  return true;
}
