/*
 * Runs the rules of a mission's integer flags. Build lays records and group ranges over the flag
 * list, and Reset then fills in the name hashes and once masks, so lookups by name depend on that
 * order. Evaluate walks the rules: TestCondition checks their conditions against mission time,
 * other flags, score and the installed world, and ApplyAction changes the value through
 * ApplyChange, which stamps the time and tells the event hub. Watch bits and DFM values gathered
 * between calls last until Evaluate has finished its pass. Checkpoints copy the current
 * objective's group out and back.
 */
#include "game/mission/MissionFlag.h"

#include <cmath>
#include <cstring>

#include "core/math/Random.h"
#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionScore.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/mission/event/MissionEvent.h"
#include "save/SuspensionRecord.h"

using ORV::MissionFlagListView;
using ORV::MissionRuleVariantView;

namespace {

// Used when no world is installed, so the condition tests can call through the reference from Get
// without a null check.
COrv7MissionFlagWorld g_noWorld;
COrv7MissionFlagWorld* g_pWorld = nullptr;

template <typename T>
T Read(const uint8_t* p, size_t at) {
  T v;
  // Copying the bytes avoids misaligned reads: payload fields are addressed by plain byte offsets,
  // and a cast pointer might not be aligned for T.
  std::memcpy(&v, p + at, sizeof(T));
  return v;
}

// The payload slot of each entry kind in a rule entry's view.
constexpr int32_t kPayloadSlot[12] = {0, 1, 2, 3, 4, 5, 7, 10, 11, 12, 13, 14};

const uint8_t* Payload(const MissionRuleVariantView& v, uint8_t uKind) {
  // The kind is checked first because it indexes the 12-entry table. From kind 6 on the slot
  // differs from the kind: kind 6 reads slot 7 and kind 7 slot 10. The result can be null, so
  // callers test it before reading fields.
  if (uKind >= 12 || !v.apPayload[kPayloadSlot[uKind]]) return nullptr;
  return v.apPayload[kPayloadSlot[uKind]]->pValue;
}

// The record's number stands on the left, so code 1 means the tested value is at most the
// record's: record 5 against flag value 3 gives 5 >= 3, true. Code 2 is the reverse, and both
// include equality.
bool Compare(uint8_t uCode, int32_t nRecord, int32_t nOther) {
  switch (uCode) {
    case 0: return nRecord == nOther;
    case 1: return nRecord >= nOther;
    case 2: return nOther >= nRecord;
    default: return false;
  }
}

float MissionTime() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

// p rotated about the vertical axis by the heading.
zylib::Vector4 RotateY(const zylib::Vector4& p, float fHeading) {
  // A heading of 0 faces +Z and a quarter turn faces +X: (0, 0, 10) at 90 degrees has c = 0 and s
  // = 1, which gives (10, 0, 0).
  const float c = std::cos(fHeading), s = std::sin(fHeading);
  return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c, 0.0f};
}

}  // namespace

COrv7MissionFlagWorld& COrv7MissionFlagWorld::Get() { return g_pWorld ? *g_pWorld : g_noWorld; }
void COrv7MissionFlagWorld::SetInstance(COrv7MissionFlagWorld* pWorld) { g_pWorld = pWorld; }

COrv7MissionFlag::~COrv7MissionFlag() { Release(); }

COrv7MissionFlag* COrv7MissionFlag::GetCurrent() {
  COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
  return pFlight ? &pFlight->m_missionFlag : nullptr;
}

bool COrv7MissionFlag::HasAuthority() { return COrv7PlayMode::HasAuthority(); }

