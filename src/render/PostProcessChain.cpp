/*
 * Records a frame's full-screen passes into two command buffers, one for light measurement, depth
 * of field, bloom and lens flare, one for the final composition, and replays them on the device
 * inside named GPU events. A parity bit picks which of two buffers, curve sets and exposure
 * textures a frame uses. The passes go through small forwarders that write to the open recording,
 * or straight to the device when none is open. Init has to run before recording, since it makes
 * the buffers and the shared quad, shaders, declarations and curve textures, and Release undoes
 * this before a new device. The current scene and the shared resources are globals, so every slot
 * works with the same ones. The final composition samples textures that the first buffer renders,
 * so the first has to be replayed earlier in the frame.
 */
#include "render/PostProcessChain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/math/Random.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/VirtualGPU.h"
#include "render/Light.h"
#include "render/PostProcessScene.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "win32/misc.h"
#include "win32/window.h"

namespace {

// Direct3D 9 values the stand-in's header does not name.
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7;
constexpr uint32_t kOpAdd = 1;
constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3, kAddressBorder = 4, kAddressMirrorOnce = 5;
constexpr uint32_t kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2;
constexpr uint32_t kCmpAlways = 8;
constexpr uint32_t kVertexSampler3 = D3DVERTEXTEXTURESAMPLER0 + 3;
constexpr uint32_t kIndexedData = 0x40000000u, kInstanceData = 0x80000000u;
constexpr BYTE kDeclFloat2 = 1, kDeclFloat4 = 3, kDeclColour = 4;
constexpr BYTE kUsagePosition = 0, kUsageTexCoord = 5, kUsageColour = 10;

// Borrowed from whoever called SetScene; nothing here deletes it. Null is a legal value: Record
// then gives no buffer, while RecordFinalScene falls back to fixed constants.
PostProcessScene* g_pScene = nullptr;
// Set by the constructor that is given a state and by Init, and cleared by the destructor only
// while it still points at the slot being destroyed.
PostProcessSceneSlot* g_pInstance = nullptr;

// The shared resources.
VirtualGPU::CVertexBuffer* g_pQuad = nullptr;
VirtualGPU::CIndexBuffer* g_pIndices = nullptr;
VirtualGPU::CVertexBuffer* g_pFlare = nullptr;
IDirect3DVertexDeclaration9* g_apDecl[3] = {};
// True from MakeSharedResources until Release. It keeps a second Init from making the shared set
// twice and keeps SetScene from writing curve textures that do not exist yet.
bool g_bShared = false;

// Two triangles in clip space that cover the whole target, six vertices of x and y. That gives the
// stride of 8 bytes in BindQuad, and the flare sprites reuse the same six corners for each
// instance.
constexpr float kQuad[12] = {-1, 1, -1, -1, 1, -1, 1, -1, 1, 1, -1, 1};

// The downcast is unchecked, so the buffer has to be of the X360 class. Null passes through as
// null.
IDirect3DVertexBuffer9* D3DOf(VirtualGPU::CVertexBuffer* p) {
  return p ? static_cast<VirtualGPU::CVertexBufferX360*>(p)->GetD3D() : nullptr;
}
IDirect3DIndexBuffer9* D3DOf(VirtualGPU::CIndexBuffer* p) {
  return p ? static_cast<VirtualGPU::CIndexBufferX360*>(p)->GetD3D() : nullptr;
}

void RenderSize(float* pW, float* pH) {
  uint32_t w, h;
  GetRenderSize(&w, &h);
  *pW = static_cast<float>(w);
  *pH = static_cast<float>(h);
}
// A zero or negative size gives 16:9 rather than a division by zero, so callers may divide by the
// result.
float Aspect(float w, float h) { return w > 0.0f && h > 0.0f ? w / h : 16.0f / 9.0f; }
// 1 / x, or 0 where that has no finite value.
float Inv(float x) {
  const float f = 1.0f / x;
  return std::isfinite(f) ? f : 0.0f;
}
// Shader constants pass through here: an infinity or NaN from a degenerate camera or light becomes
// 0 instead of spreading through the pass.
float Finite(float f) { return std::isfinite(f) ? f : 0.0f; }

void IdentityRamp(uint8_t* p) {
  for (int32_t i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
}

void WriteCurve(uint32_t uId, const uint8_t* p256) { WriteTextureBytes(uId, p256, 256); }
void WriteTexel(uint32_t uId, float f) { WriteTextureBytes(uId, &f, sizeof(f)); }

IDirect3DVertexDeclaration9* MakeDeclaration(IDirect3DDevice9* pDevice, const D3DVERTEXELEMENT9* pElements) {
  IDirect3DVertexDeclaration9* p = nullptr;
  if (pDevice && FAILED(pDevice->CreateVertexDeclaration(pElements, &p))) p = nullptr;
  return p;
}

// Both ends are included: 0x9001000 to 0x9001600 in steps of 0x100 covers seven ids. A declaration
// that could not be created leaves the shaders as they are. The step has to be nonzero or the loop
// would not end.
void InstallDeclaration(IDirect3DVertexDeclaration9* p, uint32_t uFirst, uint32_t uLast, uint32_t uStep) {
  if (!p) return;
  for (uint32_t u = uFirst; u <= uLast; u += uStep) QxShaderSetVertexDeclaration(u, p);
}

// The replay inside a GPU event of the buffer's name; a buffer not completely recorded is not run.
void ReplayNamed(IDirect3DDevice9* pDevice, void* pUser, const char16_t* pszName) {
  // The user pointer has to be a command buffer such as Record or RecordFinalScene returns; the
  // cast cannot check it. The event is opened and closed even when nothing is executed, so the
  // begin and end calls stay paired.
  auto* pBuffer = static_cast<VirtualGPU::CD3DCommandBuffer*>(pUser);
  D3DPERF_BeginEvent(0, pszName);
  if (pDevice && pBuffer && pBuffer->m_nState == 2 && pBuffer->m_pBuffer && QxSystemTestDevice() == 0)
    pBuffer->m_pBuffer->Execute(pDevice);
  D3DPERF_EndEvent();
}

// Version of the flare elements last copied to the vertex buffer. The start value stands for none
// copied, so the first refresh uploads them.
uint32_t g_uFlareVersionShown = 0xFFFFFFFFu;

// A shader of the chain has both programs.
bool HasPrograms(uint32_t uId) { return QxShaderGetVertexShader(uId) && QxShaderGetPixelShader(uId); }

// The shaders whose passes were skipped, each named once in the log.
std::mutex g_missingLock;
uint32_t g_auMissing[64] = {};
uint32_t g_nMissing = 0;

// The quad mesh as stream 0 with its float2 declaration, into the recording or onto the device.
void BindQuad(VirtualGPU::CD3DCommandBuffer* pBuffer, IDirect3DDevice9* pDevice) {
  // Eight bytes of stride are the two floats of a corner. Without a declaration the one already
  // set stays in force.
  IDirect3DVertexBuffer9* p = D3DOf(g_pQuad);
  if (pBuffer) {
    if (g_apDecl[0]) pBuffer->m_pBuffer->SetVertexDeclaration(g_apDecl[0]);
    pBuffer->m_pBuffer->SetStreamSource(0, p, 0, 8);
  } else if (pDevice) {
    if (g_apDecl[0]) pDevice->SetVertexDeclaration(g_apDecl[0]);
    pDevice->SetStreamSource(0, p, 0, 8);
  }
}

}  // namespace

// The engine keeps no per-frame view record yet: the frame value is 0.
float GetFrameValue() { return 0.0f; }

namespace postfx {
void LogMissingShader(uint32_t uId) {
  // The lock spans both the search and the append, so two threads that meet the same id at once
  // cannot both add it.
  std::lock_guard<std::mutex> lock(g_missingLock);
  for (uint32_t i = 0; i < g_nMissing; ++i)
    if (g_auMissing[i] == uId) return;
  if (g_nMissing < 64) g_auMissing[g_nMissing++] = uId;
  char line[96];
  std::snprintf(line, sizeof(line), "PostProcess: no shader 0x%07X; its passes are skipped\n", uId);
  OutputDebugStringA(line);
}
VirtualGPU::CVertexBuffer* GetQuadMesh() { return g_pQuad; }
IDirect3DVertexBuffer9* GetQuadBuffer() { return D3DOf(g_pQuad); }
}  // namespace postfx

uint8_t LerpByte(uint8_t a, uint8_t b, float t) {
  // Written as a negated comparison so that a NaN also ends up as 0. The result is truncated, not
  // rounded: a = 10, b = 20, t = 0.25 gives 12.5 and so 12.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return static_cast<uint8_t>((1.0f - t) * static_cast<float>(a) + t * static_cast<float>(b));
}

// The input is three tables of 256 bytes in a row, for red, green and blue, and is packed into one
// 256 by 1 texture. Null gives an identity ramp, where entry 16 becomes 0x7F101010.
void CreateCurveTexture(const uint8_t* pCurves) {
  uint32_t auTexels[256];
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t r = pCurves ? pCurves[i] : i, g = pCurves ? pCurves[256 + i] : i, b = pCurves ? pCurves[512 + i] : i;
    auTexels[i] = 0x7F000000u | r << 16 | g << 8 | b;
  }
  QxTextureCreateFromData(auTexels, PostProcessSceneSlot::kCurveLookupTexture, 256, 1, 129, 1,
                          PostProcessSceneSlot::kCurveTextureGroup);
}

