/*
 * Supplies the extra behaviour of five weapon classes that otherwise fly on the shared template.
 * Its numbers come from words of a class's default block and from the tuned values, read at the
 * time of use. Launch functions fill small per-weapon data or write flags, turn rates and an aim
 * point into the missile view, and later calls work on that data. Launch must therefore come
 * first: the second half of the ADMM launch goes on with the seed of the first, BDM steps through
 * phases set at launch, and MUGB damages on impact the targets it marked.
 */
#include "game/arms/classes/ArmsOwnLogic.h"

#include <cmath>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/arms/HudNotifyArmsEnd.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

constexpr float kNearZero = 0.000015258789f;

// Word n of the class's own default block.
float ClassWord(int32_t nType, int32_t nWord) {
  // A class without a parameter area reads as 0, so callers carry on with zero rates and radii.
  const SArmsParamArea* a = GetArmsParamArea(nType);
  return a ? ArmsWordFloat(a->Block(0), nWord) : 0.0f;
}

SArmsMissileView* MissileView(COrv7ArmsTemplate& weapon) {
  // The cast holds only for classes whose behaviour state is an SArmsMissileState; a weapon
  // without a state gives null.
  auto* s = static_cast<SArmsMissileState*>(weapon.GetBehaviorState());
  return s ? &s->view : nullptr;
}

bool IsFiniteVector(const zylib::Vector4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

struct SEw1Blast {
  SEw1Blast() { FillArmsDefaultBlock(EArmsBlockKind::kExplosion, auWords); }
  uint32_t auWords[kExplosionBlockWords];
};
SEw1Blast& Ew1Blast() {
  static SEw1Blast s;
  return s;
}

}  // namespace

SArmsAdmmExtras GetArmsAdmmExtras() {
  // The values are passed by position, so their order here must match the fields of
  // SArmsAdmmExtras.
  const SArmsTunedValues& v = GetArmsTunedValues();
  return {v.afValues[SArmsTunedValues::kLagmValueC], v.afValues[SArmsTunedValues::kLagmValueA],
          v.afValues[SArmsTunedValues::kLagmValueB]};
}

SArmsBdmExtras GetArmsBdmExtras() {
  const SArmsTunedValues& v = GetArmsTunedValues();
  return {v.afValues[SArmsTunedValues::kBdmHudValue], v.anInts[SArmsTunedValues::kBdmValueA],
          v.afValues[SArmsTunedValues::kBdmValueB], v.afValues[SArmsTunedValues::kBdmValueC]};
}

uint32_t* GetArmsEw1BlastBlock() { return Ew1Blast().auWords; }
// Copies fresh defaults into the same object, so pointers handed out by GetArmsEw1BlastBlock stay
// valid.
void ResetArmsEw1BlastBlock() { Ew1Blast() = SEw1Blast(); }

// Yaw, then pitch, about the axes of the space d is given in; length and w are kept. {0, 0, 1}
// becomes {1, 0, 0} with a yaw of 90 degrees and {0, -1, 0} with a pitch of 90 degrees, so
// positive pitch turns it down.
zylib::Vector4 TurnArmsDirection(const zylib::Vector4& d, float fYaw, float fPitch) {
  const float cy = std::cos(fYaw), sy = std::sin(fYaw);
  const float cp = std::cos(fPitch), sp = std::sin(fPitch);
  // Row vector times Y: rows (c, 0, -s), (0, 1, 0), (s, 0, c).
  const float x = d.x * cy + d.z * sy;
  const float y = d.y;
  const float z = -d.x * sy + d.z * cy;
  // Then times X: rows (1, 0, 0), (0, c, s), (0, -s, c).
  return zylib::Vector4{x, y * cp - z * sp, y * sp + z * cp, d.w};
}

// Moves the caller's seed on by one step, so the same calls in the same order repeat the same
// series. A draw of 0 answers -1, one of 32767 answers 1.
float ArmsRandomSigned(int32_t* pnSeed) {
  uint32_t u = static_cast<uint32_t>(*pnSeed);
  const int32_t r = StepArmsRandom(&u);
  *pnSeed = static_cast<int32_t>(u);
  return static_cast<float>(r) / 32767.0f * 2.0f - 1.0f;
}

