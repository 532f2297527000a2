/*
 * Keeps the map's environment parameters in one instance made on demand and derives the blended
 * ones from the rest. Set 2 receives the results: BlendSets mixes sets 0 and 1 into it, and
 * BlendByAltitudeBetween mixes two 48-entry ranges of set 0 into it. Commit runs both blends and
 * then copies the working values over the committed ones, so the working values must be in place
 * first. The functions at the end pass buffer calls on to the current map's parts and count them.
 */
#include "game/map/MapSet.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/map/AstralBodySet.h"
#include "game/map/Map.h"
#include "game/map/MapHeap.h"

namespace {
COrv7MapSet* g_pMapSet = nullptr;
bool g_bQuad = false;

uint8_t Byte(uint32_t u, int32_t n) { return static_cast<uint8_t>(u >> (8 * n)); }
}  // namespace

uint32_t MapSetGetPacked(const float* pEntry) {
  uint32_t u;
  std::memcpy(&u, pEntry, 4);
  return u;
}
void MapSetSetPacked(float* pEntry, uint32_t uColour) { std::memcpy(pEntry, &uColour, 4); }

// Works in 16.16 fixed point. From 10 to 20 at 0.25 the step is 16384, the change 163840 / 65536 =
// 2 and the result 12. The top byte comes out 0 whatever the inputs hold.
uint32_t BlendPackedColour(uint32_t a, uint32_t b, float x) {
  // The weight is a map file's: one that is no number blends nothing, and it is held within
  // +-65536 so that the channel sums stay within their integers.
  const double dx = std::isfinite(x) ? std::fmax(-65536.0, std::fmin(65536.0, static_cast<double>(x))) : 0.0;
  const int64_t nStep = static_cast<int64_t>(std::floor(dx * 65536.0));
  uint32_t uOut = 0;
  for (int32_t n = 0; n < 3; ++n) {
    const int64_t va = Byte(a, n), vb = Byte(b, n);
    int64_t d = (vb - va) * nStep;
    // Integer division rounds toward zero, so a falling channel is rounded down by hand: from 20
    // to 10 at 0.25 the change of -2.5 becomes -3 and gives 17.
    d = d >= 0 ? d / 65536 : -((-d + 65535) / 65536);  // floor
    uOut |= static_cast<uint32_t>(static_cast<uint8_t>(va + d)) << (8 * n);
  }
  return uOut;
}

COrv7MapSet* COrv7MapSet::Create() {
  if (g_pMapSet) return g_pMapSet;
  void* p = MapHeap::Alloc(sizeof(COrv7MapSet));
  if (p) g_pMapSet = new (p) COrv7MapSet();
  return g_pMapSet;
}
COrv7MapSet* COrv7MapSet::GetInstance() { return g_pMapSet; }
void COrv7MapSet::Destroy() {
  if (!g_pMapSet) return;
  // The object was constructed in place in MapHeap memory, so its destructor runs by hand before
  // the same heap takes the block back.
  g_pMapSet->~COrv7MapSet();
  MapHeap::Free(g_pMapSet);
  g_pMapSet = nullptr;
}

void COrv7MapSet::SetTreeRecord(const uint32_t* pRecord, int32_t nCopy) {
  if (pRecord) std::memcpy(m_aauTree[nCopy], pRecord, sizeof(m_aauTree[nCopy]));
}
void COrv7MapSet::SetOceanValues(const float afValues[8]) { std::memcpy(m_aafOcean[1], afValues, 8 * sizeof(float)); }
void COrv7MapSet::GetOceanValues(float afValues[8]) const { std::memcpy(afValues, m_aafOcean[1], 8 * sizeof(float)); }

float* COrv7MapSet::GetFogColor(float* pOut) const {
  if (!pOut) return nullptr;
  pOut[0] = m_afFog[0];
  pOut[1] = m_afFog[1];
  pOut[2] = m_afFog[2];
  pOut[3] = m_aafBlock[5][178];
  return pOut;
}

void COrv7MapSet::SetFog(float r, float g, float b, float fValue) {
  m_afFog[0] = r;
  m_afFog[1] = g;
  m_afFog[2] = b;
  for (float* p : m_aafBlock) p[178] = fValue;
}

void COrv7MapSet::SetFogValue(float fValue) {
  // Blocks are indexed set * 2 + copy, so the odd ones are the committed copies. The next Commit
  // replaces this value with the working one, whereas SetFog's reaches both copies and survives.
  for (int32_t n = 1; n < 6; n += 2) m_aafBlock[n][178] = fValue;
}