void COrv7MissionFlag::Build(const MissionFlagListView* pList, int32_t nGroups) {
  Release();
  m_pList = pList;
  m_nCount = pList && pList->pValue ? Read<uint16_t>(pList->pValue, 0) : 0;
  if (!pList || !pList->pFlags) m_nCount = 0;
  if (m_nCount > 0) m_pRecords = new Record[static_cast<size_t>(m_nCount)];
  m_nGroups = nGroups > 0 ? nGroups : 0;
  if (m_nGroups > 0) m_pGroups = new Group[static_cast<size_t>(m_nGroups)];
  // Runs of equal group bytes make the groups; a byte outside the table closes the run and its
  // flag belongs to no group.
  int32_t nRun = 0, nFirst = 0, nRunCount = 0;
  // With three groups, the bytes 0, 0, 1, 1, 1, 2 give the ranges {0, 2}, {2, 3} and {5, 1}. Flags
  // of one group have to lie side by side, because a second run of the same byte overwrites the
  // range of the first.
  for (int32_t i = 0; i < m_nCount; ++i) {
    const uint8_t* pDef = pList->pFlags[i].pValue;
    const int32_t nGroup = pDef ? pDef[6] : -1;
    if (nGroup == nRun && nRun >= 0 && nRun < m_nGroups) {
      ++nRunCount;
      continue;
    }
    if (nRun >= 0 && nRun < m_nGroups && nRunCount > 0) m_pGroups[nRun] = {nFirst, nRunCount};
    nRun = nGroup >= 0 && nGroup < m_nGroups ? nGroup : -1;
    nFirst = i;
    nRunCount = nRun >= 0 ? 1 : 0;
  }
  if (nRun >= 0 && nRun < m_nGroups && nRunCount > 0) m_pGroups[nRun] = {nFirst, nRunCount};
  m_pCommon = m_nGroups > 0 ? &m_pGroups[0] : nullptr;
  m_pCurrent = m_nGroups >= 2 ? &m_pGroups[1] : nullptr;
}

void COrv7MissionFlag::Release() {
  delete[] m_pRecords;
  m_pRecords = nullptr;
  delete[] m_pGroups;
  m_pGroups = nullptr;
  m_nCount = 0;
  m_nGroups = 0;
  m_pCommon = nullptr;
  m_pCurrent = nullptr;
}

void COrv7MissionFlag::Reset() {
  for (int32_t i = 0; i < m_nCount; ++i) {
    Record& r = m_pRecords[i];
    r = Record();
    const ORV::MissionFlagView& f = m_pList->pFlags[i];
    if (f.pValue) r.nNameHash = Read<int32_t>(f.pValue, 0);
    if (!f.pRules || !f.pRules->pValue) continue;
    r.nRuleCount = f.pRules->pValue[0];
    for (int32_t j = 0; j < r.nRuleCount && j < kTrackedRules && f.pRules->pRules; ++j) {
      const ORV::MissionRuleView& rule = f.pRules->pRules[j];
      const uint8_t* pAction = rule.pVariants && rule.pValue && rule.pValue[0] > 0 ? Payload(rule.pVariants[0], 0) : nullptr;
      // A rule fires once unless bit 0 of its action's byte 9 is set; a rule without a readable
      // action is marked as once too. Rule 3 gets the bit 1 << 3 = 8.
      if (!pAction || !(pAction[9] & 0x1)) r.uOnceMask |= 1u << j;
    }
  }
  // This clears kRemoteApply too, so SetRemoteApply has to come after Reset to have an effect.
  m_uState = 0;
  m_nFocusMode = 0;
  m_focusObject = ORV::COrv7ObjHandle();
  for (int32_t& n : m_anDfmValues) n = 0;
}

int32_t COrv7MissionFlag::FindIndexByHash(NameHash uHash) const {
  // The mission-wide group is searched first, so it wins when both groups hold the same hash.
  for (const Group* g : {m_pCommon, m_pCurrent}) {
    if (!g) continue;
    for (int32_t i = g->nFirst; i < g->nFirst + g->nCount && i < m_nCount; ++i)
      if (static_cast<NameHash>(m_pRecords[i].nNameHash) == uHash) return i;
  }
  return -1;
}

int32_t COrv7MissionFlag::FindIndex(const char* pszName) const {
  return pszName ? FindIndexByHash(CalcCrc32(pszName)) : -1;
}

int32_t COrv7MissionFlag::GetValueByHash(NameHash uHash) const { return GetValueByIndex(FindIndexByHash(uHash)); }
int32_t COrv7MissionFlag::GetValue(const char* pszName) const { return GetValueByIndex(FindIndex(pszName)); }