void SetArmsSteering(SArmsMissileView* pView, float fFirst, float fSecond, float fTime) {
  if (!pView) return;
  pView->fTurnRate = fFirst;
  // Has to read the old target before the next line overwrites it: a timed change blends from
  // there, while an untimed one has both ends at the new value.
  pView->fTurnRateFrom = fTime > 0.0f ? pView->fTurnRateTarget : fSecond;
  pView->fTurnRateTarget = fSecond;
  pView->fTurnBlendTime = fTime > 0.0f ? fTime : 0.0f;
  pView->fTurnBlendClock = 0.0f;
}

// ---- ADMM ----

void AdmmPrepareLaunch(SArmsAdmmData* pData, SArmsSpawnRecord* pCopy) {
  const SArmsAdmmExtras extras = GetArmsAdmmExtras();
  // Time until AdmmUpdate swaps the steering words.
  pData->fPhaseTimer = extras.fDelay + ClassWord(25, 11);
  const COrv7ObjManager* pObjects = CurrentObjManager();
  const COrv7ObjBase* pOwner = pObjects ? pObjects->GetObj(pCopy->nOwnerId) : nullptr;
  // Seed A keeps the start value, while B is drawn from here and again in AdmmFinishLaunch.
  pData->nSeedA = pData->nSeedB = MakeArmsSeed(pCopy->nSerial, pOwner);
  // Launch mode 2 tilts one way, any other mode the opposite way. With an offset of 10 and a
  // spread of 2 the pitch lies between 8 and 12, or between -12 and -8.
  const float fOffset = pCopy->uLaunchMode == 2 ? extras.fOffsetAngle : -extras.fOffsetAngle;
  // Pitch is drawn before yaw; swapping the two would change the direction that a given seed
  // produces.
  const float p = ArmsRandomSigned(&pData->nSeedB) * extras.fSpreadAngle;
  const float y = ArmsRandomSigned(&pData->nSeedB) * extras.fSpreadAngle;
  // The three rows take the same turn, so the rotation keeps its right angles.
  for (zylib::Vector4& row : pCopy->rotation.row) row = TurnArmsDirection(row, y, p + fOffset);
}

void AdmmFinishLaunch(COrv7ArmsTemplate& weapon, SArmsAdmmData* pData) {
  SArmsMissileView* v = MissileView(weapon);
  if (!v) return;
  // Without a target the missile is given a point 2000 units ahead of its owner, shifted by up to
  // 100 on each axis.
  if (!weapon.GetTarget()) {
    v->uFlags |= 0x200100u;
    const COrv7ObjBase* pOwner = weapon.GetOwner();
    if (!pOwner) return;
    zylib::Vector4 f = pOwner->m_current.m_mtxRotation.row[2];
    // A near-zero heading cannot be normalised, so +x takes its place.
    if (std::fabs(f.x) < kNearZero && std::fabs(f.y) < kNearZero && std::fabs(f.z) < kNearZero) {
      f = zylib::Vector4{1.0f, 0.0f, 0.0f, 0.0f};
    } else {
      const float r = 1.0f / std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
      f = zylib::Vector4{f.x * r, f.y * r, f.z * r, 0.0f};
    }
    const zylib::Vector4& at = pOwner->GetPosition();
    zylib::Vector4 aim{at.x + f.x * 2000.0f, at.y + f.y * 2000.0f, at.z + f.z * 2000.0f, at.w};
    aim.x += ArmsRandomSigned(&pData->nSeedB) * 100.0f;
    aim.y += ArmsRandomSigned(&pData->nSeedB) * 100.0f;
    aim.z += ArmsRandomSigned(&pData->nSeedB) * 100.0f;
    v->fixedPoint = aim;
  }
  // First-stage rates, set without a blend and replaced when AdmmUpdate finds the timer spent.
  SetArmsSteering(v, ClassWord(25, 13), ClassWord(25, 16), 0.0f);
}

void AdmmUpdate(COrv7ArmsTemplate& weapon, SArmsAdmmData* pData, float fDelta) {
  // Lets the switch happen only once: a timer of 0.05 with steps of 0.02 goes 0.03, 0.01, -0.01,
  // switches there and returns here from then on.
  if (!(pData->fPhaseTimer > 0.0f)) return;
  pData->fPhaseTimer -= fDelta;
  if (pData->fPhaseTimer <= 0.0f) SetArmsSteering(MissileView(weapon), ClassWord(25, 12), ClassWord(25, 15), 0.0f);
}

// ---- BDM ----

