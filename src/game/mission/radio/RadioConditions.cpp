// The condition ops: the mission, the player and the line's subject, the set's actors and online
// play. Every operand is checked before it indexes anything; a missing object, unit, record or
// container makes the condition false.
#include <cmath>
#include <cstring>

#include "core/NameHash.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioContainers.h"
#include "game/mission/radio/RadioScript.h"
#include "game/mission/radio/RadioWorld.h"

namespace {

// Unsigned compare kind: x the record's value, y the state's count.
bool CompareKind(uint32_t ck, uint32_t x, uint32_t y) {
  // Kind 1 asks for equality, 2 for a state count of at least the record's, 3 for at most. With x
  // = 3 and y = 5, kind 2 holds and kind 3 does not. Kind 0 is no test at all; an unknown kind
  // fails.
  switch (ck) {
    case 0: return true;
    case 1: return x == y;
    case 2: return y >= x;
    case 3: return x >= y;
    default: return false;
  }
}
// Same kinds as CompareKind, but here the live value comes first: kind 2 means d is at least b.
// Signed, because ops 30 and 32 pass differences that may be negative.
bool CompareKindSigned(uint32_t ck, int32_t d, int32_t b) {
  switch (ck) {
    case 0: return true;
    case 1: return d == b;
    case 2: return d >= b;
    case 3: return d <= b;
    default: return false;
  }
}
bool FloatCompareKind(uint32_t fk, float x, float y) {
  // Unlike the integer versions, kind 0 is not a pass here; it fails like any unknown kind.
  switch (fk) {
    case 1: return x == y;
    case 2: return x <= y;
    case 3: return x >= y;
    default: return false;
  }
}
bool WeaponClassMatches(uint32_t wc, uint32_t code) {
  // Classes 1 to 18 stand for a single code six higher, so class 5 matches code 11. Higher classes
  // are single codes or groups: 20 covers the same codes as classes 1 to 5 together, and 23 is the
  // exact opposite of 22. Class 0 and anything above 23 match every weapon.
  if (wc >= 1 && wc <= 18) return code == wc + 6;
  switch (wc) {
    case 19: return code == 27;
    case 20: return code >= 7 && code <= 11;
    case 21: return code == 12 || code == 13;
    case 22: return code == 6 || code == 29;
    case 23: return code != 6 && code != 29;
    default: return true;
  }
}
float Distance(const SRadioObj& a, float x, float y, float z) {
  const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float Distance(const SRadioObj& a, const SRadioObj& b) { return Distance(a, b.x, b.y, b.z); }
// Aircraft class chosen by operand 1..5 (classes 1, 3, 2, 4, 5); 0 for another operand.
int32_t ClassOfOperand(uint32_t a) {
  static constexpr int32_t kClass[6] = {0, 1, 3, 2, 4, 5};
  // The range test protects the table. Ops 21 and 50 read the returned 0 as "no class asked for"
  // and pass.
  return a >= 1 && a <= 5 ? kClass[a] : 0;
}
// The target filter of ops 22 and 23 (op 23 inverts 5).
bool TargetFilter(const SRadioObj& t, uint32_t f, bool bClear5) {
  switch (f) {
    case 1: return (t.stateFlags & 0x2) != 0;
    case 2: return (t.stateFlags & 0x1) != 0;
    case 3: return (t.controlFlags & 0x80) != 0;
    case 4: return (t.controlFlags & 0x10) != 0;
    case 5: return bClear5 ? (t.controlFlags & 0x20) == 0 : (t.controlFlags & 0x20) != 0;
    case 6: return t.category == 8;
    case 7: return t.category == 19;
    // Filter 0 and unknown filters accept any target.
    default: return true;
  }
}
const COrv7FlightMissionControl* FlightControl() {
  // No mission manager gives null, and the cast keeps it null, so callers test the result once.
  const COrv7MissionControl* p =
      g_pMissionManager != nullptr ? g_pMissionManager->m_state.GetFlightMissionControl() : nullptr;
  return static_cast<const COrv7FlightMissionControl*>(p);
}
bool OnlineLineName(uint32_t uName) {
  // The hashes are computed on the first call and kept, so later calls just compare four numbers.
  static const uint32_t kNames[4] = {CalcCrc32("online_2071"), CalcCrc32("online_2072"),
                                     CalcCrc32("online_2073"), CalcCrc32("online_2074")};
  for (uint32_t u : kNames)
    if (u == uName) return true;
  return false;
}

}  // namespace

// Gives an object id, or -1 for a line of kind 5 without a manager. Kind 5 lines are about the
// member in the manager's query slot, all other kinds about the local player.
int32_t COrv7RadioCondition::GetSubject() const {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  if (m_uLineKind == 5) return m_pManager ? w.MemberSlotObj(m_pManager->m_uQuerySlot) : -1;
  return w.PlayerId();
}

uint32_t COrv7RadioCondition::GetTeamRelation(const SRadioObj& o) const {
  SRadioObj s;
  const bool bSubject = COrv7RadioWorld::Get().GetObj(GetSubject(), &s);
  // Tested before the 0x80000000 team value, so two objects that both carry that value still count
  // as the same team. Without a subject this test is skipped, and the answer is either 2 or
  // 0x80000000.
  if (bSubject && o.team == s.team) return 1;
  if (o.team == 0x80000000u) return 0x80000000u;
  return 2;
}

// Filters 2, 3 and 4 stand for relations 1, 2 and 0x80000000 to the subject. Other values let
// everything through.
bool COrv7RadioCondition::PassesTeamFilter(const SRadioObj& o, uint32_t tf) const {
  switch (tf) {
    case 2: return GetTeamRelation(o) == 1;
    case 3: return GetTeamRelation(o) == 2;
    case 4: return GetTeamRelation(o) == 0x80000000u;
    default: return true;
  }
}

bool COrv7RadioCondition::PassesClassFilter(const SRadioObj* p, uint32_t oc) const {
  // Comes before the "no filter" exit, so a line of kind 2 never accepts aircraft class 4, even
  // with filter 0.
  if (p && m_uLineKind == 2 && p->aircraftClass == 4) return false;
  if (oc == 0) return true;
  // An absent object passes when no class was asked for and fails as soon as one was.
  if (!p) return false;
  switch (oc) {
    case 1: return (p->stateFlags & 0x1) != 0;
    case 2: return p->aircraftClass == 5;
    case 4: return (p->stateFlags & 0x2) != 0;
    case 5: return p->aircraftClass == 9;
    case 6: return p->aircraftClass == 8;
    case 7: return p->aircraftClass == 6;
    case 8: return p->aircraftClass == 7;
    case 9: return p->aircraftClass == 11;
    case 10: return p->category == 8;
    case 11: return p->aircraftClass == 12;
    case 12: return p->aircraftClass == 13;
    case 13: return p->aircraftClass == 14;
    case 14: return p->aircraftClass == 10;
    case 15: return (p->thirdFlags & 0x8) != 0;
    default: return false;
  }
}

// An entry whose kind is 0 is empty and is treated as absent, so callers need a single null test.
// Ops 17 and 18 pass -1 for the side that has no actor.
const SRadioTrackedEntry* COrv7RadioCondition::Actor(int32_t n) const {
  const SRadioTrackedEntry* e = m_pContainer ? m_pContainer->Entry(n) : nullptr;
  return e && e->kind != 0 ? e : nullptr;
}

// Succeeds for a single object (kind 1) only. Actors that are units (kind 2) fail here and have to
// be handled through their members.
bool COrv7RadioCondition::ActorObj(int32_t n, SRadioObj* pOut) const {
  const SRadioTrackedEntry* e = Actor(n);
  return e && e->kind == 1 && COrv7RadioWorld::Get().GetObj(e->id, pOut);
}

// Chooses which talker texts the line state will use, from the online slot of the given object.
// Ops call it as a side effect, most of them once their condition holds. Offline, or without
// state, line or talker table, it changes nothing.
void COrv7RadioCondition::SetSubject(int32_t nObject) {
  if (!COrv7PlayMode::IsOnline() || !m_pState || !m_pLine || !m_pTalkers) return;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o;
  uint32_t uRow = 0, uColumn = 0;
  // An object without an online slot, or a slot without a talker, leaves the texts chosen earlier
  // in place.
  if (!w.GetObj(nObject, &o) || o.onlineSlot < 0 || !w.SlotTalker(o.onlineSlot, &uRow, &uColumn)) return;
  SRadioTalkerEntry e;
  if (m_pTalkers->Find(uRow, uColumn, m_pLine->talker, m_pLine->variantClass == 1 ? 1 : 0, e)) {
    m_pState->talkerText = e.textKey;
    m_pState->preCue = e.nameCallCue;
  }
  // A second lookup with talker 0 and variant 0 fills the alternative text, independently of
  // whether the first lookup found a row.
  if (m_pTalkers->Find(uRow, uColumn, 0, 0, e)) m_pState->talkerTextAlt = e.textKey;
}

// Tells whether s is targeting pO, or anything at all when pO is null.
bool COrv7RadioCondition::Targets(const SRadioObj& s, const SRadioObj* pO) const {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  if (!s.isPlayer) return pO ? s.targetId == pO->id : s.targetId >= 0;
  // For a player, a category 19 object has to be the current target and also meet the pursuit
  // condition; lock-on is not consulted.
  if (pO && pO->category == 19) return s.targetId == pO->id && w.DfmAsmCondition(s.id);
  const int32_t nHolds = w.LockOnHolds(s.id, pO ? pO->id : -1);
  // A negative answer means there is no lock-on to ask about, and the plain target decides
  // instead.
  if (nHolds >= 0) return nHolds != 0;
  return pO ? s.targetId == pO->id : s.targetId >= 0;  // no lock-on: its target
}

// S is the side that acts and O the side acted upon. With both given, an event must link the two;
// with one, the event's other party is checked against the opposite side's class filter. With
// neither, every kind except 6 is false.
bool COrv7RadioCondition::RadioRelation(uint32_t uKind, uint32_t uWc, int32_t nS, uint32_t uSc, int32_t nO,
                                        uint32_t uOc) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  const SRadioTrackedEntry* S = Actor(nS);
  const SRadioTrackedEntry* O = Actor(nO);
  if (uKind == 6) {
    // A player helicopter's manoeuvre playback, whoever the actors are.
    SRadioObj h;
    const int32_t nSubject = GetSubject();
    return w.GetObj(nSubject, &h) && h.isPlayer && h.category == 5 && w.IsManeuverPlaying(nSubject);
  }
  if (!S && !O) return false;
  SRadioObj so, oo, x;
  // Only single-object actors fill so and oo. For a unit the flag stays false, and the records of
  // its entry are used instead.
  const bool bSObj = S && S->kind == 1 && w.GetObj(S->id, &so);
  const bool bOObj = O && O->kind == 1 && w.GetObj(O->id, &oo);
  // Reads O without a null test, so it may be used only where both actors exist. A unit as O is
  // matched by the event's unit id, an object by its object id.
  auto matchesO = [&](uint16_t uId, uint16_t uUnit) { return O->kind == 1 ? uId == O->id : uUnit == O->id; };
  // The class filter against an event's other party (none when it has none).
  auto other = [&](uint16_t uId, uint32_t uFilter) {
    // 0xFFFF marks an event with no other party. It reaches the class filter as null and so passes
    // just when no class is asked for.
    const bool b = uId != 0xFFFF && w.GetObj(uId, &x);
    return PassesClassFilter(b ? &x : nullptr, uFilter);
  };
  auto wc = [&](uint8_t v) { return WeaponClassMatches(uWc, v); };
  // Shot and damage events.
  auto shot = [&](const SRadioTrackedEntry* e, uint8_t uRole, auto pred) {
    // Role 0 is an event the entry's owner caused, role 1 one that it received.
    return e->shots.Find([&](const SRadioShotEvent& s) { return s.role == uRole && pred(s); });
  };
  auto oneSided = [&](auto pred, bool bWc) {
    const SRadioShotEvent* ev = S ? shot(S, 0, pred) : shot(O, 1, pred);
    // Weapon and class are tested on the one event that was found. If that event fails them, no
    // second event is looked for.
    return ev && (!bWc || wc(ev->value)) && other(ev->otherId, S ? uOc : uSc);
  };
  auto bothSided = [&](auto pred) {
    return shot(S, 0, [&](const SRadioShotEvent& s) { return matchesO(s.otherId, s.otherUnit) && pred(s); });
  };
  auto sided = [&](auto pred, bool bWc, bool bFirstOnly) {
    if (S && O) {
      const SRadioShotEvent* ev = bothSided(pred);
      // With both actors present and bFirstOnly false, the weapon class is not tested. Kind 8 is
      // called this way, so its weapon class counts for one-sided queries alone.
      return ev && (!bWc || (bFirstOnly ? wc(ev->value) : true));
    }
    return oneSided(pred, bWc);
  };
  auto isDamage = [](const SRadioShotEvent& s) { return s.type == 1; };
  auto homingOrNotClass1 = [&](const SRadioShotEvent& s) {
    // Of the shots that have an arms entry, this leaves out just those that are class 1 and not
    // homing.
    return s.type == 0 && s.arms != 0 && (w.IsArmsHoming(s.arms) || w.ArmsClass(s.arms) != 1);
  };
  auto noneOrNotHoming = [&](const SRadioShotEvent& s) { return s.type == 0 && (s.arms == 0 || !w.IsArmsHoming(s.arms)); };
  auto flag10 = [&](const SRadioShotEvent& s) { return s.type == 0 && s.arms != 0 && (w.ArmsFlags(s.arms) & 0x10); };
  auto templClass = [&](int32_t k) {
    return [&, k](const SRadioShotEvent& s) { return s.type == 1 && w.TemplateArmsClass(s.value) == k; };
  };
  auto special = [](const SRadioShotEvent& s) { return s.value == 58 || s.value == 71 || s.value == 72; };
  switch (uKind) {
    case 0: return sided(isDamage, true, true);
    case 1: {
      if (S) {
        const bool bDfmActive = bSObj && so.hasDfm && (so.dfmFlags & 0x1);
        // Shortly after a kill, or while flag 0x1 of the DFM state is set, the targeting condition
        // fails but also writes 1 to repeatCount and skipDropOnce in the line state. The test is
        // therefore not free of side effects.
        if ((m_pManager && m_pManager->GetClock() < S->recentKillUntil) || bDfmActive) {
          if (m_pState) m_pState->repeatCount = m_pState->skipDropOnce = 1;
          return false;
        }
        if (!bSObj) return false;
        if (O) return bOObj && Targets(so, &oo);
        // For an object that is not a player, one target is checked, and it must exist even when
        // no class is asked for.
        if (!so.isPlayer) return so.targetId >= 0 && w.GetObj(so.targetId, &x) && PassesClassFilter(&x, uOc);
        // A player can have several lock candidates; one that passes the class filter is enough.
        for (int32_t i = 0; i < 12; ++i) {
          const int32_t n = w.LockCandidate(so.id, i);
          if (n >= 0 && w.GetObj(n, &x) && PassesClassFilter(&x, uOc)) return true;
        }
        return false;
      }
      // With O alone the question is turned round: who targets it. The oldest recorded event is
      // the one examined.
      const SRadioTargetEvent* t = O->targetedBy.Oldest();
      return t && other(t->otherId, uSc);
    }
    case 2: {
      if (S && O) return bSObj && bOObj && Targets(so, &oo) && w.IsFiring(so.id);
      if (S) {
        if (!bSObj || !w.IsFiring(so.id)) return false;
        // For a player or bot, firing is sufficient and the target's class is not looked at.
        if (so.isPlayer || so.isBot) return true;
        return so.targetId >= 0 && w.GetObj(so.targetId, &x) && PassesClassFilter(&x, uOc);
      }
      const SRadioTargetEvent* t = O->targetedBy.Oldest();
      // The 0xFFFF test is needed although the filter handles it: with no class asked for, the
      // filter would pass and IsFiring would be called with an id that names nothing.
      return t && t->otherId != 0xFFFF && other(t->otherId, uSc) && w.IsFiring(t->otherId);
    }
    case 3: return sided(homingOrNotClass1, true, true);
    case 4: {
      if (S && O)
        return S->kills.Find([&](const SRadioKillEvent& k) { return k.role == 0 && matchesO(k.otherId, k.otherUnit); });
      // Seen from S, look for a kill it made; seen from O, for the one in which it was the victim.
      const uint8_t uRole = S ? 0 : 1;
      const SRadioKillEvent* k = (S ? S : O)->kills.Find([&](const SRadioKillEvent& e) { return e.role == uRole; });
      return k && other(k->otherId, S ? uOc : uSc);
    }
    case 5: return sided(noneOrNotHoming, false, false);
    case 7: return sided(templClass(3), false, false);
    case 8: return sided(templClass(1), true, false);
    case 9: return sided(special, false, false);
    case 10: return sided(flag10, true, true);
    default: return false;
  }
}

