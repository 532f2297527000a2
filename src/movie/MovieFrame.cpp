/*
 * Holds one movie's pictures in two sets of Y, U and V textures and draws them as a quad into the
 * render texture. CreateTextures makes both sets, Upload fills the current one from the player and
 * flips on success, Draw records the other one into the draw list, and Present submits that list.
 * m_nCurrentBuffer ties writing and drawing together: a failed upload leaves it alone, so the last
 * good picture stays in use.
 */
#include "movie/MovieFrame.h"

#include "d3d9/d3d9.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "moviekit/moviekit.h"

namespace {
// The early return also keeps 0 out of the division. With alignment 256, 640 gives (640 + 255) /
// 256 = 3, so 768.
uint32_t RoundUp(uint32_t v, int32_t nAlign) {
  if (nAlign <= 1) return v;
  const uint32_t a = static_cast<uint32_t>(nAlign);
  return (v + a - 1) / a * a;
}

struct SQuadVertex {
  float x, y;
  int16_t u, v;
};
static_assert(sizeof(SQuadVertex) == 12, "movie quad vertex is 12 bytes");

void DrawListCallback(IDirect3DDevice9*, void*) {}
}  // namespace

COrv7MovieFrame::COrv7MovieFrame() : m_drawList("MovieFrame", 0x10000) {}

COrv7MovieFrame::~COrv7MovieFrame() { m_drawList.Release(); }

void COrv7MovieFrame::CreateVertexDeclaration() {
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  if (!pDevice) return;
  // Two floats of position at 0, two shorts of texture coordinates at 8.
  constexpr BYTE kFloat2 = 1, kShort2 = 6, kPosition = 0, kTexCoord = 5;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, kFloat2, 0, kPosition, 0}, {0, 8, kShort2, 0, kTexCoord, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* pDecl = nullptr;
  if (FAILED(pDevice->CreateVertexDeclaration(elements, &pDecl)) || !pDecl) return;
  QxShaderSetVertexDeclaration(kVertexDeclaration, pDecl);
  pDecl->Release();
}

// A failed plane does not end the loop; the caller gets false and must call ReleaseTextures, as
// Load does.
bool COrv7MovieFrame::CreateTextures(uint32_t w, uint32_t h, uint32_t b) {
  // The ids are fixed per base, so the previous movie's textures must go before theirs are made
  // again.
  QxTextureReleaseGroup(TextureGroup(b));
  const uint32_t uPitchAlign = static_cast<uint32_t>(GetPitchAlignment());
  bool bOk = true;
  for (uint32_t n = 0; n < 2; ++n) {
    // For 1280 x 720, base 1 and n 0, Y is texture 60 with pitch 1280, while U 69 and V 78 are 640
    // x 360 with pitch 768.
    m_aPlanes[kY0 + n] = {TextureY(b, n), RoundUp(w, static_cast<int32_t>(uPitchAlign)), w, h};
    m_aPlanes[kU0 + n] = {TextureU(b, n), RoundUp(w / 2, static_cast<int32_t>(uPitchAlign)), w / 2, h / 2};
    m_aPlanes[kV0 + n] = {TextureV(b, n), RoundUp(w / 2, static_cast<int32_t>(uPitchAlign)), w / 2, h / 2};
    for (uint32_t k : {kY0 + n, kU0 + n, kV0 + n}) {
      const SMoviePlane& p = m_aPlanes[k];
      if (QxTextureCreateFromData(nullptr, p.uTexture, p.uWidth, p.uHeight, kTextureFormat, 1, TextureGroup(b)) != 1)
        bOk = false;
    }
  }
  // Set on failure too, so that ReleaseTextures finds the group of the planes that were made.
  m_uBase = b;
  m_nCurrentBuffer = 0;
  m_nReady = bOk ? 1 : 0;
  return bOk;
}

void COrv7MovieFrame::ReleaseTextures() {
  m_nReady = 0;
  QxTextureReleaseGroup(TextureGroup(m_uBase));
  for (SMoviePlane& p : m_aPlanes) p = SMoviePlane();
}

