/*
 * Draws full-screen effects in two halves that meet in per-parity records. On the window thread, a
 * render pass slot calls an owner's On... method, which fills the record of the current frame
 * parity and queues a static draw function with a pointer to it. On the render thread, that
 * function uploads the record as shader constants, binds textures and state presets, and draws the
 * shared quad. Later slots reuse what earlier ones stored: the blur reads the velocity record, and
 * the last outline step reads the values of the steps before it. CreatePostEffect makes the quad,
 * so it has to run before these draws do.
 */
#include "render/PostEffects.h"

#include <cstring>

#include "core/FrameParity.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"
#include "render/CameraSet.h"
#include "render/PostProcessChain.h"
#include "render/RenderPass.h"

namespace {

// Both callbacks are null until SetPostEffectWorld runs, so readers test the pointer before
// calling it.
SPostEffectWorld g_world;

COrv7MotionBlur* g_pMotionBlur = nullptr;
COrv7PostEffect* g_pPostEffect = nullptr;
COrv7MSAAReflection* g_pReflection = nullptr;
COrv7ReductionBuffer* g_pReduction = nullptr;
COrv7SandFilter* g_pSand = nullptr;

VirtualGPU::CVertexBuffer* g_pQuad = nullptr;
VirtualGPU::CDeclaration* g_pQuadDecl = nullptr;
// The per-parity quad colour.
float g_aafQuadColour[2][4] = {};

// Must match the slots CreateReductionBuffer installs; one left out here would not be switched
// with the rest of the chain.
constexpr uint32_t kOutlineSlots[5] = {41, 47, 48, 49, 51};

// Loads the counter anew on each call. Some events call it more than once, so they rely on the
// parity staying put while they run.
int32_t Parity() { return g_nFrameParity.load() & 1; }

void MakeQuad() {
  if (g_pQuad) return;
  // Four corners of x, y, u, v in strip order: top left, bottom left, top right, bottom right. V
  // runs downwards, so y = 1 pairs with v = 0. Each corner takes 16 bytes, the stride
  // DrawFullScreenQuad passes.
  const float kCorners[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};
  g_pQuad = VirtualGPU::CreateVertexBufferFromData(kCorners, sizeof(kCorners));
  const int32_t kDesc[] = {0, 0, 0, 1, 8, 0, 0, 0, 0, 1, 8, 0, -1, 0, 0, 0, 0, 0};
  g_pQuadDecl = VirtualGPU::CreateVertexDeclaration(kDesc);
}

COrv7RenderPass* Pass() { return COrv7RenderPass::GetInstance(); }

// Row-vector product a x b.
zylib::Matrix44 Mul(const zylib::Matrix44& a, const zylib::Matrix44& b) {
  zylib::Matrix44 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m.At(r, c) = a.At(r, 0) * b.At(0, c) + a.At(r, 1) * b.At(1, c) + a.At(r, 2) * b.At(2, c) + a.At(r, 3) * b.At(3, c);
  return m;
}

// The count is in floats, not registers: 4 fill one register, and 16 fill four in a row starting
// at uRegister.
void Constants4(bool bVertex, uint32_t uRegister, const float* p, int32_t nFloats) {
  if (bVertex) VirtualGPU::SetVertexShaderConstants(uRegister, nFloats, p);
  else VirtualGPU::SetPixelShaderConstants(uRegister, nFloats, p);
}

// Writes zeros first, so a missing surface, a missing target or an empty size gives no offset
// instead of a division by zero. A target 1280 wide gives 0.5 / 1280 = 0.00039.
void HalfTexel(int32_t nTarget, float* pOut4) {
  pOut4[0] = pOut4[1] = pOut4[2] = pOut4[3] = 0.0f;
  const COrv7GameSurface* p = COrv7GameSurface::GetInstance();
  const GameSurfaceTarget* t = p ? p->GetTarget(nTarget) : nullptr;
  if (t && t->fWidth > 0.0f && t->fHeight > 0.0f) {
    pOut4[0] = 0.5f / t->fWidth;
    pOut4[1] = 0.5f / t->fHeight;
  }
}

// --- render-thread draws ---

// The table's shader applied; a shader without its programs is named once in the log and its
// pass is not drawn, so no pass draws with the shaders of the one before.
bool UseShader(uint32_t nIndex) {
  if (VirtualGPU::HasShader(nIndex)) {
    VirtualGPU::SetShader(nIndex);
    return true;
  }
  postfx::LogMissingShader(VirtualGPU::GetShaderId(nIndex));
  return false;
}

// A GPU event on the render thread's device (the names are ASCII).
void BeginGpuEvent(const char* pszName) {
  // The buffer starts as zeros and the loop copies at most 31 characters, so the name stays
  // terminated and a longer one is cut.
  char16_t w[32] = {};
  for (size_t i = 0; i + 1 < 32 && pszName[i]; ++i) w[i] = static_cast<char16_t>(pszName[i]);
  D3DPERF_BeginEvent(0, w);
}
void EndGpuEvent() { D3DPERF_EndEvent(); }

void VelocityVector(IDirect3DDevice9*, void* pUser) {
  const auto* r = static_cast<const COrv7MotionBlur::SRecord*>(pUser);
  BeginGpuEvent("VelocityVector");
  // A missing shader skips just the quad. Textures, constants and the state preset are still
  // applied and the GPU event is still closed, so begin and end stay paired.
  const bool bDraw = UseShader(11);
  VirtualGPU::SetTexture(9, 21);
  Constants4(true, 33, r->afTarget, 4);
  // Passing the first element with a count of 16 relies on the matrix's four rows lying next to
  // each other in memory.
  Constants4(true, 96, &r->mtxCurrent.row[0].x, 16);
  Constants4(false, 32, r->afBlend, 4);
  Constants4(false, 34, &r->mtxInverse.row[0].x, 16);
  Constants4(false, 38, &r->mtxPrevious.row[0].x, 16);
  const float c42[4] = {r->fReflection, 0.0f, 0.0f, 0.0f};
  Constants4(false, 42, c42, 4);
  VirtualGPU::ApplyStatePreset(42);
  if (bDraw) postfx::DrawFullScreenQuad(r->nQuad);
  EndGpuEvent();
}

void MotionBlur(IDirect3DDevice9*, void* pUser) {
  const auto* r = static_cast<const COrv7MotionBlur::SRecord*>(pUser);
  BeginGpuEvent("MotionBlur");
  VirtualGPU::SetTexture(0, 52);
  VirtualGPU::SetTexture(7, 30);
  const bool bDraw = UseShader(7);
  // The range, the matrix and the parameters were stored by OnVelocity; nothing is filled in for
  // this pass itself.
  Constants4(true, 33, r->afRange, 4);
  Constants4(true, 96, &r->mtxCurrent.row[0].x, 16);
  const float c37[4] = {r->afParam[5], r->afParam[6], postfx::DepthOfDistance(20.0f), 0.0f};
  const float c38[4] = {r->afTunable[0], r->afTunable[1], 0.0f, 0.0f};
  Constants4(false, 37, c37, 4);
  Constants4(false, 38, c38, 4);
  VirtualGPU::ApplyStatePreset(53);
  if (bDraw) postfx::DrawFullScreenQuad(r->nQuad);
  EndGpuEvent();
}

void MSAAReflection(IDirect3DDevice9*, void* pUser) {
  BeginGpuEvent("MSAA Reflection");
  VirtualGPU::SetTexture(0, 20);
  VirtualGPU::SetTexture(2, 21);
  const bool bDraw = UseShader(12);
  VirtualGPU::ApplyStatePreset(13);
  // The user pointer is not an address here: OnRender packs the parity number into it, and the
  // casts take it back out.
  if (bDraw) postfx::DrawFullScreenQuad(static_cast<int32_t>(reinterpret_cast<intptr_t>(pUser)));
  VirtualGPU::ApplyStatePreset(14);
  EndGpuEvent();
}

void PrepareReductionBuffer(IDirect3DDevice9*, void* pUser) {
  const auto* r = static_cast<const COrv7ReductionBuffer::SRecord*>(pUser);
  BeginGpuEvent("PrepareReductionBuffer");
  const bool bDraw = UseShader(0);
  VirtualGPU::SetTexture(2, 21);
  Constants4(true, 0, r->afHalfTexel[0], 4);
  VirtualGPU::ApplyStatePreset(15);
  if (bDraw) postfx::DrawFullScreenQuad(r->nQuad);
  VirtualGPU::ApplyStatePreset(16);
  EndGpuEvent();
}

void SobelFilter(IDirect3DDevice9*, void* pUser) {
  const auto* r = static_cast<const COrv7ReductionBuffer::SRecord*>(pUser);
  BeginGpuEvent("SobelFilter");
  VirtualGPU::SetTexture(0, 23);
  VirtualGPU::SetTexture(4, 24);
  const bool bDraw = UseShader(1);
  Constants4(true, 40, r->afTexel, 4);
  // Fills registers 32 to 35 with the Sobel weights -1, -2, -1 and 1, 2, 1, given twice. The
  // threshold is element 14, which lands in the z component of register 35.
  const float c32[16] = {-1, -2, -1, 1, 2, 1, 0, 0, -1, -2, -1, 1, 2, 1, r->fThreshold, 0};
  Constants4(false, 32, c32, 16);
  Constants4(true, 0, r->afHalfTexel[1], 4);
  VirtualGPU::ApplyStatePreset(45);
  if (bDraw) postfx::DrawFullScreenQuad(r->nQuad);
  VirtualGPU::ApplyStatePreset(46);
  EndGpuEvent();
}

void ApplyPreset47(IDirect3DDevice9*, void*) { VirtualGPU::ApplyStatePreset(47); }

void PrepareSecondEffect(IDirect3DDevice9*, void* pUser) {
  const auto* r = static_cast<const COrv7ReductionBuffer::SRecord*>(pUser);
  // Set once for all three draws below. Register 0 held the offsets of targets 6 and 7 in the two
  // earlier outline passes, so it has to be replaced by target 3's here.
  Constants4(true, 0, r->afHalfTexel[2], 4);
  BeginGpuEvent("PrepareSecondEffect");
  VirtualGPU::SetTexture(0, 23);
  // Each of the three steps tests its own shader, so one that is missing drops its own quad and
  // the others still draw.
  if (UseShader(4)) postfx::DrawFullScreenQuad(r->nQuad);
  EndGpuEvent();
  BeginGpuEvent("Render Sobel Result");
  VirtualGPU::SetTexture(0, 28);
  const bool bOutline = UseShader(3);
  VirtualGPU::ApplyStatePreset(48);
  if (bOutline) postfx::DrawFullScreenQuad(r->nQuad);
  EndGpuEvent();
  BeginGpuEvent("Render Background Z");
  VirtualGPU::SetTexture(2, 21);
  const bool bDepth = UseShader(5);
  VirtualGPU::ApplyStatePreset(49);
  if (bDepth) postfx::DrawFullScreenQuad(r->nQuad);
  VirtualGPU::ApplyStatePreset(50);
  EndGpuEvent();
}

void AddScene(IDirect3DDevice9* pDevice, void*) {
  VirtualGPU::ApplyStatePreset(52);
  AddRenderTexture20(pDevice);
}

void SandFilter(IDirect3DDevice9*, void* pUser) {
  const auto* r = static_cast<const COrv7SandFilter::SRecord*>(pUser);
  BeginGpuEvent("SandFilter");
  VirtualGPU::SetTexture(2, 21);
  VirtualGPU::SetTexture(8, 27);
  const bool bDraw = UseShader(6);
  // Just the first two of the nine sand parameters reach the shader, 5000 and 9800 by default.
  const float c40[4] = {r->afParam[0], r->afParam[1], 0.0f, 0.0f};
  Constants4(true, 40, c40, 4);
  VirtualGPU::ApplyStatePreset(38);
  if (bDraw) postfx::DrawFullScreenQuad(r->nQuad);
  EndGpuEvent();
}

}  // namespace

