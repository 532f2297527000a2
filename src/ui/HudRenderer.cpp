/*
 * Records HUD drawing as commands in a per-frame arena and plays them back through a UI draw
 * context. Lines, polygons, sprites and texts go through Record, which allocates the command and
 * appends a node for it to a linked list. BeginFrame empties arena and list together, so a command
 * lives until the next frame starts. Execute walks the list once per layer, keeps the commands of
 * one target and turns them into vertices or text draws. Credits live apart in a fixed pool with
 * its own lists; they outlast BeginFrame and are drawn after the commands. Initialize must have
 * created the arena before anything is recorded.
 */
#include "ui/HudRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "file/resource/LightAllocator.h"
#include "ui/VirtualScreen.h"
#include "ui/HudTextIds.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "ui/Text.h"
#include "ui/UIDrawContext.h"
#include "ui/VexilTextManager.h"

namespace {

// The newest renderer sets this in its constructor; the pointer does not own it.
COrv7HudRenderer* s_pInstance = nullptr;

// Indexed by target slot: slots 0 and 3 record for target 0, slots 1 and 2 for target 1.
constexpr int32_t kTargetIds[4] = {0, 1, 1, 0};
constexpr float kDegToRad = 0.017453292f;

struct LineVertex {
  float x, y;
  uint32_t uColour;
};
struct SpriteVertex2D {
  float x, y;
  uint32_t uColour;
  uint16_t u, v;
};
struct SpriteVertex3D {
  float x, y, z;
  uint32_t uColour;
  uint16_t u, v;
};
// These sizes are passed to RequestVertices, so padding would shift the fields: two floats, a
// colour and two 16-bit coordinates give 8 + 4 + 4 = 16 bytes.
static_assert(sizeof(LineVertex) == 12 && sizeof(SpriteVertex2D) == 16 && sizeof(SpriteVertex3D) == 20);

// A sub kind without a case of its own is drawn as a triangle list.
uint32_t PrimitiveOf(uint32_t uSubKind) {
  switch (uSubKind) {
    case kHudPolyFan: return COrv7UIDrawContext::kTriangleFan;
    case kHudPolyStrip: return COrv7UIDrawContext::kTriangleStrip;
    case kHudPolyLineList: return COrv7UIDrawContext::kLineList;
    default: return COrv7UIDrawContext::kTriangleList;
  }
}

const float* AsFloats(const D3DXMATRIX& m) { return &m.m[0][0]; }

}  // namespace

// ClearAll leaves the credits alone, so their pool is set up separately; without ClearCredits
// SetCredit would have no valid free list.
COrv7HudRenderer::COrv7HudRenderer() {
  ClearAll();
  ClearCredits();
  s_pInstance = this;
}

COrv7HudRenderer::~COrv7HudRenderer() {
  delete m_pArena;
  // A newer renderer may have taken the pointer over, so it is cleared only by its current holder.
  if (s_pInstance == this) s_pInstance = nullptr;
}

COrv7HudRenderer* COrv7HudRenderer::GetInstance() { return s_pInstance; }

// Drops the commands, the draw object slots and both text stores. The arena is not reset here:
// memory of dropped commands comes back with the next BeginFrame or a new arena.
void COrv7HudRenderer::ClearAll() {
  m_nFirst = m_nLast = -1;
  m_nCommands = 0;
  m_drawObjects.Clear();
  m_textList.Clear();
  m_stringMap.Clear();
}

// May be called again: the old arena is deleted, and ClearAll drops the nodes that still point
// into it.
void COrv7HudRenderer::Initialize() {
  delete m_pArena;
  m_pArena = new Arena();
  m_pArena->Create(kArenaSize, kArenaAlignment);
  ClearAll();
}

void COrv7HudRenderer::Finalize() {
  delete m_pArena;
  m_pArena = nullptr;
  ClearAll();
}

void COrv7HudRenderer::BeginFrame() {
  // Resetting the arena makes the memory behind each node reusable, so the list has to be emptied
  // in the same step. A pointer from GetCommand must not be kept across this call.
  if (m_pArena) m_pArena->Reset();
  m_nFirst = m_nLast = -1;
  m_nCommands = 0;
  // Credits marked this frame lose the mark; unmarked ones live while their text runs.
  int16_t i = m_nCreditFirst;
  while (i >= 0) {
    Credit& c = m_aCredits[i];
    // Read before FreeCredit, which relinks nNext into the free list and would lead this walk into
    // unused entries.
    const int16_t nNext = c.nNext;
    // A credit set during frame 1 loses its mark at the start of frame 2. If it is not set again,
    // the start of frame 3 asks whether its text still plays and frees it if not.
    if (c.bSet) {
      c.bSet = 0;
    } else {
      char szLabel[32];
      FormatDemoCreditLabel(c.uKey, szLabel, sizeof(szLabel));
      if (!COrv7VexilTextManager::GetInstance().IsTextPlaying(szLabel)) FreeCredit(i);
    }
    i = nNext;
  }
}

