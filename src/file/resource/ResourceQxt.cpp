/*
 * Creates and releases the textures of a group through two installable callbacks, which by default
 * fail every creation and release nothing. The loader's step picks the pack from memory or from a
 * package item, passes it to the create callback and marks the target loaded; unloading the target
 * releases the group. The callbacks are one shared set, so they have to be installed before a
 * loader is stepped.
 */
#include "file/resource/ResourceQxt.h"

#include "file/resource/ResourceDpl.h"

namespace ORV {

namespace {
int32_t NoTextureCreate(const void*, size_t, uint32_t, uint32_t, uint32_t, const void*, size_t) { return -1; }
int32_t NoTextureRelease(uint32_t) { return 0; }
constexpr ResourceTextureCalls kNoTextures = {NoTextureCreate, NoTextureRelease};
ResourceTextureCalls g_textures = kNoTextures;
}  // namespace

void SetResourceTextureCalls(const ResourceTextureCalls* pCalls) {
  // The table is copied, and one lacking either pointer is replaced whole, so the calls below need
  // no null checks.
  g_textures = (pCalls && pCalls->pfnCreateFromPack && pCalls->pfnReleaseGroup) ? *pCalls : kNoTextures;
}

COrv7ResourceQxt::COrv7ResourceQxt(uint32_t uTextureGroup) : m_uTextureGroup(uTextureGroup) {
  SetKind(kResourceKindTexture);
}

void COrv7ResourceQxt::OnUnload() { g_textures.pfnReleaseGroup(m_uTextureGroup); }

void COrv7ResourceLoaderQxt::SetSource(const void* pPack, size_t nPackSize, COrv7ResourceDpl* pSource,
                                       uint32_t uItem, uint32_t uFirstId, uint32_t uFlags, uint32_t uTextureGroup) {
  m_pPack = pPack;
  m_nPackSize = nPackSize;
  m_pSource = pSource;
  m_uItem = uItem;
  m_uFirstId = uFirstId;
  m_uFlags = uFlags;
  m_uTextureGroup = uTextureGroup;
}

int32_t COrv7ResourceLoaderQxt::Step() {
  COrv7Resource* pTarget = GetTarget();
  if (!pTarget) return kLoadFailed;
  pTarget->SetLoaded(false);
  pTarget->SetLoadRequested(true);
  const void* pPack = m_pPack;
  size_t nPackSize = m_nPackSize;
  if (m_pSource) {
    // The step fails here rather than waiting, so the package has to be loaded beforehand.
    if (!m_pSource->IsLoaded()) return kLoadFailed;
    pPack = m_pSource->GetPackage()->GetItemData(m_uItem);
    nPackSize = pPack ? m_pSource->GetPackage()->GetItemSize(m_uItem) : 0;
  }
  if (g_textures.pfnCreateFromPack(pPack, nPackSize, m_uFirstId, m_uFlags, m_uTextureGroup, nullptr, 0) < 0) {
    return kLoadFailed;
  }
  pTarget->MarkLoaded(1);
  m_nState = 0;
  return kLoadDone;
}

}  // namespace ORV
