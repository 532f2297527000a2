/*
 * Reads font files, lists their sub-fonts by name, finds a character's glyph and draws it as two
 * triangles. Loading checks the file and its atlas, then registers one entry per sub-font, whose
 * pointers lead straight into the package's bytes, so the package must outlive the loaded font. A
 * glyph request hashes the font name, walks the registry in order and answers a GlyphRef with the
 * glyph, its texture and its kerning, which the quad functions turn into six vertices.
 */
#include "ui/text/Font.h"

#include <cstring>
#include <new>

#include "core/NameHash.h"
#include "file/dpl/DplPackage.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"

namespace {

uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Subtracting the offset from the size, after comparing them, keeps the sum from wrapping. With
// 100 bytes, offset 90 and two entries of 6, 12 exceeds the 10 left and the answer is false.
bool Fits(uint64_t uOffset, uint64_t uCount, uint64_t uEntry, uint64_t uSize) {
  return uOffset <= uSize && uCount * uEntry <= uSize - uOffset;
}

uint32_t Code(uint8_t uHigh, uint8_t uLow) { return uint32_t(uHigh) << 8 | uLow; }

// Whether every glyph of the file lies inside an atlas page the set holds.
bool GlyphsOnTheirPages(const uint8_t* p, const COrv7UITexture& pages) {
  // Runs after Validate, whose checks on offsets and counts it relies on. Byte 15 holds the number
  // of sub-fonts; their offset table starts at byte 16.
  const uint32_t n = p[15];
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t nOffset = static_cast<int32_t>(Read32(p + 16 + 4 * i));
    if (nOffset <= 0) continue;
    SubFontRecord r;
    std::memcpy(&r, p + nOffset, sizeof(r));
    for (uint32_t k = 0; k < r.uGlyphCount; ++k) {
      FontGlyph g;
      std::memcpy(&g, p + r.uGlyphOffset + k * sizeof(FontGlyph), sizeof(g));
      uint32_t w = 0, h = 0;
      if (!pages.GetPageSize(g.uPage, &w, &h)) return false;
      if (uint32_t(g.u) + g.uWidth > w || uint32_t(g.v) + g.uHeight > h) return false;
    }
  }
  return true;
}

}  // namespace

// The plain space, 32, is not in the set, so a font without a glyph for it shows '?', while a
// missing no-break space, 160, draws nothing.
bool IsInvisibleCode(uint32_t c) {
  return c <= 31 || (c >= 127 && c <= 160) || c == 0x200B || c == 0x2060 || (c >= 0xE001 && c <= 0xE0FF) ||
         c == 0xFEFF || c == 0xFFFC;
}

// --- font data --------------------------------------------------------------------------------

bool COrv7FontData::Validate(const uint8_t* p, uint32_t uSize) {
  if (!p || uSize < kHeaderSize || std::memcmp(p, "OVF", 4) != 0) return false;
  const uint32_t n = p[15];
  if (!Fits(16, n, 4, uSize)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t nOffset = static_cast<int32_t>(Read32(p + 16 + 4 * i));
    if (nOffset <= 0) continue;
    if (!Fits(uint32_t(nOffset), 1, sizeof(SubFontRecord), uSize)) return false;
    SubFontRecord r;
    std::memcpy(&r, p + nOffset, sizeof(r));
    if (r.uGlyphCount && !Fits(r.uGlyphOffset, r.uGlyphCount, sizeof(FontGlyph), uSize)) return false;
    if (r.uKerningCount && !Fits(r.uKerningOffset, r.uKerningCount, sizeof(KerningPair), uSize)) return false;
    // FindGlyph indexes the glyph array straight from a bucket, so a bucket reaching past the
    // glyph count must be refused here.
    for (const SubFontRecord::Bucket& b : r.aBucket)
      if (b.uCount && uint32_t(b.uFirst) + b.uCount > r.uGlyphCount) return false;
    // A glyph's kerning range is checked where it is used: FindKerning takes only ranges
    // inside the pair table.
  }
  return true;
}