int32_t COrv7MissionFlag::SetValueByHash(NameHash uHash, int32_t nValue) {
  const int32_t nIndex = FindIndexByHash(uHash);
  if (nIndex < 0) return -1;
  // Type 0 sets the value after ApplyOperation has cut it to 16 bits: 70000 becomes 4464. When
  // changes may not be applied, the result is 0, not -1.
  return ApplyOperation(nIndex, nValue, 0);
}

int32_t COrv7MissionFlag::SetValue(const char* pszName, int32_t nValue) {
  return pszName ? SetValueByHash(CalcCrc32(pszName), nValue) : -1;
}

int32_t COrv7MissionFlag::GetValueByIndex(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount ? m_pRecords[nIndex].nValue : 0;
}

const COrv7MissionFlag::Record* COrv7MissionFlag::GetRecord(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount ? &m_pRecords[nIndex] : nullptr;
}

void COrv7MissionFlag::SetObjectiveGroup(int32_t nObjective) {
  m_pCommon = m_nGroups > 0 ? &m_pGroups[0] : nullptr;
  if (nObjective >= 0 && nObjective < m_nGroups - 1) m_pCurrent = &m_pGroups[nObjective + 1];
}

int32_t COrv7MissionFlag::ApplyOperation(int32_t nIndex, int32_t nOperand, int32_t nType) {
  uint8_t aAction[11] = {};
  const int16_t nShort = static_cast<int16_t>(nOperand);
  std::memcpy(aAction, &nShort, sizeof(nShort));
  aAction[8] = static_cast<uint8_t>(nType);
  return ApplyAction(nIndex, aAction, false);
}

int32_t COrv7MissionFlag::ApplyAction(int32_t nIndex, const uint8_t* pAction, bool bStampAlways) {
  if (!CanApply() || !pAction || nIndex < 0 || nIndex >= m_nCount) return 0;
  const int32_t nOld = m_pRecords[nIndex].nValue;
  const int32_t nOperand = Read<int16_t>(pAction, 0);
  int32_t nNew = nOld;
  switch (pAction[8]) {
    case 0: nNew = nOperand; break;
    case 1: nNew = static_cast<int32_t>(static_cast<uint32_t>(nOld) + static_cast<uint32_t>(nOperand)); break;
    case 2: {
      // The remainder of the non-negative draw: a negative operand acts as its magnitude, and an
      // operand of 0 changes nothing.
      const int32_t nRange = nOperand < 0 ? -nOperand : nOperand;
      // Gives 1 to nRange: with operand 6, a draw of 17 yields 17 % 6 + 1 = 6.
      if (nRange > 0) nNew = ORV::RandomInt() % nRange + 1;
      break;
    }
    case 3: {
      const int32_t a = Read<uint16_t>(pAction, 4), b = Read<uint16_t>(pAction, 6);
      if (a < m_nCount && b < m_nCount)
        nNew = static_cast<int32_t>(static_cast<uint32_t>(m_pRecords[a].nValue) +
                                    static_cast<uint32_t>(m_pRecords[b].nValue));
      break;
    }
    default: break;
  }
  return ApplyChange(nIndex, nNew, bStampAlways);
}

int32_t COrv7MissionFlag::ApplyChange(int32_t nIndex, int32_t nNewValue, bool bStamp) {
  Record& r = m_pRecords[nIndex];
  const int32_t nOld = r.nValue;
  r.nValue = nNewValue;
  // Writing the value the flag already has is no change: the time stamp stays and the hub is not
  // told.
  if (nOld != nNewValue) {
    // Without bStamp the time stays that of the first change, so a TestTime condition keeps
    // counting from there. With bStamp a later change of value restarts the count.
    if (r.fChangeTime == kNever || bStamp) r.fChangeTime = MissionTime();
    if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance())
      pHub->OnFlagChanged(static_cast<NameHash>(r.nNameHash), nIndex, nOld, nNewValue);
  }
  return r.nValue;
}

