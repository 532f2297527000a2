/*
 * Turns a resource package into listed data items and takes them down again by group. Each package
 * item is classified by its leading tag, built in the UI heap, and listed under the caller's
 * group; only after that is its content registered with the font, style, text or render managers.
 * Nested packages are walked the same way, and a failure lowers the result without stopping the
 * walk. The list owns the items, so pointers obtained from it end with the release of their group.
 */
#include "ui/UIData.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "file/dpl/DplPackage.h"
#include "ui/HudLayoutData.h"
#include "ui/HudRenderer.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/UIRenderManager.h"
#include "ui/UITexture.h"
#include "ui/VexilData.h"
#include "ui/TextDataList.h"
#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"
#include "win32/misc.h"

COrv7UIData* COrv7UIData::Find(int32_t) { return nullptr; }

// Clearing the block pointer makes a second Release do nothing, so the targets are not removed
// twice.
void COrv7UIRenderTargetParamData::Release() {
  if (m_pRender && m_pBlock) m_pRender->RemoveRenderTargets(m_pBlock);
  m_pBlock = nullptr;
}

namespace {
enum EKind { kSkip, kNested, kMovie, kFont, kHud, kCredits, kRenderTargets, kStyle, kText };

// The size is checked before the comparison, so an item shorter than its tag is no match and is
// not read past its end.
bool Tagged(const void* p, uint32_t uSize, const char* pszTag, uint32_t uLength) {
  return p && uSize >= uLength && std::memcmp(p, pszTag, uLength) == 0;
}

// A sub-package is judged by its first item. One that is empty, starts with another package or has
// an unknown tag there counts as nested and is walked item by item. A plain item with an unknown
// tag is skipped, which is not a failure.
EKind KindOf(const CDplPackage& pkg, uint32_t i) {
  if (const CDplPackage* pSub = pkg.GetSubPackage(i)) {
    if (pSub->GetItemCount() == 0 || pSub->IsSubPackage(0)) return kNested;
    const void* p = pSub->GetItemData(0);
    const uint32_t n = pSub->GetItemSize(0);
    if (!p || n == 0) return kNested;
    // The classifier's tags, or the magic the data's own file format gives it.
    if (Tagged(p, n, "VAR ", 4) || Tagged(p, n, "VXR ", 4)) return kMovie;
    if (Tagged(p, n, "SKF", 3) || Tagged(p, n, "OVF", 3)) return kFont;
    if (Tagged(p, n, "HUD ", 4)) return kHud;
    if (Tagged(p, n, "CPM", 3)) return kCredits;
    return kNested;
  }
  const void* p = pkg.GetItemData(i);
  const uint32_t n = pkg.GetItemSize(i);
  if (Tagged(p, n, "RTP ", 4)) return kRenderTargets;
  if (Tagged(p, n, "SKS", 3) || Tagged(p, n, "OVS", 3)) return kStyle;
  if (Tagged(p, n, "SKT", 3) || Tagged(p, n, "OVT", 3)) return kText;
  return kSkip;
}

// Returns null when the UI heap has no room; List takes that null and counts it as a failure, so
// callers need no check of their own before listing.
template <typename T, typename... A>
T* Make(A... a) {
  void* p = COrv7UIMemory::Alloc(sizeof(T));
  return p ? new (p) T(a...) : nullptr;
}

// One line for a font, text table or style file that was refused (nothing of it registers).
void Refused(const char* pszWhat, const char* pszMagic, uint32_t uItem, uint32_t uSize) {
  char sz[160];
  std::snprintf(sz, sizeof(sz), "COrv7UIDataManager: %s of item %u refused: not a whole \"%s\" file (%u bytes)\n",
                pszWhat, uItem, pszMagic, uSize);
  OutputDebugStringA(sz);
}

// Loads a font item into the registry; a refused one leaves a line.
void LoadFont(COrv7FontData* pFont, COrv7FontManager* pFonts, const CDplPackage* pPackage, int32_t nTex,
              uint32_t uItem) {
  if (!pFonts || pFont->Load(pFonts, pPackage, nTex) == 0) return;
  Refused("font", "OVF", uItem, pPackage && pPackage->GetItemCount() > 0 ? pPackage->GetItemSize(0) : 0);
}

// No destructor is run here, so whatever an item holds has to be given back in its Release.
void Discard(COrv7UIData* p) {
  if (!p) return;
  p->Release();
  COrv7UIMemory::Free(p);
}
}  // namespace

