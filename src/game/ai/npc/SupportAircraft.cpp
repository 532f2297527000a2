// The support aircraft: its frame, the mode choice for the capital battle and domination, the
// ground target search and its four main states.
#include <cmath>

#include "app/info/InfoTables.h"
#include "game/ai/ObjSupportAircraft.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/mission/DominationControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

using namespace npc;

namespace {

// Horizontal distance that splits the ground attack: nearer than this the aircraft first turns
// away to gain room, from here on it flies at the target.
constexpr float kTurnBand = 1500.0f;
constexpr float kFireBand = 600.0f;
// A world height, not a clearance above the terrain.
constexpr float kPostFloor = 600.0f;
constexpr float kYawScale = 8.0f * 0.318309873f;
// Compared with squared distances. It is the square of 130000, so a member that far away or
// farther is never chosen by the search.
constexpr float kNoChoice = 1.69e10f;
constexpr uint32_t kSideBits = COrv7ObjSupportAircraft::kSideBitA | COrv7ObjSupportAircraft::kSideBitB;

bool InPlay(const COrv7ObjBase* p) { return p && p->m_life.IsAlive(); }

bool SharesSide(int32_t a, int32_t b) {
  // A negative side has all its upper bits set when cast, so -1 shares a side with any side that
  // carries one of the two bits. Unowned objects therefore pass as friendly here.
  return (static_cast<uint32_t>(a) & static_cast<uint32_t>(b) & kSideBits) != 0;
}

int32_t CurrentMissionGroup() {
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  return nMission >= 0 ? COrv7MissionInformation::GetInstance().GetGroupId(nMission) : 0;
}


// Flies to a locator raised to at least the post floor.
void SteerToPost(COrv7ObjSupportAircraft& a, const zylib::CZyLocator& at) {
  // Works on a copy, so the post's own pose is not raised. A post at height 250 is approached at
  // 600, one at 900 at 900.
  zylib::CZyLocator target = at;
  if (target.m_vPosition.y < kPostFloor) target.m_vPosition.y = kPostFloor;
  float c = 0.0f;
  a.SteerToLocator(target, 0.0f, &c, nullptr, 1.0f, 1.0f, false, true);
}

// Whether the member's own flight component would take its owner as a target.
bool AcceptsAsTarget(const COrv7ObjBase& m) {
  if ((m.m_attribute.m_uFlags & COrv7Obj_Attribute::kTargetable) == 0) return false;
  if ((m.m_attribute.m_uStatus & 0x5u) != 0) return false;
  return m.m_life.IsAlive() && m.HasState(COrv7ObjBase::kActive);
}

}  // namespace

// ---- the aircraft

COrv7ObjSupportAircraft::COrv7ObjSupportAircraft() {
  AttachSupportStates();
  m_stateMoveToAway.m_vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  m_online.SetOwner(this);
  m_pOnline = &m_online;
  m_nKind = kObjKindSupportAircraft;
}

COrv7ObjSupportAircraft::~COrv7ObjSupportAircraft() {
  // The support states are members of this class and are destroyed before the base part. Leaving
  // the state here lets Exit run on live objects and leaves the base with no pointer to a
  // destroyed state.
  ChangeState(nullptr);
  m_pOnline = nullptr;
}

void COrv7ObjSupportAircraft::AttachSupportStates() {
  COrv7AircraftSupportState* ap[] = {&m_stateAttackGround, &m_stateMoveToAsmPost, &m_stateMoveToEnemyBase,
                                     &m_stateMoveToAway};
  for (COrv7AircraftSupportState* p : ap) {
    // The base constructor attaches its own states only. The extra typed pointer gives these four
    // access to the support aircraft's members without a cast.
    p->m_pSupport = this;
    p->Attach(this);
  }
}

void COrv7ObjSupportAircraft::Reset() {
  COrv7ObjAircraftNpc2::Reset();
  m_stateAttackGround.Reset();
  m_stateMoveToAsmPost.Reset();
  m_stateMoveToEnemyBase.Reset();
  m_stateMoveToAway.Reset();
}

