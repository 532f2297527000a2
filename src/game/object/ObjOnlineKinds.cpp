/*
 * Runs the local mirrors of other players' aircraft. The shared base lets the forecast place the
 * mirror, then steps its DFM, stagger and stealth parts and swaps meshes as damage grows. The
 * plane turns received records into ASM state, DFM events and circle samples, while the helicopter
 * plays received maneuvers over its normal movement. Both hold one pending packet, stored by the
 * Set call and used up by the Apply call.
 */
#include "game/object/ObjOnlineKinds.h"

#include <cmath>
#include <cstring>

#include "engine/model/Actor.h"
#include "game/flight/DFM.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

// Takes the pending entry, puts it back to rest and resolves its target.
SOnlinePendingPacket TakePending(SOnlinePendingPacket* pPending, COrv7ObjBase** ppTarget) {
  // Copied before the reset, so a packet is used once even when the caller then rejects it.
  const SOnlinePendingPacket p = *pPending;
  *pPending = SOnlinePendingPacket();
  COrv7ObjHandle h;
  // The packet carries the handle as raw bits. A negative id means no target and is not looked up.
  std::memcpy(&h, &p.uTarget, sizeof(h));
  *ppTarget = h.m_nId >= 0 ? h.Get() : nullptr;
  return p;
}

// Gives this object's handle in the raw 32-bit form that the packets and records use.
uint32_t OwnHandle(const COrv7ObjBase* pObj) {
  COrv7ObjHandle h;
  h.Set(pObj);
  uint32_t u;
  std::memcpy(&u, &h, sizeof(u));
  return u;
}
}  // namespace

COrv7ObjOnlineAircraft::~COrv7ObjOnlineAircraft() { delete m_pDfm; }

void COrv7ObjOnlineAircraft::Setup() {
  COrv7ObjAircraft::Setup();
  // The old component is freed first, so Setup can run again on the same object.
  delete m_pDfm;
  m_pDfm = MakeOnlineAircraftDfm(this);
}

void COrv7ObjOnlineAircraft::Reset() {
  COrv7ObjAircraft::Reset();
  if (m_pDfm) m_pDfm->Reset();
  ResetCrashMotion();
  m_nDamageState = kDamageNone;
  m_stealth.Reset();
  m_stagger.Reset();
  m_forecast.Setup(this);
  m_fGroundHeight = 0.0f;
  m_nBlendLevel = 0;
  // Starts at the limit, so the age stands still until SetRemoteState sets it to 0.
  m_fBlendAge = kBlendAgeAtReset;
}

void COrv7ObjOnlineAircraft::SetRemoteState(int32_t nValue) {
  if (!(m_uOnlineFlagByte & 0x1u)) return;
  m_nBlendLevel = nValue;
  m_fBlendAge = 0.0f;
}

void COrv7ObjOnlineAircraft::BindComponents() {
  COrv7ObjAircraft::BindComponents();
  m_uPlayerTypeFlags &= ~0x3u;
  // The type goes straight into the two low bits: type 2 sets 0x2 and type 3 sets both. Other
  // types leave them clear, and OnRemoteAsmPacket then refuses records because it needs 0x2.
  if (m_nPlayerType >= 1 && m_nPlayerType <= 3) m_uPlayerTypeFlags |= static_cast<uint32_t>(m_nPlayerType);
}

int32_t COrv7ObjOnlineAircraft::UpdateMovement(float dt) {
  const int32_t nResult = COrv7ObjAircraft::UpdateMovement(dt);
  // Uses the ground height that UpdateLogic stored last.
  if (!m_life.IsDead()) m_effect.Update(dt, m_fGroundHeight);
  return nResult;
}

void COrv7ObjOnlineAircraft::OnShotDown() {
  m_effect.StartShotDownEffect();
  COrv7ObjAircraft::OnShotDown();
}

void COrv7ObjOnlineAircraft::Deactivate() {
  // Once: a mirror already out of play has burst.
  if (m_life.IsDead() && HasState(kActivated)) {
    BurstOutOfPlay();
  }
  COrv7ObjAircraft::Deactivate();
}

bool COrv7ObjOnlineAircraft::Destroy(uint32_t uCause, float fEffectScale) {
  const bool bResult = COrv7ObjAircraft::Destroy(uCause, fEffectScale);
  // Set whatever the base call returned. It also keeps UpdateLogic from showing the damaged meshes
  // again, since that step starts only from kDamageNone.
  m_nDamageState = kDamageDestroyed;
  m_effect.ClearEffectGroup();
  // The damaged meshes give way to the wreck's; the intact parts' groups go.
  if (COrv7Actor* pActor = GetActor()) {
    pActor->SetMeshStateByMask(8u, 0, 1, -1);
    pActor->SetMeshGroupState(253, 0, -1);
    pActor->SetMeshGroupState(276, 0, -1);
  }
  // A mirror shot down here no longer follows its owner's states, and its flight component does
  // not fly it (the forecast placed it): its crash motion takes it down from the pose and speed
  // the forecast last gave it, as the owner's wreck falls.
  if (bResult && HasState(kActivated)) StartCrashMotion();
  return bResult;
}

