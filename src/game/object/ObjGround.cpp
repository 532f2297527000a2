/*
 * Drives a ground object: it follows its unit's route, aims a turret, fires weapon entries,
 * settles on the terrain and breaks up or sinks when destroyed. UpdateLogic steers before it
 * moves, because steering only writes the target speed and heading that UpdateHullMove then
 * chases, reading m_current and writing m_next. The turret angles kept by StepTurret feed both the
 * bone pose and the firing locator. A shot that needs a clear line is requested in
 * UpdateFireEntries and settled in UpdateMovement. BindComponents caches the ground parameters,
 * joints and muzzles used by the rest; without the parameters, hull and turret are not driven
 * here.
 */
#include "game/object/ObjGround.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/StepDelta.h"
#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorMeasures.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsManager.h"
#include "game/object/ObjSoundWorld.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/ObjAircraft.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "game/unit/UnitOrderEntry.h"
#include "physics/manager/DebrisManager.h"
#include "save/Property.h"

namespace ORV {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = 0.017453292f;
constexpr int32_t kSightFlags = 8;

// The w of the result is forced to 0, so the difference of two points is a direction.
zylib::Vector4 Sub(const zylib::Vector4& a, const zylib::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// The pure yaw rotation of an angle applied to a vector (x, z turn toward +X for positive angles).
zylib::Vector4 TurnY(const zylib::Vector4& v, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}

// The debris bodies' tuning: value A and value C (halved as the spin); the large set's size.
constexpr float kDebrisBodyA = 15.0f;
constexpr float kDebrisBodySpin = 1.0f * 0.5f;
constexpr float kDebrisLargeSize = 30.0f;
constexpr uint32_t kModelBroken = 0x8000;    // actor flag
constexpr uint32_t kModelShown = 0x400;      // actor mesh-set flag
constexpr uint32_t kInfoNoBreakUp = 0x80;    // model information flags
constexpr uint32_t kInfoLargeDebris = 0x10000;
constexpr uint32_t kNoDebris = 0x80000;      // flight component's order flags
constexpr uint32_t kSinkTrackMask = 0xC000;
constexpr float kSinkFrameRate = 29.999998f;
constexpr uint32_t kTypeNpcBreaker = 593;
constexpr uint8_t kMemberThrowKind = 13;

// A missing actor or missing model data reads as no flags set, so callers can test bits without
// checking for null first.
uint32_t InfoFlags(const COrv7Actor* pActor) { return pActor && pActor->m_pModelData ? pActor->m_pModelData->m_uFlags : 0; }

}  // namespace

COrv7ObjGround::COrv7ObjGround() {
  m_nKind = kObjKindGround;
  m_nCategory = 6;
  Restart();
}

COrv7ObjGround::~COrv7ObjGround() = default;

// Yaw measured from +Z toward +X, in radians: (1, 0, 0) gives pi/2. An axis with almost no
// horizontal part has no usable yaw and gives 0. This is the inverse of YawRows, whose row 2 is
// (sin, 0, cos).
float COrv7ObjGround::HeadingOf(const zylib::Vector4& axis) {
  if (std::fabs(axis.x) < zylib::kTinyThreshold && std::fabs(axis.z) < zylib::kTinyThreshold) return 0.0f;
  return std::atan2(axis.x, axis.z);
}

// Builds an upright rotation, so any pitch and roll the hull had is lost. UpdateMovement tilts the
// hull to the ground normal again.
zylib::Matrix34 COrv7ObjGround::YawRows(float fHeading) {
  const float c = std::cos(fHeading), s = std::sin(fHeading);
  zylib::Matrix34 m;
  m.row[0] = {c, 0.0f, -s, 0.0f};
  m.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m.row[2] = {s, 0.0f, c, 0.0f};
  return m;
}

// Corrects by a single full turn, so the input must lie within three half turns of zero. For
// example, 3.5 becomes about -2.78.
float COrv7ObjGround::WrapOnce(float fAngle) {
  if (fAngle > kPi) return fAngle - 2.0f * kPi;
  if (fAngle < -kPi) return fAngle + 2.0f * kPi;
  return fAngle;
}

// Weight of the aim lead for a target speed. The table holds the speed up to which the lead is
// full, the speed above which it is zero, a middle speed, and the weight at that middle speed.
// With {100, 300, 200, 0.4}, speed 150 gives 0.7, 250 gives 0.2 and 301 gives 0. The order of the
// tests also keeps both divisors above zero.
float COrv7ObjGround::LeadWeight(const float afTable[4], float v) {
  const float s0 = afTable[0], s1 = afTable[1], s2 = afTable[2], wmax = afTable[3];
  if (v > s1) return 0.0f;
  if (v > s2) return wmax * (1.0f - std::clamp((v - s2) / (s1 - s2), 0.0f, 1.0f));
  if (v > s0) return 1.0f - (1.0f - wmax) * std::clamp((v - s0) / (s2 - s0), 0.0f, 1.0f);
  return 1.0f;
}

// Maps a non-negative random number to a step between -1 and 1 and scales it by the spread: 1500
// with a spread of 0.4 gives 0.2.
float COrv7ObjGround::SweepOffset(int32_t nRandom, float fSpread) {
  return static_cast<float>(nRandom % 2001 - 1000) * 0.001f * fSpread;
}

// Velocity that throws a body toward the fixed point (6203, 41, 3219). The upward speed reaches
// 60% of the height difference, and the horizontal speed covers 60% of the distance in the time to
// the top. From y = 1 the upward speed is about 21.7 and the time about 2.2 s. The result is
// multiplied by fDelta, so it is movement per step, not per second.
zylib::Vector4 COrv7ObjGround::ThrowVelocity(const zylib::Vector4& p, float fDelta) {
  // Above the point's height the root would be of a negative number: no upward speed then.
  const float fRise = 41.0f - p.y;
  const float vy = fRise > 0.0f ? std::sqrt(fRise * 0.6f * 19.6133f) : 0.0f;
  // The factor is 1/g, giving the time until the upward speed is used up. The floor of 0.01 keeps
  // the divisions below defined when there is no upward speed.
  const float t = std::max(vy * 0.10197162f, 0.01f);
  return {(6203.0f - p.x) * 0.6f / t * fDelta, vy * fDelta, (3219.0f - p.z) * 0.6f / t * fDelta, 0.0f};
}

// The joint key itself carries the limit, ten degrees per step above 0x8033: key 0x8036 means 30
// degrees, returned in radians.
float COrv7ObjGround::PitchLimitOfKey(int32_t nKey) { return static_cast<float>(nKey - 0x8033) * 10.0f * kDegree; }

zylib::Vector4 COrv7ObjGround::YawJointRotation(float fYaw) {
  return {0.0f, std::sin(fYaw * 0.5f), 0.0f, std::cos(fYaw * 0.5f)};
}

// The angle is negated because a negative turn around X raises the gun, as in GetFireLocator. With
// a limit of 0, which BindComponents leaves when no pitch joint is found, the result is the
// identity rotation.
zylib::Vector4 COrv7ObjGround::PitchJointRotation(float fPitch, float fLimit) {
  const float p = std::fabs(fPitch) > fLimit ? -fLimit * 0.5f : -fPitch * 0.5f;
  return {std::sin(p), 0.0f, 0.0f, std::cos(p)};
}

int32_t COrv7ObjGround::GetPlayType() const {
  const int32_t nKey = GetCurrentMissionKey(COrv7Property::GetInstance());
  return nKey != 0 ? COrv7MissionInformation::GetInstance().GetPlayType(nKey) : 0;
}

// Play type 3 takes precedence; the player's DFM state is looked at only for the other play types.
// The four values are copied in the order LeadWeight expects.
void COrv7ObjGround::GetLeadTable(float afOut[4]) const {
  int32_t nTable = COrv7ArmsNpcTuner::kLeadDefault;
  if (GetPlayType() == 3) {
    nTable = COrv7ArmsNpcTuner::kLeadPlayType3;
  } else {
    const COrv7ObjManager* pManager = CurrentObjManager();
    COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
    if (pPlayer && pPlayer->IsInDfm()) nTable = COrv7ArmsNpcTuner::kLeadDfm;
  }
  const float* pTable = COrv7ArmsNpcTuner::GetInstance().GetLeadTable(nTable);
  for (int32_t i = 0; i < 4; ++i) afOut[i] = pTable[i];
}

int32_t COrv7ObjGround::GetAimWarningState() const {
  if (!m_pFlight || !m_pFlight->IsAnyEntryRunning()) return 0;
  const SFlightWeaponEntry* pEntry = m_pFlight->GetWeaponEntry(0);
  if (!pEntry || pEntry->nWeaponClass != 7) return 0;
  const float fTimer = m_pFlight->GetEntryTimer(0);
  if (fTimer <= 0.0f) return 0;
  return fTimer < pEntry->fAimTime ? 1 : 2;
}

void COrv7ObjGround::Reset() {
  // The wreck's debris body leaves the world with it.
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance()) pDebris->ReleaseOwnedBodies(this);
  COrv7ObjBase::Reset();
  m_fSpeed = m_fTargetSpeed = m_fTargetHeading = 0.0f;
  m_fTurretYaw = m_fTurretPitch = 0.0f;
  m_fSweepTimer = m_fSweepYaw = m_fSweepPitch = 0.0f;
  m_uGroundFlags = 0;
  m_pSightRequest = nullptr;
  m_bShotPending[0] = m_bShotPending[1] = m_bShotPending[2] = 0;
  m_bFirstUpdate = 1;
  m_fBaseFloat = 2.5f;
  m_nBaseMode = 2;
  m_nDestroyKind = 0;
  const COrv7Actor* pActor = GetActor();
  // The depth is worked out only while it is still zero. A non-zero value is also the switch that
  // sends Destroy and PostMoveCheck down the sinking path.
  if (m_nCategory == 8 && m_pFlight && pActor && m_fSinkDepth == 0.0f) {
    // The box starts inside out, minimum above maximum, so the first real extent replaces both
    // ends. Half of the wider side along X is then stored as a negative depth: X from -6 to 8
    // gives -4.
    float afExtent[6] = {65536.0f, 65536.0f, 65536.0f, -65536.0f, -65536.0f, -65536.0f};
    if (ComputeActorExtents(*pActor, afExtent)) m_fSinkDepth = -0.5f * std::max(afExtent[3], -afExtent[0]);
  }
  if (GetTypeId() == kStaticBoxType) ReleaseStaticBox();
}

