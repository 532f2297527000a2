#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "effector/LightGenerators.h"
#include "file/dpl/AssignTable.h"
#include "game/effect/DemoEffectObjPool.h"
#include "game/effect/Effect.h"

namespace {
int32_t g_nRequests = 0;
int32_t g_nSpawns = 0;
float g_fMapDepthBias = 0.0f;
}  // namespace

bool CEffect::LoadMapData(const CDplPackage* pMapPackage) {
  CEffect* p = GetInstance();
  return p && pMapPackage && p->LoadMapEffectData(const_cast<CDplPackage*>(pMapPackage));
}
void CEffect::ReleaseMapData() {
  if (CEffect* p = GetInstance()) p->UnloadMapEffectData();
}
// The environment record is the map's effect area record: its sand layer blocks lie at 510..749
// and its cloud parameters follow the map's own fields, at kEnvironmentCloudOffset. A record that
// ends before them leaves the clouds' parameters as they are.
void CEffect::ApplyMapEnvironment(float /*fValue*/, const void* pRecord, uint32_t uSize) {
  if (!pRecord) return;
  const uint8_t* p = static_cast<const uint8_t*>(pRecord);
  const bool bClouds = uSize >= kEnvironmentCloudOffset + kEnvironmentCloudBytes;
  SetMapEffectArea(bClouds ? p + kEnvironmentCloudOffset : nullptr, bClouds ? kEnvironmentCloudBytes : 0, pRecord,
                   uSize);
}
int32_t CEffect::GetEffectClass(int32_t nNumber) {
  if (!Exists()) return 0;
  const ORV::COrv7GlobalAssignTable* t = ORV::COrv7GlobalAssignTable::GetInstance();
  if (!t) return 0;
  int32_t nSource = 0, nIndex = -1;
  t->GetFile(0).GetInSection2(nNumber, &nSource, &nIndex);
  return nSource == 0 && IsContinuousDefinition(nIndex) ? 1 : 0;
}
// The map light sprite set's light count: every map-light generator holds as many points as the
// most placed effect of the map has placements.
void CEffect::SetPlacedEffectCapacity(int32_t nCapacity) {
  Effector::CMapLightSprightSet::Get().SetLightCount(nCapacity);
}
int32_t CEffect::GetPlacedEffectCapacity() { return Effector::CMapLightSprightSet::Get().GetLightCount(); }
void CEffect::RequestEffectAt(int32_t nNumber, const zylib::Vector4& position, int32_t nStart) {
  ++g_nRequests;
  StartEffectAt(nNumber, position, static_cast<float>(nStart));
}
void CEffect::SpawnPlacedEffect(int32_t nNumber, const zylib::Vector4& position, const float* afOrientation,
                                int32_t nStart) {
  ++g_nSpawns;
  COrv7DemoEffectObjPool* pPool = COrv7DemoEffectObjPool::GetInstance();
  if (!pPool || !Exists()) return;
  zylib::Matrix34 rotation;
  rotation.SetRotationY(0.0f);
  if (afOrientation)
    for (int32_t i = 0; i < 3; ++i)
      rotation.row[i] = {afOrientation[4 * i], afOrientation[4 * i + 1], afOrientation[4 * i + 2], 0.0f};
  pPool->StartEffect(nNumber, position.x, position.y, position.z, rotation, static_cast<float>(nStart));
}
int32_t CEffect::GetRequestCount() { return g_nRequests; }
int32_t CEffect::GetSpawnCount() { return g_nSpawns; }
void CEffect::SetMapDepthBias(float fBias) { g_fMapDepthBias = fBias; }
float CEffect::GetMapDepthBias() { return g_fMapDepthBias; }
