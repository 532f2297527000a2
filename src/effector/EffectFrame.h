// Per-frame services of the effect library: the constant database (a bump allocator of draw
// records, one region per frame half) and the damage frame (the screen-frame effect of a type-31
// definition, written into the render pass's screen-frame record).
#pragma once
#include <cstdint>

namespace Effector {

class CConstantDatabase {
public:
  CConstantDatabase(void* pArena, int32_t nHalfSize);
  virtual ~CConstantDatabase() = default;
  void Clear(uint32_t nHalf);
  // Rounded up to 16; null when the half would reach its size - 1.
  void* Allocate(uint32_t nHalf, uint32_t nBytes);
  int32_t GetUsed(uint32_t nHalf) const { return m_anUsed[nHalf & 1]; }
  uint8_t* GetBase(uint32_t nHalf) const { return m_apBase[nHalf & 1]; }

private:
  uint8_t* m_apBase[2];
  int32_t m_anUsed[2] = {0, 0};
  int32_t m_nSize;
};

class CDamageFrame {
public:
  static constexpr uint32_t kDefinitionSize = 352;
  virtual ~CDamageFrame() = default;

  // Source null, time 0, the screen-frame record zeroed.
  void Clear();
  // A later definition replaces the source without resetting the time.
  void SetSource(const uint8_t* pDefinition) { m_pSource = pDefinition; }
  const uint8_t* GetSource() const { return m_pSource; }
  void Advance(float fDt) { m_fTime += fDt; }
  float GetTime() const { return m_fTime; }
  // Writes the record from the source, or zeroes it without a source or permission.
  void Apply();

  // Whether the camera allows screen effects; none installed allows them.
  using PermissionQuery = bool (*)();
  static void SetPermissionQuery(PermissionQuery pfn);
  static PermissionQuery GetPermissionQuery();

private:
  const uint8_t* m_pSource = nullptr;
  float m_fTime = 0.0f;
};

}  // namespace Effector