namespace {

COrv7ActorSkeleton* SkeletonOf(const COrv7ActorModel* pModel) {
  return pModel && pModel->m_pState ? pModel->m_pState->m_pSkeleton : nullptr;
}

}  // namespace

// Kind 0 marks a box as free, which is what UpdateStaticBox searches for. The index returns to -1
// even without a debris manager, so a repeated call does nothing.
void COrv7ObjGround::ReleaseStaticBox() {
  if (m_nStaticBox < 0) return;
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance())
    pDebris->SetStaticBox(static_cast<uint32_t>(m_nStaticBox), 0, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f,
                          {0.0f, 0.0f, 0.0f, 0.0f});
  m_nStaticBox = -1;
}

// Takes the first free box of the debris manager and keeps its index, so later calls only move
// that same box. If every box is taken, nothing is placed and the next call searches again.
void COrv7ObjGround::UpdateStaticBox() {
  COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  if (!pDebris || !GetActor()) return;
  if (m_nStaticBox < 0) {
    for (uint32_t i = 0; i < COrv7DebrisManager::kStaticBoxes; ++i)
      if (pDebris->m_aStaticBoxes[i].nKind == 0) {
        m_nStaticBox = static_cast<int32_t>(i);
        break;
      }
    if (m_nStaticBox < 0) return;
  }
  const zylib::Matrix34& r = m_current.m_mtxRotation;
  const zylib::Vector4& p = m_current.m_vPosition;
  // The box centre sits 3.7 along the object's up axis and 100 along its forward axis, so it turns
  // and tilts with the object.
  const zylib::Vector4 c = {p.x + 3.7f * r.row[1].x + 100.0f * r.row[2].x, p.y + 3.7f * r.row[1].y + 100.0f * r.row[2].y,
                            p.z + 3.7f * r.row[1].z + 100.0f * r.row[2].z, 1.0f};
  // The angle between +Z and the flattened forward axis, negative toward -X.
  const zylib::Vector4& f = r.row[2];
  const float l = std::sqrt(f.x * f.x + f.z * f.z);
  // The clamp guards acos against rounding just past 1, and a vertical forward axis gives yaw 0.
  // As acos cannot tell left from right, the sign comes from f.x: forward (-1, 0, 0) gives -pi/2.
  float fYaw = l > 0.0f ? std::acos(std::clamp(f.z / l, -1.0f, 1.0f)) : 0.0f;
  if (f.x < 0.0f) fYaw = -fYaw;
  pDebris->SetStaticBox(static_cast<uint32_t>(m_nStaticBox), 1, c, fYaw,
                        {57.14f * 0.5f, 26.37f * 0.5f, 192.25f * 0.5f, 0.0f});
}