void SetupToneTables(const void* pItem, size_t nSize) { SetPostProcessParameters(pItem, nSize); }

void SetupColourLookup(const void* pItem, size_t nSize) {
  // Three tables of 256 bytes need 768; a shorter block is treated like none, because
  // CreateCurveTexture reads all 768 without knowing the size.
  CreateCurveTexture(pItem && nSize >= 768 ? static_cast<const uint8_t*>(pItem) : nullptr);
}

void SetupPostProcessCommands(const SPostProcessPackages& packages) {
  // Does nothing until a slot has registered itself as the instance.
  if (PostProcessSceneSlot* p = PostProcessSceneSlot::GetInstance()) p->Init(packages);
}

void DrawFadeOverlay(IDirect3DDevice9* pDevice, void* pColour) {
  IDirect3DVertexBuffer9* pQuad = D3DOf(g_pQuad);
  if (!pDevice || !pQuad) return;
  if (!HasPrograms(0x9000101)) {
    postfx::LogMissingShader(0x9000101);
    return;
  }
  // The pointer is not an address: its low 32 bits are the colour itself and must not be
  // dereferenced. The highest byte goes to the first component, so 0x80FF0000 becomes about 0.502,
  // 1, 0, 0.
  const uint32_t c = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pColour));
  const float af[4] = {static_cast<float>(c >> 24) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                       static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f};
  pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  pDevice->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  pDevice->SetRenderState(D3DRS_SRCBLEND, kBlendSrcAlpha);
  pDevice->SetRenderState(D3DRS_DESTBLEND, kBlendInvSrcAlpha);
  pDevice->SetRenderState(D3DRS_BLENDOP, kOpAdd);
  pDevice->SetRenderState(D3DRS_SRCBLENDALPHA, kBlendOne);
  pDevice->SetRenderState(D3DRS_DESTBLENDALPHA, kBlendZero);
  pDevice->SetPixelShaderConstantF(0, af, 1);
  QxShaderSetOnDevice(pDevice, 0x9000101);
  // Bound after the shader, so the quad's own declaration is the last one set before the draw.
  BindQuad(nullptr, pDevice);
  pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  // Puts the factors back to plain replacement, which later draws with blending still enabled
  // would otherwise not get.
  pDevice->SetRenderState(D3DRS_SRCBLEND, kBlendOne);
  pDevice->SetRenderState(D3DRS_DESTBLEND, kBlendZero);
  pDevice->SetRenderState(D3DRS_SRCBLENDALPHA, kBlendOne);
  pDevice->SetRenderState(D3DRS_DESTBLENDALPHA, kBlendZero);
}

void ReplayPostProcessBuffer(IDirect3DDevice9* pDevice, void* pBuffer) { ReplayNamed(pDevice, pBuffer, u"PostProcess"); }
void ReplayFinalSceneBuffer(IDirect3DDevice9* pDevice, void* pBuffer) { ReplayNamed(pDevice, pBuffer, u"FinalScene"); }

void AddRenderTexture20(IDirect3DDevice9* pDevice) {
  if (!pDevice) return;
  // A recorder with no buffer open talks to the device.
  PostProcessSceneSlot temp;
  temp.m_pDevice = pDevice;
  float w, h;
  RenderSize(&w, &h);
  temp.Shader(0x9000100);
  temp.QuadStream();
  temp.Texture(0, 20);
  temp.SamplerState(0, D3DSAMP_MINFILTER, kFilterPoint);
  temp.SamplerState(0, D3DSAMP_MAGFILTER, kFilterPoint);
  temp.SamplerState(0, D3DSAMP_MIPFILTER, kFilterNone);
  temp.SamplerState(0, D3DSAMP_ADDRESSU, kAddressClamp);
  temp.SamplerState(0, D3DSAMP_ADDRESSV, kAddressClamp);
  temp.RenderState(D3DRS_CULLMODE, 1);
  temp.RenderState(D3DRS_ZENABLE, 0);
  temp.RenderState(D3DRS_STENCILENABLE, 0);
  temp.Scissor();
  temp.RenderState(D3DRS_ALPHABLENDENABLE, 1);
  temp.RenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  temp.RenderState(D3DRS_BLENDOP, kOpAdd);
  temp.RenderState(D3DRS_BLENDOPALPHA, kOpAdd);
  // Adds the source colour weighted by the alpha already in the target, and replaces that alpha
  // with the source's. A source of 0.5 over a target of 0.25 with alpha 0.5 gives 0.5 * 0.5 + 0.25
  // = 0.5.
  temp.Blend(kBlendDestAlpha, kBlendOne, kBlendOne, kBlendZero);
  // Half a texel at the render size, 0.5 / 1280 = 0.00039 across at 1280 wide. Direct3D 9 puts
  // pixel centres half a texel away from texel centres, so a copy without such a shift would blur
  // or slip.
  temp.VertexConstant(0, Inv(w) * 0.5f, Inv(h) * 0.5f);
  temp.DrawQuad();
  temp.Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);
}

PostProcessSceneSlot::PostProcessSceneSlot(SRenderPassPostProcessState* pState) : m_pState(pState) {
  // Without a state the slot allocates and owns one and does not become the instance, so a
  // short-lived slot cannot displace the registered one.
  if (!m_pState) m_pState = m_pOwnState = new SRenderPassPostProcessState();
  else g_pInstance = this;
  m_nValue = 1;
}

PostProcessSceneSlot::~PostProcessSceneSlot() {
  // Ends only what the slot itself holds: its four command buffers and a state it allocated. A
  // state passed in stays with its owner, and the shared resources live on until Release.
  if (g_pInstance == this) g_pInstance = nullptr;
  for (auto* p : m_apPost) VirtualGPU::DestroyCommandBuffer(p);
  for (auto* p : m_apFinal) VirtualGPU::DestroyCommandBuffer(p);
  delete m_pOwnState;
}

