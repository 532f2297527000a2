/*
 * Finds and ranks the objects the player's weapons may lock. Sample picks a scoring profile, reads
 * the sensor's position and direction, walks the objects around it, filters them with Accept,
 * rates them with Score and leaves the best in the caller's list, highest first. That list is also
 * input: time spent above a score threshold carries over from the previous call. The variants
 * replace the filter, move the sensor to a predicted bomb impact or the gun, or adjust the score,
 * and they set their state before handing over to the base Sample.
 */
#include "game/arms/ObjTargetSampler.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ArmsLockParams.h"
#include "game/arms/ArmsManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMapper.h"
#include "game/arms/ArmsCarriers.h"
#include "game/unit/UnitManager.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

constexpr float kTiny = zylib::kTinyThreshold;

bool AllTiny(const zylib::Vector4& d) {
  return std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny && std::fabs(d.z) < kTiny;
}

COrv7ObjBase* LocalPlayer() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

// The angle between the unit direction and the vector d of length fLength.
float AngleOff(const zylib::Vector4& dir, const zylib::Vector4& d, float fLength) {
  const float fDot = (d.x * dir.x + d.y * dir.y + d.z * dir.z) / fLength;
  return std::acos(std::clamp(fDot, -1.0f, 1.0f));
}

// Objects carry no lock priority yet: every object ranks 0.
int32_t LockPriority(const COrv7ObjBase*) { return 0; }

constexpr int32_t kSkillStealth = 40;
constexpr int32_t kSkillGunReach = 48;
// This kind is treated apart in three places: the bomb sampler adds 15 points to it, the bomber
// sampler takes nothing else outside ASM, and the helicopter gun refuses it.
constexpr int32_t kKindAsmContainer = 12;
constexpr int32_t kKindHuman = 19;

// The locator turned toward the point from the player and placed at it; the player's own pose
// without a point.
void AimLocatorAt(zylib::CZyLocator* pOut, const COrv7ObjBase& player, const zylib::Vector4* pPoint) {
  if (!pPoint) {
    pOut->Assign(player.m_current);
    return;
  }
  const zylib::Vector4& at = player.GetPosition();
  const float dx = pPoint->x - at.x, dy = pPoint->y - at.y, dz = pPoint->z - at.z;
  const float fYaw = std::atan2(dx, dz);
  const float fFlat = std::sqrt(dx * dx + dz * dz);
  // An impact 300 below and 400 ahead gives atan(0.75), about 0.64 rad. With no flat distance the
  // pitch is set to 90 degrees, which avoids dividing by zero.
  const float fPitch = fFlat > 0.0f ? std::atan(std::fabs(dy) / fFlat) : 1.5707964f;
  zylib::Matrix34 y, x;
  y.SetRotationY(fYaw);
  x.SetRotationX(fPitch);
  pOut->m_mtxRotation.Multiply(x, y);
  pOut->m_vPosition = {pPoint->x, pPoint->y, pPoint->z, 1.0f};
}

// The player's predicted bomb impact point, null unless a bomb is selected.
const zylib::Vector4* PredictedBombImpact() {
  // The returned pointer refers to this one shared vector, so a later call can overwrite the
  // point.
  static zylib::Vector4 s_vImpact;
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  return pArms && pArms->m_bombSim.GetImpactPoint(&s_vImpact) ? &s_vImpact : nullptr;
}

}  // namespace

// Profiles are chosen by row number (SelectProfile stores 0 or 2, the gun sampler 3 or 4), so
// reordering rows changes the scoring.
const COrv7Obj_TargetSampler::SProfile COrv7Obj_TargetSampler::kProfileTable[kProfiles] = {
    {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 60.0f, 0, 1, 1, 0},
    {0.15f, 0.75f, 0.1f, 0.0f, 0.0f, 0.2f, 60.0f, 0, 1, 1, 0},
    {0.18f, 0.72f, 0.1f, 0.0f, 0.0f, 0.45f, 60.0f, 1, 1, 1, 0},
    {0.2f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f, 1, 1, 0, 0},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f, 0, 0, 0, 0},
    {0.1f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f, 1, 1, 1, 0},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f, 0, 0, 1, 0},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f, 0, 0, 0, 0},
    {0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 40.0f, 0, 0, 1, 0},
};
static_assert(sizeof(COrv7Obj_TargetSampler::SProfile) == 32);

