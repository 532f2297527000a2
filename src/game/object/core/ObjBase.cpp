/*
 * Runs the life of a game object: setup, activation, per-frame update, damage, death and release.
 * Movement writes m_next while m_current stays fixed, and UpdateTransform commits one to the
 * other, so the step velocity must be taken before that. Update reaches UpdateState, which decides
 * whether UpdateLogic runs, and PostUpdate then attaches the object to its parent and reports
 * target changes. Destroy starts a death timer or deactivates at once; UpdateState later ends the
 * dying phase through Deactivate. The m_uState bits link these steps, and m_nGeneration tells
 * whether a stored target still means this object.
 */
#include "game/object/core/ObjBase.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Actor.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionManager.h"
#include "physics/CollisionWorld.h"
#include "physics/manager/DebrisManager.h"
#include "sound/SoundObject.h"
#include "game/object/core/ModelGeometry.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/mission/PlayMode.h"

namespace ORV {

namespace {

// Constant initialization makes the counter ready before any dynamic initializer runs, so objects
// built during static start-up already take distinct serials.
constinit int32_t g_nSerialCounter = 1;

void SetIdentityPose(zylib::CZyLocator& pose) {
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

// A component that is not a number, infinite or of magnitude 2^24 or more.
bool IsBad(float f) { return !std::isfinite(f) || std::fabs(f) >= 16777216.0f; }
bool IsBad3(const zylib::Vector4& v) { return IsBad(v.x) || IsBad(v.y) || IsBad(v.z); }

// Every program that holds objects lets the handles read and find them, before main.
const bool g_bHandleResolver = (InstallObjHandleResolver(), true);

// An object's actor registers its collision bodies under the object's handle and id, so a hit
// of the collision world names the object.
uint32_t ObjCollisionKey(const void* pOwner) {
  const COrv7ObjBase* o = static_cast<const COrv7ObjBase*>(pOwner);
  if (o->m_nObjId < 0) return 0;
  COrv7ObjHandle h;
  h.Set(o);
  return CollisionObjKey(SCollisionObjHandle{h.m_nId, h.m_uGeneration, 0});
}
uint32_t ObjCollisionId(const void* pOwner) {
  return static_cast<uint32_t>(static_cast<const COrv7ObjBase*>(pOwner)->m_nObjId);
}
const bool g_bCollisionOwner = (COrv7Actor::SetCollisionOwnerOps({ObjCollisionKey, ObjCollisionId, nullptr}), true);

// The actors measure their pose with the model geometry reader.
bool ReadPoseBounds(const uint8_t* pImage, size_t nSize, const zylib::Matrix44* pNodes, int32_t nNodes, float* pBox) {
  COrv7ModelGeometry geometry;
  return geometry.Open(pImage, nSize) && geometry.GetBounds(pNodes, nNodes, pBox);
}
const bool g_bPoseBounds = (COrv7Actor::SetPoseBoundsReader(ReadPoseBounds), true);

}  // namespace

int32_t COrv7Obj::TakeSerial() { return g_nSerialCounter++; }

COrv7Obj::COrv7Obj() : m_nSerial(TakeSerial()) {
  SetIdentityPose(m_current);
  SetIdentityPose(m_next);
}

COrv7ObjBase::COrv7ObjBase() {
  m_nCategory = kObjCategoryNone;
  m_nKind = kObjKindBase;
  m_life.SetOwner(this);
  m_attribute.SetOwner(this);
  m_effect.SetOwner(this);
  m_collision.m_pOwner = this;
  Reset();  // the base's own Reset: no derived part exists yet
}

COrv7ObjBase::~COrv7ObjBase() {
  // Virtual calls from here reach the base's own Release.
  Release();
  m_loopSound = {{0, 0}, nullptr};
  m_secondSound = {{0, 0}, nullptr};
}

// Any bit of 0x403800, the same mask that makes PostUpdate call FollowParent, rules the object
// out, as does flight flag 0x8; only then does attribute bit 0x10 decide.
bool COrv7ObjBase::IsFlag10Target() {
  if (m_pFlight && (m_pFlight->m_uFlags & 0x8u) != 0) return false;
  if ((m_attribute.m_uFlags & 0x403800u) != 0) return false;
  return (m_attribute.m_uFlags & 0x10u) != 0;
}

bool COrv7ObjBase::CanLockOn(const int32_t* pRadarContext) {
  return IsTargetable() && IsOnRadar(pRadarContext) && HasState(kLockOnAllowed);
}

// A non-zero first word of the context, or mission rules, selects the kOnRadar bit; otherwise
// kCloseRange decides. A null context is accepted and leaves the choice to the play mode.
bool COrv7ObjBase::IsOnRadar(const int32_t* pRadarContext) {
  if ((pRadarContext && pRadarContext[0] != 0) || COrv7PlayMode::IsMissionRules()) return HasState(kOnRadar);
  return HasState(kCloseRange);
}

bool COrv7ObjBase::IsTargetable() {
  return (m_attribute.m_uStatus & 0x1u) == 0 && (m_attribute.m_uFlags & 0x40u) != 0 && m_life.IsAlive() &&
         HasState(kActive) && !HasState(kNotTargetable);
}

int32_t COrv7ObjBase::SetTarget(COrv7ObjBase* pObj) {
  m_target.SetFromObject(pObj);
  OnTargetChanged();
  return 0;
}

int32_t COrv7ObjBase::SetTargetByUnit(int32_t nUnit, int32_t nMember) {
  m_target.SetFromUnitMember(nUnit, nMember);
  OnTargetChanged();
  return 0;
}

int32_t COrv7ObjBase::SetTargetBySlot(int32_t nId) {
  m_target.SetFromSlot(nId);
  OnTargetChanged();
  return 0;
}

const zylib::Vector4* COrv7ObjBase::GetAimPosition() {
  if (m_nCategory == kObjCategoryAircraft || m_nCategory == kObjCategoryHeli) return &m_current.m_vPosition;
  // The model centre in the world (the centre offset placed by the current pose), not the offset.
  return &m_model.m_vWorldCentre;
}

// One bad component zeroes x, y and z together but leaves w as it was, so no partly valid position
// is kept.
void COrv7ObjBase::SetNextPosition(const zylib::Vector4& v) {
  if (IsBad3(v)) {
    m_next.m_vPosition.x = m_next.m_vPosition.y = m_next.m_vPosition.z = 0.0f;
    return;
  }
  m_next.m_vPosition = v;
}

// Turns are applied in the order y, x, z in radians, each about the object's own axes at that
// point, on top of the next rotation unless bReset is set. From identity, y of 90 degrees makes
// row 2 (1, 0, 0) and row 0 (0, 0, -1).
void COrv7ObjBase::Rotate(const zylib::Vector4& angles, bool bReset) {
  zylib::Vector4* r = m_next.m_mtxRotation.row;
  if (bReset) m_next.m_mtxRotation.SetIdentity();
  auto mix = [](const zylib::Vector4& a, float fa, const zylib::Vector4& b, float fb) {
    return zylib::Vector4{a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb, a.w};
  };
  // Each turn is R x N: the rows of R combine the rows of the next rotation N.
  if (angles.y != 0.0f) {
    const float c = std::cos(angles.y), sn = std::sin(angles.y);
    const zylib::Vector4 r0 = mix(r[0], c, r[2], -sn), r2 = mix(r[0], sn, r[2], c);
    r[0] = r0;
    r[2] = r2;
  }
  if (angles.x != 0.0f) {
    const float c = std::cos(angles.x), sn = std::sin(angles.x);
    const zylib::Vector4 r1 = mix(r[1], c, r[2], sn), r2 = mix(r[1], -sn, r[2], c);
    r[1] = r1;
    r[2] = r2;
  }
  if (angles.z != 0.0f) {
    const float c = std::cos(angles.z), sn = std::sin(angles.z);
    const zylib::Vector4 r0 = mix(r[0], c, r[1], sn), r1 = mix(r[0], -sn, r[1], c);
    r[0] = r0;
    r[1] = r1;
  }
  if (IsBad3(r[0]) || IsBad3(r[1]) || IsBad3(r[2])) m_next.m_mtxRotation.SetIdentity();
}

void COrv7ObjBase::SetNextMatrix(const zylib::Matrix34& m) {
  // Every row is tested before the copy, so one bad row replaces the whole rotation with identity.
  for (const zylib::Vector4& row : m.row) {
    if (IsBad3(row)) {
      m_next.m_mtxRotation.SetIdentity();
      return;
    }
  }
  m_next.m_mtxRotation = m;
}

zylib::Vector4* COrv7ObjBase::GetNextPosition(zylib::Vector4* pOut) {
  *pOut = m_next.m_vPosition;
  return pOut;
}

zylib::Vector4* COrv7ObjBase::GetRotationAngles(zylib::Vector4* pOut) {
  const zylib::Vector4* r = m_current.m_mtxRotation.row;
  const auto tiny = [](float a, float b) {
    return std::fabs(a) < zylib::kTinyThreshold && std::fabs(b) < zylib::kTinyThreshold;
  };
  // The angles reverse Rotate's y, x, z order: from identity it leaves -sin(x) in row 2's y, and
  // the shared positive factor cos(x) cancels in both atan2 calls. The clamp keeps a rounded
  // 1.0000001 from making asin return NaN. At x of 90 degrees that factor vanishes, so y and z
  // both become 0.
  pOut->x = -std::asin(std::clamp(r[2].y, -1.0f, 1.0f));
  pOut->y = tiny(r[2].x, r[2].z) ? 0.0f : std::atan2(r[2].x, r[2].z);
  pOut->z = tiny(r[0].y, r[1].y) ? 0.0f : std::atan2(r[0].y, r[1].y);
  pOut->w = 0.0f;
  return pOut;
}

float* COrv7ObjBase::GetForward(float* pOut) {
  const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
  pOut[0] = f.x;
  pOut[1] = f.y;
  pOut[2] = f.z;
  return pOut;
}

zylib::CZyLocator* COrv7ObjBase::GetFireLocator(zylib::CZyLocator* pOut, int32_t) {
  pOut->Assign(m_current);
  return pOut;
}

void COrv7ObjBase::SetModelVisible(bool bShow, bool bSecond) {
  if (COrv7Actor* pActor = GetActor()) {
    pActor->m_abDisplaySwitch[0] = bShow ? 0 : 1;
    pActor->m_abDisplaySwitch[1] = bSecond ? 1 : 0;
  }
}

void COrv7ObjBase::Setup() {
  BindComponents();
  m_uState |= kSetUp;
}

// The generation returns to 0 here and not in Reset, so a plain Reset leaves targets stored by
// other objects matching.
void COrv7ObjBase::Restart() {
  m_nGeneration = 0;
  m_nPerLife = 0;
  Reset();
}

void COrv7ObjBase::Reset() {
  SetIdentityPose(m_current);
  m_model.SelectDamageModel(0);
  m_model.UpdateWorldCentres(m_current);
  m_life.Reset();
  m_next.Assign(m_current);
  // Only the setup bit survives; activation, lock-on and hit bits all start cleared.
  m_uState &= kSetUp;
  m_attribute.Reset();
  m_target.Clear();
  m_lastTarget = COrv7ObjHandle();
  m_effect.Reset();
  m_collision.Reset();
  if (m_pFlight) m_pFlight->Reset();
  if (m_pScriptControl) m_pScriptControl->Reset();
  m_deathTimer = Util::CTimer();
  m_lockOnTimer = Util::CTimer();
  m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  if (COrv7Obj_Dfm* pDfm = GetDfm()) ObjWorld().ResetDfm(pDfm);
  if (COrv7Actor* pActor = GetActor()) {
    if (g_pMissionManager && !COrv7PlayMode::IsMissionRules()) pActor->Rebuild();
    pActor->Reset();
    pActor->m_pOwner = this;
    if (m_pFlight) m_pFlight->PlaceAtParentNode();
  }
  m_nLastHitWeaponClass = 0;
  m_nModeWord = 0;
  m_fEffectScale = 0.0f;
  m_fModelUpdateHold = 0.0f;
}

void COrv7ObjBase::BindComponents() {
  // A flight component whose member has no record in the mission data (the demo's player) binds
  // as if there were none: applying nothing would leave the object without its category flags.
  if (m_pFlight && m_pFlight->m_missionData.m_pMember) {
    m_pFlight->m_missionData.Apply(this);
    return;
  }
  if (m_pScriptControl) {
    m_pScriptControl->Setup();
    return;
  }
  m_attribute.ApplyCategoryFlags(this);
}

// The component pointers are nulled right after being handed back, so the destructor's call after
// an earlier Release passes null rather than a stale pointer. Generation 255 stops IsTargeting
// from matching a target stored under another generation.
void COrv7ObjBase::Release() {
  ObjWorld().ReleaseFlight(m_pFlight);
  m_pFlight = nullptr;
  ObjWorld().ReleaseScriptControl(m_pScriptControl);
  m_pScriptControl = nullptr;
  m_effect.Destroy();
  if (ObjWorld().HasArms()) ObjWorld().OnArmsObjectRemoved(this);
  ObjWorld().ForgetScriptObject(this);
  StopSounds();
  m_nGeneration = 255;
}

void COrv7ObjBase::Update(float fDelta) {
  if (m_pScriptControl) m_pScriptControl->Update(fDelta);
  if (m_life.IsAlive()) {
    COrv7ObjBase* pTarget = GetTarget();
    if (pTarget && pTarget->m_pFlight) pTarget->m_pFlight->CountAttacker(this);
  }
  m_fModelUpdateHold = std::max(m_fModelUpdateHold - fDelta, 0.0f);
  PreUpdate(fDelta, 0);
  UpdateBody(fDelta, 0);
  PostUpdate(fDelta);
  m_collision.IssueGroundProbe(fDelta);
}

int32_t COrv7ObjBase::UpdateMovement(float fDelta) {
  // The last component present decides the result: BeginFrame's value, then 0 from script control,
  // then the flight component's SelectTarget.
  int32_t nResult = m_collision.BeginFrame(fDelta);
  if (m_pScriptControl) {
    m_pScriptControl->UpdateMovement(fDelta);
    nResult = 0;
  }
  if (m_pFlight) {
    nResult = m_pFlight->SelectTarget();
    m_pFlight->ClearFiredFlag10();
  }
  return nResult;
}

void COrv7ObjBase::SyncModel(int32_t nValue, const zylib::CZyLocator& pose, COrv7ObjBase*) {
  m_model.UpdateActorPose(static_cast<float>(nValue), pose);
}

void COrv7ObjBase::UpdateAfterMove(float fDelta) {
  // The step is measured while m_next still differs from m_current; after UpdateTransform it would
  // read as zero. With no time elapsed the previous velocity stays.
  if ((m_attribute.m_uFlags & COrv7Obj_Attribute::kListed) != 0 && fDelta > 0.0f) GetStepVelocity(fDelta, &m_vVelocity);
  if (g_pMissionManager && g_pMissionManager->m_state.m_nPhase == 3 && m_life.IsDead()) m_deathTimer.Update(fDelta);
}

bool COrv7ObjBase::Destroy(uint32_t uCause, float fEffectScale) {
  // Kill is the gate: when it refuses, no notification, event or effect follows, so the steps
  // below run once per accepted death.
  if (!m_life.Kill(uCause)) return false;
  if (m_pFlight) m_pFlight->NotifyUnitDestroyed();
  if (m_pScriptControl) m_pScriptControl->OnDestroyed();
  if (COrv7Obj_Dfm* pDfm = GetDfm()) ObjWorld().OnDfmOwnerDestroyed(pDfm);
  // On the online host the DFM requests against this object are released.
  ObjWorld().OnObjectDestroyedForDfm(this);
  const uint32_t uLife = m_life.m_uFlags;
  if ((uLife & 0x2u) == 0) COrv7MissionEventSink::Get().OnObjDestroyed(this, uCause);
  // Life bits 0x2 and 0x4 deactivate the object at once; otherwise only its sounds stop here, and
  // the death phase is settled below.
  if ((uLife & 0x6u) != 0) Deactivate();
  else StopSounds();

  COrv7Actor* pActor = GetActor();
  const uint32_t uFlags = m_attribute.m_uFlags;
  // These cases have no dying phase: no actor, a ground object outside category 7 whose actor has
  // no damaged slots, a ring, or life bit 0x100000.
  if (!pActor || ((uFlags & COrv7Obj_Attribute::kGround) != 0 && m_nCategory != 7 && pActor->m_nHasDamagedSlots == 0) ||
      m_nCategory == kObjCategoryRing || (uLife & 0x100000u) != 0) {
    Deactivate();
  } else {
    const float fScale = std::clamp(m_attribute.GetDestroyEffectScale(), 0.0f, 10.0f);
    m_deathTimer.Start(fScale, (uFlags & COrv7Obj_Attribute::kLargestScale) == 0 ? 1 : 0);
    m_uState |= kDying;
    // OnCreateCompleted swaps in damage model 1; it is skipped if the actor already shows damage,
    // for the player, and for crash kind 1 after a hit of weapon class 3.
    if (pActor->m_nDamagedShown == 0 && !IsPlayer() && !(m_nCrashKind == 1 && m_nLastHitWeaponClass == 3))
      OnCreateCompleted();
  }
  // The mask joins 0x800000, 0x100000, 0x10, 0x4 and 0x2. Any one of them ends a successful
  // destruction here, without the death effect or the completion event.
  if ((uLife & 0x900016u) != 0) return true;
  m_effect.PlayDeathEffect(std::clamp(fEffectScale, 0.0f, 10.0f));
  COrv7MissionEventSink::Get().OnObjDestroyCompleted(this);
  return true;
}

int32_t COrv7ObjBase::OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) {
  if (!pImpact) return 0;
  SArmsImpactData& impact = *pImpact;
  // A record the life component would ignore changes nothing here either.
  if (!m_life.IsAcceptable(impact, nWord, nSender)) {
    COrv7MissionEventSink::Get().OnArmsImpactIgnored(impact);
    return 0;
  }
  const uint32_t k = impact.uKind;
  if (k == 0) m_uState |= kHitByKind0;
  if (k == 6) m_uState |= kHitByKind6;
  IOrv7ObjWorld& world = ObjWorld();
  const bool bArms = world.HasArms();
  if (g_pMissionManager && (g_pMissionManager->m_nTypeValue == 4 || g_pMissionManager->m_nTypeValue == 201) &&
      k == 1002 && m_nCategory == 11) {
    struct Band {
      float fFrom, fFrame, fClip;
    };
    static constexpr Band kBands[] = {{3000.0f, 2000.0f, 3000.0f}, {2000.0f, 0.0f, 1000.0f}, {1000.0f, 1000.0f, 2000.0f}};
    // The bands run from high to low and the first match wins. Damage of 2500 fails 3000 and takes
    // the second band, frame 0 with clip length 1000; below 1000 nothing matches.
    for (const Band& b : kBands) {
      if (!(impact.fDamage >= b.fFrom)) continue;
      if (COrv7Actor* pActor = GetActor()) {
        pActor->m_fDamagedFrame = b.fFrame;
        pActor->m_fDamagedClipLength = b.fClip;
      }
      COrv7ObjManager* pManager = CurrentObjManager();
      COrv7ObjBase* pSource = pManager ? pManager->FindObjByName("09_xx_halcyne_01_01") : nullptr;
      if (pSource && bArms) {
        zylib::Vector4 p = pSource->m_current.m_vPosition;
        p.w = 0.0f;
        world.LaunchArms(pSource, p, 3000.0f, -1.0f, 0.0f, 75, nullptr, 300.0f);
      }
      break;
    }
  }
  if (bArms) {
    int32_t nClass = 0;
    // An unknown template keeps the class of the earlier hit. The value is stored before damage is
    // applied because Destroy tests it.
    if (world.GetArmsTemplateClass(k, &nClass)) m_nLastHitWeaponClass = nClass;
  }
  if (COrv7PlayMode::IsOnline() && IsPlayer() && impact.fDamage > 0.0f && k != 24 && k != 46 && k != 48 && k != 53 &&
      k != 60 && bArms) {
    world.MarkWeaponHit(impact.attacker.m_nId, impact.nWeaponSerial);
  }
  return m_life.TakeDamage(impact, nWord, nSender) ? 1 : 0;
}

void COrv7ObjBase::PostMoveCheck(float fDelta) {
  if (m_pScriptControl) m_pScriptControl->PostMoveCheck(fDelta);
}

void COrv7ObjBase::Activate() {
  // A repeated call changes nothing until kActivated is cleared, so the appear event and the loop
  // sound are not doubled.
  if (HasState(kActivated)) return;
  m_uState |= kActive | kActivated;
  if (!COrv7PlayMode::IsMissionRules()) m_uState |= kVersusActivated;
  // Automatically controlled objects become lockable only after UpdateState sees the timer pass 2
  // s, unless extra bit 0x2 is set; the rest get the lock-on bit at once.
  if (IsAutoControlled() && (m_attribute.m_auExtra[0] & 0x2u) == 0) {
    m_lockOnTimer.StartCountUp(1);
  } else {
    m_uState |= kLockOnAllowed;
  }
  m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  if ((m_attribute.m_uFlags & COrv7Obj_Attribute::kSkinnedCutscene) == 0) SyncModel(0, m_current, this);
  m_effect.PlayEngineEffect(std::clamp(m_fEffectScale, 0.0f, 10.0f));
  if (COrv7Actor* pActor = GetActor()) pActor->m_pOwner = this;
  COrv7MissionEventSink::Get().OnObjAppeared(this);
  COrv7SoundObjectBase* pSound = CreateObjLoopSound(this);
  // The id words are kept beside the pointer so that Resolve can check that it still names the
  // same live sound.
  m_loopSound = pSound ? SoundRef{{pSound->GetIdWord(0), pSound->GetIdWord(1)}, pSound} : SoundRef{{0, 0}, nullptr};
}

void COrv7ObjBase::Deactivate() {
  // Removal steps run only for an activated object, which keeps the deactivation event single;
  // StopSounds runs either way.
  if (HasState(kActivated)) {
    m_uState &= ~(kActive | kActivated | kDying);
    COrv7MissionEventSink::Get().OnObjDeactivated(this);
    m_effect.StopAll();
    if (COrv7Actor* pActor = GetActor()) {
      if ((pActor->m_uMeshSetFlags & 0x400u) != 0)
        if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) pDebris->RemoveObject(pActor);
      pActor->LeaveDrawList();
      // The actor manager renews the bodies of the actors it updates only: an inactive object's
      // would stay in the collision world where it was deactivated.
      pActor->ReleaseCollisionShapes();
    }
    if (COrv7Obj_Dfm* pDfm = GetDfm()) ObjWorld().OnDfmOwnerDeactivated(pDfm);
  }
  StopSounds();
}