PostProcessSceneSlot* PostProcessSceneSlot::GetInstance() { return g_pInstance; }
SRenderPassPostProcessState* PostProcessSceneSlot::State() const { return m_pState; }
// Gives 0 or 1, the index for everything kept twice: the command buffers, the curve texture sets
// and the exposure textures 50 and 51. A frame has to record and upload with the same value, so
// ToggleHalf belongs between frames, not between those steps.
int32_t PostProcessSceneSlot::GetHalf() const { return m_pState->bParity & 1; }
void PostProcessSceneSlot::ToggleHalf() { m_pState->bParity ^= 1; }
bool PostProcessSceneSlot::IsDisabled() const { return m_pState->bSuspended != 0; }
void PostProcessSceneSlot::SetDisabled(bool b) { m_pState->bSuspended = b ? 1 : 0; }

void PostProcessSceneSlot::SetScene(PostProcessScene* pScene) {
  g_pScene = pScene;
  if (pScene) pScene->DeleteTimers();
  // The curves are written at once so the current half does not keep those of the previous scene;
  // with no scene the identity ramp takes their place.
  if (PostProcessSceneSlot* p = g_pInstance; p && g_bShared)
    p->UploadCurves(pScene ? pScene->GetColourCurves() : nullptr, p->GetHalf());
}

PostProcessScene* PostProcessSceneSlot::GetScene() { return g_pScene; }

void PostProcessSceneSlot::Init(const SPostProcessPackages& packages) {
  g_pInstance = this;
  m_pDevice = QxSystemGetDevice();
  // Init may run again: the old buffers go first, and the pointers are cleared before new ones are
  // requested, because the recorders take null to mean there is no buffer.
  for (int32_t n = 0; n < 2; ++n) {
    VirtualGPU::DestroyCommandBuffer(m_apPost[n]);
    VirtualGPU::DestroyCommandBuffer(m_apFinal[n]);
    m_apPost[n] = m_apFinal[n] = nullptr;
    VirtualGPU::CreateCommandBuffer(0x8000, &m_apPost[n], "PostProcess");
    VirtualGPU::CreateCommandBuffer(0x1000, &m_apFinal[n], "FinalScene");
  }
  if (!g_bShared) MakeSharedResources(packages);
}

void PostProcessSceneSlot::MakeSharedResources(const SPostProcessPackages& k) {
  // Set before the work, so a resource that fails to be made stays null and is not tried again
  // until after Release. The users of these resources test for null or pass it on.
  g_bShared = true;
  g_pQuad = VirtualGPU::CreateVertexBufferFromData(kQuad, sizeof(kQuad));
  g_pIndices = VirtualGPU::CreateIndexBuffer(0, 12);
  if (g_pIndices) {
    if (auto* p = static_cast<uint16_t*>(g_pIndices->Lock())) {
      // The indices simply count through the six quad corners, six 16-bit values in 12 bytes. They
      // exist because the instanced sprite draw needs an indexed primitive.
      for (uint16_t i = 0; i < 6; ++i) p[i] = i;
      g_pIndices->Unlock();
    }
  }
  g_pFlare = VirtualGPU::CreateVertexBuffer(kFlareElementCount * sizeof(SFlareElement), 0);
  RefreshFlareElements();
  ResetAdaptation();
  for (uint32_t i = 0; i < k.nShaderPacks && k.apShaderPacks; ++i)
    if (k.apShaderPacks[i]) QxShaderCreateFromPack(k.apShaderPacks[i], k.anShaderPackSizes[i], 0, 0, kShaderGroup);
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  const D3DVERTEXELEMENT9 aPosition[] = {{0, 0, kDeclFloat2, 0, kUsagePosition, 0}, D3DDECL_END()};
  // Stream 0 holds the quad corner and stream 1 a position and colour per sprite. The colour at
  // offset 8 ends the element at 12 bytes, the stride LensFlare binds, so the two have to change
  // together.
  const D3DVERTEXELEMENT9 aSprite[] = {{0, 0, kDeclFloat2, 0, kUsagePosition, 0},
                                       {1, 0, kDeclFloat2, 0, kUsageTexCoord, 0},
                                       {1, 8, kDeclColour, 0, kUsageColour, 0},
                                       D3DDECL_END()};
  // One float4 carries both position and texture coordinate, matching the 16-byte vertices that
  // MeasureLightLuminance writes into the recording.
  const D3DVERTEXELEMENT9 aPosition4[] = {{0, 0, kDeclFloat4, 0, kUsagePosition, 0}, D3DDECL_END()};
  g_apDecl[0] = MakeDeclaration(pDevice, aPosition);
  g_apDecl[1] = MakeDeclaration(pDevice, aSprite);
  g_apDecl[2] = MakeDeclaration(pDevice, aPosition4);
  for (uint32_t u : {0x9000100u, 0x9000101u, 0x9000102u, 0x9000200u, 0x9000201u}) InstallDeclaration(g_apDecl[0], u, u, 1);
  InstallDeclaration(g_apDecl[0], 0x9001000, 0x9001600, 0x100);
  InstallDeclaration(g_apDecl[0], 0x9001900, 0x9001900, 1);
  InstallDeclaration(g_apDecl[0], 0x9002200, 0x9002240, 0x10);
  for (uint32_t u : {0x900250u, 0x9003000u, 0x9003200u, 0x9003300u, 0x9003500u, 0x9004000u, 0x9004001u})
    InstallDeclaration(g_apDecl[0], u, u, 1);
  InstallDeclaration(g_apDecl[1], 0x9003400, 0x9003400, 1);
  InstallDeclaration(g_apDecl[2], 0x9003100, 0x9003100, 1);
  if (k.apTexturePacks[0]) QxTextureCreateFromPack(k.apTexturePacks[0], k.anTexturePackSizes[0], 0x401011D, 1, kFlareTextureGroup);
  if (k.apTexturePacks[1]) QxTextureCreateFromPack(k.apTexturePacks[1], k.anTexturePackSizes[1], 0x4010127, 1, kFlareTextureGroup);
  if (k.pSubPack) {
    // Relocation comes before creation when the pack's data lies in a separate block, because both
    // calls work on the same pack and data.
    if (k.pSubData) QxTextureRelocatePack(k.pSubPack, k.nSubPackSize, k.pSubData, k.nSubDataSize);
    QxTextureCreateFromPack(k.pSubPack, k.nSubPackSize, 0x401012B, 1, kSubTextureGroup, k.pSubData, k.nSubDataSize);
  }
  uint8_t ramp[256];
  IdentityRamp(ramp);
  // Six textures of 256 by 1 make two sets of three: offsets 0 to 2 belong to half 0, offsets 3 to
  // 5 to half 1. Starting from the ramp means the curves change nothing until a scene supplies its
  // own.
  for (uint32_t i = 0; i < 6; ++i) QxTextureCreateFromData(ramp, kCurveTexture + i, 256, 1, 128, 1, kCurveTextureGroup);
  UploadCurves(nullptr, 1);
}