int32_t COrv7ObjSupportAircraft::SideIndex(int32_t nSide) {
  const uint32_t u = static_cast<uint32_t>(nSide);
  // Bit A wins when both are set, and a side with neither gives 2. The result selects the side
  // post in MoveToAway.
  return (u & kSideBitA) != 0 ? 0 : (u & kSideBitB) != 0 ? 1 : 2;
}

COrv7CapitalBattleControl* COrv7ObjSupportAircraft::CapitalBattle() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetCapitalBattleControl() : nullptr;
}

COrv7DominationControl* COrv7ObjSupportAircraft::Domination() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetDominationControl() : nullptr;
}

bool COrv7ObjSupportAircraft::IsAsmPostHeldByEnemy() const {
  const COrv7CapitalBattleControl* pControl = CapitalBattle();
  const COrv7ObjBase* pPost = pControl ? pControl->m_pAsmPost : nullptr;
  // The negative test has to come before the cast below, since -1 would contain the enemy bit and
  // an unowned post would count as held by the enemy.
  if (!pPost || pPost->m_nSide < 0) return false;
  const uint32_t uOther = (static_cast<uint32_t>(m_nSide) & kSideBitA) != 0 ? kSideBitB : kSideBitA;
  return (static_cast<uint32_t>(pPost->m_nSide) & uOther) != 0;
}

const COrv7Unit* COrv7ObjSupportAircraft::FindNearestEnemyBase() const {
  // Relies on m_nMissionGroup being current, which is why UpdateLogic refreshes the group first.
  if (m_nMissionGroup != kGroupDomination) return nullptr;
  const COrv7DominationControl* pControl = Domination();
  if (!pControl) return nullptr;
  const COrv7Unit* pBest = nullptr;
  float fBest = 1.0e9f;
  for (int32_t i = 0; i < pControl->m_nPoints && i < COrv7DominationControl::kMaxPoints; ++i) {
    const COrv7Unit* pBase = pControl->GetPointUnit(i);
    // Unowned bases are skipped along with those of the own side, so a neutral point does not
    // attract the aircraft.
    if (!pBase || pBase->m_nSide == m_nSide || pBase->m_nSide < 0) continue;
    if (!pBase->IsMemberAlive(COrv7Unit::kNone)) continue;
    const float d = Length3(Sub3(pBase->m_current.m_vPosition, GetPosition()));
    // The strict comparison keeps the first of equals: with distances 4000, 2500 and 2500 the
    // second base is returned.
    if (d < fBest) {
      fBest = d;
      pBest = pBase;
    }
  }
  return pBest;
}

void COrv7ObjSupportAircraft::SelectMainMode() {
  // A held ground target outranks every objective. Without one the mission group decides, and if
  // its objective is absent the aircraft leaves; outside the two groups there is no mode at all.
  if (m_stateAttackGround.GetTarget()) m_nSupportMode = kAttackGround;
  else if (m_nMissionGroup == kGroupCapitalBattle && IsAsmPostHeldByEnemy()) m_nSupportMode = kToAsmPost;
  else if (m_nMissionGroup == kGroupDomination && m_pEnemyBase) m_nSupportMode = kToEnemyBase;
  else if (m_nMissionGroup == kGroupCapitalBattle || m_nMissionGroup == kGroupDomination) m_nSupportMode = kLeave;
  else m_nSupportMode = kNothing;
}

void COrv7ObjSupportAircraft::ApplyCapitalBattleState() {
  // Runs every frame, which is harmless because ChangeState ignores the state already active.
  // Unlike in domination, an aircraft that is leaving goes directly back to an attack when a
  // target turns up.
  switch (m_nSupportMode) {
    case kAttackGround: ChangeState(&m_stateAttackGround); return;
    case kToAsmPost: ChangeState(&m_stateMoveToAsmPost); return;
    case kLeave: ChangeState(&m_stateMoveToAway); return;
    default: ChangeState(nullptr); return;
  }
}

