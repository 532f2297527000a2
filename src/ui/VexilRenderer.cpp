/*
 * Turns a movie's display-list callbacks into vertex batches on the UI draw context, and maps
 * interface sound indexes to cues. The setters only record matrix, colours, fill, blend and mask
 * in one static state shared by the renderers; DrawTriangles and DrawTextField then draw with
 * whatever was set last. SetFill starts each fill afresh and, for a named button, lets
 * ApplyOverrides replace its colour or texture or hide it. Without a context the draw calls put
 * nothing out.
 */
#include "ui/UICtrlACSelect.h"
#include "ui/VexilRenderer.h"

#include <algorithm>
#include <cstring>

#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "game/mission/ReplayManager.h"
#include "render/RenderPass.h"
#include "sound/Sound.h"
#include "ui/UICtrl.h"
#include "ui/online/UICtrlOnline.h"
#include "ui/text/Font.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UIDrawContext.h"
#include "ui/UIManager.h"
#include "ui/VexilData.h"
#include "ui/VexilMovie.h"
#include "ui/VexilTextManager.h"
#include "vexil/DisplayObjectRef.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/builtin/NameTable.h"

namespace {

// These bits lie clear of the values 1 to 5 from BlendBits, so StateWord can simply OR them: a
// masked draw in blend mode 8 gives 0x10 | 0x400 | 2 = 0x412.
constexpr uint32_t kStateBase = 0x10, kStateMaskWrite = 0x200, kStateMaskTest = 0x400, kStateOutline = 0x20000;

// 256 stands for 1.0, so 128 gives 0.5; negative values become 0 and anything above 256 becomes 1.
float Unit(int16_t v) { return std::clamp(float(v) / 256.0f, 0.0f, 1.0f); }

// The pointer is taken by reference and moved on by one vertex, so calls in a row fill a buffer
// without index arithmetic.
void Put12(uint8_t*& v, float x, float y, uint32_t uColour) {
  std::memcpy(v, &x, 4);
  std::memcpy(v + 4, &y, 4);
  std::memcpy(v + 8, &uColour, 4);
  v += 12;
}

// The texel coordinates keep only their low 16 bits, and the vertex grows to 16 bytes, which must
// match the stride passed to RequestVertices.
void Put16(uint8_t*& v, float x, float y, uint32_t uColour, int32_t s, int32_t t) {
  Put12(v, x, y, uColour);
  const uint16_t us = static_cast<uint16_t>(s), ut = static_cast<uint16_t>(t);
  std::memcpy(v, &us, 2);
  std::memcpy(v + 2, &ut, 2);
  v += 4;
}

// The quad corners in the glyph quad's order.
struct Corners {
  int32_t x0, y0, x1, y1;
};
// In each pair 0 picks x0 or y0 and 1 picks x1 or y1; the two triangles share the diagonal from
// (0,0) to (1,1).
constexpr int32_t kQuadOrder[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};

}  // namespace

COrv7VexilRenderer::SState COrv7VexilRenderer::s_state;

void COrv7VexilRenderer::SetMatrix(const float* pMatrix) {
  // A null leaves the previous matrix in force, as the other setters do with their arrays.
  if (pMatrix) std::memcpy(s_state.afMatrix, pMatrix, sizeof(s_state.afMatrix));
}

void COrv7VexilRenderer::SetColorTransform(const int16_t* pColorTransform) {
  if (pColorTransform) std::memcpy(s_state.anColorTransform, pColorTransform, sizeof(s_state.anColorTransform));
}

void COrv7VexilRenderer::SetFont(const void*, float, const int16_t* pColor) {
  if (pColor) std::memcpy(s_state.anText, pColor, sizeof(s_state.anText));
}

void COrv7VexilRenderer::PushBlendMode(uint16_t nMode) {
  // Only the outermost scope chooses the mode; inner scopes are just counted. Push 3, push 8, pop
  // still leaves 3, and the second pop returns to 0.
  if (s_state.nBlendDepth == 0) s_state.nBlendMode = nMode;
  ++s_state.nBlendDepth;
}

void COrv7VexilRenderer::PopBlendMode() {
  // A pop without a push is ignored, so the depth cannot go negative and the next push still
  // counts as the outermost.
  if (s_state.nBlendDepth <= 0) return;
  if (--s_state.nBlendDepth == 0) s_state.nBlendMode = 0;
}

uint32_t COrv7VexilRenderer::BlendBits(int32_t nMode) {
  switch (nMode) {
    case 3: return 4;
    case 8: return 2;
    case 9: return 3;
    case 10: return 5;
    default: return 1;
  }
}

uint32_t COrv7VexilRenderer::StateWord() const {
  uint32_t u = kStateBase;
  if (s_state.bMaskWrite) u |= kStateMaskWrite;
  if (s_state.bMaskTest) u |= kStateMaskTest;
  return u | BlendBits(s_state.nBlendMode);
}

