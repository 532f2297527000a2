/*
 * Runs a unit's order lists, byte records from the mission data that make it appear, move, engage,
 * branch and leave. Execute works on the current step and Advance moves on, calling OnStepStart
 * for the new step or OnListEnd when the list is over. The base class does the look-ups, branches,
 * flag tests and loop counters; the main set adds movement, engagement, list calls and respawn
 * counts, and starts lists on the unit's property set. Payloads are reached through look-ups that
 * return null when the data is missing or too short. Movement changes the unit's next pose, not
 * its current one.
 */
#include "game/unit/UnitOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "file/param/MissionData.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/unit/UnitManager.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {

// Kinds from this value up count as no step, which also bounds the index into apPayload.
constexpr int32_t kKinds = 13;
// Kilometres per hour to metres per second: 360 becomes about 100.
constexpr float kKmh = 0.2777778f;
constexpr float kFiveDegrees = 0.08726646f;
constexpr float kPi = 3.14159265f;
constexpr uint16_t kNoUnit = 0xFFFF;
// In a step's unit and member fields this asks for the nearest aircraft instead of naming one.
constexpr uint16_t kNearest = 0xFFFE;

float ReadF32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}
// Built byte by byte, low byte first, so a field may sit at any alignment in the record.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Under this difficulty move and engage orders drop bit 0x4 and leave the members without a
// target.
bool IsDifficultyUnitRules() { return COrv7PlayRecord::GetDifficulty() == 4; }
bool HasAuthorityHere() { return !COrv7PlayMode::IsOnline() || COrv7PlayMode::HasAuthority(); }
bool IsOnlineCoop() { return COrv7PlayMode::IsOnline() && COrv7PlayMode::IsMissionRules(); }

// The ground under a position; false where the query finds none.
bool FindGround(const zylib::Vector4& v, float* pHeight) {
  const float f = COrv7CollisionWorld::QueryGroundHeight(v);
  // The no-hit marker must not reach callers as a height; on a miss their variable keeps its old
  // value.
  if (f == COrv7CollisionWorld::kNoHit) return false;
  *pHeight = f;
  return true;
}

// A unit named by a step (member 0xFFFF: the unit) counts as gone when destroyed or not appeared.
bool IsTargetGone(uint16_t uUnit, uint16_t uMember) {
  const COrv7Unit* p = COrv7UnitManager::GetInstance().GetUnit(uUnit);
  if (!p || (p->GetFlags() & COrv7Unit::kAppeared) == 0) return true;
  return !p->IsMemberAlive(uMember == kNoUnit ? COrv7Unit::kNone : uMember);
}

bool IsObjAlive(const COrv7ObjBase* p) {
  return p && p->HasState(COrv7ObjBase::kActive) && (p->m_life.m_uFlags & COrv7Unit::kDeadMask) == 0;
}

// The fixed engage step of direct mode: no target, engage distance 6000, no end condition.
struct SDirectStep {
  uint8_t kind = COrv7Unit_OrderBase::kEngage;
  uint8_t data[COrv7Unit_OrderBase::kEngageBytes] = {};
  MissionLeafView leaf{};
  MissionCommandView command{};
  // The views point at this object's own members, so a copy would still refer to the original. The
  // code uses the single static s_direct.
  SDirectStep() {
    const float fDistance = COrv7Unit_MainOrder::kDefaultEngageDistance;
    // OrderMembersEngage reads the distance at 260 and the target unit and member at 300 and 302;
    // 0xFF bytes there make both 0xFFFF, no target.
    std::memcpy(data + 260, &fDistance, sizeof fDistance);
    std::memset(data + 300, 0xFF, 4);
    leaf.pValue = data;
    command.pValue = &kind;
    command.apPayload[COrv7Unit_OrderBase::kEngage] = &leaf;
  }
};
const SDirectStep s_direct;

}  // namespace

// ---- order data look-ups ----

int32_t COrv7Unit_OrderBase::GetListCount() const {
  // Missing data counts as zero lists, which makes the other list look-ups fail without checks of
  // their own.
  if (!m_pData || !m_pData->pValue || !m_pData->pOrders || m_bounds.BytesAfter(m_pData->pValue) < 1) return 0;
  return m_pData->pValue[0];
}

int32_t COrv7Unit_OrderBase::GetStepCount(int32_t nList) const {
  if (nList < 0 || nList >= GetListCount()) return 0;
  const MissionOrderView& order = m_pData->pOrders[nList];
  if (!order.pValue || !order.pCommands || m_bounds.BytesAfter(order.pValue) < 1) return 0;
  return order.pValue[0];
}

const MissionCommandView* COrv7Unit_OrderBase::GetCommand(int32_t nList, int32_t nStep) const {
  if (nStep < 0 || nStep >= GetStepCount(nList)) return nullptr;
  const MissionCommandView* p = &m_pData->pOrders[nList].pCommands[nStep];
  return p->pValue && m_bounds.BytesAfter(p->pValue) >= 1 ? p : nullptr;
}

const MissionCommandView* COrv7Unit_OrderBase::GetEntry(int32_t nList, int32_t nStep) const {
  return GetCommand(nList, nStep);
}

// Callers take a negative result as no usable step, whether the step is missing or its kind is
// unknown.
int32_t COrv7Unit_OrderBase::GetStepKind(int32_t nList, int32_t nStep) const {
  const MissionCommandView* p = GetCommand(nList, nStep);
  if (!p || p->pValue[0] >= kKinds) return kNone;
  return p->pValue[0];
}

// Each caller passes the size of the record it is about to read, so the fixed offsets used on the
// result stay within the data.
const uint8_t* COrv7Unit_OrderBase::GetStepData(int32_t nList, int32_t nStep, size_t nNeed) const {
  const int32_t nKind = GetStepKind(nList, nStep);
  if (nKind < 0) return nullptr;
  const MissionLeafView* pLeaf = m_pData->pOrders[nList].pCommands[nStep].apPayload[nKind];
  if (!pLeaf || !pLeaf->pValue || m_bounds.BytesAfter(pLeaf->pValue) < nNeed) return nullptr;
  return pLeaf->pValue;
}

// Direct mode covers the list position without changing it: m_nList and m_nStep keep their values
// while the fixed engage step counts as current.
const MissionCommandView* COrv7Unit_OrderBase::GetCurrentEntry() const {
  if ((m_uFlags & kDirect) != 0) return GetDirectStep();
  return GetCommand(m_nList, m_nStep);
}

int32_t COrv7Unit_OrderBase::GetCurrentKind() const {
  if ((m_uFlags & kDirect) != 0) return GetDirectStep() ? kEngage : kNone;
  return GetStepKind(m_nList, m_nStep);
}

// Asking for a kind other than the current one gives null, so a record is not read with another
// kind's layout.
const uint8_t* COrv7Unit_OrderBase::GetCurrentData(int32_t nKind, size_t nNeed) const {
  if ((m_uFlags & kDirect) != 0)
    return GetDirectStep() && nKind == kEngage && nNeed <= kEngageBytes ? s_direct.data : nullptr;
  return GetStepKind(m_nList, m_nStep) == nKind ? GetStepData(m_nList, m_nStep, nNeed) : nullptr;
}