void BdmLaunch(COrv7ArmsTemplate& weapon, SArmsBdmData* pData) {
  // Phase 0 closes in on the target, 1 drops, 2 is finished.
  pData->nPhase = 0;
  pData->fDropTimer = 0.0f;
  pData->nDropCounter = 0;
  pData->vDropDirection = zylib::Vector4{0.0f, -1.0f, 0.0f, 0.0f};
  if (SArmsMissileView* v = MissileView(weapon)) v->uFlags |= 0x10000u;
}

void BdmStep(COrv7ArmsTemplate& weapon, SArmsBdmData* pData, float fDelta) {
  COrv7ObjBase* pOwner = weapon.m_ownerHandle.Get();
  COrv7ObjBase* pTarget = weapon.m_targetHandle.Get();
  // Going to phase 2 also keeps a null owner or target away from the phase code below, which uses
  // both without a check.
  if (!pOwner || !pTarget) pData->nPhase = 2;
  const zylib::CZyLocator& pose = *weapon.GetState();
  const zylib::Vector4& at = pose.m_vPosition;
  const SArmsBdmExtras extras = GetArmsBdmExtras();
  if (pData->nPhase == 0) {
    const zylib::Vector4& t = pTarget->GetPosition();
    // Height is left out, so release depends only on the distance over the ground.
    const float dx = t.x - at.x, dz = t.z - at.z;
    if (std::sqrt(dx * dx + dz * dz) < extras.fReleaseDistance) {
      pData->nPhase = 1;
      pData->fDropTimer = 0.0f;
      pData->nDropCounter = 0;
    }
  }
  // Not an else branch: the step that comes within release distance already counts toward the
  // first drop.
  if (pData->nPhase == 1) {
    pData->fDropTimer += fDelta;
    if (pData->fDropTimer > extras.fDropInterval) {
      // Subtracting keeps the excess: an interval of 0.1 passed at 0.12 leaves 0.02 for the next
      // drop. A long step still makes one drop at most.
      pData->fDropTimer -= extras.fDropInterval;
      COrv7ArmsBehavior* b = weapon.GetBehavior();
      const float a = (static_cast<float>(b->NextRandom()) / 32767.0f * 2.0f - 1.0f) * extras.fSpreadAngle;
      const float c = (static_cast<float>(b->NextRandom()) / 32767.0f * 2.0f - 1.0f) * extras.fSpreadAngle;
      // A unit vector for any pair of angles: both 0 give straight down, a tilts it along z and c
      // along x.
      pData->vDropDirection =
          zylib::Vector4{std::cos(a) * std::sin(c), -std::cos(a) * std::cos(c), -std::sin(a), 0.0f};
      COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
      // Only a live shot spawns weapons; any other still draws its angles, counts its drops and
      // plays the sound.
      if ((weapon.m_uFlags & COrv7Arms::kLiveShot) && pManager) {
        COrv7ArmsSpawnInfo spawn;
        spawn.InitDefault();
        spawn.nWeaponType = 27;
        spawn.nOwnerId = pOwner->m_nObjId;
        spawn.nOwnerGeneration = pOwner->m_nGeneration & 0xFF;
        spawn.locator.m_mtxRotation = pose.m_mtxRotation;
        spawn.locator.m_vPosition = pose.m_vPosition;
        const float fSpeed = ClassWord(27, 6);
        const zylib::Vector4& d = pData->vDropDirection;
        spawn.vVelocity = zylib::Vector4{d.x * fSpeed, d.y * fSpeed, d.z * fSpeed, 0.0f};
        pManager->SpawnArms(spawn);
      }
      if (pData->nDropCounter == 0) {
        const float afAt[3] = {at.x, at.y, at.z};
        pData->sound = COrv7SoundCue::PlayAt(2, 63, afAt, 100);
      }
      // Tested after the drop, so a drop count of 3 gives four drops: the counter goes 1, 2, 3 and
      // ends the phase at 4.
      if (++pData->nDropCounter > extras.nDropCount) pData->nPhase = 2;
    }
  }
  // The sound follows the weapon in every phase, but a non-finite position is not passed on to it.
  if (pData->sound.IsValid() && IsFiniteVector(at)) {
    const float afAt[3] = {at.x, at.y, at.z};
    COrv7SoundCue::SetPosition(pData->sound, afAt);
  }
}

void BdmAfterUpdate(COrv7ArmsTemplate& weapon, const SArmsBdmData& data) {
  const COrv7ObjBase* pOwner = weapon.m_ownerHandle.Get();
  // Each call made in phase 2 notifies again, as nothing here records that it was done.
  if (data.nPhase == 2 && pOwner && pOwner->IsPlayer()) HudNotifyArmsEnd(&weapon);
}