void SetPostEffectWorld(const SPostEffectWorld& world) { g_world = world; }

namespace postfx {

// The result falls as x grows, so a nearer point has the greater depth. x is a divisor and must
// not be 0.
float DepthOfDistance(float x) {
  constexpr float N = 0.1f, F = 24000.0f;
  const float c = N / (F - N);
  return F * c / x + c;
}

void DrawFullScreenQuad(int32_t nParity) {
  // The colour is zero until COrv7PostEffect::OnFrame has run for this parity and set it to ones.
  Constants4(true, 32, g_aafQuadColour[nParity & 1], 4);
  VirtualGPU::SetVertexDeclaration(g_pQuadDecl);
  VirtualGPU::SetStreamSource(g_pQuad, 0, 0, 16);
  VirtualGPU::DrawVertices(4, 0, 4);
}

}  // namespace postfx

// --- motion blur ---

COrv7MotionBlur* COrv7MotionBlur::GetInstance() { return g_pMotionBlur; }

// The events read the active set alone, so pending values can be changed one by one and take
// effect together here.
void COrv7MotionBlur::CommitParameters() { std::memcpy(m_afParam, m_afPending, sizeof(m_afParam)); }

// The callback writes to a local array, so a failed call cannot leave part of a point in
// m_afTarget. The active value is a float because OnVelocity multiplies by it.
void COrv7MotionBlur::UpdateTarget() {
  float p[4] = {};
  if (g_world.pfnTargetPosition && g_world.pfnTargetPosition(p)) {
    std::memcpy(m_afTarget, p, sizeof(p));
    m_fTargetActive = 1.0f;
  } else {
    for (float& f : m_afTarget) f = 0.0f;
    m_fTargetActive = 0.0f;
  }
}

