/*
 * Resolves the actors and talkers named by a script set to objects or units, and remembers what
 * lately happened to them. Bind comes first, since notifications reach an entry through the id
 * found there; they add events to the matching entries, and Step takes out what has expired. The
 * online container keeps times instead: one record per member slot and one team record standing
 * for the opposing side, stamped by its notifications and read through EventTime. Its own Bind
 * finds the player's team, on which the side tests rest.
 */
#include "game/mission/radio/RadioContainers.h"

#include "game/mission/PlayMode.h"
#include "game/mission/radio/RadioScript.h"
#include "game/mission/radio/RadioWorld.h"

namespace {
constexpr uint16_t kNone = 0xFFFF;

// kNone covers a missing object, an object with no unit and an index too large for 16 bits, so
// callers need one test.
uint16_t UnitOf(const COrv7RadioWorld& w, int32_t nObject) {
  SRadioObj o;
  return w.GetObj(nObject, &o) && o.unitIndex >= 0 && o.unitIndex < 0xFFFF ? static_cast<uint16_t>(o.unitIndex)
                                                                             : kNone;
}
}  // namespace

// The count is set before the entries are bound, because Entry checks its index against it and
// BindEntry gives up on null. The set is kept by pointer and read again on later shifts, so it
// must stay alive until Release.
void COrv7RadioObjContainer::Bind(const COrv7RadioScriptSet& set) {
  m_pSet = &set;
  m_nEntryCount = static_cast<int32_t>(set.TableCount(7));
  m_entries.reset(m_nEntryCount ? new SRadioTrackedEntry[static_cast<size_t>(m_nEntryCount)] : nullptr);
  for (int32_t i = 0; i < m_nEntryCount; ++i) m_entries[static_cast<size_t>(i)].ClearEvents();
  for (int32_t i = 0; i < EntryCount(); ++i) BindEntry(i, 0);
  m_bindings.assign(set.TableCount(1), SRadioTalkerBinding());
  for (uint32_t i = 0; i < m_bindings.size(); ++i) {
    const uint8_t* p = set.Record(1, i);
    BindTalker(m_bindings[i], p ? RadioLoad32(p) : 0, 0);
  }
}

// Binds the entry to match number n of its rule, counted from 0 in slot order. A talker name picks
// objects by talker, a unit key alone picks units, and a unit key with a second key picks objects
// of such units. With neither talker nor unit key the entry is the player's object, whatever n is.
// Without a match it ends at kind 0 and id kNone, its events cleared as well.
void COrv7RadioObjContainer::BindEntry(int32_t nEntry, int32_t n) {
  SRadioTrackedEntry* pEntry = Entry(nEntry);
  if (!pEntry || !m_pSet || n < 0) return;
  const uint8_t* pRule = m_pSet->Record(7, static_cast<uint32_t>(nEntry));
  const uint32_t uTalker = pRule ? RadioLoad32(pRule) : 0;
  const uint32_t uUnitKey = pRule ? RadioLoad32(pRule + 4) : 0;
  const uint32_t uSecond = pRule ? RadioLoad32(pRule + 8) : 0;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  // A move to a higher match resumes at the present one. Bound to match 0 in slot 40 and asked for
  // 2, the scan starts at 40 with nSeen 0, passes over slot 40 and the next match, and takes the
  // third. Otherwise it starts from slot 0.
  const int32_t nStart = pEntry->kind != 0 && pEntry->id != kNone && pEntry->index < n ? pEntry->id : 0;
  int32_t nSeen = nStart == 0 ? 0 : pEntry->index;
  uint8_t uKind = 0;
  int32_t nId = kNone;
  uint32_t uBoundTalker = 0;
  SRadioObj o;
  if (uTalker != 0 || uUnitKey != 0) {
    const bool bUnits = uTalker == 0 && uSecond == 0;
    const int32_t nEnd = bUnits ? w.UnitCount() : (uTalker != 0 ? w.ObjSlotCount() : kObjSlots);
    for (int32_t i = nStart; i < nEnd && i < 0xFFFF; ++i) {
      bool bMatch = false;
      if (bUnits) {
        bMatch = w.UnitExists(i) && w.UnitTalkerKey(i) == uUnitKey;
      } else if (w.GetObj(i, &o)) {
        bMatch = uTalker != 0 ? o.talkerName == uTalker
                              : o.unitIndex >= 0 && w.UnitTalkerKey(o.unitIndex) == uUnitKey && o.secondKey == uSecond;
      }
      if (!bMatch) continue;
      if (nSeen++ < n) continue;
      uKind = bUnits ? 2 : 1;
      nId = i;
      // An object found by its unit takes its own talker name here, so that ShiftTalker can find
      // the entry by it; unit entries are passed over there.
      uBoundTalker = bUnits ? 0 : (uTalker != 0 ? uTalker : o.talkerName);
      break;
    }
  } else {
    const int32_t nPlayer = w.PlayerId();
    if (nPlayer >= 0 && nPlayer < kNone) {
      uKind = 1;
      nId = nPlayer;
    }
  }
  pEntry->kind = uKind;
  pEntry->index = static_cast<uint8_t>(n);
  pEntry->id = static_cast<uint16_t>(nId);
  pEntry->talker = uBoundTalker;
  pEntry->ClearEvents();
}

