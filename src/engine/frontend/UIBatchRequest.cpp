#include "engine/frontend/UIBatchRequest.h"

#include <cstring>
#include <new>

#include "d3d9/d3d9.h"
#include "engine/draw/CoreRequests.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxShader.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureContext.h"
#include "engine/system/TextureStore.h"

namespace QX::Sprite {

namespace {

using QX::Draw::RequestManager;
using QX::System::DeviceState;

// The built-in shaders the batches draw with: the screen line shader for colour vertices (and
// for textured vertices without a texture), the screen polygon shader for textured vertices.
constexpr uint32_t kColourShader = 0xFFFFFFF2u;
constexpr uint32_t kTexturedShader = 0xFFFFFFF7u;

// One declaration a vertex size (12, 16, 20 bytes), made on the render thread at first use on a
// device and kept until the shaders go; texture coordinates are signed 16-bit texels.
enum : BYTE { kFloat2 = 1, kFloat3 = 2, kColour4 = 4, kShort2 = 6 };
enum : BYTE { kUsePosition = 0, kUseTexcoord = 5, kUseColour = 10 };

struct UserBatchFormats {
  IDirect3DDevice9* pDevice = nullptr;
  IDirect3DVertexDeclaration9* apDecl[3] = {};
};
UserBatchFormats g_formats;

IDirect3DVertexDeclaration9* FormatOf(IDirect3DDevice9* d, uint32_t nVertexSize) {
  if (g_formats.pDevice != d) {
    ReleaseUserBatchFormats();
    g_formats.pDevice = d;
  }
  const uint32_t n = nVertexSize == 12 ? 0 : nVertexSize == 16 ? 1 : 2;
  if (!g_formats.apDecl[n]) {
    const WORD nColourAt = n == 2 ? 12 : 8;
    const D3DVERTEXELEMENT9 aElements[] = {
        {0, 0, n == 2 ? kFloat3 : kFloat2, 0, kUsePosition, 0},
        {0, nColourAt, kColour4, 0, kUseColour, 0},
        {0, static_cast<WORD>(nColourAt + 4), kShort2, 0, kUseTexcoord, 0},
        D3DDECL_END()};
    D3DVERTEXELEMENT9 aUsed[4];
    const uint32_t nUsed = n == 0 ? 2 : 3;
    for (uint32_t i = 0; i < nUsed; ++i) aUsed[i] = aElements[i];
    aUsed[nUsed] = aElements[3];
    if (FAILED(d->CreateVertexDeclaration(aUsed, &g_formats.apDecl[n]))) g_formats.apDecl[n] = nullptr;
  }
  return g_formats.apDecl[n];
}

// Stencil operations and compare functions of the device.
constexpr DWORD kOpKeep = 1, kOpZero = 2, kOpReplace = 3;
constexpr DWORD kCmpNotEqual = 6, kCmpAlways = 8;

// The stencil states of the area-mask bits of a batch (kBatchMaskWrite, kBatchMaskOutside or
// both), and the device's defaults back after it.
void EnterMask(IDirect3DDevice9* d, uint32_t nMask) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
  d->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  d->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  d->SetRenderState(D3DRS_STENCILZFAIL, kOpKeep);
  if (nMask == kBatchMaskWrite) {
    d->SetRenderState(D3DRS_STENCILFUNC, kCmpAlways);
    d->SetRenderState(D3DRS_STENCILPASS, kOpReplace);
    d->SetRenderState(D3DRS_STENCILREF, 1);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  } else if (nMask == kBatchMaskOutside) {
    d->SetRenderState(D3DRS_STENCILFUNC, kCmpNotEqual);
    d->SetRenderState(D3DRS_STENCILREF, 1);
    d->SetRenderState(D3DRS_STENCILFAIL, kOpZero);
    d->SetRenderState(D3DRS_STENCILPASS, kOpKeep);
  } else {
    d->SetRenderState(D3DRS_STENCILFUNC, kCmpAlways);
    d->SetRenderState(D3DRS_STENCILPASS, kOpZero);
  }
}
void LeaveMask(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_STENCILFUNC, kCmpAlways);
  d->SetRenderState(D3DRS_STENCILFAIL, kOpKeep);
  d->SetRenderState(D3DRS_STENCILPASS, kOpKeep);
  d->SetRenderState(D3DRS_STENCILREF, 0);
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
}