// The first list that opens with a matching appear step wins. A negative nKey matches on the
// trigger in byte 66 alone; otherwise byte 67 must equal the key and the record's first word must
// be zero.
int32_t COrv7Unit_OrderBase::FindAppearList(int32_t nTrigger, int32_t nKey) const {
  const int32_t n = GetListCount();
  for (int32_t i = 0; i < n; ++i) {
    if (GetStepKind(i, 0) != kAppear) continue;
    const uint8_t* p = GetStepData(i, 0, kAppearBytes);
    if (!p || p[66] != nTrigger) continue;
    if (nKey >= 0 && (p[67] != nKey || ReadU32(p) != 0)) continue;
    return i;
  }
  return kNone;
}

int32_t COrv7Unit_OrderBase::FindDestroyList(int32_t nTrigger) const {
  const int32_t n = GetListCount();
  for (int32_t i = 0; i < n; ++i) {
    if (GetStepKind(i, 0) != kDestroy) continue;
    const uint8_t* p = GetStepData(i, 0, kDestroyBytes);
    if (p && p[12] == nTrigger) return i;
  }
  return kNone;
}

// ---- order base ----

void COrv7Unit_OrderBase::Reset() {
  m_uFlags = 0;
  m_nList = kNone;
  m_nStep = kNoStep;
  m_counters.Clear();
  if (!m_pUnit) return;
  if (m_pUnit->IsLocallyControlled(false) && m_pUnit->IsEligible()) m_uFlags |= kSelfAppear;
  // On a machine without authority a unit of this kind only mirrors its orders: Advance refuses to
  // move the set unless processing is marked, and ApplyOrderUpdate places it instead.
  if ((m_pUnit->GetFlags() & COrv7Unit::kOnlineKind6) != 0 && !HasAuthorityHere()) m_uFlags |= kMirror;
}

void COrv7Unit_OrderBase::Step(float fDelta) {
  // Every chained Execute advances the set, so the walk ends within the list (and the call stack).
  const WalkScope scope(*this);
  // Execute returns true when the next step may run in the same call and false when the walk is
  // over for this frame. A mirrored set stops after one step because its Advance does nothing and
  // the same step would just run again.
  for (int32_t n = 0; n < kWalkLimit && SpendWalkStep() && Execute(fDelta); ++n)
    if ((m_uFlags & kMirror) != 0 && (m_uFlags & kMarkProcessing) == 0) break;
}

// The step changed: the hub's unit part hears the main order's new value.
void COrv7Unit_OrderBase::ReportOrderValue() {
  if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance())
    pHub->m_unit.OnUnitOrderValue(m_pUnit, GetOrderNumber(), GetOrderSetKind() == 1);
}

void COrv7Unit_OrderBase::Advance(int32_t nTarget) {
  if ((m_uFlags & kMirror) != 0 && (m_uFlags & kMarkProcessing) == 0) return;
  if (m_nStep < 0 || m_nList < 0) {
    OnListEnd();
    return;
  }
  int32_t nStep = nTarget == -1 ? m_nStep + 1 : nTarget;
  // A target of 255 or one past the last step ends the list: in a list of four steps, moving on
  // from step 3 gives 4 and so kNoStep.
  if (nStep < 0 || nStep >= GetStepCount(m_nList) || nStep == 255) nStep = kNoStep;
  m_nStep = nStep;
  ReportOrderValue();
  if (m_pUnit) m_pUnit->ClearMembersGroundFlag();
  // The path marks belong to the step being left; a leftover kPathEnd would finish the next path
  // step at once.
  m_uFlags &= ~(kPathStart | kPathEnd);
  if (m_nStep >= 0)
    OnStepStart();
  else
    OnListEnd();
}

// Tells which steps can be finished without time passing. A property step counts only when its
// condition already holds, since otherwise it has to wait.
bool COrv7Unit_OrderBase::CanRunInWalk() const {
  switch (GetCurrentKind()) {
    case kBranch:
    case kFlagSet: return true;
    case kProperty: return PropertyConditionHolds(GetCurrentData(kProperty, kPropertyBytes));
    default: return false;
  }
}

// With bStopAtFirst the set runs steps that need no time and halts at the first that does. Without
// it the walk goes to the list's end: moves and engages are passed over, but branches and flag
// sets still run, so flag changes further down are not lost.
void COrv7Unit_OrderBase::SkipSteps(bool bStopAtFirst) {
  const bool bMarked = !bStopAtFirst;
  const WalkScope scope(*this);
  // Processing lets a mirrored set walk its list; writing mission flags still takes authority or a
  // local unit.
  if (bMarked) SetProcessing(true, HasAuthorityHere());
  Advance(-1);
  // Bounded: a branch may jump back to itself.
  for (int32_t n = 0; n < kWalkLimit && SpendWalkStep() && GetCurrentEntry() && (m_uFlags & kDirect) == 0; ++n) {
    if (CanRunInWalk())
      Step(0.0f);
    else if (bStopAtFirst)
      break;
    else
      Advance(-1);
  }
  if (bMarked) SetProcessing(false, false);
}

void COrv7Unit_OrderBase::SetProcessing(bool bOn, bool bAuthority) {
  m_uFlags &= ~(kMarkProcessing | kMarkAuthority);
  if (bOn) m_uFlags |= kMarkProcessing | (bAuthority ? kMarkAuthority : 0u);
}

// False also covers the cases that cannot be judged: a unit neither local nor being processed, no
// current flags or an unknown id. Steps that wait on a flag then go on waiting. Compare 1 means at
// most and 2 at least, so a flag of 5 against 3 passes only with compare 2.
bool COrv7Unit_OrderBase::MissionFlagTest(int32_t nId, int32_t nValue, int32_t nCompare) const {
  const bool bLocal = m_pUnit && (m_pUnit->GetFlags() & COrv7Unit::kLocal) != 0;
  if (!bLocal && (m_uFlags & kMarkProcessing) == 0) return false;
  const COrv7MissionFlag* pFlags = COrv7MissionFlag::GetCurrent();
  const COrv7MissionFlag::Record* p = pFlags ? pFlags->GetRecord(nId) : nullptr;
  if (!p) return false;
  switch (nCompare) {
    case 0: return p->nValue == nValue;
    case 1: return p->nValue <= nValue;
    case 2: return p->nValue >= nValue;
    default: return false;
  }
}

void COrv7Unit_OrderBase::SetPosition(int32_t nList, int32_t nStep) {
  m_nList = nList;
  m_nStep = nStep;
  if (nList != kNone) OnStepStart();
}

