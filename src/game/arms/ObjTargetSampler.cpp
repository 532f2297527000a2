#include "game/arms/ObjTargetSampler.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ArmsLockParams.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"
#include "game/object/ObjMapper.h"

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

}  // namespace

const SArmsLockParams* GetArmsLockParams(int32_t, const COrv7ObjBase*) {
  static const SArmsLockParams kDefault;
  return &kDefault;
}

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

void COrv7Obj_TargetSampler::SetWeaponKind(int32_t nKind) {
  m_nWeaponKind = nKind;
  const COrv7ObjBase* pPlayer = LocalPlayer();
  m_pParams = pPlayer ? GetArmsLockParams(nKind, pPlayer) : nullptr;
}

bool COrv7Obj_TargetSampler::IsExcludedCategory(const COrv7ObjBase* pObj) {
  const int32_t c = pObj->GetCategory();
  return c == 18 || c == 21 || c == 22;
}

bool COrv7Obj_TargetSampler::OnOtherSide(const COrv7ObjBase* pObj, const COrv7ObjBase* pOwner) {
  const uint32_t uOwner = static_cast<uint32_t>(pOwner->m_nSide) | 0x80000000u;
  return (uOwner & static_cast<uint32_t>(pObj->m_nSide)) == 0;
}

bool COrv7Obj_TargetSampler::IsPlayerInAsm(const COrv7ObjBase*) {
  // The player's DFM player component (and its ASM state) is not built: never in ASM.
  return false;
}

int32_t COrv7Obj_TargetSampler::SelectProfile() {
  m_nProfile = IsPlayerInAsm(LocalPlayer()) ? 2 : 0;
  return m_nProfile;
}

bool COrv7Obj_TargetSampler::Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) {
  if (!pObj || !pObj->CanLockOn(nullptr) || !pObj->IsLockable() || IsExcludedCategory(pObj)) return false;
  if (pOwner && !OnOtherSide(pObj, pOwner)) return false;
  if (!m_pParams) return false;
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
  const float fDist = std::min(1.0f, 1.0f - (1.0f - r.distFloor) * fLength / m_fRange);
  const float fAngle = AngleOff(dir, d, fLength);
  const float fAngleScore =
      std::fabs(m_fConeAngle) < kTiny ? 0.0f : 1.0f - (1.0f - r.angleFloor) * fAngle / m_fConeAngle;
  if (r.coneHard && fAngleScore < 0.0f) return kRejected;
  if (r.visibility && std::fabs(ComputeVisibility(pObj, fAngle, fLength)) < kTiny) return kRejected;
  const float fPriority = r.priorityBase + (1.0f - r.priorityBase) * static_cast<float>(LockPriority(pObj)) * 0.1f;
  const float fWeights = r.wDist + r.wAngle + r.wPriority;
  return (r.wDist * fDist + r.wAngle * fAngleScore + r.wPriority * fPriority) / fWeights * 100.0f;
}

float COrv7Obj_TargetSampler::ScoreGeometry(const zylib::Vector4& dir, const zylib::Vector4& pos,
                                            COrv7ObjBase* pObj) {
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

float COrv7Obj_TargetSampler::ComputeVisibility(COrv7ObjBase* pObj, float fAngle, float fDistance) {
  constexpr float kInner = 0.5235988f, kOuter = 1.0471976f;
  // Skill effect 40 of other players is not applied: the skill manager is not built.
  const float s = pObj->GetAttributeRate();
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
        if (pList[i].score > fKeep) fKeepTime = pList[i].keepTime + fDelta;
        break;
      }
    }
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

bool COrv7Obj_TargetSamplerMUGB::Accept(COrv7ObjBase* pObj, COrv7ObjBase*) {
  return pObj && pObj->IsLockable() && !IsExcludedCategory(pObj) && pObj != LocalPlayer();
}

}  // namespace ORV