D3DPRIMITIVETYPE DeviceTypeOf(uint32_t nPrimitive) {
  switch (nPrimitive) {
    case kBatchLineStrip: return D3DPT_LINESTRIP;
    case kBatchLineList: return D3DPT_LINELIST;
    case kBatchTriangleList: return D3DPT_TRIANGLELIST;
    case kBatchTriangleStrip: return D3DPT_TRIANGLESTRIP;
    default: return D3DPT_TRIANGLEFAN;
  }
}

class RequestUserBatch final : public QX::Draw::RequestBase {
public:
  RequestUserBatch(uint32_t nPrimitive, uint32_t nVertexSize, uint32_t nCount, uint32_t nTextureId, uint32_t nFlags,
                   const float* pConstants)
      : m_nPrimitive(nPrimitive), m_nVertexSize(nVertexSize), m_nCount(nCount), m_nTextureId(nTextureId),
        m_nFlags(nFlags) {
    if (pConstants) std::memcpy(m_afConstants, pConstants, sizeof(m_afConstants));
  }
  uint8_t* Vertices() { return reinterpret_cast<uint8_t*>(this + 1); }

  int32_t Execute() override {
    IDirect3DDevice9* d = DeviceState::Get().GetDevice();
    if (!d) return 0;
    const uint32_t nPrimitives = BatchPrimitiveCount(m_nPrimitive, m_nCount);
    if (nPrimitives == 0) return 0;
    // The texture is held for the draw: the window thread may drop its last reference (a mission's
    // textures released at its end) while this frame's requests still run here.
    struct Held {
      QX::Texture::ITextureContext* p = nullptr;
      bool bHeld = false;
      ~Held() {
        if (bHeld && p) p->Release();
      }
    } held;
    if (m_nTextureId && QX::Texture::TextureContextManager::Get().LookupForDraw(m_nTextureId, &held.p, &held.bHeld) != 0)
      held.p = nullptr;
    QX::Texture::ITextureContext* pTexture = held.p;
    const bool bTextured = pTexture && m_nVertexSize != 12;
    const uint32_t nShader = bTextured ? kTexturedShader : kColourShader;
    d->SetVertexShader(QxShaderGetVertexShader(nShader));
    d->SetPixelShader(QxShaderGetPixelShader(nShader));
    d->SetVertexDeclaration(FormatOf(d, m_nVertexSize));
    if (pTexture) {
      const uint32_t nFilter = (m_nFlags & 0x10) ? 2 : 1;
      // A context that cannot bind (an empty built-in slot) leaves no earlier texture on the stage.
      if (pTexture->BindWithSamplerStates(0, &DeviceState::Get(), nFilter, nFilter, 0, 0, 0.0f) < 0)
        d->SetTexture(0, nullptr);
    } else {
      d->SetTexture(0, nullptr);
    }
    if (bTextured) {
      uint32_t w = 0, h = 0;
      if (pTexture->GetSize(&w, &h) != 0) w = h = 0;
      const float afSize[4] = {static_cast<float>(w ? w : 1), static_cast<float>(h ? h : 1), 0.0f, 0.0f};
      d->SetVertexShaderConstantF(4, afSize, 1);
    }
    DeviceState::Get().SetBlendMode(m_nFlags & 0xF);
    d->SetRenderState(D3DRS_ZENABLE, (m_nFlags & 0x100) ? 1 : 0);
    d->SetRenderState(D3DRS_CULLMODE, 1);
    d->SetVertexShaderConstantF(0, m_afConstants, 4);
    const uint32_t nMask = m_nFlags & (kBatchMaskWrite | kBatchMaskOutside);
    if (nMask) EnterMask(d, nMask);
    d->DrawPrimitiveUP(DeviceTypeOf(m_nPrimitive), nPrimitives, Vertices(), m_nVertexSize);
    if (nMask) LeaveMask(d);
    DeviceState::Get().SetBlendMode(0);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    d->SetRenderState(D3DRS_CULLMODE, 2);
    return 0;
  }

private:
  uint32_t m_nPrimitive, m_nVertexSize, m_nCount, m_nTextureId, m_nFlags;
  float m_afConstants[16] = {};
};