void COrv7MissionFlag::Evaluate() {
  if (!CanApply() || !m_pList || !m_pRecords) return;
  if (COrv7PlayMode::IsMissionRules()) {
    // The two groups may be one entry; its rules run once.
    if (m_pCommon) EvaluateGroup(*m_pCommon);
    if (m_pCurrent && m_pCurrent != m_pCommon) EvaluateGroup(*m_pCurrent);
  } else {
    for (int32_t g = 0; g < m_nGroups; ++g) EvaluateGroup(m_pGroups[g]);
  }
  // Cleared after the last group, so rules in different groups can react to the same event;
  // clearing earlier would hide it from the later ones. kRemoteApply is not in the mask and stays
  // set.
  m_uState &= ~(kDestructionWatch | kFocusWatch);
  for (int32_t& n : m_anDfmValues) n = 0;
}

// Flags and their rules run in ascending order, and a value changed by one rule is at once visible
// to the conditions of the rules after it.
void COrv7MissionFlag::EvaluateGroup(const Group& group) {
  for (int32_t i = group.nFirst; i < group.nFirst + group.nCount && i < m_nCount; ++i) {
    const ORV::MissionFlagView& f = m_pList->pFlags[i];
    if (!f.pRules || !f.pRules->pValue || !f.pRules->pRules) continue;
    const int32_t nRules = f.pRules->pValue[0];
    // Only the rules the masks track can fire.
    for (int32_t j = 0; j < nRules && j < kTrackedRules; ++j) {
      Record& r = m_pRecords[i];
      const uint32_t uBit = 1u << j;
      if ((r.uOnceMask & uBit) && (r.uFiredMask & uBit)) continue;
      const ORV::MissionRuleView& rule = f.pRules->pRules[j];
      if (!rule.pValue || !rule.pVariants) continue;
      const int32_t nEntries = rule.pValue[0];
      // Entry 0 is the action and the conditions start at entry 1, so a rule with a single entry
      // has no condition and does not fire.
      if (nEntries < 2) continue;
      const MissionRuleVariantView& action = rule.pVariants[0];
      const uint8_t* pAction = action.pValue && action.pValue[0] == 0 ? Payload(action, 0) : nullptr;
      if (!pAction) continue;
      bool bAll = true;
      for (int32_t e = 1; e < nEntries && bAll; ++e) bAll = TestCondition(rule.pVariants[e]);
      if (!bAll) continue;
      // A nonzero byte 10 suppresses the change, yet the rule is still marked as fired. Bit 2 of
      // byte 9 makes a repeated change renew the time stamp.
      if (!pAction[10]) ApplyAction(i, pAction, (pAction[9] & 0x4) != 0);
      m_pRecords[i].uFiredMask |= uBit;
    }
  }
}

bool COrv7MissionFlag::TestCondition(const MissionRuleVariantView& entry) const {
  if (!entry.pValue) return false;
  const uint8_t uKind = entry.pValue[0];
  const uint8_t* p = Payload(entry, uKind);
  switch (uKind) {
    case 1: return p && TestTime(p);
    case 2: return p && TestFlagValue(p);
    case 3: {
      if (!p) return false;
      const int32_t nLevel = p[0] == 1 || p[0] == 2 ? p[0] : 0;
      return Compare(p[1], nLevel, COrv7PlayRecord::GetDifficulty());
    }
    case 4: return p && TestUnit(p);
    case 5: return p && TestArea(p);
    case 6: return COrv7MissionFlagWorld::Get().GetCampaignCompletions() >= 1;
    case 7: return p && p[0] == 9 && (m_uState & kDestructionWatch);
    case 8: {
      if (!p || !g_pMissionManager) return false;
      const COrv7MissionScore* pScore = g_pMissionManager->GetMissionScore();
      if (!pScore) return false;
      const int32_t nValue = Read<int32_t>(p, 0);
      int32_t nCounter = 0, nOther = nValue;
      switch (p[5]) {
        case 0: nCounter = pScore->m_nTotal; break;
        case 1: nCounter = pScore->m_nSideA; break;
        // Compares the two counters with each other; the number in the record plays no part.
        case 2:
          nCounter = pScore->m_nTotal;
          nOther = pScore->m_nSideA;
          break;
        default: return false;
      }
      if (p[4] == 0) return nCounter == nOther;
      if (p[4] == 1) return nCounter <= nOther;
      if (p[4] == 2) return nCounter >= nOther;
      return false;
    }
    case 9: return p && TestDfm(p);
    case 10: return p && TestFocus(p);
    case 11: return p && TestDfmValue(p);
    default: return false;
  }
}