// The old object and repeat time are cleared before the search, so a talker without a match number
// n is left with no object and IsTalkerAlive is false for it.
void COrv7RadioObjContainer::BindTalker(SRadioTalkerBinding& b, uint32_t uTalker, int32_t n) {
  b.talker = uTalker;
  b.lastTime = 0.0f;
  b.objectId = kNone;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o;
  int32_t nSeen = 0;
  for (int32_t i = 0; i < kObjSlots && n >= 0; ++i) {
    if (!w.GetObj(i, &o) || o.talkerName != uTalker) continue;
    if (nSeen++ < n) continue;
    b.objectId = static_cast<uint16_t>(i);
    b.index = static_cast<uint8_t>(n);
    break;
  }
}

// Entries and bindings already at n are left alone and keep their events. True means that n was in
// range, not that a match was found.
bool COrv7RadioObjContainer::ShiftTalker(uint32_t uTalker, int32_t n) {
  if (n < 0 || n >= kObjSlots) return false;
  if (SRadioTalkerBinding* b = FindBinding(uTalker))
    if (b->index != n) BindTalker(*b, uTalker, n);
  for (int32_t i = 0; i < EntryCount(); ++i) {
    SRadioTrackedEntry& e = m_entries[static_cast<size_t>(i)];
    if (e.kind == 1 && e.talker == uTalker && e.index != n) {
      // With kind 0, BindEntry counts from slot 0 again instead of resuming at the present object.
      e.kind = 0;  // bind again by its rule
      BindEntry(i, n);
    }
  }
  return true;
}

SRadioTalkerBinding* COrv7RadioObjContainer::FindBinding(uint32_t uTalker) {
  for (SRadioTalkerBinding& b : m_bindings)
    if (b.talker == uTalker) return &b;
  return nullptr;
}
const SRadioTalkerBinding* COrv7RadioObjContainer::FindBinding(uint32_t uTalker) const {
  for (const SRadioTalkerBinding& b : m_bindings)
    if (b.talker == uTalker) return &b;
  return nullptr;
}

bool COrv7RadioObjContainer::IsTalkerAlive(const SRadioLine& line) const {
  const SRadioTalkerBinding* b = FindBinding(line.talker);
  if (!b || b->objectId == kNone) return false;
  SRadioObj o;
  if (!COrv7RadioWorld::Get().GetObj(b->objectId, &o) || !o.IsActive()) return false;
  return line.important != 0 || !o.IsDestroyed();
}

// The first binding of that name whose object has one of the three team values decides; other
// teams are passed over. Without a player the result is 0, and with no deciding binding it is 1.
int32_t COrv7RadioObjContainer::GetBelong(const SRadioLine& line) const {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  if (w.PlayerId() < 0) return 0;
  SRadioObj o;
  for (const SRadioTalkerBinding& b : m_bindings) {
    if (b.talker != line.talker || !w.GetObj(b.objectId, &o)) continue;
    if (o.team == 1 || o.team == 0x80000000u) return 1;
    if (o.team == 2) return 0;
  }
  return 1;
}

// Kinds 0 to 2 all stamp the talker's time, but a kind 2 line that is not important is the one
// sort that can be refused. After a line at 10 s it fails at 12 s, since 2 < 3, and passes at 13
// s. A refusal leaves the stamp alone, so repeated tries do not lengthen the wait.
bool COrv7RadioObjContainer::CheckRepeat(const SRadioLine& line, float fNow, bool bGunnerMission) {
  if (bGunnerMission || line.kind > 2) return true;
  SRadioTalkerBinding* b = FindBinding(line.talker);
  if (!b) return true;
  // lastTime starts at 0, so without the first comparison a talker who has not yet spoken would be
  // refused during the first three seconds.
  if (line.kind == 2 && line.important == 0 && fNow > kRepeatSeconds && fNow - b->lastTime < kRepeatSeconds)
    return false;
  b->lastTime = fNow;
  return true;
}