void COrv7HudRenderer::GetLanguage(char* pszOut) const {
  if (!pszOut) return;
  pszOut[0] = m_acLanguage[0];
  pszOut[1] = m_acLanguage[1];
  pszOut[2] = 0;
}

void COrv7HudRenderer::SetLanguage(const char* pszCode) {
  // Null or an empty string clears both letters. For a one-letter code the second char read is the
  // terminator, so nothing past the string is touched.
  m_acLanguage[0] = pszCode && pszCode[0] ? pszCode[0] : 0;
  m_acLanguage[1] = pszCode && pszCode[0] ? pszCode[1] : 0;
  // Layout records choose their variant by a global code of their own, which has to follow this
  // one.
  SetHudLayoutLanguage(m_acLanguage);
}

int32_t COrv7HudRenderer::GetTargetId(int32_t nSlot) { return nSlot >= 0 && nSlot < 4 ? kTargetIds[nSlot] : 0; }

const HudCommandHeader* COrv7HudRenderer::GetCommand(uint32_t n) const {
  // Walks the links from the first node, so the cost grows with n. An empty list or an n past the
  // end gives null.
  int16_t i = m_nFirst;
  for (uint32_t k = 0; i >= 0 && k < n; ++k) i = m_aNodes[i].nNext;
  return i >= 0 ? static_cast<const HudCommandHeader*>(m_aNodes[i].object.GetRecord()) : nullptr;
}

// ---- Recording ----

void* COrv7HudRenderer::Record(uint64_t uSize, uint32_t uKind, uint32_t uColour, uint32_t uFlags) {
  // The size is compared in 64 bits before it is narrowed. At 8 bytes a point, 0x20000001 points
  // need 0x100000008 bytes, which cut to 32 bits would pass as 8.
  if (!m_pArena || m_nCommands >= kMaxCommands || uSize > kArenaSize) return nullptr;
  void* p = m_pArena->Allocate(static_cast<uint32_t>(uSize));
  if (!p) return nullptr;
  HudCommandHeader* h = static_cast<HudCommandHeader*>(p);
  h->uKind = uKind;
  h->uColour = uColour;
  h->uFlags = uFlags;
  // Target and layer are taken from the renderer's state at this moment; changing them later does
  // not move commands already recorded.
  h->nTarget = static_cast<int16_t>(GetTargetId(m_nTargetSlot));
  h->nLayer = static_cast<int16_t>(m_nLayer);
  // Nodes are handed out in order and not given back singly, so the old count is the next free
  // index. It is raised only after the allocation worked, so a refused command leaves the list as
  // it was.
  const int16_t n = static_cast<int16_t>(m_nCommands++);
  m_aNodes[n].object.Set(p, nullptr, 0);
  m_aNodes[n].nPrev = m_nLast;
  m_aNodes[n].nNext = -1;
  if (m_nLast >= 0) m_aNodes[m_nLast].nNext = n;
  else m_nFirst = n;
  m_nLast = n;
  return p;
}