uint32_t COrv7VexilRenderer::Channel(int16_t f, int16_t m, int16_t a) {
  // Each term is clamped before the sum, so a negative add term counts as 0 and cannot darken.
  // With f 256, m 128 and a 64 the sum is 0.5 + 0.25, giving 191 after truncation.
  const float v = std::min(Unit(f) * Unit(m) + Unit(a), 1.0f);
  return static_cast<uint32_t>(255.0f * v);
}

uint32_t COrv7VexilRenderer::Colour(const int16_t* c) const {
  // Entries 0 to 3 multiply red, green, blue and alpha, and 4 to 7 are added to them; the result
  // is packed with alpha in the top byte.
  const int16_t* t = s_state.anColorTransform;
  const uint32_t r = Channel(c[0], t[0], t[4]), g = Channel(c[1], t[1], t[5]), b = Channel(c[2], t[2], t[6]),
                 a = Channel(c[3], t[3], t[7]);
  return a << 24 | r << 16 | g << 8 | b;
}

// The 2x3 matrix (or a translation) extended to 4x4 and multiplied on the calling thread's
// current matrix.
void COrv7VexilRenderer::WorldMatrix(float* pOut16, float fTx, float fTy, const float* p) {
  D3DXMATRIX local, current, product;
  D3DXMatrixIdentity(&local);
  // Vectors are rows here, so the translation goes into the fourth row and the local matrix stands
  // left of the current one to be applied first. When p is given, fTx and fTy are ignored.
  if (p) {
    local.m[0][0] = p[0];
    local.m[0][1] = p[1];
    local.m[1][0] = p[2];
    local.m[1][1] = p[3];
    local.m[3][0] = p[4];
    local.m[3][1] = p[5];
  } else {
    local.m[3][0] = fTx;
    local.m[3][1] = fTy;
  }
  QxMatrixGet(&current);
  D3DXMatrixMultiply(&product, &local, &current);
  std::memcpy(pOut16, &product.m[0][0], 16 * sizeof(float));
}

void COrv7VexilRenderer::SetMatrixConstants(float fTx, float fTy, const float* pMatrix6) {
  float af[16];
  WorldMatrix(af, fTx, fTy, pMatrix6);
  m_pContext->SetVertexShaderConstants(0, af, 4);
}

// ---- fills -----------------------------------------------------------------------------------

void COrv7VexilRenderer::SetFill(const vexil::InternedName* pOwnerName, int32_t nBitmapId, const int16_t* pColor,
                                 bool) {
  // Clears what an earlier button's override left in the shared state, including its destination
  // rectangle.
  s_state.tex = SOrv7VexilTexRef{};
  const COrv7VexilData* pData = m_pOwner ? m_pOwner->GetData() : nullptr;
  if (nBitmapId >= 0 && pData) {
    const COrv7UITexture& set = pData->GetTextures();
    if (uint32_t(nBitmapId) < COrv7UITexture::kSlots && uint32_t(nBitmapId) < set.GetRectCount()) {
      SUIRect r{};
      // Preset so that a rectangle GetRect leaves unfilled ends up as texture -1, which draws as a
      // flat colour.
      r.uTextureId = 0xFFFFFFFFu;
      set.GetRect(uint32_t(nBitmapId), &r);
      s_state.tex.afRect[0] = r.x, s_state.tex.afRect[1] = r.y, s_state.tex.afRect[2] = r.w, s_state.tex.afRect[3] = r.h;
      s_state.tex.nTexture = static_cast<int32_t>(r.uTextureId);
    }
  }
  if (pColor) std::memcpy(s_state.anFill, pColor, sizeof(s_state.anFill));
  s_state.bFillVisible = 1;
  s_state.bColourOverridden = s_state.bReplayBar = s_state.bDestOverride = 0;
  // From here on every early return leaves the plain fill visible; only a name that resolves to a
  // button under the movie's root reaches the overrides.
  if (!pOwnerName || pOwnerName->Length() == 0 || !m_pPlayer) return;
  vexil::Sprite* pRoot = m_pPlayer->GetRootObject();
  if (!pRoot) return;
  const vexil::SpriteRef root{vexil::DisplayObjectRef(pRoot)};
  const vexil::ButtonRef button{root.FindChild(pOwnerName)};
  if (button.IsNull()) return;
  s_state.bFillVisible = static_cast<uint8_t>(ApplyOverrides(pOwnerName->Text()) == 1);
}

