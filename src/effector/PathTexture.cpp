/*
 * Packs the particle paths of the loaded file into one vertex texture and notes where each entry
 * begins. Create supplies a zeroed texture, Build refills it and then has the static geometry
 * build its path vertex buffer, and Bind puts the texture on vertex slot 0. If there is no texture
 * or the lock fails, Build still fills the tables and counts the texels.
 */
#include "effector/PathTexture.h"

#include <cstring>

#include "effector/EffectFiles.h"
#include "effector/EffectGeometry.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {
PathTexture* g_pInstance = nullptr;
constexpr uint32_t kTexelBytes = 16;
}  // namespace

PathTexture* PathTexture::GetInstance() { return g_pInstance; }
void PathTexture::SetInstance(PathTexture* p) { g_pInstance = p; }

PathTexture::~PathTexture() { Destroy(); }

void PathTexture::Create() {
  // Releases an earlier texture first, since the pointer is about to be overwritten.
  Destroy();
  m_pTexture = VirtualGPU::CreateVertexTexture(kWidth, kHeight, 1, 0);
  if (m_pTexture) {
    if (void* p = m_pTexture->Lock(0, 0, 0)) {
      std::memset(p, 0, size_t{kTexels} * kTexelBytes);
      m_pTexture->Unlock();
    }
  }
  std::memset(m_anFirst, 0, sizeof m_anFirst);
  std::memset(m_anSecond, 0, sizeof m_anSecond);
  m_nCount = 0;
  m_nTexels = 0;
}

void PathTexture::Destroy() {
  if (m_pTexture) VirtualGPU::DestroyVertexTexture(m_pTexture);
  m_pTexture = nullptr;
}

void PathTexture::Build() {
  const CBSO& bso = CBSO::Get();
  auto* pTexels = m_pTexture ? static_cast<uint8_t*>(m_pTexture->Lock(0, 0, 0)) : nullptr;
  uint32_t nCursor = 0;
  // Entries of an earlier, longer file would point past what this one fills.
  std::memset(m_anFirst, 0, sizeof m_anFirst);
  std::memset(m_anSecond, 0, sizeof m_anSecond);
  const int32_t nEntries = bso.GetEntryCount() < kEntries ? bso.GetEntryCount() : kEntries;
  for (int32_t i = 0; i < nEntries; ++i) {
    const uint8_t* e = bso.GetEntry(i);
    if (!e) continue;
    m_anFirst[i] = static_cast<int32_t>(nCursor);
    m_anSecond[i] = 0;
    const int32_t nValues = ReadI32(e + 8);
    // Particles are packed last to first: for three particles of 10 values in an entry starting at
    // texel 0, particle 2 takes 0 to 9, particle 1 takes 10 to 19 and particle 0 takes 20 to 29.
    for (int32_t k = bso.GetParticleCount(i) - 1; k >= 0; --k) {
      const uint8_t* pKey = bso.GetParticle(i, k);
      if (!pKey || nValues <= 0) continue;
      // Clipping each copy to the room left keeps nCursor at or below kTexels, so this unsigned
      // subtraction cannot wrap.
      const uint32_t nFit = kTexels - nCursor;
      const uint32_t n = static_cast<uint32_t>(nValues) < nFit ? static_cast<uint32_t>(nValues) : nFit;
      if (pTexels && n) std::memcpy(pTexels + size_t{nCursor} * kTexelBytes, pKey + 8, size_t{n} * kTexelBytes);
      nCursor += n;
    }
  }
  m_nTexels = nCursor;
  m_nCount = nEntries;
  if (pTexels) m_pTexture->Unlock();
  CStaticGeometry::Get().BuildPathVertexBuffer();
}

void PathTexture::Bind() const {
  if (m_pTexture) VirtualGPU::SetVertexTexture(0, m_pTexture);
}

}  // namespace Effector