int32_t COrv7FontData::Load(COrv7FontManager* pManager, const CDplPackage* pPackage, int32_t nTextureArgument) {
  if (!pManager || !pPackage) return -1;
  const auto* p = static_cast<const uint8_t*>(pPackage->GetItemData(0));
  const uint32_t uSize = p ? pPackage->GetItemSize(0) : 0;
  if (!Validate(p, uSize)) return -1;
  // Comes after validation, so a bad file leaves the font loaded before untouched; a failed atlas
  // load below leaves the object without a file.
  Release();
  // The atlas index is signed: 0xFF reads as -1 and means the file has no atlas.
  const int8_t nAtlas = static_cast<int8_t>(p[14]);
  if (nAtlas >= 0) {
    const CDplPackage* pAtlas = pPackage->GetSubPackage(static_cast<uint32_t>(nAtlas));
    // Set before the atlas load, so that Release on the failure path already passes the right
    // flag.
    m_bOwnGroup = nTextureArgument < 0;
    if (!pAtlas || m_textures.Load(pAtlas, nTextureArgument) != 0 || !GlyphsOnTheirPages(p, m_textures)) {
      Release();
      return -1;
    }
  }
  m_pPackage = pPackage;
  m_pItem = p;
  m_uItemSize = uSize;
  m_pFile = p;
  m_uFileSize = uSize;
  m_pManager = pManager;
  // Registration comes last because it reads the sub-fonts and the priority through m_pFile.
  pManager->Register(this);
  return 0;
}

int32_t COrv7FontData::GetTextureId() const {
  return m_textures.IsLoaded() ? static_cast<int32_t>(m_textures.GetId()) : m_nTextureGroup;
}

void COrv7FontData::Release() {
  // Registry entries point into the file, so they go before m_pFile is dropped. The manager must
  // still exist at this point; a second call finds it null and skips this step.
  if (m_pManager) m_pManager->Unregister(this);
  m_pManager = nullptr;
  m_pFile = nullptr;
  m_uFileSize = 0;
  m_textures.Release(m_bOwnGroup);
  m_bOwnGroup = false;
}

const SubFontRecord* COrv7FontData::GetSubFont(int32_t i) const {
  if (!m_pFile || i < 0 || i >= GetSubFontCount() || Read32(m_pFile + 16) == 0) return nullptr;
  const int32_t nOffset = static_cast<int32_t>(Read32(m_pFile + 16 + 4 * i));
  return nOffset > 0 ? reinterpret_cast<const SubFontRecord*>(m_pFile + nOffset) : nullptr;
}

uint32_t COrv7FontData::GetPriority() const { return m_pFile ? Read32(m_pFile + 8) : 0; }

// --- sub-fonts --------------------------------------------------------------------------------

int32_t COrv7FontParam::Init(const COrv7FontData* pData, int32_t i) {
  const SubFontRecord* r = pData ? pData->GetSubFont(i) : nullptr;
  if (!r) return -1;
  m_pData = pData;
  m_pRecord = r;
  // A name may fill all 32 bytes with no terminator; the 33rd byte supplies one. The hash must be
  // made the same way as in FindFont and GetGlyph, or no name would match.
  char acName[33] = {};
  std::memcpy(acName, r->acName, 32);
  m_uNameHash = CalcCrc32N(acName, 32);
  const uint8_t* pFile = pData->GetFile();
  m_pGlyphs = r->uGlyphCount ? reinterpret_cast<const FontGlyph*>(pFile + r->uGlyphOffset) : nullptr;
  m_pKerning = r->uKerningCount ? reinterpret_cast<const KerningPair*>(pFile + r->uKerningOffset) : nullptr;
  return 0;
}

const FontGlyph* COrv7FontParam::FindGlyph(uint32_t uCode) const {
  if (!m_pRecord || !m_pGlyphs || uCode > 0xFFFF) return nullptr;
  // The low byte picks a bucket and the binary search runs over the high byte, so a bucket's
  // glyphs must be sorted by it. Code 0x3042 searches bucket 0x42 for high byte 0x30.
  const SubFontRecord::Bucket b = m_pRecord->aBucket[uCode & 0xFF];
  if (b.uCount == 0) return nullptr;
  const uint8_t uHigh = static_cast<uint8_t>(uCode >> 8);
  uint32_t lo = b.uFirst, hi = uint32_t(b.uFirst) + b.uCount;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (m_pGlyphs[mid].uCodeHigh < uHigh) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= uint32_t(b.uFirst) + b.uCount) return nullptr;
  const FontGlyph* g = &m_pGlyphs[lo];
  return g->uCodeHigh == uHigh && g->uCodeLow == (uCode & 0xFF) ? g : nullptr;
}