// Without a player the parameters become null, and the base Accept then refuses every object until
// this is called again with a player present.
void COrv7Obj_TargetSampler::SetWeaponKind(int32_t nKind) {
  m_nWeaponKind = nKind;
  const COrv7ObjBase* pPlayer = LocalPlayer();
  m_pParams = pPlayer ? GetArmsLockParams(nKind, pPlayer) : nullptr;
}

bool COrv7Obj_TargetSampler::IsExcludedCategory(const COrv7ObjBase* pObj) {
  const int32_t c = pObj->GetCategory();
  return c == 18 || c == 21 || c == 22;
}

// Sides are bit masks, and sharing one bit makes two objects allies: owner 1 against object 2 is
// hostile, against object 3 it is not. The added top bit means an object carrying that bit is
// hostile to nobody.
bool COrv7Obj_TargetSampler::OnOtherSide(const COrv7ObjBase* pObj, const COrv7ObjBase* pOwner) {
  const uint32_t uOwner = static_cast<uint32_t>(pOwner->m_nSide) | 0x80000000u;
  return (uOwner & static_cast<uint32_t>(pObj->m_nSide)) == 0;
}

bool COrv7Obj_TargetSampler::IsPlayerInAsm(COrv7ObjBase* pPlayer) {
  COrv7ObjBase* p = ArmsPlayerByKind(pPlayer);
  return p && (ObjWorld().GetPlayerAsmFlags(p) & 0x60u) != 0;
}

int32_t COrv7Obj_TargetSampler::SelectProfile() {
  m_nProfile = IsPlayerInAsm(LocalPlayer()) ? 2 : 0;
  return m_nProfile;
}

bool COrv7Obj_TargetSampler::Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) {
  if (!pObj || !pObj->CanLockOn(nullptr) || !pObj->IsLockable() || IsExcludedCategory(pObj)) return false;
  if (pOwner && !OnOtherSide(pObj, pOwner)) return false;
  if (!m_pParams) return false;
  // An object in either of these two states can be locked only by a weapon whose lock flags allow
  // that state.
  if (pObj->HasState(0x80u) && (m_pParams->uLockFlags & SArmsLockParams::kLocksFlag80) == 0) return false;
  if (pObj->HasState(0x02u) && (m_pParams->uLockFlags & SArmsLockParams::kLocksFlag02) == 0) return false;
  return true;
}

float COrv7Obj_TargetSampler::Score(const zylib::Vector4& dir, const zylib::Vector4& pos, COrv7ObjBase* pObj) {
  const SProfile& r = GetProfile();
  const zylib::Vector4& aim = *pObj->GetAimPosition();
  const zylib::Vector4 d{aim.x - pos.x, aim.y - pos.y, aim.z - pos.z, 0.0f};
  if (AllTiny(d) || !(m_fRange > 0.0f)) return kRejected;
  const float fLength = d.Length3();
  // The term falls in a straight line from 1 at the sensor to distFloor at full range: with a
  // floor of 0.5, half the range gives 0.75. Beyond the range it keeps falling and may turn
  // negative.
  const float fDist = std::min(1.0f, 1.0f - (1.0f - r.distFloor) * fLength / m_fRange);
  const float fAngle = AngleOff(dir, d, fLength);
  const float fAngleScore =
      std::fabs(m_fConeAngle) < kTiny ? 0.0f : 1.0f - (1.0f - r.angleFloor) * fAngle / m_fConeAngle;
  // The hard limit is where the angle term reaches zero, not the cone angle itself: with a floor
  // of 0.2 and a cone of 0.4 rad, rejection starts past 0.5 rad.
  if (r.coneHard && fAngleScore < 0.0f) return kRejected;
  if (r.visibility && std::fabs(ComputeVisibility(pObj, fAngle, fLength)) < kTiny) return kRejected;
  const float fPriority = r.priorityBase + (1.0f - r.priorityBase) * static_cast<float>(LockPriority(pObj)) * 0.1f;
  // Dividing by the sum lets the weights add up to something other than 1, but they must not add
  // up to 0.
  const float fWeights = r.wDist + r.wAngle + r.wPriority;
  return (r.wDist * fDist + r.wAngle * fAngleScore + r.wPriority * fPriority) / fWeights * 100.0f;
}