void PostProcessSceneSlot::Release() {
  // The slot's own buffers go even when the shared set is already gone; the early return below
  // guards only the shared part.
  for (int32_t n = 0; n < 2; ++n) {
    VirtualGPU::DestroyCommandBuffer(m_apPost[n]);
    VirtualGPU::DestroyCommandBuffer(m_apFinal[n]);
    m_apPost[n] = m_apFinal[n] = nullptr;
  }
  if (!g_bShared) return;
  VirtualGPU::DestroyIndexBuffer(g_pIndices);
  g_pIndices = nullptr;
  if (QxTextureGetGroupCount(kFlareTextureGroup)) QxTextureReleaseGroup(kFlareTextureGroup);
  QxShaderReleaseGroup(kShaderGroup);
  // The rest of the shared set goes too, so a later Init (on a new device) makes it again.
  VirtualGPU::DestroyVertexBuffer(g_pQuad);
  VirtualGPU::DestroyVertexBuffer(g_pFlare);
  g_pQuad = g_pFlare = nullptr;
  for (IDirect3DVertexDeclaration9*& p : g_apDecl) {
    if (p) p->Release();
    p = nullptr;
  }
  // Without this reset the next Init would find the version unchanged and leave its new flare
  // vertex buffer unfilled.
  g_uFlareVersionShown = 0xFFFFFFFFu;
  g_bShared = false;
  // A later set of shaders names its own missing ones again.
  std::lock_guard<std::mutex> lock(g_missingLock);
  g_nMissing = 0;
}

void PostProcessSceneSlot::ResetAdaptation() {
  // Both textures get the same start value, so neither index is left with an older measurement.
  WriteTexel(COrv7RenderTexturePool::kLuminanceIds[0], 0.4f);
  WriteTexel(COrv7RenderTexturePool::kLuminanceIds[1], 0.4f);
}

void PostProcessSceneSlot::UploadCurves(const uint8_t* pCurves, int32_t nHalf) {
  uint8_t ramp[256];
  if (!pCurves) IdentityRamp(ramp);
  // Half 1 starts three textures further on, so its last curve is kCurveTexture + 5. The input
  // needs 768 bytes; without one, a single ramp serves all three textures.
  const uint32_t uFirst = kCurveTexture + 3u * static_cast<uint32_t>(nHalf & 1);
  for (uint32_t i = 0; i < 3; ++i) WriteCurve(uFirst + i, pCurves ? pCurves + 256 * i : ramp);
}

void PostProcessSceneSlot::UploadFrameCurves() {
  if (!g_pScene) return;
  // The flag works once: BlendCurves has already written this frame's curves, and uploading the
  // scene's own would overwrite the blend. Clearing it lets the next frame upload normally.
  if (m_pState->bSkipCurveUpload) {
    m_pState->bSkipCurveUpload = 0;
    return;
  }
  UploadCurves(g_pScene->GetColourCurves(), GetHalf());
}

void PostProcessSceneSlot::BlendCurves(const uint8_t* pTarget, float t) {
  // The first blend wins: until UploadFrameCurves clears the flag, further calls are ignored.
  if (!pTarget || m_pState->bSkipCurveUpload) return;
  m_pState->bSkipCurveUpload = 1;
  const uint8_t* pCurrent = g_pScene ? g_pScene->GetColourCurves() : nullptr;
  uint8_t out[768];
  // With no scene curves the low byte of the index gives a ramp in each of the three tables. At i
  // = 300 the current value is 44; a target of 144 with t = 0.5 gives 94.
  for (int32_t i = 0; i < 768; ++i)
    out[i] = LerpByte(pCurrent ? pCurrent[i] : static_cast<uint8_t>(i & 0xFF), pTarget[i], t);
  UploadCurves(out, GetHalf());
}

void PostProcessSceneSlot::RefreshFlareElements() {
  const uint32_t uVersion = GetFlareElementsVersion();
  if (!g_pFlare || uVersion == g_uFlareVersionShown) return;
  // The version is noted only after a successful copy, so a failed lock is tried again at the next
  // call.
  if (void* p = g_pFlare->Lock(0, 0, kFlareElementCount * sizeof(SFlareElement))) {
    std::memcpy(p, GetFlareElements(), kFlareElementCount * sizeof(SFlareElement));
    g_pFlare->Unlock();
    g_uFlareVersionShown = uVersion;
  }
}

// --- forwarders ---

void PostProcessSceneSlot::RenderState(uint32_t uState, uint32_t uValue) {
  const auto e = static_cast<D3DRENDERSTATETYPE>(uState);
  // The forwarders share this rule: an open recording takes the call, otherwise the device does,
  // and with neither the call is dropped. The same pass code therefore serves both recording and
  // immediate drawing.
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetRenderState(e, uValue);
  else if (m_pDevice) m_pDevice->SetRenderState(e, uValue);
}

void PostProcessSceneSlot::SamplerState(uint32_t uSampler, uint32_t uType, uint32_t uValue) {
  const auto e = static_cast<D3DSAMPLERSTATETYPE>(uType);
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetSamplerState(uSampler, e, uValue);
  else if (m_pDevice) m_pDevice->SetSamplerState(uSampler, e, uValue);
}

void PostProcessSceneSlot::ReplaceBlend() {
  // Blending stays enabled with factors one and zero, so a pass overwrites its target. Passes that
  // mix need only change the factors through Blend and put them back afterwards.
  Scissor();
  RenderState(D3DRS_ALPHABLENDENABLE, 1);
  RenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);
  RenderState(D3DRS_BLENDOP, kOpAdd);
  RenderState(D3DRS_BLENDOPALPHA, kOpAdd);
}

void PostProcessSceneSlot::Filter(uint32_t uSampler, uint32_t uFilter) {
  SamplerState(uSampler, D3DSAMP_MINFILTER, uFilter);
  SamplerState(uSampler, D3DSAMP_MAGFILTER, uFilter);
}

void PostProcessSceneSlot::Address(uint32_t uSampler, uint32_t uU, uint32_t uV) {
  SamplerState(uSampler, D3DSAMP_ADDRESSU, uU);
  SamplerState(uSampler, D3DSAMP_ADDRESSV, uV);
}

void PostProcessSceneSlot::Texture(uint32_t uSampler, uint32_t uTextureId) {
  IDirect3DBaseTexture9* p = nullptr;
  // The id is resolved while recording, not at replay. A texture made again under the same id
  // reaches the GPU only through a new recording.
  QxTextureGetNative(uTextureId, &p);
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetTexture(uSampler, p);
  else if (m_pDevice) m_pDevice->SetTexture(uSampler, p);
}

void PostProcessSceneSlot::NoTexture(uint32_t uSampler) {
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetTexture(uSampler, nullptr);
  else if (m_pDevice) m_pDevice->SetTexture(uSampler, nullptr);
}

void PostProcessSceneSlot::VertexConstant(uint32_t uRegister, float x, float y, float z, float w) {
  const float af[4] = {Finite(x), Finite(y), Finite(z), Finite(w)};
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetVertexShaderConstantF(uRegister, af, 1);
  else if (m_pDevice) m_pDevice->SetVertexShaderConstantF(uRegister, af, 1);
}

void PostProcessSceneSlot::PixelConstant(uint32_t uRegister, float x, float y, float z, float w) {
  const float af[4] = {x, y, z, w};
  PixelConstants(uRegister, af, 1);
}

void PostProcessSceneSlot::PixelConstants(uint32_t uRegister, const float* pData, uint32_t uRegisters) {
  float af[16] = {};
  // At most four registers fit the local copy; a larger count is cut down. The source has to hold
  // four floats for each register that is kept.
  uRegisters = std::min(uRegisters, 4u);
  for (uint32_t i = 0; i < 4 * uRegisters; ++i) af[i] = Finite(pData[i]);
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetPixelShaderConstantF(uRegister, af, uRegisters);
  else if (m_pDevice) m_pDevice->SetPixelShaderConstantF(uRegister, af, uRegisters);
}