void COrv7ObjSupportAircraft::ApplyDominationState() {
  // An aircraft that is leaving passes through no state first. If a target appears, this frame
  // falls to the last branch and clears MoveToAway; on the next frame bLeaving is false and the
  // attack starts.
  const bool bLeaving = m_pCurrentState == &m_stateMoveToAway;
  if (m_nSupportMode == kAttackGround && !bLeaving) ChangeState(&m_stateAttackGround);
  else if (m_nSupportMode == kToEnemyBase && !bLeaving) ChangeState(&m_stateMoveToEnemyBase);
  else if (m_nSupportMode == kLeave) ChangeState(&m_stateMoveToAway);
  else ChangeState(nullptr);
}

void COrv7ObjSupportAircraft::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  if (!HasState(kActive)) return;
  const bool bInPlay = m_life.IsAlive();
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  // 1, 2.
  if (e) e->HoldSpeed(1.0f, GetCruiseSpeed());
  if (m_fCountermeasureCooldown > 0.0f) m_fCountermeasureCooldown -= fDelta;
  m_fFrameStep = fDelta;
  m_fAiTime += fDelta;
  // 3.
  AgeStates(fDelta, true);
  // 4. The shot timer counts down only: a support aircraft never fires the timed shot.
  m_fireControl.UpdateTimers(fDelta);
  if (m_pDfm) m_pDfm->Step(fDelta);
  // 5, 6, 7.
  m_nMissionGroup = CurrentMissionGroup();
  m_pEnemyBase = FindNearestEnemyBase();
  m_stateMoveToEnemyBase.m_pTargetBase = m_pEnemyBase;
  SelectMainMode();
  if (m_nMissionGroup == kGroupCapitalBattle) ApplyCapitalBattleState();
  else if (m_nMissionGroup == kGroupDomination) ApplyDominationState();
  // 8.
  if (!m_maneuver.IsPlaying()) RunTopState();
  // 9, 10.
  if (bInPlay) UpdateCountermeasures();
  if (m_pFlight) m_pFlight->UpdateFireControl(fDelta);
  EaseControlLevels();
  // 11, 12, 13.
  UpdateFlightMotion(fDelta);
  const zylib::Vector4& p = m_next.m_vPosition;
  // The query point is lifted far above the aircraft, so ground that is higher than the aircraft
  // still lies below the point.
  m_fGroundHeight = GetGroundHeight({p.x, p.y + 9999.0f, p.z, 1.0f});
  RequestCrashSegment(bInPlay);
  UpdateDamageModel();
}

int32_t COrv7ObjSupportAircraft::UpdateMovement(float fDelta) {
  const int32_t n = m_collision.BeginFrame(fDelta);
  if (m_pFlight && m_pFlight->NeedsNewTarget()) {
    COrv7ObjBase* pHeld = m_stateAttackGround.GetTarget();
    // During an attack run a living target is confirmed and not searched again, so a nearer one
    // cannot pull the aircraft off its run. Otherwise the search result also goes to the attack
    // state, because SelectMainMode reads the target there.
    if (m_pCurrentState == &m_stateAttackGround && InPlay(pHeld)) {
      SetTarget(pHeld);
    } else {
      SelectTarget();
      m_stateAttackGround.SetTarget(GetTarget());
    }
  }
  // Clears bit 4 alone and leaves the other fired bits as they are.
  if (m_pFlight) m_pFlight->m_uFiredMask &= ~0x10u;
  return n;
}