void COrv7ObjGround::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_pGroundParam = m_pFlight ? m_pFlight->m_pGroundMove : nullptr;
  // Node 0 stands for "no joint" here: failed searches are raised to 0, and UpdateBonePose writes
  // only to nodes above 0.
  m_nTurretYawNode = m_nGunPitchNode = 0;
  m_pMuzzleMain = m_pMuzzleSpecial = nullptr;
  m_pMuzzleAlt[0] = m_pMuzzleAlt[1] = nullptr;
  m_nAltMuzzle = 0;
  m_fGunPitchLimit = 0.0f;
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  // Without detail levels only the yaw joint is looked up. The muzzles stay null, so
  // GetFireLocator falls back to the aim position or the object's own position.
  if (pActor->m_nLodEnabled == 0) {
    const COrv7ActorModel* pModel = pActor->GetActiveModel();
    if (const COrv7ActorSkeleton* pSkeleton = SkeletonOf(pModel))
      m_nTurretYawNode = std::max(pSkeleton->FindNodeByKey(kYawJointKey), 0);
    return;
  }
  // The first slot that has a skeleton supplies the joints and muzzles, and the loop ends there.
  // The node numbers found are later applied to the other slots as well.
  for (int32_t nSlot = 0; nSlot < 4; ++nSlot) {
    const COrv7ActorModel* pModel = pActor->GetSlot(nSlot);
    const COrv7ActorSkeleton* pSkeleton = SkeletonOf(pModel);
    if (!pSkeleton) continue;
    m_nTurretYawNode = std::max(pSkeleton->FindNodeByKey(kYawJointKey), 0);
    // The first pitch key present wins, and its number also sets the pitch limit.
    for (int32_t nKey = kPitchJointFirst; nKey <= kPitchJointLast; ++nKey) {
      const int32_t nNode = pSkeleton->FindNodeByKey(static_cast<uint32_t>(nKey));
      if (nNode <= 0) continue;
      m_nGunPitchNode = nNode;
      m_fGunPitchLimit = PitchLimitOfKey(nKey);
      break;
    }
    // These members point at matrices handed out by the actor and are not copies, so they must be
    // bound again when the actor changes.
    const auto muzzle = [&](int32_t nKey) {
      zylib::Matrix44* pMatrix = nullptr;
      return pActor->GetAttachPointMatrix(nSlot, &pMatrix, nKey, -1, -1) > 0 ? pMatrix : nullptr;
    };
    m_pMuzzleMain = muzzle(64);
    m_pMuzzleSpecial = muzzle(425);
    m_pMuzzleAlt[0] = muzzle(65);
    m_pMuzzleAlt[1] = muzzle(66);
    break;
  }
}

void COrv7ObjGround::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  if (m_pFlight) m_pFlight->UpdateFireControl(fDelta);
  const bool bRules = COrv7PlayMode::IsMissionRules();
  // The pose is written before UpdateAttack turns the turret, so it shows the angles left by the
  // previous call.
  if (m_pGroundParam && m_pGroundParam->fTurretRate != 0.0f && m_nKind != kObjKindHuman && bRules) UpdateBonePose(0.0f);
  if (HasAttackOrder()) UpdateAttack(fDelta);
  // Route following must come first: it sets the target speed and heading that UpdateHullMove uses
  // in the same call. Attached objects are not steered here.
  if (!HasState(kAttached) && bRules && m_pGroundParam) {
    FollowUnitRoute(fDelta);
    UpdateHullMove(fDelta);
  }
  if (m_bFirstUpdate) {
    m_fBaseFloat = 10.0f;
    m_nBaseMode = 3;
    m_bFirstUpdate = 0;
  } else {
    m_fBaseFloat = 2.5f;
    // A standing object gets mode 0. One that moves without a unit, or whose unit has no readable
    // move order, keeps the mode it already had.
    if (m_fSpeed == 0.0f) {
      m_nBaseMode = 0;
    } else if (const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId)) {
      // Moving under the unit's move step: 2, or 3 with attack-setting bit 0x10.
      SOrv7UnitOrderEntry entry;
      if (ReadCurrentOrderEntry(pUnit->m_mainOrder, &entry) && entry.nKind == COrv7Unit_OrderBase::kMove)
        m_nBaseMode = m_pFlight && (m_pFlight->m_uOrderFlags & 0x10u) != 0 ? 3 : 2;
    }
  }
  if (GetTypeId() == kStaticBoxType && m_life.IsAlive()) UpdateStaticBox();
}