bool COrv7MissionFlag::TestTime(const uint8_t* p) const {
  const float fSeconds = Read<float>(p, 0);
  const uint16_t uFlag = Read<uint16_t>(p, 4);
  switch (p[7]) {
    case 0: {
      // A missing flag, or one never changed, is false.
      if (uFlag == kNoIndex || uFlag >= m_nCount) return false;
      const float fChanged = m_pRecords[uFlag].fChangeTime;
      // A flag changed at 40 with a wait of 10 passes from mission time 50 on. The kNever test can
      // be exact because the constant is stored as it is, not computed.
      return fChanged != kNever && MissionTime() - fChanged >= fSeconds;
    }
    case 1: {
      if (p[6] == 255) return false;
      const COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
      return pFlight && pFlight->IsObjectiveRunningFor(p[6], fSeconds);
    }
    default: return false;
  }
}

bool COrv7MissionFlag::TestFlagValue(const uint8_t* p) const {
  const uint16_t uFlag = Read<uint16_t>(p, 0);
  if (uFlag >= m_nCount) return false;
  return Compare(p[4], Read<int16_t>(p, 2), m_pRecords[uFlag].nValue);
}

bool COrv7MissionFlag::TestUnitOne(int32_t nUnit, int32_t nMember, uint8_t uPercent, uint8_t uMode) const {
  const COrv7MissionFlagWorld& world = COrv7MissionFlagWorld::Get();
  const int32_t nMembers = world.GetMemberCount(nUnit);
  // An empty unit slot is false.
  if (nMembers < 0) return false;
  if (nMember == kPlayersUnits) nMember = 0;
  COrv7MissionFlagWorld::Object o;
  // Bit 0 takes precedence over bit 1 and ignores both the member and the percentage: one damaged
  // member is enough.
  if (uMode & 0x1) {
    for (int32_t m = 0; m < nMembers; ++m)
      if (world.GetMember(nUnit, m, &o) && world.GetDamagePercent(nUnit, m) > 0.0f) return true;
    return false;
  }
  // Member 0xFFFF asks here for the damage of the whole unit, while below, with bit 1 set, it
  // means that each member must pass.
  if (!(uMode & 0x2)) return world.GetDamagePercent(nUnit, nMember) >= static_cast<float>(uPercent);
  if (nMember == kNoIndex) {
    if (nMembers == 0) return false;
    for (int32_t m = 0; m < nMembers; ++m)
      if (!world.GetMember(nUnit, m, &o) || o.fHitPoints != 1.0f) return false;
    return true;
  }
  // A missing member is false.
  return world.GetMember(nUnit, nMember, &o) && o.fHitPoints == 1.0f;
}

bool COrv7MissionFlag::TestUnit(const uint8_t* p) const {
  const uint16_t uUnit = Read<uint16_t>(p, 0), uMember = Read<uint16_t>(p, 2);
  // The players marker in either field switches to the player slots, and the unit number in the
  // record is then not used. One slot whose unit passes is enough.
  if (uUnit != kPlayersUnits && uMember != kPlayersUnits) return TestUnitOne(uUnit, uMember, p[4], p[5]);
  const COrv7MissionFlagWorld& world = COrv7MissionFlagWorld::Get();
  for (int32_t s = 0; s < COrv7MissionFlagWorld::kPlayerSlots; ++s) {
    const int32_t nUnit = world.GetPlayerSlotUnit(s);
    if (nUnit >= 0 && TestUnitOne(nUnit, uMember, p[4], p[5])) return true;
  }
  return false;
}