// Copies the points with the offset added, so the caller's array need not outlive the call.
// pPoints is used when both sources are given; fewer than 2 points for lines or 3 for a polygon
// record nothing. Conversion to the screen is only noted in uConvert and done by Execute, so the
// offset is in the same units as the points.
void COrv7HudRenderer::RecordPoints(uint32_t uKind, uint32_t uSubKind, const uint8_t* pRaw, const Vec2* pPoints,
                                    uint32_t uCount, uint32_t uColour, uint32_t uFlags, const Vec2& offset,
                                    bool bConvert) {
  const bool bLines = uKind == kHudCmdLines;
  if ((!pRaw && !pPoints) || uCount < (bLines ? 2u : 3u)) return;
  const uint64_t uHead = bLines ? sizeof(HudLinesCommand) : sizeof(HudPolygonCommand);
  void* p = Record(uHead + 8ull * uCount, uKind, uColour, uFlags);
  if (!p) return;
  float* pts;
  if (bLines) {
    auto* c = static_cast<HudLinesCommand*>(p);
    c->uCount = uCount;
    c->uConvert = bConvert ? 1 : 0;
    pts = HudCommandPoints(c);
  } else {
    auto* c = static_cast<HudPolygonCommand*>(p);
    c->uSubKind = uSubKind;
    c->uCount = uCount;
    c->uConvert = bConvert ? 1 : 0;
    pts = HudCommandPoints(c);
  }
  if (pPoints) {
    for (uint32_t i = 0; i < uCount; ++i) {
      pts[2 * i] = pPoints[i].x + offset.x;
      pts[2 * i + 1] = pPoints[i].y + offset.y;
    }
  } else {
    // Layout points are read unaligned.
    std::memcpy(pts, pRaw, 8ull * uCount);
    for (uint32_t i = 0; i < uCount; ++i) {
      pts[2 * i] += offset.x;
      pts[2 * i + 1] += offset.y;
    }
  }
}

void COrv7HudRenderer::DrawLines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, uint32_t uFlags,
                                 const Vec2& offset, bool bConvert) {
  // Tested while still signed: cast to unsigned, -1 would become 4294967295 points.
  if (nCount < 2) return;
  RecordPoints(kHudCmdLines, 0, nullptr, pPoints, static_cast<uint32_t>(nCount), uColour, uFlags, offset, bConvert);
}

void COrv7HudRenderer::DrawPolygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour,
                                   uint32_t uFlags, const Vec2& offset, bool bConvert) {
  if (nCount < 3) return;
  RecordPoints(kHudCmdPolygon, uSubKind, nullptr, pPoints, static_cast<uint32_t>(nCount), uColour, uFlags, offset,
               bConvert);
}

void COrv7HudRenderer::DrawSprite(const int16_t* pRect, const Vec2& size, uint32_t uTexture, uint32_t uColour,
                                  float fAngleDegrees, uint32_t uAnchor, uint32_t uFlags, const Vec2& scale,
                                  const Vec2& position, float fDepth, bool bScaleSize, bool bConvertPosition) {
  // Unlike line and polygon points, the position is converted while recording, so Execute must not
  // convert it again. The size is left as given and scaled there when bScaleSize is set.
  const Vec2 pos = bConvertPosition ? VirtualToScreenPoint(position) : position;
  auto* c = static_cast<HudSpriteCommand*>(Record(sizeof(HudSpriteCommand), kHudCmdSprite, uColour, uFlags));
  if (!c) return;
  c->uTexture = uTexture;
  // A null rectangle is recorded as four zeros.
  for (int i = 0; i < 4; ++i) c->anRect[i] = pRect ? pRect[i] : 0;
  c->afPosition[0] = pos.x;
  c->afPosition[1] = pos.y;
  c->afSize[0] = size.x;
  c->afSize[1] = size.y;
  c->afScale[0] = scale.x;
  c->afScale[1] = scale.y;
  c->fRotation = fAngleDegrees;
  c->uAnchor = uAnchor;
  c->fDepth = fDepth;
  c->bPositionConverted = bConvertPosition ? 1 : 0;
  c->bScaleSize = bScaleSize ? 1 : 0;
}