// Turns and accelerates within the limits of the ground parameters. A dead hull, or one with no
// turn rate, keeps the rotation already in m_next but still moves along it.
void COrv7ObjGround::UpdateHullMove(float fDelta) {
  if (!m_pGroundParam) return;
  const SGroundMoveParam& p = *m_pGroundParam;
  const float h = HeadingOf(m_current.m_mtxRotation.row[2]);
  if (p.fTurnRate > 0.0f && m_life.IsAlive()) {
    // Wrapping picks the shorter way round: from heading 3.0 to -3.0 the raw difference of -6.0
    // becomes about 0.28.
    const float e = WrapOnce(m_fTargetHeading - h);
    // The turn never exceeds the remaining error, so the hull stops on its target heading instead
    // of swinging around it.
    const float fStep = std::min(std::fabs(e), p.fTurnRate * fDelta);
    m_next.m_mtxRotation = YawRows(h + (e >= 0.0f ? fStep : -fStep));
  }
  const float fStep = p.fAccel * fDelta;
  if (m_fSpeed < m_fTargetSpeed) m_fSpeed = std::min(m_fSpeed + fStep, m_fTargetSpeed);
  else if (m_fSpeed > m_fTargetSpeed) m_fSpeed = std::max(m_fSpeed - fStep, m_fTargetSpeed);
  // An order may ask for more speed than the vehicle has, so the cap applies after acceleration.
  // It is given in km/h and converted here.
  m_fSpeed = std::min(m_fSpeed, p.fMaxSpeed * kKmhToMs);
  // The step follows the rotation just written, so the hull moves along its new heading.
  const zylib::Vector4& f = m_next.m_mtxRotation.row[2];
  m_next.m_vPosition.x += f.x * m_fSpeed * fDelta;
  m_next.m_vPosition.y += f.y * m_fSpeed * fDelta;
  m_next.m_vPosition.z += f.z * m_fSpeed * fDelta;
}

// World position of this member's place in the unit. In a column, members are spaced along the
// unit's forward axis by index: member 3 with spacing 20 sits at 60, and an unset index of 0xFFFF
// counts as 0. Otherwise the attach record gives the offset; without a record the goal is the
// unit's own position.
zylib::Vector4 COrv7ObjGround::SlotPoint(const COrv7Unit& unit, const SOrv7UnitOrderEntry& entry) const {
  zylib::Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  if ((entry.uOptions & SOrv7UnitOrderEntry::kColumn) != 0) {
    offset.z = static_cast<float>(m_nMemberIndex == 0xFFFF ? 0 : m_nMemberIndex) * entry.fSpacing;
  } else if (const SOrv7AttachRecord* pPlace = m_pFlight ? m_pFlight->m_missionData.m_pAttach : nullptr) {
    offset = pPlace->vOffset;
  }
  const zylib::Matrix34& r = unit.m_current.m_mtxRotation;
  const zylib::Vector4& u = unit.m_current.m_vPosition;
  return {u.x + offset.x * r.row[0].x + offset.y * r.row[1].x + offset.z * r.row[2].x,
          u.y + offset.x * r.row[0].y + offset.y * r.row[1].y + offset.z * r.row[2].y,
          u.z + offset.x * r.row[0].z + offset.y * r.row[1].z + offset.z * r.row[2].z, 1.0f};
}

void COrv7ObjGround::FollowUnitRoute(float /*fDelta*/) {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  if (!pUnit || !pUnit->m_mainOrder.GetCurrentEntry()) return;
  SOrv7UnitOrderEntry entry;
  // An entry that exists but cannot be read stops the hull at once. With no unit or no entry at
  // all, the return above leaves speed and heading targets as they were.
  if (!ReadCurrentOrderEntry(pUnit->m_mainOrder, &entry)) {
    m_fSpeed = m_fTargetSpeed = 0.0f;
    return;
  }
  const float fUnitHeading = HeadingOf(pUnit->m_current.m_mtxRotation.row[2]);
  const zylib::Vector4 goal = SlotPoint(*pUnit, entry);
  const float fSpeed = entry.fSpeedKmh * kKmhToMs;
  if (entry.nKind == COrv7Unit_OrderBase::kMove) {
    // The arrival speed equals the order speed because the place moves along with the unit, so the
    // hull must not brake to a stop there. A cruise speed of 0 makes SteerToPoint use the maximum
    // speed, letting a straggler catch up.
    SteerToPoint(goal, fSpeed, fUnitHeading, 0.0f);
    // With this option a category 6 hull stands still while its heading differs by a degree or
    // more. The heading target stays set, so UpdateHullMove turns it on the spot.
    if (m_nCategory == 6 && (entry.uOptions & SOrv7UnitOrderEntry::kTurnInPlace) != 0 &&
        std::fabs(m_fTargetHeading - HeadingOf(m_current.m_mtxRotation.row[2])) >= 0.017453292f)
      m_fSpeed = m_fTargetSpeed = 0.0f;
    return;
  }
  // Once parked, the hull is not steered again under a standing order. Move orders return before
  // this test, and Reset clears the flag.
  if ((m_uGroundFlags & kHolding) != 0) return;
  const SOrv7AttachRecord* pPlace = m_pFlight ? m_pFlight->m_missionData.m_pAttach : nullptr;
  const float fHeading = fUnitHeading + (pPlace ? pPlace->vAngles.y : 0.0f);
  const int32_t r = SteerToPoint(goal, 0.0f, fHeading, fSpeed);
  if (r == kSteerBraking) {
    m_fTargetSpeed = 0.0f;
  } else if (r == kSteerArrived) {
    m_fSpeed = m_fTargetSpeed = 0.0f;
    m_uGroundFlags |= kHolding;
    m_fTargetHeading = fHeading;
  }
}