// Reaches entries bound to the object itself and those bound to its unit, so one event can land in
// several. An id of -1 reaches none.
template <typename F>
void COrv7RadioObjContainer::ForMatching(int32_t nObject, F f) {
  if (nObject < 0 || nObject >= 0xFFFF) return;
  const uint16_t uUnit = UnitOf(COrv7RadioWorld::Get(), nObject);
  for (SRadioTrackedEntry& e : Entries())
    if ((e.kind == 1 && e.id == nObject) || (e.kind == 2 && uUnit != kNone && e.id == uUnit)) f(e);
}

// One shot is written twice: as role 0 for the shooter's entries, naming the target, and as role 1
// for the target's entries, naming the shooter. Add copies the event, so ev can be changed in
// between.
void COrv7RadioObjContainer::OnShotFired(uint32_t uArms, int32_t nShooter, int32_t nTarget, uint8_t uWeapon,
                                         uint8_t uFrameSlot) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  if (w.ArmsClass(uArms) == 3) return;
  SRadioShotEvent ev;
  ev.arms = uArms;
  ev.value = uWeapon;
  ev.slot = uFrameSlot;
  const bool bTarget = nTarget >= 0 && nTarget < 0xFFFF;
  ev.otherId = bTarget ? static_cast<uint16_t>(nTarget) : kNone;
  ev.otherUnit = bTarget ? UnitOf(w, nTarget) : kNone;
  ForMatching(nShooter, [&](SRadioTrackedEntry& e) { e.shots.Add(ev); });
  ev.role = 1;
  ev.otherId = nShooter >= 0 && nShooter < 0xFFFF ? static_cast<uint16_t>(nShooter) : kNone;
  ev.otherUnit = UnitOf(w, nShooter);
  if (bTarget) ForMatching(nTarget, [&](SRadioTrackedEntry& e) { e.shots.Add(ev); });
}

void COrv7RadioObjContainer::OnShotRemoved(uint32_t uArms) {
  if (uArms == 0 || COrv7RadioWorld::Get().ArmsClass(uArms) == 3) return;
  for (SRadioTrackedEntry& e : Entries())
    e.shots.RemoveIf([&](const SRadioShotEvent& s) { return s.type == 0 && s.arms == uArms; });
}

// Written for both sides like a shot, but as type 1 with no arms handle, so the frame slot decides
// when it leaves. Hits within a team are not recorded.
void COrv7RadioObjContainer::OnDamage(int32_t nAttacker, int32_t nVictim, uint8_t uKind, uint8_t uFrameSlot) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj a, v;
  if (!w.GetObj(nAttacker, &a) || !w.GetObj(nVictim, &v)) return;
  if (a.team == v.team || a.kind == 3 || a.kind == 13) return;
  if (v.type != 17 && (v.classFlags & (0x4u | 0x10000000u))) return;
  SRadioShotEvent ev;
  ev.type = 1;
  ev.value = uKind;
  ev.slot = uFrameSlot;
  ev.otherId = static_cast<uint16_t>(nVictim);
  ev.otherUnit = UnitOf(w, nVictim);
  ForMatching(nAttacker, [&](SRadioTrackedEntry& e) { e.shots.Add(ev); });
  ev.role = 1;
  ev.otherId = static_cast<uint16_t>(nAttacker);
  ev.otherUnit = UnitOf(w, nAttacker);
  ForMatching(nVictim, [&](SRadioTrackedEntry& e) { e.shots.Add(ev); });
}