// Room for a request of the given size, under the caller's build scope; null when none.
void* Room(uint32_t nBytes) {
  RequestManager& rm = RequestManager::Get();
  if (!rm.HasArena()) return nullptr;
  uint32_t nLeft = 0, nHalf = 0;
  rm.GetArenaUsage(&nLeft, &nHalf);
  // The arena rounds to 128 bytes; a block that does not fit is refused before the arena
  // would rewind over the frame's requests.
  if (((uint64_t{nBytes} + 127) & ~uint64_t{127}) > nLeft) return nullptr;
  void* p = nullptr;
  if (QX::Draw::QxDrawAllocRequest(nBytes, &p) != 0) {
    rm.SetOverflow();
    return nullptr;
  }
  return p;
}

}  // namespace

void ReleaseUserBatchFormats() {
  for (IDirect3DVertexDeclaration9*& p : g_formats.apDecl) {
    if (p) p->Release();
    p = nullptr;
  }
  g_formats.pDevice = nullptr;
}

uint32_t BatchPrimitiveCount(uint32_t nPrimitive, uint32_t nCount) {
  switch (nPrimitive) {
    case kBatchLineStrip: return nCount >= 2 ? nCount - 1 : 0;
    case kBatchLineList: return nCount / 2;
    case kBatchTriangleList: return nCount / 3;
    case kBatchTriangleStrip:
    case kBatchTriangleFan: return nCount >= 3 ? nCount - 2 : 0;
    default: return 0;
  }
}

bool DrawUserBatch(uint32_t nPrimitive, uint32_t nVertexSize, const void* pVertices, uint32_t nCount,
                   uint32_t nTextureId, uint32_t nFlags, const float* pConstants16) {
  if (!pVertices || (nVertexSize != 12 && nVertexSize != 16 && nVertexSize != 20)) return false;
  if (BatchPrimitiveCount(nPrimitive, nCount) == 0) return false;
  const uint64_t nBytes = sizeof(RequestUserBatch) + uint64_t{nVertexSize} * nCount;
  if (nBytes > 0x1000000u) return false;
  QX::Draw::RequestBuildScope build;
  void* p = Room(static_cast<uint32_t>(nBytes));
  if (!p) return false;
  auto* r = new (p) RequestUserBatch(nPrimitive, nVertexSize, nCount, nTextureId, nFlags, pConstants16);
  std::memcpy(r->Vertices(), pVertices, static_cast<size_t>(uint64_t{nVertexSize} * nCount));
  RequestManager::Get().Append(r);
  return true;
}

bool BeginBatchGroup(const char* pszName) {
  QX::Draw::RequestBuildScope build;
  void* p = Room(sizeof(QX::Draw::RequestEvent));
  if (!p) return false;
  // The group's name, widened byte by byte and cut to 31 characters.
  char16_t szName[32] = {};
  for (size_t i = 0; pszName && pszName[i] && i + 1 < sizeof(szName) / sizeof(szName[0]); ++i)
    szName[i] = static_cast<char16_t>(static_cast<unsigned char>(pszName[i]));
  RequestManager::Get().Append(new (p) QX::Draw::RequestEvent(0xFFFFFFFFu, szName));
  return true;
}

bool EndBatchGroup() {
  QX::Draw::RequestBuildScope build;
  void* p = Room(sizeof(QX::Draw::RequestEvent));
  if (!p) return false;
  RequestManager::Get().Append(new (p) QX::Draw::RequestEvent(0xFFFFFFFFu, nullptr));
  return true;
}

}  // namespace QX::Sprite