const KerningPair* COrv7FontParam::FindKerning(uint32_t uFirst, uint32_t uSecond) const {
  if (!m_pKerning || !m_pRecord || m_pRecord->uKerningCount == 0 || uFirst > 0xFFFF) return nullptr;
  const FontGlyph* g = FindGlyph(uSecond);
  if (!g || g->uKerningCount == 0 || g->uKerningCount > m_pRecord->uKerningCount) return nullptr;
  // The glyph's range must lie inside the pair table.
  const uint32_t uStart = g->uFirstKerning, uEnd = uStart + g->uKerningCount;
  if (uEnd > m_pRecord->uKerningCount) return nullptr;
  // Pairs must be sorted by second character, then first, within the range that the second
  // character's glyph names. For 'A' (0x41) before 'V' (0x56) the key is 0x00560041.
  const uint32_t uKey = (uSecond & 0xFFFF) << 16 | uFirst;
  uint32_t lo = uStart, hi = uEnd;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const KerningPair& k = m_pKerning[mid];
    const uint32_t uMid = Code(k.uSecondHigh, k.uSecondLow) << 16 | Code(k.uFirstHigh, k.uFirstLow);
    if (uMid < uKey) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= uEnd) return nullptr;
  const KerningPair* k = &m_pKerning[lo];
  return Code(k->uSecondHigh, k->uSecondLow) == (uSecond & 0xFFFF) && Code(k->uFirstHigh, k->uFirstLow) == uFirst
             ? k
             : nullptr;
}

uint32_t COrv7FontParam::GetTexturePage(uint32_t uCode) const {
  const FontGlyph* g = FindGlyph(uCode);
  return g && m_pData ? m_pData->GetTexturePage(g->uPage) : 0xFFFFFFFFu;
}

// --- the registry -----------------------------------------------------------------------------

int32_t COrv7FontManager::Register(const COrv7FontData* pData) {
  const int32_t n = pData ? pData->GetSubFontCount() : 0;
  for (int32_t i = 0; i < n; ++i) {
    if (m_nCount >= kCapacity) return -1;
    void* pBlock = COrv7UIMemory::Alloc(sizeof(COrv7FontParam));
    if (!pBlock) return -1;
    auto* pParam = new (pBlock) COrv7FontParam();
    if (pParam->Init(pData, i) != 0) {
      pParam->~COrv7FontParam();
      COrv7UIMemory::Free(pBlock);
      return -1;
    }
    const uint32_t uPriority = pData->GetPriority();
    int32_t at = 0;
    // The list is ordered by name hash, then by falling priority, so a walk meets the preferred
    // sub-font first. Between entries of priority 5 and 3 a new 4 lands in the middle; a new 5
    // goes ahead of the old 5.
    for (; at < m_nCount; ++at) {
      const COrv7FontParam* e = m_ap[at];
      if (e->m_uNameHash < pParam->m_uNameHash) continue;
      if (e->m_uNameHash > pParam->m_uNameHash) break;
      if (!e->m_pData || uPriority >= e->m_pData->GetPriority()) break;
    }
    for (int32_t k = m_nCount; k > at; --k) m_ap[k] = m_ap[k - 1];
    m_ap[at] = pParam;
    ++m_nCount;
  }
  return 0;
}

int32_t COrv7FontManager::Unregister(const COrv7FontData* pData) {
  int32_t nKept = 0;
  // Kept entries slide down in their old order, so the list stays sorted. nKept never passes i, so
  // no unvisited entry is overwritten.
  for (int32_t i = 0; i < m_nCount; ++i) {
    COrv7FontParam* p = m_ap[i];
    if (pData && p->m_pData != pData) {
      m_ap[nKept++] = p;
      continue;
    }
    p->~COrv7FontParam();
    COrv7UIMemory::Free(p);
  }
  for (int32_t i = nKept; i < m_nCount; ++i) m_ap[i] = nullptr;
  m_nCount = nKept;
  return 0;
}

namespace {
bool NameMatches(const SubFontRecord* r, const char* pszName) { return std::strncmp(r->acName, pszName, 32) == 0; }
}  // namespace

const COrv7FontParam* COrv7FontManager::FindFont(const char* pszName) const {
  if (!pszName) return nullptr;
  const uint32_t uHash = CalcCrc32N(pszName, 32);
  for (int32_t i = 0; i < m_nCount; ++i) {
    const COrv7FontParam* p = m_ap[i];
    if (p->m_pRecord && p->m_uNameHash == uHash && NameMatches(p->m_pRecord, pszName)) return p;
  }
  return nullptr;
}

