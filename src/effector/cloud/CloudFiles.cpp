/*
 * Checks cloud placement and puff-shape images against their size before reading them. CBDD stores
 * section offsets and reads points straight from the image, while CBOC copies its puffs to the
 * heap so they can be scaled. Both keep a pointer to the caller's image, which must outlive the
 * binding.
 */
#include "effector/cloud/CloudFiles.h"

#include <cstring>
#include <new>

namespace Effector {

namespace {

// Copying the bytes avoids an unaligned read, since the image guarantees no alignment.
int32_t ReadInt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

bool CBDD::Bind(const void* pImage, size_t nSize) {
  Unbind();
  const auto* p = static_cast<const uint8_t*>(pImage);
  if (!p || nSize < kHeaderSize) return false;
  if (std::memcmp(p, "BDD ", 4) != 0 || std::memcmp(p + 4, "1000", 4) != 0) return false;
  static constexpr uint32_t kCountAt[kSections] = {16, 28, 40, 56, 68};
  int32_t anCount[kSections];
  uint32_t auOffset[kSections];
  uint64_t at = kHeaderSize;
  for (int32_t s = 0; s < kSections; ++s) {
    anCount[s] = ReadInt(p + kCountAt[s]);
    if (anCount[s] < 0) return false;
    auOffset[s] = static_cast<uint32_t>(at);
    // Sections lie back to back after the header. Counts 2, 1, 0, 0, 3 give offsets 156, 172, 180,
    // 180, 180 and an end of 216. The 64-bit sum keeps a huge count from wrapping past the size
    // test.
    at += static_cast<uint64_t>(anCount[s]) * (s == kObject ? 12u : 8u);
    if (at > nSize) return false;
  }
  // Members are written only after every section has passed, so a failed Bind leaves the object
  // unbound.
  std::memcpy(m_anCount, anCount, sizeof(anCount));
  std::memcpy(m_auOffset, auOffset, sizeof(auOffset));
  m_pImage = p;
  return true;
}

void CBDD::Unbind() {
  m_pImage = nullptr;
  std::memset(m_anCount, 0, sizeof(m_anCount));
  std::memset(m_auOffset, 0, sizeof(m_auOffset));
}

float CBDD::Float(uint32_t nOffset) const {
  if (!m_pImage) return 0.0f;
  float v;
  std::memcpy(&v, m_pImage + nOffset, 4);
  return v;
}

bool CBDD::GetPoint(int32_t nSection, int32_t i, float* pX, float* pZ) const {
  if (!IsBound() || nSection < 0 || nSection >= kObject || i < 0 || i >= m_anCount[nSection]) return false;
  const uint8_t* q = m_pImage + m_auOffset[nSection] + 8u * static_cast<uint32_t>(i);
  std::memcpy(pX, q, 4);
  std::memcpy(pZ, q + 4, 4);
  return true;
}

bool CBDD::GetPlacement(int32_t i, int32_t* pShape, float* pX, float* pZ) const {
  if (!IsBound() || i < 0 || i >= m_anCount[kObject]) return false;
  const uint8_t* q = m_pImage + m_auOffset[kObject] + 12u * static_cast<uint32_t>(i);
  *pShape = ReadInt(q);
  std::memcpy(pX, q + 4, 4);
  std::memcpy(pZ, q + 8, 4);
  return true;
}

bool CBOC::Bind(const void* pImage, size_t nSize) {
  Release();
  const auto* p = static_cast<const uint8_t*>(pImage);
  if (!p || nSize < kHeaderSize) return false;
  const int32_t n = ReadInt(p);
  // Three puffs need 12 + 3 * 44 = 144 bytes.
  if (n < 0 || kHeaderSize + static_cast<uint64_t>(n) * sizeof(SCloudPuff) > nSize) return false;
  if (n > 0) {
    m_pPuffs.reset(new (std::nothrow) SCloudPuff[static_cast<size_t>(n)]);
    if (!m_pPuffs) return false;  // no working copy: the slot holds no data
  }
  m_pImage = p;
  m_nPuffs = n;
  m_bData = true;
  Rebuild(1.0f);
  return true;
}

// Starts again from the image, so earlier scaling is dropped.
void CBOC::Rebuild(float fFactor) {
  if (!m_bData) return;
  std::memcpy(&m_fRadius, m_pImage + 4, 4);
  if (m_nPuffs > 0)
    std::memcpy(m_pPuffs.get(), m_pImage + kHeaderSize, static_cast<size_t>(m_nPuffs) * sizeof(SCloudPuff));
  ScaleShape(fFactor);
}

// Multiplies the current values, so calls add up: 2 and then 3 gives 6 times the size.
void CBOC::ScaleShape(float fFactor) {
  if (!m_bData) return;
  m_fRadius *= fFactor;
  for (int32_t i = 0; i < m_nPuffs; ++i) {
    SCloudPuff& puff = m_pPuffs[i];
    for (float& c : puff.afCentre) c *= fFactor;
    puff.fRadius *= fFactor;
  }
}

void CBOC::Release() {
  m_pImage = nullptr;
  m_nPuffs = 0;
  m_fRadius = 0.0f;
  m_bData = false;
  m_pPuffs.reset();
}

}  // namespace Effector