bool COrv7MissionFlag::TestArea(const uint8_t* p) const {
  const COrv7MissionFlagWorld& world = COrv7MissionFlagWorld::Get();
  const uint8_t uFlags = p[44], uWho = p[45];
  const bool bInvert = (uFlags & 0x1) != 0;
  zylib::Vector4 centre = {Read<float>(p, 0), Read<float>(p, 4), Read<float>(p, 8), 0.0f};
  if (uFlags & 0x2) {
    COrv7MissionFlagWorld::Object ref;
    // A missing, dead or inactive reference object counts as being outside the area, which makes
    // an inverted test true.
    if (!world.GetMember(Read<uint16_t>(p, 40), Read<uint16_t>(p, 42), &ref) || !ref.bAlive || !ref.bActive)
      return bInvert;
    // The centre in the record is then an offset from the reference object: it is turned by the
    // object's heading and moved to its position. The object's pitch has no influence on the
    // height.
    const zylib::Vector4 turned = RotateY(centre, std::atan2(ref.forward.x, ref.forward.z));
    centre = {turned.x + ref.position.x, turned.y + ref.position.y, turned.z + ref.position.z, 0.0f};
  }
  const float fRadius = Read<float>(p, 12), fWidth = Read<float>(p, 16), fHeight = Read<float>(p, 20),
              fDepth = Read<float>(p, 24), fPitch = Read<float>(p, 28), fYaw = Read<float>(p, 32);
  auto inside = [&](const zylib::Vector4& pos) {
    float dx = pos.x - centre.x, dy = pos.y - centre.y, dz = pos.z - centre.z;
    bool bIn;
    if (!(uFlags & 0x4)) {
      constexpr float kTiny = 1.0f / 65536.0f;
      bIn = (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny && std::fabs(dz) < kTiny) ||
            std::sqrt(dx * dx + dy * dy + dz * dz) <= fRadius;
    } else {
      if (fYaw != 0.0f || fPitch != 0.0f) {
        // Into the box frame: the box turns about Y by its yaw, then about its X by its pitch.
        const float cy = std::cos(fYaw), sy = std::sin(fYaw);
        // This is the inverse of RotateY: at a yaw of 90 degrees the offset (5, 0, 0) gives x1 = 0
        // and z1 = 5, so it is measured along the depth.
        const float x1 = dx * cy - dz * sy, z1 = dx * sy + dz * cy;
        const float cp = std::cos(fPitch), sp = std::sin(fPitch);
        const float y2 = dy * cp + z1 * sp, z2 = -dy * sp + z1 * cp;
        dx = x1;
        dy = y2;
        dz = z2;
      }
      // Width and depth are centred, but the height rises from the centre point: a height of 4
      // accepts dy from 0 to 4, not from -2 to 2.
      bIn = -fWidth * 0.5f <= dx && dx <= fWidth * 0.5f && 0.0f <= dy && dy <= fHeight && -fDepth * 0.5f <= dz &&
            dz <= fDepth * 0.5f;
    }
    return bIn != bInvert;
  };
  const uint16_t uUnit = Read<uint16_t>(p, 36), uMember = Read<uint16_t>(p, 38);
  COrv7MissionFlagWorld::Object o;
  if (uWho == 0 && uUnit != kPlayersUnits && uMember != kPlayersUnits) {
    if (!world.GetMember(uUnit, uMember, &o) || !o.bAlive || !o.bActive) return bInvert;
    return inside(o.position);
  }
  // One slot suffices, so an inverted area is true when at least one eligible player is outside,
  // and false when no slot qualifies.
  for (int32_t s = 0; s < COrv7MissionFlagWorld::kPlayerSlots; ++s) {
    if (!world.GetPlayerSlot(s, &o)) continue;
    if (uWho == 0 && !o.bAlive) continue;
    // Both side bits are compared, so an object with both set matches neither uWho 1 nor uWho 2.
    if (uWho == 1 && (o.uSide & 0x60000000u) != 0x20000000u) continue;
    if (uWho == 2 && (o.uSide & 0x60000000u) != 0x40000000u) continue;
    if (uWho > 2) return false;
    if (inside(o.position)) return true;
  }
  return false;
}