void COrv7RadioObjContainer::OnDestroyed(int32_t nObject, int32_t nAttacker, uint32_t uFlags, float fNow,
                                         uint8_t uFrameSlot) {
  if (!(uFlags & 1)) return;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o;
  if (!w.GetObj(nObject, &o)) return;
  if (o.type != 17 && (o.classFlags & (0x4u | 0x10000000u))) return;
  const bool bAttacker = nAttacker >= 0 && nAttacker < 0xFFFF;
  SRadioKillEvent ev;
  ev.slot = uFrameSlot;
  ev.otherId = static_cast<uint16_t>(nObject);
  ev.otherUnit = UnitOf(w, nObject);
  if (bAttacker) ForMatching(nAttacker, [&](SRadioTrackedEntry& e) {
      e.kills.Add(ev);
      e.recentKillUntil = fNow + kKillSeconds;
    });
  ev.role = 1;
  ev.otherId = bAttacker ? static_cast<uint16_t>(nAttacker) : kNone;
  ev.otherUnit = bAttacker ? UnitOf(w, nAttacker) : kNone;
  // This pass comes second on purpose of order: for a unit entry holding both attacker and victim,
  // the 0 set here replaces the time just given for the kill.
  ForMatching(nObject, [&](SRadioTrackedEntry& e) {
    e.kills.Add(ev);
    e.recentKillUntil = 0.0f;
  });
}

void COrv7RadioObjContainer::OnTargeted(int32_t nObject, int32_t nTarget, uint8_t uFrameSlot) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o, t;
  if (!w.GetObj(nObject, &o) || !w.GetObj(nTarget, &t)) return;
  const float dx = o.x - t.x, dy = o.y - t.y, dz = o.z - t.z;
  // Compares squares to spare the root. A target of kind 5 is ignored from a distance of 2000
  // upwards; other kinds have no limit.
  if (t.kind == 5 && dx * dx + dy * dy + dz * dz >= 2000.0f * 2000.0f) return;
  SRadioTargetEvent ev;
  ev.otherId = static_cast<uint16_t>(nObject);
  ev.otherUnit = UnitOf(w, nObject);
  ev.slot = uFrameSlot;
  ForMatching(nTarget, [&](SRadioTrackedEntry& e) { e.targetedBy.Add(ev); });
}

void COrv7RadioObjContainer::MarkUnit(int32_t nUnit, bool bAppear) {
  for (SRadioTrackedEntry& e : Entries())
    if (e.kind == 2 && e.id == nUnit) (bAppear ? e.appeared : e.gone) = 1;
}

void COrv7RadioObjContainer::MarkObj(int32_t nObject, bool bAppear) {
  for (SRadioTrackedEntry& e : Entries())
    if (e.kind == 1 && e.id == nObject) (bAppear ? e.appeared : e.gone) = 1;
}

// Frame slots come round again, so an event with the current slot dates from the previous round.
// Step must run before the frame's notifications, or events just added under this slot would go at
// once. A shot in flight ignores the slot and stays while its arms object is live.
void COrv7RadioObjContainer::Step(uint8_t uFrameSlot) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  for (SRadioTrackedEntry& e : Entries()) {
    e.shots.RemoveIf([&](const SRadioShotEvent& s) {
      return s.type == 0 ? !w.IsArmsLive(s.arms) : s.slot == uFrameSlot;
    });
    e.kills.RemoveIf([&](const SRadioKillEvent& k) { return k.slot == uFrameSlot; });
    e.targetedBy.RemoveIf([&](const SRadioTargetEvent& t) { return t.slot == uFrameSlot; });
  }
}

void COrv7RadioObjContainer::ResetTracking() {
  for (SRadioTrackedEntry& e : Entries()) {
    e.recentKillUntil = 0.0f;
    e.shots.Clear();
    e.kills.Clear();
    e.targetedBy.Clear();
  }
}

void COrv7RadioOnlineContainer::Reset() {
  for (SRadioOnlineSlot* p = slots; p != slots + kSlots + 1; ++p) {
    SRadioOnlineSlot& s = p == slots + kSlots ? teamRecord : *p;
    const uint16_t uId = s.objectId;
    s = SRadioOnlineSlot();
    s.objectId = uId;
  }
  battleEndKind = 0;
  third = -1;
}

// If the player's object cannot be read, team keeps its earlier value, because Reset does not
// touch it either.
void COrv7RadioOnlineContainer::Bind() {
  Reset();
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  for (int32_t i = 0; i < kSlots; ++i) {
    const int32_t n = w.MemberSlotObj(i);
    slots[i].objectId = n >= 0 && n < 0xFFFF ? static_cast<uint16_t>(n) : kNone;
  }
  SRadioObj o;
  if (w.GetObj(w.PlayerId(), &o)) team = o.team;
}

