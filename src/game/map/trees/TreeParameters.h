// The trees' fields of the map's environment record: the 83-word tree parameter record and the
// tree lighting values.
#pragma once
#include <cstdint>

// Tree lighting: six light words and two zero words, then colour words 1, 2 and 3.
struct STreeLightBlock {
  uint32_t auLight[8];
  float afColour1[4];
  float afColour2[4];
  float afColour3[4];
};

struct STreeModelLight {
  int32_t nA = 0;  // highest mip level of the sprite bake
  int32_t nB = 0;
  int32_t nC = 0;
  float fD = 0.0f;
};

// The record is read up to this size; shorter records change nothing.
constexpr uint32_t kTreeEnvironmentSize = 0x6CE;

// Writes the listed words of the tree parameter record (83 words) from the environment record;
// other words keep their values. False, with nothing written, for a short or null record.
bool FillTreeParameterRecord(const uint8_t* pRecord, uint32_t uSize, uint32_t* pWords);
// The lighting values of the same record.
bool ReadTreeLight(const uint8_t* pRecord, uint32_t uSize, STreeLightBlock* pLight, STreeModelLight* pModel);