// The sources are asked in a fixed order and write to the same state, so a later one wins over an
// earlier one. Only the movie's own replacement provider, asked last, can hide the fill.
int32_t COrv7VexilRenderer::ApplyOverrides(const char* pszName) {
  if (!pszName) return 1;
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (auto* pSelect = static_cast<COrv7UICtrlACSelect*>(ui.FindCtrl(4))) {
    const uint32_t c = pSelect->GetColor(pszName);
    // 0 means no override. Otherwise red, green and blue come from the top three bytes: 0xFF800000
    // gives 255, 128, 0. The value 1 has all three at 0 and also zeroes the fill's alpha; other
    // values keep the alpha from SetFill. Dropping the texture makes the colour draw flat.
    if (c != 0) {
      s_state.anFill[0] = static_cast<int16_t>(c >> 24);
      s_state.anFill[1] = static_cast<int16_t>((c >> 16) & 0xFF);
      s_state.anFill[2] = static_cast<int16_t>((c >> 8) & 0xFF);
      if (c == 1) s_state.anFill[3] = 0;
      s_state.bColourOverridden = 1;
      s_state.tex.nTexture = -1;
    }
  }
  if (ui.FindCtrl(6)) {
    uint32_t uTexture = 0;
    float afRect[4];
    if (COrv7UICtrlGameMenu::GetMapReplacement(pszName, afRect, &uTexture)) {
      std::memcpy(s_state.tex.afRect, afRect, sizeof(afRect));
      s_state.tex.nTexture = static_cast<int32_t>(uTexture);
    }
    // Ten characters are compared, so this is a prefix test: a longer name that begins the same
    // way also matches. The filter button below is matched likewise.
    if (COrv7ReplayManager::GetInstance() && std::strncmp(pszName, "replay_bar", 10) == 0) s_state.bReplayBar = 1;
  }
  if (auto* pOnline = dynamic_cast<COrv7UICtrlOnline*>(ui.FindCtrl(7))) {
    SOrv7VexilTexRef ref;
    if (pOnline->GetTextureReference(pszName, &ref) == 1) {
      s_state.tex = ref;
      s_state.bDestOverride = 1;
    }
  }
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (pPass && pPass->IsEventEnabled(kFilterSlot) && std::strncmp(pszName, "btn_filter", 10) == 0) {
    s_state.tex.nTexture = kFilterTexture;
    s_state.tex.afRect[0] = 320.0f, s_state.tex.afRect[1] = 180.0f, s_state.tex.afRect[2] = 320.0f, s_state.tex.afRect[3] = 180.0f;
  }
  COrv7VexilTexReplace* pProvider = m_pOwner ? m_pOwner->GetTexReplace() : nullptr;
  if (!pProvider) return 1;
  SOrv7VexilTexRef ref;
  if (pProvider->GetReplacement(pszName, &ref) != 1) return 0;
  // Only the source rectangle and texture are taken over; the provider's afDest is not used.
  std::memcpy(s_state.tex.afRect, ref.afRect, sizeof(ref.afRect));
  s_state.tex.nTexture = ref.nTexture;
  return 1;
}

// ---- drawing ---------------------------------------------------------------------------------

void COrv7VexilRenderer::DrawTriangles(uint16_t nVertices, const void* pVertices, uint32_t nIndices,
                                       const uint16_t* pIndices, const float*) {
  if (!m_pContext) return;
  // Tested before the visibility flag, so the bar is drawn even when a provider's answer has
  // hidden the button's fill.
  if (s_state.bReplayBar) {
    DrawReplayBar();
    return;
  }
  if (!s_state.bFillVisible) return;
  SetMatrixConstants(0.0f, 0.0f, s_state.afMatrix);
  const uint32_t uColour = Colour(s_state.anFill);
  m_pContext->SetRenderFlags(StateWord());
  if (s_state.tex.nTexture != -1 && s_state.bDestOverride) {
    // One quad over the destination rectangle; the shape's own vertices are not used.
    m_pContext->SetTexture(static_cast<uint32_t>(s_state.tex.nTexture));
    const float* r = s_state.tex.afRect;
    const float* d = s_state.tex.afDest;
    DrawTexelQuad(m_pContext, d[0], d[1], d[0] + d[2], d[1] + d[3], int32_t(r[0]), int32_t(r[1]), int32_t(r[0] + r[2]),
                  int32_t(r[1] + r[3]), uColour);
    return;
  }
  if (!pVertices || !pIndices || nIndices == 0) return;
  // All indexes are checked before any vertices are requested, so one bad index drops the whole
  // shape rather than leaving a batch half filled.
  for (uint32_t i = 0; i < nIndices; ++i)
    if (pIndices[i] >= nVertices) return;
  // A source vertex is four floats, x, y and two texture coordinates; the copy avoids relying on
  // the buffer's alignment.
  auto vertex = [pVertices](uint16_t i, float* pOut) {
    std::memcpy(pOut, static_cast<const uint8_t*>(pVertices) + size_t(i) * 16, 16);
  };
  if (s_state.tex.nTexture == -1) {
    auto* v = static_cast<uint8_t*>(m_pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, 12, nIndices));
    if (!v) return;
    for (uint32_t i = 0; i < nIndices; ++i) {
      float p[4];
      vertex(pIndices[i], p);
      Put12(v, p[0], p[1], uColour);
    }
    return;
  }
  m_pContext->SetTexture(static_cast<uint32_t>(s_state.tex.nTexture));
  const float* r = s_state.tex.afRect;
  auto* v = static_cast<uint8_t*>(m_pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, 16, nIndices));
  if (!v) return;
  for (uint32_t i = 0; i < nIndices; ++i) {
    float p[4];
    vertex(pIndices[i], p);
    // Texture coordinates are fractions of the fill's rectangle: 0.5 across one that starts at 320
    // and is 320 wide gives texel 480.
    Put16(v, p[0], p[1], uColour, int32_t(p[2] * r[2] + r[0]), int32_t(p[3] * r[3] + r[1]));
  }
}

