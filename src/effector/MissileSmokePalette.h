// The eleven colour pairs the smoke trail kinds pick by the request's skill level (1 to 11; 0
// keeps the definition's own colours), loaded from the effect data package.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Effector {

class CMissileSmokePalette {
public:
  static constexpr int32_t kEntries = 11;
  static constexpr size_t kFileBytes = kEntries * 6 * sizeof(float);  // 264

  struct SEntry {
    float afA[3];
    float afB[3];
  };

  virtual ~CMissileSmokePalette() = default;

  // The library's palette.
  static CMissileSmokePalette& Get();

  // The stored block: 66 floats in entry order with components in 0..255. A block of any other
  // size is refused and the previous palette stays.
  bool Load(const void* pData, size_t nSize);
  void Normalize();
  void Clear();
  // Entry n - 1 for palette number n; null for numbers outside 1..11 and before a load, so the
  // readers keep their own colours.
  const SEntry* Find(int32_t nNumber) const {
    return m_bLoaded && nNumber >= 1 && nNumber <= kEntries ? &m_aEntries[nNumber - 1] : nullptr;
  }

private:
  SEntry m_aEntries[kEntries] = {};
  bool m_bLoaded = false;
};
static_assert(sizeof(CMissileSmokePalette::SEntry) * CMissileSmokePalette::kEntries ==
              CMissileSmokePalette::kFileBytes);

}  // namespace Effector
