// The HUD renderer: HUD parts record draw commands (lines, polygons, sprites, texts) into a
// per-frame arena and a command list; the UI's render manager and render targets execute the
// commands of their target on the UI draw context. Also owns the draw-object table, the string
// map, the HUD text list, the language code and the timed credit captions.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "ui/HudDrawObjects.h"
#include "ui/HudStringMap.h"
#include "ui/TextDataList.h"

namespace ORV {
struct UAllocTraitSystem;
template <class Trait>
class COrv7MemPoolLightT;
}  // namespace ORV
class COrv7UIDrawContext;
class COrv7FontManager;
class COrv7TextStyleManager;
class COrv7Text;

// Command kinds and the header every command starts with.
enum : uint32_t { kHudCmdLines = 1, kHudCmdPolygon = 2, kHudCmdSprite = 3, kHudCmdText = 4 };
// Polygon sub-kinds (anything else is a triangle list).
enum : uint32_t { kHudPolyTriangleList = 0, kHudPolyFan = 1, kHudPolyStrip = 2, kHudPolyLineList = 6 };

struct HudCommandHeader {
  uint32_t uKind;
  uint32_t uColour;
  uint32_t uFlags;
  int16_t nTarget;
  int16_t nLayer;
};
struct HudLinesCommand {
  HudCommandHeader h;
  uint32_t uCount;
  uint32_t uConvert;  // a byte in a 32-bit slot
  // followed by uCount points (two f32 each)
};
struct HudPolygonCommand {
  HudCommandHeader h;
  uint32_t uSubKind;
  uint32_t uCount;
  uint32_t uConvert;
  // followed by uCount points
};
struct HudSpriteCommand {
  HudCommandHeader h;
  uint32_t uTexture;
  int16_t anRect[4];
  float afPosition[2];
  float afSize[2];
  float afScale[2];
  float fRotation;
  uint32_t uAnchor;
  float fDepth;
  uint8_t bPositionConverted;
  uint8_t bScaleSize;
};
struct HudTextCommand {
  HudCommandHeader h;
  float afPosition[2];
  uint32_t uTextId;
  uint32_t uLiteralLength;
  uint32_t uLiteralOffset;
  uint32_t uParamCount;
  float fReveal;
  uint8_t bZero;
  uint8_t bScaleWithScreen;
  uint8_t abPad[2];
  // followed by uParamCount {offset, length} pairs, the literal and the parameter strings
};
static_assert(sizeof(HudLinesCommand) == 24 && sizeof(HudPolygonCommand) == 28);
// The points after a lines or polygon command.
inline float* HudCommandPoints(HudLinesCommand* c) { return reinterpret_cast<float*>(c + 1); }
inline float* HudCommandPoints(HudPolygonCommand* c) { return reinterpret_cast<float*>(c + 1); }
inline const float* HudCommandPoints(const HudLinesCommand* c) { return reinterpret_cast<const float*>(c + 1); }
inline const float* HudCommandPoints(const HudPolygonCommand* c) { return reinterpret_cast<const float*>(c + 1); }
static_assert(sizeof(HudCommandHeader) == 16 && sizeof(HudSpriteCommand) == 68 && sizeof(HudTextCommand) == 48);

// A text parameter: UTF-16 characters and their count.
struct HudTextParam {
  const char16_t* pText;
  uint32_t uLength;
};

class COrv7HudRenderer {
public:
  using Vec2 = zylib::Vector2;
  using Arena = ORV::COrv7MemPoolLightT<ORV::UAllocTraitSystem>;
  static constexpr uint32_t kArenaSize = 2097152;
  static constexpr uint32_t kArenaAlignment = 16;
  static constexpr uint32_t kMaxCommands = 4096;
  static constexpr uint32_t kMaxCredits = 16;
  static constexpr uint32_t kMaxLiteral = 4096;
  static constexpr uint32_t kObjectCount = COrv7HudDrawObjects::kCount;

