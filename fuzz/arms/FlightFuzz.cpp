// Weapons flown on a fuzzed tuning record: the input gives the type pick, the roles of owner and
// target, the launch flags, the launch pose and velocity, the target's position, and then the
// player-side tuning record (cut or padded to its size by the last byte's choice). The record goes
// through the tuner; the picked bomb, bullet, cannon, countermeasure, explosion or flare type is
// built by the class table, takes its parameters from the tuned areas, is launched and flown
// 60 frames at 60 Hz. Every frame the weapon is done or its pose is finite, while the words it
// flies on are finite and of a size a record can mean (|x| < 1e6); every other record must
// still fly without a fault. The owner aims at the weapon's target, when it has one, so that a
// cannon shell solves its arc and flies. The segment tests hit the target or the ground on the
// frames the last of the launch floats marks, as its bits.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/object/core/IntersectManager.h"
#include "ArmsFuzzWorld.h"

namespace {

using zylib::Vector4;
using K = ORV::EArmsBlockKind;

bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

// The types of the kinds flown here, in type order.
const std::vector<int32_t>& FlownTypes() {
  static const std::vector<int32_t> s_types = [] {
    std::vector<int32_t> v;
    ORV::ResetArmsParamAreas();
    for (int32_t t = 0; t < ORV::kArmsTypeCount; ++t) {
      const ORV::SArmsParamArea* a = ORV::GetArmsParamArea(t);
      if (!a) continue;
      switch (a->eKind) {
        case K::kBullet: case K::kBomb: case K::kFlare: case K::kCannon: case K::kECM: case K::kExplosion:
          v.push_back(t);
          break;
        default: break;
      }
    }
    return v;
  }();
  return s_types;
}

// The weapon's parameter words are finite and small enough that a frame's arithmetic stays finite.
bool PlausibleWords(ORV::COrv7ArmsTemplate* p, K eKind) {
  const auto* w = static_cast<const uint32_t*>(p->GetStateParams());
  if (!w) return true;
  const int32_t nWords = ORV::GetArmsBlockWords(eKind);
  for (int32_t i = 1; i < nWords; ++i) {
    if (eKind == K::kBullet && i == 22) continue;       // flag bytes
    if (eKind == K::kExplosion && i == 13) continue;    // the spared object's id
    const float f = ORV::ArmsWordFloat(w, i);
    if (!std::isfinite(f) || std::fabs(f) >= 1e6f) return false;
  }
  return true;
}

// Segment tests answered from the input: on a frame whose bit of the hit mask is set a test hits
// the target (or the ground, by the kind byte) at its end point.
class HitWorld : public ORV::COrv7ArmsMissileWorld {
public:
  ORV::COrv7IntersectRequest* RequestSegment(const Vector4& start, const Vector4& end, float fRadius, uint32_t,
                                             int32_t) override {
    ORV::COrv7IntersectRequest& r = aPool[uNext++ % kPool];
    r.Reset();
    r.m_vStart = start;
    r.m_vEnd = end;
    r.m_fRadius = fRadius;
    if (uHitMask >> (nFrame & 31) & 1) {
      r.m_vHitPosition = end;
      r.m_vHitNormal = {0.0f, 1.0f, 0.0f, 0.0f};
      r.m_hitObject.Set(nKind & 4 ? nullptr : pTarget);
      r.m_fFraction = 0.5f;
      r.m_nKind = nKind & 3;
      r.m_uCategory = 1;
      r.m_uMaterial = static_cast<uint8_t>(nKind >> 3);
    }
    return &r;
  }
  void FetchResult(ORV::COrv7IntersectRequest*) override {}
  static constexpr uint32_t kPool = 64;
  ORV::COrv7IntersectRequest aPool[kPool];
  uint32_t uNext = 0;
  uint32_t uHitMask = 0;
  int32_t nFrame = 0;
  int32_t nKind = 0;
  ORV::COrv7ObjBase* pTarget = nullptr;
};

constexpr size_t kHead = 4;
constexpr size_t kFloats = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static HitWorld* s_pHits = [] {
    auto* p = new HitWorld;
    ORV::SetArmsMissileWorld(p);
    return p;
  }();
  const std::vector<int32_t>& types = FlownTypes();
  if (nSize < kHead + kFloats * 4 || types.empty()) return 0;
  armsfuzz::World& world = armsfuzz::GetWorld();
  world.Reset(0);
  ORV::ResetArmsParamAreas();
  ORV::ResetArmsTunedValues();

