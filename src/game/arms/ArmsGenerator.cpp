/*
 * Turns one fire request into weapons spread over time. Setup stores the request, raises the
 * running bit 0x1 of the flags and lets the concrete generator reset its timers; Update then runs
 * that generator's Step each frame while the bit is set and the shooter still exists. A Step
 * decides when a round is due and from which pose it leaves, by the kind of shooter, and Spawn
 * builds the spawn record and hands it to the arms manager. Timers, round count and flags live in
 * the generator between frames, so Setup has to come before Update.
 */
#include "game/arms/ArmsGenerator.h"

#include "game/arms/ArmsCarriers.h"
#include "game/arms/ArmsLockParams.h"

#include <cmath>

#include "core/math/Random.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBend.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using ORV::COrv7ObjBase;

namespace {

constexpr float kRippleInterval = 0.2f;
constexpr float kFlareInterval = 0.2f;
constexpr float kGatlingHitscanDamage = 1.89f;
constexpr float kFlareYawDegrees = 15.0f;
constexpr float kDegToRad = 0.017453292f;

// Launch modes Spawn writes into the spawn record. kModeNone is no mode of its own: it keeps the
// one the request carries.
enum : uint8_t { kModeNone = 0, kModeMarked = 1, kModeTracer = 2, kModeSecond = 4, kModeHitscan = 5 };

void PoseOf(const zylib::CZyLocator& from, zylib::CZyLocator* pOut) {
  pOut->m_mtxRotation = from.m_mtxRotation;
  pOut->m_vPosition = from.m_vPosition;
}

// The rotation turning unit vector a onto unit vector b; the identity when they are parallel.
void TurnOnto(const zylib::Vector4& a, const zylib::Vector4& b, zylib::Matrix34* pOut) {
  pOut->SetIdentity();
  zylib::Vector4 axis;
  axis.Cross(a, b);
  const float fLen = std::sqrt(axis.Dot3(axis));
  // The negated test also stops a NaN length, for which every comparison is false.
  if (!(fLen > 1.0f / 65536.0f)) return;
  const float fDot = a.Dot3(b);
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos would give
  // NaN.
  const float fAngle = std::acos(fDot < -1.0f ? -1.0f : fDot > 1.0f ? 1.0f : fDot);
  pOut->SetAxisAngle(zylib::Vector4{axis.x / fLen, axis.y / fLen, axis.z / fLen, fAngle});
}

// A vector too short to have a direction becomes +Z, so callers do not divide by a length near
// zero.
zylib::Vector4 Normalized(const zylib::Vector4& v) {
  const float fLen = std::sqrt(v.Dot3(v));
  if (!(fLen > 1.0f / 65536.0f)) return zylib::Vector4{0.0f, 0.0f, 1.0f, 0.0f};
  return zylib::Vector4{v.x / fLen, v.y / fLen, v.z / fLen, 0.0f};
}

bool IsLocalPlayerInDfm() {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  return pPlayer && pPlayer->IsInDfm();
}

}  // namespace

SArmsGeneratorTuning& GetArmsGeneratorTuning() {
  static SArmsGeneratorTuning s_tuning;
  return s_tuning;
}

// Four rounds of the generator, each output fed back as the next state, spread neighbouring seeds
// apart. The result depends on the seed alone, so equal seeds give equal yaws. An output of 0 maps
// to -15 degrees and 32767 to +15.
float GetFlareEjectYaw(uint32_t uSeed) {
  ORV::RandomGenerator gen;
  gen.SetState(static_cast<int32_t>(uSeed));
  int32_t u = 0;
  for (int i = 0; i < 4; ++i) {
    u = gen.NextInt();
    gen.SetState(u);
  }
  return (2.0f * static_cast<float>(u) / 32767.0f - 1.0f) * kFlareYawDegrees;
}

float COrv7ArmsManager::GetFireIntervalForKind(int32_t nType, const COrv7ObjBase* pShooter) const {
  return GetArmsFireInterval(nType, pShooter);
}

// ---- base ----

void COrv7ArmsGeneratorBase::Setup(const COrv7ArmsLaunchInfo& shot, void* pEquipment) {
  m_shot = shot;
  m_pEquipment = pEquipment;
  m_owner = shot.owner;
  m_nShotSerial = shot.nSerialBase;
  m_nType = shot.nWeaponType;
  m_uFlags |= 0x1u;
  m_fElapsed = 0.0f;
  // Last, because the generators' Reset reads the stored request, such as its weapon type and
  // launcher value.
  Reset();
}