  COrv7HudRenderer();
  ~COrv7HudRenderer();
  COrv7HudRenderer(const COrv7HudRenderer&) = delete;
  COrv7HudRenderer& operator=(const COrv7HudRenderer&) = delete;
  // The renderer constructed last (the UI manager's), null when none lives.
  static COrv7HudRenderer* GetInstance();

  // A new 2 MiB arena; every list, slot and text id emptied.
  void Initialize();
  // Deletes the arena; the same emptying.
  void Finalize();
  // Rewinds the arena, empties the command list and ages the credits.
  void BeginFrame();
  // Draws the commands of one target, layer 0, 1, then 2, then the credits.
  void Execute(COrv7UIDrawContext* pContext, int32_t nTargetId);
  // Two letters and a zero.
  void GetLanguage(char* pszOut) const;
  // Sets the code and the layout language (the UI manager's language choice).
  void SetLanguage(const char* pszCode);
  static int32_t GetTargetId(int32_t nSlot);

  // ---- Primitive emitters: one command of the current target slot and layer each; dropped
  // when the arena or the list is full.
  void DrawLines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, uint32_t uFlags, const Vec2& offset,
                 bool bConvert);
  void DrawPolygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour, uint32_t uFlags,
                   const Vec2& offset, bool bConvert);
  // rect: u, v, width, height in texels.
  void DrawSprite(const int16_t* pRect, const Vec2& size, uint32_t uTexture, uint32_t uColour, float fAngleDegrees,
                  uint32_t uAnchor, uint32_t uFlags, const Vec2& scale, const Vec2& position, float fDepth,
                  bool bScaleSize, bool bConvertPosition);
  void DrawLabelText(uint32_t uTextId, const Vec2& position, uint32_t uColour, uint32_t uFlags,
                     const HudTextParam* pParams, int32_t nParams, float fReveal, bool bScaleWithScreen, bool bConvert);
  // A literal over kMaxLiteral characters drops the command.
  void DrawString(const char16_t* pszString, uint32_t uTextId, const Vec2& position, uint32_t uColour, uint32_t uFlags,
                  const HudTextParam* pParams, int32_t nParams, float fReveal, bool bScaleWithScreen, bool bConvert);

  // ---- Measuring (records nothing).
  void MeasureLabelText(uint32_t uTextId, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX, float fMarginY);
  void MeasureString(uint32_t uTextId, const char16_t* pszString, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX,
                     float fMarginY);

  // ---- Credit captions ("DEMO_CREDIT_%05d"); a 17th key is dropped.
  void SetCredit(uint32_t uKey, float x, float y);
  void ClearCredits();
  uint32_t GetCreditCount() const;

  // ---- Shapes (point lists on the stack, recorded as the primitives above).
  void DrawDisc(const Vec2& centre, float fRadius, uint32_t uColour, uint32_t uFlags);
  void DrawCircle(const Vec2& centre, float fRadius, uint32_t uColour, uint32_t uFlags, bool bDashed, bool bScaleRadius,
                  bool bConvert);
  // Fractions above 1 are clamped to the 128-point buffer.
  void DrawArc(const Vec2& centre, float fRadius, uint32_t uColour, float fFraction, uint32_t uFlags);
  void DrawEllipse(const Vec2& centre, float fRadiusX, float fRadiusY, float fRotation, uint32_t uColour,
                   uint32_t uFlags, bool bDashed);
  void DrawDashedLine(const Vec2& from, const Vec2& to, float fPeriod, uint32_t uColour, uint32_t uFlags);
  void DrawSegmentedLine(const Vec2& from, const Vec2& to, int32_t nSegments, uint32_t uColour, uint32_t uFlags,
                         bool bConvert);
  void DrawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, int32_t nSteps, uint32_t uColour,
                  uint32_t uFlags, float fFraction, int32_t nDotted);
  void DrawRing(const Vec2& centre, float fRadius, float fBandWidth, float fStartDegrees, float fEndDegrees,
                uint32_t uColour, float fRatio, uint32_t uFlags, bool bDashed, bool bScaleRadius, bool bConvert);
  void DrawArrowHead(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags, const Vec2& offset,
                     float fFraction, float fLength, float fOpeningDegrees, float fFilled, bool bConvert);
  void DrawGlowLine(const Vec2* pPoints, uint32_t uColour, uint32_t uFlags, const Vec2& offset, bool bConvert);
  void DrawArrowPolyline(const Vec2* pPoints, int32_t nCount, uint32_t uColour, float fFraction, uint32_t uFlags,
                         const Vec2& offset, bool bGlow, bool bConvert, float fWingLength);

  // ---- Numbers and layout items. Overrides are optional (null: the item's own value).
  void DrawNumber(int32_t nValue, int32_t nWidth, uint32_t uTextId, int32_t nPadMode, const Vec2& position,
                  uint32_t uColour, uint32_t uFlags, bool bScaleWithScreen, bool bConvert);
  void DrawNumberItem(int32_t nValue, int32_t nWidth, uint32_t uObject, int32_t nPadMode, const Vec2& offset,
                      const uint32_t* puColour, const uint32_t* puFlags, bool bScaleWithScreen, bool bConvert);
  void DrawSpriteItem(uint32_t uObject, const void* pItem, const Vec2& offset, const uint32_t* puColour,
                      float fAngleOffset, const Vec2& scale, float fDepth, const uint32_t* puFlags, bool bScaleSize,
                      bool bConvert);
  void DrawTextItem(const void* pItem, const char16_t* pszString, const Vec2& offset, const uint32_t* puColour,
                    const uint32_t* puFlags, const HudTextParam* pParams, int32_t nParams, float fReveal,
                    bool bScaleWithScreen, bool bConvert);
  void DrawBarItemV(uint32_t uObject, uint32_t n, float fRatio, const Vec2& offset, const uint32_t* puColour,
                    float fAngleOffset, const Vec2& scale, float fDepth, const uint32_t* puFlags, bool bScaleSize,
                    bool bConvert);
  void DrawBarItemH(uint32_t uObject, float fRatio, const Vec2& offset, const uint32_t* puColour, float fAngleOffset,
                    const Vec2& scale, float fDepth, const uint32_t* puFlags, bool bScaleSize, bool bConvert);
  void DrawRingItem(uint32_t uObject, const Vec2& offset, const float* pfRadius, const uint32_t* puColour,
                    const float* pfRatio, const uint32_t* puFlags, bool bDashed, bool bScaleRadius, bool bConvert);
  void DrawObject(uint32_t uObject, const Vec2& offset, const uint32_t* puColour, float fAngleOffset, const Vec2& scale,
                  float fDepth, const uint32_t* puFlags, int32_t nMode, int32_t nPlaceMode);
  void DrawObjectItems(const COrv7HudDrawObject& object, const Vec2& offset, const uint32_t* puColour,
                       float fAngleOffset, const Vec2& scale, float fDepth, const uint32_t* puFlags, int32_t nMode,
                       int32_t nPlaceMode);

  // ---- Draw objects by number (null above 523 or when missing).
  const COrv7HudDrawObject* GetDrawObject(uint32_t uObject) const;
  const void* GetSpriteItem(uint32_t uObject, uint32_t n) const;
  const void* GetTextItem(uint32_t uObject, uint32_t n) const;
  const void* GetRingItem(uint32_t uObject, uint32_t n) const;
  // The texture of sprite item n; false when there is none.
  bool GetSpriteTexture(uint32_t uObject, uint32_t n, uint32_t* puHandle) const;

  COrv7HudDrawObjects& GetDrawObjects() { return m_drawObjects; }
  COrv7HudStringMap& GetStringMap() { return m_stringMap; }
  COrv7TextDataList& GetTextList() { return m_textList; }
  // The fonts and named styles the HUD's texts are laid out and drawn with (the UI's registries;
  // without fonts a text measures as an empty box and draws no glyphs).
  void SetTextSources(const COrv7FontManager* pFonts, const COrv7TextStyleManager* pStyles) {
    m_pFonts = pFonts;
    m_pStyles = pStyles;
  }
  const Arena* GetArena() const { return m_pArena; }
  // The recorded commands in recording order (walks the list).
  uint32_t GetCommandCount() const { return m_nCommands; }
  const HudCommandHeader* GetCommand(uint32_t i) const;

  int32_t m_nTargetSlot = 0;
  int32_t m_nLayer = 1;