// Builds one block: the command, an 8-byte entry (offset, length) for each parameter, the literal
// if given, then the parameter texts, each string ended by a zero char. Offsets count from the
// start of the command. The sizing pass and the writing pass must add up the same parts, or the
// copies would run past the allocation.
void COrv7HudRenderer::RecordText(const char16_t* pszLiteral, uint32_t uTextId, const Vec2& position,
                                  uint32_t uColour, uint32_t uFlags, const HudTextParam* pParams, int32_t nParams,
                                  float fReveal, bool bScaleWithScreen, bool bConvert) {
  uint32_t uLiteral = 0;
  if (pszLiteral) {
    while (uLiteral <= kMaxLiteral && pszLiteral[uLiteral]) ++uLiteral;
    // The scan stops one char past the limit, so an overlong string is dropped whole, not cut, and
    // the rest of it is not read.
    if (uLiteral > kMaxLiteral) return;
  }
  const uint32_t uParams = pParams && nParams > 0 ? static_cast<uint32_t>(nParams) : 0;
  uint64_t uSize = sizeof(HudTextCommand) + 8ull * uParams + (pszLiteral ? 2ull * (uLiteral + 1) : 0);
  for (uint32_t i = 0; i < uParams; ++i) {
    // A null parameter text counts as empty whatever its length says; it still takes an entry and
    // a terminator.
    const uint64_t uLen = pParams[i].pText ? pParams[i].uLength : 0;
    uSize += 2 * (uLen + 1);
    // Tested after each addition, so large lengths cannot pile up and wrap the sum, and the 32-bit
    // offsets below can reach the whole block.
    if (uSize > kArenaSize) return;
  }
  // Rounds up to a multiple of 4, as 16-bit chars can leave 2 bytes over: 90 gives 93 / 4 * 4 =
  // 92.
  uSize = (uSize + 3) / 4 * 4;
  const Vec2 pos = bConvert ? VirtualToScreenPoint(position) : position;
  auto* c = static_cast<HudTextCommand*>(Record(uSize, kHudCmdText, uColour, uFlags));
  if (!c) return;
  uint8_t* base = reinterpret_cast<uint8_t*>(c);
  c->afPosition[0] = pos.x;
  c->afPosition[1] = pos.y;
  c->uTextId = uTextId;
  c->uLiteralLength = uLiteral;
  c->uParamCount = uParams;
  c->fReveal = fReveal;
  c->bZero = 0;
  c->bScaleWithScreen = bScaleWithScreen ? 1 : 0;
  c->abPad[0] = c->abPad[1] = 0;
  uint32_t uAt = sizeof(HudTextCommand) + 8 * uParams;
  c->uLiteralOffset = 0;
  if (pszLiteral) {
    c->uLiteralOffset = uAt;
    std::memcpy(base + uAt, pszLiteral, 2ull * uLiteral);
    std::memset(base + uAt + 2ull * uLiteral, 0, 2);
    uAt += 2 * (uLiteral + 1);
  }
  for (uint32_t i = 0; i < uParams; ++i) {
    const uint32_t uLen = pParams[i].pText ? pParams[i].uLength : 0;
    const uint32_t entry[2] = {uAt, uLen};
    std::memcpy(base + sizeof(HudTextCommand) + 8ull * i, entry, 8);
    if (uLen) std::memcpy(base + uAt, pParams[i].pText, 2ull * uLen);
    std::memset(base + uAt + 2ull * uLen, 0, 2);
    uAt += 2 * (uLen + 1);
  }
}

void COrv7HudRenderer::DrawLabelText(uint32_t uTextId, const Vec2& position, uint32_t uColour, uint32_t uFlags,
                                     const HudTextParam* pParams, int32_t nParams, float fReveal,
                                     bool bScaleWithScreen, bool bConvert) {
  RecordText(nullptr, uTextId, position, uColour, uFlags, pParams, nParams, fReveal, bScaleWithScreen, bConvert);
}

void COrv7HudRenderer::DrawString(const char16_t* pszString, uint32_t uTextId, const Vec2& position,
                                  uint32_t uColour, uint32_t uFlags, const HudTextParam* pParams, int32_t nParams,
                                  float fReveal, bool bScaleWithScreen, bool bConvert) {
  RecordText(pszString, uTextId, position, uColour, uFlags, pParams, nParams, fReveal, bScaleWithScreen, bConvert);
}

// ---- Texts ----

const COrv7TextData* COrv7HudRenderer::FindText(uint32_t uTextId, const char* pszLanguage,
                                                const char16_t** ppszText, const char** ppszLabel) const {
  // The renderer's own list goes before the global one. When neither has the text, the result and
  // both outputs are null, so callers can pass them on without checking which list answered.
  COrv7TextDataList::SText found = m_textList.FindTextById(uTextId, pszLanguage);
  if (!found.pszText) found = COrv7TextDataList::GetGlobal().FindTextById(uTextId, pszLanguage);
  if (ppszText) *ppszText = found.pszText;
  if (ppszLabel) *ppszLabel = found.pszText ? found.pszLabel : nullptr;
  return found.pszText ? found.pTable : nullptr;
}

void COrv7HudRenderer::PrepareText(COrv7Text* pText, const char* pszLabel) const {
  pText->SetFontManager(m_pFonts);
  pText->SetStyleManager(m_pStyles);
  // Without a label no style is applied, but the managers are set all the same.
  if (pszLabel) pText->ApplyStyle(pszLabel);
}