bool COrv7MissionFlag::TestDfm(const uint8_t* p) const {
  const COrv7MissionFlagWorld& world = COrv7MissionFlagWorld::Get();
  const uint16_t uUnit = Read<uint16_t>(p, 0), uMember = Read<uint16_t>(p, 2);
  const uint16_t uTargetUnit = Read<uint16_t>(p, 4), uTargetMember = Read<uint16_t>(p, 6);
  const uint8_t uMode = p[8];
  const bool bTargetGiven = uTargetUnit != kNoIndex && uTargetMember != kNoIndex;
  const bool bGiven = uUnit != kNoIndex && uUnit != kPlayersUnits && uMember != kNoIndex && uMember != kPlayersUnits;
  auto test = [&](const COrv7MissionFlagWorld::Object& o) {
    if (!o.bActive || !o.bAlive || !o.bHasDfm) return uMode == 0;
    if (uMode == 0) return (o.uDfmState & 0x6u) == 0;
    if (uMode != 1 || !(o.uDfmState & 0x2u)) return false;
    // Without a target in the record, a player or a slot search accepts whatever is being pursued.
    // A given member that is no player goes on to the last test instead and must pursue a player
    // or bot.
    const bool bAnyTarget = uTargetUnit == kNoIndex && uTargetMember == kNoIndex && (!bGiven || o.bPlayer);
    if (bAnyTarget) return true;
    if (bTargetGiven) {
      COrv7MissionFlagWorld::Object t;
      return world.GetMember(uTargetUnit, uTargetMember, &t) && t.pObject && o.pDfmTarget == t.pObject;
    }
    return o.pDfmTarget && o.bDfmTargetPlayerOrBot;
  };
  COrv7MissionFlagWorld::Object o;
  if (bGiven) return world.GetMember(uUnit, uMember, &o) && test(o);
  if (uMode == 1) {
    for (int32_t s = 0; s < COrv7MissionFlagWorld::kPlayerSlots; ++s)
      if (world.GetPlayerSlot(s, &o) && test(o)) return true;
    return false;
  }
  if (uMode != 0) return false;
  // Mode 0 needs each occupied slot to pass, where mode 1 needs just one. Empty slots are skipped,
  // so with no players the result is true.
  for (int32_t s = 0; s < COrv7MissionFlagWorld::kPlayerSlots; ++s)
    if (world.GetPlayerSlot(s, &o) && !test(o)) return false;
  return true;
}

bool COrv7MissionFlag::TestFocus(const uint8_t* p) const {
  if (!(m_uState & kFocusWatch)) return false;
  // Record mode 0 needs the focus succeeded, mode 1 the focus started.
  const int32_t nWanted = p[4] == 0 ? 1 : p[4] == 1 ? 0 : -1;
  if (nWanted != m_nFocusMode) return false;
  COrv7MissionFlagWorld::Object o;
  return COrv7MissionFlagWorld::Get().GetMember(Read<uint16_t>(p, 0), Read<uint16_t>(p, 2), &o) && o.pObject &&
         m_focusObject.IsObject(o.pObject);
}

bool COrv7MissionFlag::TestDfmValue(const uint8_t* p) const {
  const int32_t nValue = Read<int32_t>(p, 0);
  const COrv7MissionFlagWorld& world = COrv7MissionFlagWorld::Get();
  auto anySlot = [&]() {
    COrv7MissionFlagWorld::Object o;
    for (int32_t s = 0; s < COrv7MissionFlagWorld::kPlayerSlots; ++s)
      if (world.GetPlayerSlot(s, &o) && o.bAlive && o.bActive && o.bHasDfm && (o.uDfmState & 0x6u) &&
          o.nDfmValueA == nValue)
        return true;
    return false;
  };
  switch (p[8]) {
    case 0: return anySlot();
    case 1:
      // In online co-op the test is that no living, active slot is still engaged with the value.
      // Otherwise it looks for the value among those AddDfmValue has collected since the last
      // pass.
      if (COrv7PlayMode::IsOnlineCoop()) return !anySlot();
      for (int32_t n : m_anDfmValues)
        if (n != 0 && n == nValue) return true;
      return false;
    default: return false;
  }
}

void COrv7MissionFlag::OnObjDestroyed(bool bAttackerIsPlayer, bool bVictimFlag15, int32_t nEventType) {
  if (bAttackerIsPlayer && bVictimFlag15 && nEventType == 29) m_uState |= kDestructionWatch;
}