// With two fixed sides, A and B oppose each other and a value such as 0 opposes nobody. Under
// mission rules or in mission group 2, each team other than the own one is an opponent.
bool COrv7RadioOnlineContainer::IsOpponentTeam(uint32_t uTeam) const {
  if (!COrv7PlayMode::IsMissionRules() && COrv7RadioWorld::Get().MissionGroupId() != 2) {
    if (team == kTeamA) return uTeam == kTeamB;
    if (team == kTeamB) return uTeam == kTeamA;
    return false;
  }
  return uTeam != team;
}

float COrv7RadioOnlineContainer::EventTime(const SRadioOnlineSlot& s, uint32_t k) {
  switch (k) {
    case 1: return s.destroyTime;
    case 2: return s.destroyTimeA;
    case 3: return s.dominationOwnedTime;
    case 4: return s.destroyTime10;
    case 5: return s.dominationCaptureTime;
    case 6: return s.damageTime80;
    case 7: return s.damageTime10;
    case 8: return s.destroyTime40;
    case 9: return s.baseEventTime;
    case 10: return s.killTime;
    case 11: return s.deathTime;
    case 12: return s.thirdKillTime;
    case 13: return s.spawnTime;
    case 14: return s.rankUpTime;
    case 15: return s.rankDownTime;
    case 16: return s.specialStartTime;
    case 17: return s.specialApproachTime;
    case 18: return s.specialAttackTime;
    default: return 0.0f;
  }
}

namespace {
void MarkDestroyTimes(SRadioOnlineSlot& s, uint32_t uDamage, float fNow) {
  if (uDamage & 0x10u) s.destroyTime10 = s.destroyTime = fNow;
  if (uDamage & (0x40u | 0x100u | 0x400u)) s.destroyTime40 = s.destroyTime = fNow;
}
// The streak stops at 255 instead of wrapping to 0. Kills 3, 6, 9 and so on in a streak stamp
// thirdKillTime.
void CountKill(SRadioOnlineSlot& s, float fNow) {
  if (s.killStreak < 255) ++s.killStreak;
  s.killTime = fNow;
  if (s.killStreak % 3 == 0) s.thirdKillTime = fNow;
}
}  // namespace

// The own side's figures go to all slots, the opposing side's into the same fields of the team
// record. With a negative base count they are written as 0, so no old figures remain.
void COrv7RadioOnlineContainer::Step(float fNow) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  uint8_t uOwn = 0, uOther = 0, uOwnScore = 0, uOtherScore = 0;
  const int32_t nBases = w.DominationBaseCount();
  if (nBases >= 0) {
    for (int32_t i = 0; i < nBases; ++i) {
      const uint32_t uOwner = w.DominationBaseTeam(i);
      // Owner 0 must be skipped first, as IsOpponentTeam can count it as an opponent.
      if (uOwner == 0) continue;
      if (uOwner == team) {
        if (uOwn < 255) ++uOwn;
      } else if (IsOpponentTeam(uOwner)) {
        if (uOther < 255) ++uOther;
      }
    }
    const int32_t nFirst = w.DominationScore(0), nSecond = w.DominationScore(1);
    if (team == kTeamA || team == kTeamB) {
      uOwnScore = static_cast<uint8_t>(team == kTeamA ? nFirst : nSecond);
      uOtherScore = static_cast<uint8_t>(team == kTeamA ? nSecond : nFirst);
    }
  }
  for (SRadioOnlineSlot& s : slots) {
    s.ownBasesSeen = uOwn;
    s.scoreSeen = uOwnScore;
  }
  teamRecord.ownBasesSeen = uOther;
  teamRecord.scoreSeen = uOtherScore;
  if (w.MissionGroupId() != 2) return;
  for (int32_t i = 0; i < kSlots; ++i) {
    SRadioOnlineSlot& s = slots[i];
    const int32_t r = w.Rank(i);
    const uint8_t uRank = r > 0 && r < 256 ? static_cast<uint8_t>(r) : 0;
    // A smaller number is the better rank: 5 to 3 stamps rankUpTime, 3 to 5 rankDownTime. Ranks
    // outside 1 to 255 become 0, and a change to or from 0 stamps nothing, so the first rank read
    // is not taken for a rise.
    if (uRank != 0 && s.rank != 0) {
      if (uRank < s.rank) s.rankUpTime = fNow;
      else if (uRank > s.rank) s.rankDownTime = fNow;
      else if (static_cast<uint8_t>(w.Point(i)) > s.bestPoints) s.bestPoints = static_cast<uint8_t>(w.Point(i));
    }
    s.rank = uRank;
  }
}