void COrv7HudRenderer::MeasureText(COrv7Text* pText, const char16_t* pszText, Vec2* pTopLeft, Vec2* pBottomRight,
                                   float fMarginX, float fMarginY) const {
  TextLayout layout;
  pText->Layout(pszText, &layout);
  // The numbers are copied out before the layout is cleared. With x = 10, a width of 100 and a
  // margin of 4, the box runs from 6 to 114.
  const float x = float(layout.nX), y = float(layout.nY), w = float(layout.nWidth), h = float(layout.nHeight);
  ClearTextLayout(&layout);
  if (pTopLeft) *pTopLeft = {x - fMarginX, y - fMarginY};
  if (pBottomRight) *pBottomRight = {x + w + fMarginX, y + h + fMarginY};
}

void COrv7HudRenderer::MeasureLabelText(uint32_t uTextId, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX,
                                        float fMarginY) {
  const char16_t* psz = nullptr;
  const char* pszLabel = nullptr;
  const COrv7TextData* pStyle = FindText(uTextId, m_acLanguage, &psz, &pszLabel);
  // No parameters are set on the converter, so the measured size does not allow for any that the
  // drawn text may get.
  COrv7HudTextCharaConv conv;
  COrv7Text text(pStyle, &conv, m_acLanguage);
  PrepareText(&text, pszLabel);
  MeasureText(&text, psz, pTopLeft, pBottomRight, fMarginX, fMarginY);
}

void COrv7HudRenderer::MeasureString(uint32_t uTextId, const char16_t* pszString, Vec2* pTopLeft,
                                     Vec2* pBottomRight, float fMarginX, float fMarginY) {
  const char16_t* psz = pszString;
  COrv7TextDataList::SText found;
  // A given string is measured as it is, and the id only finds its style in the renderer's own
  // list. Without a string, both text and style come from the global list.
  if (pszString) {
    found = m_textList.FindTextById(uTextId, m_acLanguage);
  } else {
    found = COrv7TextDataList::GetGlobal().FindTextById(uTextId, m_acLanguage);
    psz = found.pszText;
  }
  COrv7HudTextCharaConv conv;
  COrv7Text text(found.pszText ? found.pTable : nullptr, &conv, m_acLanguage);
  PrepareText(&text, found.pszText ? found.pszLabel : nullptr);
  MeasureText(&text, psz, pTopLeft, pBottomRight, fMarginX, fMarginY);
}

// ---- Credits ----

void COrv7HudRenderer::SetCredit(uint32_t uKey, float x, float y) {
  // A known key is updated in place, so it keeps its place in the drawing order, and the new mark
  // carries it through the next BeginFrame.
  for (int16_t i = m_nCreditFirst; i >= 0; i = m_aCredits[i].nNext) {
    Credit& c = m_aCredits[i];
    if (c.uKey != uKey) continue;
    c.x = x;
    c.y = y;
    c.bSet = 1;
    return;
  }
  if (m_nCreditFree < 0) return;  // all 16 in use: dropped
  const int16_t i = m_nCreditFree;
  Credit& c = m_aCredits[i];
  // The free list is chained through nNext too, so its next entry has to be taken before nNext is
  // overwritten for the used list.
  m_nCreditFree = c.nNext;
  c.uKey = uKey;
  c.x = x;
  c.y = y;
  c.bSet = 1;
  c.nPrev = m_nCreditLast;
  c.nNext = -1;
  if (m_nCreditLast >= 0) m_aCredits[m_nCreditLast].nNext = i;
  else m_nCreditFirst = i;
  m_nCreditLast = i;
}

// Expects an entry of the used list; freeing one twice would tangle both lists. Where a neighbour
// is missing, the first or last index is moved instead. The entry goes to the front of the free
// list, so the next new credit reuses it.
void COrv7HudRenderer::FreeCredit(int16_t i) {
  Credit& c = m_aCredits[i];
  if (c.nPrev >= 0) m_aCredits[c.nPrev].nNext = c.nNext;
  else m_nCreditFirst = c.nNext;
  if (c.nNext >= 0) m_aCredits[c.nNext].nPrev = c.nPrev;
  else m_nCreditLast = c.nPrev;
  c.nPrev = -1;
  c.nNext = m_nCreditFree;
  m_nCreditFree = i;
}