void COrv7ObjBase::Fire(const void* pShot) {
  if (ObjWorld().HasArms()) ObjWorld().CreateArmsGenerator(pShot);
  m_effect.PlayFiringEffect(pShot);
}

// True means that the object is alive and its logic may run this frame; UpdateBody skips
// UpdateLogic on false.
bool COrv7ObjBase::UpdateState(float fDelta) {
  m_effect.UpdateBurning();
  if (m_pFlight) m_pFlight->OnSpawn(fDelta);
  if ((m_attribute.m_uFlags & 0x403800u) != 0) m_uState |= kAttached;
  m_life.Update(fDelta);
  if (m_life.IsAlive()) {
    if (m_pParent && m_pParent->m_life.IsDead()) {
      // The parent's life flags become the cause, with kIgnoreImpacts removed and 0x10 added. The
      // death timer is first advanced on a later call, since this one returns here.
      Destroy((m_pParent->m_life.m_uFlags & ~COrv7Obj_Life::kIgnoreImpacts) | 0x10u, 0.0f);
      return false;
    }
    if (m_pOnline) m_pOnline->UpdateProtection(fDelta);
    m_lockOnTimer.Update(fDelta);
    if (m_lockOnTimer.IsRunning() && m_lockOnTimer.GetTime() > 2.0f && IsAutoControlled()) {
      m_lockOnTimer.Stop();
      m_uState |= kLockOnAllowed;
    }
    return true;
  }
  m_deathTimer.Update(fDelta);
  PostMoveCheck(fDelta);
  // A time of exactly 0 already ends the dying phase; Deactivate does its removal work once, so
  // later calls only stop sounds.
  if (m_deathTimer.GetTime() <= 0.0f) Deactivate();
  return false;
}