// Takes over an order position for a unit mirrored on this machine. It accepts a real step, the
// idle pair, or the end of an existing list, and ignores the rest, as well as any update while the
// set has no current step. The position is written directly because Advance would refuse a
// mirrored set.
void COrv7Unit_OrderBase::ApplyOrderUpdate(int32_t nList, int32_t nStep) {
  if (!m_pUnit || (m_pUnit->GetFlags() & COrv7Unit::kOnlineKind6) == 0 || HasAuthorityHere()) return;
  if (!GetCurrentEntry()) return;
  const bool bStep = nList >= 0 && GetEntry(nList, nStep) != nullptr;
  if (!bStep && !(nList == kNone && nStep == kNoStep) && !(nList >= 0 && nList < GetListCount() && nStep == kNoStep))
    return;
  m_nList = nList;
  m_nStep = nStep;
  ReportOrderValue();
  m_pUnit->ClearMembersGroundFlag();
  if (bStep) OnStepStart();
}

bool COrv7Unit_OrderBase::Branch(const uint8_t* p) {
  if (!p) return false;
  bool bJump = false;
  switch (p[4]) {
    case 0: {
      // The counter lives while the loop runs and is removed when the loop is left, so the jump is
      // taken as often as the limit says; with no free counter the loop is not run.
      int32_t* pCount = m_counters.Find(m_nStep);
      int32_t nCount = 1;
      if (pCount)
        nCount = ++*pCount;
      else if (!m_counters.Insert(m_nStep, 1))
        break;
      // With a limit of 2 the first two arrivals count 1 and 2 and jump back; the third counts 3,
      // drops the counter and goes on. Steps ahead of the branch thus run three times.
      bJump = nCount <= p[5];
      if (!bJump) m_counters.Erase(m_nStep);
      break;
    }
    // Jumps while the test fails and runs on once it holds. As a test that cannot be judged also
    // fails, the jump is taken then too.
    case 1: bJump = !MissionFlagTest(ReadU16(p), ReadS16(p + 2), p[8]); break;
    case 2: bJump = true; break;
    case 3: bJump = (m_uFlags & kEventReference) == 0; break;
    case 4: bJump = (m_uFlags & kEventReference) != 0; break;
    case 5: bJump = (m_uFlags & kOwnEscape) == 0; break;
    case 6:
      bJump = IsOnlineCoop() ? (m_uFlags & kOwnEscape) != 0 : (m_uFlags & (kPlayerDfm | kDfmEnded)) != 0;
      break;
    case 7: bJump = (m_uFlags & kAnyEscape) == 0; break;
    default: break;
  }
  // A jump target of 255 ends the list, by the rule in Advance.
  Advance(bJump ? p[7] : -1);
  // Returning false ends this frame's walk in Step, so a branch that jumps to itself does not spin
  // there.
  return false;
}

bool COrv7Unit_OrderBase::FlagSet(const uint8_t* p) {
  if (!p) return false;
  const bool bLocal = m_pUnit && (m_pUnit->GetFlags() & COrv7Unit::kLocal) != 0;
  // Where the unit is neither local nor processed with authority, the step is passed without
  // touching the flag, and the list still moves on.
  if (bLocal || (m_uFlags & kMarkAuthority) != 0)
    if (COrv7MissionFlag* pFlags = COrv7MissionFlag::GetCurrent()) pFlags->ApplyOperation(ReadU16(p), ReadS16(p + 2), p[4]);
  Advance(-1);
  return true;
}

bool COrv7Unit_OrderBase::PropertyConditionHolds(const uint8_t* p) const {
  if (!p) return false;
  const uint16_t uId = ReadU16(p + 22);
  // Id 0xFFFF means the step has no condition and passes at once.
  return uId == kNoUnit || MissionFlagTest(uId, ReadS16(p + 24), p[26]);
}

bool COrv7Unit_OrderBase::WaitCondition(const uint8_t* p) {
  if (!PropertyConditionHolds(p)) return false;
  Advance(-1);
  return true;
}

void COrv7Unit_OrderBase::ApplyProperty(const uint8_t* p) {
  if (!p || !m_pUnit) return;
  const uint32_t uProperty = ReadU32(p + 16);
  // Only the low 20 bits are passed on, and 0x20 is removed from them, so a property step cannot
  // set it: 0x123 arrives as 0x103.
  m_pUnit->SetActionFlags(uProperty & 0xFFFFFu & ~0x20u, static_cast<float>(ReadU16(p + 20)));
  // Flag 0x100 asks the player to keep the unit's first member in view: the mission's focus event
  // with the step's time, value, kind, two options and its reference as the focus id.
  if ((uProperty & 0x100u) == 0) return;
  COrv7ObjBase* pFirst = m_pUnit->GetMemberObj(0);
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  if (pFirst && pHub)
    pHub->StartFocus(pFirst, ReadF32(p + 4), ReadF32(p + 12), p[27], (p[28] & 0x1u) != 0, (p[28] & 0x2u) != 0,
                     ReadU32(p));
}

// ---- property order ----

void COrv7Unit_PropertyOrder::StartList(int32_t nList) {
  m_counters.Clear();
  // 255 is what an appear step passes when it names no property list. The action flags and speed
  // left by the earlier list are cleared with it.
  if (nList == 255) {
    m_nList = kNone;
    m_nStep = kNoStep;
    if (m_pUnit) m_pUnit->SetActionFlags(0, 0.0f);
    return;
  }
  m_nList = nList;
  // Step 0 only opens the list; Advance enters it at step 1.
  m_nStep = 0;
  Advance(-1);
}

// Property lists know two kinds of step, and on any other the set stays where it is. The property
// itself is applied once, in OnStepStart; this method just waits for its condition.
bool COrv7Unit_PropertyOrder::Execute(float /*fDelta*/) {
  switch (GetCurrentKind()) {
    case kBranch: return Branch(GetCurrentData(kBranch, kBranchBytes));
    case kProperty: return WaitCondition(GetCurrentData(kProperty, kPropertyBytes));
    default: return false;
  }
}

void COrv7Unit_PropertyOrder::OnStepStart() {
  if (GetCurrentKind() == kProperty) ApplyProperty(GetCurrentData(kProperty, kPropertyBytes));
}

// ---- main order ----

COrv7Unit_MainOrder::COrv7Unit_MainOrder() {
  // Execute refuses a call once kCallDepth entries are stored, so this one reservation covers the
  // stack's growth.
  m_callStack.reserve(kCallDepth);
  m_stepTimer.StartCountUp(0);
}

const MissionCommandView* COrv7Unit_MainOrder::GetDirectStep() const { return &s_direct.command; }

void COrv7Unit_MainOrder::Reset() {
  COrv7Unit_OrderBase::Reset();
  m_fEngageDistance = kDefaultEngageDistance;
  m_fMoveSpeed = 0.0f;
  m_fStartHeight = 0.0f;
  m_nRespawnCounter = 0;
  m_nRespawnList = kNone;
  m_fRespawnDelay = 0.0f;
  m_stepTimer.StartCountUp(0);
  m_callStack.clear();
  m_target = COrv7ObjHandle();
}