void COrv7HudRenderer::ClearCredits() {
  m_nCreditFirst = m_nCreditLast = -1;
  for (uint32_t i = 0; i < kMaxCredits; ++i) {
    m_aCredits[i] = Credit{};
    m_aCredits[i].nPrev = -1;
    // Chains the whole pool as free: 0 leads to 1 and so on, and the last entry ends the chain
    // with -1.
    m_aCredits[i].nNext = static_cast<int16_t>(i + 1 < kMaxCredits ? i + 1 : -1);
  }
  m_nCreditFree = 0;
}

uint32_t COrv7HudRenderer::GetCreditCount() const {
  uint32_t n = 0;
  for (int16_t i = m_nCreditFirst; i >= 0; i = m_aCredits[i].nNext) ++n;
  return n;
}

void COrv7HudRenderer::DrawCredits(COrv7UIDrawContext* pContext, const float* pProjection) {
  D3DXMATRIX proj, scale, move, m;
  std::memcpy(&proj, pProjection, sizeof(proj));
  // The labels are scaled to the screen about their own origin, then moved to a whole pixel, then
  // projected. The scale matrix is the same for all credits, so it is built once.
  D3DXMatrixScaling(&scale, ScaleX(1.0f), ScaleY(1.0f), 1.0f);
  for (int16_t i = m_nCreditFirst; i >= 0; i = m_aCredits[i].nNext) {
    const Credit& c = m_aCredits[i];
    char szLabel[32];
    FormatDemoCreditLabel(c.uKey, szLabel, sizeof(szLabel));
    D3DXMatrixTranslation(&move, std::floor(VirtualToScreenX(c.x + 0.5f)), std::floor(VirtualToScreenY(c.y + 0.5f)),
                          0.0f);
    D3DXMatrixMultiply(&m, &scale, &move);
    D3DXMatrixMultiply(&m, &m, &proj);
    COrv7VexilTextManager::GetInstance().DrawText(szLabel, pContext, AsFloats(m));
  }
}

// ---- Execution ----

