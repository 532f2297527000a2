/*
 * Walks one soldier to where its unit's current order sends it, and runs its boarding and firing.
 * Init comes first, since it sets the owner and creates the physics component. Board then picks
 * the weapon class that Fire uses and starts the countdown that Update runs down. Update compares
 * the unit's order entry with the last one seen and tracks the walk in m_nWalkState: 0 not
 * started, 1 no route follow, 2 following the route network.
 */
#include "game/object/ObjHumanOrderControl.h"

#include <new>

#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjPhysics.h"
#include "game/unit/UnitManager.h"
#include "game/unit/UnitOrderEntry.h"
#include "game/mission/ScriptPathWalker.h"

namespace ORV {

namespace {
// Kilometres per hour to metres per second: an order of 36 km/h walks at 10 m/s.
constexpr float kKmhToMs = 0.2777778f;
// An engage order walks to the route node nearest to the unit at this speed.
constexpr float kEngageWalkSpeed = 4.0f;

// A route follow that was running is given up: the walker stops where the soldier stands.
void AbandonRoute(COrv7ObjHuman* s) {
  if (COrv7ScriptPathWalker* pWalker = s->m_action.m_pWalker.get()) pWalker->Reset(s->m_current.m_vPosition);
}
}  // namespace

int32_t COrv7HumanOrderControl::WeaponEffectClass(int32_t nWeaponKind) {
  switch (nWeaponKind) {
    case 4: return 31;
    case 5: return 33;
    case 11: return 36;
    default: return -1;
  }
}

void COrv7HumanOrderControl::Init(COrv7ObjHuman* pSoldier) {
  m_pOwner = pSoldier;
  m_vWork = {0.0f, 0.0f, 0.0f, 1.0f};
  // Deleting the old component lets Init run again without leaking it. The allocation may give
  // null, which the users of m_pPhysics check for.
  delete m_pPhysics;
  m_pPhysics = pSoldier ? new (std::nothrow) COrv7Obj_Physics(pSoldier) : nullptr;
  m_nWeaponClass = -1;
  Reset();
}

// Leaves the weapon class, the team word and the physics component itself in place, so a soldier
// stays armed across a reset.
void COrv7HumanOrderControl::Reset() {
  m_nPhase = 0;
  m_nWalkState = 0;
  m_pEntry = nullptr;
  m_uOrderChanged = 0;
  if (m_pPhysics) m_pPhysics->Reset();
  m_bBoarding = 0;
  m_nBoardingState = 0;
  m_fBoardingCountdown = 0.0f;
  m_lastTarget = COrv7ObjHandle();
}

void COrv7HumanOrderControl::Release() {
  delete m_pPhysics;
  m_pPhysics = nullptr;
}

void COrv7HumanOrderControl::UpdateTeamWord() {
  if (!m_pOwner) return;
  if (!COrv7PlayMode::IsMissionRules()) m_nTeamWord = 2;
  else m_nTeamWord = m_pOwner->m_nSide == 2 ? 2 : 0;
}

void COrv7HumanOrderControl::StepPhysics(float fDelta) {
  if (m_pPhysics) m_pPhysics->Step(fDelta);
}

void COrv7HumanOrderControl::ReadPhysics() {
  if (m_pPhysics) m_pPhysics->ReadResult();
}

void COrv7HumanOrderControl::Update(float fDelta) {
  COrv7ObjHuman* s = m_pOwner;
  if (!s || s->m_life.IsDead() || !s->m_action.m_pOwner) return;
  const bool bIdle = s->m_action.IsIn(COrv7ObjHuman_ActionState::kStateIdle);
  if (!bIdle) s->SetAttention(COrv7ObjHuman::ATTENTION_NONE);
  else if (s->GetTarget()) s->SetAttention(COrv7ObjHuman::ATTENTION_ATTACK);
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(s->m_nUnitId);
  const MissionCommandView* pEntry = pUnit ? pUnit->m_mainOrder.GetCurrentEntry() : nullptr;
  // Entries are compared by address only. A change stops a running route follow, so the new order
  // starts from state 0.
  if (pEntry != m_pEntry) {
    if (m_nWalkState == 2) AbandonRoute(s);
    m_nWalkState = 0;
    m_pEntry = pEntry;
    m_uOrderChanged = 1;
  }
  SOrv7UnitOrderEntry order;
  const bool bOrder = pUnit && ReadCurrentOrderEntry(pUnit->m_mainOrder, &order);
  if (bOrder && order.nKind == COrv7Unit_OrderBase::kMove) {
    const float fSpeed = order.fSpeedKmh * kKmhToMs;
    if (m_nWalkState == 0) {
      const COrv7ScriptNode* pNode =
          (order.uOptions & SOrv7UnitOrderEntry::kDirect) == 0 ? RouteNodeNear(order.vPoint) : nullptr;
      // A route follow is ordered once and then left to run; without a node, or if the move is
      // refused, state 1 takes over.
      m_nWalkState = pNode && s->m_action.OrderMoveTo(fSpeed, pNode->m_vPosition, pNode->m_uName) ? 2 : 1;
    }
    // State 1 repeats the order on each update, since the slot point is computed afresh from the
    // unit.
    if (m_nWalkState == 1) s->m_action.OrderMoveTo(fSpeed, s->SlotPoint(*pUnit, order), 0);
  } else if (bOrder && order.nKind == COrv7Unit_OrderBase::kEngage && !m_bBoarding) {
    // The soldier had a target at the last update and has none now: state 0 makes it walk again.
    if (s->m_action.IsIn(COrv7ObjHuman_ActionState::kStateIdle) && m_lastTarget.Get() && !s->GetTarget()) {
      AbandonRoute(s);
      m_nWalkState = 0;
    }
    // An engage walk waits one update after a change of order, because m_uOrderChanged is cleared
    // only below.
    if (m_nWalkState == 0 && m_uOrderChanged == 0) {
      const COrv7ScriptNode* pNode = RouteNodeNear(pUnit->m_current.m_vPosition);
      m_nWalkState = pNode && s->m_action.OrderMoveTo(kEngageWalkSpeed, pNode->m_vPosition, pNode->m_uName) ? 2 : 1;
    }
  }
  m_uOrderChanged = 0;
  if (m_bBoarding) {
    // Boarding runs in two steps: the countdown, then the motion until the soldier is idle again.
    // With 1.0 left and steps of 0.25, the motion starts on the fourth update, and the idle test
    // begins on the next one.
    if (m_nBoardingState == 0) {
      m_fBoardingCountdown -= fDelta;
      if (m_fBoardingCountdown <= 0.0f) {
        m_fBoardingCountdown = 0.0f;
        s->m_action.Enter(COrv7ObjHuman_ActionState::kStateActMotion);
        m_nBoardingState = 1;
      }
    } else if (s->m_action.IsIn(COrv7ObjHuman_ActionState::kStateIdle)) {
      m_bBoarding = 0;
    }
  }
  m_lastTarget.Set(s->GetTarget());
}

const COrv7ScriptNode* COrv7HumanOrderControl::RouteNodeNear(const zylib::Vector4& point) const {
  const COrv7ScriptPathWalker* pWalker = m_pOwner ? m_pOwner->m_action.m_pWalker.get() : nullptr;
  return pWalker ? pWalker->FindNearestNode(point, m_pOwner->m_action.UnitNodeTag()) : nullptr;
}

void COrv7HumanOrderControl::Fire() {
  COrv7ObjHuman* s = m_pOwner;
  // No held weapon (none boarded, or a kind without an effect class): nothing to fire.
  if (!s || m_nWeaponClass < 0) return;
  COrv7ArmsLaunchInfo shot;
  shot.Init(m_nWeaponClass, s, s->GetTarget());
  s->GetFireLocator(&shot.locator, m_nWeaponClass);
  // The firing effect plays even without an arms manager; only the generator is skipped.
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->CreateGenerator(&shot);
  s->m_effect.PlayFiringEffect(&shot);
}

void COrv7HumanOrderControl::Board() {
  COrv7ObjHuman* s = m_pOwner;
  if (!s) return;
  const SFlightWeaponEntry* pEntry = s->m_pFlight ? s->m_pFlight->GetWeaponEntry(0) : nullptr;
  const int32_t nKind = pEntry ? pEntry->nWeaponClass : 0;
  m_nWeaponClass = WeaponEffectClass(nKind);
  // Kind 5 is held with class 33; a kind without a class, such as 7, is held as 0.
  s->SetHeldWeapon(m_nWeaponClass >= 0 ? nKind : 0);
  COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  if (pControl) {
    pControl->RegisterRouteObject(s);
    const int32_t nPhase = g_pMissionManager ? g_pMissionManager->GetPhase() : 0;
    if (const COrv7FlightMissionControl::Boarding* pRecord = pControl->FindBoarding(s, nPhase)) {
      m_bBoarding = 1;
      m_fBoardingCountdown = pRecord->fTime;
      m_nBoardingState = 0;
      s->m_next = pRecord->locator;
      s->m_next.m_vPosition.y -= kBoardingDrop;
      s->m_next.RotateY(kBoardingTurn);
      s->UpdateTransform(true);
    }
  }
  // Forgetting the old target keeps the next Update from taking it for one just lost.
  m_lastTarget = COrv7ObjHandle();
}

}  // namespace ORV