void COrv7VexilRenderer::DrawReplayBar() {
  const COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  const float fLength = pReplay ? pReplay->GetProgressBarLength() : 0.0f;
  // A missing manager or a length of 0 or less gives width 0, and the cap keeps the bar from
  // growing past its full width.
  const int32_t nWidth = fLength > 0.0f ? int32_t(std::min(fLength, kReplayBarFullWidth)) : 0;
  SetMatrixConstants(kReplayBarX, kReplayBarY, nullptr);
  // The base bit with the default blend value, so the bar ignores the current blend scope but
  // still obeys the masks.
  uint32_t u = 0x11;
  if (s_state.bMaskWrite) u |= kStateMaskWrite;
  if (s_state.bMaskTest) u |= kStateMaskTest;
  m_pContext->SetRenderFlags(u);
  // The bar's opacity follows only the transform's alpha multiplier, up to 100 of 255: 256 gives
  // 100, 128 gives 50.
  const uint32_t uColour = uint32_t(Unit(s_state.anColorTransform[3]) * 100.0f) << 24 | kReplayBarColour;
  Corners q{0, 0, nWidth, kReplayBarHeight};
  // The local word never holds the outline bit, so the flags are read back from the context. With
  // it set, a bar 100 wide spans -2 to 102 across and -2 to 19 down.
  if (m_pContext->GetRenderFlags() & kStateOutline) q = Corners{-2, -2, nWidth + 2, kReplayBarHeight + 2};
  auto* v = static_cast<uint8_t*>(m_pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, 12, 6));
  if (!v) return;
  // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift lines the quad's
  // edges up with pixel edges.
  for (const auto& c : kQuadOrder) Put12(v, float(c[0] ? q.x1 : q.x0) - 0.5f, float(c[1] ? q.y1 : q.y0) - 0.5f, uColour);
}

bool COrv7VexilRenderer::DrawTextField(const vexil::InternedName*, const char* pUtf8, const int16_t*) {
  if (!m_pContext) return true;
  float afMatrix[16];
  WorldMatrix(afMatrix, 0.0f, 0.0f, s_state.afMatrix);
  // Keyed by the movie, as the controllers' out-animation requests are, so that a text asked to
  // play out is the one drawn.
  COrv7VexilTextManager::GetInstance().DrawMovieText(pUtf8, m_pOwner, -1, -1, m_pContext, afMatrix, StateWord(),
                                                     Colour(s_state.anText));
  // The glyph callbacks of this renderer are empty, so the text manager call above is its only
  // text output.
  return true;
}

// ---- sounds ----------------------------------------------------------------------------------

int32_t COrv7VexilSound::CueOf(int32_t nIndex) {
  // Several indexes share a cue: 6 and 25 both give 36. Indexes 7, 23 and 26 to 31 give cue 0,
  // which is not negative, so PlaySe still plays it.
  static constexpr int16_t kCues[kCount] = {0,  1,  2,  3,  4,  5,  36, 0,  8,  9,  10, 11, 12,
                                            13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 0,  25, 36,
                                            0,  0,  0,  0,  0,  0,  139, 33, 34, 35, 37};
  return nIndex >= 0 && nIndex < kCount ? kCues[nIndex] : -1;
}

void COrv7VexilSound::PlaySe(int32_t nIndex) {
  COrv7Sound* pSound = GetSoundManager();
  const int32_t nCue = CueOf(nIndex);
  if (!pSound || nCue < 0) return;
  if (nIndex == 32) {
    // The handle-returning play, its handle dropped at once.
    COrv7SoundHandle handle;
    pSound->Play(&handle, 0, nCue, 0x7FFF);
    handle.Release();
    return;
  }
  pSound->PlayOneShot(0, nCue, 100);
}
