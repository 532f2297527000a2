/*
 * Samples pairs of curves into rows of one vertex buffer, which later draws bind by row number.
 * Add hands out the row and fills it; Bind turns the number back into a byte offset. A row number
 * stays good until the counter has gone round and its row is refilled.
 */
#include "effector/ColourRamps.h"

#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

uint32_t PackColour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // PackColour(1, 2, 3, 4) gives 0x04010203. The last value needs no mask because the shift drops
  // its upper bits.
  return (a & 0xFFu) << 16 | (b & 0xFFu) << 8 | (c & 0xFFu) | d << 24;
}

ColourRamps& ColourRamps::Get() {
  static ColourRamps s_ramps;
  return s_ramps;
}

void ColourRamps::Create() {
  Destroy();
  m_pBuffer = VirtualGPU::CreateVertexBuffer(uint32_t{kRows} * kRowBytes, 0);
  m_nNext = 0;
}

void ColourRamps::Destroy() {
  if (m_pBuffer) VirtualGPU::DestroyVertexBuffer(m_pBuffer);
  m_pBuffer = nullptr;
}

uint32_t ColourRamps::Entry(const SKeyCurve& a, const SKeyCurve& b, int32_t i) {
  auto byte = [](const SKeyCurve& c, float x) {
    const float v = EvalKeyCurve(c, x, 1.0f) * 255.0f;
    // Truncates, so 0.5 becomes 127; values outside the range are clamped and NaN becomes 0.
    return v > 0.0f ? (v < 255.0f ? static_cast<uint32_t>(v) : 255u) : 0u;
  };
  // The last entry samples both steps at 1, so the ramp ends exactly on the curve's end.
  const float x0 = i >= kEntries - 1 ? 1.0f : static_cast<float>(i) / 256.0f;
  const float x1 = i >= kEntries - 1 ? 1.0f : static_cast<float>(i + 1) / 256.0f;
  return byte(a, x1) | byte(b, x0) << 8 | byte(a, x0) << 16 | byte(b, x1) << 24;
}

int32_t ColourRamps::Add(const SKeyCurve& first, const SKeyCurve& second) {
  const int32_t n = m_nNext;
  // Advances even without a buffer or when the lock fails, so row numbers do not depend on either.
  m_nNext = (m_nNext + 1) % kRows;
  if (m_pBuffer) {
    if (auto* p = static_cast<uint32_t*>(m_pBuffer->Lock(0, static_cast<uint32_t>(n) * kRowBytes, kRowBytes))) {
      for (int32_t i = 0; i < kEntries; ++i) p[i] = Entry(first, second, i);
      m_pBuffer->Unlock();
    }
  }
  return n;
}

void ColourRamps::Bind(uint32_t nStream, int32_t nRow) const {
  if (m_pBuffer)
    VirtualGPU::SetStreamSource(m_pBuffer, nStream, (static_cast<uint32_t>(nRow) & 0xFFFFFFu) * kRowBytes, 4);
}

}  // namespace Effector