// Step 0 decides what starting the list means: appear, destroy, exit or sub-list. The steps after
// it are the orders proper. A list that opens with another kind just leaves the set at step 0.
void COrv7Unit_MainOrder::StartList(int32_t nList) {
  m_nList = nList;
  m_nStep = 0;
  m_counters.Clear();
  m_fEngageDistance = kDefaultEngageDistance;
  const int32_t nKind = GetStepKind(nList, 0);
  if (nKind < 0 || !m_pUnit) return;
  const WalkScope scope(*this);
  // A sub-list keeps the stack so that its end can return to the caller; any other list replaces
  // what was running, pending returns included.
  if (nKind != kSubList) m_callStack.clear();
  // While kDirect is set the look-ups show the fixed engage step and would hide the new list, so
  // the bit is lifted for the opening and put back afterwards.
  const uint32_t uDirect = m_uFlags & kDirect;
  m_uFlags &= ~kDirect;
  ++m_nStartDepth;
  switch (nKind) {
    case kAppear: {
      const uint8_t* p = GetStepData(nList, 0, kAppearBytes);
      if (!p) break;
      const uint8_t uOptions = p[69];
      // A unit that is already out is not placed again unless option 0x8 asks for it.
      if ((m_pUnit->GetFlags() & COrv7Unit::kAppeared) == 0 || (uOptions & 0x8u) != 0) AppearAt(p);
      // The first start of a respawn list loads the counter and each restart of the same list
      // takes one off. With 3 in the record it reads 3, 2, 1 and 0 over four appearances, after
      // which CanRespawn refuses. Option 0x4 sets 255 and skips the countdown, so respawns do not
      // run out.
      if (p[66] == 1 && (uOptions & 0x2u) != 0) {
        if (nList != m_nRespawnList) {
          m_nRespawnList = nList;
          m_nRespawnCounter = (uOptions & 0x4u) != 0 ? 255 : ReadU16(p + 60);
        } else if ((uOptions & 0x4u) == 0) {
          --m_nRespawnCounter;
        }
        m_fRespawnDelay = ReadF32(p + 44);
      } else {
        m_nRespawnCounter = 0;
        m_nRespawnList = kNone;
        m_fRespawnDelay = 0.0f;
      }
      m_pUnit->m_propertyOrder.StartList((uOptions & 0x20u) != 0 ? p[72] : 255);
      Advance(-1);
      // Steps that need no time are run right here, so flags they set are in place before the
      // unit's first frame; the walk stops at the first step that has to wait.
      for (int32_t n = 0; n < kWalkLimit && SpendWalkStep() && GetCurrentEntry() && CanRunInWalk(); ++n) Step(0.0f);
      break;
    }
    case kDestroy: {
      const uint8_t* p = GetStepData(nList, 0, kDestroyBytes);
      if (!p) break;
      if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->m_unit.OnUnitOrderBegin(m_pUnit, nList);
      // The members are destroyed first and the rest of the list is walked afterwards, both
      // between the begin and end reports to the mission event hub.
      Destroy(p);
      SkipSteps();
      if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->m_unit.OnUnitOrderEnd(m_pUnit, nList);
      break;
    }
    case kExit: SkipSteps(); break;
    case kSubList: Advance(-1); break;
    default: break;
  }
  --m_nStartDepth;
  m_uFlags |= uDirect;
}

void COrv7Unit_MainOrder::OnStepStart() {
  if (!GetCurrentEntry() || !m_pUnit) return;
  // Time limits and the type 8 descent are measured from the start of the step, so every new step
  // restarts the timer.
  m_stepTimer.StartCountUp(1);
  switch (GetCurrentKind()) {
    case kMove: {
      const uint8_t* p = GetCurrentData(kMove, kMoveBytes);
      if (!p) break;
      // A unit with a carrier is moved by the carrier, so its own move steps are passed over.
      if (m_pUnit->HasCarrier())
        Advance(-1);
      else
        OrderMembersMove(p);
      break;
    }
    case kEngage:
      if (const uint8_t* p = GetCurrentData(kEngage, kEngageBytes)) OrderMembersEngage(p);
      break;
    case kProperty: ApplyProperty(GetCurrentData(kProperty, kPropertyBytes)); break;
    default: break;
  }
}

bool COrv7Unit_MainOrder::Execute(float fDelta) {
  m_stepTimer.Update(fDelta);
  switch (GetCurrentKind()) {
    case kMove: {
      const uint8_t* p = GetCurrentData(kMove, kMoveBytes);
      if (p && MoveStep(p, fDelta)) Advance(-1);
      // Advance has already called OnStepStart for the new step; false leaves its first Execute to
      // the next frame.
      return false;
    }
    case kEngage: {
      const uint8_t* p = GetCurrentData(kEngage, kEngageBytes);
      if (p && EngageEnded(p)) Advance(-1);
      return false;
    }
    case kBranch: return Branch(GetCurrentData(kBranch, kBranchBytes));
    case kFlagSet: return FlagSet(GetCurrentData(kFlagSet, kFlagSetBytes));
    case kProperty: return WaitCondition(GetCurrentData(kProperty, kPropertyBytes));
    case kDamage: {
      const uint8_t* p = GetCurrentData(kDamage, kDamageBytes);
      if (!p) return false;
      DamageMembers(p);
      Advance(-1);
      return true;
    }
    case kCall: {
      const uint8_t* p = GetCurrentData(kCall, kCallBytes);
      // A list started from a list that is itself starting clears the stack, so the nesting
      // is bounded on its own.
      if (!p || static_cast<int32_t>(m_callStack.size()) >= kCallDepth || m_nStartDepth >= kCallDepth) return false;
      // The call step itself is saved, and OnListEnd steps past it on return. The counters are
      // saved because StartList clears them. The push has to come before StartList, since a
      // sub-list with nothing after its opening step ends, and pops this entry, inside that call.
      SOrderInfo info;
      info.nList = m_nList;
      info.nStep = m_nStep;
      info.counters = m_counters;
      m_callStack.push_back(info);
      StartList(p[0]);
      return false;
    }
    case kFlagJump: {
      const uint8_t* p = GetCurrentData(kFlagJump, kFlagJumpBytes);
      const COrv7MissionFlag* pFlags = COrv7MissionFlag::GetCurrent();
      const COrv7MissionFlag::Record* pFlag = p && pFlags ? pFlags->GetRecord(ReadU16(p)) : nullptr;
      if (!pFlag) return false;
      const int32_t v = pFlag->nValue;
      // Flag values 0 to 7 pick a target from bytes 2 to 9; an entry of 255 or any other value
      // falls back to byte 9. Value 3 reads byte 5, and value 12 goes to the target in byte 9.
      const int32_t nTarget = v >= 0 && v <= 7 && p[2 + v] != 255 ? p[2 + v] : p[9];
      Advance(nTarget);
      return false;
    }
    default: return false;
  }
}

void COrv7Unit_MainOrder::OnListEnd() {
  if (m_callStack.empty()) {
    m_nList = kNone;
    m_nStep = kNoStep;
    m_counters.Clear();
    return;
  }
  const SOrderInfo info = m_callStack.back();
  m_callStack.pop_back();
  m_nList = info.nList;
  m_nStep = info.nStep;
  m_counters = info.counters;
  Advance(-1);
}