// Takes ownership in either case: when the list is full the item is released and freed, so after
// false the caller must not touch the pointer again.
bool COrv7UIDataManager::List(COrv7UIData* pItem, int32_t nGroup) {
  if (!pItem) return Fail();
  if (m_uCount >= kCapacity) {
    Discard(pItem);
    return Fail();
  }
  pItem->SetGroup(nGroup);
  m_apItem[m_uCount++] = pItem;
  return true;
}

int32_t COrv7UIDataManager::LoadPackage(const CDplPackage* pPackage, int32_t nGroup, int32_t nTextureGroup) {
  if (!pPackage) return 0;
  // A group that already has textures keeps using their id, so packages loaded later into it share
  // that id; a new one is allocated when no listed item of the group has one.
  if (nTextureGroup < 0) nTextureGroup = GetGroupTextureId(nGroup);
  if (nTextureGroup < 0) nTextureGroup = COrv7UITextureIDManager::Get().AllocGroupId();
  return LoadLevel(pPackage, nGroup, nTextureGroup, 0);
}

int32_t COrv7UIDataManager::LoadLevel(const CDplPackage* pPackage, int32_t nGroup, int32_t nTex, uint32_t uDepth) {
  // Depths 0 to 15 are walked; a package at depth 16 counts as one failure, which bounds the
  // recursion.
  if (uDepth >= kMaxDepth) return Fail(), 0;
  int32_t nResult = 1;
  const uint32_t uItems = pPackage->GetItemCount();
  for (uint32_t i = 0; i < uItems; ++i) {
    const CDplPackage* pSub = pPackage->GetSubPackage(i);
    const void* pData = pPackage->GetItemData(i);
    const uint32_t uSize = pPackage->GetItemSize(i);
    switch (KindOf(*pPackage, i)) {
      case kSkip: break;
      case kNested:
        if (!LoadLevel(pSub, nGroup, nTex, uDepth + 1)) nResult = 0;
        break;
      case kMovie:
        if (!List(Make<COrv7VexilData>(pSub, pSub->GetItemData(0), pSub->GetItemSize(0), nTex), nGroup)) nResult = 0;
        break;
      case kFont: {
        auto* pFont = Make<COrv7FontData>(pSub, pSub->GetItemData(0), pSub->GetItemSize(0), nTex);
        // Listing comes before loading because List may free the item; the registry then cannot be
        // left with a font that is gone. A file refused by the load stays listed and leaves
        // nResult alone.
        if (!List(pFont, nGroup)) nResult = 0;
        // The UI's registry finds its fonts; a bad file registers nothing.
        else LoadFont(pFont, m_pFonts, pSub, nTex, i);
        break;
      }
      case kStyle: {
        // Styles and texts get -1 as texture group, since they own no textures.
        auto* pStyle = Make<COrv7TextStyleData>(pPackage, pData, uSize, -1);
        if (!List(pStyle, nGroup)) nResult = 0;
        else if (m_pStyles && pStyle->Load(m_pStyles, pData, uSize) != 0) Refused("style file", "OVS", i, uSize);
        break;
      }
      case kText: {
        auto* pText = Make<COrv7TextDataVexil>(pPackage, pData, uSize, -1);
        if (!List(pText, nGroup)) nResult = 0;
        // The UI's text lookups find it; releasing the item takes it out again.
        else if (pText->IsLoaded()) COrv7TextDataList::GetGlobal().Add(pText);
        else Refused("text table", "OVT", i, uSize);
        break;
      }
      case kRenderTargets: {
        auto* pItem = Make<COrv7UIRenderTargetParamData>(m_pRender, pData);
        // Once listed, the item removes its block from the render manager when its group is
        // released.
        if (!List(pItem, nGroup)) {
          nResult = 0;
          break;
        }
        // The walk goes on after the block: later items of the package still load.
        if (!m_pRender || !m_pRender->AddRenderTargets(pData, uSize)) {
          Fail();
          nResult = 0;
        }
        break;
      }
      case kHud: {
        // The owner's HUD renderer (the current one without an owner).
        COrv7HudRenderer* pHud = m_pOwner ? &m_pOwner->GetHudRenderer() : COrv7HudRenderer::GetInstance();
        auto* pItem = Make<COrv7HudLayoutData>(pHud);
        // A layout that fails to load is freed here and passed on as null, so List counts the
        // failure and the break below also skips the HUD's font and texts.
        if (pItem && pItem->Load(pSub, nTex) < 0) {
          Discard(pItem);
          pItem = nullptr;
        }
        if (!List(pItem, nGroup)) {
          nResult = 0;
          break;
        }
        if (pSub->GetItemCount() > 3 && pSub->IsSubPackage(3)) {
          const CDplPackage* pFontPackage = pSub->GetSubPackage(3);
          // The font gets no data pointer of its own; LoadFont reads it from the package.
          auto* pFont = Make<COrv7FontData>(pFontPackage, nullptr, 0u, nTex);
          if (!List(pFont, nGroup)) nResult = 0;
          // The HUD's texts find their fonts in the UI's registry.
          else LoadFont(pFont, m_pFonts, pFontPackage, nTex, 3);
        }
        if (pSub->GetItemCount() > 4) {
          auto* pText = Make<COrv7TextDataHud>(pSub, pSub->GetItemData(4), pSub->GetItemSize(4), -1);
          if (!List(pText, nGroup)) nResult = 0;
          // The HUD's own text list finds it; releasing the item takes it out again.
          else if (!pText->IsLoaded())
            Refused("HUD text table", "OVT", 4, pSub->GetItemSize(4));
          else if (pHud)
            pHud->GetTextList().Add(pText);
        }
        break;
      }
      case kCredits: {
        // One credits item can be listed at a time. A second one is a failure until the first is
        // released, since ReleaseGroup is what empties this pointer.
        if (m_pEndCredits) {
          Fail();
          nResult = 0;
          break;
        }
        auto* pItem = Make<COrv7EndCreditsData>(pSub, pSub->GetItemData(0), pSub->GetItemSize(0), -1);
        if (!List(pItem, nGroup)) {
          nResult = 0;
          break;
        }
        m_pEndCredits = pItem;
        if (pSub->GetItemCount() > 1 && pSub->IsSubPackage(1)) {
          const CDplPackage* pFontPackage = pSub->GetSubPackage(1);
          auto* pFont = Make<COrv7FontData>(pFontPackage, nullptr, 0u, nTex);
          if (!List(pFont, nGroup)) nResult = 0;
          // The credits' texts find their font in the UI's registry.
          else LoadFont(pFont, m_pFonts, pFontPackage, nTex, 1);
        }
        if (pSub->GetItemCount() > 2) {
          if (m_pCreditsText) {
            Fail();
            nResult = 0;
          } else {
            auto* pText = Make<COrv7TextDataCredits>(pSub, pSub->GetItemData(2), pSub->GetItemSize(2), -1);
            if (List(pText, nGroup)) m_pCreditsText = pText;
            else nResult = 0;
          }
        }
        break;
      }
    }
  }
  return nResult;
}

