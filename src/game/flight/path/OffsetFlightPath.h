// A table of per-second deviations of a key list from its local mean, tapered at both ends: a
// wobble with the shape of the source path and none of its course.
#pragma once
#include <cstdint>

#include "game/flight/path/FlightPath.h"

class COrv7OffsetFlightPath {
public:
  COrv7OffsetFlightPath() = default;
  virtual ~COrv7OffsetFlightPath() { Release(); }
  COrv7OffsetFlightPath(const COrv7OffsetFlightPath&) = delete;
  COrv7OffsetFlightPath& operator=(const COrv7OffsetFlightPath&) = delete;

  // Builds no table for an empty key list.
  void Build(int32_t nKeys, const SFlightPathKey* pKeys);
  const SFlightPathKey* GetRecord(int32_t i) const {
    return m_pRecords && i >= 0 && i < m_nRecords ? &m_pRecords[i] : nullptr;
  }
  int32_t GetRecordCount() const { return m_nRecords; }
  bool Evaluate(float t, zylib::Vector4* pPosition, zylib::Vector4* pRotation) const;
  static bool SampleKeys(int32_t nKeys, const SFlightPathKey* pKeys, float t, zylib::Vector4* pPosition,
                         zylib::Vector4* pRotation, zylib::Vector4* pVelocity);
  static void AngleDifference(const zylib::Vector4& a, const zylib::Vector4& b, zylib::Vector4* pOut);
  void Release();

private:
  int32_t m_nRecords = 0;
  SFlightPathKey* m_pRecords = nullptr;
};