void COrv7ObjBase::UpdateBody(float fDelta, int32_t) {
  if (UpdateState(fDelta)) UpdateLogic(fDelta, 0);
}

void COrv7ObjBase::PostUpdate(float fDelta) {
  if ((m_attribute.m_uFlags & 0x403800u) != 0) FollowParent();
  if (m_pScriptControl) m_pScriptControl->PostUpdate(fDelta);
  COrv7ObjBase* pTarget = GetTarget();
  COrv7ObjBase* pPrevious = m_lastTarget.Get();
  if (pTarget != pPrevious) COrv7MissionEventSink::Get().OnObjTargetChanged(this, pTarget, pPrevious);
  m_lastTarget.Set(pTarget);
  m_effect.PostUpdate();
  m_uState &= ~kAttached;
}

COrv7Obj_Flight* COrv7ObjBase::EnsureFlight() {
  if (!m_pFlight) m_pFlight = ObjWorld().MakeFlight(this);
  return m_pFlight;
}

COrv7Obj_Gunner* COrv7ObjBase::EnsureScriptControl() {
  // Unlike EnsureFlight, this returns null when the component exists already; a non-null result
  // means it was made by this call.
  if (m_pScriptControl) return nullptr;
  m_pScriptControl = ObjWorld().MakeScriptControl(this);
  return m_pScriptControl;
}

