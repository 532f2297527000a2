// The map environment set: the lighting, fog, sky and ocean parameter blocks of the current
// map, each as a working and a committed copy; renderers read the committed ones. Also the map
// services the engine hooks call.
#pragma once
#include <cstdint>

#include "game/map/Map.h"

class COrv7MapSet {
public:
  static constexpr int32_t kBlockFloats = 204;
  static constexpr int32_t kOceanFloats = 40;
  static constexpr int32_t kTreeWords = 83;
  static constexpr int32_t kAltitudeSetFloats = 48;

  // Makes the global instance once (all zero); later calls return it.
  static COrv7MapSet* Create();
  static COrv7MapSet* GetInstance();
  // Tests.
  static void Destroy();
  virtual ~COrv7MapSet() = default;

  float* GetParameterBlock(int32_t nSet, int32_t nCopy) { return m_aafBlock[nSet * 2 + nCopy]; }
  float* GetOceanBlock(int32_t nCopy) { return m_aafOcean[nCopy]; }
  uint32_t* GetTreeRecord(int32_t nCopy) { return m_aauTree[nCopy]; }
  void SetTreeRecord(const uint32_t* pRecord, int32_t nCopy);
  // Committed ocean entries 0..7.
  void SetOceanValues(const float afValues[8]);
  void GetOceanValues(float afValues[8]) const;
  // (fog r, g, b, committed set 2 entry 178); null gives null.
  float* GetFogColor(float* pOut) const;
  void SetFog(float r, float g, float b, float fValue);
  void SetFogValue(float fValue);
  // Fog r, g, b := bytes 0, 1, 2 / 255 x working set 2 entry 137; returns byte 2.
  uint32_t SetFogColorPacked(uint32_t uColour);
  float* GetSkyColorSlot(int32_t nSlot, int32_t nSet, int32_t nCopy) {
    return GetParameterBlock(nSet, nCopy) + 160 + 5 * nSlot;
  }
  // Working set 2 entries 144..200 := the blend of working sets 0 and 1; returns entry 189.
  uint32_t BlendSets(float x);
  // With the sky's thresholds, while a map exists.
  void BlendByAltitude(float fAltitude);
  // The altitude result between thresholds a and b into set 2 entries 96..143 (both copies).
  void BlendByAltitudeBetween(float fAltitude, float a, float b);
  void Commit();

  float m_aafBlock[6][kBlockFloats] = {};
  float m_aafOcean[2][kOceanFloats] = {};
  uint32_t m_aauTree[2][kTreeWords] = {};
  float m_afFog[3] = {};
  // Fading by distance class: ocean entries 0..7 are the far distances of the classes, entry
  // 9 the width before them over which things fade out.
  static constexpr int32_t kFadeClasses = 8;
  static constexpr int32_t kFadeWidthEntry = 9;
};

// Packed colours held in float entries keep their bits.
uint32_t MapSetGetPacked(const float* pEntry);
void MapSetSetPacked(float* pEntry, uint32_t uColour);
// a + floor((b - a) * floor(x * 65536) / 65536) per byte of the three low bytes.
uint32_t BlendPackedColour(uint32_t a, uint32_t b, float x);

// The map renderer's 32-byte full-screen quad vertex buffer, made once.
void CreateFullScreenQuad();
bool HasFullScreenQuad();

void MapGeometryRelease(void* pFirst, void* pSecond);
void* MapGeometryCreate(void* pIgnored, uint64_t u0, uint64_t u1, uint64_t u2, uint64_t u3);
void MapGeometryFill(SOrv7MapGeometry* pGeometry);

struct SMapGeometryCalls {
  int32_t nRelease = 0;
  int32_t nCreate = 0;
  int32_t nFill = 0;
};
SMapGeometryCalls& GetMapGeometryCalls();