void COrv7ArmsGeneratorBase::Update(float fDelta) {
  // Looked up through the handle every frame, so a shooter that has gone ends the generator before
  // Step can touch it.
  COrv7ObjBase* pShooter = m_shot.owner.Get();
  if (!pShooter) {
    m_uFlags &= ~0x1u;
    return;
  }
  if ((m_uFlags & 0x1u) == 0) return;
  Step(fDelta, pShooter);
  m_fElapsed += fDelta;
  // Tested after the step: a shooter that is already dead still gets this one step, then the
  // generator stops.
  if (pShooter->m_life.IsDead()) m_uFlags &= ~0x1u;
}

// A request without targets still fires one round; three targets mean three rounds.
int32_t COrv7ArmsGeneratorBase::SalvoCount() const {
  const int32_t n = m_shot.GetTargetCount();
  return n > 0 ? n : 1;
}

// The Step methods use the equipment slot without a further null test once this has returned true.
bool COrv7ArmsGeneratorBase::IsPlayerWithEquipment(const COrv7ObjBase* pShooter) const {
  return m_pEquipment && pShooter->IsPlayer();
}

void COrv7ArmsGeneratorBase::LauncherPose(int32_t nLauncher, zylib::CZyLocator* pOut) const {
  // The request's own pose stands when there is no slot or the slot has no launchers.
  PoseOf(m_shot.locator, pOut);
  const COrv7ObjEquipment* pSlot = GetEquipment();
  if (pSlot && pSlot->GetLauncherCount() > 0) {
    // A slot without that launch point answers its owner's own frame.
    zylib::Matrix44 m;
    m.SetIdentity();
    pSlot->GetLauncherMatrix(&m, nLauncher, -1);
    zylib::MatrixDecompose(m, &pOut->m_mtxRotation, &pOut->m_vPosition);
  }
  pOut->m_vPosition.w = 1.0f;
}

int32_t COrv7ArmsGeneratorBase::RotatingLauncher(int32_t n) const {
  const COrv7ObjEquipment* pSlot = GetEquipment();
  const int32_t nLaunchers = pSlot ? pSlot->GetLauncherCount() : 0;
  if (nLaunchers <= 0) return 0;
  // Summed in 64 bits so a large base cannot overflow. Base 5 and round 2 on four launchers give 7
  // % 4 = 3. The remainder takes the sign of the sum, so base -3 and round 0 give -3, which the
  // next line lifts to 1.
  const int64_t i = (static_cast<int64_t>(m_shot.nSalvoBase) + n) % nLaunchers;
  return static_cast<int32_t>(i < 0 ? i + nLaunchers : i);
}

ORV::COrv7Arms* COrv7ArmsGeneratorBase::Spawn(int32_t n, const zylib::CZyLocator& pose, uint8_t uMode, float fDamage,
                                              bool bInvert, const zylib::Vector4* pVelocity, int32_t nLauncher,
                                              int32_t nMuzzle) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  // During a replay nothing is spawned here, though the calling generators go on counting rounds
  // and time.
  if (!pManager || pManager->m_nMode == COrv7ArmsManager::kReplay) return nullptr;
  COrv7ArmsSpawnInfo spawn;
  // The request's own launch mode unless the launcher picks one.
  spawn.InitFromShot(m_shot, n, uMode == kModeNone ? m_shot.uLaunchMode : uMode);
  PoseOf(pose, &spawn.locator);
  if (pVelocity) spawn.vVelocity = *pVelocity;
  spawn.fScale = fDamage;
  // The complement moves non-negative serials into the negative range (5 becomes -6), which keeps
  // them apart from the uninverted ones.
  if (bInvert) spawn.nSerial = ~spawn.nSerial;
  if (nLauncher >= 0) spawn.nSalvoIndex = nLauncher;
  // A launcher number sets both salvo index and muzzle. The player gun passes only a muzzle, which
  // leaves the salvo index as InitFromShot wrote it.
  const int32_t nMuzzleIndex = nMuzzle >= 0 ? nMuzzle : nLauncher;
  spawn.uMuzzle = nMuzzleIndex >= 0 ? static_cast<uint8_t>(nMuzzleIndex) : 0;
  ORV::COrv7Arms* pWeapon = pManager->SpawnArms(spawn);
  // Tracers are not reported to the slot, so a tracer fired together with another shot yields one
  // report, not two.
  if (pWeapon && uMode != kModeTracer) {
    if (COrv7ObjEquipment* pSlot = GetEquipment()) pSlot->OnShotLaunched(this, pWeapon);
  }
  return pWeapon;
}