void BdmRelease(SArmsBdmData* pData) { COrv7SoundCue::Release(pData->sound); }

// ---- LAGM ----

void LagmLaunch(COrv7ArmsTemplate& weapon) {
  COrv7ObjBase* pOwner = weapon.GetOwner();
  COrv7ObjBase* pTarget = weapon.GetTarget();
  if (!pOwner || !pTarget || !pOwner->IsPlayer()) return;
  // A target that fails any of these tests leaves the missile's flags as they were.
  if ((pTarget->m_uState & 0x2u) == 0 || !pTarget->CanLockOn(nullptr)) return;
  if (pTarget->m_nCategory != 8 && pTarget->m_nCategory != 10) return;
  // One flag is swapped for the other in a single write; the remaining bits are kept.
  if (SArmsMissileView* v = MissileView(weapon)) v->uFlags = (v->uFlags & ~0x4000u) | 0x20000u;
}

// ---- MUGB ----

void MugbLaunch(COrv7ArmsTemplate& weapon, SArmsMugbData* pData) {
  // Emptied before the early returns below, so a launch that marks nothing leaves MugbOnHit
  // nothing to damage.
  for (COrv7ObjHandle& h : pData->aTargets) h = COrv7ObjHandle();
  COrv7ObjBase* pOwner = weapon.GetOwner();
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pOwner || !pOwner->IsPlayer() || !pManager) return;
  zylib::Vector4 at;
  if (!pManager->m_bombSim.GetImpactPoint(&at)) return;
  const float fBlast = ClassWord(16, 7);
  if (!std::isfinite(fBlast)) return;
  COrv7ArmsDropWorld* w = pManager->m_bombSim.GetWorld();
  constexpr int32_t kMaxObjects = 256;
  COrv7ObjBase* apObjects[kMaxObjects];
  // A wide first pass that the distance test below narrows. With a blast radius of 50 it gathers
  // within 60, and an object of radius 8 must then have its centre within 50 - 5 + 8 = 53.
  const int32_t n = w->GatherObjects(at, fBlast + 10.0f, apObjects, kMaxObjects);
  int32_t nMarked = 0;
  // Stops at three marks, taken in the order gathered and not by distance.
  for (int32_t i = 0; i < n && nMarked < 3; ++i) {
    COrv7ObjBase* p = apObjects[i];
    if (!p || p->IsPlayer() || p->m_life.IsDead() || (p->m_uLockMark & 0x8u) == 0 || p->m_nSide == pOwner->m_nSide ||
        !p->CanLockOn(nullptr))
      continue;
    const zylib::Vector4& c = p->GetPosition();
    const float dx = c.x - at.x, dy = c.y - at.y, dz = c.z - at.z;
    const float r = fBlast - 5.0f + p->m_model.m_fRadius;
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < r)) continue;
    w->NotifyTargetMarked(p);
    pData->aTargets[nMarked++].Set(p);
  }
}

void MugbOnHit(COrv7ArmsTemplate& weapon, const SArmsMugbData& data) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  // Outside mission rules the marks have no effect.
  if (!pManager || !COrv7PlayMode::IsMissionRules()) return;
  for (const COrv7ObjHandle& h : data.aTargets) {
    // Handles are resolved again because a target may have gone or died since launch. Those left
    // take a fixed 100 at their own position, with no new distance test.
    COrv7ObjBase* p = h.Get();
    if (!p || p->m_life.IsDead()) continue;
    const zylib::Vector4& c = p->GetPosition();
    pManager->ReportHit(&weapon, p, -1, zylib::Vector4{c.x, c.y, c.z, 1.0f}, 100.0f);
  }
}

// ---- EW1 ----

void Ew1ApplyBehavior(COrv7ArmsTemplate& weapon, uint8_t* pbBlastLeft) {
  // The blast waits for the behaviour to finish and happens once per flag. The flag goes up only
  // after a manager is found, so without one the next call tries again.
  if (*pbBlastLeft || !weapon.GetBehaviorBase()->IsFinished()) return;
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager) return;
  *pbBlastLeft = 1;
  const zylib::Vector4& at = weapon.GetState()->m_vPosition;
  pManager->SpawnAreaHit(weapon.GetOwner(), zylib::Vector4{at.x, at.y, at.z, 0.0f}, GetArmsEw1BlastBlock(), 24);
}

}  // namespace ORV