void COrv7ObjSupportAircraft::SelectTarget() {
  const COrv7Unit* pOwn = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  // An unknown unit or a radius that is not positive gives 0, which leaves the support range as
  // the only reach. Both limits are squared to match the squared distances below.
  const float fArea = pOwn && pOwn->m_fAreaRadius > 0.0f ? pOwn->m_fAreaRadius : 0.0f;
  const float a = fArea * fArea;
  const SNpcAircraftData* pData = GetAircraftData();
  const float fRange = pData ? pData->fSupportTargetRange : SNpcAircraftData().fSupportTargetRange;
  const float r = fRange * fRange;
  const uint8_t g = pData ? pData->uSupportGroundFilter : 0;
  COrv7ObjBase* pChoice = nullptr;
  float fBest = kNoChoice;
  const COrv7UnitIterator& it = COrv7UnitManager::GetInstance().GetIterator();
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* pUnit = it.First(h); pUnit; pUnit = it.Next(h)) {
    if (pUnit->GetMemberCount() <= 0 || pUnit->m_nSide == m_nSide || pUnit->m_nSide < 0) continue;
    if ((pUnit->GetFlags() & 0x5u) != 0) continue;
    // For this category the target's unit must also lie within the own unit's area, measured from
    // unit to unit. Without an own unit there is no area, and the search finds nobody.
    if (m_nCategory == 8) {
      if (!pOwn) continue;
      const zylib::Vector4 u = Sub3(pUnit->m_current.m_vPosition, pOwn->m_current.m_vPosition);
      if (Dot3(u, u) > a) continue;
    }
    // The unit data keeps no class flag yet: every unit counts as flag 0.
    const uint8_t uDataFlag = 0;
    if ((g == 1 && uDataFlag != 0) || (g == 2 && uDataFlag == 0)) continue;
    for (int32_t i = pUnit->GetMemberCount() - 1; i >= 0; --i) {
      COrv7ObjBase* m = pUnit->GetMemberObj(i);
      if (!m || !m->m_life.IsAlive() || !m->HasState(kActive)) continue;
      if ((m->m_attribute.m_uStatus & 0x8u) == 0 || (m->m_attribute.m_uFlags & 0x30u) != 0) continue;
      if (!AcceptsAsTarget(*m)) continue;
      const zylib::Vector4 d = Sub3(m->GetPosition(), GetPosition());
      const float d2 = Dot3(d, d);
      // Being within either limit is enough, so the larger one counts, both measured from the
      // aircraft. With a range of 5000 and an area of 8000, a member at 6000 is kept.
      if (d2 > r && d2 > a) continue;
      if (d2 < fBest) {
        fBest = d2;
        pChoice = m;
      }
    }
  }
  // The fallbacks ignore distance and the target flags, so the aircraft still gets an objective
  // when nothing is in reach. A post without an owner is left out through SharesSide.
  if (!pChoice && m_nMissionGroup == kGroupCapitalBattle) {
    const COrv7CapitalBattleControl* pControl = CapitalBattle();
    COrv7ObjBase* pPost = pControl ? pControl->m_pAsmPost : nullptr;
    if (InPlay(pPost) && !SharesSide(pPost->m_nSide, m_nSide)) pChoice = pPost;
  }
  if (!pChoice && m_nMissionGroup == kGroupDomination && m_pEnemyBase) {
    for (int32_t i = 0; i < m_pEnemyBase->GetMemberCount(); ++i) {
      COrv7ObjBase* m = m_pEnemyBase->GetMemberObj(i);
      if (InPlay(m) && m->HasState(kActive)) {
        pChoice = m;
        break;
      }
    }
  }
  // Also called with null, which clears a target that no longer qualifies.
  SetTarget(pChoice);
}

void COrv7ObjSupportAircraft::UpdateFlightMotion(float fDelta) {
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  // Done once after a reset or an engine change, and before the engine's step; otherwise the first
  // step would start from the engine's old pose and the aircraft would jump there.
  if (e && !m_bEngineSeeded) {
    e->m_pose.m_mtxRotation = m_current.m_mtxRotation;
    e->m_pose.m_vPosition = m_current.m_vPosition;
    m_bEngineSeeded = true;
  }
  if (!m_life.IsAlive() && GetCrashMotionRecord().nCrashFlag == 0) StartCrashMotion();
  if (e && !IsCrashMotionRunning()) e->Update(fDelta);
  // Read again after StartCrashMotion, so a crash that began a moment ago already supplies the
  // pose in this frame. While it runs the engine is not stepped.
  const bool bCrash = GetCrashMotionRecord().nCrashFlag != 0 && !m_life.IsAlive();
  if (!bCrash && !e) return;
  const zylib::CZyLocator& pose = bCrash ? GetCrashMotionRecord().pose : e->m_pose;
  const zylib::Matrix34& m = pose.m_mtxRotation;
  m_vPosePosition = pose.m_vPosition;
  m_vPoseAngles = {PitchOf(m), HeadingOf(m), BankOf(m), 0.0f};
  // The base setters keep the crash pose from being written into the engine. For a flying aircraft
  // the pose came from the engine, so there is nothing to send back.
  COrv7ObjAircraft::SetNextPosition(pose.m_vPosition);
  COrv7ObjAircraft::SetNextMatrix(m);
}