void PostProcessSceneSlot::AddPass() {
  // Once the list is full, further passes are still drawn but no longer listed.
  if (m_nPasses < kMaxPasses) m_aPass[m_nPasses++] = {m_uShader, m_nTarget};
}

void PostProcessSceneSlot::Shader(uint32_t uId) {
  // Remembered because ShaderReady and AddPass work with the last shader set. Absent programs are
  // bound here all the same; the draw calls are what hold back.
  m_uShader = uId;
  IDirect3DVertexShader9* pVs = QxShaderGetVertexShader(uId);
  IDirect3DPixelShader9* pPs = QxShaderGetPixelShader(uId);
  IDirect3DVertexDeclaration9* pDecl = QxShaderGetVertexDeclaration(uId);
  if (m_pBuffer) {
    VirtualGPU::DirectXCommandBuffer* b = m_pBuffer->m_pBuffer;
    b->SetVertexShader(pVs);
    b->SetPixelShader(pPs);
    if (pDecl) b->SetVertexDeclaration(pDecl);
  } else if (m_pDevice) {
    m_pDevice->SetVertexShader(pVs);
    m_pDevice->SetPixelShader(pPs);
    if (pDecl) m_pDevice->SetVertexDeclaration(pDecl);
  }
}

void PostProcessSceneSlot::Target(uint32_t uTextureId) {
  // Remembered for the pass list. Direct3D 9 resets the viewport to the whole surface when target
  // 0 changes, which is how one quad can fill targets of different sizes with no viewport call
  // here.
  m_nTarget = static_cast<int32_t>(uTextureId);
  IDirect3DSurface9* p = nullptr;
  QxSystemGetRenderTextureInfo(uTextureId, 0, &p, nullptr, nullptr, nullptr);
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetRenderTarget(0, p);
  else if (m_pDevice && p) m_pDevice->SetRenderTarget(0, p);
}

void PostProcessSceneSlot::Blend(uint32_t uSource, uint32_t uDest, uint32_t uSourceAlpha, uint32_t uDestAlpha) {
  RenderState(D3DRS_SRCBLEND, uSource);
  RenderState(D3DRS_DESTBLEND, uDest);
  RenderState(D3DRS_SRCBLENDALPHA, uSourceAlpha);
  RenderState(D3DRS_DESTBLENDALPHA, uDestAlpha);
}

void PostProcessSceneSlot::Scissor() {
  float w, h;
  RenderSize(&w, &h);
  // The one added here is taken off again for the rectangle, so 1280 by 720 gives 0, 0, 1280, 720.
  // The test is switched off only when both sums are 4095, a render size of 4094 by 4094.
  const int32_t nW = static_cast<int32_t>(w + 1.0f), nH = static_cast<int32_t>(h + 1.0f);
  const RECT r = {0, 0, nW - 1, nH - 1};
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetScissorRect(&r);
  else if (m_pDevice) m_pDevice->SetScissorRect(&r);
  RenderState(D3DRS_SCISSORTESTENABLE, nW == 4095 && nH == 4095 ? 0 : 1);
}

void PostProcessSceneSlot::QuadStream() { BindQuad(m_pBuffer, m_pDevice); }

bool PostProcessSceneSlot::ShaderReady() {
  if (HasPrograms(m_uShader)) return true;
  postfx::LogMissingShader(m_uShader);
  return false;
}

void PostProcessSceneSlot::DrawQuad() {
  // The quad's own declaration and stream: a draw before never leaves its own behind.
  if (!ShaderReady()) return;
  // Listed only after the check, so a pass skipped for want of programs does not appear.
  AddPass();
  QuadStream();
  if (m_pBuffer) m_pBuffer->m_pBuffer->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  else if (m_pDevice) m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
}

void PostProcessSceneSlot::Marker(const char* pszName) {
  VirtualGPU::SetupDrawCallback(this, pszName);
  if (!m_pBuffer) return;
  char16_t w[32] = {};
  // Widens the name byte by byte and cuts it at 31 characters; the zeroed array supplies the
  // terminator. Each Marker needs its EndMarker on every way out of a method, or the events nest
  // wrongly.
  for (size_t i = 0; i + 1 < 32 && pszName[i]; ++i) w[i] = static_cast<char16_t>(pszName[i]);
  m_pBuffer->m_pBuffer->BeginEvent(w);
}

void PostProcessSceneSlot::EndMarker() {
  if (m_pBuffer) m_pBuffer->m_pBuffer->EndEvent();
}

// --- the "PostProcess" buffer ---

void PostProcessSceneSlot::BaseStates() {
  RenderState(D3DRS_CULLMODE, 1);
  RenderState(D3DRS_ZENABLE, 0);
  RenderState(D3DRS_STENCILENABLE, 0);
  ReplaceBlend();
  // Render targets are sampled without mip levels. LensFlare turns mip filtering on for its
  // sprites and has to restore this setting on sampler 0.
  for (uint32_t s : {0u, 1u, 2u, 3u, kVertexSampler3}) SamplerState(s, D3DSAMP_MIPFILTER, kFilterNone);
}

// Returns null when there is no scene, the chain is disabled, the buffer does not exist or Begin
// fails; the caller then has nothing to replay.
VirtualGPU::CD3DCommandBuffer* PostProcessSceneSlot::Record() {
  PostProcessScene* s = g_pScene;
  VirtualGPU::CD3DCommandBuffer* pBuffer = m_apPost[GetHalf()];
  if (!s || IsDisabled() || !pBuffer) return nullptr;
  // Taken once per recording so that the later passes compute their texel sizes from the same
  // dimensions.
  RenderSize(&m_fW, &m_fH);
  if (Begin(pBuffer, -1) != 0) return nullptr;
  m_nPasses = 0;
  RefreshFlareElements();
  BaseStates();
  QuadStream();
  // Direct3D 9 wants a depth surface at least as large as the colour target, and the passes draw
  // to many targets with depth testing off, so none is bound.
  m_pBuffer->m_pBuffer->SetDepthStencilSurface(nullptr);
  // Target 39 is later read by LensFlare and target 40 by HdrChain, so both are filled first.
  // Measuring before DepthOfField also means the light is read from texture 25 before the blur is
  // blended into it.
  if (s->m_bSunAlwaysVisible)
    Fill(39, s->m_pSunData ? 80.0f : 0.0f);
  else
    MeasureLightLuminance(39, 1.0f);
  // Clamped at 0 because the root of a negative scale would be NaN. A scale of 4 passes 2 to the
  // shader.
  MeasureLightLuminance(40, std::sqrt(std::max(s->m_fSunLuminanceScale, 0.0f)));
  const uint32_t uColour = DepthOfField(25);
  HdrChain(uColour);
  LensFlare();
  End();
  return pBuffer;
}

void PostProcessSceneSlot::Fill(uint32_t uTarget, float v) {
  PixelConstant(0, v, v, v, v);
  Shader(0x9000101);
  Target(uTarget);
  DrawQuad();
}