void COrv7MotionBlur::OnVelocity() {
  SRecord& r = m_aRecord[Parity()];
  r.afTunable[0] = 0.03f;
  r.afTunable[1] = 0.5f;
  r.afTarget[0] = m_afTarget[0];
  r.afTarget[1] = m_afTarget[1];
  r.afTarget[2] = m_afTarget[2];
  r.afTarget[3] = 0.0f;
  const float kRange[4] = {-7000.0f, 5000.0f, 0.0f, 20000.0f};
  std::memcpy(r.afRange, kRange, sizeof(kRange));
  // Without a target the first blend value becomes 0; with one, the default gives 0.5 * 1 = 0.5.
  // Parameter 2 is passed over: the next two values come from parameters 1 and 3.
  r.afBlend[0] = m_afParam[0] * m_fTargetActive;
  r.afBlend[1] = m_afParam[1];
  r.afBlend[2] = m_afParam[3];
  r.afBlend[3] = 0.0f;
  std::memcpy(r.afParam, m_afParam, sizeof(m_afParam));
  r.fReflection = m_bReflection ? m_afParam[4] : 0.0f;
  r.nQuad = Parity();
  const COrv7CameraSet::SCameraRecord& c = COrv7CameraSet::GetInstance().m_aCameras[0];
  r.mtxCurrent = c.mtxViewProjection;
  zylib::Matrix44 pose;
  // Clearing w in the three rows and making the fourth an identity row drops the camera's
  // position, so the matrix saved below reflects the camera's turning and lens but not its
  // movement.
  for (int i = 0; i < 3; ++i) {
    pose.row[i] = c.avPoseRow[i];
    pose.row[i].w = 0.0f;
  }
  pose.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  pose.Invert();
  pose.At(3, 3) = 1.0f;
  const zylib::Matrix44 p = Mul(pose, c.mtxReversedProjection);
  // The saved matrix must be taken before it is overwritten, or previous and current would be
  // equal. On the first run after CreateMotionBlur it is all zeros.
  r.mtxPrevious = m_mtxSaved;
  m_mtxSaved = p;
  r.mtxInverse = p;
  r.mtxInverse.Invert();
  QxDrawPushCallbackOpaque(VelocityVector, &r);
}

