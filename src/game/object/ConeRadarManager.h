// The mission's ground radars: cones opening upward from an apex on the ground to one ceiling
// height, some sweeping back and forth. The manager loads them from the mission's cone tree,
// steps their sweep and answers whether a point lies inside an active cone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/Locator.h"

namespace ORV {
class COrv7ObjConeRadarEffect;
}  // namespace ORV

// One cone: the loaded parameter block, then its orientation and sweep state.
class COrv7ConeRadar {
public:
  // Flag bits: sweeping, not active in mode 1, not active in mode 2.
  enum : uint32_t { kSweeping = 0x1, kOffInMode1 = 0x2, kOffInMode2 = 0x4 };

  virtual ~COrv7ConeRadar() = default;

  // Apex, orientation from heading then tilt, phases 0.5, directions +1.
  void Setup();
  // The sweep of a sweeping cone (flag bit 0): phases, directions and the rotation.
  void UpdateSweep(float fDelta, float fEasing);
  // Whether the point lies inside the cone reaching up to the ceiling with radii times fScale.
  // A cone whose apex lies at or above the ceiling contains nothing.
  bool Contains(const zylib::Vector4& p, float fCeiling, float fScale) const;

  // Parameter block, in the order loaded.
  float fX = 0.0f;
  float fZ = 0.0f;
  float fBaseAltitude = 0.0f;    // apex y
  float fRadiusAtHeight = 0.0f;  // at the ceiling
  float fRadiusAtBase = 0.0f;    // at the apex
  float fTilt = 0.0f;            // radians, about the x axis
  float fHeading = 0.0f;         // radians, about the vertical
  float fTiltSweepSpeed = 0.0f;
  float fHeadingSweepSpeed = 0.0f;
  float fTiltSweepWidth = 0.0f;
  float fHeadingSweepWidth = 0.0f;
  uint32_t uFlags = 0;

  zylib::CZyLocator locator;  // rotation: the cone's orientation; position: the apex
  zylib::Vector4 vApex = {0.0f, 0.0f, 0.0f, 1.0f};
  float fTiltPhase = 0.5f;
  float fHeadingPhase = 0.5f;
  float fTiltDirection = 1.0f;
  float fHeadingDirection = 1.0f;
  int32_t nEffect = -1;

private:
  void SetOrientation(float fHeadingNow, float fTiltNow);
};

// Reads the cone tree: an 8-byte header (the second word the entry count), then 8-byte entries
// (key word: bits 0..29 the key, bit 30 last of its sibling run, bit 31 node; then for a node
// the byte offset of its first child entry, for a leaf the offset of its {type, value} record).
// Only type-4 values are read; anything outside the tree reads as missing.
class COrv7ConeRadarReader {
public:
  COrv7ConeRadarReader() = default;
  COrv7ConeRadarReader(const void* pTree, size_t uSize);
  virtual ~COrv7ConeRadarReader() = default;

  // Entries that lie wholly inside the tree.
  uint32_t GetEntryCount() const { return m_uCount; }
  // The entry with the key in the top-level run (parent -1) or among the node's children;
  // -1 when none.
  int32_t Find(int32_t nParent, uint32_t uKey) const;
  // The top-level run: entries 0 .. GetTopLevelEnd() - 1.
  int32_t GetTopLevelEnd() const;
  uint32_t GetKey(int32_t nEntry) const;
  // The 32-bit value of the key; false (and *pu 0) when missing or not of type 4.
  bool ReadU32(int32_t nParent, uint32_t uKey, uint32_t* pu) const;
  float ReadFloat(int32_t nParent, uint32_t uKey) const;

private:
  // First entry of the run the entry's children start; -1 for a leaf or a child offset
  // outside the entries.
  int64_t FirstChild(int32_t nEntry) const;
  uint32_t Word(size_t uOffset) const;

  const uint8_t* m_pTree = nullptr;
  size_t m_uSize = 0;
  uint32_t m_uCount = 0;
};

class COrv7ConeRadarManager {
public:
  using Cone = COrv7ConeRadar;
  enum : uint32_t { kDirectional = COrv7ConeRadar::kSweeping };

  // Created on first use.
  static COrv7ConeRadarManager& GetInstance();
  virtual ~COrv7ConeRadarManager();

  // Settings to their defaults (mode and hard flag kept), no cones.
  void Reset();
  // Loads the cones of a tree of uSize bytes; a null tree resets.
  void Load(const void* pTree, size_t uSize);
  void UpdateAll(float fDelta);
  // Each cone's effect, stopped first: 53 for a fixed cone, 54 for a sweeping one, on a cone
  // effect object of its block, locator, the ceiling and the radius scale.
  void StartAllEffects();
  void StopAllEffects();
  // Stops the effects and empties the active list.
  void Disable();
  // The first active cone, in load order, that the mode lets count and that holds the point.
  const COrv7ConeRadar* FindContaining(const zylib::Vector4& p) const;
  bool Contains(const zylib::Vector4& p) const { return FindContaining(p) != nullptr; }
  // Mode 3 lets every cone count, mode 1 skips flag bit 1, mode 2 skips flag bit 2.
  bool IsActiveForMode(const COrv7ConeRadar& cone) const;
  // modeScale in mode 2 (else 1), times hardScale with the hard flag.
  float GetRadiusScale() const;
  // Mode 1 for base aircraft number 30, 2 for 31, else 3; the hard flag at difficulties 2, 3.
  void SetMissionSettings(uint32_t uBaseAircraft, int32_t nDifficulty);

  int32_t GetCount() const { return static_cast<int32_t>(m_cones.size()); }
  int32_t GetCapacity() const { return m_nCapacity; }
  // Null outside 0 .. count - 1.
  const Cone* GetCone(int32_t n) const {
    return n >= 0 && n < GetCount() ? &m_cones[static_cast<size_t>(n)] : nullptr;
  }
  // The ceiling height of every cone (metres).
  float GetHeight() const { return m_fHeight; }

  std::vector<Cone> m_cones;  // the active list, in load order
  int32_t m_nCapacity = 0;
  float m_fHeight = 1000.0f;  // ceiling
  float m_fEasing = -10.0f;
  float m_fModeScale = 1.0f;
  float m_fHardScale = 1.0f;
  int32_t m_nMode = 3;
  int32_t m_nHard = 0;
  int32_t m_nCurrent = -1;
  // The effect object of each active cone (owned; index as m_cones), kept until its effect is
  // stopped and the cone leaves the active list.
  std::vector<ORV::COrv7ObjConeRadarEffect*> m_effectObjects;

private:
  void FreeEffectObjects();
};