void COrv7ObjBase::RenewSerial() {
  m_nSerial = TakeSerial();
  // Targets stored under the old generation stop matching in IsTargeting.
  ++m_nGeneration;
  // The mission events store the new generation as the slot's hold value.
  if (COrv7ObjManager* pManager = CurrentObjManager()) {
    if (pManager->GetObj(m_nObjId) == this && m_nObjId >= 0) pManager->SetHoldValue(m_nObjId, m_nGeneration);
  }
}

void COrv7ObjBase::SaveActiveBits() {
  // The shift works only while each saved bit sits two places above its active bit. A second save
  // before a restore would store cleared bits and lose the first state.
  m_uState = (m_uState & ~(kSavedActive | kSavedActivated)) | ((m_uState & (kActive | kActivated)) << 2);
  m_uState &= ~(kActive | kActivated);
}

void COrv7ObjBase::RestoreActiveBits() {
  m_uState = (m_uState & ~(kActive | kActivated)) | ((m_uState & (kSavedActive | kSavedActivated)) >> 2);
  m_uState &= ~(kSavedActive | kSavedActivated);
}

bool COrv7ObjBase::IsNpc() const {
  return !IsPlayer() && !IsOtherPlayer() && !IsBot() && (m_attribute.m_uFlags & 0x4u) == 0;
}

