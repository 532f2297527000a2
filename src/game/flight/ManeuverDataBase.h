// The manoeuvre tracks of the game data: a table of blocks of 28-byte frames (position and a
// rotation quaternion with one component left out), and a single-block override. The loaded
// bytes are only read; the block views below hold the addresses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

class CDplPackage;

namespace zylib {
class CZyLocator;
}

namespace ORV {

// One block of the table (or the override), checked at load.
struct SManeuverBlock {
  static constexpr size_t kHeaderSize = 24;
  static constexpr size_t kFrameSize = 28;

  int32_t nKey = 0;
  int32_t nFrames = 0;
  float fFrameTime = 0.0f;
  int32_t nWorldSpace = 0;
  const uint8_t* pFrames = nullptr;  // nFrames x kFrameSize bytes

  float GetDuration() const { return static_cast<float>(nFrames) * fFrameTime; }
  // Frame i (0..nFrames - 1): position (w 1) and unit quaternion (x, y, z, w).
  void GetFrame(int32_t i, zylib::Vector4* pPosition, zylib::Vector4* pRotation) const;
};

class COrv7MayaManeuverDataBase {
public:
  COrv7MayaManeuverDataBase() = default;
  virtual ~COrv7MayaManeuverDataBase();
  COrv7MayaManeuverDataBase(const COrv7MayaManeuverDataBase&) = delete;
  COrv7MayaManeuverDataBase& operator=(const COrv7MayaManeuverDataBase&) = delete;

  // The global database; null before CreateManeuverDataBase.
  static COrv7MayaManeuverDataBase* GetInstance();

  // Data item 3 of the game data package as the table; false (no table) when refused.
  bool LoadTable(const CDplPackage* pPackage);
  // Data item 0 of a content package as the override block; false (no override) when refused.
  bool LoadOverride(const CDplPackage* pPackage);
  void ClearOverride() { m_bOverride = false; }

  // The same on bytes in memory. A table is refused whole when its count or offset array does
  // not fit, a block lies outside the block area, its frames run beyond the item or a frame's
  // left-out index is above 3; the override likewise.
  bool AttachTable(const void* pItem, size_t nSize);
  bool AttachOverride(const void* pItem, size_t nSize);

  int32_t GetCount() const { return static_cast<int32_t>(m_blocks.size()); }
  const SManeuverBlock* GetBlock(int32_t nIndex) const;
  const SManeuverBlock* GetOverride() const { return m_bOverride ? &m_override : nullptr; }
  int32_t FindIndex(int32_t nKey) const;
  // The assign tables' look-up of a name hash: the block whose key is the hash.
  int32_t FindManeuver(uint32_t uHash) const { return FindIndex(static_cast<int32_t>(uHash)); }
  // Kind 5 the override; any other through file 3 (section 6) of the global assign table.
  const SManeuverBlock* GetManeuver(int32_t nKind) const;

private:
  std::vector<SManeuverBlock> m_blocks;
  SManeuverBlock m_override;
  bool m_bOverride = false;
};

// One block on its own (a header and its frames within nSize bytes), as the override is read;
// false when refused. The view points into the bytes, which stay unwritten.
bool ReadManeuverBlock(const void* pItem, size_t nSize, SManeuverBlock* pOut);

// Lays the block's move from time 0 to t over the locator, scaled by the strength: the position
// moves by the displacement (w 1) and the rotation turns by that part of the turn (spherical
// interpolation from none). False when t is at or past the end of the block (still applied).
bool BlendManeuver(const SManeuverBlock& block, float t, float fStrength, zylib::CZyLocator* pLocator);

void CreateManeuverDataBase();
void DestroyManeuverDataBase();

// Samples a block at t seconds: position (w 1) and the rotation as rows. True while the track
// runs; false at its end (the last frame), and for a block without a positive frame time.
bool SampleManeuver(const SManeuverBlock& block, float t, zylib::Vector4* pPosition, zylib::Matrix34* pRows);

}  // namespace ORV