// Unlike Score, this measures to the object's position instead of its aim point, ignores priority
// and visibility, and rejects an object once the distance term turns negative.
float COrv7Obj_TargetSampler::ScoreGeometry(const zylib::Vector4& dir, const zylib::Vector4& pos, COrv7Obj* pObj) {
  const SProfile& r = GetProfile();
  const zylib::Vector4& at = pObj->GetPosition();
  const zylib::Vector4 d{at.x - pos.x, at.y - pos.y, at.z - pos.z, 0.0f};
  if (AllTiny(d) || !(m_fRange > 0.0f)) return kRejected;
  const float fLength = d.Length3();
  const float fDist = 1.0f - (1.0f - r.distFloor) * fLength / m_fRange;
  if (fDist < 0.0f) return kRejected;
  const float fAngle = AngleOff(dir, d, fLength);
  const float fAngleScore =
      std::fabs(m_fConeAngle) < kTiny ? 0.0f : 1.0f - (1.0f - r.angleFloor) * fAngle / m_fConeAngle;
  if (r.coneHard && fAngleScore < 0.0f) return kRejected;
  return (r.wDist * std::min(1.0f, fDist) + r.wAngle * fAngleScore) / (r.wDist + r.wAngle) * 100.0f;
}

float COrv7Obj_TargetSampler::GetVisibility(COrv7ObjBase* pObj) {
  zylib::Vector4 pos, dir;
  GetSensorPosition(&pos);
  GetSensorDirection(&dir);
  const zylib::Vector4& at = pObj->GetPosition();
  const zylib::Vector4 d{at.x - pos.x, at.y - pos.y, at.z - pos.z, 0.0f};
  if (AllTiny(d)) return 1.0f;
  const float fLength = d.Length3();
  return ComputeVisibility(pObj, AngleOff(dir, d, fLength), fLength);
}

// Returns 1 for fully visible down to 0 for hidden; the better of the angle and distance terms
// wins. At rate 2 the angle term fades from 30 to 60 degrees and the distance term from 400 to
// 700, so 45 degrees at 600 gives max(0.5, 0.33) = 0.5. Closer than 2000 the result is at least
// 0.05, which keeps Score from rejecting the object for visibility.
float COrv7Obj_TargetSampler::ComputeVisibility(COrv7ObjBase* pObj, float fAngle, float fDistance) {
  constexpr float kInner = 0.5235988f, kOuter = 1.0471976f;
  float s = pObj->GetAttributeRate();
  if (pObj->IsOtherPlayer()) {
    const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId);
    COrv7SkillManager& skills = COrv7SkillManager::Get();
    // The effect value is added to the object's own rate, and only this sum is capped at 2.
    if (pUnit && skills.CheckPlayerEffect(pUnit->m_nSessionPlayer, kSkillStealth)) {
      s += skills.GetEffectValue();
      if (s > 2.0f) s = 2.0f;
    }
  }
  if (!(s > 0.0f)) return 1.0f;
  const float a0 = (3.0f - s) * kInner, a1 = (3.0f - s) * kOuter;
  const float fAbs = std::fabs(fAngle);
  if (fAbs < a0) return 1.0f;
  // From rate 3 on both angles meet (or cross): no angle term.
  const float fAngleTerm = a1 - a0 > 0.0f ? (a1 - fAbs) / (a1 - a0) : 0.0f;
  const float d0 = std::max(0.0f, 1000.0f - 300.0f * s);
  float fDistTerm = (d0 + 300.0f - fDistance) / 300.0f;
  if (fDistance < 2000.0f && fDistTerm < 0.05f) fDistTerm = 0.05f;
  return std::clamp(std::max(fAngleTerm, fDistTerm), 0.0f, 1.0f);
}