// Sets only the target speed and heading, and reports whether the hull has arrived, must brake or
// is still travelling. fArrival is the speed wanted at the goal; a zero fCruise means the
// vehicle's maximum speed.
int32_t COrv7ObjGround::SteerToPoint(const zylib::Vector4& goal, float fArrival, float /*fHeading*/, float fCruise) {
  zylib::Vector4 d = Sub(goal, m_current.m_vPosition);
  if (IsFlag10Target()) d.y = 0.0f;
  const float fDistance = d.Length3();
  if (fDistance < ArrivalRadius()) {
    m_fTargetSpeed = fArrival;
    m_fTargetHeading = std::atan2(d.x, d.z);
    return kSteerArrived;
  }
  const float fLocalZ = d.Dot3(m_current.m_mtxRotation.row[2]);
  const float fAccel = m_pGroundParam ? m_pGroundParam->fAccel : 0.0f;
  const float fMax = m_pGroundParam ? m_pGroundParam->fMaxSpeed * kKmhToMs : 0.0f;
  if (fLocalZ >= 0.0f) {
    m_fTargetHeading = std::atan2(d.x, d.z);
    // Without an acceleration the hull cannot brake early.
    if (fAccel > 0.0f) {
      const float dv = m_fSpeed - fArrival;
      // Distance needed to change to the arrival speed, dv squared over twice the acceleration:
      // from 20 to 0 at 4 per second squared it is 50, so braking starts inside that range.
      if (fDistance < dv * dv * 0.5f / fAccel) {
        m_fTargetSpeed = fArrival;
        return kSteerBraking;
      }
    }
    m_fTargetSpeed = fCruise != 0.0f ? fCruise : fMax;
    return kSteerTravelling;
  }
  // The goal lies behind. The hull drops to a quarter of the arrival speed and turns round only if
  // the goal is at least 10 away; a closer one does not swing the heading back.
  m_fTargetSpeed = fArrival * 0.25f;
  m_fTargetHeading = fDistance >= 10.0f ? std::atan2(d.x, d.z) : HeadingOf(m_current.m_mtxRotation.row[2]);
  // This may push the target heading past pi, which UpdateHullMove brings back through WrapOnce.
  if (fLocalZ < -0.99f) m_fTargetHeading += 0.17453292f;
  return kSteerTravelling;
}

void COrv7ObjGround::StepTurret(const zylib::Vector4& aim, float fDelta) {
  if (!m_pGroundParam) return;
  const SGroundMoveParam& p = *m_pGroundParam;
  if ((p.uFlags & 0x1u) == 0 || p.fTurretRate == 0.0f) return;
  const zylib::Vector4 v = Sub(aim, m_current.m_vPosition);
  const zylib::Matrix34& r = m_current.m_mtxRotation;
  // The dot products with the rotation rows express the aim offset in the hull's own axes.
  const zylib::Vector4 l = {v.Dot3(r.row[0]), v.Dot3(r.row[1]), v.Dot3(r.row[2]), 0.0f};
  const float c = std::cos(m_fTurretYaw), s = std::sin(m_fTurretYaw);
  // Takes the present turret yaw out of the offset, so atan2 yields the yaw still missing. With
  // the target at local +X and the turret already at pi/2, x is 0 and so is the error.
  const float x = l.x * c - l.z * s;
  const float z = l.x * s + l.z * c;
  const float fYawError = std::atan2(x, z);
  const float fElevation = std::atan2(l.y, std::sqrt(x * x + z * z));
  const float fStep = p.fTurretRate * fDelta;
  m_fTurretYaw += std::clamp(fYawError, -fStep, fStep);
  m_fTurretPitch += std::clamp(fElevation - m_fTurretPitch, -fStep, fStep);
  // A minimum and maximum that are both zero mean no limit, not a locked turret. The same holds
  // for pitch below.
  if (!(p.fYawMax == 0.0f && p.fYawMin == 0.0f)) m_fTurretYaw = std::clamp(m_fTurretYaw, p.fYawMin, p.fYawMax);
  if (!(p.fPitchMax == 0.0f && p.fPitchMin == 0.0f))
    m_fTurretPitch = std::clamp(m_fTurretPitch, p.fPitchMin, p.fPitchMax);
  m_fTurretYaw = WrapOnce(m_fTurretYaw);
}