// ---- AttackGround

void COrv7AircraftSupportStateAttackGround::Reset() {
  IOrv7AircraftNpcState::Reset();
  m_hTarget.Set(nullptr);
}

void COrv7AircraftSupportStateAttackGround::Enter() {
  // Takes the aircraft's target again on entry, replacing what was stored in the state. Phase 0
  // leaves the choice between turning away and attacking to the first Update, when the distance is
  // measured.
  m_hTarget.Set(Support() ? Support()->GetTarget() : nullptr);
  m_nPhase = 0;
}

void COrv7AircraftSupportStateAttackGround::PreUpdate() {
  COrv7ObjSupportAircraft* a = Support();
  COrv7ObjBase* t = GetTarget();
  if (!a) return;
  if (!InPlay(t)) {
    // The handle is cleared before the state ends; as long as it returned a target, SelectMainMode
    // would keep choosing the attack.
    m_hTarget.Set(nullptr);
    a->ChangeState(nullptr);
    return;
  }
  if (m_nPhase == 1 || m_nPhase == 3) {
    // The target may move, so the steering point is renewed each time in the two phases that steer
    // by it.
    a->m_stateActDirectPos.m_vTarget = t->GetPosition();
    a->m_stateActDirectPos.m_nTurnAway = m_nPhase == 1 ? 1 : 0;
  }
}

void COrv7AircraftSupportStateAttackGround::Update() {
  COrv7ObjSupportAircraft* a = Support();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!a || !e) return;
  COrv7ObjBase* t = GetTarget();
  if (!InPlay(t)) {
    m_hTarget.Set(nullptr);
    a->ChangeState(nullptr);
    return;
  }
  if (SharesSide(t->m_nSide, a->m_nSide)) {
    // An own-side target is dropped from the run too, so the next search replaces it.
    a->SetTarget(nullptr);
    m_hTarget.Set(nullptr);
    return;
  }
  const zylib::Vector4 D = Sub3(e->m_pose.m_vPosition, t->GetPosition());
  // Height is left out, so a high pass directly over the target counts as distance 0.
  const float h = std::sqrt(D.x * D.x + D.z * D.z);
  // Decided once for the run: at 1200 the aircraft turns away first, at exactly 1500 it attacks at
  // once.
  if (m_nPhase == 0) m_nPhase = h < kTurnBand ? 1 : 3;
  switch (m_nPhase) {
    case 1:
    case 3:
      a->m_stateActDirectPos.m_vTarget = t->GetPosition();
      a->m_stateActDirectPos.m_nTurnAway = m_nPhase == 1 ? 1 : 0;
      // Repeating the request each frame does not restart the sub state; the point and the turn
      // direction were updated above and reach it through its fields.
      a->ChangeSubState(&a->m_stateActDirectPos);
      return;
    case 2:
      SetPitchHold(*e, 1.0f, 0.0f);
      e->HoldSpeed(1.0f, FurtherSpeed(*e));
      // Flies level away from the target until there is room again for an approach.
      if (h >= kTurnBand) m_nPhase = 3;
      return;
    case 4: {
      const zylib::Vector4 L0 = ToLocal(e->m_pose.m_mtxRotation, D);
      // Exactly at the target's position there is no direction to normalise, so this frame gives
      // no steering.
      if (L0.x == 0.0f && L0.y == 0.0f && L0.z == 0.0f) return;
      const zylib::Vector4 L = NormalizeGuarded(L0);
      const float y = Clamp(-Atan2Tiny(L.x, L.z) * kYawScale, -1.0f, 1.0f);
      SetPitchHold(*e, 1.0f, 0.0f);
      e->RollToBank(1.0f, 0.0f);
      // Added to the bias and not assigned, so a contribution already there is kept.
      e->m_fYawBias += y;
      // The distance is tested first, so the readiness check of entry 2 receives frame time only
      // while the aircraft is closer than 600.
      if (h < kFireBand && a->m_pFlight && a->m_pFlight->CheckEntryReady(2, a->m_fFrameStep)) a->m_pFlight->FireEntry(2);
      return;
    }
    default:
      return;
  }
}