COrv7UIData* COrv7UIDataManager::FindItem(int32_t nType, int32_t nId) const {
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (m_apItem[i]->GetType() == nType && m_apItem[i]->GetId() == nId) return m_apItem[i];
  return nullptr;
}

int32_t COrv7UIDataManager::GetGroupTextureId(int32_t nGroup) const {
  // The first listed item of the group with an id of 0 or more decides; untextured items answer -1
  // and are passed over.
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (m_apItem[i]->GetGroup() == nGroup && m_apItem[i]->GetTextureId() >= 0) return m_apItem[i]->GetTextureId();
  return -1;
}

void COrv7UIDataManager::ReleaseGroup(bool bAll, int32_t nGroup) {
  uint32_t uKept = 0;
  for (uint32_t i = 0; i < m_uCount; ++i) {
    COrv7UIData* p = m_apItem[i];
    if (!bAll && p->GetGroup() != nGroup) {
      // Kept items move down in place and in order. With groups 1, 2, 1 and group 1 released, the
      // middle item lands in slot 0 and the count becomes 1. The write index cannot pass the read
      // index, so no unread entry is overwritten.
      m_apItem[uKept++] = p;
      continue;
    }
    // The credits shortcuts point into the list and must be emptied before the item is freed.
    if (p == m_pEndCredits) m_pEndCredits = nullptr;
    if (p == m_pCreditsText) m_pCreditsText = nullptr;
    Discard(p);
  }
  for (uint32_t i = uKept; i < m_uCount; ++i) m_apItem[i] = nullptr;
  m_uCount = uKept;
}