void COrv7RadioOnlineContainer::OnSpecial(int32_t nObject, int32_t nKind, float fNow) {
  SRadioObj o;
  if (nKind < 0 || nKind > 2 || !COrv7RadioWorld::Get().GetObj(nObject, &o)) return;
  SRadioOnlineSlot* p = o.team == team ? Slot(o.onlineSlot) : IsOpponentTeam(o.team) ? &teamRecord : nullptr;
  if (!p) return;
  float* pTime[3] = {&p->specialStartTime, &p->specialApproachTime, &p->specialAttackTime};
  *pTime[nKind] = fNow;
}

// An own object's event goes to the team record because that stands for the opposing side. For an
// opponent's object the attacker must resolve and hold a slot, or nothing is stamped.
void COrv7RadioOnlineContainer::OnObjectEvent(int32_t nObject, int32_t nKind, float fNow) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o, a;
  if ((nKind != 1 && nKind != 2) || !w.GetObj(nObject, &o)) return;
  SRadioOnlineSlot* p = nullptr;
  if (o.team == team) p = &teamRecord;
  else if (IsOpponentTeam(o.team) && w.GetObj(o.attackerId, &a)) p = Slot(a.onlineSlot);
  if (!p) return;
  p->destroyTime = fNow;
  (nKind == 1 ? p->destroyTime10 : p->dominationOwnedTime) = fNow;
}

void COrv7RadioOnlineContainer::OnTeamEvent(uint32_t uTeam, int32_t nKind, float fNow) {
  if (nKind != 0 && nKind != 3) return;
  auto stamp = [&](SRadioOnlineSlot& s) { (nKind == 0 ? s.baseEventTime : s.dominationCaptureTime) = fNow; };
  if (uTeam == team) {
    for (SRadioOnlineSlot& s : slots) stamp(s);
  } else if (IsOpponentTeam(uTeam)) {
    stamp(teamRecord);
  }
}

void COrv7RadioOnlineContainer::OnSpawn(int32_t nObject, float fNow) {
  SRadioObj o;
  if (!COrv7RadioWorld::Get().GetObj(nObject, &o)) return;
  if (SRadioOnlineSlot* p = Slot(o.onlineSlot)) p->spawnTime = fNow;
}

// Credit goes to the other side: an own loss stamps the team record, an opponent's loss the
// attacker's slot, with the death noted in the team record. An opponent's loss to an attacker
// without a slot is not recorded.
void COrv7RadioOnlineContainer::OnDestroyed(int32_t nObject, int32_t nAttacker, uint32_t uDamage, float fNow) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o, a;
  if (!w.GetObj(nObject, &o) || !w.GetObj(nAttacker, &a)) return;
  // Past the self-destruction case, objects failing this test still stamp the times chosen by
  // damage bits but change no kill, death or streak.
  const bool bCounts = o.isPlayer != 0 || o.kind == 13 || COrv7PlayMode::IsOnlineCoop();
  SRadioOnlineSlot* pOwnSlot = Slot(o.onlineSlot);
  SRadioOnlineSlot* pAttackerSlot = Slot(a.onlineSlot);
  const bool bOwn = o.team == team, bOpponent = !bOwn && IsOpponentTeam(o.team);
  // An object that destroyed itself earns nobody a kill; an own slot just gets its death time and
  // loses its streak.
  if (w.MissionGroupId() == 2 && nObject == nAttacker) {
    if (bOwn && pOwnSlot) {
      pOwnSlot->deathTime = fNow;
      pOwnSlot->killStreak = 0;
    }
    return;
  }
  auto countObjectFlags = [&](SRadioOnlineSlot& s) {
    if (o.stateFlags & 0x1u) s.destroyTimeA = fNow;
    if (o.stateFlags & 0x2u) s.destroyTime = fNow;
  };
  if (bOwn) {
    MarkDestroyTimes(teamRecord, uDamage, fNow);
    if (!bCounts) return;
    countObjectFlags(teamRecord);
    if (pOwnSlot) {
      pOwnSlot->deathTime = fNow;
      pOwnSlot->killStreak = 0;
      CountKill(teamRecord, fNow);
    }
  } else if (bOpponent && pAttackerSlot) {
    MarkDestroyTimes(*pAttackerSlot, uDamage, fNow);
    if (!bCounts) return;
    countObjectFlags(*pAttackerSlot);
    CountKill(*pAttackerSlot, fNow);
    teamRecord.deathTime = fNow;
    teamRecord.killStreak = 0;
  }
}
