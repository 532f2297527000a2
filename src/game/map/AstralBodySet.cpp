/*
 * Builds the sun and moon from environment parameters and records them as textured quads for later
 * replay on the device. Draw first refreshes both bodies and passes the sun's direction to the
 * main light, then projects each direction through the view-projection matrix and records a glow
 * and a body sprite where they apply. The finished recording is queued as a callback that runs the
 * command buffer. CreateQuad supplies the shared geometry and attaches the vertex declaration to
 * both shaders, so it belongs before the first Draw. ToggleBuffer switches between two buffers, so
 * that a new recording need not overwrite the one queued before it.
 */
#include "game/map/AstralBodySet.h"

#include <cmath>
#include <cstring>

#include "core/math/ScreenSize.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapSet.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"

using VirtualGPU::DirectXCommandBuffer;

namespace {

constexpr float kDegToRad = 0.017453292f;
VirtualGPU::CVertexBuffer* g_pQuad = nullptr;
IDirect3DVertexDeclaration9* g_pQuadDeclaration = nullptr;
// Set before the work starts, so a failed attempt is not repeated: the quad or declaration then
// stays null for the rest of the run.
bool g_bQuadMade = false;

// Reinterprets the bits and does not convert the number, because the parameter block keeps packed
// colour words in float slots.
uint32_t Packed(const float* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return u;
}
IDirect3DBaseTexture9* Native(uint32_t uId) {
  IDirect3DBaseTexture9* p = nullptr;
  QxTextureGetNative(uId, &p);
  return p;
}

// Azimuth 0 at elevation 0 gives (0, 0, -1), azimuth 90 gives (1, 0, 0) and elevation 90 gives (0,
// 1, 0). The fourth component is 0 because this is a direction, not a point.
void Direction(float fAzimuthDeg, float fElevationDeg, float* pOut) {
  const float az = fAzimuthDeg * kDegToRad, el = fElevationDeg * kDegToRad;
  float x = std::sin(az) * std::cos(el), y = std::sin(el), z = -std::cos(az) * std::cos(el);
  const float l = std::sqrt(x * x + y * y + z * z);
  if (l > 0.0f) x /= l, y /= l, z /= l;
  pOut[0] = x;
  pOut[1] = y;
  pOut[2] = z;
  pOut[3] = 0.0f;
}

// v (w = 0) times the row-vector matrix.
void Project(const zylib::Matrix44& m, const float* v, float* out) {
  // Row 3 of the matrix, its translation, is not read, so moving the camera does not shift the
  // bodies; only turning it does.
  for (int c = 0; c < 4; ++c) out[c] = v[0] * m.At(0, c) + v[1] * m.At(1, c) + v[2] * m.At(2, c);
}

// The lowest byte goes to out[0]: 0x0080FF gives 1.0, about 0.502 and 0. Bits 24 to 31 are ignored
// and alpha is fixed at 1.
void Colour(uint32_t u, float* out) {
  for (int n = 0; n < 3; ++n) out[n] = static_cast<float>((u >> (8 * n)) & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

// Runs when the queued draw work is processed, after Draw has returned. A buffer whose state is
// not 2 is left out, so that frame simply has no sprites.
void ReplayCallback(IDirect3DDevice9* pDevice, void* pUser) {
  auto* p = static_cast<VirtualGPU::CD3DCommandBuffer*>(pUser);
  if (pDevice && p && p->m_nState == 2 && p->m_pBuffer) p->m_pBuffer->Execute(pDevice);
}

}  // namespace

void AstralBodySet::CreateQuad() {
  if (g_bQuadMade) return;
  g_bQuadMade = true;
  // Top left, bottom left, top right, bottom right: the order a two-triangle strip needs. Two
  // floats per corner make the 8-byte stride that Draw passes to SetStreamSource.
  static const float kCorners[8] = {-1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, -1.0f};
  g_pQuad = VirtualGPU::CreateVertexBuffer(sizeof(kCorners), 0);
  if (g_pQuad) {
    if (void* p = g_pQuad->Lock(0, 0, sizeof(kCorners))) {
      std::memcpy(p, kCorners, sizeof(kCorners));
      g_pQuad->Unlock();
    }
  }
  if (IDirect3DDevice9* pDevice = QxSystemGetDevice()) {
    const D3DVERTEXELEMENT9 aElements[] = {{0, 0, 1, 0, 0, 0}, D3DDECL_END()};  // two floats, position
    if (pDevice->CreateVertexDeclaration(aElements, &g_pQuadDeclaration) != D3D_OK) g_pQuadDeclaration = nullptr;
    if (g_pQuadDeclaration) {
      QxShaderSetVertexDeclaration(kBodyShader, g_pQuadDeclaration);
      QxShaderSetVertexDeclaration(kGlowShader, g_pQuadDeclaration);
    }
  }
}

VirtualGPU::CVertexBuffer* AstralBodySet::GetQuad() { return g_pQuad; }

AstralBodySet::AstralBodySet() {
  for (auto*& p : m_apCommands) VirtualGPU::CreateCommandBuffer(4096, &p, "AstralBody");
}

AstralBodySet::~AstralBodySet() {
  bool bAny = false;
  for (auto* p : m_apCommands) bAny = bAny || p;
  // A recorded buffer may still be queued for replay.
  if (bAny) QxDrawWaitIdle();
  for (auto*& p : m_apCommands) {
    VirtualGPU::DestroyCommandBuffer(p);
    p = nullptr;
  }
}

void AstralBodySet::Draw(void* pTarget) {
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  Draw(pTarget, cams, cams.m_nViewIndex);
}

void AstralBodySet::Draw(void* /*pTarget*/, const COrv7CameraSet& cams, int32_t /*nView*/) {
  m_uGlows = m_uBodies = 0;
  // Without a map set the bodies keep their previous values, or their defaults, and the light is
  // not touched.
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) {
    const float* e = pSet->GetParameterBlock(2, 1);
    SAstralBody& sun = m_aBody[0];
    sun.uColour = Packed(e + 132);
    sun.fSize = e[185];
    sun.fGlowSize = e[133];
    sun.uGlowColour = Packed(e + 134);
    sun.fValue = e[135];
    Direction(e[183], e[184], sun.afDirection);
    COrv7Light::SetDirection(0, sun.afDirection);
    COrv7Light::SetSunAngles(e[183], e[184]);
    // The glow fields are not written for the moon, so with the default glow colour of 0 it gets
    // no glow sprite.
    SAstralBody& moon = m_aBody[1];
    moon.fSize = e[188];
    moon.uColour = Packed(e + 189);
    Direction(e[186], e[187], moon.afDirection);
  }
  VirtualGPU::CD3DCommandBuffer* pCommands = m_apCommands[m_nCurrentBuffer & 1];
  DirectXCommandBuffer* b = pCommands ? pCommands->m_pBuffer : nullptr;
  // The bodies and the main light are already up to date here; a missing buffer costs only the
  // sprites.
  if (!b) return;
  VirtualGPU::CCommandBufferRecorder recorder;
  recorder.Begin(pCommands, -1);
  b->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  b->SetRenderState(D3DRS_ALPHAFUNC, 5);  // greater
  // With the "greater" test and reference 0, pixels with alpha 0 are dropped and write neither
  // colour nor depth.
  b->SetRenderState(D3DRS_ALPHAREF, 0);
  b->SetRenderState(D3DRS_ZENABLE, 1);
  b->SetRenderState(D3DRS_ZFUNC, 7);  // greater-or-equal
  b->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  b->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // The sprite is added in proportion to one minus the target's alpha: a target alpha of 1 hides
  // it, 0 shows it in full.
  b->SetRenderState(D3DRS_SRCBLEND, 8);   // inverse destination alpha
  b->SetRenderState(D3DRS_DESTBLEND, 2);  // one
  b->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  // Zero times source plus one times destination leaves the target's alpha as it was, so the glow
  // does not change how the body drawn after it blends.
  b->SetRenderState(D3DRS_SRCBLENDALPHA, 1);   // zero
  b->SetRenderState(D3DRS_DESTBLENDALPHA, 2);  // one
  b->SetSamplerState(0, D3DSAMP_MINFILTER, 2);
  b->SetSamplerState(0, D3DSAMP_MAGFILTER, 2);
  b->SetSamplerState(0, D3DSAMP_ADDRESSW, 3);
  b->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
  IDirect3DVertexBuffer9* pQuad = g_pQuad ? static_cast<VirtualGPU::CVertexBufferX360*>(g_pQuad)->GetD3D() : nullptr;
  const zylib::Matrix44& vp = cams.m_pViewProjection ? *cams.m_pViewProjection : cams.m_mtxViewProjection;
  const float fScreenHeight = zylib::GetScreenHeight();
  static constexpr uint32_t kTextures[2] = {kSunTexture, kMoonTexture};
  for (int32_t i = 0; i < 2; ++i) {
    const SAstralBody& body = m_aBody[i];
    float clip[4];
    Project(vp, body.afDirection, clip);
    // Written as a negated comparison so that a NaN is skipped too; it also keeps the divisions
    // below away from zero.
    if (!(clip[3] > 0.0f)) continue;  // behind the camera
    // Size becomes a clip-space scale relative to the screen height: size 10.5 at height 720 gives
    // about 0.0292 times the projection scale.
    const float fScale =
        fScreenHeight > 0.0f ? body.fSize * cams.m_fProjectionScale * 2.0f / fScreenHeight : 0.0f;
    // Holds the centre after the perspective divide, then the body scale and the glow scale. Sizes
    // 10.5 and 50 make the glow about 4.76 times as large as the body; a body size of 0 makes both
    // scales 0.
    const float pos[4] = {clip[0] / clip[3], clip[1] / clip[3], fScale, fScale * (body.fSize > 0.0f ? body.fGlowSize / body.fSize : 0.0f)};
    auto sprite = [&](uint32_t uShader) {
      b->SetVertexShader(QxShaderGetVertexShader(uShader));
      b->SetPixelShader(QxShaderGetPixelShader(uShader));
      b->SetVertexDeclaration(QxShaderGetVertexDeclaration(uShader));
      b->SetStreamSource(0, pQuad, 0, 8);
      b->SetVertexShaderConstantF(0, pos, 1);
    };
    // Black means "no sprite"; the top byte does not count.
    if ((body.uGlowColour & 0xFFFFFF) != 0) {
      sprite(kGlowShader);
      b->SetTexture(0, Native(0x0401011F));
      b->SetTexture(10, Native(0x0401012B));
      float c[4];
      Colour(body.uGlowColour, c);
      b->SetPixelShaderConstantF(0, c, 1);
      b->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      ++m_uGlows;
    }
    if ((body.uColour & 0xFFFFFF) != 0 && body.fSize > 0.0f) {
      // Turn the sprite's up axis toward the zenith as seen from the body.
      float zen[4] = {-body.afDirection[0], 1.0f - body.afDirection[1], -body.afDirection[2], 0.0f};
      // The vector from the body to the zenith vanishes when the body stands exactly there, so a
      // fixed direction takes its place.
      if (zen[0] == 0.0f && zen[1] == 0.0f && zen[2] == 0.0f) {
        zen[0] = 0.70710677f;
        zen[1] = 0.70710677f;
      }
      float s[4];
      Project(vp, zen, s);
      const float l = std::sqrt(s[0] * s[0] + s[1] * s[1]);
      // Cosine and sine of the on-screen turn. A zenith straight up on the screen gives (1, 0), no
      // turn, which is also the fallback when the projected vector has no length.
      const float rot[4] = {l > 0.0f ? s[1] / l : 1.0f, l > 0.0f ? s[0] / l : 0.0f, 0.0f, 0.0f};
      sprite(kBodyShader);
      b->SetVertexShaderConstantF(1, rot, 1);
      b->SetTexture(0, Native(kTextures[i]));
      float c[4];
      Colour(body.uColour, c);
      b->SetPixelShaderConstantF(0, c, 1);
      b->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      ++m_uBodies;
    }
  }
  b->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  b->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  recorder.End();
  // The callback gets the raw command buffer pointer, so the buffer must live until the queue has
  // run; the destructor waits for idle for that reason.
  QxDrawPushCallbackOpaque(&ReplayCallback, pCommands);
}
