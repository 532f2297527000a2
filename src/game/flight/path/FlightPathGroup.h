// A chain of flight-path keys as the flight-path tube and the air-strike part follow it. The
// member-path chain is not built yet: the keys are the ones handed to it (SetKeys, AddKey), the
// segment's key is its index and the tube extents are stored values.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math/Vector.h"

class COrv7AsmPath;

namespace ORV {

class COrv7FlightPathGroup {
public:
  struct SKey {
    zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 vRotation = {0.0f, 0.0f, 0.0f, 0.0f};   // pitch, yaw, roll
    zylib::Vector4 vDirection = {0.0f, 0.0f, 1.0f, 0.0f};  // unit, along the path
    float fParam = 0.0f;
    uint8_t bEvent = 0;
  };

  // From the entry of the path with the parameter (the path's default when not positive).
  void Build(const ::COrv7AsmPath* pPath, int32_t nEntry, float fParam) {
    m_pPath = pPath;
    m_nEntry = nEntry;
    m_fParam = fParam;
    ++m_nBuilds;
  }
  void AddKey(const SKey& k) { m_keys.push_back(k); }
  void Clear() { m_keys.clear(); }
  int32_t GetKeyCount() const { return static_cast<int32_t>(m_keys.size()); }
  bool GetKey(int32_t i, zylib::Vector4* pPosition, zylib::Vector4* pRotation, zylib::Vector4* pDirection) const {
    if (i < 0 || i >= GetKeyCount()) return false;
    const SKey& k = m_keys[static_cast<size_t>(i)];
    if (pPosition) *pPosition = k.vPosition;
    if (pRotation) *pRotation = k.vRotation;
    if (pDirection) *pDirection = k.vDirection;
    return true;
  }
  float GetKeyParam(int32_t i) const { return i >= 0 && i < GetKeyCount() ? m_keys[static_cast<size_t>(i)].fParam : 0.0f; }
  int32_t GetSegmentKey(int32_t i) const { return i; }
  bool HasKeyEvent(int32_t i) const { return i >= 0 && i < GetKeyCount() && m_keys[static_cast<size_t>(i)].bEvent; }
  const ::COrv7AsmPath* GetPathData() const { return m_pPath; }

  // The path record's tube extents and property.
  float m_fWidth = 1000.0f;
  float m_fUpper = 500.0f;
  float m_fLower = 500.0f;
  int32_t m_nProperty = 0;

  std::vector<SKey> m_keys;
  const ::COrv7AsmPath* m_pPath = nullptr;
  int32_t m_nEntry = 0;
  float m_fParam = 0.0f;
  int32_t m_nBuilds = 0;
};

}  // namespace ORV
