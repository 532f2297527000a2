// The sky dome. Sky records are not read yet: a load reports "not loaded" and the altitude
// thresholds read 0.
#pragma once
#include <cstdint>

class CDplPackage;

class COrv7OldSkySphere {
public:
  bool Load(const CDplPackage* /*pMapPackage*/) { return false; }
  void Release() {}
  void PrepareFrame() {}
  void Draw() {}
  float GetAltitudeThreshold(int32_t /*nIndex*/) const { return 0.0f; }
};