void PostProcessSceneSlot::MeasureLightLuminance(uint32_t uTarget, float fScale) {
  const PostProcessScene* s = g_pScene;
  SPostProcessSunView sun;
  if (!s || !ReadPostProcessSun(s->m_pSunData, &sun)) {
    Fill(uTarget, 0.0f);
    return;
  }
  Marker("MeasureLightLuminance");
  float w, h;
  RenderSize(&w, &h);
  // Half the region's height as a share of the screen; dividing by the aspect makes it square in
  // pixels. With scale 1, size 72 and 1280 by 720, the half height is 0.0707 and the half width
  // 0.0398, both about 51 pixels.
  const float fHalfH = s->m_fFlareScale * sun.fSize / h / std::sqrt(2.0f);
  const float fHalfW = fHalfH / Aspect(w, h);
  // Maps clip space to texture space, where y runs downwards: x = 0.5 becomes 0.75, and y = 1
  // becomes 0 at the top edge.
  const float cx = (s->m_afSunScreen[0] + 1.0f) / 2.0f, cy = 0.5f - s->m_afSunScreen[1] / 2.0f;
  // A sun not projected, or a region without a finite size, measures black.
  if (!(s->m_afSunScreen[3] > 0.0f) || !std::isfinite(fHalfH) || !std::isfinite(fHalfW) || !std::isfinite(cx) ||
      !std::isfinite(cy)) {
    Fill(uTarget, 0.0f);
    EndMarker();
    return;
  }
  // Border addressing with colour 0 makes the part of the region beyond the screen edge read as
  // black, so a light sliding off screen dims instead of repeating the edge pixels.
  Address(0, kAddressBorder, kAddressBorder);
  SamplerState(0, D3DSAMP_BORDERCOLOR, 0);
  Filter(0, kFilterLinear);
  Address(14, kAddressBorder, kAddressBorder);
  SamplerState(14, D3DSAMP_BORDERCOLOR, 0);
  Filter(14, kFilterPoint);
  PixelConstant(10, Finite(fScale));
  Shader(0x9003100);
  Texture(0, 25);
  Texture(14, 21);
  Target(38);
  const float l = cx - fHalfW, r = cx + fHalfW, t = cy - fHalfH, b = cy + fHalfH;
  // Six vertices of x, y, u, v. The positions fill target 38 while the coordinates pick out only
  // the light's region, so the vertices are written into the recording instead of taken from the
  // shared quad.
  const float av[24] = {-1, 1, l, t, -1, -1, l, b, 1, 1, r, t, 1, 1, r, t, -1, -1, l, b, 1, -1, r, b};
  void* pData = nullptr;
  if (ShaderReady()) {
    if (m_pBuffer && m_pBuffer->m_pBuffer->BeginVertices(D3DPT_TRIANGLELIST, 6, 16, &pData) == 0 && pData) {
      std::memcpy(pData, av, sizeof(av));
      m_pBuffer->m_pBuffer->EndVertices();
    }
    AddPass();
  }
  QuadStream();
  Address(0, kAddressClamp, kAddressClamp);
  Filter(0, kFilterPoint);
  const struct {
    float f;
    uint32_t uShader, uFrom, uTo;
  } kSteps[3] = {{1.0f / 32.0f, 0x9000102, 38, 47}, {1.0f / 16.0f, 0x9000201, 47, 48}, {0.25f, 0x9003200, 48, uTarget}};
  // Each step reads what the one before wrote: 38 to 47, 47 to 48, 48 to the requested target. The
  // first three are scratch, and HdrChain also writes 47 and 48, so the result has to be in its
  // own target before anything reuses them.
  for (const auto& k : kSteps) {
    PixelConstant(0, k.f, k.f);
    Shader(k.uShader);
    Texture(0, k.uFrom);
    Target(k.uTo);
    DrawQuad();
  }
  EndMarker();
}

uint32_t PostProcessSceneSlot::DepthOfField(uint32_t uColour) {
  const PostProcessScene* s = g_pScene;
  // Without the flag or a valid lens nothing is drawn, and the caller carries on with the colour
  // it passed in.
  if (!s || !(s->m_uFlags & 1) || !s->m_bLensValid) return uColour;
  const float W = m_fW, H = m_fH, g = 1.0f;
  const float iw = Inv(W), ih = Inv(H);
  // The colour goes to 35, then 42, 43 and 41. Textures 42 and 41 combine into 43, which is
  // filtered back into 42; 35 and 42 give 36. Two streak passes turn 36 into 35 and 35 into 36,
  // and those two are finally blended over the source colour. Targets are reused, so changing the
  // order of these passes would feed them wrong input.
  Marker("DOF2");
  QuadStream();
  PixelConstant(4, s->m_fDofSlope, s->m_fDofOffset);
  // With g at 1 the divisor is 1.5: a height of 720 gives 480 and the second value is one third.
  PixelConstant(5, H / (g + 0.5f), 0.5f / (g + 0.5f));
  PixelConstant(6, 1.0f, 1.0f, 1.0f);
  Texture(0, uColour);
  Texture(14, 21);
  for (uint32_t n : {0u, 1u}) {
    Filter(n, kFilterLinear);
    Address(n, kAddressClamp, kAddressClamp);
  }
  Filter(14, kFilterPoint);
  Address(14, kAddressClamp, kAddressClamp);
  VertexConstant(0, iw, ih);
  Shader(0x9002200);
  Target(35);
  DrawQuad();
  VertexConstant(0, 2 * iw, 2 * ih);
  Texture(0, 35);
  Filter(0, kFilterPoint);
  Shader(0x9002210);
  Target(42);
  DrawQuad();
  VertexConstant(0, 4 * iw, 4 * ih);
  Filter(0, kFilterLinear);
  Shader(0x9001400);
  Texture(0, 42);
  Target(43);
  DrawQuad();
  Texture(0, 43);
  Target(41);
  DrawQuad();
  VertexConstant(0, 2 * iw, 2 * ih);
  Shader(0x9002220);
  Texture(0, 42);
  Texture(1, 41);
  Target(43);
  DrawQuad();
  VertexConstant(0, 4 * iw, 4 * ih);
  Shader(0x9001400);
  Texture(0, 43);
  Target(42);
  DrawQuad();
  VertexConstant(0, 0.0f, 0.0f);
  PixelConstant(0, iw, ih);
  Shader(0x9002240);
  Texture(0, 35);
  Texture(1, 42);
  Target(36);
  DrawQuad();
  VertexConstant(0, iw, ih);
  // Two registers, zeroed first so that whatever the streak data does not cover is 0. The copied
  // array has to fit in these 32 bytes.
  float af[8] = {};
  std::memcpy(af, s->m_afStreak, sizeof(s->m_afStreak));
  PixelConstants(0, af, 2);
  Shader(0x9002230);
  Texture(0, 36);
  Target(35);
  DrawQuad();
  // The second streak pass uses half the values of the first, for the first six floats only.
  for (int32_t i = 0; i < 6; ++i) af[i] *= 0.5f;
  PixelConstants(0, af, 2);
  Texture(0, 35);
  Target(36);
  DrawQuad();
  PixelConstant(0, 0.5f * iw, 0.5f * ih);
  Shader(0x900250);
  Texture(0, 35);
  Texture(1, 36);
  Target(uColour);
  // Mixes the result over the sharp colour by the alpha the shader returns. The source colour is
  // not bound to samplers 0 or 1 at this point, since Direct3D 9 does not define reading a texture
  // that is also the target.
  Blend(kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOne, kBlendZero);
  RenderState(D3DRS_BLENDOP, kOpAdd);
  RenderState(D3DRS_BLENDOPALPHA, kOpAdd);
  DrawQuad();
  Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);
  EndMarker();
  return uColour;
}

