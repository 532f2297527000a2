/*
 * Creates, destroys and lists the render textures of one fixed table, with sizes that are either
 * constant or shifted down from the render size. The size source has to be installed before
 * CreateTextures runs, or the shifted rows come out 0 x 0. Creation ends by writing the luminance
 * start values, because remade textures do not carry them over.
 */
#include "render/RenderTexturePool.h"

#include <cstring>

#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"

namespace {

RenderSizeSource g_pfnRenderSize = nullptr;

// How a row's size is found: the render size shifted, or fixed.
enum SizeKind : uint8_t { kShift, kFixed, kProjected };
enum CreateKind : uint8_t { kSingle, kMultiple, kMipLevels };

struct SPoolRow {
  uint32_t uId;
  uint32_t uDepthId;  // the depth id of a multiple-target set
  CreateKind eCreate;
  SizeKind eSize;
  // The shift rounds down: with a render size of 1366 x 768, a shift of 3 gives 170 x 96.
  uint32_t uShift;  // kShift: W >> n by H >> n
  uint32_t uWidth, uHeight;  // kFixed
  // Colour format in the low half, depth format in the high half: 0x30001 is A8R8G8B8 with D24FS8,
  // and 0x30000 has depth alone.
  uint32_t uFormat;
  uint32_t uFlags;
};

// 1 A8R8G8B8, 4 R32F; the high half 3 D24FS8.
constexpr SPoolRow kPool[] = {
    {17, 0, kSingle, kFixed, 0, 1024, 3072, 0x30000, 0},
    {52, 0, kSingle, kShift, 0, 0, 0, 1, 0},
    {41, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {43, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {42, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {44, 0, kSingle, kShift, 3, 0, 0, 1, 0},
    {46, 0, kSingle, kFixed, 0, 64, 64, 4, 0},
    {38, 0, kSingle, kFixed, 0, 32, 32, 4, 0},
    {47, 0, kSingle, kFixed, 0, 16, 16, 4, 0},
    {48, 0, kSingle, kFixed, 0, 4, 4, 4, 0},
    {20, 21, kMultiple, kShift, 0, 0, 0, 0x30001, 1},
    {55, 56, kMultiple, kShift, 0, 0, 0, 0x30001, 0},
    {29, 0, kSingle, kShift, 3, 0, 0, 1, 0},
    {0x8900, 0, kSingle, kFixed, 0, 512, 512, 0x30001, 0},
    {0x87000001u, 0, kSingle, kProjected, 0, 0, 0, 0x30001, 0},
    {25, 0, kSingle, kShift, 0, 0, 0, 0x30001, 0},
    {37, 0, kSingle, kShift, 0, 0, 0, 1, 0},
    {34, 0, kSingle, kShift, 0, 0, 0, 1, 0},
    {30, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {31, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {32, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {0x4010101, 0, kMipLevels, kFixed, 0, 256, 256, 1, 0},
    {0x4010102, 0, kMipLevels, kFixed, 0, 256, 256, 1, 0},
    {0x4010103, 0, kMipLevels, kFixed, 0, 256, 256, 1, 0},
    {0x4010104, 0, kMipLevels, kFixed, 0, 256, 256, 1, 0},
    {35, 0, kSingle, kShift, 1, 0, 0, 1, 0},
    {54, 0, kSingle, kShift, 1, 0, 0, 1, 0},
    {28, 0, kSingle, kShift, 2, 0, 0, 1, 0},
    {27, 0, kSingle, kShift, 3, 0, 0, 1, 0},
    {0x8910, 0, kSingle, kFixed, 0, 128, 128, 1, 0},
    {0x8911, 0, kSingle, kFixed, 0, 128, 128, 1, 0},
    {0x8912, 0, kSingle, kFixed, 0, 128, 128, 1, 0},
    {49, 0, kSingle, kFixed, 0, 1, 1, 4, 0},
    {50, 0, kSingle, kFixed, 0, 1, 1, 4, 0},
    {51, 0, kSingle, kFixed, 0, 1, 1, 4, 0},
    {39, 0, kSingle, kFixed, 0, 1, 1, 4, 0},
    {40, 0, kSingle, kFixed, 0, 1, 1, 4, 0},
    {23, 24, kMultiple, kShift, 1, 0, 0, 0x30001, 0},
    {36, 0, kSingle, kShift, 1, 0, 0, 1, 0},
    {45, 0, kSingle, kShift, 3, 0, 0, 1, 0},
    {53, 0, kSingle, kShift, 1, 0, 0, 1, 0},
    {0x4010009, 0, kSingle, kFixed, 0, 256, 256, 0x30001, 0},
};
constexpr uint32_t kMipLevelCount = 3;

void WriteTexel(uint32_t uId, float f) { WriteTextureBytes(uId, &f, sizeof(f)); }

}  // namespace

// Copies the bytes in one run from the start of the level and does not apply the pitch, so data
// longer than one row must already be laid out with it.
void WriteTextureBytes(uint32_t uId, const void* pBytes, uint32_t nBytes) {
  void* pBits = nullptr;
  uint32_t uPitch = 0, uSize = 0;
  if (!QxTextureLock(uId, 0, 0, &pBits, &uPitch, &uSize)) return;
  if (pBits && (uSize == 0 || uSize >= nBytes)) std::memcpy(pBits, pBytes, nBytes);
  // Reached after a successful lock even when the copy was skipped, so the texture is not left
  // locked.
  QxTextureUnlock(uId, 0, 0);
}

void SetRenderSizeSource(RenderSizeSource pfnSource) { g_pfnRenderSize = pfnSource; }

// Both outputs are zeroed first, so they are defined even without a source.
void GetRenderSize(uint32_t* pWidth, uint32_t* pHeight) {
  *pWidth = *pHeight = 0;
  if (g_pfnRenderSize) g_pfnRenderSize(pWidth, pHeight);
}

void COrv7RenderTexturePool::CreateTextures() {
  uint32_t w, h;
  GetRenderSize(&w, &h);
  for (const SPoolRow& r : kPool) {
    uint32_t rw = r.uWidth, rh = r.uHeight;
    if (r.eSize == kShift) {
      rw = w >> r.uShift;
      rh = h >> r.uShift;
    } else if (r.eSize == kProjected) {
      rw = rh = kProjectedTextureSize;
    }
    // Made anew when it still exists.
    QxSystemDestroyRenderTexture(r.uId);
    switch (r.eCreate) {
      case kMultiple:
        // Makes a set of one colour target, passing the row's id as an array of length 1, with the
        // depth buffer under its own id.
        QxSystemCreateRenderTextureMultiple(1, &r.uId, r.uDepthId, rw, rh, r.uFormat, r.uFlags);
        break;
      case kMipLevels:
        QxSystemCreateRenderTexture2(r.uId, rw, rh, kMipLevelCount, r.uFormat, r.uFlags);
        break;
      default:
        QxSystemCreateRenderTexture(r.uId, rw, rh, r.uFormat, r.uFlags);
        break;
    }
  }
  ResetLuminance();
}

void COrv7RenderTexturePool::ReleaseTextures() {
  for (const SPoolRow& r : kPool) QxSystemDestroyRenderTexture(r.uId);
  QxSystemDestroyRenderTexture(18);
  QxSystemDestroyRenderTexture(19);
}

void COrv7RenderTexturePool::ResetLuminance() {
  // The kLuminanceIds index is one behind the value index: texture 50 takes m_afValue[1] and
  // texture 51 takes m_afValue[2].
  WriteTexel(kLuminanceIds[0], m_afValue[1]);
  WriteTexel(kLuminanceIds[1], m_afValue[2]);
}

uint32_t COrv7RenderTexturePool::ListTextureIds(uint32_t* pOut, uint32_t nMost) {
  uint32_t n = 0;
  for (const SPoolRow& r : kPool) {
    if (n < nMost) pOut[n++] = r.uId;
    // The limit is tested again for the depth id, so a small nMost can split a pair: 11 ends the
    // list with id 20 and leaves out 21. The full list needs room for 45 ids.
    if (r.eCreate == kMultiple && n < nMost) pOut[n++] = r.uDepthId;
  }
  return n;
}

void COrv7RenderTexturePool::SetupDescriptions() {
  ++m_nSetupCount;
  // The hook is null until a layout is given to the pool; the call is then counted but lays out
  // nothing.
  if (m_pfnLayoutTargets) m_pfnLayoutTargets();
}

COrv7RenderTexturePool& GetRenderTexturePool() {
  static COrv7RenderTexturePool s_pool;
  return s_pool;
}