bool COrv7ObjBase::IsLocallyControlled() const {
  // The player is local in every mode. Other objects need offline play or authority, and must also
  // be a bot or have control bit 0x1.
  return IsPlayer() || (!(COrv7PlayMode::IsOnline() && !COrv7PlayMode::HasAuthority()) && (IsBot() || (m_attribute.m_uControl & 0x1u) != 0));
}

bool COrv7ObjBase::IsLockable() const {
  return !HasState(kHiddenByPath) && (m_attribute.m_uStatus & 0x44u) == 0;
}

bool COrv7ObjBase::IsHittable() const { return !m_life.IsDead() && (m_uTargetable & 0x1u) != 0; }

// The serial, type, category, side and kind are copied with the poses, so both objects share one
// serial afterwards; targets, life and components keep their own values.
void COrv7ObjBase::CopyPose(const COrv7Obj& source) {
  m_current = source.m_current;
  m_next = source.m_next;
  m_nSerial = source.m_nSerial;
  m_nTypeId = source.m_nTypeId;
  m_nCategory = source.m_nCategory;
  m_nSide = source.m_nSide;
  m_nKind = source.m_nKind;
}

bool COrv7ObjBase::IsTargeting(const COrv7ObjBase* pOther) const {
  return pOther && m_target.m_nObjId == pOther->m_nObjId && m_target.m_nGeneration == pOther->m_nGeneration;
}