uint32_t PostProcessSceneSlot::HdrChain(uint32_t uSource) {
  const PostProcessScene* s = g_pScene;
  const float W = m_fW, H = m_fH, iw = Inv(W), ih = Inv(H);
  const uint32_t uHalf = static_cast<uint32_t>(GetHalf());
  Marker("HDR");
  QuadStream();
  if (s && (s->m_uFlags & 2)) {
    // The lambda sets only shader, input and target. Constants and the other samplers persist from
    // one step to the next, so each is set before the first step that needs it.
    auto Step = [&](uint32_t uShader, uint32_t uFrom, uint32_t uTo) {
      Shader(uShader);
      Texture(0, uFrom);
      Target(uTo);
      DrawQuad();
    };
    Filter(0, kFilterLinear);
    Address(0, kAddressClamp, kAddressClamp);
    VertexConstant(0, iw, ih);
    Step(0x9000200, uSource, 41);
    for (uint32_t n : {0u, 1u}) {
      Filter(n, kFilterPoint);
    }
    VertexConstant(0, 4 * iw, 4 * ih, std::sqrt(std::max(s->m_afFade[1], 0.0f)));
    // Starts the reduction that leads from 41 through 46, 47 and 48 to 49, with texel steps for
    // each stage; the light measurement in 40 joins in the last one.
    Step(0x9001000, 41, 46);
    VertexConstant(0, 1.0f / 64.0f, 1.0f / 64.0f);
    Step(0x9000201, 46, 47);
    VertexConstant(0, 1.0f / 16.0f, 1.0f / 16.0f);
    Step(0x9000201, 47, 48);
    VertexConstant(0, 0.25f, 0.25f);
    PixelConstant(0, W, H);
    Texture(1, 40);
    Step(0x9001100, 48, 49);
    for (uint32_t n : {2u, 3u}) {
      Filter(n, kFilterPoint);
      Address(n, kAddressClamp, kAddressClamp);
      SamplerState(n, D3DSAMP_MAXANISOTROPY, 1);
    }
    Shader(0x9001200);
    Texture(2, 49);
    // Exposure carries over between frames: half 0 reads 51 and writes 50, half 1 the reverse. If
    // the parity were not toggled between frames, the pass would keep reading the same old value.
    Texture(3, 50 + (uHalf ^ 1));
    PixelConstants(0, s->m_afFade, 1);
    Target(50 + uHalf);
    DrawQuad();
    for (uint32_t n : {0u, 1u}) {
      Filter(n, kFilterLinear);
    }
    Texture(1, 29);
    // The exposure just written is read by vertex shaders from here on. Nothing rebinds this
    // sampler before the final pass, which therefore sees it too.
    Texture(kVertexSampler3, 50 + uHalf);
    VertexConstant(0, s->m_afSettings[0], s->m_afSettings[1], s->m_afSettings[2], s->m_afSettings[3]);
    PixelConstant(0, 2 * iw, 2 * ih);
    PixelConstants(1, s->m_afSettings + 4, 1);
    Step(0x9001300, 41, 42);
    VertexConstant(0, 4 * iw, 4 * ih);
    Step(0x9001400, 42, 43);
    Step(0x9000100, 43, 44);
    VertexConstant(0, 8 * iw, 8 * ih);
    Step(0x9001400, 44, 45);
    // The weights fill pixel registers 2 and 3. The two blur passes alternate between 44 and 45,
    // because a pass cannot read its own target, and leave the result in 45.
    PixelConstants(2, s->m_afBlurWeights, 2);
    Step(0x9001500, 45, 44);
    Step(0x9001600, 44, 45);
    // The steps above used register 0 for texel sizes, so the settings have to be set again for
    // the final pass.
    VertexConstant(0, s->m_afSettings[0], s->m_afSettings[1], s->m_afSettings[2], s->m_afSettings[3]);
    Texture(1, 45);
  } else {
    // With the effect off the same final shader still runs, so zero constants and empty samplers
    // keep values from earlier draws out of it.
    PixelConstant(1, 0.0f);
    VertexConstant(0, 0.0f);
    NoTexture(kVertexSampler3);
    NoTexture(1);
  }
  Marker("Final");
  for (uint32_t n : {0u, 1u}) {
    Filter(n, kFilterLinear);
  }
  Address(1, kAddressClamp, kAddressClamp);
  PixelConstant(0, 0.5f * iw, 0.5f * ih, W, H);
  Shader(0x9001900);
  Texture(0, uSource);
  Target(52);
  DrawQuad();
  EndMarker();
  // Unbinds the chain's textures so that later passes may render to them again.
  for (uint32_t n = 0; n < 4; ++n) NoTexture(n);
  EndMarker();
  return 52;
}

void PostProcessSceneSlot::LensFlare() {
  const PostProcessScene* s = g_pScene;
  if (!s) return;
  const float W = m_fW, H = m_fH;
  SPostProcessSunView sun;
  // Without a readable sun the intensity is 0: the constants multiplied by it become 0, but the
  // base passes still run and fill their targets.
  const float I = ReadPostProcessSun(s->m_pSunData, &sun) ? sun.fIntensity : 0.0f;
  const float* b = s->m_block.af;
  const bool bSun = s->m_afSunScreen[3] > 0.0f;
  uint32_t tw = 0, th = 0;
  QxTextureGetSize(0x401012B, &tw, &th);
  Marker("LensFlare");
  Target(53);
  VertexConstant(8, Aspect(W, H));
  // Relates half the screen size to the size of texture 0x401012B: at 1280 wide and a texture 65
  // wide, (640 - 1) / 2 / 64 is about 4.99. Values above 1 work because sampler 10 wraps.
  VertexConstant(4, s->m_afSunScreen[0], s->m_afSunScreen[1], (W / 2.0f - 1.0f) / 2.0f * Inv(static_cast<float>(tw) - 1.0f),
                 (H / 2.0f - 1.0f) / 2.0f * Inv(static_cast<float>(th) - 1.0f));
  VertexConstant(5, b[9], b[10], s->m_fApertureSin, s->m_fApertureCos);
  VertexConstant(6, b[8], b[20], s->m_fFlareScale, b[23]);
  VertexConstant(7, I);
  PixelConstant(4, b[4], b[5], b[6], 0.0f);
  PixelConstant(5, b[12] * I, b[13] * I, b[14] * I, 0.0f);
  PixelConstant(6, b[16] * I, b[17] * I, b[18] * I, 0.0f);
  PixelConstant(7, b[0] * I, b[1]);
  PixelConstants(0, COrv7Light::GetSpecularColor(), 1);
  Shader(0x9003000);
  Texture(0, 0x4010120);
  Filter(0, kFilterLinear);
  Address(0, kAddressMirrorOnce, kAddressMirrorOnce);
  Texture(kVertexSampler3, 39);
  // Adds to the colour in target 53 and leaves its alpha alone.
  Blend(kBlendOne, kBlendOne, kBlendZero, kBlendOne);
  DrawQuad();
  // The sprites need a sun in front of the camera, which a positive fourth component tells, and an
  // open recording, because the stream calls go to it directly instead of through the forwarders.
  if (s->m_block.uChanged == 1 && bSun && m_pBuffer) {
    VirtualGPU::DirectXCommandBuffer* c = m_pBuffer->m_pBuffer;
    SamplerState(0, D3DSAMP_MIPFILTER, kFilterLinear);
    c->SetStreamSource(1, D3DOf(g_pFlare), 0, 12);
    // Draws the indexed quad 16 times, with stream 1 advancing one element per instance: 2
    // triangles each, 32 in all. The flare buffer has to hold at least 16 elements.
    c->SetStreamSourceFreq(0, kIndexedData | 16);
    c->SetStreamSourceFreq(1, kInstanceData | 1);
    Shader(0x9003400);
    Texture(0, 0x401011D);
    c->SetIndices(D3DOf(g_pIndices));
    if (ShaderReady()) {
      c->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2);
      AddPass();
    }
    c->SetIndices(nullptr);
    SamplerState(0, D3DSAMP_MIPFILTER, kFilterNone);
    c->SetStreamSource(1, nullptr, 0, 0);
    // Frequencies return to 1, or the quads that follow would still be drawn as instances.
    c->SetStreamSourceFreq(0, 1);
    c->SetStreamSourceFreq(1, 1);
  }
  Target(54);
  // Replaces the colour of 54 with the filtered content of 53 and keeps its alpha. With a sun in
  // view a second pass is added on top, and RecordFinalScene reads the result.
  Blend(kBlendOne, kBlendZero, kBlendZero, kBlendOne);
  Texture(0, 53);
  Address(0, kAddressBorder, kAddressBorder);
  Shader(0x9003500);
  DrawQuad();
  if (bSun) {
    Texture(0, 0x401011E);
    Address(0, kAddressMirrorOnce, kAddressMirrorOnce);
    Texture(1, 0x401011F);
    Filter(1, kFilterLinear);
    Address(1, kAddressMirrorOnce, kAddressMirrorOnce);
    Texture(10, 0x401012B);
    Address(10, kAddressWrap, kAddressWrap);
    Filter(10, kFilterPoint);
    Blend(kBlendOne, kBlendOne, kBlendZero, kBlendOne);
    Shader(0x9003300);
    DrawQuad();
  }
  // Frees texture 39, which the next recording renders to again.
  NoTexture(kVertexSampler3);
  for (uint32_t n : {0u, 1u}) {
    Address(n, kAddressClamp, kAddressClamp);
  }
  Blend(kBlendOne, kBlendZero, kBlendZero, kBlendZero);
  RenderState(D3DRS_BLENDOP, kOpAdd);
  RenderState(D3DRS_BLENDOPALPHA, kOpAdd);
  if (m_pBuffer) m_pBuffer->m_pBuffer->SetStreamSource(0, nullptr, 0, 0);
  EndMarker();
}