// ---- one shot ----

void COrv7ArmsGenerator_Oneshot::Reset() {
  m_fTimer = m_shot.fLauncherValue;
  // The local player's state decides here, whoever the shooter is.
  if ((m_shot.nWeaponType == 30 || m_shot.nWeaponType == 43) && IsLocalPlayerInDfm())
    m_fTimer = ORV::GetArmsTunedValues().afValues[ORV::SArmsTunedValues::kOneshotValue];
}

void COrv7ArmsGenerator_Oneshot::Step(float fDelta, COrv7ObjBase* pShooter) {
  m_fTimer -= fDelta;
  // Strictly below zero: a delay of 0 fires on the first step whose frame time is positive.
  if (!(m_fTimer < 0.0f)) return;
  zylib::CZyLocator pose;
  PoseOf(m_shot.locator, &pose);
  int32_t nLauncher = -1;
  if (COrv7PlayMode::IsPilotMission()) {
    if (IsPlayerWithEquipment(pShooter)) {
      nLauncher = RotatingLauncher(0);
      LauncherPose(nLauncher, &pose);
    } else if (pShooter->IsOtherPlayer()) {
      PoseOf(pShooter->m_current, &pose);
    }
  }
  Spawn(0, pose, kModeNone, 1.0f, false, nullptr, nLauncher);
  // Cleared even if Spawn gave no weapon; there is no second try.
  m_uFlags &= ~0x1u;
}

// ---- player gun ----

void COrv7ArmsGenerator_PlayerBullet::Reset() {
  m_fTimer = 0.0f;
  m_nCount = 0;
}

void COrv7ArmsGenerator_PlayerBullet::Step(float fDelta, COrv7ObjBase* pShooter) {
  // At most one firing per step. The interval is added to what is left of the timer, so overshoot
  // carries over: with an interval of 0.05 and frames of 0.03 the timer runs 0 (fires), 0.02,
  // -0.01 (fires), 0.01, which keeps the average rate.
  if (m_fTimer <= 0.0f) {
    const COrv7ObjEquipment* pSlot = GetEquipment();
    zylib::CZyLocator pose;
    if (IsPlayerWithEquipment(pShooter)) {
      const int32_t nType = pSlot->m_nWeaponType;
      if (nType == 1) {
        // Both launch points fire in the same step, each shot with its own number and an inverted
        // serial.
        for (int32_t i = 0; i < 2; ++i) {
          LauncherPose(i, &pose);
          Spawn(m_nCount++, pose, kModeNone, 1.0f, true, nullptr, -1, i);
        }
      } else if (nType == 26) {
        LauncherPose(0, &pose);
        Spawn(m_nCount++, pose, kModeNone);
      } else {
        const int32_t nMuzzle = pSlot->GetCurrentLauncher();
        LauncherPose(nMuzzle, &pose);
        ORV::COrv7Obj_Dfm* pDfm = pShooter->GetDfm();
        if (pDfm && (ORV::ArmsDfmFlags(pDfm) & 0x20u) != 0) {
          // The pair shares one round number; only the second call advances the count.
          Spawn(m_nCount, pose, kModeTracer, 1.0f, false, nullptr, -1, nMuzzle);
          Spawn(m_nCount++, pose, kModeSecond, 1.0f, false, nullptr, -1, nMuzzle);
        } else {
          Spawn(m_nCount++, pose, kModeNone, 1.0f, false, nullptr, -1, nMuzzle);
        }
      }
      // The ammunition word itself: an unlimited slot reads all ones, never 0.
      if (pSlot->m_uAmmo == 0) m_uFlags &= ~0x1u;
      m_fTimer += pSlot->GetFireInterval();
    } else if (pShooter->IsOtherPlayer() || pShooter->IsBot()) {
      PoseOf(pShooter->m_current, &pose);
      if (pShooter->IsOnlineMirror() && pShooter->GetCategory() == ORV::kObjCategoryHeli)
        ORV::BendTowardsPlayer(&pose.m_mtxRotation, pShooter);
      Spawn(m_nCount++, pose, kModeNone);
      if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance())
        m_fTimer += pManager->GetFireIntervalForKind(m_shot.nWeaponType, pShooter);
    }
  }
  m_fTimer -= fDelta;
}

// ---- rocket ripple and missile salvo ----

void COrv7ArmsGenerator_RCL::Reset() {
  m_fInterval = kRippleInterval;
  m_fTimer = 0.0f;
  m_nCount = 0;
}