  // The record: what follows the head, padded with zeros to its size when the flag asks.
  const uint8_t* pRest = pData + kHead + kFloats * 4;
  std::vector<uint8_t> record(pRest, pData + nSize);
  if ((pData[2] & 0x80) && record.size() < ORV::COrv7ArmsNewTuner::kRecordSize)
    record.resize(ORV::COrv7ArmsNewTuner::kRecordSize, 0);
  if (!record.empty()) ORV::COrv7ArmsNewTuner::GetInstance().Apply(record.data(), static_cast<uint32_t>(record.size()));

  const int32_t nType = types[pData[0] % types.size()];
  const K eKind = ORV::GetArmsParamArea(nType)->eKind;
  armsfuzz::Unit& owner = world.units[pData[1] & 3];
  armsfuzz::Unit& target = world.units[(pData[1] >> 2) & 3];
  const uint8_t* f = pData + kHead;
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {ReadFloat(f + 28), ReadFloat(f + 32), ReadFloat(f + 36), 1.0f};
  target.m_next = target.m_current;
  owner.m_current.m_mtxRotation.SetIdentity();
  owner.m_current.m_vPosition = {ReadFloat(f + 4), ReadFloat(f + 8), ReadFloat(f + 12), 1.0f};
  owner.m_next = owner.m_current;
  bool bPlausible = true;
  for (int i = 0; i < 11; ++i) {
    const float x = ReadFloat(f + 4 * i);
    bPlausible = bPlausible && std::isfinite(x) && std::fabs(x) < 1e6f;
  }

  alignas(16) static unsigned char s_storage[2048];
  auto* p = static_cast<ORV::COrv7ArmsTemplate*>(ORV::ConstructArms(nType, s_storage, s_storage + 1024));
  if (!p) return 0;
  p->m_pOwner = &owner;
  p->m_pTarget = (pData[1] & 0x10) ? nullptr : &target;
  // The owner aims at the weapon's target (a shell is fired only at one), which moves at the
  // launcher's velocity reversed.
  owner.m_target.SetFromObject(p->m_pTarget);
  target.m_vVelocity = {-ReadFloat(f + 16), -ReadFloat(f + 20), -ReadFloat(f + 24), 0.0f};
  std::memcpy(&s_pHits->uHitMask, f + 44, 4);
  s_pHits->nKind = (pData[2] >> 4 & 7) | pData[3] << 3;
  s_pHits->pTarget = &target;
  s_pHits->nFrame = 0;
  p->ResetParams();
  bPlausible = bPlausible && PlausibleWords(p, eKind);

  ORV::SArmsSpawnRecord r;
  r.rotation.SetIdentity();
  r.rotation.SetRotationX(ReadFloat(f));
  r.position = owner.m_current.m_vPosition;
  r.launcherVelocity = {ReadFloat(f + 16), ReadFloat(f + 20), ReadFloat(f + 24), 0.0f};
  r.nType = nType;
  r.nSerial = 1;
  r.nOwnerId = owner.m_nObjId;
  r.nTargetId = p->m_pTarget ? target.m_nObjId : -1;
  r.uLaunchMode = pData[3];
  r.uLockShot = pData[2] & 1;
  r.uAssist = (pData[2] >> 1) & 1;
  r.uMuzzle = (pData[2] >> 2) & 3;
  r.fDamageFactor = ReadFloat(f + 40);
  p->m_uFlags |= ORV::COrv7Arms::kLiveShot;
  p->Launch(r);
  constexpr float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60 && !p->IsDone(); ++i) {
    s_pHits->nFrame = i;
    p->CommitTransform();
    p->UpdateGuidance(dt);
    p->Move(dt);
    if (!p->IsDone()) p->Update(dt);
    if (!p->IsDone()) p->ApplyBehavior(dt);
    if (bPlausible && !p->IsDone() && (!Finite(p->m_next.m_vPosition) || !Finite(p->m_current.m_vPosition)))
      std::abort();
    world.Check();
  }
  p->Terminate();
  p->~COrv7ArmsTemplate();
  return 0;
}