GlyphRef COrv7FontManager::Lookup(uint32_t uCode, uint32_t uHash, const char* pszName, uint32_t uPrevious) const {
  GlyphRef ref;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const COrv7FontParam* p = m_ap[i];
    if (!p->m_pRecord || p->m_uNameHash != uHash || !NameMatches(p->m_pRecord, pszName)) continue;
    const FontGlyph* g = p->FindGlyph(uCode);
    // A sub-font without the character passes the search to the next one of the same name, so a
    // lower priority font fills the gaps of a higher one.
    if (!g) continue;
    ref.pGlyph = g;
    ref.uTexture = p->m_pData ? p->m_pData->GetTexturePage(g->uPage) : 0xFFFFFFFFu;
    ref.pRecord = p->m_pRecord;
    if (uPrevious != 0 && p->m_pRecord->uKerningCount)
      if (const KerningPair* k = p->FindKerning(uPrevious, uCode)) ref.nKerning = k->nAdjustment;
    return ref;
  }
  return ref;
}

GlyphRef COrv7FontManager::GetGlyph(uint32_t uCode, const char* pszName, uint32_t uPrevious) const {
  if (!pszName) return GlyphRef{};
  const uint32_t uHash = CalcCrc32N(pszName, 32);
  GlyphRef ref = Lookup(uCode, uHash, pszName, uPrevious);
  // Invisible codes stay without a glyph, and '?' is not looked up twice. The result is still
  // empty when the font has no '?', so callers must test pGlyph.
  if (!ref.pGlyph && !IsInvisibleCode(uCode) && uCode != '?') ref = Lookup('?', uHash, pszName, uPrevious);
  return ref;
}

// --- the glyph quad ---------------------------------------------------------------------------

void DrawGlyphQuad(const GlyphRef& ref, COrv7UIDrawContext* pContext, int32_t nPenX, int32_t nPenY, uint32_t uColour) {
  if (!pContext || !ref.pGlyph) return;
  // Kerning and bearing are added in 26.6 before the division, which truncates toward zero: pen
  // 640, kerning -32 and bearing 64 give 672 / 64 = 10.
  const FontGlyph g = *ref.pGlyph;
  // Pixels of a 26.6 pen far out stay in range of the sums below.
  const int32_t x = static_cast<int32_t>((int64_t(nPenX) + ref.nKerning + g.nBearingX) / 64);
  const int32_t y = static_cast<int32_t>((int64_t(nPenY) - g.nBearingY) / 64);
  if (ref.uTexture != 0xFFFFFFFFu) pContext->SetTexture(ref.uTexture);
  DrawTexelQuad(pContext, float(x), float(y), float(x + g.uWidth), float(y + g.uHeight), g.u, g.v, g.u + g.uWidth,
                g.v + g.uHeight, uColour);
}

void DrawTexelQuad(COrv7UIDrawContext* pContext, float x0, float y0, float x1, float y1, int32_t s0, int32_t t0,
                   int32_t s1, int32_t t1, uint32_t uColour) {
  if (!pContext) return;
  if (pContext->GetRenderFlags() & 0x20000u) {
    x0 -= 2, y0 -= 2, x1 += 2, y1 += 2;
    s0 -= 2, t0 -= 2, s1 += 2, t1 += 2;
  }
  // Each vertex takes 16 bytes: two floats of position, the colour and two 16-bit texel
  // coordinates. put moves v on by 16, so exactly six calls fill the block.
  auto* v = static_cast<uint8_t*>(pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, 16, 6));
  if (!v) return;
  auto put = [&](float px, float py, int32_t ps, int32_t pt) {
    const float fx = px - 0.5f, fy = py - 0.5f;
    const uint16_t us = static_cast<uint16_t>(ps), ut = static_cast<uint16_t>(pt);
    std::memcpy(v, &fx, 4);
    std::memcpy(v + 4, &fy, 4);
    std::memcpy(v + 8, &uColour, 4);
    std::memcpy(v + 12, &us, 2);
    std::memcpy(v + 14, &ut, 2);
    v += 16;
  };
  // Both triangles share the diagonal from top left to bottom right and wind the same way, so
  // culling treats them alike.
  put(x0, y0, s0, t0);
  put(x0, y1, s0, t1);
  put(x1, y1, s1, t1);
  put(x0, y0, s0, t0);
  put(x1, y1, s1, t1);
  put(x1, y0, s1, t0);
}