void COrv7ArmsGenerator_XMA::Reset() {
  COrv7ArmsGenerator_RCL::Reset();
  // Overrides the ripple interval the base Reset has just set. With 0 the timer never rises above
  // zero, so one missile leaves per step until the salvo is through.
  m_fInterval = 0.0f;
}

void COrv7ArmsGenerator_RCL::Step(float fDelta, COrv7ObjBase* pShooter) {
  if (m_fTimer <= 0.0f && m_nCount < SalvoCount()) {
    const COrv7ObjEquipment* pSlot = GetEquipment();
    zylib::CZyLocator pose;
    bool bFire = true;
    // The missile salvo fires along the shooter's own rotation; the ripple bends mirrored helicopters.
    const bool bBends = dynamic_cast<const COrv7ArmsGenerator_XMA*>(this) == nullptr;
    int32_t nLauncher = -1;
    if (IsPlayerWithEquipment(pShooter)) {
      nLauncher = RotatingLauncher(m_nCount);
      LauncherPose(nLauncher, &pose);
    } else if (pShooter->IsOtherPlayer()) {
      PoseOf(pShooter->m_current, &pose);
      if (bBends && pShooter->GetCategory() == ORV::kObjCategoryHeli) ORV::BendTowardsPlayer(&pose.m_mtxRotation, pShooter);
    } else if (pShooter->IsBot() && COrv7PlayMode::HasAuthority() && pSlot) {
      PoseOf(pShooter->m_current, &pose);
    } else if (pShooter->IsBot() && !COrv7PlayMode::HasAuthority() && pShooter->m_nKind == ORV::kObjKindOnlineBotHeli) {
      PoseOf(pShooter->m_current, &pose);
      if (bBends) ORV::BendTowardsPlayer(&pose.m_mtxRotation, pShooter);
    } else {
      bFire = false;
    }
    if (bFire) Spawn(m_nCount, pose, kModeNone, 1.0f, false, nullptr, nLauncher);
    // Counts even when this shooter kind fires nothing, so the salvo runs out on schedule and
    // round numbers and launchers stay in step.
    ++m_nCount;
    m_fTimer += m_fInterval;
  }
  m_fTimer -= fDelta;
}

// ---- bomb string ----

void COrv7ArmsGenerator_Bomb::Reset() {
  m_nCount = 0;
  m_fTimer = 0.0f;
  m_fStopTimer = 0.0f;
  // Other types get 0 and drop one bomb per step.
  m_fInterval = m_shot.nWeaponType == 16 ? GetArmsGeneratorTuning().fBombInterval : 0.0f;
}

void COrv7ArmsGenerator_Bomb::Step(float fDelta, COrv7ObjBase* pShooter) {
  // Bit 0x2 asks the string to stop. It runs on for half an interval, in which a bomb that falls
  // due is still released; with an interval of 0 it ends at once, before the release below.
  if ((m_uFlags & 0x2u) != 0) {
    m_fStopTimer += fDelta;
    if (m_fStopTimer >= m_fInterval * 0.5f) {
      m_uFlags &= ~0x1u;
      return;
    }
  }
  if (m_fTimer <= 0.0f && m_nCount < SalvoCount()) {
    zylib::CZyLocator pose;
    if (IsPlayerWithEquipment(pShooter)) {
      const int32_t nLauncher = RotatingLauncher(m_nCount);
      LauncherPose(nLauncher, &pose);
      Spawn(m_nCount, pose, kModeNone, 1.0f, false, nullptr, nLauncher);
    } else if (pShooter->IsOtherPlayer()) {
      PoseOf(pShooter->m_current, &pose);
      Spawn(m_nCount, pose, kModeNone);
    }
    ++m_nCount;
    // Assigned, not added: overshoot is dropped, so two bombs are not closer in time than the
    // interval, unlike in the ripple.
    m_fTimer = m_fInterval;
  }
  m_fTimer -= fDelta;
}

// ---- gatling gun ----

void COrv7ArmsGenerator_GatlingGun::Reset() {
  m_fTimer = 0.0f;
  m_nCount = 0;
}