void COrv7ObjBase::ClearTarget() {
  m_target.Clear();
  OnTargetChanged();
}

float COrv7ObjBase::GetSpeed() const {
  if (std::fabs(m_vVelocity.x) < zylib::kTinyThreshold && std::fabs(m_vVelocity.y) < zylib::kTinyThreshold &&
      std::fabs(m_vVelocity.z) < zylib::kTinyThreshold)
    return 0.0f;
  return std::sqrt(m_vVelocity.Dot3(m_vVelocity));
}

zylib::Vector4* COrv7ObjBase::GetStepVelocity(float fDelta, zylib::Vector4* pOut) const {
  // The negated test also catches NaN. Moving 5 units in 0.5 s gives 10 per second.
  if (!(fDelta > 0.0f)) {
    *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
    return pOut;
  }
  const zylib::Vector4& n = m_next.m_vPosition;
  const zylib::Vector4& c = m_current.m_vPosition;
  *pOut = {(n.x - c.x) / fDelta, (n.y - c.y) / fDelta, (n.z - c.z) / fDelta, 0.0f};
  return pOut;
}

bool COrv7ObjBase::HitsSegment(const zylib::Vector4& a, const zylib::Vector4& b) const {
  if (!HasState(kActivated)) return false;
  const COrv7Actor* pActor = GetActor();
  // An object at 0 hit points with attribute bit 0x2 is passed through, unless its actor has draw
  // type 4 or its model is in mode 1; without an actor the model test still runs.
  if (m_life.m_fHitPoints <= 0.0f && (m_attribute.m_uFlags & 0x2u) != 0 && pActor && pActor->m_nDrawType != 4 &&
      m_model.m_nMode != 1)
    return false;
  zylib::Vector4 centre;
  return m_model.HitsSegment(&centre, a, a, b, 0.0f);
}