// Queues the record OnVelocity filled, so slot 44 has to run before slot 57 in the same frame;
// otherwise the draw gets old values.
void COrv7MotionBlur::OnMotionBlur() { QxDrawPushCallbackOpaque(MotionBlur, &m_aRecord[Parity()]); }

// --- post effect and reflection ---

COrv7PostEffect* COrv7PostEffect::GetInstance() { return g_pPostEffect; }

void COrv7PostEffect::OnFrame() {
  const int32_t n = Parity();
  for (float& f : g_aafQuadColour[n]) f = 1.0f;
  SRecord& r = m_aRecord[n];
  r.mtxViewProjection = COrv7CameraSet::GetInstance().m_aCameras[0].mtxViewProjection;
  const COrv7MotionBlur* m = g_pMotionBlur;
  // The focus settings belong to the motion blur object; without one, both fall back to 3000. The
  // edges lie half the range either side of the distance: 3000 + 1500 = 4500 for the far one and
  // 3000 - 1500 = 1500 for the near one.
  const float fDistance = m ? m->m_afParam[7] : 3000.0f, fRange = m ? m->m_afParam[8] : 3000.0f;
  r.afFocus[0] = postfx::DepthOfDistance(fDistance + fRange / 2.0f);
  r.afFocus[1] = postfx::DepthOfDistance(fDistance - fRange / 2.0f);
  r.afFocus[2] = r.afFocus[3] = 0.0f;
  for (int i = 0; i < 3; ++i) r.afTarget[i] = m ? m->m_afTarget[i] : 0.0f;
  r.afTarget[3] = 0.0f;
  r.afActive[0] = m ? m->m_fTargetActive : 0.0f;
  r.afActive[1] = r.afActive[2] = r.afActive[3] = 0.0f;
  r.nQuad = n;
}

