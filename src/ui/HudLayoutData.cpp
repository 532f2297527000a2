/*
 * Hands the items of a HUD package to a renderer's tables and to the texture set held here, and
 * takes the draw objects back on Release, which the destructor runs too.
 */
#include "ui/HudLayoutData.h"

#include <cstring>

#include "file/dpl/DplPackage.h"
#include "ui/HudRenderer.h"

COrv7HudLayoutData::COrv7HudLayoutData(COrv7HudRenderer* pRenderer) : m_pRenderer(pRenderer) {}

COrv7HudLayoutData::~COrv7HudLayoutData() { Release(); }

COrv7HudRenderer* COrv7HudLayoutData::Renderer() const {
  return m_pRenderer ? m_pRenderer : COrv7HudRenderer::GetInstance();
}

int32_t COrv7HudLayoutData::Load(const CDplPackage* pPackage, int32_t nTextureArgument) {
  COrv7HudRenderer* r = Renderer();
  if (!pPackage || !r || pPackage->GetItemCount() == 0) return -1;
  const void* pHud = pPackage->GetItemData(0);
  const uint32_t uHudSize = pPackage->GetItemSize(0);
  // The size is tested first, so memcmp has its 4 bytes to read.
  if (!pHud || uHudSize < 8 || std::memcmp(pHud, "HUD ", 4) != 0) return -1;
  r->GetDrawObjects().Register(pHud, uHudSize, this);
  m_bRegistered = true;
  // Strings and textures are optional: a package with one item still returns 0.
  if (pPackage->GetItemCount() > 1) r->GetStringMap().Load(pPackage->GetItemData(1), pPackage->GetItemSize(1));
  if (pPackage->GetItemCount() > 2) {
    if (const CDplPackage* pTextures = pPackage->GetSubPackage(2)) m_texture.Load(pTextures, nTextureArgument);
  }
  return 0;
}

void COrv7HudLayoutData::Release() {
  m_texture.Release();
  if (!m_bRegistered) return;
  // Cleared so that a second Release does not unregister again.
  m_bRegistered = false;
  if (COrv7HudRenderer* r = Renderer()) r->GetDrawObjects().Unregister(this);
}