void COrv7ObjOnlineAircraft::Activate() {
  const bool bWasActive = HasState(kActivated);
  COrv7ObjAircraft::Activate();
  // Only the change to active seeds the forecast. Repeating it on an active mirror would force the
  // forecast back to the current pose.
  if (!bWasActive && HasState(kActivated)) {
    m_forecast.SetOwner(this);
    m_forecast.ForceState(GetPosition(), m_current.GetMatrix());
    TakeHitShape();
  }
}

void COrv7ObjOnlineAircraft::TakeHitShape() {
  // A member who joined after the mission was loaded has no model built for its seat here: build
  // it from the member's airframe when that is loaded now.
  if (!m_model.m_pActor) BuildObjActor(this, 0);
  // A radius that is already there is kept, so the borrowed one is only a last resort.
  if (m_model.m_fRadius > 0.0f) return;
  // Without a model the mirror would have no hit sphere, and no shot could ever reach it: it takes
  // the local aircraft's.
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (pPlayer && pPlayer != this && pPlayer->m_model.m_fRadius > 0.0f) {
    m_model.SetRadius(pPlayer->m_model.m_fRadius);
    m_bBorrowedHitShape = true;
  }
}

// True only when the build produced a different actor; an unchanged or missing one gives false and
// leaves a borrowed radius in use.
bool COrv7ObjOnlineAircraft::TakeModel() {
  const COrv7Actor* pBefore = m_model.m_pActor;
  BuildObjActor(this, 0);
  if (!m_model.m_pActor || m_model.m_pActor == pBefore) return false;
  if (m_bBorrowedHitShape) {
    m_bBorrowedHitShape = false;
    // The borrowed radius is taken out before the bounds are refreshed, so the new model's own
    // size can count.
    m_model.m_fRadiusOverride = -1.0f;
    m_model.RefreshBounds();
  }
  return true;
}

void COrv7ObjOnlineAircraft::UpdateLogic(float dt, int32_t nWord) {
  COrv7ObjAircraft::UpdateLogic(dt, nWord);
  // Steps that are zero, negative or not finite do not age the blend.
  if (std::isfinite(dt) && dt > 0.0f && m_fBlendAge < kBlendAgeAtReset) m_fBlendAge += dt;
  m_forecast.Update(dt);
  if (m_pDfm) m_pDfm->Step(dt);
  m_stagger.Update(&m_next.m_mtxRotation, nullptr, dt);
  m_stealth.Update(dt);
  COrv7Actor* pActor = GetActor();
  // Happens once per Reset, and only above 50 percent; exactly 50 changes nothing.
  if (m_nDamageState == kDamageNone && m_life.GetDamagePercent() > 50.0f) {
    m_nDamageState = kDamaged;
    OnCreateCompleted();
    // Fetched again, because the pointer read before the call above may no longer be the current
    // actor.
    pActor = GetActor();
    if (pActor) {
      pActor->SetMeshStateByMask(8u, 0, 0, -1);
      pActor->SetMeshGroupState(253, 1, -1);
      pActor->SetMeshGroupState(276, 1, -1);
    }
  }
  if (pActor) pActor->SetMeshGroupState(279, 0, -1);
  m_fGroundHeight = GetGroundHeight(m_current.m_vPosition);
}

void COrv7ObjOtherPlayerPlane::Reset() {
  COrv7ObjOnlineAircraft::Reset();
  m_uAsmState = 0;
  m_nAsmValueA = m_nAsmValueB = 0;
  m_pending = SOnlinePendingPacket();
}

// Takes a record only when its handle names this very object. Kinds 0 and 1 open a request, 2
// withdraws it, 3 makes it active with its two values, and 4 and 5 end it. An unknown kind returns
// false and changes nothing.
bool COrv7ObjOtherPlayerPlane::OnRemoteAsmPacket(const SOnlineAsmRecord& r) {
  COrv7ObjHandle h;
  std::memcpy(&h, &r.uHandle, sizeof(h));
  if (h.m_nId < 0 || !h.IsObject(this) || !(m_uPlayerTypeFlags & 0x2u)) return false;
  switch (r.nKind) {
    case 0: m_uAsmState |= kAsmRequested; break;
    case 1:
      m_uAsmState |= kAsmKind1A | kAsmKind1B;
      m_forecast.RequestSpeedReset();
      m_uAsmState |= kAsmRequested;
      break;
    case 2: m_uAsmState &= ~(kAsmRequested | kAsmKind1A | kAsmKind1B); break;
    case 3: {
      // Tells whether a kind 1 came before. Kinds 1 then 3 end with active and renewed set, while
      // 0 then 3 give active alone.
      const bool bRenewed = (m_uAsmState & kAsmKind1B) != 0;
      m_uAsmState = (m_uAsmState | kAsmActive) & ~(kAsmRequested | kAsmKind1A);
      m_nAsmValueA = r.nValueA;
      m_nAsmValueB = r.nValueB;
      if (bRenewed) m_uAsmState |= kAsmRenewed;
      m_uAsmState &= ~kAsmKind1B;
      break;
    }
    case 4:
    case 5:
      m_uAsmState &= ~(kAsmActive | kAsmKind1B | kAsmRenewed);
      m_nAsmValueA = m_nAsmValueB = 0;
      break;
    default: return false;
  }
  return true;
}

