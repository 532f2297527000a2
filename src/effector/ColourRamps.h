// The colour-ramp buffer: 2600 rows of 256 packed entries, each row two curves of a generator
// definition sampled in 256 steps (each entry carries both curves at its own step and the
// next). Rows are handed out in turn and reused cyclically; the definition load pass starts
// again at row 0. The effect worker creates the buffer; without it rows are only counted.
#pragma once
#include <cstdint>

#include "effector/EffectCurves.h"

namespace VirtualGPU {
class CVertexBuffer;
}

namespace Effector {

// (a & 0xFF) << 16 | (b & 0xFF) << 8 | (c & 0xFF) | d << 24.
uint32_t PackColour(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

class ColourRamps {
public:
  static constexpr int32_t kRows = 2600;
  static constexpr int32_t kEntries = 256;
  static constexpr uint32_t kRowBytes = kEntries * 4;
  static ColourRamps& Get();

  void Create();
  void Destroy();
  void Reset() { m_nNext = 0; }
  // The next row, filled from the curve pair.
  int32_t Add(const SKeyCurve& first, const SKeyCurve& second);
  // The buffer on the stream at the row's offset, stride 4.
  void Bind(uint32_t nStream, int32_t nRow) const;
  int32_t GetNext() const { return m_nNext; }
  VirtualGPU::CVertexBuffer* GetBuffer() const { return m_pBuffer; }
  // Entry i of a row for curves a and b.
  static uint32_t Entry(const SKeyCurve& a, const SKeyCurve& b, int32_t i);

private:
  int32_t m_nNext = 0;
  VirtualGPU::CVertexBuffer* m_pBuffer = nullptr;
};

}  // namespace Effector