void COrv7MSAAReflection::OnRender() {
  QxDrawPushCallbackOpaque(MSAAReflection, reinterpret_cast<void*>(static_cast<intptr_t>(Parity())));
}

// --- outline chain ---

COrv7ReductionBuffer* COrv7ReductionBuffer::GetInstance() { return g_pReduction; }

void COrv7ReductionBuffer::Enable() {
  if (COrv7RenderPass* p = Pass())
    for (uint32_t n : kOutlineSlots) p->EnableEvent(n);
}

void COrv7ReductionBuffer::Disable() {
  if (COrv7RenderPass* p = Pass())
    for (uint32_t n : kOutlineSlots) p->DisableEvent(n);
}

void COrv7ReductionBuffer::OnPrepare() {
  SRecord& r = m_aRecord[Parity()];
  r.nQuad = Parity();
  // Maps index 0, 1, 2 to targets 6, 7, 3, the order in which the three outline draws pick their
  // offsets.
  for (int32_t i = 0; i < 3; ++i) HalfTexel(i == 0 ? 6 : (i == 1 ? 7 : 3), r.afHalfTexel[i]);
  QxDrawPushCallbackOpaque(PrepareReductionBuffer, &r);
}

void COrv7ReductionBuffer::OnSobel() {
  SRecord& r = m_aRecord[Parity()];
  float h[4];
  HalfTexel(6, h);
  // Twice the half texel is one whole texel: a width of 1280 gives 2 * 0.5 / 1280 = 1 / 1280. If
  // target 6 is missing, the step is 0.
  r.afTexel[0] = 2.0f * h[0];
  r.afTexel[1] = 2.0f * h[1];
  r.afTexel[2] = r.afTexel[3] = 0.0f;
  // Turns percent into a fraction, so the default 100 becomes 1.0.
  r.fThreshold = m_fThresholdPercent * 0.01f;
  r.nQuad = Parity();
  for (int32_t i = 0; i < 3; ++i) HalfTexel(i == 0 ? 6 : (i == 1 ? 7 : 3), r.afHalfTexel[i]);
  QxDrawPushCallbackOpaque(SobelFilter, &r);
}

void COrv7ReductionBuffer::OnPreset47() { QxDrawPushCallback(ApplyPreset47, nullptr); }

// Writes nothing to the record; the quad index and target 3's offsets come from OnPrepare and
// OnSobel of the same parity.
void COrv7ReductionBuffer::OnSecondEffect() { QxDrawPushCallbackOpaque(PrepareSecondEffect, &m_aRecord[Parity()]); }

void COrv7ReductionBuffer::OnAddScene() { QxDrawPushCallbackOpaque(AddScene, nullptr); }