void COrv7ObjGround::UpdateAttack(float fDelta) {
  if (m_target.m_nObjId < 0 && (m_target.m_uUnitId == 0xFFFF || m_target.m_uMemberIndex == 0xFFFF)) return;
  COrv7ObjBase* pTarget = GetTarget();
  // A dead or inactive target is dropped by setting both unit numbers to 0xFFFF, the values that
  // the check above treats as unset.
  if (!pTarget || pTarget->m_life.IsDead() || !pTarget->HasState(kActive)) {
    SetTargetByUnit(0xFFFF, 0xFFFF);
    return;
  }
  zylib::Vector4 aim = pTarget->m_current.m_vPosition;
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  SOrv7UnitOrderEntry entry;
  if (m_pGroundParam && m_pFlight && m_pFlight->IsAnyEntryRunning() && pUnit &&
      ReadCurrentOrderEntry(pUnit->m_mainOrder, &entry)) {
    // Sector fire: the guns sweep their sector and ignore the target.
    const float* a = entry.afSector;
    if (m_pGroundParam->fTurretRate > 0.0f) {
      m_fSweepTimer -= fDelta;
      if (m_fSweepTimer < 0.0f) {
        // A new random offset is held long enough for the turret to cross the wider spread from
        // edge to edge: a spread of 0.5 at rate 0.25 lasts 4 s. Reset zeroes the timer, so the
        // first step with a positive fDelta draws at once.
        m_fSweepTimer = std::max(a[2], a[3]) * 2.0f / m_pGroundParam->fTurretRate;
        m_fSweepYaw = SweepOffset(RandomInt(), a[2]);
        m_fSweepPitch = SweepOffset(RandomInt(), a[3]);
      }
    }
    zylib::Vector4 v = {0.0f, 0.0f, 100.0f, 0.0f};
    v = TurnY(v, m_fSweepYaw + a[0]);
    // The aim point starts 100 ahead, is turned to the sector's yaw, then tilted. Subtracting a[1]
    // makes a positive value raise the aim: 0.1 with no sweep and no yaw lifts it by about 10.
    const float c = std::cos(m_fSweepPitch - a[1]), s = std::sin(m_fSweepPitch - a[1]);
    v = {v.x, v.y * c - v.z * s, v.y * s + v.z * c, 0.0f};
    const zylib::Matrix34& r = m_current.m_mtxRotation;
    const zylib::Vector4& p = m_current.m_vPosition;
    aim = {p.x + v.x * r.row[0].x + v.y * r.row[1].x + v.z * r.row[2].x,
           p.y + v.x * r.row[0].y + v.y * r.row[1].y + v.z * r.row[2].y,
           p.z + v.x * r.row[0].z + v.y * r.row[1].z + v.z * r.row[2].z, 1.0f};
    StepTurret(aim, fDelta);
    UpdateFireEntries(fDelta);
    return;
  }
  // Lead for projectile guns.
  if (m_pFlight) {
    // Only the first entry of class 6 or 10 sets the lead; the break keeps it from being added
    // twice. A target 800 away and a projectile at 1000 m/s give 0.8 s, so a target velocity of 50
    // with weight 0.5 shifts the aim by 20. Zero projectile speed means no lead.
    for (int32_t i = 0; i < 3; ++i) {
      const SFlightWeaponEntry* pEntry = m_pFlight->GetWeaponEntry(i);
      if (!pEntry || (pEntry->nWeaponClass != 6 && pEntry->nWeaponClass != 10)) continue;
      const float fSpeed = pEntry->fProjectileSpeed * kKmhToMs;
      const float fDistance = Sub(aim, m_current.m_vPosition).Length3();
      const float t = fSpeed != 0.0f ? fDistance / fSpeed : 0.0f;
      float afTable[4];
      GetLeadTable(afTable);
      const float w = LeadWeight(afTable, pTarget->GetSpeed());
      aim.x += pTarget->m_vVelocity.x * t * w;
      aim.y += pTarget->m_vVelocity.y * t * w;
      aim.z += pTarget->m_vVelocity.z * t * w;
      break;
    }
  }
  if (m_pGroundParam && m_pGroundParam->fLeadAngle != 0.0f && !(m_pFlight && m_pFlight->IsAnyEntryRunning())) {
    const zylib::Vector4 off = Sub(aim, m_current.m_vPosition);
    const zylib::Vector4& tf = pTarget->m_current.m_mtxRotation.row[2];
    // The sign tells which way the target faces across the line of sight. For a target straight
    // ahead along +Z facing +X it is positive, so the aim turns toward +X, ahead of its nose.
    const float fCrossY = off.z * tf.x - off.x * tf.z;
    const zylib::Vector4 turned = TurnY(off, fCrossY >= 0.0f ? m_pGroundParam->fLeadAngle : -m_pGroundParam->fLeadAngle);
    aim = {m_current.m_vPosition.x + turned.x, m_current.m_vPosition.y + turned.y, m_current.m_vPosition.z + turned.z,
           1.0f};
  }
  StepTurret(aim, fDelta);
  UpdateFireEntries(fDelta);
}

// Ready entries fire at once, except under play type 3, where weapons other than 51 first need a
// clear line to the target.
void COrv7ObjGround::UpdateFireEntries(float /*fDelta*/) {
  if (!m_pFlight) return;
  const int32_t nPlayType = GetPlayType();
  COrv7ObjBase* pTarget = GetTarget();
  for (int32_t i = 0; i < 3; ++i) {
    if (!m_pFlight->IsEntryReady(i)) continue;
    const SFlightWeaponEntry* pEntry = m_pFlight->GetWeaponEntry(i);
    const int32_t nWeapon = pEntry ? GetArmsTypeForEquipKind(pEntry->nEquipKind) : -1;
    if (nPlayType != 3 || nWeapon == 51) {
      m_pFlight->FireEntry(i);
      continue;
    }
    // Only one line test is open at a time. Further ready entries wait for a later call, and only
    // the entry that made the request is marked as pending.
    if (m_pSightRequest || !pTarget) continue;
    COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
    if (!pManager) continue;
    zylib::Vector4 from = m_current.m_vPosition;
    from.y += 1.0f;
    zylib::Vector4 to = pTarget->m_current.m_vPosition;
    if (pTarget->m_nKind == kObjKindHuman && pTarget->m_nSide == 1) to.y += 0.5f;
    m_pSightRequest = pManager->RequestSegment(from, to, 1.0f, kSightFlags, m_nSerial, false);
    if (m_pSightRequest) m_bShotPending[i] = 1;
  }
}

int32_t COrv7ObjGround::UpdateMovement(float fDelta) {
  const int32_t nResult = COrv7ObjBase::UpdateMovement(fDelta);
  const SOrv7ProbeResult& ground = m_collision.m_current;
  if (IsFlag10Target() && !IsDyingSinker() && ground.bHit) {
    m_next.m_vPosition.y = ground.vHit.y;
    if (m_nCategory != 7 && !ground.vNormal.IsZero3()) {
      const zylib::Matrix34& r = m_next.m_mtxRotation;
      const zylib::Vector4& n = ground.vNormal;
      // The ground normal in the hull's own axes. On level ground it is (0, 1, 0) and both turns
      // are zero. A slope rising ahead gives a negative z, hence a negative X turn, which lifts
      // the nose.
      const zylib::Vector4 l = {n.Dot3(r.row[0]), n.Dot3(r.row[1]), n.Dot3(r.row[2]), 0.0f};
      m_next.RotateX(std::atan2(l.z, l.y));
      m_next.RotateZ(-std::atan2(l.x, l.y));
    }
  }
  // Settles the request made by UpdateFireEntries. A blocked shot is dropped rather than kept,
  // since the pending marks are cleared either way and the entry has to ask again.
  if (m_pSightRequest) {
    if (COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) pManager->FetchResult(m_pSightRequest);
    const bool bClear = !m_pSightRequest->HasHit();
    for (int32_t i = 0; i < 3; ++i)
      if (m_bShotPending[i] && bClear && m_pFlight) m_pFlight->FireEntry(i);
    m_pSightRequest = nullptr;
  }
  m_bShotPending[0] = m_bShotPending[1] = m_bShotPending[2] = 0;
  return nResult;
}