// --- the "FinalScene" buffer ---

VirtualGPU::CD3DCommandBuffer* PostProcessSceneSlot::RecordFinalScene(int32_t nTargetId) {
  // Unlike Record, this also works without a scene and while the chain is disabled; only an absent
  // buffer or a failing Begin gives null.
  VirtualGPU::CD3DCommandBuffer* pBuffer = m_apFinal[GetHalf()];
  if (!pBuffer || Begin(pBuffer, nTargetId) != 0) return nullptr;
  m_nPasses = 0;
  m_nTarget = nTargetId;
  const PostProcessScene* s = g_pScene;
  float W, H;
  RenderSize(&W, &H);
  const float fAspect = Aspect(W, H), fFrameValue = GetFrameValue();
  VirtualGPU::DirectXCommandBuffer* c = m_pBuffer->m_pBuffer;
  // Flags 6 clear depth and stencil but not colour, which the full-screen quad overwrites anyway.
  c->Clear(0, nullptr, 6, 0, 0.0f, 0);
  RenderState(D3DRS_CULLMODE, 1);
  // Direct3D 9 writes depth only while the depth test is enabled, so it is on with a comparison
  // that passes for every pixel.
  RenderState(D3DRS_ZENABLE, 1);
  RenderState(D3DRS_ZFUNC, kCmpAlways);
  RenderState(D3DRS_ZWRITEENABLE, 1);
  RenderState(D3DRS_STENCILENABLE, 0);
  ReplaceBlend();
  if (!s) {
    Shader(0x9004000);
    VertexConstant(0, fAspect * 0.4761905f, 0.4761905f);
    PixelConstant(4, 1.0f, 0.0f, fFrameValue, 0.0f);
    PixelConstant(5, 0.0f);
  } else {
    if (s->m_uFlags & 8) {
      Shader(0x9004001);
      PixelConstant(8, fAspect);
      PixelConstants(0, &s->m_afCompositionVector[0][0], 2);
      const float* v = s->m_afCompositionValue;
      PixelConstant(2, Inv(v[0]), Inv(v[1]), v[2], v[3]);
      const float D = W > 0.0f ? W : 1.0f;
      // Two random offsets, of which only the fraction is kept, so they lie from 0 up to 1. At
      // width 1280 a random 2000 gives 1.5625 and so 0.5625. A zero width divides by 1 instead.
      const float r1 = static_cast<float>(ORV::CrtRand()) / D, r2 = static_cast<float>(ORV::CrtRand()) / D;
      PixelConstant(3, r1 - std::floor(r1), r2 - std::floor(r2));
      Texture(2, kCurveLookupTexture);
      Address(2, kAddressWrap, kAddressClamp);
      Filter(2, kFilterLinear);
      Texture(0, s->m_nGrainSelector == 1 ? 0x4010129 : 0x4010127);
      Texture(1, 0x4010128);
      for (uint32_t n : {0u, 1u}) {
        Address(n, kAddressWrap, kAddressWrap);
        Filter(n, kFilterLinear);
      }
      SamplerState(4, D3DSAMP_ADDRESSU, kAddressWrap);
    } else {
      Shader(0x9004000);
      SamplerState(4, D3DSAMP_ADDRESSU, kAddressClamp);
    }
    const float r = s->m_fReciprocalDistance;
    VertexConstant(0, r * 16.0f / 9.0f, r);
    float fB = s->m_mtxProjection.At(1, 1);
    // On screens narrower than 16:9 the projection term is scaled up before it is compared with
    // the focal range. At 4:3 the factor is 1.333, so 1.5 becomes 2; between focal values 1 and 3
    // that gives t = 0.5. An empty or reversed range gives 1, and t is not clamped.
    if (fAspect < 16.0f / 9.0f) fB *= (16.0f / 9.0f) / fAspect;
    const float f1 = s->m_fFocal1, f2 = s->m_fFocal2;
    float t = f1 < f2 ? (fB - f1) / (f2 - f1) : 1.0f;
    if (!std::isfinite(t)) t = 1.0f;
    // Finiteness is tested first because std::clamp hands a NaN straight through.
    const float k = std::isfinite(s->m_fCompositionK) ? std::clamp(s->m_fCompositionK, -1.0f, 0.0f) : 0.0f;
    PixelConstant(4, t, k, fFrameValue, 0.0f);
    const uint32_t u = s->m_uCompositionColour;
    PixelConstant(5, static_cast<float>(u >> 24) / 255.0f, static_cast<float>((u >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((u >> 8) & 0xFF) / 255.0f, static_cast<float>(u & 0xFF) / 255.0f);
  }
  PixelConstants(6, &m_afOverlay[0][0], 2);
  QuadStream();
  Texture(4, 52);
  Texture(5, 32);
  Texture(6, 31);
  Texture(7, 54);
  Texture(14, 24);
  // The same half that UploadCurves wrote for this frame. Point filtering returns table entries
  // exactly, without mixing neighbours.
  const uint32_t uCurves = kCurveTexture + 3u * static_cast<uint32_t>(GetHalf());
  for (uint32_t i = 0; i < 3; ++i) {
    Texture(10 + i, uCurves + i);
    Filter(10 + i, kFilterPoint);
  }
  // Only the vertical mode is set here; with a scene, the horizontal one was chosen together with
  // the shader above.
  SamplerState(4, D3DSAMP_ADDRESSV, kAddressClamp);
  Filter(4, kFilterLinear);
  for (uint32_t n : {5u, 6u, 7u}) {
    Filter(n, kFilterLinear);
    Address(n, kAddressWrap, kAddressClamp);
  }
  Filter(14, kFilterPoint);
  DrawQuad();
  // Unbinds texture 24 so that the recording does not leave it bound for whatever is drawn next.
  NoTexture(14);
  End();
  return pBuffer;
}