void COrv7Unit_MainOrder::OnMissionEnd() {
  // A unit told to stay put (speed 0) or moving by type 5 keeps its step. Any other unit goes into
  // direct mode, and that lasts until the set is reset.
  if (GetCurrentKind() == kMove) {
    const uint8_t* p = GetCurrentData(kMove, kMoveBytes);
    if (p && (ReadF32(p + 548) == 0.0f || p[617] == 5)) return;
  }
  m_uFlags |= kDirect;
  OrderMembersEngage(s_direct.data);
}

int32_t COrv7Unit_MainOrder::FindExitList() const {
  const int32_t n = GetListCount();
  for (int32_t i = 0; i < n; ++i)
    if (GetStepKind(i, 0) == kExit) return i;
  return kNone;
}

bool COrv7Unit_MainOrder::CanRespawn() const { return m_nRespawnCounter > 0 && FindAppearList(1, -1) >= 0; }

bool COrv7Unit_MainOrder::CheckAutoAppear() {
  if (m_uFlags < kSelfAppear || !m_pUnit || (m_pUnit->GetFlags() & COrv7Unit::kSpecial) != 0) return false;
  const int32_t n = GetListCount();
  for (int32_t i = 0; i < n; ++i) {
    if (GetStepKind(i, 0) != kAppear) continue;
    const uint8_t* p = GetStepData(i, 0, kAppearBytes);
    if (!p) continue;
    bool bHolds = false;
    if (p[66] == 1) {
      // Trigger 1 waits for a mission flag; the first list whose test holds is started and later
      // ones are not looked at.
      bHolds = MissionFlagTest(ReadU16(p + 58), ReadS16(p + 56), p[70]);
    } else if (p[66] == 0) {
      // The flight mission control reports no reached phase yet.
      bHolds = false;
    }
    if (!bHolds) continue;
    // A carried unit must not come in before its carrier: option 0x1 of the look-up needs the
    // carrier appeared and the named member active. Until then the whole check fails and a later
    // call tries again.
    if (m_pUnit->HasCarrier() &&
        !COrv7UnitManager::GetInstance().GetLocator(m_pUnit->RecordU16(76), m_pUnit->RecordU16(78), 0x1u, true))
      return false;
    StartList(i);
    return true;
  }
  return false;
}

// Starts the first destroy list with trigger 1 whose flag test holds. StartList drops whatever was
// running, along with its call stack.
bool COrv7Unit_MainOrder::CheckEndCondition() {
  const int32_t n = GetListCount();
  for (int32_t i = 0; i < n; ++i) {
    if (GetStepKind(i, 0) != kDestroy) continue;
    const uint8_t* p = GetStepData(i, 0, kDestroyBytes);
    if (!p || p[12] != 1 || !MissionFlagTest(ReadU16(p + 10), ReadS16(p + 8), p[16])) continue;
    StartList(i);
    return true;
  }
  return false;
}

bool COrv7Unit_MainOrder::ComputeAppearPosition(int32_t nList, zylib::Vector4* pPosition,
                                                zylib::EulerAngles* pEuler) const {
  const uint8_t* p = GetStepKind(nList, 0) == kAppear ? GetStepData(nList, 0, kAppearBytes) : nullptr;
  return p && ComputeAppear(p, pPosition, pEuler);
}

// Works out where a unit comes in; the outputs are written only on success. Kind 1 adds the step's
// offset to a reference along the world axes, kind 2 places the unit along the reference's forward
// direction, and other kinds take the position as given. A distance of 500 with kind 2 and no turn
// puts the unit 500 ahead of the reference.
bool COrv7Unit_MainOrder::ComputeAppear(const uint8_t* p, zylib::Vector4* pPosition, zylib::EulerAngles* pEuler) const {
  const zylib::Vector4 step = {ReadF32(p + 4), ReadF32(p + 8), ReadF32(p + 12), 1.0f};
  zylib::Vector4 v = step;
  zylib::EulerAngles e = {ReadF32(p + 36), ReadF32(p + 40), 0.0f};
  const uint8_t uKind = p[68];
  const uint8_t uOptions = p[69];
  if (uKind == 1 || uKind == 2) {
    const zylib::CZyLocator* pRef =
        COrv7UnitManager::GetInstance().GetLocator(ReadU16(p + 62), ReadU16(p + 64), 0x1u, false);
    // Without an appeared, active reference there is no place to appear, so AppearAt does nothing.
    if (!pRef) return false;
    const zylib::Vector4& base = pRef->m_vPosition;
    if (uKind == 1) {
      v = {base.x + step.x, base.y + step.y, base.z + step.z, 1.0f};
    } else {
      zylib::Vector4 forward = pRef->m_mtxRotation.row[2];
      forward.w = 0.0f;
      forward.Normalize3();
      const zylib::Vector4& up = pRef->m_mtxRotation.row[1];
      const float fTurn = ReadF32(p + 28);
      if (fTurn != 0.0f) {
        zylib::Matrix34 turn;
        turn.SetAxisAngle({up.x, up.y, up.z, fTurn});
        forward = turn.RotateVector(forward);
      }
      const float fForward = ReadF32(p + 32);
      v = {base.x + forward.x * fForward, base.y + forward.y * fForward, base.z + forward.z * fForward, 1.0f};
      // With ground placement the height offset is applied to the ground below, so it must not
      // also shift the point along the reference's up axis.
      if ((uOptions & 0x1u) == 0) {
        v.x += up.x * step.y;
        v.y += up.y * step.y;
        v.z += up.z * step.y;
      }
      // A half turn on the reference's rotation makes the unit face the opposite way, so one
      // placed straight ahead comes head-on. The turn at offset 28 moves only the position and is
      // not part of this heading.
      zylib::Matrix34 half;
      half.SetRotationY(kPi);
      zylib::Matrix34 back;
      back.Multiply(pRef->m_mtxRotation, half);
      zylib::MatrixToEulerAngles(&e, back);
    }
  }
  float fGround = 0.0f;
  // Here step.y is a height above ground: ground at 120 and an offset of 30 give 150. Without
  // ground the computed position stands.
  if ((uOptions & 0x1u) != 0 && FindGround(v, &fGround)) v.y = fGround + step.y;
  *pPosition = v;
  *pEuler = e;
  return true;
}

void COrv7Unit_MainOrder::AppearAt(const uint8_t* p) {
  zylib::Vector4 v;
  zylib::EulerAngles e;
  if (m_pUnit && ComputeAppear(p, &v, &e)) m_pUnit->Appear(v, e);
}

void COrv7Unit_MainOrder::Destroy(const uint8_t* p) {
  // Mode 0 destroys the members and leaves the unit appeared, mode 1 also makes the unit
  // disappear, and higher modes do nothing.
  if (!m_pUnit || p[14] > 1) return;
  const bool bOption = (p[15] & 0x1u) != 0;
  uint32_t uFlags;
  if (p[14] == 0)
    uFlags = bOption ? 0x82808u : 0x2008u;
  else
    uFlags = bOption ? 0x82804u : 0x2u;
  // Bit 0x10 of an earlier destruction is kept; the other bits are replaced.
  m_pUnit->m_uDestruction = uFlags | (m_pUnit->m_uDestruction & 0x10u);
  for (int32_t i = 0; i < m_pUnit->GetMemberCount(); ++i)
    if (COrv7ObjBase* pObj = m_pUnit->GetMemberObj(i)) pObj->Destroy(m_pUnit->m_uDestruction, 0.0f);
  if (p[14] == 1) m_pUnit->Disappear();
}