void COrv7ObjOtherPlayerPlane::OnRemoteDfmPacket(const void* pPacket) {
  if (!pPacket) return;
  SOnlineAsmRecord r;
  // Copied out, so the packet needs no alignment, but it must hold at least a whole record.
  std::memcpy(&r, pPacket, sizeof(r));
  OnRemoteAsmPacket(r);
}

bool COrv7ObjOtherPlayerPlane::OnRemoteInput(const SDfmCircleData* pRecord, const float* pfTime) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  COrv7Obj_Dfm* pOwn = pPlayer ? pPlayer->GetDfm() : nullptr;
  if (!pRecord || !pfTime || !m_pDfm || !pOwn) return false;
  // Samples count only while both sides agree: this mirror chases the local player, and the
  // player's own DFM is escaping.
  if (!(m_pDfm->m_uFlags & COrv7Obj_Dfm::kChase) || !m_pDfm->m_hChaseTarget.IsObject(pPlayer) ||
      !(pOwn->m_uFlags & COrv7Obj_Dfm::kEscape))
    return false;
  COrv7Obj_DfmCircle* pCircle = m_pDfm->GetCircle();
  if (!pCircle) return false;
  pCircle->ReceiveSample(pfTime, pRecord);
  return true;
}

void COrv7ObjOtherPlayerHeli::UpdateLogic(float dt, int32_t nWord) {
  COrv7ObjOnlineHeli::UpdateLogic(dt, nWord);
  if (!m_maneuver.IsPlaying()) return;
  m_maneuver.Update(dt);
  // Written after the base update, so the maneuver's pose replaces the one computed there.
  m_next.m_mtxRotation = m_maneuver.m_mtxRotation;
  m_next.m_vPosition = m_maneuver.m_vPosition;
}

void COrv7ObjOtherPlayerHeli::OnRemoteManeuverPacket(const void* pPacket) {
  if (!pPacket) return;
  const uint8_t* p = static_cast<const uint8_t*>(pPacket);
  float af[3];
  // Three floats sit at bytes 4 to 15 and the maneuver number at byte 16, so the packet must have
  // at least 17 bytes. One value that is not finite drops the whole packet before anything is
  // changed.
  std::memcpy(af, p + 4, sizeof(af));
  for (float f : af)
    if (!std::isfinite(f)) return;
  m_vVelocity = {af[0], af[1], af[2], 0.0f};
  StartManeuver(p[16]);
}

void COrv7ObjOtherPlayerPlane::SetPendingRemotePacket(const void* pPacket) {
  // Only one packet is held: a newer one overwrites it, and null leaves it alone.
  if (pPacket) std::memcpy(&m_pending, pPacket, sizeof(m_pending));
}

void COrv7ObjOtherPlayerPlane::ApplyPendingRemotePacket() {
  COrv7ObjBase* pTarget = nullptr;
  const SOnlinePendingPacket p = TakePending(&m_pending, &pTarget);
  if (!m_pDfm || !m_pOnline || p.uMode > 2) return;
  // Runs for modes 0 to 2 alike, with null when the handle gave no object.
  SetTarget(pTarget);
  if (p.uMode == 1 && (p.uSubMode == 1 || p.uSubMode == 2)) {
    // A DFM event from this aircraft against the target: code 0 (sub-mode 1) or 5 (sub-mode 2).
    uint8_t ab[10] = {};
    // The event holds this aircraft's handle in bytes 0 to 3, the target's in 4 to 7 and the code
    // in byte 8.
    const uint32_t uSelf = OwnHandle(this);
    std::memcpy(ab, &uSelf, 4);
    std::memcpy(ab + 4, &p.uTarget, 4);
    ab[8] = p.uSubMode == 1 ? 0 : 5;
    m_pDfm->OnDfmEvent(ab);
  } else if (p.uMode == 2 && p.uSubMode == 4) {
    // Replayed as a kind 3 record under this object's own handle, so it passes the same checks and
    // state changes as a received one.
    SOnlineAsmRecord r;
    r.uHandle = OwnHandle(this);
    r.nKind = 3;
    r.nValueA = p.nValueA;
    r.nValueB = p.nValueB;
    OnRemoteAsmPacket(r);
  }
}

void COrv7ObjOtherPlayerHeli::SetPendingRemotePacket(const void* pPacket) {
  if (pPacket) std::memcpy(&m_pending, pPacket, sizeof(m_pending));
}

void COrv7ObjOtherPlayerHeli::ApplyPendingRemotePacket() {
  COrv7ObjBase* pTarget = nullptr;
  const SOnlinePendingPacket p = TakePending(&m_pending, &pTarget);
  // Only mode 0 has an effect here; a packet of another mode is used up without one.
  if (m_pOnline && p.uMode == 0) SetTarget(pTarget);
}

}  // namespace ORV
