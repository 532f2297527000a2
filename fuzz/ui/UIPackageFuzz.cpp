// Input: a package tree, read depth first: a byte with bit 7 set opens a package of (byte & 7)
// items; any other byte is a data item of (byte & 0x3F) * 4 bytes that follow (bit 6 set: the
// item starts with one of the UI tags, chosen by the next byte). The tree is loaded into a
// package node and walked by the UI data manager (render-target blocks reach the render
// manager, fonts and styles their registries, which the release empties), and every
// sub-package is loaded as a texture set and its rectangles read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzDpl.h"
#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"
#include "ui/UIData.h"
#include "ui/UIMemory.h"
#include "ui/UIRenderManager.h"
#include "ui/UITexture.h"
#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"

namespace {

// The file formats' own magics follow the classifier's tags (three letters: the item's next byte
// completes the magic).
constexpr const char* kTags[] = {"VAR ", "SKF", "HUD ", "CPM", "RTP ", "SKS", "SKT", "UIID", "UITX", "RTPX",
                                 "OVF", "OVS", "OVT"};

struct Reader {
  const uint8_t* p;
  size_t n;
  bool Byte(uint8_t& b) {
    if (!n) return false;
    b = *p++;
    --n;
    return true;
  }
};

ORV::DplBuildItem ReadTree(Reader& r, int nDepth, int& nBudget) {
  ORV::DplBuildItem item;
  uint8_t b = 0;
  if (!r.Byte(b) || --nBudget < 0) return item;
  if ((b & 0x80) && nDepth < 24) {
    item.bPackage = true;
    for (int i = 0; i < (b & 7); ++i) item.children.push_back(ReadTree(r, nDepth + 1, nBudget));
    return item;
  }
  if (b & 0x40) {
    uint8_t t = 0;
    r.Byte(t);
    const char* psz = kTags[t % (sizeof(kTags) / sizeof(kTags[0]))];
    item.data.assign(psz, psz + std::strlen(psz));
  }
  const size_t uLen = size_t{b & 0x3Fu} * 4;
  for (size_t i = 0; i < uLen && r.n; ++i) {
    item.data.push_back(*r.p++);
    --r.n;
  }
  return item;
}

void Textures(const CDplPackage& node, int nDepth) {
  if (nDepth > 24) return;
  COrv7UITexture t;
  if (t.Load(&node, -1) == 0) {
    SUIRect rect{};
    for (uint32_t i = 0; i < t.GetRectCount() && i < 600; ++i) t.GetRect(i, &rect);
  }
  t.Release(true);
  for (uint32_t i = 0; i < node.GetItemCount(); ++i)
    if (const CDplPackage* pSub = node.GetSubPackage(i)) Textures(*pSub, nDepth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = [] {
    COrv7UIMemory::Initialize();
    return true;
  }();
  (void)s_bInit;
  Reader r{pData, uSize};
  int nBudget = 512;
  ORV::DplBuildItem root = ReadTree(r, 0, nBudget);
  if (!root.bPackage) return 0;
  fuzzcommon::LoadedPackage package(root);
  if (!package.ok) return 0;
  CDplPackage& node = package.node;

  COrv7UITextureIDManager::Get().Reset();
  COrv7UIMemory::Reset();
  {
    COrv7UIRenderManager render;
    render.Initialize();
    COrv7FontManager fonts;
    COrv7TextStyleManager styles;
    COrv7UIDataManager data;
    data.SetRenderManager(&render);
    data.SetTextRegistries(&fonts, &styles);
    data.LoadPackage(&node, 0, -1);
    data.LoadPackage(&node, 1, -1);
    render.SetRenderTargetPass(0);
    render.DrawTargets();
    data.ReleaseGroup(false, 0);
    data.ReleaseAll();
    if (render.GetTargetCount() != 0) std::abort();
    // Released fonts and styles leave their registries (the credits' font too).
    if (fonts.GetCount() != 0 || styles.GetCount() != 0) std::abort();
    render.Finalize();
  }
  // Every texture set gives its ids back.
  COrv7UITextureIDManager::Get().Reset();
  Textures(node, 0);
  if (COrv7UITextureIDManager::Get().GetFreeTextureCount() != COrv7UITextureIDManager::kTextureCapacity) std::abort();
  return 0;
}