void COrv7Obj_TargetSampler::GetSensorDirection(zylib::Vector4* pOut) {
  COrv7ObjBase* pPlayer = LocalPlayer();
  if (!pPlayer) {
    *pOut = {0.0f, 0.0f, 1.0f, 0.0f};
    return;
  }
  if (GetProfile().sensorAtGun) {
    zylib::CZyLocator gun;
    pPlayer->GetFireLocator(&gun, 0);
    *pOut = gun.GetMatrix().row[2];
  } else {
    *pOut = pPlayer->m_current.GetMatrix().row[2];
  }
  pOut->w = 0.0f;
}

void COrv7Obj_TargetSampler::GetSensorPosition(zylib::Vector4* pOut) {
  const COrv7ObjBase* pPlayer = LocalPlayer();
  *pOut = pPlayer ? pPlayer->GetPosition() : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Pass the same list on each call, since keep times are read from it. The early return leaves the
// list as it was; otherwise unused slots up to the capacity are cleared.
int32_t COrv7Obj_TargetSampler::Sample(CCandidate* pList, int32_t nCapacity, float fDelta) {
  SelectProfile();
  COrv7ObjBase* pPlayer = LocalPlayer();
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pPlayer || !pManager || !pList || nCapacity <= 0) return 0;
  nCapacity = std::min(nCapacity, kMaxCapacity);
  zylib::Vector4 pos, dir;
  GetSensorPosition(&pos);
  GetSensorDirection(&dir);
  const float fKeep = GetProfile().keepThreshold;

  // Results are built apart from pList because the previous entries are still being looked up
  // during the walk.
  CCandidate work[kMaxCapacity];
  int32_t nCount = 0;
  COrv7ObjMapperIterator it;
  for (it.BeginArea(&pManager->GetMapper(), pos, m_fSearchRadius); !it.IsDone(); it.Next()) {
    COrv7ObjBase* pObj = it.Get();
    if (!pObj || !Accept(pObj, pPlayer)) continue;
    const float fScore = Score(dir, pos, pObj);
    if (!(fScore > 0.0f)) continue;
    float fKeepTime = 0.0f;
    for (int32_t i = 0; i < nCapacity; ++i) {
      if (pList[i].target.IsObject(pObj)) {
        // The score tested is the one from the previous call. With a threshold of 60, an old score
        // of 72 and a keep time of 0.5 s, a 0.02 s step gives 0.52; an old score of 58 restarts at
        // 0.
        if (pList[i].score > fKeep) fKeepTime = pList[i].keepTime + fDelta;
        break;
      }
    }
    // A full list gives up its last entry to any score that is not lower: with room for two and
    // scores 80 and 60, a 70 gives 80, 70, while a 50 is skipped.
    if (nCount == nCapacity) {
      if (fScore < work[nCount - 1].score) continue;
      --nCount;
    }
    int32_t at = 0;
    while (at < nCount && !(work[at].score < fScore)) ++at;
    for (int32_t i = nCount; i > at; --i) work[i] = work[i - 1];
    work[at].target.Set(pObj);
    work[at].score = fScore;
    work[at].occluded = 0;
    work[at].keepTime = fKeepTime;
    ++nCount;
  }
  for (int32_t i = 0; i < nCapacity; ++i) {
    if (i < nCount) pList[i] = work[i];
    else pList[i].Clear();
  }
  return nCount;
}