void COrv7HudRenderer::Execute(COrv7UIDrawContext* pContext, int32_t nTargetId) {
  // Playback does not consume the list, so it can run once for each target within a frame.
  if (!pContext) return;
  D3DXMATRIX proj;
  QxMatrixPush();
  // The current matrix is read once and serves as the projection for the whole call, credits
  // included.
  QxMatrixGet(&proj);
  QxMatrixPop();
  const float* pfProj = AsFloats(proj);
  // Texts found through a lookup slot (flags 0x10000..0x80000) during this call.
  struct Slot {
    bool bFilled;
    const COrv7TextData* pStyle;
    const char16_t* pszText;
    const char* pszLabel;
  } aSlots[8] = {};

  // One pass per layer puts higher layers over lower ones whatever the recording order; within a
  // layer the recording order holds. A command with a layer outside 0 to 2 is not drawn.
  for (int16_t nLayer = 0; nLayer < 3; ++nLayer) {
    for (int16_t n = m_nFirst; n >= 0; n = m_aNodes[n].nNext) {
      const auto* h = static_cast<const HudCommandHeader*>(m_aNodes[n].object.GetRecord());
      if (h->uKind < kHudCmdLines || h->uKind > kHudCmdText || h->nTarget != nTargetId || h->nLayer != nLayer)
        continue;
      switch (h->uKind) {
        case kHudCmdLines: {
          const auto* c = reinterpret_cast<const HudLinesCommand*>(h);
          pContext->SetVertexShaderConstants(0, pfProj, 4);
          pContext->SetRenderFlags(h->uFlags);
          auto* v = static_cast<LineVertex*>(
              pContext->RequestVertices(COrv7UIDrawContext::kLineStrip, sizeof(LineVertex), c->uCount));
          // The break leaves only the switch: this command is skipped and the walk goes on with
          // the next node.
          if (!v) break;
          const float* pts = HudCommandPoints(c);
          for (uint32_t i = 0; i < c->uCount; ++i) {
            const float x = pts[2 * i], y = pts[2 * i + 1];
            // Line points keep their fractions, while polygon points are rounded to whole pixels.
            v[i] = {c->uConvert ? VirtualToScreenX(x) : x, c->uConvert ? VirtualToScreenY(y) : y, h->uColour};
          }
          break;
        }
        case kHudCmdPolygon: {
          const auto* c = reinterpret_cast<const HudPolygonCommand*>(h);
          pContext->SetVertexShaderConstants(0, pfProj, 4);
          pContext->SetRenderFlags(h->uFlags);
          auto* v = static_cast<LineVertex*>(
              pContext->RequestVertices(PrimitiveOf(c->uSubKind), sizeof(LineVertex), c->uCount));
          if (!v) break;
          const float* pts = HudCommandPoints(c);
          for (uint32_t i = 0; i < c->uCount; ++i) {
            float x = pts[2 * i], y = pts[2 * i + 1];
            if (c->uConvert) {
              x = VirtualToScreenX(x);
              y = VirtualToScreenY(y);
            }
            // Rounds to the nearest pixel after conversion: 10.4 becomes 10 and 10.5 becomes 11.
            v[i] = {std::floor(x + 0.5f), std::floor(y + 0.5f), h->uColour};
          }
          break;
        }
        case kHudCmdSprite: {
          const auto* c = reinterpret_cast<const HudSpriteCommand*>(h);
          D3DXMATRIX rot, move, world;
          D3DXMatrixRotationZ(&rot, c->fRotation * kDegToRad);
          D3DXMatrixTranslation(&move, std::floor(c->afPosition[0] + 0.5f), std::floor(c->afPosition[1] + 0.5f),
                                c->fDepth);
          // The quad's corners are relative to the recorded position, so turning before moving
          // spins the sprite about its anchor. In the other order it would swing around the
          // screen's origin.
          D3DXMatrixMultiply(&world, &rot, &move);
          D3DXMatrixMultiply(&world, &world, &proj);
          pContext->SetVertexShaderConstants(0, AsFloats(world), 4);
          pContext->SetTexture(c->uTexture);
          // A depth of exactly 1 picks the smaller vertex without z. Any other depth adds flag
          // 0x100 and uses the 3D vertex, whose z is 0 because the depth is already in the matrix.
          // Flags and vertex type have to change together.
          const bool b2D = c->fDepth == 1.0f;
          pContext->SetRenderFlags(h->uFlags | (b2D ? 0x10u : 0x110u));
          float w = c->afSize[0], hgt = c->afSize[1];
          if (c->bScaleSize) {
            w = ScaleX(w);
            hgt = ScaleY(hgt);
          }
          w *= c->afScale[0];
          hgt *= c->afScale[1];
          float x0, y0;
          // Bit 4 centres the quad across, and bit 1 then puts its bottom edge on the position
          // instead of its middle. Without bit 4, bit 2 selects the right edge and bit 1 the
          // bottom edge. For a 100 by 40 sprite, anchor 5 gives x0 = -50 and y0 = -40; anchor 0
          // gives 0 and 0.
          if (c->uAnchor & 4) {
            x0 = -0.5f * w;
            y0 = (c->uAnchor & 1) ? -hgt : -0.5f * hgt;
          } else {
            x0 = (c->uAnchor & 2) ? -w : 0.0f;
            y0 = (c->uAnchor & 1) ? -hgt : 0.0f;
          }
          int32_t u = c->anRect[0], vv = c->anRect[1], tw = c->anRect[2], th = c->anRect[3];
          // Asks the context, not the command, for the flags in force. The quad grows by 2 units
          // and the texture rectangle by 2 texels on each side, so an unscaled sprite keeps one
          // texel per pixel.
          if (pContext->GetRenderFlags() & 0x20000u) {
            x0 -= 2.0f;
            y0 -= 2.0f;
            w += 4.0f;
            hgt += 4.0f;
            u -= 2;
            vv -= 2;
            tw += 4;
            th += 4;
          }
          // Direct3D 9 has pixel centres at whole coordinates, so the half pixel lines texels up
          // with pixels. A sprite 10 wide with x0 = 0 runs from -0.5 to 9.5.
          const float L = x0 - 0.5f, T = y0 - 0.5f, R = x0 + w - 0.5f, B = y0 + hgt - 0.5f;
          // Two triangles share the diagonal from top left to bottom right. The four arrays list
          // the corners in the same order and must be changed together.
          const float cx[6] = {L, L, R, L, R, R};
          const float cy[6] = {T, B, B, T, B, T};
          const uint16_t cu[6] = {uint16_t(u), uint16_t(u), uint16_t(u + tw), uint16_t(u), uint16_t(u + tw),
                                  uint16_t(u + tw)};
          const uint16_t cv[6] = {uint16_t(vv), uint16_t(vv + th), uint16_t(vv + th), uint16_t(vv),
                                  uint16_t(vv + th), uint16_t(vv)};
          if (b2D) {
            auto* v = static_cast<SpriteVertex2D*>(
                pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, sizeof(SpriteVertex2D), 6));
            if (v)
              for (int i = 0; i < 6; ++i) v[i] = {cx[i], cy[i], h->uColour, cu[i], cv[i]};
          } else {
            auto* v = static_cast<SpriteVertex3D*>(
                pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, sizeof(SpriteVertex3D), 6));
            if (v)
              for (int i = 0; i < 6; ++i) v[i] = {cx[i], cy[i], 0.0f, h->uColour, cu[i], cv[i]};
          }
          break;
        }
        case kHudCmdText: {
          const auto* c = reinterpret_cast<const HudTextCommand*>(h);
          const uint8_t* base = reinterpret_cast<const uint8_t*>(c);
          D3DXMATRIX move, m;
          D3DXMatrixTranslation(&move, std::floor(c->afPosition[0] + 0.5f), std::floor(c->afPosition[1] + 0.5f),
                                0.0f);
          if (c->bScaleWithScreen) {
            D3DXMATRIX scale;
            D3DXMatrixScaling(&scale, ScaleX(1.0f), ScaleY(1.0f), 1.0f);
            // Scaling comes first, so the glyphs grow about the text's origin while the position,
            // already in pixels, stays unscaled.
            D3DXMatrixMultiply(&move, &scale, &move);
          }
          D3DXMatrixMultiply(&m, &move, &proj);
          COrv7HudTextCharaConv conv;
          // At most 8 parameters reach the converter, though the recorded table can hold more.
          const uint32_t uParams = c->uParamCount < 8 ? c->uParamCount : 8;
          for (uint32_t i = 0; i < uParams; ++i) {
            uint32_t entry[2];
            std::memcpy(entry, base + sizeof(HudTextCommand) + 8ull * i, 8);
            // Entry offsets count from the command's start. Empty parameters are left unset.
            if (entry[1] != 0)
              conv.SetParam(static_cast<int32_t>(i), reinterpret_cast<const char16_t*>(base + entry[0]), entry[1]);
          }
          char acLanguage[3];
          GetLanguage(acLanguage);
          // Changes the language for this one text. With this bit set the flags exceed 0x80000, so
          // such a text does not use a lookup slot and cannot leave its language's result for
          // others.
          if (h->uFlags & 0x100000u) GetSaveRecord().GetSetting().GetCaptionLanguage(acLanguage);
          const uint32_t uTextFlags = (h->uFlags & ~0x10u) | 0x10u;
          int32_t nSlot = -1;
          if (h->uFlags >= 0x10000u && h->uFlags <= 0x80000u) {
            // 0x10000 gives slot 1 and 0x30000 slot 3; 0x80000 would give 8, past the end of the
            // array, so it is folded to slot 0.
            nSlot = static_cast<int32_t>((h->uFlags >> 16) & 0xF);
            if (nSlot == 8) nSlot = 0;
          }
          const COrv7TextData* pStyle;
          const char16_t* pszFound;
          const char* pszLabel;
          // The first text to use a slot decides it for the rest of this call: later ones take its
          // text, style and label without looking up their own id.
          if (nSlot >= 0 && aSlots[nSlot].bFilled) {
            pStyle = aSlots[nSlot].pStyle;
            pszFound = aSlots[nSlot].pszText;
            pszLabel = aSlots[nSlot].pszLabel;
          } else {
            pStyle = FindText(c->uTextId, acLanguage, &pszFound, &pszLabel);
            // A failed lookup fills the slot as well, so it is not repeated.
            if (nSlot >= 0) aSlots[nSlot] = {true, pStyle, pszFound, pszLabel};
          }
          // A literal replaces the found text but keeps the style found by id. An empty literal
          // has length 0 and falls back to the found text.
          const char16_t* psz =
              c->uLiteralLength > 0 ? reinterpret_cast<const char16_t*>(base + c->uLiteralOffset) : pszFound;
          if (!psz) break;
          COrv7Text text(pStyle, &conv, acLanguage);
          PrepareText(&text, pszLabel);
          text.SetTransform(AsFloats(m));
          text.SetColour(h->uColour);
          text.SetFlags(uTextFlags);
          // A negative value means the reveal is not set at all.
          if (c->fReveal >= 0.0f) text.SetReveal(c->fReveal);
          text.Draw(pContext, psz);
          break;
        }
        default: break;
      }
    }
  }
  // Credits carry no target or layer, so each call draws them on top of its commands, whichever
  // target it was made for.
  if (m_nCreditFirst >= 0) DrawCredits(pContext, pfProj);
}