private:
  struct CommandNode {
    COrv7HudDrawObject object;
    int16_t nPrev, nNext;
  };
  struct Credit {
    uint32_t uKey;
    uint8_t bSet;
    float x, y;
    int16_t nPrev, nNext;
  };
  void ClearAll();
  // True when no further command can be recorded (no arena or a full list).
  bool IsFull() const { return !m_pArena || m_nCommands >= kMaxCommands; }
  // Room for a command of uSize bytes with its header written and linked; null when full.
  void* Record(uint64_t uSize, uint32_t uKind, uint32_t uColour, uint32_t uFlags);
  // A lines or polygon command of points given as pairs (pPoints) or as unaligned f32 pairs.
  void RecordPoints(uint32_t uKind, uint32_t uSubKind, const uint8_t* pRaw, const Vec2* pPoints, uint32_t uCount,
                    uint32_t uColour, uint32_t uFlags, const Vec2& offset, bool bConvert);
  // A draw object's lines or polygon item at an offset, by the draw's mode and place mode.
  void RecordItemPoints(uint32_t uKind, uint32_t uSubKind, const uint8_t* pRaw, uint32_t uCount, uint32_t uColour,
                        uint32_t uFlags, const Vec2& offset, int32_t nMode, int32_t nPlaceMode);
  void RecordText(const char16_t* pszLiteral, uint32_t uTextId, const Vec2& position, uint32_t uColour,
                  uint32_t uFlags, const HudTextParam* pParams, int32_t nParams, float fReveal, bool bScaleWithScreen,
                  bool bConvert);
  void FreeCredit(int16_t i);
  void DrawCredits(COrv7UIDrawContext* pContext, const float* pProjection);
  void SpriteFromItem(const COrv7HudDrawObject& object, const void* pItem, const Vec2& offset,
                      const uint32_t* puColour, float fAngleOffset, const Vec2& scale, float fDepth,
                      const uint32_t* puFlags, bool bScaleSize, bool bConvert, float fRatioV, float fRatioH);
  const COrv7TextData* FindText(uint32_t uTextId, const char* pszLanguage, const char16_t** ppszText,
                               const char** ppszLabel = nullptr) const;
  // The text's fonts and the style named like the found text's label.
  void PrepareText(COrv7Text* pText, const char* pszLabel) const;
  // The laid-out box of a string (x, y, width, height in pixels).
  void MeasureText(COrv7Text* pText, const char16_t* pszText, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX,
                   float fMarginY) const;

  Arena* m_pArena = nullptr;
  CommandNode m_aNodes[kMaxCommands];
  int16_t m_nFirst = -1, m_nLast = -1;
  uint32_t m_nCommands = 0;
  COrv7HudDrawObjects m_drawObjects;
  COrv7TextDataList m_textList;
  COrv7HudStringMap m_stringMap;
  char m_acLanguage[3] = {};
  const COrv7FontManager* m_pFonts = nullptr;
  const COrv7TextStyleManager* m_pStyles = nullptr;
  Credit m_aCredits[kMaxCredits];
  int16_t m_nCreditFirst = -1, m_nCreditLast = -1, m_nCreditFree = 0;
};
