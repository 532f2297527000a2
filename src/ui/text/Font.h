// Bitmap fonts: "OVF" font files (sub-fonts of glyphs on the pages of a texture atlas, with
// 26.6 metrics, kerning pairs and a line-break class per glyph), the font data item that loads
// one, the registry of sub-fonts and the glyph quad.
#pragma once
#include <cstdint>

#include "ui/UIData.h"
#include "ui/UITexture.h"

class CDplPackage;
class COrv7FontManager;
class COrv7UIDrawContext;

#pragma pack(push, 1)
struct FontGlyph {
  uint16_t uPage;
  uint16_t u, v;
  int16_t nBearingX, nBearingY;  // 26.6; y from the baseline up to the glyph's top
  int16_t nAdvance;              // 26.6
  uint8_t uWidth, uHeight;       // pixels
  uint8_t uCodeHigh, uCodeLow;
  uint16_t uFirstKerning, uKerningCount;
  int32_t nBreakClass;
};
struct KerningPair {
  uint8_t uFirstHigh, uFirstLow, uSecondHigh, uSecondLow;
  int16_t nAdjustment;  // 26.6
};
struct SubFontRecord {
  char acName[32];
  int16_t nAscent;  // 26.6
  uint8_t auUnused[4];
  int16_t nLineHeight;  // 26.6
  uint16_t uGlyphCount;
  uint16_t uKerningCount;
  uint32_t uKerningOffset;
  uint32_t uGlyphOffset;
  struct Bucket {
    uint16_t uFirst, uCount;
  } aBucket[256];
};
#pragma pack(pop)
static_assert(sizeof(FontGlyph) == 24 && sizeof(KerningPair) == 6 && sizeof(SubFontRecord) == 1076);

// Codes that draw nothing and get no '?' in place of a missing glyph.
bool IsInvisibleCode(uint32_t uCode);

class COrv7FontData : public COrv7UIData {
public:
  static constexpr int32_t kType = 5;
  static constexpr uint32_t kHeaderSize = 16;

  COrv7FontData() = default;
  // An item the data manager lists: its package, bytes and texture group (not loaded).
  COrv7FontData(const CDplPackage* pPackage, const void* pData, uint32_t uSize, int32_t nTextureGroup)
      : m_pPackage(pPackage), m_pItem(pData), m_uItemSize(uSize), m_nTextureGroup(nTextureGroup) {}
  ~COrv7FontData() override { Release(); }
  COrv7FontData(const COrv7FontData&) = delete;
  COrv7FontData& operator=(const COrv7FontData&) = delete;

  // 0, or -1 for a null manager or package, a file that is not "OVF", an offset or count past
  // the item, or a failed atlas load; nothing is registered then.
  int32_t Load(COrv7FontManager* pManager, const CDplPackage* pPackage, int32_t nTextureArgument);
  int32_t GetType() const override { return kType; }
  int32_t GetTextureId() const override;
  void Release() override;

  int32_t GetSubFontCount() const { return m_pFile ? m_pFile[15] : 0; }
  // Null without a file, when the first offset entry is 0, past the count, or for an entry of 0
  // or less.
  const SubFontRecord* GetSubFont(int32_t i) const;
  uint32_t GetPriority() const;
  // The texture of an atlas page; 0xFFFFFFFF when none.
  uint32_t GetTexturePage(uint32_t uPage) const { return m_textures.GetHandle(uPage); }
  COrv7FontManager* GetManager() const { return m_pManager; }
  const uint8_t* GetFile() const { return m_pFile; }
  // Whether the bytes form a font file whose every table lies inside them.
  static bool Validate(const uint8_t* p, uint32_t uSize);

private:
  COrv7FontManager* m_pManager = nullptr;
  const CDplPackage* m_pPackage = nullptr;
  const void* m_pItem = nullptr;
  uint32_t m_uItemSize = 0;
  int32_t m_nTextureGroup = -1;
  const uint8_t* m_pFile = nullptr;
  uint32_t m_uFileSize = 0;
  COrv7UITexture m_textures;
  bool m_bOwnGroup = false;
};

class COrv7FontParam {
public:
  virtual ~COrv7FontParam() = default;
  // 0, or -1 when the sub-font does not exist.
  int32_t Init(const COrv7FontData* pData, int32_t i);
  const FontGlyph* FindGlyph(uint32_t uCode) const;
  const KerningPair* FindKerning(uint32_t uFirst, uint32_t uSecond) const;
  // The atlas texture of the character's glyph; 0xFFFFFFFF when none.
  uint32_t GetTexturePage(uint32_t uCode) const;
  int32_t GetAscent() const { return m_pRecord ? m_pRecord->nAscent : 0; }
  int32_t GetLineHeight() const { return m_pRecord ? m_pRecord->nLineHeight : 0; }

  const COrv7FontData* m_pData = nullptr;
  const SubFontRecord* m_pRecord = nullptr;
  uint32_t m_uNameHash = 0;
  const FontGlyph* m_pGlyphs = nullptr;
  const KerningPair* m_pKerning = nullptr;
};

struct GlyphRef {
  const FontGlyph* pGlyph = nullptr;
  uint32_t uTexture = 0xFFFFFFFFu;
  const SubFontRecord* pRecord = nullptr;
  int32_t nKerning = 0;  // 26.6
};

class COrv7FontManager {
public:
  static constexpr int32_t kCapacity = 128;
  COrv7FontManager() = default;
  COrv7FontManager(const COrv7FontManager&) = delete;
  COrv7FontManager& operator=(const COrv7FontManager&) = delete;
  virtual ~COrv7FontManager() { Unregister(nullptr); }

  // 0, or -1 when a sub-font cannot be allocated, initialised or listed (those before it stay).
  int32_t Register(const COrv7FontData* pData);
  // Every sub-font of the item, or every one for null; 0.
  int32_t Unregister(const COrv7FontData* pData);
  const COrv7FontParam* FindFont(const char* pszName) const;
  GlyphRef GetGlyph(uint32_t uCode, const char* pszName, uint32_t uPrevious) const;
  int32_t GetCount() const { return m_nCount; }
  const COrv7FontParam* GetAt(int32_t i) const { return i >= 0 && i < m_nCount ? m_ap[i] : nullptr; }

private:
  GlyphRef Lookup(uint32_t uCode, uint32_t uHash, const char* pszName, uint32_t uPrevious) const;

  COrv7FontParam* m_ap[kCapacity] = {};
  int32_t m_nCount = 0;
};

// One glyph as two textured triangles at the pen (26.6) with the colour; the quad and its texels
// grow by 2 pixels on every side in outline mode (state bit 0x20000).
void DrawGlyphQuad(const GlyphRef& ref, COrv7UIDrawContext* pContext, int32_t nPenX, int32_t nPenY, uint32_t uColour);
// A quad of two textured triangles from (x0, y0) to (x1, y1) with the texels (s0, t0) to
// (s1, t1), positions shifted by -0.5; both grow by 2 on every side in outline mode.
void DrawTexelQuad(COrv7UIDrawContext* pContext, float x0, float y0, float x1, float y1, int32_t s0, int32_t t0,
                   int32_t s1, int32_t t1, uint32_t uColour);
