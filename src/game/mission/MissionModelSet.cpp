/*
 * Poses and draws a small set of model instances, and separately hands out slots from numbered
 * pools. Load creates the instances through the installed maker, so SetMaker has to come first;
 * UpdateAll then copies each locator into its instance before the draw passes run. Pass 1 stores
 * the eye vector that pass 2 hands back, which fixes their order. Pool slots hold no instance and
 * are not drawn here, and they have their own release.
 */
#include "game/mission/MissionModelSet.h"

#include <cmath>

#include "core/math/Bridge.h"

namespace ORV {

namespace {
COrv7MissionModelSet::Maker g_pfnMaker = nullptr;

zylib::Vector4 Scaled(const zylib::Vector4& v, float f) { return {v.x * f, v.y * f, v.z * f, 0.0f}; }
// A zero-length row gives 0 instead of a division by zero, so it stays zero.
float InverseLength(const zylib::Vector4& v) {
  const float f = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return f > 0.0f ? 1.0f / f : 0.0f;
}
}  // namespace

void COrv7MissionModelSet::SetMaker(Maker pfn) { g_pfnMaker = pfn; }

COrv7MissionModelSet* COrv7MissionModelSet::GetInstance() {
  static COrv7MissionModelSet s_set;
  return &s_set;
}

COrv7MissionModelSet::~COrv7MissionModelSet() { Release(); }

void COrv7MissionModelSet::Load(const void* pPackage) {
  Release();
  m_entries.assign(kEntries, SOrv7MissionModelEntry{});
  // New entries are inactive, so updates and passes skip them until uActive is set from outside.
  // Entry pointers obtained before a Load or Release are no longer valid.
  for (SOrv7MissionModelEntry& e : m_entries)
    e.pInstance = g_pfnMaker ? g_pfnMaker(pPackage, kModelItem, kCreateFlags) : nullptr;
  m_bLoaded = true;
}

void COrv7MissionModelSet::Release() {
  for (SOrv7MissionModelEntry& e : m_entries) delete e.pInstance;
  m_entries.clear();
  m_bLoaded = false;
}

void COrv7MissionModelSet::UpdateAll() {
  ForActive([](IOrv7MissionModelInstance& inst, SOrv7MissionModelEntry& e) {
    if (!e.pLocator) return;
    const zylib::Matrix44& l = *e.pLocator;
    // Row 2 is scaled with row 0's factor, so it reaches unit length only if both are equally
    // long: lengths 2, 4 and 3 become 1, 1 and 1.5.
    const float fInv0 = InverseLength(l.row[0]);
    zylib::Matrix44 m;
    m.row[0] = Scaled(l.row[0], fInv0);
    m.row[1] = Scaled(l.row[1], InverseLength(l.row[1]));
    m.row[2] = Scaled(l.row[2], fInv0);
    m.row[3] = {l.row[3].x, l.row[3].y, l.row[3].z, 1.0f};
    inst.SetPose(m);
    inst.SetMotionFrame(e.uValue | kMotionFlag);
    inst.UpdateMatrices();
  });
}

void COrv7MissionModelSet::DrawPass1(const zylib::Vector4& camera) {
  if (!m_bLoaded) return;
  m_vEye = camera;
  ForActive([](IOrv7MissionModelInstance& inst, SOrv7MissionModelEntry&) { inst.Draw(); });
  const zylib::Vector4 neg{-m_vEye.x, -m_vEye.y, -m_vEye.z, -m_vEye.w};
  ForActive([&](IOrv7MissionModelInstance& inst, SOrv7MissionModelEntry&) { inst.PassVector(neg); });
}

void COrv7MissionModelSet::DrawPass2() {
  ForActive([&](IOrv7MissionModelInstance& inst, SOrv7MissionModelEntry&) { inst.PassVector(m_vEye); });
}

void COrv7MissionModelSet::DrawPass3(int32_t nParameter) {
  ForActive([&](IOrv7MissionModelInstance& inst, SOrv7MissionModelEntry&) {
    inst.SetDrawMode(3);
    inst.PassParameter(nParameter, 0);
  });
}

void COrv7MissionModelSet::DrawPass4(int32_t nParameter) {
  ForActive([&](IOrv7MissionModelInstance& inst, SOrv7MissionModelEntry&) { inst.PassParameter(nParameter, -1); });
}

void COrv7MissionModelSet::SetPool(int32_t nPool, int32_t nEntries) {
  if (nPool < 0 || nPool > 255 || nEntries < 0 || nEntries > 4096) return;
  // Lower pool numbers not yet set come into being empty: a first call for pool 2 makes pools 0 to
  // 2.
  if (static_cast<size_t>(nPool) >= m_pools.size()) m_pools.resize(static_cast<size_t>(nPool) + 1);
  std::vector<SOrv7MissionModelEntry>& pool = m_pools[static_cast<size_t>(nPool)];
  // Replaces the pool's slots, so pointers taken from it earlier must no longer be used.
  pool.assign(static_cast<size_t>(nEntries), SOrv7MissionModelEntry{});
  for (SOrv7MissionModelEntry& e : pool) e.uWord = static_cast<uint32_t>(nPool);
}

void COrv7MissionModelSet::ReleasePools() { m_pools.clear(); }

uint16_t COrv7MissionModelSet::VariantOf(int32_t r) {
  // Five bands of the random range; each later test overrides an earlier one.
  uint16_t v = 1;
  // For example, 16000 passes the first two tests and ends as variant 2.
  if (r >= 7536) v = 0;
  if (r >= 15072) v = 2;
  if (r >= 22609) v = 3;
  if (r >= 30145) v = 4;
  return v;
}

SOrv7MissionModelEntry* COrv7MissionModelSet::TakeVariantSlot(int32_t nPool) {
  if (nPool < 0 || static_cast<size_t>(nPool) >= m_pools.size()) return nullptr;
  for (SOrv7MissionModelEntry& e : m_pools[static_cast<size_t>(nPool)]) {
    if (e.uActive) continue;
    e.uActive = 1;
    e.uValue = VariantOf(zylib::RandInt());
    return &e;
  }
  return nullptr;
}

void COrv7MissionModelSet::ReturnSlot(SOrv7MissionModelEntry* pEntry) {
  if (!pEntry || m_pools.empty() || pEntry->uWord >= m_pools.size()) return;
  // Matching by address ignores an entry that is not in the pool its uWord names.
  for (SOrv7MissionModelEntry& e : m_pools[pEntry->uWord])
    if (&e == pEntry) e.uActive = 0;
}

}  // namespace ORV