// ---- MoveToAsmPost, MoveToEnemyBase

void COrv7AircraftSupportStateMoveToAsmPost::Update() {
  const COrv7CapitalBattleControl* pControl = COrv7ObjSupportAircraft::CapitalBattle();
  // The post is looked up anew each frame and steered to at its present pose. With no post the
  // state gives no input.
  if (Support() && pControl && pControl->m_pAsmPost) SteerToPost(*Support(), pControl->m_pAsmPost->m_current);
}

void COrv7AircraftSupportStateMoveToEnemyBase::Update() {
  if (Support() && m_pTargetBase) SteerToPost(*Support(), m_pTargetBase->m_current);
}

// ---- MoveToAway

void COrv7AircraftSupportStateMoveToAway::Enter() {
  m_nPhase = 0;
  m_fElapsed = 0.0f;
  // The w component is kept from the constructor, which set it to 1, so the origin remains a valid
  // point.
  m_vPoint = {0.0f, 0.0f, 0.0f, m_vPoint.w};
}

void COrv7AircraftSupportStateMoveToAway::PreUpdate() {
  COrv7ObjSupportAircraft* a = Support();
  if (!a || m_nPhase != 0) return;
  a->m_stateActDirectPos.m_vTarget = m_vPoint;
  a->m_stateActDirectPos.m_nTurnAway = 0;
}

void COrv7AircraftSupportStateMoveToAway::Update() {
  COrv7ObjSupportAircraft* a = Support();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!a) return;
  if (!a->HasState(COrv7ObjBase::kActive)) {
    a->ChangeState(nullptr);
    return;
  }
  const int32_t nGroup = a->m_nMissionGroup;
  bool bControl = false;
  if (nGroup == COrv7ObjSupportAircraft::kGroupCapitalBattle) {
    const COrv7CapitalBattleControl* pControl = COrv7ObjSupportAircraft::CapitalBattle();
    bControl = pControl != nullptr;
    if (m_nPhase == 0) {
      // If the own side has no post, m_vPoint keeps its earlier value, which is the origin right
      // after Enter.
      if (const COrv7ObjBase* pPost = pControl ? pControl->GetSidePost(COrv7ObjSupportAircraft::SideIndex(a->m_nSide)) : nullptr) {
        const zylib::Vector4& p = pPost->GetPosition();
        m_vPoint = {p.x, p.y, p.z, 1.0f};
      }
      a->m_stateActDirectPos.m_vTarget = m_vPoint;
      a->m_stateActDirectPos.m_nTurnAway = 0;
      a->ChangeSubState(&a->m_stateActDirectPos);
    }
  } else if (nGroup == COrv7ObjSupportAircraft::kGroupDomination) {
    bControl = COrv7ObjSupportAircraft::Domination() != nullptr;
  } else {
    return;
  }
  // In domination there is no point to fly to, so the aircraft levels out at once. In the capital
  // battle it first steers to the post and levels out from phase 1 on.
  const bool bLevelFlight = nGroup == COrv7ObjSupportAircraft::kGroupDomination || m_nPhase >= 1;
  if (e && bLevelFlight) {
    // Pitch waits until the roll reports that the wings are level, because pitching in a bank
    // would turn the aircraft off its heading.
    if (e->RollToBank(1.0f, 0.0f)) PitchToAngle(*e, 1.0f, 0.0f);
    e->SetSpeed(MaxSpeed(*e));
  }
  if (!bControl) return;
  const COrv7FlightMissionControl* pArea = COrv7FlightMissionControl::GetCurrent();
  const zylib::Vector4& p = a->GetPosition();
  // Only the side with authority removes the unit, and the whole unit goes, not just this
  // aircraft. With no area defined it flies on.
  if (pArea && !pArea->IsInsideArea(p.x, p.z) && COrv7PlayMode::HasAuthority()) {
    if (COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(a->m_nUnitId)) pUnit->Disappear();
  }
}

}  // namespace ORV