bool COrv7ObjBase::ContainsPoint(const zylib::Vector4& p, float fRadius) const {
  return HasState(kActivated) && m_model.ContainsPoint(p, fRadius);
}

namespace {

COrv7SoundObjectBase* Resolve(const COrv7ObjBase::SoundRef& r) {
  return IsSoundObjectLive(r.pSound, r.auId) ? r.pSound : nullptr;
}

}  // namespace

COrv7SoundObjectBase* COrv7ObjBase::GetSecondSound() const { return Resolve(m_secondSound); }

void COrv7ObjBase::SetSecondSound(COrv7SoundObjectBase* pSound) {
  m_secondSound = pSound ? SoundRef{{pSound->GetIdWord(0), pSound->GetIdWord(1)}, pSound} : SoundRef{{0, 0}, nullptr};
}

void COrv7ObjBase::StopSounds() {
  for (SoundRef* r : {&m_loopSound, &m_secondSound}) {
    if (COrv7SoundObjectBase* pSound = Resolve(*r)) ReleaseObjSound(r->auId, pSound);
    *r = {{0, 0}, nullptr};
  }
}

void COrv7ObjBase::OnCreateCompleted() {
  if (!GetActor()) return;
  m_model.SelectDamageModel(1);
  m_model.UpdateWorldCentres(m_current);
  SyncModel(0, m_current, this);
  COrv7MissionEventSink::Get().OnObjModelPlaced(this);
}

void COrv7ObjBase::UpdateVelocity(float fDelta) {
  // A zero step keeps the previous velocity, whereas GetStepVelocity would return zero.
  if ((m_attribute.m_uFlags & COrv7Obj_Attribute::kListed) == 0 || !(fDelta > 0.0f)) return;
  const zylib::Vector4& a = m_current.m_vPosition;
  const zylib::Vector4& b = m_next.m_vPosition;
  m_vVelocity = {(b.x - a.x) / fDelta, (b.y - a.y) / fDelta, (b.z - a.z) / fDelta, 0.0f};
}