void COrv7ObjGround::UpdateBonePose(float /*fDelta*/) {
  COrv7Actor* pActor = GetActor();
  // Nothing is written for objects without joints or those too small on screen, though the turret
  // angles themselves go on changing.
  if (!pActor || (m_nTurretYawNode <= 0 && m_nGunPitchNode <= 0) || !(pActor->m_fScreenSize > 9.0f)) return;
  const zylib::Vector4 yaw = YawJointRotation(m_fTurretYaw);
  const zylib::Vector4 pitch = PitchJointRotation(m_fTurretPitch, m_fGunPitchLimit);
  const auto write = [&](COrv7ActorSkeleton* pSkeleton, bool bPitch) {
    if (m_nTurretYawNode > 0)
      if (ActorLocalTransform* t = pSkeleton->GetLocalTransform(m_nTurretYawNode)) t->qRotation = yaw;
    if (bPitch && m_nGunPitchNode > 0)
      if (ActorLocalTransform* t = pSkeleton->GetLocalTransform(m_nGunPitchNode)) t->qRotation = pitch;
  };
  const int32_t nShown = pActor->m_nChosenSlot;
  uint32_t uWritten = 0;
  // The detail levels form runs of four slots starting at 0 or 9. All four are posed, so a change
  // of level does not show an old turret angle.
  if (pActor->m_nLodEnabled != 0 && (nShown == 0 || nShown == 9) && pActor->m_nForcedSlot < 0) {
    const COrv7ActorSkeleton* apDone[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
      COrv7ActorModel* pModel = pActor->GetSlot(nShown + i);
      COrv7ActorSkeleton* pSkeleton = SkeletonOf(pModel);
      // Slots may share a skeleton. Each is written once, and only the slot where it was first met
      // is marked for the matrix update below.
      if (!pSkeleton || std::find(std::begin(apDone), std::end(apDone), pSkeleton) != std::end(apDone)) continue;
      apDone[i] = pSkeleton;
      write(pSkeleton, true);
      uWritten |= 1u << (nShown + i);
    }
  } else if (COrv7ActorSkeleton* pSkeleton = SkeletonOf(pActor->GetActiveModel())) {
    write(pSkeleton, false);
  }
  if (!COrv7PlayMode::IsPilotMission())
    for (int32_t i = 0; i < COrv7Actor::kSlotCount; ++i)
      if ((uWritten & (1u << i)) != 0) pActor->UpdateRenderMatrices(i, 15u);
}

// Weapon type -1 selects no muzzle, so this is the turret's direction. Three floats are written,
// so pOut must have room for them.
float* COrv7ObjGround::GetForward(float* pOut) {
  zylib::CZyLocator fire;
  GetFireLocator(&fire, -1);
  const zylib::Vector4& f = fire.m_mtxRotation.row[2];
  pOut[0] = f.x;
  pOut[1] = f.y;
  pOut[2] = f.z;
  return pOut;
}

// The position comes from the muzzle if one fits the weapon, else from the aim position, else from
// the object. The direction is always hull rotation plus turret angles; the muzzle's own rotation
// is discarded.
zylib::CZyLocator* COrv7ObjGround::GetFireLocator(zylib::CZyLocator* pOut, int32_t nWeaponType) {
  pOut->Assign(m_current);
  if (const zylib::Vector4* pCentre = GetAimPosition()) pOut->m_vPosition = *pCentre;
  const zylib::Matrix44* pMuzzle = nullptr;
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  if (const SArmsTemplate* pTemplate = pArms && nWeaponType >= 0 ? pArms->GetTemplate(static_cast<uint32_t>(nWeaponType)) : nullptr) {
    if (GetTypeId() == kSpecialMuzzleType && nWeaponType == 45) pMuzzle = m_pMuzzleSpecial;
    else if (pTemplate->nClass == 3 || pTemplate->nClass == 4) pMuzzle = m_pMuzzleMain;
    else if (pTemplate->nClass == 1) pMuzzle = m_pMuzzleAlt[m_nAltMuzzle & 1];
  }
  if (pMuzzle) {
    zylib::Matrix34 rotation;
    zylib::Vector4 position;
    zylib::MatrixDecompose(*pMuzzle, &rotation, &position);
    pOut->m_vPosition = {position.x, position.y, position.z, 1.0f};
  }
  pOut->RotateY(m_fTurretYaw);
  // Weapon type 30 ignores the turret pitch and launches straight up along the hull's up axis.
  pOut->RotateX(nWeaponType == 30 ? -kPi * 0.5f : -m_fTurretPitch);
  // Must follow the muzzle step, which overwrites the position. The offset is in the object's axes
  // and does not turn with the turret.
  AddScriptFireOffset(*this, pOut);
  return pOut;
}

void COrv7ObjGround::AddScriptFireOffset(const COrv7ObjBase& obj, zylib::CZyLocator* pLocator) {
  if (!obj.m_pScriptControl) return;
  const zylib::Vector4& o = obj.m_pScriptControl->m_vFireOffset;
  const zylib::Matrix34& r = obj.m_current.m_mtxRotation;
  pLocator->m_vPosition.x += o.x * r.row[0].x + o.y * r.row[1].x + o.z * r.row[2].x;
  pLocator->m_vPosition.y += o.x * r.row[0].y + o.y * r.row[1].y + o.z * r.row[2].y;
  pLocator->m_vPosition.z += o.x * r.row[0].z + o.y * r.row[1].z + o.z * r.row[2].z;
}

void COrv7ObjGround::Fire(const void* pShot) {
  if (!pShot) return;
  // The shot record is the caller's own.
  auto* pInfo = const_cast<COrv7ArmsLaunchInfo*>(static_cast<const COrv7ArmsLaunchInfo*>(pShot));
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  // The swap comes before the template lookup, so muzzle and launch both follow the replaced type.
  // The caller's record is changed in place, and the base Fire then receives it.
  if (m_pFlight && pPlayer && pPlayer->IsInDfm()) {
    if (pInfo->nWeaponType == 37) pInfo->nWeaponType = 42;
    else if (pInfo->nWeaponType == 38) pInfo->nWeaponType = 43;
  }
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  const SArmsTemplate* pTemplate =
      pArms && pInfo->nWeaponType >= 0 ? pArms->GetTemplate(static_cast<uint32_t>(pInfo->nWeaponType)) : nullptr;
  if (pTemplate && pTemplate->nClass == 1) {
    // Switches barrels before the locator is built, so the first such shot after binding uses the
    // second muzzle. If the other muzzle is missing, the current one is kept.
    const int32_t nOther = 1 - (m_nAltMuzzle & 1);
    if (m_pMuzzleAlt[nOther]) m_nAltMuzzle = nOther;
  }
  GetFireLocator(&pInfo->locator, pInfo->nWeaponType);
  COrv7ObjBase::Fire(pShot);
}