bool COrv7MovieFrame::Upload(moviekit::Player* pPlayer, bool bPausedByRequest) {
  const uint32_t n = static_cast<uint32_t>(m_nCurrentBuffer) & 1u;
  const uint32_t auPlane[3] = {kY0 + n, kU0 + n, kV0 + n};
  void* apBits[3] = {};
  uint32_t auPitch[3] = {};
  bool abLocked[3] = {};
  bool bLocked = true;
  for (int i = 0; i < 3; ++i) {
    uint32_t uSize = 0;
    const uint32_t uId = m_aPlanes[auPlane[i]].uTexture;
    abLocked[i] = uId != 0 && QxTextureLock(uId, 0, 0, &apBits[i], &auPitch[i], &uSize) == 1 && apBits[i];
    // A plane whose lock reports less than its width is not written.
    if (!abLocked[i] || auPitch[i] < m_aPlanes[auPlane[i]].uWidth) bLocked = false;
  }
  bool bCopied = false;
  moviekit::FrameInfo frame;
  if (pPlayer && moviekit::GetFrame(pPlayer, &frame)) {
    // A frame that fails a test here is still released below, uncopied; the size test keeps a
    // frame of another size out of the locked planes.
    if (bLocked && moviekit::IsFrameOnTime(pPlayer, frame) && !bPausedByRequest &&
        frame.uWidth == m_aPlanes[kY0].uWidth && frame.uHeight == m_aPlanes[kY0].uHeight) {
      moviekit::Planes planes;
      planes.pY = static_cast<uint8_t*>(apBits[0]);
      planes.uPitchY = auPitch[0];
      planes.pU = static_cast<uint8_t*>(apBits[1]);
      planes.uPitchU = auPitch[1];
      planes.pV = static_cast<uint8_t*>(apBits[2]);
      planes.uPitchV = auPitch[2];
      bCopied = moviekit::CopyFrame(pPlayer, frame, planes);
    }
    moviekit::ReleaseFrame(pPlayer, frame);
  }
  for (int i = 0; i < 3; ++i)
    if (abLocked[i]) QxTextureUnlock(m_aPlanes[auPlane[i]].uTexture, 0, 0);
  // With current buffer 0 the copy goes to set 0, the flip makes it 1, and GetDrawBuffer then
  // gives 0.
  if (bCopied) {
    m_nCurrentBuffer ^= 1;
    ++m_nUploads;
  }
  return bCopied;
}

void COrv7MovieFrame::Draw(int32_t, float fWidth, float fHeight, int32_t) {
  const uint32_t d = GetDrawBuffer();
  DrawList2D& list = m_drawList;
  list.BeginDraw(static_cast<int32_t>(m_uRenderTexture));
  // Pixel space of 1280 x 720 to clip space, as four column registers.
  const float m[16] = {2.0f / kLayoutWidth, 0, 0, 0, 0, -2.0f / kLayoutHeight, 0, 0, 0, 0, 1, 0, -1.0f, 1.0f, 0, 1};
  list.SetProjection(m);
  list.SetViewport(0, 0, kLayoutWidth, kLayoutHeight, 0.0f, 1.0f);
  list.SetShader(static_cast<int32_t>(kVertexDeclaration));
  list.m_uTexture = m_aPlanes[kY0 + d].uTexture;
  for (int i = 0; i < 2; ++i) {
    m_apStage[i] = nullptr;
    const uint32_t uId = m_aPlanes[(i == 0 ? kU0 : kV0) + d].uTexture;
    if (uId) QxTextureGetNative(uId, &m_apStage[i]);
  }
  m_nLastDrawnBuffer = static_cast<int32_t>(d);
  if (void* p = list.BeginVertices(4 /* triangle list */, 6, sizeof(SQuadVertex))) {
    const float e = (list.m_uFlags & DrawList2D::kFlagWideQuad) ? 2.0f : 0.0f;
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad moves half a pixel to line
    // texels up with pixels. With the wide flag x runs from -2.5 to 1281.5.
    const float x0 = -0.5f - e, y0 = -0.5f - e;
    const float x1 = kLayoutWidth - 0.5f + e, y1 = kLayoutHeight - 0.5f + e;
    // Short coordinates are not normalised here: a 1280 x 720 display size is stored as 1280 and
    // 720, and each must fit in 16 signed bits.
    const int16_t u1 = static_cast<int16_t>(fWidth), v1 = static_cast<int16_t>(fHeight);
    const SQuadVertex quad[6] = {{x0, y0, 0, 0}, {x0, y1, 0, v1}, {x1, y1, u1, v1},
                                 {x0, y0, 0, 0}, {x1, y1, u1, v1}, {x1, y0, u1, 0}};
    SQuadVertex* pOut = static_cast<SQuadVertex*>(p);
    for (int i = 0; i < 6; ++i) pOut[i] = quad[i];
    list.EndVertices();
  }
  list.EndDraw();
}

void COrv7MovieFrame::Present() {
  const bool bTarget = QxSystemBeginRenderTexture(m_uRenderTexture) != 0;
  QxDrawBeginScene();
  QxDrawPushCallbackOpaque(&DrawListCallback, m_drawList.GetCommandBuffer(m_drawList.m_uBuffer));
  m_drawList.Submit();
  QxDrawEndScene();
  if (bTarget) QxSystemEndRenderTexture();
}