uint32_t COrv7MapSet::SetFogColorPacked(uint32_t uColour) {
  const float f = GetParameterBlock(2, 0)[137];
  for (int32_t n = 0; n < 3; ++n) m_afFog[n] = Byte(uColour, n) / 255.0f * f;
  return Byte(uColour, 2);
}

uint32_t COrv7MapSet::BlendSets(float x) {
  const float* a = GetParameterBlock(0, 0);
  const float* b = GetParameterBlock(1, 0);
  float* r = GetParameterBlock(2, 0);
  for (int32_t n = 144; n <= 200; ++n) {
    // Entry 189 holds a packed colour, whose bits mean nothing as a float, so it is blended by
    // byte below.
    if (n == 189) continue;
    r[n] = (1.0f - x) * a[n] + x * b[n];
  }
  const uint32_t uColour = BlendPackedColour(MapSetGetPacked(a + 189), MapSetGetPacked(b + 189), x);
  MapSetSetPacked(r + 189, uColour);
  return uColour;
}

void COrv7MapSet::BlendByAltitude(float fAltitude) {
  if (!COrv7Map::Exists()) return;
  BlendByAltitudeBetween(fAltitude, g_pMap->m_sky.GetAltitudeThreshold(0), g_pMap->m_sky.GetAltitudeThreshold(1));
}

void COrv7MapSet::BlendByAltitudeBetween(float h, float a, float b) {
  const float* pA = GetParameterBlock(0, 0);
  const float* pB = pA + kAltitudeSetFloats;
  float* pWork = GetParameterBlock(2, 0) + 96;
  // With both ends handled first, the last branch has a < h < b and a divisor above zero.
  // Thresholds 100 and 300 at altitude 150 give a weight of 0.25.
  if (b <= h) {
    std::memcpy(pWork, pB, kAltitudeSetFloats * sizeof(float));
  } else if (h <= a) {
    std::memcpy(pWork, pA, kAltitudeSetFloats * sizeof(float));
  } else {
    const float d = (h - a) / (b - a);
    for (int32_t n = 0; n < kAltitudeSetFloats; ++n) {
      // Between the thresholds every fourth entry keeps its earlier value; the end cases copy it
      // with the rest.
      if (n % 4 == 3) continue;
      if (n == 36 || n == 38) {
        MapSetSetPacked(pWork + n, BlendPackedColour(MapSetGetPacked(pA + n), MapSetGetPacked(pB + n), d));
      } else {
        pWork[n] = pA[n] + (pB[n] - pA[n]) * d;
      }
    }
  }
  std::memcpy(GetParameterBlock(2, 1) + 96, pWork, kAltitudeSetFloats * sizeof(float));
}

void COrv7MapSet::Commit() {
  // Both blends write working set 2, so they must come before the copying. Weight 0 takes set 0's
  // values.
  BlendSets(0.0f);
  BlendByAltitude(0.0f);
  for (int32_t n = 0; n < 3; ++n) std::memcpy(GetParameterBlock(n, 1), GetParameterBlock(n, 0), kBlockFloats * sizeof(float));
  std::memcpy(m_aafOcean[1], m_aafOcean[0], sizeof(m_aafOcean[0]));
  std::memcpy(m_aauTree[1], m_aauTree[0], sizeof(m_aauTree[0]));
}


void CreateFullScreenQuad() {
  AstralBodySet::CreateQuad();
  g_bQuad = true;
}
bool HasFullScreenQuad() { return g_bQuad; }

SMapGeometryCalls& GetMapGeometryCalls() {
  static SMapGeometryCalls s_calls;
  return s_calls;
}

// The map-part GPU buffers around a device reset.
void MapGeometryRelease(void*, void*) {
  ++GetMapGeometryCalls().nRelease;
  if (g_pMap) g_pMap->m_parts.ReleaseGpuBuffers();
}
void* MapGeometryCreate(void*, uint64_t, uint64_t, uint64_t, uint64_t) {
  ++GetMapGeometryCalls().nCreate;
  if (g_pMap) g_pMap->m_parts.CreateGpuBuffers();
  return nullptr;
}
void MapGeometryFill(SOrv7MapGeometry*) {
  ++GetMapGeometryCalls().nFill;
  if (g_pMap) g_pMap->m_parts.FillGpuBuffers();
}