bool COrv7Obj_TargetSamplerDistanceOnly::Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) {
  if (!pObj || !pObj->IsLockable() || IsExcludedCategory(pObj)) return false;
  return !pOwner || OnOtherSide(pObj, pOwner);
}

// Sides are not compared, so friendly objects pass; only the player's own object is ruled out.
bool COrv7Obj_TargetSamplerMUGB::Accept(COrv7ObjBase* pObj, COrv7ObjBase*) {
  return pObj && pObj->IsLockable() && !IsExcludedCategory(pObj) && pObj != LocalPlayer();
}

SGlobalTargetSamplers& GetTargetSamplers() {
  static SGlobalTargetSamplers s_samplers;
  return s_samplers;
}

bool COrv7Obj_TargetSamplerMilitantNpc::Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) {
  if (!pObj || !pObj->IsLockable() || IsExcludedCategory(pObj) || !pObj->HasAttackOrder()) return false;
  if (!pOwner) return true;
  if (!OnOtherSide(pObj, pOwner)) return false;
  // Unit records carry no radius yet: no owner is within one.
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId);
  (void)pUnit;
  return false;
}

void COrv7Obj_TargetSamplerGPB::PlaceSensor() {
  const COrv7ObjBase* pPlayer = LocalPlayer();
  if (pPlayer) AimLocatorAt(&m_sensor, *pPlayer, PredictedBombImpact());
}

// The base Sample reads the sensor's pose straight away, so it must be placed first.
int32_t COrv7Obj_TargetSamplerGPB::Sample(CCandidate* pList, int32_t nCapacity, float fDelta) {
  PlaceSensor();
  return COrv7Obj_TargetSampler::Sample(pList, nCapacity, fDelta);
}

float COrv7Obj_TargetSamplerGPB::Score(const zylib::Vector4& dir, const zylib::Vector4& pos, COrv7ObjBase* pObj) {
  const float f = COrv7Obj_TargetSampler::Score(dir, pos, pObj);
  // A rejection leaves before the bonus and the clamp, which would otherwise turn it into an
  // ordinary score. The bonus tops out at the clamp: 95 becomes 100, not 110.
  if (f == kRejected) return f;
  return std::clamp(pObj->GetKind() == kKindAsmContainer ? f + 15.0f : f, 0.0f, 100.0f);
}

// The passed angle and distance are relative to the impact point. Visibility depends on where the
// player is, so both are worked out again from the player's pose.
float COrv7Obj_TargetSamplerGPB::ComputeVisibility(COrv7ObjBase* pObj, float fAngle, float fDistance) {
  if (const COrv7ObjBase* pPlayer = LocalPlayer()) {
    const zylib::Vector4& at = pPlayer->GetPosition();
    const zylib::Vector4& aim = *pObj->GetAimPosition();
    const zylib::Vector4 d{aim.x - at.x, aim.y - at.y, aim.z - at.z, 0.0f};
    if (!AllTiny(d)) {
      fDistance = d.Length3();
      fAngle = AngleOff(pPlayer->m_current.GetMatrix().row[2], d, fDistance);
    }
  }
  return COrv7Obj_TargetSampler::ComputeVisibility(pObj, fAngle, fDistance);
}

void COrv7Obj_TargetSamplerGPB::GetSensorDirection(zylib::Vector4* pOut) {
  *pOut = m_sensor.GetMatrix().row[2];
  pOut->w = 0.0f;
}

void COrv7Obj_TargetSamplerGPB::GetSensorPosition(zylib::Vector4* pOut) { *pOut = m_sensor.GetPosition(); }

int32_t COrv7Obj_TargetSamplerBomberGPB::Sample(CCandidate* pList, int32_t nCapacity, float fDelta) {
  // Stored before the walk because Accept reads it for each object.
  m_bInAsm = IsPlayerInAsm(LocalPlayer()) ? 1 : 0;
  return COrv7Obj_TargetSamplerGPB::Sample(pList, nCapacity, fDelta);
}