void COrv7ObjBase::UpdateTransform(bool bResetVelocity) {
  // A reset commits the pose for every object; otherwise an object without kListed keeps its
  // current pose.
  if (bResetVelocity) {
    m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  } else if ((m_attribute.m_uFlags & COrv7Obj_Attribute::kListed) == 0) {
    return;
  }
  m_current.Assign(m_next);
  // Only x and z are limited, and only in m_current; height and m_next keep their values.
  m_current.m_vPosition.x = std::clamp(m_current.m_vPosition.x, -65536.0f, 65536.0f);
  m_current.m_vPosition.z = std::clamp(m_current.m_vPosition.z, -65536.0f, 65536.0f);
  if (bResetVelocity && IsPlayer()) {
    if (zylib::CZyLocator* pSaved = GetSavedPose()) pSaved->Assign(m_current);
  }
  m_model.UpdateWorldCentres(m_current);
}

bool COrv7ObjBase::FollowsLiveParent() const {
  constexpr uint32_t kInFormation = 0x2000u;
  if ((m_attribute.m_uFlags & (COrv7Obj_Attribute::kHasParent | kInFormation)) == 0) return false;
  const COrv7ObjBase* pParent = m_pParent;
  return pParent && pParent->HasState(kActivated) && (pParent->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) == 0;
}

bool COrv7ObjBase::FollowParent() {
  const uint32_t uFlags = m_attribute.m_uFlags;
  COrv7ObjBase* pParent = nullptr;
  // Mask 0x400800 selects attachment to an object, 0x3000 placement by the flight component, and
  // neither means nothing to follow. The placement branch returns true even without a flight
  // component.
  if ((uFlags & 0x400800u) == 0) {
    if ((uFlags & 0x3000u) == 0) return false;
    if (m_pFlight) m_pFlight->PlaceAtUnit();
    return true;
  }
  if ((uFlags & COrv7Obj_Attribute::kHasParent) != 0) pParent = m_pParent;
  else if (m_pFlight) pParent = m_pFlight->GetUnitOrderTarget();
  if (!pParent || !pParent->HasState(kActivated)) return false;
  const zylib::Vector4* r = pParent->m_next.m_mtxRotation.row;
  const zylib::Vector4& p = pParent->m_next.m_vPosition;
  const zylib::Vector4& o = m_vAttachOffset;
  // The offset is measured along the parent's axes. With the parent at (100, 0, 0) and offset (0,
  // 0, -10), no turn gives (100, 0, -10); a yaw of 90 degrees makes row 2 (1, 0, 0) and gives (90,
  // 0, 0).
  m_next.m_vPosition = {p.x + o.x * r[0].x + o.y * r[1].x + o.z * r[2].x, p.y + o.x * r[0].y + o.y * r[1].y + o.z * r[2].y,
                        p.z + o.x * r[0].z + o.y * r[1].z + o.z * r[2].z, 1.0f};
  m_next.m_mtxRotation = pParent->m_next.m_mtxRotation;
  if (m_afAttachExtra[1] != 0.0f) m_next.RotateY(m_afAttachExtra[1]);
  return true;
}

bool COrv7ObjBase::GetUnitFlightPath(const void** ppPath, int32_t* pnEntry) const {
  *ppPath = nullptr;
  *pnEntry = -1;
  int32_t nGroup = 0, nEntry = 0;
  if (!ObjWorld().GetUnitPathEntryKeys(m_nUnitId, &nGroup, &nEntry)) return false;
  return ObjWorld().FindPathEntry(ppPath, pnEntry, nGroup, nEntry);
}

float COrv7ObjBase::GetGroundHeight(const zylib::Vector4& position) {
  const float fHeight = COrv7CollisionWorld::QueryGroundHeight(position);
  // No hit, or a height above 10000, is taken as ground level 0; other negative heights pass
  // through.
  return fHeight == COrv7CollisionWorld::kNoHit || fHeight > 10000.0f ? 0.0f : fHeight;
}

void COrv7ObjBase::DestroyWithDelay(float fSeconds) {
  if (fSeconds < 0.0f) fSeconds = 0.0f;
  // The delay is converted at 30 frames per second, so 2 s gives frame 60; it is set before
  // Destroy so that the actor has it when the death begins.
  if (COrv7Actor* pActor = GetActor()) pActor->m_fDamagedFrame = 30.0f * fSeconds;
  Destroy(0x800000u, fSeconds);
}

bool COrv7ObjBase::IsUpAxisTiltedOver(float fDegrees) const {
  // The y part of the up row is the cosine of its tilt. For 60 degrees the limit is 0.5, so 0.4 is
  // tilted over and exactly 0.5 is not.
  return std::cos(fDegrees * 0.017453292f) > m_current.m_mtxRotation.row[1].y;
}

}  // namespace ORV