void COrv7ArmsGenerator_GatlingGun::Step(float fDelta, COrv7ObjBase* pShooter) {
  if (m_fTimer <= 0.0f) {
    const COrv7ObjEquipment* pSlot = GetEquipment();
    const float fInterval = pSlot ? pSlot->GetFireInterval() : 0.0f;
    if (IsPlayerWithEquipment(pShooter)) {
      // The sight and the muzzle: the shot's pose and the equipment's first launcher.
      zylib::CZyLocator sight;
      PoseOf(m_shot.locator, &sight);
      zylib::CZyLocator muzzle;
      LauncherPose(0, &muzzle);
      const zylib::Vector4& sf = sight.m_mtxRotation.row[2];
      // A point 1000 units along the sight. The muzzle sits beside the sight, so its direction is
      // turned to meet the sight line at that point instead of running parallel to it.
      const zylib::Vector4 aim{sight.m_vPosition.x + sf.x * 1000.0f, sight.m_vPosition.y + sf.y * 1000.0f,
                               sight.m_vPosition.z + sf.z * 1000.0f, 1.0f};
      const zylib::Vector4 mf = Normalized(muzzle.m_mtxRotation.row[2]);
      const zylib::Vector4 dir = Normalized(zylib::Vector4{aim.x - muzzle.m_vPosition.x, aim.y - muzzle.m_vPosition.y,
                                                           aim.z - muzzle.m_vPosition.z, 0.0f});
      zylib::Matrix34 q;
      TurnOnto(mf, dir, &q);
      zylib::Matrix34 turned;
      turned.Multiply(q, muzzle.m_mtxRotation);  // the muzzle rows turned by q
      muzzle.m_mtxRotation = turned;
      // The hitscan shot leaves from the sight and the tracer from the muzzle, under consecutive
      // numbers. When the timer is more than one interval behind, the hitscan shot carries the
      // higher damage factor: with an interval of 0.05, a timer of -0.06 gives 1.89 and -0.04
      // gives 1.
      Spawn(m_nCount, sight, kModeHitscan, m_fTimer < -fInterval ? kGatlingHitscanDamage : 1.0f, true);
      Spawn(m_nCount + 1, muzzle, kModeTracer, 1.0f, true);
      m_nCount += 2;
    }
    if (m_fTimer < 0.0f) {
      // Lifts the timer by whole intervals in one go, so shots missed in a long frame are not
      // fired later: -0.12 with an interval of 0.05 gains 3 * 0.05 and becomes 0.03. A zero or
      // non-finite interval would spoil the division, so the timer then restarts at 0.
      if (fInterval > 0.0f && std::isfinite(fInterval) && std::isfinite(m_fTimer)) {
        m_fTimer += std::ceil(-m_fTimer / fInterval) * fInterval;
        if (m_fTimer < 0.0f) m_fTimer = 0.0f;
      } else {
        m_fTimer = 0.0f;
      }
    }
  }
  m_fTimer -= fDelta;
}

// ---- flares ----

void COrv7ArmsGenerator_Flare::Reset() {
  m_fInterval = kFlareInterval;
  m_fTimer = 0.0f;
  m_nCount = 0;
}

void COrv7ArmsGenerator_Flare::Step(float fDelta, COrv7ObjBase* pShooter) {
  m_fTimer -= fDelta;
  if (!(m_fTimer < 0.0f) || m_nCount >= SalvoCount()) return;
  // Counted before the seed is formed, so the first flare adds 1 to it; Spawn below takes the
  // count less one and numbers from 0.
  ++m_nCount;
  zylib::CZyLocator pose;
  PoseOf(pShooter->m_current, &pose);
  // The sum is unsigned so that it wraps without undefined behaviour. Unit 3, member 1, serial 10
  // and the first flare give 15; each further flare of the salvo gets the next seed and with it a
  // yaw of its own.
  const uint32_t uSeed = static_cast<uint32_t>(pShooter->m_nUnitId) + static_cast<uint32_t>(pShooter->m_nMemberIndex) +
                         static_cast<uint32_t>(m_shot.nSerialBase) + static_cast<uint32_t>(m_nCount);
  // The ejection vector turned about the shooter's up axis (kept as is without one).
  zylib::Vector4 v{m_shot.vVelocity.x, m_shot.vVelocity.y, m_shot.vVelocity.z, 0.0f};
  const zylib::Vector4& up = pShooter->m_current.m_mtxRotation.row[1];
  const float fUp = std::sqrt(up.Dot3(up));
  if (fUp > 1.0f / 65536.0f) {
    zylib::Matrix34 yaw;
    yaw.SetAxisAngle(zylib::Vector4{up.x / fUp, up.y / fUp, up.z / fUp, GetFlareEjectYaw(uSeed) * kDegToRad});
    v = yaw.RotateVector(v);
    v.w = 0.0f;
  }
  // The turned vector replaces the request's velocity for this flare only; the request keeps its
  // own, so turns do not add up over the salvo.
  Spawn(m_nCount - 1, pose, kModeNone, 1.0f, false, &v);
  m_fTimer = m_fInterval;
}