// Feeds Destroy a record with mode 1 and the option clear, so the unit leaves just as it would by
// a mission step of that form.
void COrv7Unit_MainOrder::RemoveByDefault() {
  uint8_t record[kDestroyBytes] = {};
  record[12] = 2;
  record[14] = 1;
  Destroy(record);
}

void COrv7Unit_MainOrder::SetPositionFromSync(int32_t nList, int32_t nStep, bool bAppearNow) {
  if (nList == kNone) {
    if (!bAppearNow) {
      m_nList = kNone;
      m_nStep = kNoStep;
      return;
    }
    // With no list given but the unit due to appear, the first appear list is used whatever its
    // trigger.
    const int32_t n = GetListCount();
    for (int32_t i = 0; i < n; ++i) {
      if (GetStepKind(i, 0) != kAppear) continue;
      StartList(i);
      return;
    }
    return;
  }
  // StartList runs for its effects, such as appearing and the respawn count, and leaves the set at
  // a position of its own. The given position then replaces it, and OnStepStart issues the orders
  // of the step the unit is really on.
  StartList(nList);
  m_nList = nList;
  m_nStep = nStep;
  OnStepStart();
}

// Tests the same marks as branch type 6, for the opposite result: the unit's own escape in online
// co-op, the player's dogfight marks elsewhere.
bool COrv7Unit_MainOrder::ConditionBitsClear() const {
  return IsOnlineCoop() ? (m_uFlags & kOwnEscape) == 0 : (m_uFlags & (kPlayerDfm | kDfmEnded)) == 0;
}

void COrv7Unit_MainOrder::DamageMembers(const uint8_t* p) {
  // Each member takes the full amount; it is not shared out. A value of 40 costs a unit of three
  // members 40 each.
  const float fAmount = ReadF32(p);
  for (int32_t i = 0; i < m_pUnit->GetMemberCount(); ++i) {
    COrv7ObjBase* pObj = m_pUnit->GetMemberObj(i);
    if (!pObj) continue;
    SArmsImpactData impact;
    impact.Clear();
    impact.uKind = 1002;
    impact.fDamage = fAmount;
    pObj->OnDamage(&impact, 0);
  }
}

void COrv7Unit_MainOrder::OrderMembersMove(const uint8_t* p) {
  uint32_t uBits = 0;
  const uint8_t uType = p[617];
  const uint32_t uOptions = ReadU32(p + 600);
  switch (uType) {
    case 1: uBits = 0x7u; break;
    case 2:
    case 13: uBits = 0x4u; break;
    case 3: uBits = 0x3u; break;
    case 4: uBits = 0x2u; break;
    case 5:
    case 6:
    case 8: uBits = 0x8u; break;
    case 7: uBits = 0x8u | ((uOptions & 0x10u) != 0 ? 0x4u : 0u); break;
    case 11: uBits = 0x24u; break;
    default: break;
  }
  // Type 8 is a drop: MoveStep works out the height from this starting value, so it has to be
  // stored when the step begins, and the unit is pointed straight down.
  if (uType == 8) {
    m_fStartHeight = m_pUnit->m_next.m_vPosition.y;
    zylib::EulerAngles e;
    zylib::DirectionToEuler(&e, {0.0f, -1.0f, 0.0f, 0.0f});
    m_pUnit->SetNextRotation(e);
  } else if (uType == 12) {
    m_pUnit->SetNextPosition({ReadF32(p + 520), ReadF32(p + 524), ReadF32(p + 528), 1.0f});
  }
  m_fEngageDistance = ReadF32(p + 552);
  if ((uOptions & 0x10u) != 0) uBits |= 0x24u;
  if ((uOptions & 0x100u) != 0) uBits |= 0x10u;
  const bool bRules = IsDifficultyUnitRules();
  // Taking bit 0x4 away first also keeps out the extra bits below, which are added only alongside
  // it.
  if (bRules) {
    uBits &= ~0x24u;
  } else if ((uBits & 0x4u) != 0) {
    if ((uOptions & 0x400u) != 0) uBits |= 0x40u;
    if ((uOptions & 0x200u) != 0) uBits |= 0x80u;
    if ((uOptions & 0x80000u) != 0) uBits |= 0x100u;
  }
  const COrv7ObjBase* pNearest = nullptr;
  // The nearest aircraft is picked once for the whole unit, measured from the unit's position. The
  // stored handle lets MoveStep notice that it is gone and call this method again for a new
  // choice.
  if (p[616] == 1 && ReadU16(p + 608) == kNearest && ReadU16(p + 610) == kNearest) {
    if (COrv7ObjManager* pManager = CurrentObjManager())
      pNearest = pManager->FindNearestMember(m_pUnit->m_current.m_vPosition, nullptr);
    m_target.Set(pNearest);
  }
  // Members get a target only if bit 0x4 is still set and one is named or found. In the other
  // cases the target is cleared, so none lingers from an earlier step.
  const uint16_t uTarget = ReadU16(p + 612);
  const uint16_t uTargetMember = ReadU16(p + 614);
  for (int32_t i = 0; i < m_pUnit->GetMemberCount(); ++i) {
    COrv7ObjBase* pObj = m_pUnit->GetMemberObj(i);
    if (!pObj) continue;
    if (pObj->m_pFlight) {
      pObj->m_pFlight->m_uOrderFlags = uBits;
      pObj->m_pFlight->m_fEngageDistance = m_fEngageDistance;
      if ((uBits & 0x40u) != 0) pObj->m_pFlight->m_nOrderValue = p[618];
    }
    if (bRules || (uBits & 0x4u) == 0 || uTarget == kNoUnit)
      pObj->ClearTarget();
    else if (uTarget == kNearest && uTargetMember == kNearest)
      pNearest ? (void)pObj->SetTargetByUnit(pNearest->m_nUnitId, pNearest->m_nMemberIndex) : pObj->ClearTarget();
    else
      pObj->SetTargetByUnit(uTarget, uTargetMember);
  }
}