bool COrv7Obj_TargetSamplerBomberGPB::Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) {
  if (m_bInAsm) return COrv7Obj_TargetSampler::Accept(pObj, pOwner);
  return pObj && pObj->GetKind() == kKindAsmContainer && pObj->IsLockable() && pObj->CanLockOn(nullptr);
}

float COrv7Obj_TargetSamplerHeliGun::s_fAimCone = 0.0872665f;
float COrv7Obj_TargetSamplerHeliGun::s_fGunRange = 100000.0f;
float COrv7Obj_TargetSamplerHeliGun::s_fHumanLimit = 200.0f;

void COrv7Obj_TargetSamplerHeliGun::SetGunParameters(float fRange, float fHumanLimit, float, float fCone) {
  s_fGunRange = fRange;
  // The mission data's human-limit override is not read yet: the helicopter's value.
  s_fHumanLimit = fHumanLimit;
  s_fAimCone = fCone;
}

int32_t COrv7Obj_TargetSamplerHeliGun::Sample(CCandidate* pList, int32_t nCapacity, float fDelta) {
  COrv7ObjBase* pPlayer = LocalPlayer();
  const COrv7ObjBase* pHeli = ArmsPlayerByKind(pPlayer);
  if (!pHeli || ObjWorld().GetPlayerType(pHeli) != 3) return 0;
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  const float k = skills.CheckEffect(kSkillGunReach) ? skills.GetEffectValue() : 1.0f;
  zylib::CZyLocator gun;
  pPlayer->GetFireLocator(&gun, 0);
  m_vAim = gun.GetMatrix().row[2];
  m_vAim.w = 0.0f;
  const COrv7ObjBase* pHeld = m_bHolding ? m_held.Get() : nullptr;
  if (pHeld && (pHeld->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) == 0) {
    // While a target is held, scoring centres on it: the cone is switched off, which zeroes the
    // angle term, and only a short range around it counts.
    m_fConeAngle = 0.0f;
    m_nProfile = 4;
    const zylib::Vector4& a = pPlayer->GetPosition();
    const zylib::Vector4& b = pHeld->GetPosition();
    const zylib::Vector4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    // The range grows from 10 at a distance of 50 to 11 at 500, so 275 gives 10.5.
    const float u = std::clamp((d.Length3() - 50.0f) / (500.0f - 50.0f), 0.0f, 1.0f);
    m_fRange = 10.0f + (11.0f - 10.0f) * u;
    m_vSensor = b;
  } else {
    m_fConeAngle = s_fAimCone * k;
    m_fRange = s_fGunRange * k;
    m_nProfile = 3;
    m_vSensor = gun.GetPosition();
  }
  const int32_t n = COrv7Obj_TargetSampler::Sample(pList, nCapacity, fDelta);
  // The best candidate is remembered while not holding, so a hold that starts later already has
  // its target; during the hold it stays fixed.
  if (!m_bHolding) {
    if (n > 0) m_held = pList[0].target;
    else m_held = COrv7ObjHandle();
  }
  return n;
}

bool COrv7Obj_TargetSamplerHeliGun::Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) {
  if (!pObj || (pObj->m_life.m_uFlags & 0x80007Fu) != 0 || IsExcludedCategory(pObj)) return false;
  // Unlike in the base filter, a null owner refuses the object, because the distance check below
  // measures from the owner.
  if (pObj->GetKind() == kKindAsmContainer || !pOwner || !OnOtherSide(pObj, pOwner)) return false;
  if (!pObj->CanLockOn(nullptr)) return false;
  if (pObj->GetKind() != kKindHuman) return true;
  const zylib::Vector4& a = pOwner->GetPosition();
  const zylib::Vector4& b = pObj->GetPosition();
  const zylib::Vector4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  return d.Length3() <= s_fHumanLimit;
}

}  // namespace ORV
