// Input: a font file ("OVF"), loaded as item 0 of a package into a font manager beside a
// second copy at another priority; every registered sub-font's glyphs and kerning are looked up
// for codes from the input and drawn as quads, and the items are released.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/UITexture.h"
#include "ui/VexilMovieMovie.h"  // the package helpers
#include "ui/text/Font.h"
#include "ui/text/LineBreak.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = [] {
    COrv7UIMemory::Initialize();
    return true;
  }();
  (void)s_bInit;
  std::vector<uint8_t> file(pData, pData + uSize);
  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(vexilfuzz::DataItem(file));
  vexilfuzz::LoadedPackage pkg(root);
  if (!pkg.ok) return 0;
  COrv7UIMemory::Reset();
  COrv7UITextureIDManager::Get().Reset();
  {
    COrv7FontManager fonts;
    COrv7FontData a, b;
    const int32_t nA = a.Load(&fonts, &pkg.node, -1);
    if (nA != 0 && nA != -1) std::abort();
    if (nA == -1 && fonts.GetCount() != 0) std::abort();
    b.Load(&fonts, &pkg.node, -1);
    COrv7UIDrawContext ctx;
    for (int32_t i = 0; i < fonts.GetCount(); ++i) {
      const COrv7FontParam* p = fonts.GetAt(i);
      if (i && fonts.GetAt(i - 1)->m_uNameHash > p->m_uNameHash) std::abort();
      char acName[33] = {};
      std::memcpy(acName, p->m_pRecord->acName, 32);
      if (fonts.FindFont(acName) == nullptr) std::abort();
      uint32_t uPrevious = 0;
      int32_t nState = COrv7TextLineBreak::kStartClass;
      GlyphRef previous;
      for (size_t k = 0; k + 1 < uSize && k < 64; k += 2) {
        const uint32_t uCode = uint32_t(pData[k]) << 8 | pData[k + 1];
        const GlyphRef ref = fonts.GetGlyph(uCode, acName, uPrevious);
        p->FindKerning(uPrevious, uCode);
        COrv7TextLineBreak::Test(&nState, &previous, &ref);
        ctx.SetRenderFlags((k & 2) ? 0x20000u : 0u);
        DrawGlyphQuad(ref, &ctx, int32_t(k) * 37 - 900, 640, 0xFFFFFFFFu);
        uPrevious = uCode;
        previous = ref;
      }
    }
    a.Release();
    b.Release();
    if (fonts.GetCount() != 0) std::abort();
  }
  return 0;
}