// Engage counterpart of OrderMembersMove with its own record layout. OnMissionEnd also calls it
// with the direct step, whose type 0 sets no bits and whose target 0xFFFF leaves every member
// without one.
void COrv7Unit_MainOrder::OrderMembersEngage(const uint8_t* p) {
  uint32_t uBits = 0;
  switch (p[304]) {
    case 1:
    case 5: uBits = 0x7u; break;
    case 2:
    case 7: uBits = 0x4u; break;
    case 3:
    case 4: uBits = 0x3u; break;
    case 6: uBits = 0x24u; break;
    default: break;
  }
  m_fEngageDistance = ReadF32(p + 260);
  const uint32_t uOptions = ReadU32(p + 292);
  const bool bRules = IsDifficultyUnitRules();
  if (bRules) {
    uBits &= ~0x4u;
  } else if ((uBits & 0x4u) != 0) {
    if ((uOptions & 0x10u) != 0) uBits |= 0x80u;
    if ((uOptions & 0x20u) != 0) uBits |= 0x40u;
    if ((uOptions & 0x400u) != 0) uBits |= 0x100u;
  }
  const uint16_t uTarget = ReadU16(p + 300);
  for (int32_t i = 0; i < m_pUnit->GetMemberCount(); ++i) {
    COrv7ObjBase* pObj = m_pUnit->GetMemberObj(i);
    if (!pObj) continue;
    if (pObj->m_pFlight) {
      pObj->m_pFlight->m_uOrderFlags = uBits;
      pObj->m_pFlight->m_fEngageDistance = m_fEngageDistance;
      if ((uBits & 0x40u) != 0) pObj->m_pFlight->m_nOrderValue = p[305];
    }
    if ((uBits & 0x4u) != 0 && uTarget != kNoUnit)
      pObj->SetTargetByUnit(uTarget, ReadU16(p + 302));
    else
      pObj->ClearTarget();
  }
}

// The conditions are alternatives, and the first that holds ends the step. The direct step has no
// option bits and type 0, so none of them applies to it.
bool COrv7Unit_MainOrder::EngageEnded(const uint8_t* p) const {
  const uint32_t o = ReadU32(p + 292);
  const uint8_t uType = p[304];
  const uint16_t uTarget = ReadU16(p + 300);
  if ((o & 0x2u) != 0 && m_stepTimer.GetTime() >= ReadF32(p + 256)) return true;
  if ((o & 0x4u) != 0 && MissionFlagTest(ReadU16(p + 298), ReadS16(p + 296), p[306])) return true;
  // Losing the target ends the step without any option bit, but only for the types listed here.
  if (uTarget != kNoUnit && (uType == 1 || uType == 2 || uType == 7) && IsTargetGone(uTarget, ReadU16(p + 302)))
    return true;
  if ((o & 0x80u) != 0 && (m_uFlags & kOwnEscape) != 0) return true;
  if ((o & 0x800u) != 0 && ConditionBitsClear()) return true;
  if ((o & 0x40u) != 0 && (m_uFlags & kPathEnd) != 0) return true;
  if ((o & 0x100u) != 0 && (m_uFlags & kEventReference) != 0) return true;
  if ((o & 0x200u) != 0 && (m_uFlags & kEventReference) == 0) return true;
  if ((o & 0x2000u) != 0 && (m_uFlags & kAnyEscape) != 0) return true;
  return false;
}