// --- sand ---

COrv7SandFilter* COrv7SandFilter::GetInstance() { return g_pSand; }

void COrv7SandFilter::OnRender() {
  // The slot stays installed all the time, so this test is what turns the haze on and off. When it
  // fails, nothing is queued and the record keeps its old contents.
  if (!g_world.pfnSandActive || !g_world.pfnSandActive()) return;
  SRecord& r = m_aRecord[Parity()];
  std::memcpy(r.afParam, m_afParam, sizeof(m_afParam));
  r.nQuad = Parity();
  QxDrawPushCallbackOpaque(SandFilter, &r);
}

// --- creation ---

void CreateMotionBlur() {
  if (!g_pMotionBlur) g_pMotionBlur = new COrv7MotionBlur();
  // Runs on repeated calls too: the existing object is kept, but its camera history is cleared.
  g_pMotionBlur->m_mtxSaved.SetZero();
  if (COrv7RenderPass* p = Pass()) {
    p->InstallEvent(44, g_pMotionBlur, &COrv7MotionBlur::OnVelocity);
    p->InstallEvent(57, g_pMotionBlur, &COrv7MotionBlur::OnMotionBlur);
  }
}

void CreatePostEffect() {
  // The other passes draw with this quad too, but none of their create functions makes it.
  MakeQuad();
  if (!g_pPostEffect) g_pPostEffect = new COrv7PostEffect();
  if (!g_pReflection) g_pReflection = new COrv7MSAAReflection();
  if (COrv7RenderPass* p = Pass()) {
    p->InstallEvent(13, g_pPostEffect, &COrv7PostEffect::OnFrame);
    p->InstallEvent(40, g_pReflection, &COrv7MSAAReflection::OnRender);
  }
}

void CreateReductionBuffer() {
  if (!g_pReduction) g_pReduction = new COrv7ReductionBuffer();
  uint32_t w, h;
  GetRenderSize(&w, &h);
  // For 1280 by 720 the four values are 1280, 720, 640 and 360. They are taken at creation and
  // refreshed by calling this function again.
  g_pReduction->m_afSize[0] = static_cast<float>(w);
  g_pReduction->m_afSize[1] = static_cast<float>(h);
  g_pReduction->m_afSize[2] = static_cast<float>(w) / 2.0f;
  g_pReduction->m_afSize[3] = static_cast<float>(h) / 2.0f;
  if (COrv7RenderPass* p = Pass()) {
    p->InstallEvent(41, g_pReduction, &COrv7ReductionBuffer::OnPrepare);
    p->InstallEvent(47, g_pReduction, &COrv7ReductionBuffer::OnSobel);
    p->InstallEvent(48, g_pReduction, &COrv7ReductionBuffer::OnPreset47);
    p->InstallEvent(49, g_pReduction, &COrv7ReductionBuffer::OnSecondEffect);
    p->InstallEvent(51, g_pReduction, &COrv7ReductionBuffer::OnAddScene);
  }
  // The chain starts switched off and waits for Enable. A repeated call also switches off a chain
  // that was running.
  g_pReduction->Disable();
}

void CreateSandFilter() {
  if (!g_pSand) g_pSand = new COrv7SandFilter();
  if (COrv7RenderPass* p = Pass()) p->InstallEvent(43, g_pSand, &COrv7SandFilter::OnRender);
}

void DeleteMotionBlur() {
  // The slots are reset before the delete so that the pass holds no callback to a dead object.
  // Draws already queued point into its records, so they must have finished by then.
  if (COrv7RenderPass* p = Pass()) {
    p->ResetEvent(44);
    p->ResetEvent(57);
  }
  delete g_pMotionBlur;
  g_pMotionBlur = nullptr;
}

void DeletePostEffect() {
  if (COrv7RenderPass* p = Pass()) {
    p->ResetEvent(13);
    p->ResetEvent(40);
  }
  // The quad is left in place for the other passes, and MakeQuad finds it again if the effect is
  // recreated.
  delete g_pPostEffect;
  delete g_pReflection;
  g_pPostEffect = nullptr;
  g_pReflection = nullptr;
}
