/*
 * Keeps the placed-effect capacity, the map depth bias and two call counters in file-level
 * variables, so all callers share one set. Requests and spawns raise their own counter and drop
 * their arguments; the getters read the totals back.
 */
#include "core/math/Vector.h"
#include "effector/Effect.h"

namespace {
int32_t g_nPlacedCapacity = 0;
int32_t g_nRequests = 0;
int32_t g_nSpawns = 0;
float g_fMapDepthBias = 0.0f;
}  // namespace

// Reads nothing from the package and reports failure on every call.
bool CEffect::LoadMapData(const CDplPackage* /*pMapPackage*/) { return false; }
void CEffect::ReleaseMapData() {}
void CEffect::ApplyMapEnvironment(float /*fValue*/, const void* /*pRecord*/, uint32_t /*uSize*/) {}
int32_t CEffect::GetEffectClass(int32_t /*nNumber*/) { return 0; }
// Stores the number as given, without a range check or an allocation.
void CEffect::SetPlacedEffectCapacity(int32_t nCapacity) { g_nPlacedCapacity = nCapacity; }
int32_t CEffect::GetPlacedEffectCapacity() { return g_nPlacedCapacity; }
void CEffect::RequestEffectAt(int32_t /*nNumber*/, const zylib::Vector4& /*position*/, int32_t /*nStart*/) {
  ++g_nRequests;
}
void CEffect::SpawnPlacedEffect(int32_t /*nNumber*/, const zylib::Vector4& /*position*/,
                                const float* /*afOrientation*/, int32_t /*nStart*/) {
  ++g_nSpawns;
}
int32_t CEffect::GetRequestCount() { return g_nRequests; }
int32_t CEffect::GetSpawnCount() { return g_nSpawns; }
void CEffect::SetMapDepthBias(float fBias) { g_fMapDepthBias = fBias; }
float CEffect::GetMapDepthBias() { return g_fMapDepthBias; }