bool COrv7ObjGround::Destroy(uint32_t uCause, float fEffectScale) {
  if (!COrv7ObjBase::Destroy(uCause, fEffectScale)) return false;
  if ((m_life.m_uFlags & 0x6u) != 0) return false;
  COrv7Actor* pActor = GetActor();
  const float fFrame = GetStepDelta();
  // The tracks are rewound to frame 0 here, and PostMoveCheck advances them from the zeroed sink
  // time.
  if (m_nCategory == 8 && m_fSinkDepth != 0.0f) {
    m_fSinkTime = 0.0f;
    if (pActor) pActor->SetAllTrackFrames(0.0f, kSinkTrackMask, -1);
    m_effect.PlayGroundFireEffect();
  } else if (m_nCategory == 11) {
    m_effect.PlayGroundFireEffect();
  } else if (m_nCategory == 4 || m_nCategory == 6 || (IsNpc() && GetTypeId() == kTypeNpcBreaker)) {
    const bool bBroken = pActor && (pActor->m_uFlags & kModelBroken) != 0;
    if (!bBroken && (InfoFlags(pActor) & kInfoNoBreakUp) == 0) {
      const SOrv7MemberRecord* pMember = m_pFlight ? m_pFlight->m_missionData.m_pMember : nullptr;
      if (pMember && pMember->uUnitKind == kMemberThrowKind) {
        // The throw velocity is already scaled to one step by fFrame.
        const zylib::Vector4 v = ThrowVelocity(m_current.m_vPosition, fFrame);
        if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance(); pDebris && pActor)
          pDebris->BreakUpModel(this, pActor, fFrame, 0, 0, &v);
      } else {
        SpawnDestroyDebris(fFrame);
      }
    }
  } else if (m_nCategory == 5 && pActor && (pActor->m_uMeshSetFlags & kModelShown) != 0) {
    m_nDestroyKind = 6;
    const int32_t nKind =
        m_nExplosionVariant == 1 ? COrv7DebrisManager::kAlternateBody : COrv7DebrisManager::kPlainBody;
    if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance())
      pDebris->SpawnBody(this, m_current.m_vPosition, pActor->GetBoundingRadius(0), kDebrisBodyA, kDebrisBodySpin,
                         nKind);
  }
  if (GetTypeId() == kStaticBoxType) ReleaseStaticBox();
  return true;
}

void COrv7ObjGround::SpawnDestroyDebris(float fDelta) {
  if (m_pFlight && (m_pFlight->m_uOrderFlags & kNoDebris) != 0) return;
  COrv7Actor* pActor = GetActor();
  COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  if (!pActor || !pDebris) return;
  pDebris->BreakUpModel(this, pActor, fDelta, 0, 0, nullptr);
  // The floor of 2 keeps debris of tiny models from shrinking to nothing.
  const float s = std::max(pActor->GetBoundingRadius(0), 2.0f);
  // A random shift of up to one and a half radii either way: with s = 4 it lies between -6 and 6.
  const auto offset = [s]() { return (static_cast<float>(RandomInt()) / 32767.0f * 2.0f - 1.0f) * 2.0f * s * 0.75f; };
  const float dx = offset();
  const float dz = offset();
  const zylib::Vector4& p = m_current.m_vPosition;
  const zylib::Vector4 at = {p.x + dx, p.y - 0.5f * s, p.z + dz, 1.0f};
  const bool bLarge = (InfoFlags(pActor) & kInfoLargeDebris) != 0;
  pDebris->SpawnBody(this, at, bLarge ? kDebrisLargeSize : 2.0f * s, kDebrisBodyA, kDebrisBodySpin,
                     COrv7DebrisManager::kPlainBody);
}

void COrv7ObjGround::PostMoveCheck(float fDelta) {
  COrv7ObjBase::PostMoveCheck(fDelta);
  if (!HasState(kAttached) && m_pGroundParam && m_nKind != kObjKindHuman) {
    // Aims for a speed lower by 40 per second: at speed 10 with a step of 0.1 the target is 6.
    // UpdateHullMove still limits the actual slowing to the vehicle's acceleration.
    m_fTargetSpeed = std::max(GetMoveSpeed() - 40.0f * fDelta, 0.0f);
    UpdateHullMove(fDelta);
  }
  if (m_nCategory == 8 && m_fSinkDepth != 0.0f) {
    m_fSinkTime += fDelta;
    if (COrv7Actor* pActor = GetActor()) {
      // Turns elapsed time into whole frames at about 30 per second, so 1.25 s is frame 37. The
      // minimum with the track length holds the last frame once the animation has ended.
      const float fFrame = std::floor(m_fSinkTime * kSinkFrameRate);
      pActor->SetAllTrackFrames(std::min(static_cast<float>(GetActorTrackLength(*pActor)), fFrame), kSinkTrackMask, -1);
    }
  } else if (m_life.m_fHitPoints <= 0.0f) {
    if (COrv7PlayMode::IsPilotMission() && m_nCategory != 7 && m_nCategory != 9 && m_nCategory != 10)
      m_effect.PlayDeathEffect(std::clamp(m_fEffectScale, 0.0f, 10.0f));
    PlayMissionExplosion(this, 0);
    Deactivate();
  }
  if (m_nCategory == 10 && m_pFlight && (m_attribute.m_uFlags & 0x403800u) != 0) {
    m_pFlight->m_missionData.PlaceAtParentNode(this);
    FollowParent();
  }
}

}  // namespace ORV