// Evaluates one condition and leaves 0 or 1 in m_nResult. The result starts at 0 and each case
// leaves through break, so a failed lookup ends as false without extra code. Some ops also write
// to the line state, so evaluating is not a pure query.
void COrv7RadioCondition::EvaluateOne(const SRadioCondition& cond) {
  m_pCurrent = &cond;
  m_nResult = 0;
  // Op 255 is the unconditional true.
  if (cond.op == 255) {
    m_nResult = 1;
    return;
  }
  if (cond.op == 20 || cond.op > 56) return;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  COrv7RadioManager* pM = m_pManager;
  // Without a manager the clock reads 0; ops that depend on elapsed time mostly require the
  // manager first.
  const float fNow = pM ? pM->GetClock() : 0.0f;
  const uint32_t a = cond.a, b = cond.b, c = cond.c;
  SRadioObj subj, o, t;
  // Only the ops that read the subject look it up.
  static constexpr uint64_t kSubjectOps = (1ull << 10) | (1ull << 11) | (1ull << 12) | (1ull << 21) | (1ull << 22) | (1ull << 24) |
                                          (1ull << 34) | (1ull << 35) | (1ull << 43) | (1ull << 49) | (1ull << 51) |
                                          (1ull << 53) | (1ull << 54);
  // An op that reads subj has to have its bit in the mask above; without it bSubject stays false
  // and the op can never hold.
  const bool bNeedsSubject = cond.op < 64 && ((kSubjectOps >> cond.op) & 1);
  const int32_t nSubject = bNeedsSubject ? GetSubject() : -1;
  const bool bSubject = bNeedsSubject && w.GetObj(nSubject, &subj);
  bool r = false;
  switch (cond.op) {
    case 0: {
      const COrv7MissionControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetMissionControl() : nullptr;
      r = p && static_cast<uint32_t>(p->GetPhase()) == a;
      break;
    }
    case 1:
    case 2: {
      const COrv7MissionControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetMissionControl() : nullptr;
      if (!p) break;
      // The op number doubles as the timer index, 1 or 2.
      const float tv = p->GetTimer(cond.op).fValue;
      r = b == 0 ? tv >= cond.FloatA() : tv <= cond.FloatA();
      break;
    }
    case 3: {
      const COrv7FlightMissionControl* fc = FlightControl();
      if (!COrv7PlayMode::IsPilotMission() || !fc || !m_pState) break;
      const COrv7MissionFlag& flags = fc->m_missionFlag;
      // The index of the flag is cached in the line state so that the name search need not run
      // each time; 0xFFFF means nothing is cached.
      int32_t nIndex = m_pState->flagIndexCache == 0xFFFF ? -1 : m_pState->flagIndexCache;
      const COrv7MissionFlag::Record* rec = nIndex >= 0 ? flags.GetRecord(nIndex) : nullptr;
      // The cached record is used only if its name hash still matches; otherwise the table is
      // searched again.
      if (!rec || static_cast<uint32_t>(rec->nNameHash) != a) {
        rec = nullptr;
        // Stops below 0xFFFF because that index could not be told from the empty cache mark.
        for (int32_t i = 0; i < flags.GetCount() && i < 0xFFFF; ++i) {
          const COrv7MissionFlag::Record* q = flags.GetRecord(i);
          if (q && static_cast<uint32_t>(q->nNameHash) == a) {
            rec = q;
            m_pState->flagIndexCache = static_cast<uint16_t>(i);
            break;
          }
        }
      }
      if (!rec) break;
      // Compared as unsigned, so a flag value of -1 counts as 4294967295 and passes any "at least"
      // test.
      const uint32_t v = static_cast<uint32_t>(rec->nValue);
      r = c == 0 ? v == b : c == 1 ? v >= b : c == 2 ? v <= b : false;
      break;
    }
    case 4: {
      const uint8_t* p = m_pSet ? m_pSet->Record(3, a) : nullptr;
      const size_t nSpan = p ? m_pSet->RecordSpan(p) : 0;
      // The span is checked before the first byte is read. The record holds a float threshold at
      // 0, the direction at 4, the mode at 5, the actor count at 6 and four-byte actor indices
      // from 8.
      if (nSpan < COrv7RadioScriptSet::kDamageTestSize || !pM) break;
      uint32_t uThreshold = RadioLoad32(p);
      float fThreshold;
      static_assert(sizeof(fThreshold) == 4);
      __builtin_memcpy(&fThreshold, &uThreshold, 4);
      const uint8_t uBelow = p[4], uMode = p[5];
      uint32_t n = p[6];
      // Cuts the count to what the record really holds: with a span of 20 and a count of 5, (20 -
      // 8) / 4 leaves 3 actors.
      if (8 + 4 * static_cast<size_t>(n) > nSpan) n = static_cast<uint32_t>((nSpan - 8) / 4);
      // Mode 1 ignores threshold and actors and asks for the friendly-kill mark.
      if (uMode == 1) {
        r = pM->m_situation.friendlyKill == 1;
        break;
      }
      if (uMode != 0 || n == 0) break;
      auto actorAt = [&](uint32_t i) { return static_cast<int32_t>(RadioLoad32(p + 8 + 4 * i)); };
      const SRadioTrackedEntry* first = Actor(actorAt(0));
      float fRatio = 0.0f;
      if (first && first->kind == 1) {
        // A single object is judged by its own damage percentage. Several are judged by the share
        // destroyed, so one lost out of four gives 25. The kind of the first actor decides which
        // way the whole list is read.
        if (n == 1) {
          fRatio = w.GetObj(first->id, &o) ? o.damagePercent : 0.0f;
        } else {
          uint32_t uDead = 0;
          for (uint32_t i = 0; i < n; ++i)
            if (ActorObj(actorAt(i), &o) && o.IsDestroyed()) ++uDead;
          fRatio = 100.0f * static_cast<float>(uDead) / static_cast<float>(n);
        }
      } else if (first && first->kind == 2) {
        int32_t nTotal = 0, nDead = 0;
        for (uint32_t i = 0; i < n; ++i) {
          const SRadioTrackedEntry* e = Actor(actorAt(i));
          // Entries that are not units, or whose unit no longer exists, add nothing to either side
          // of the ratio.
          if (!e || e->kind != 2 || !w.UnitExists(e->id)) continue;
          const int32_t nMembers = w.UnitMemberCount(e->id);
          nTotal += nMembers;
          for (int32_t m = 0; m < nMembers; ++m)
            if (w.GetObj(w.UnitMember(e->id, m), &o) && o.IsDestroyed()) ++nDead;
        }
        if (nTotal <= 0) break;  // no members: no ratio
        // Taken over the members of all units together, not averaged per unit: 1 of 2 and 1 of 8
        // lost give 2 of 10, or 20 percent.
        fRatio = 100.0f * static_cast<float>(nDead) / static_cast<float>(nTotal);
      }
      r = uBelow == 0 ? fRatio >= fThreshold : fRatio <= fThreshold;
      break;
    }
    case 5: {
      if (!pM) break;
      const SRadioSituation& s = pM->m_situation;
      // Operand b picks success, failure or the last success; a of 0 accepts any focus, otherwise
      // its id must match. The last-success form also fails while the sequence state is 2.
      if (b == 0) r = s.focusSucceeded == 1 && (a == 0 || static_cast<int32_t>(a) == s.focusId);
      else if (b == 1) r = s.focusFailed == 1 && (a == 0 || static_cast<int32_t>(a) == s.focusId);
      else if (b == 2)
        r = s.focusLastSucceeded == 1 && (a == 0 || static_cast<int32_t>(a) == s.focusLastId) &&
            w.FocusSequenceState() != 2;
      break;
    }
    case 6: {
      const uint8_t* p = m_pSet ? m_pSet->Record(5, a) : nullptr;
      if (!p || m_pSet->RecordSpan(p) < COrv7RadioScriptSet::kAsmTestSize || !pM || !COrv7PlayMode::IsPilotMission())
        break;
      // Record layout: actor at 0, path to test at 4, required path at 8, single-byte tests from
      // 12 to 16 and a float time at 20.
      if (!ActorObj(static_cast<int32_t>(RadioLoad32(p)), &o)) break;
      const SRadioPilotAsm* rec = pM->PilotAsm(o.id);
      if (!rec) break;
      const uint32_t uPathId = RadioLoad32(p + 4), uRecordPath = RadioLoad32(p + 8);
      const uint8_t uMode = p[12], uRunCount = p[13], uRunTest = p[14], uPathTest = p[15], uTimeTest = p[16];
      uint32_t uTime = RadioLoad32(p + 20);
      float fTime;
      std::memcpy(&fTime, &uTime, 4);
      // A required path of 0 accepts whichever path the pilot's record names.
      if (uRecordPath != 0 && uRecordPath != rec->asmPath) break;
      // The record's count is x and the pilot's is y, so kind 2 with a count of 3 needs at least
      // three runs.
      if (!CompareKind(uRunTest, uRunCount, rec->asmCount)) break;
      // The return value says whether the mark could be read at all, and pHolds receives the mark.
      // For the pilot's own path it is the failure flag, for another path whether all of it is
      // flagged.
      auto pathMark = [&](bool* pHolds) {
        const uint32_t id = uPathId != 0 ? uPathId : rec->asmPath;
        if (id == 0) return false;
        const int32_t nAll = w.AsmPathAllFlagged(id);
        if (nAll < 0) return false;
        *pHolds = id == rec->asmPath ? rec->asmFailed != 0 : nAll == 1;
        return true;
      };
      auto pathTest = [&]() {
        if (uPathTest == 0) return true;
        bool bHolds = false;
        if (!pathMark(&bHolds)) return false;
        // Test 1 wants the mark set and 2 wants it clear. Another non-zero value just needs the
        // mark to be readable.
        return uPathTest == 1 ? bHolds : uPathTest == 2 ? !bHolds : true;
      };
      // Mode 0 asks for an object that is in DFM and mode 1 for one that is not. Other modes skip
      // this block, including the path test.
      if (uMode == 0) {
        if (!o.inDfm || (uPathId != 0 && uPathId != rec->asmPath) || !pathTest()) break;
      } else if (uMode == 1) {
        if (o.inDfm || !pathTest()) break;
      }
      // The time counts only if the record gives one and a run has started. Started at 30 and now
      // 42, 12 have passed: kind 2 with a time of 10 holds since 10 <= 12.
      if (fTime > 0.0f && rec->asmTime > 0.0f && !FloatCompareKind(uTimeTest, fTime, fNow - rec->asmTime)) break;
      r = true;
      break;
    }
    case 7: {
      const uint8_t* p = m_pSet ? m_pSet->Record(4, a) : nullptr;
      if (!p || m_pSet->RecordSpan(p) < COrv7RadioScriptSet::kDfmTestSize || !pM || !COrv7PlayMode::IsPilotMission())
        break;
      const int32_t nActor = static_cast<int32_t>(RadioLoad32(p + 12));
      const int32_t nPartner = static_cast<int32_t>(RadioLoad32(p + 16));
      if (!ActorObj(nActor, &o) || !o.hasDfm) break;
      const SRadioPilotDfm* rec = pM->PilotDfm(o.id);
      if (!rec) break;
      const uint32_t uStateA = RadioLoad32(p + 4), uStateB = RadioLoad32(p + 8);
      const uint8_t uMode = p[20], uOutcome = p[21];
      uint32_t uTime = RadioLoad32(p + 44);
      float fTime;
      std::memcpy(&fTime, &uTime, 4);
      // The partner actor's object id; -1 when it has none (so no record names it).
      auto partnerId = [&]() {
        SRadioObj q;
        return ActorObj(nPartner, &q) ? static_cast<int32_t>(q.id) : -2;
      };
      // A record time of zero or less switches the test off; byte 39 gives the comparison kind,
      // with the record's time on the left.
      auto timeTest = [&](float fSince) { return !(fTime > 0.0f) || FloatCompareKind(p[39], fTime, fSince); };
      // As the ASM test: no time test before a pursuit has begun.
      auto pursuitTimeTest = [&]() { return !(rec->pursuitTime > 0.0f) || timeTest(fNow - rec->pursuitTime); };
      // Bit 0x2 means being pursued, bit 0x4 pursuing. Mode 0 looks at the first, mode 1 at the
      // second and mode 2 needs both clear.
      const bool bPursued = (o.dfmFlags & 0x2) != 0, bPursuing = (o.dfmFlags & 0x4) != 0;
      bool bPass = true;
      if (uMode == 0) {
        // Outside a pursuit, mode 0 can hold only through a recorded outcome. If the record asks
        // for none of them, the last branch makes it false.
        if (!bPursued) {
          if (uOutcome == 2) bPass = rec->outcomeA != 0;
          else if (p[28]) bPass = rec->outcomeTargeted != 0;
          else bPass = p[29] != 0 && rec->outcomeOverLimit != 0;
        } else {
          // While the pursuit is still running, a record that asks for one of its outcomes cannot
          // hold yet.
          if (uOutcome == 2 || p[28] || p[29]) bPass = false;
          else if (m_pLine && m_pLine->kind == 2 && m_pState && fNow - rec->targetFlagTime < 1.0f)
            m_pState->repeatCount = m_pState->skipDropOnce = 1;
        }
        // The states are those of the object's target, and 0 in the record means any. Without a
        // target both stay 0, so a record that names a state fails.
        if (bPass && (uStateA || uStateB)) {
          uint32_t uA = 0, uB = 0;
          if (o.targetId >= 0) w.NpcStates(o.targetId, &uA, &uB);
          bPass = (!uStateA || uA == uStateA) && (!uStateB || uB == uStateB);
        }
        // Partner 0 means that no partner is asked for, so actor 0 cannot be named as one here.
        if (bPass && nPartner) bPass = rec->opponentId == partnerId();
        if (bPass && p[23]) bPass = w.DfmMarker(o.id);
        if (bPass && p[26]) bPass = rec->targetFlag != 0;
        if (bPass && uOutcome == 1) bPass = rec->dfmGauge > 0.2f;
        // A zero byte switches the comparison off, so a record cannot use it to ask for the value
        // 0. Bytes 35 and 37 work the same way.
        if (bPass && p[24])
          bPass = CompareKind(p[25], static_cast<uint8_t>(static_cast<int8_t>(p[24])), rec->dfmByte);
        if (bPass) bPass = pursuitTimeTest();
      } else if (uMode == 1) {
        bPass = bPursuing;
        if (bPass && nPartner) {
          const int32_t nId = partnerId();
          bool bHeld = false;
          // Any of the four held targets may be the partner.
          for (int32_t i = 0; i < 4 && !bHeld; ++i) bHeld = w.DfmHeldTarget(o.id, i) == nId;
          bPass = bHeld;
        }
        if (bPass && p[27]) bPass = rec->targetFlag != 0;
        // Asks for a rise that does not start from zero: 1 to 2 passes, 0 to 1 does not.
        if (bPass && p[30]) bPass = rec->holdCountPrev != 0 && rec->holdCountPrev < rec->holdCount;
        if (bPass && p[31]) bPass = rec->armsByte > rec->armsBytePrev;
        if (bPass && p[32]) bPass = rec->flaggedHoldCount > rec->flaggedHoldCountPrev;
        if (bPass && p[40]) bPass = rec->outcomeCode4 != 0;
        if (bPass) bPass = pursuitTimeTest();
      } else if (uMode == 2) {
        bPass = !bPursued && !bPursuing;
        // Uses the plain time test, without the exemption for a pursuit that has not begun; an end
        // time of 0 makes the elapsed time the whole clock.
        if (bPass) bPass = timeTest(fNow - rec->pursuitEndTime);
        if (bPass && nPartner) bPass = rec->opponentId == partnerId();
      }
      // This test and those after it apply on top of every mode.
      if (bPass && p[33]) bPass = o.dfmActive && !bPursued;
      if (bPass && p[34]) {
        const SRadioTrackedEntry* e = Actor(nActor);
        // One recorded pursuer that still exists and has DFM active is enough; 0xFFFF entries
        // carry no other party.
        bPass = e && e->targetedBy.Find([&](const SRadioTargetEvent& ev) {
          SRadioObj q;
          return ev.otherId != 0xFFFF && w.GetObj(ev.otherId, &q) && q.hasDfm && q.dfmActive;
        });
      }
      if (bPass && p[35]) bPass = CompareKind(p[36], p[35], rec->pursuitCount);
      if (bPass && p[37]) bPass = CompareKind(p[38], p[37], rec->escapeCount);
      r = bPass;
      break;
    }
    case 8: {
      // Reads the entry directly and not through Actor, so the appeared and gone marks are
      // available for entries of kind 0 too.
      const SRadioTrackedEntry* e = m_pContainer ? m_pContainer->Entry(cond.IntB()) : nullptr;
      if (e) r = a == 0 ? e->appeared != 0 : e->gone != 0;
      break;
    }
    case 9: {
      if (a > 0xFFFE || !m_pSet) break;
      SRadioLineState* st = m_pSet->State(a);
      // The line must have finished, and at least b must have passed on the manager's clock since
      // it ended.
      r = st && st->finished && fNow - st->endTime >= cond.FloatB();
      break;
    }
    case 10: {
      if (!bSubject) break;
      zylib::Vector4 v;
      v.x = subj.x;
      v.y = subj.y;
      v.z = subj.z;
      v.w = 1.0f;
      const bool bIn = COrv7MissionWorld::Get().IsInConeRadar(v);
      r = a == 0 ? bIn : !bIn;
      break;
    }
    case 11: {
      // The bound on a protects both kSlotOf and specialAmmoUsed, which it indexes. Operands 0, 1
      // and 2 stand for weapon slots 0, 2 and 3.
      if (!bSubject || !subj.isPlayer || a > 2 || !pM) break;
      static constexpr int32_t kSlotOf[3] = {0, 2, 3};
      SRadioWeaponSlot ws;
      if (!w.WeaponSlot(subj.id, kSlotOf[a], &ws)) break;
      bool bTest = true;
      // Operand b asks for ready, special ammunition used while selected, selected, or running
      // low. For the last, 3 rounds left of 20 is 0.15: low for a slot of kind 2 (limit 0.2) but
      // not for other counted kinds (limit 0.1). Kind 0 is judged by its gauge, at 0.9 or more. A
      // larger b tests the weapon class alone.
      if (b == 0) bTest = ws.ready != 0;
      else if (b == 1) bTest = pM->m_situation.specialAmmoUsed[a] != 0 && ws.selected != 0;
      else if (b == 2) bTest = ws.selected != 0;
      else if (b == 3)
        bTest = ws.kind == 0 ? ws.gauge >= 0.9f
                             : ws.capacity > 0 && static_cast<float>(ws.remaining) / static_cast<float>(ws.capacity) <=
                                                      (ws.kind == 2 ? 0.2f : 0.1f);
      r = bTest && WeaponClassMatches(c, ws.weaponCode);
      break;
    }
    case 12: {
      if (!bSubject || !pM) break;
      // Height above ground where the ground height is known; a non-finite one is taken as 0,
      // which leaves the plain y coordinate. With b equal to 0 the limits are 10000 and 200,
      // otherwise the operand gives them.
      const float fHeight = subj.y - (std::isfinite(subj.groundHeight) ? subj.groundHeight : 0.0f);
      if (a == 0) r = fHeight >= (b == 0 ? 10000.0f : cond.FloatB());
      else if (a == 1) r = fHeight <= (b == 0 ? 200.0f : cond.FloatB());
      else if (a == 2) {
        // Under mission rules the area test is suppressed while either of the low two DFM flags is
        // set.
        if (COrv7PlayMode::IsMissionRules() && subj.hasDfm && (subj.dfmFlags & 0x3)) break;
        r = b == 0 ? pM->m_situation.outsideArea != 0 : pM->m_situation.areaDistance <= cond.FloatB();
      } else if (a == 3) r = (subj.engineFlags & 0x60) != 0;
      if (r) SetSubject(nSubject);
      break;
    }
    case 13: {
      if (!ActorObj(cond.IntB(), &o) || o.targetId < 0 || o.targetId == 0xFFFF || !w.GetObj(o.targetId, &t)) break;
      const int32_t k = t.category;
      // Sorts the actor's target into group 1 or 0. Category 13 is in group 0 when the predicted
      // height is zero or less and in group 1 otherwise; categories not listed make the condition
      // false.
      if (k == 3 || k == 11 || k == 12) r = a == 1;
      else if (k == 13) r = pM && pM->m_situation.predictedHeight <= 0.0f ? a == 0 : a == 1;
      break;
    }
    case 14: {
      if (!pM) break;
      const int32_t e = pM->m_situation.missionEndCode;
      // Operand 0 accepts any end code, but code 2 only when the line state has a set number.
      // Operands 1 to 4 stand for codes 2 to 5.
      if (a == 0) r = e != 0 && (e != 2 || (m_pState && m_pState->setNumber != 0));
      else if (a >= 1 && a <= 4) r = e == static_cast<int32_t>(a) + 1;
      break;
    }
    case 15: {
      if (!pM) break;
      // Held in 64 bits so that a large b cannot wrap round to a valid index. With a = 0, b = 2
      // and c = 3 the byte is 13.
      uint64_t uByte = 255;
      if (a == 0) uByte = 5ull * b + c;
      else if (a == 1) uByte = 24;
      else if (a == 3) uByte = 20ull + b;
      r = uByte < SRadioSituation::kStatusBytes && pM->m_situation.missionStatus[uByte] != 0;
      break;
    }
    case 16: {
      const uint8_t* p = m_pSet ? m_pSet->Record(6, a) : nullptr;
      // The record supplies kind, weapon class and the class filters of both sides in its first
      // four bytes, and the two actors at 4 and 8.
      if (p && m_pSet->RecordSpan(p) >= COrv7RadioScriptSet::kRelationTestSize)
        r = RadioRelation(p[0], p[1], static_cast<int32_t>(RadioLoad32(p + 4)), p[2],
                          static_cast<int32_t>(RadioLoad32(p + 8)), p[3]);
      break;
    }
    case 17:
    case 18: {
      // Short forms of op 16 without filters: op 17 names the acting side, op 18 the side acted
      // upon.
      r = cond.op == 17 ? RadioRelation(a, 0, cond.IntB(), 0, -1, 0) : RadioRelation(a, 0, -1, 0, cond.IntB(), 0);
      // Runs whether or not the relation holds, unlike most other ops.
      if (ActorObj(cond.IntB(), &o)) SetSubject(o.id);
      break;
    }
    case 19: {
      // Stays true for operands without a test of their own, such as 0, so those depend on the
      // talker check alone.
      bool bHolds = true;
      if (a == 3) bHolds = w.GetObj(w.PlayerId(), &o) && o.IsDestroyed();
      else if (a == 4) bHolds = w.GetObj(w.PlayerId(), &o) && !o.IsDestroyed() && w.MovementState(o.id) == 4;
      else if (a == 5) bHolds = pM && pM->m_situation.flareReleased != 0;
      else if (a == 1) bHolds = w.HasTrackedWeaponType(31);
      else if (a == 2) bHolds = false;  // the helicopter and HUD alert words reach no radio query yet
      r = bHolds && (b == 0 || (pM && pM->GetLocalTalker() == b));
      break;
    }
    case 21: {
      if (!bSubject) break;
      int32_t nClass = subj.aircraftClass;
      // For the four named online lines the class is that of the member who died last, not the
      // subject's.
      if (COrv7PlayMode::IsVersusRules() && m_pLine && m_pLine->kind == 2 && OnlineLineName(m_pLine->name)) {
        COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
        int32_t nBest = -1;
        // Starting at 0 leaves out slots with no death time. If nobody has one, the condition is
        // false.
        float fBest = 0.0f;
        for (int32_t i = 0; pOn && i < COrv7RadioOnlineContainer::kSlots; ++i)
          if (pOn->slots[i].deathTime > fBest) {
            fBest = pOn->slots[i].deathTime;
            nBest = i;
          }
        if (nBest < 0) break;
        if (w.GetObj(w.MemberSlotObj(nBest), &o) && o.aircraftClass != 0) nClass = o.aircraftClass;
      }
      // Operands outside 1 to 5 name no class and accept any.
      r = ClassOfOperand(a) == 0 || nClass == ClassOfOperand(a);
      break;
    }
    case 22: {
      if (!bSubject || !w.GetObj(subj.targetId, &t) || !TargetFilter(t, a, false)) break;
      const float d = Distance(subj, t);
      // Kind 2 wants the target at least this far, 3 at most; other kinds ignore distance. The
      // negated form makes a NaN distance fail.
      if ((c == 2 && !(d >= cond.FloatB())) || (c == 3 && !(d <= cond.FloatB()))) break;
      SetSubject(nSubject);
      r = true;
      break;
    }
    case 23: {
      if (!ActorObj(cond.IntA(), &o) || !w.GetObj(o.targetId, &t) || !TargetFilter(t, b, true)) break;
      const float d = Distance(o, t), fc = cond.FloatC();
      // The sign of c selects the direction: 500 means within 500, -500 means 500 or farther, and
      // 0 means no distance test.
      if ((fc > 0.0f && !(d <= fc)) || (fc < 0.0f && !(d >= -fc))) break;
      SetSubject(o.id);
      r = true;
      break;
    }
    case 24: {
      if (!bSubject) break;
      const int32_t nSlots = w.ObjSlotCount();
      // Ends at the first object that qualifies. Bit 0x2 of the state flags is required of each
      // candidate, so filter 10 adds nothing to it.
      for (int32_t i = 0; i < nSlots && !r; ++i) {
        if (!w.GetObj(i, &o) || !(o.stateFlags & 0x2) || Distance(o, subj) > cond.FloatA() ||
            !PassesTeamFilter(o, b))
          continue;
        switch (c) {
          case 1: case 2: case 3: case 4: case 5: r = o.aircraftClass == ClassOfOperand(c); break;
          case 7: r = (o.controlFlags & 0x80000000u) != 0; break;
          case 8: r = (o.controlFlags & 0x10) != 0; break;
          case 9: r = (o.stateFlags & 0x1) != 0; break;
          case 10: r = (o.stateFlags & 0x2) != 0; break;
          case 11: r = (o.controlFlags & 0x20) != 0; break;
          default: r = true; break;
        }
      }
      break;
    }
    case 25: {
      if (c == 0xFFFFFFFFu || !m_pSet) break;
      auto test = [&](const SRadioLineState* st) {
        if (!st) return false;
        // Queued needs both a node index and a non-zero count; a line may be queued and playing at
        // once.
        const bool q = st->nodeIndex != COrv7RadioManager::kNoNode && st->queuedCount != 0, p = st->playing != 0;
        switch (a) {
          case 0: return !q && !p;
          case 1: return q;
          case 2: return p;
          case 3: return q || p;
          default: return false;
        }
      };
      // With b = 0, c names one line; with b = 1 it names a group, and one member that passes is
      // enough.
      if (b == 0) r = test(m_pSet->State(c));
      else if (b == 1)
        for (uint16_t m : m_pSet->GroupMembers(c))
          if ((r = test(m_pSet->State(m)))) break;
      break;
    }
    case 26: {
      // If the operand names a live actor entry, b asks whether that object is intact or
      // destroyed. Otherwise the same operand is searched for among the manager's extra talkers.
      if (ActorObj(cond.IntA(), &o)) {
        r = b == 0 ? !o.IsDestroyed() : b == 1 ? o.IsDestroyed() : true;
      } else if (pM) {
        for (int32_t i = 0; i < pM->m_uExtraTalkerCount && !r; ++i) r = pM->m_auExtraTalker[i] == a;
      }
      break;
    }
    case 27: {
      const bool bVersus = COrv7PlayMode::IsVersusRules();
      // Operand 1 is true offline as well as under versus rules, so it shuts out just online play
      // under other rules.
      r = a == 0 ? bVersus : a == 1 ? (bVersus || !COrv7PlayMode::IsOnline()) : a == 2 ? !bVersus : true;
      break;
    }
    case 28: {
      // While one of these display bits is set, or the HUD is not in normal play, the op is false
      // even for operands that would otherwise pass without a message.
      if ((w.HudDisplayFlags() & 0x1C0000u) || !w.HudInNormalPlay()) break;
      static constexpr uint32_t kCodes[11] = {0, 0, 0xF0000010u, 1, 17, 18, 4, 5, 9, 21, 6};
      r = a < 1 || a > 10 ? true : w.HudHasMessage(kCodes[a]);
      break;
    }
    case 29:
    case 31: {
      COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
      // Operand 2 reads the local player's slot and 3 the team record; anything else has no source
      // and is false.
      const SRadioOnlineSlot* s = !pOn ? nullptr : a == 2 ? pOn->Slot(w.LocalSlot()) : a == 3 ? &pOn->teamRecord : nullptr;
      if (s) r = CompareKind(c, b, cond.op == 29 ? s->scoreSeen : s->ownBasesSeen);
      break;
    }
    case 30:
    case 32: {
      COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
      const SRadioOnlineSlot* l = pOn ? pOn->Slot(w.LocalSlot()) : nullptr;
      if (!l || a > 1) break;
      const int32_t lv = cond.op == 30 ? l->scoreSeen : l->ownBasesSeen;
      const int32_t tv = cond.op == 30 ? pOn->teamRecord.scoreSeen : pOn->teamRecord.ownBasesSeen;
      // Operand 0 takes the local value minus the team record's, 1 the reverse. With 5 against 3,
      // a = 0 gives 2, and kind 2 with b = 2 holds.
      r = CompareKindSigned(c, a == 0 ? lv - tv : tv - lv, cond.IntB());
      break;
    }
    case 33: {
      COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
      const int32_t nBases = w.DominationBaseCount();
      const SRadioOnlineSlot* l = pOn ? pOn->Slot(w.LocalSlot()) : nullptr;
      // A negative base count means there is nothing to compare, so even the default operand is
      // false then.
      if (nBases < 0 || !l) break;
      const int32_t own = l->ownBasesSeen, other = pOn->teamRecord.ownBasesSeen;
      switch (a) {
        case 0: r = other < own; break;
        case 1: r = own < other; break;
        case 2: r = own == other; break;
        case 3: r = own == nBases; break;
        case 4: r = other == nBases; break;
        default: r = true; break;
      }
      break;
    }
    case 34: {
      const int32_t nBases = w.DominationBaseCount();
      if (nBases < 0 || !bSubject) break;
      for (int32_t i = 0; i < nBases; ++i) {
        const int32_t nUnit = w.DominationBaseUnit(i);
        float xyz[3];
        // A base without an existing unit or a position ends the scan, while one that fails the
        // team filter below is only passed over.
        if (nUnit < 0 || !w.UnitExists(nUnit) || !w.UnitPosition(nUnit, xyz)) break;
        // The base's team is read from the first member of its unit.
        if (!w.GetObj(w.UnitMember(nUnit, 0), &o) || !PassesTeamFilter(o, c)) continue;
        const float d = Distance(subj, xyz[0], xyz[1], xyz[2]);
        if (b == 0 ? d >= cond.FloatA() : b == 1 ? d <= cond.FloatA() : true) {
          r = true;
          break;
        }
      }
      if (r) SetSubject(nSubject);
      break;
    }
    case 35: {
      if (!bSubject) break;
      const int32_t nSlots = w.ObjSlotCount();
      for (int32_t i = 0; i < nSlots; ++i) {
        if (!w.GetObj(i, &o)) break;
        if (!(o.controlFlags & 0x10) || !PassesTeamFilter(o, c)) continue;
        const float d = Distance(o, subj);
        if (b == 0 ? d >= cond.FloatA() : b == 1 ? d <= cond.FloatA() : true) {
          r = true;
          break;
        }
      }
      break;
    }
    case 36:
    case 37: {
      const float x = c == 0 ? w.HudGauge(0) : c == 1 ? w.HudGauge(1) : 0.0f;
      // Turns the gauge into a falling percentage: a reading of 0.25 gives 75. A c other than 0 or
      // 1 reads no gauge and gives 100.
      const float v = 100.0f - 100.0f * x;
      if (cond.op == 36) r = FloatCompareKind(b, cond.FloatA(), v);
      else r = cond.FloatA() <= v && v <= cond.FloatB();
      break;
    }
    case 38: {
      // Counts the other members who are not destroyed; the player is left out.
      uint32_t n = 0;
      for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots; ++i)
        if (w.GetObj(w.MemberSlotObj(i), &o) && !o.IsDestroyed() && !o.isPlayer) ++n;
      r = b == 0 ? true : b == 1 ? n == a : b == 2 ? n >= a : b == 3 ? n <= a : false;
      break;
    }
    case 39: {
      const int32_t nLocal = w.LocalSlot();
      const int32_t nLocalRank = w.Rank(nLocal);
      if (a == 0 || a == 1) {
        bool bSecond = false, bHigher = false, bTie = false;
        for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots; ++i) {
          const int32_t k = w.Rank(i);
          if (k >= 2) bSecond = true;
          if (k > nLocalRank) bHigher = true;
          if (i != nLocal && k == nLocalRank) bTie = true;
        }
        // Operand 0: the local player has rank 1 and some slot has rank 2 or more, so that a
        // shared first place by everyone does not count. Operand 1: no slot has a larger rank and
        // no other slot has the same one.
        r = a == 0 ? bSecond && nLocalRank == 1 : !bHigher && !bTie;
        if (r) SetSubject(w.MemberSlotObj(nLocal));
      } else if (a == 2) {
        COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
        const int32_t s = w.FindPlayerByRank(1);
        r = pOn && s != pOn->third;
        if (r) SetSubject(w.MemberSlotObj(s));
      } else if (a == 3) {
        // Finds the first member who is one point short of the limit and makes that member the
        // subject.
        for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots && !r; ++i)
          if (w.GetObj(w.MemberSlotObj(i), &o) && w.Point(i) == w.PointLimit() - 1) {
            r = true;
            SetSubject(o.id);
          }
      } else {
        r = true;
      }
      break;
    }
    case 40:
    case 41: {
      const int32_t nLimit = w.PointLimit();
      for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots && !r; ++i) {
        if (!w.GetObj(w.MemberSlotObj(i), &o)) continue;
        uint32_t v = static_cast<uint32_t>(w.Point(i));
        if (cond.op == 40) {
          if (nLimit == 0) break;  // no limit: no share, false
          // Op 40 compares a percentage of the limit, cut to a whole number: 3 points of 8 give
          // 37. The product is formed in 64 bits so that it cannot overflow.
          v = static_cast<uint32_t>(static_cast<int64_t>(w.Point(i)) * 100 / nLimit);
        }
        if (b == 0 || (b == 1 && a == v) || (b == 2 && v >= a) || (b == 3 && v <= a)) {
          r = true;
          SetSubject(o.id);
        }
      }
      break;
    }
    case 42: {
      for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots && !r; ++i) {
        if (!w.GetObj(w.MemberSlotObj(i), &o)) continue;
        const int32_t p = w.Point(i);
        // Both ends are included. The first matching slot becomes the subject, even if later ones
        // match too.
        if (p >= cond.IntA() && p <= cond.IntB()) {
          r = true;
          SetSubject(o.id);
        }
      }
      break;
    }
    case 43: {
      COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
      if (!bSubject || !pOn) break;
      const int32_t s = pOn->battleEndKind;
      const bool bA = subj.team == COrv7RadioOnlineContainer::kTeamA;
      // End kinds 1 and 2 are read from the subject's side: kind 1 satisfies operand 0 for team A
      // and operand 1 for everyone else, and kind 2 the other way round. Operands 2 to 5 stand for
      // kinds 3 to 6 whatever the team.
      if (a == 0) r = bA ? s == 1 : s == 2;
      else if (a == 1) r = bA ? s == 2 : s == 1;
      else if (a >= 2 && a <= 5) r = s == static_cast<int32_t>(a) + 1;
      break;
    }
    case 44:
    case 45:
    case 46: {
      COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
      if (!pOn) break;
      auto passes = [&](const SRadioOnlineSlot& s) {
        const float tv = COrv7RadioOnlineContainer::EventTime(s, c);
        // A time of zero or less means that the event has not happened, so even the "at most" form
        // is false.
        if (tv <= 0.0f) return false;
        const float d = fNow - tv;
        return b == 0 ? d >= cond.FloatA() : d <= cond.FloatA();
      };
      if (cond.op == 44) {
        const SRadioOnlineSlot* l = pOn->Slot(w.LocalSlot());
        r = l && passes(*l);
        if (r) SetSubject(w.MemberSlotObj(w.LocalSlot()));
      } else if (cond.op == 45) {
        // Ops 44, 45 and 46 put the same question to the local slot, to every slot in turn and to
        // the team record. Op 45 takes the first slot that passes.
        for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots && !r; ++i)
          if ((r = passes(pOn->slots[i]))) SetSubject(w.MemberSlotObj(i));
      } else {
        r = passes(pOn->teamRecord);
      }
      break;
    }
    case 47: {
      COrv7RadioOnlineContainer* pOn = pM ? pM->Online() : nullptr;
      if (!pOn) break;
      int32_t nBest = -1;
      float fBest = 0.0f;
      for (int32_t i = 0; i < COrv7RadioOnlineContainer::kSlots; ++i) {
        const float tv = COrv7RadioOnlineContainer::EventTime(pOn->slots[i], b);
        if (tv <= 0.0f) continue;
        const float d = fNow - tv;
        // Looks for the most recent event, the one with the smallest elapsed time. One stamped
        // with the current clock value is not counted yet, as its elapsed time is 0.
        if (d > 0.0f && (nBest < 0 || d < fBest)) {
          fBest = d;
          nBest = i;
        }
      }
      // The slot is checked against the talker table before it indexes it. The manager cannot be
      // null here, because the online container came from it.
      r = nBest >= 0 && nBest < COrv7RadioManager::kPlayerTalkers && pM->m_auPlayerTalker[nBest] == a;
      break;
    }
    case 48: {
      const int32_t nRule = w.BattleRule();
      // Both operands are exclusions: 0 rejects rule 1 and 1 rejects rule 2, so a third rule
      // passes either.
      r = a == 0 ? nRule != 1 : a == 1 ? nRule != 2 : true;
      break;
    }
    case 49:
      if (bSubject)
        r = a == 0 ? subj.team == COrv7RadioOnlineContainer::kTeamA
                   : a == 1 ? subj.team == COrv7RadioOnlineContainer::kTeamB : true;
      break;
    case 50:
      if (w.GetObj(w.MemberSlotObj(0), &o)) r = ClassOfOperand(a) == 0 || o.aircraftClass == ClassOfOperand(a);
      break;
    case 51:
      // Operands 0 to 3 require query kinds 1 to 4; a larger operand accepts any kind.
      if (!pM || (a <= 3 && pM->m_uQueryKind != a + 1)) break;
      if (bSubject) {
        SetSubject(nSubject);
        r = true;
      }
      break;
    case 52:
      // A status that concerns the queried slot itself never satisfies this op.
      if (!pM || pM->m_uStatusSlot == pM->m_uQuerySlot) break;
      r = a >= 1 && a <= 4 ? pM->m_nStatusCode == static_cast<int32_t>(a) : true;
      break;
    case 53:
    case 55: {
      // The odd ops 53 and 55 share their test but not their object: 53 reads the subject, 55 the
      // actor in b. Of the two, 53 also sets the subject.
      const bool bObj = cond.op == 53 ? bSubject : ActorObj(cond.IntB(), &o);
      const SRadioObj& x = cond.op == 53 ? subj : o;
      if (!bObj || !x.hasDfm) break;
      r = a == 0 ? (x.dfmFlags & 0x2) != 0 : a == 1 ? (x.dfmFlags & 0x4) != 0 : a == 2 ? !(x.dfmFlags & 0x6) : true;
      if (r && cond.op == 53) SetSubject(nSubject);
      break;
    }
    case 54:
    case 56: {
      const bool bObj = cond.op == 54 ? bSubject : ActorObj(cond.IntB(), &o);
      const SRadioObj& x = cond.op == 54 ? subj : o;
      // Other objects fail whatever is asked, so "not in DFM" is never reported for them.
      if (!bObj || !(x.isPlayer || x.kind == 13)) break;
      r = a == 0 ? x.inDfm != 0 : a == 1 ? x.inDfm == 0 : true;
      if (r) SetSubject(x.id);
      break;
    }
    default: break;  // 7 and 11
  }
  // Reached by every op that passed the early exits; a case that broke off early still has r at
  // false.
  m_nResult = r ? 1 : 0;
}