// Moves the unit for one frame and returns true once the step is done. End conditions come first,
// then the types with a motion of their own, and the rest share the flight to a point at the end.
bool COrv7Unit_MainOrder::MoveStep(const uint8_t* p, float fDelta) {
  const uint32_t o = ReadU32(p + 600);
  const uint8_t uType = p[617];
  const uint8_t uKind = p[616];
  const uint16_t uTarget = ReadU16(p + 612);
  // 1. A nearest-aircraft target that is gone is picked again while any aircraft lives.
  if (m_target.m_nId >= 0 && !IsObjAlive(m_target.Get())) {
    const COrv7ObjManager* pManager = CurrentObjManager();
    // While no aircraft lives the step just waits, and the end conditions below, the time limit
    // included, are not tested.
    if (!pManager || !IsObjAlive(pManager->FindNearestMember(m_pUnit->m_current.m_vPosition, nullptr))) return false;
    OrderMembersMove(p);
  }
  // 2. End conditions.
  if ((o & 0x2u) != 0 && m_stepTimer.GetTime() >= ReadF32(p + 512)) return true;
  if ((o & 0x4u) != 0 && MissionFlagTest(ReadU16(p + 604), ReadS16(p + 606), p[619])) return true;
  if (uTarget != kNoUnit && (uType == 1 || uType == 2 || uType == 13) && IsTargetGone(uTarget, ReadU16(p + 614)))
    return true;
  if ((o & 0x1000u) != 0 && (m_uFlags & kOwnEscape) != 0) return true;
  if ((o & 0x40000u) != 0 && ConditionBitsClear()) return true;
  if (uKind == 2 && (m_uFlags & kPathEnd) != 0) return true;
  if ((o & 0x2000u) != 0 && (m_uFlags & kEventReference) != 0) return true;
  if ((o & 0x4000u) != 0 && (m_uFlags & kEventReference) == 0) return true;
  if ((o & 0x400000u) != 0 && (m_uFlags & kAnyEscape) != 0) return true;
  // A path step is not steered here; it ends through kPathEnd or one of the conditions above.
  if (uKind == 2) return false;

  zylib::CZyLocator& next = m_pUnit->m_next;
  zylib::Vector4& pos = next.m_vPosition;
  const float fArrival = ReadF32(p + 516);
  const float fSpeed = ReadF32(p + 548) * kKmh;
  const bool bSurface = m_pUnit->RecordByte(86) != 0;
  switch (uType) {
    case 5: {
      const zylib::Vector4 to = {ReadF32(p + 520) - pos.x, 0.0f, ReadF32(p + 528) - pos.z, 0.0f};
      const float fDistance = to.Length3();
      const zylib::Vector4& right = next.m_mtxRotation.row[0];
      const zylib::Vector4& fwd = next.m_mtxRotation.row[2];
      // Signed heading error: a point directly to the right gives plus a quarter turn, one to the
      // left minus. The turn is limited by rate and time, so a rate of 0.5 over 0.02 seconds
      // allows at most 0.01 radians.
      const float fError = std::atan2(to.Dot3(right), to.Dot3(fwd));
      const float fMaxTurn = ReadF32(p + 532) * fDelta;
      next.RotateY(std::clamp(fError, -fMaxTurn, fMaxTurn));
      float fStep = fSpeed * fDelta;
      // The step is cut to the remaining distance only when the unit faces the point within five
      // degrees; otherwise the point is not straight ahead and the full step is driven while
      // turning.
      if (fDistance < fStep && std::fabs(fError) < kFiveDegrees) fStep = fDistance;
      const zylib::Vector4& f = next.m_mtxRotation.row[2];
      pos.x += f.x * fStep;
      pos.z += f.z * fStep;
      // Members carry no fixed height yet: the unit keeps 2 above the ground it finds.
      float fGround = 0.0f;
      if (FindGround(pos, &fGround)) pos.y = fGround + 2.0f;
      // fDistance was taken before the move, so the step is subtracted: 30 away with a step of 2
      // ends at an arrival radius of 28.
      return fArrival >= fDistance - fStep;
    }
    case 8: {
      const float t = m_stepTimer.GetTime();
      // The height is worked out from the start instead of being summed up, so frame length does
      // not affect it. From 1000 with speed 50 and acceleration 10, two seconds give 1000 - (50 +
      // 10) * 2 = 880. The starting speed is the one a type 6 step last reached, or 0 after a
      // reset.
      const float fHeight = m_fStartHeight - (m_fMoveSpeed + ReadF32(p + 540) * 0.5f * t) * t;
      float fGround = 0.0f;
      // Where no ground is found, height 0 ends the drop.
      if (!FindGround(pos, &fGround)) fGround = 0.0f;
      pos.y = fHeight;
      return fGround >= fHeight;
    }
    // Flies on while turning at a steady rate. There is no arrival, so only the end conditions
    // finish it.
    case 9: {
      const zylib::Vector4& f = next.m_mtxRotation.row[2];
      const float fStep = fSpeed * fDelta;
      pos.x += f.x * fStep;
      pos.y += f.y * fStep;
      pos.z += f.z * fStep;
      next.RotateY(ReadF32(p + 536) * fDelta);
      return false;
    }
    case 10: return false;
    // OrderMembersMove has already put the unit on the step's position, which serves as a meeting
    // point: the first living member within the arrival distance completes the step.
    case 12: {
      for (int32_t i = 0; i < m_pUnit->GetMemberCount(); ++i) {
        const COrv7ObjBase* pObj = m_pUnit->GetMemberObj(i);
        if (!IsObjAlive(pObj)) continue;
        const zylib::Vector4& m = pObj->m_current.m_vPosition;
        const zylib::Vector4 d = {m.x - pos.x, m.y - pos.y, m.z - pos.z, 0.0f};
        if (d.Length3() <= fArrival) return true;
      }
      return false;
    }
    default: break;
  }
  if (uType >= 14 || fSpeed == 0.0f) return false;

  // Other types fly to the step's position or a reference's.
  zylib::Vector4 target = {ReadF32(p + 520), ReadF32(p + 524), ReadF32(p + 528), 1.0f};
  if (uKind == 1) {
    const uint16_t uRef = ReadU16(p + 608);
    const uint16_t uRefMember = ReadU16(p + 610);
    const zylib::CZyLocator* pRef = nullptr;
    if (uRef == kNearest && uRefMember == kNearest) {
      const COrv7ObjBase* pObj = m_target.Get();
      if (IsObjAlive(pObj)) pRef = &pObj->m_current;
    } else if ((o & 0x20000u) != 0) {
      // The local player's current target while the player's dogfight engages or chases.
      COrv7ObjManager* pManager = CurrentObjManager();
      COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
      COrv7Obj_Dfm* pDfm = pPlayer ? pPlayer->GetDfm() : nullptr;
      const COrv7ObjBase* pObj = pDfm && (ObjWorld().GetDfmFlags(pDfm) & 0x3u) != 0 ? pPlayer->GetTarget() : nullptr;
      if (IsObjAlive(pObj)) pRef = &pObj->m_current;
    } else {
      pRef = COrv7UnitManager::GetInstance().GetLocator(uRef, uRefMember, 0x3u, false);
    }
    // A reference that is gone finishes the step, so the list carries on instead of waiting for
    // it.
    if (!pRef) return true;
    zylib::EulerAngles e;
    zylib::MatrixToEulerAngles(&e, pRef->m_mtxRotation);
    // The offset turns with the reference's yaw alone, so its pitch and roll do not swing the
    // point up or down. At a yaw of 90 degrees an offset of 100 along z becomes 100 along x.
    const float s = std::sin(e.yaw), c = std::cos(e.yaw);
    target = {pRef->m_vPosition.x + c * target.x + s * target.z, pRef->m_vPosition.y + target.y,
              pRef->m_vPosition.z - s * target.x + c * target.z, 1.0f};
  }
  float fGround = 0.0f;
  if ((ReadU32(p + 600) & 0x1u) != 0 && FindGround(target, &fGround)) target.y = fGround + ReadF32(p + 524);
  float fMoveSpeed = fSpeed;
  if (uType == 6) {
    // The speed builds up from frame to frame to the ordered value. It lives in a member that only
    // Reset zeroes, so a following step can start from it.
    m_fMoveSpeed = std::min(m_fMoveSpeed + ReadF32(p + 540) * fDelta, fSpeed);
    fMoveSpeed = m_fMoveSpeed;
  }
  // Flat movement ignores height differences. Type 6 stays flat below 69.44 metres per second,
  // which is 250 kilometres per hour, and climbs towards the point from there.
  const bool bFlat = (bSurface && uType != 7) || (uType == 6 && fMoveSpeed < 69.44445f);
  zylib::Vector4 to = {target.x - pos.x, bFlat ? 0.0f : target.y - pos.y, target.z - pos.z, 0.0f};
  const float fDistance = to.Length3();
  // Capping the step at the distance keeps the unit from overshooting; the check below guards the
  // division when it is already there.
  const float fStep = std::min(fMoveSpeed * fDelta, fDistance);
  if (fDistance > 0.0f) {
    const zylib::Vector4 dir = {to.x / fDistance, to.y / fDistance, to.z / fDistance, 0.0f};
    if (uType != 7) {
      const float fCos = dir.Dot3(next.m_mtxRotation.row[2]);
      // The rotation is set only when the heading is more than five degrees off. The position
      // moves exactly along dir either way.
      if (fCos < std::cos(kFiveDegrees)) {
        zylib::EulerAngles e;
        zylib::DirectionToEuler(&e, dir);
        m_pUnit->SetNextRotation(e);
      }
    } else if ((o & 0x80u) != 0) {
      zylib::EulerAngles now;
      zylib::MatrixToEulerAngles(&now, next.m_mtxRotation);
      const zylib::EulerAngles goal = {ReadF32(p + 564), ReadF32(p + 568), ReadF32(p + 572)};
      zylib::EulerAngles blended;
      // Blending by the share of the remaining way covered this frame brings attitude and position
      // to the goal together: 5 of 100 left gives 5 percent, and the last step gives all of it.
      zylib::InterpolateEuler(&blended, now, goal, fStep / fDistance);
      m_pUnit->SetNextRotation(blended);
    }
    pos.x += dir.x * fStep;
    pos.y += dir.y * fStep;
    pos.z += dir.z * fStep;
  }
  const COrv7ObjBase* pFirst = m_pUnit->GetMemberObj(0);
  // The record opens with the upper and lower height limits, which types 6 and 7 are free of. A
  // lower limit above the upper one counts as no limits, as clamp needs them in order.
  if (pFirst && pFirst->HasState(0x1u) && uType != 6 && uType != 7 && m_pUnit->GetRecord()) {
    const float fHigh = ReadF32(m_pUnit->GetRecord());
    const float fLow = ReadF32(m_pUnit->GetRecord() + 4);
    if (fLow <= fHigh) pos.y = std::clamp(pos.y, fLow, fHigh);
  }
  // This comes after the height limits, so for flat movement the ground has the last word.
  if (bFlat) {
    if (FindGround(pos, &fGround)) pos.y = fGround;
    if (!bSurface) pos.y += 2.0f;
  }
  // An arrival distance of 0 switches this test off, and one of the end conditions has to finish
  // the step.
  return fArrival != 0.0f && fArrival >= fDistance - fStep;
}

}  // namespace ORV