void COrv7MissionFlag::SetFocusWatch(int32_t nMode, const ORV::COrv7ObjBase* pObject) {
  // There is one focus slot: a second result before the next Evaluate replaces the first.
  m_focusObject.Set(pObject);
  m_nFocusMode = nMode;
  m_uState |= kFocusWatch;
}

void COrv7MissionFlag::AddDfmValue(int32_t nValueA) {
  if (!HasAuthority()) return;
  for (int32_t& n : m_anDfmValues) {
    // A 0 marks a free place, so storing 0 uses none up. The same value may take several places,
    // and a value that arrives when the 16 are taken is dropped.
    if (n == 0) {
      n = nValueA;
      return;
    }
  }
}

void COrv7MissionFlag::SetRemoteApply(bool bOn) {
  if (bOn) m_uState |= kRemoteApply;
  else m_uState &= ~kRemoteApply;
}

void COrv7MissionFlag::SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord) const {
  if (!pRecord) return;
  if (!m_pCurrent) {
    pRecord->auHead[3] = 0;
    return;
  }
  int32_t n = 0;
  // Entries are placed by flag index, not by position in the group: the range {10, 3} fills
  // entries 10 to 12 and stores a count of 3. RestoreCheckpoint finds the group through the
  // objective number in auHead[1], which is not written here and has to be filled in separately.
  for (int32_t i = m_pCurrent->nFirst; i < m_pCurrent->nFirst + m_pCurrent->nCount && i < m_nCount; ++i, ++n) {
    if (i >= kCheckpointFlags) continue;
    const Record& r = m_pRecords[i];
    ORV::SuspensionEntry& e = pRecord->aEntries[i];
    e.auWords[0] = static_cast<uint32_t>(r.nValue);
    std::memcpy(&e.auWords[1], &r.fChangeTime, sizeof(float));
    e.auWords[2] = r.uFiredMask;
  }
  pRecord->auHead[3] = static_cast<uint32_t>(n);
}

const COrv7MissionFlag::Group* COrv7MissionFlag::GroupOfObjective(int32_t nObjective) const {
  // Objectives take their groups in turn from entry 1; one past the table keeps the last one.
  if (m_nGroups < 2) return nullptr;
  // With 4 groups, objective -1 gives entry 1, objective 1 gives entry 2 and objective 5 gives
  // entry 3.
  int32_t nEntry = nObjective < 0 ? 1 : nObjective >= m_nGroups - 1 ? m_nGroups - 1 : nObjective + 1;
  return &m_pGroups[nEntry];
}

void COrv7MissionFlag::RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord) {
  if (!pRecord) return;
  // The flags go back into the group they were saved from, the one the saved objective had,
  // whatever group is current now; that group becomes the current one.
  const Group* pSaved = GroupOfObjective(static_cast<int32_t>(pRecord->auHead[1]));
  if (!pSaved) return;
  m_pCurrent = pSaved;
  const uint32_t uCount = pRecord->auHead[3];
  const uint32_t uGroupCount = pSaved->nCount > 0 ? static_cast<uint32_t>(pSaved->nCount) : 0u;
  for (uint32_t k = 0; k < uCount && k < uGroupCount; ++k) {
    const int64_t i = static_cast<int64_t>(pSaved->nFirst) + k;
    if (i >= m_nCount || i >= kCheckpointFlags) break;
    Record& r = m_pRecords[i];
    const ORV::SuspensionEntry& e = pRecord->aEntries[i];
    // Written directly instead of through ApplyChange, so the hub is not told and the saved change
    // time is kept. uOnceMask stays as Reset left it, which lets the restored fired bits hold back
    // once rules.
    r.nValue = static_cast<int32_t>(e.auWords[0]);
    float fTime;
    std::memcpy(&fTime, &e.auWords[1], sizeof(float));
    // A stored time that is not finite reads as never changed.
    r.fChangeTime = std::isfinite(fTime) ? fTime : kNever;
    r.uFiredMask = e.auWords[2];
  }
}
