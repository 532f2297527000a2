/*
 * Turns the ids stored in a model's texture references and materials into counted textures and
 * shaders, and queues the model's draws. Binding stores a handle and sets kQxd20Bound to mark that
 * one reference is held; the matching unbind releases it and clears both. Binding a shader also
 * walks the material's parameter records and caches a handle in each, which ApplyMaterialParameter
 * uses later. Drawing chooses a queue from flags and takes its sort key from the depth cached in
 * the draw record. A shared list of trackers unbinds and rebinds certain textures around a device
 * loss.
 */
#include "engine/frontend/ModelBinding.h"

#include <cstring>
#include <vector>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "d3d9/d3dx9math.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/shader/ShaderContext.h"
#include "engine/system/TextureStore.h"

namespace QX::Model {

using QX::Shader::IShaderContext;
using QX::Shader::IShaderParameter;
using QX::Texture::ITextureContext;

namespace {

bool InPackRange(uint32_t nId) { return nId > 0x20000000u && nId < 0x30000000u; }

ITextureContext* Look(uint32_t nId) {
  ITextureContext* p = nullptr;
  QxTextureLookup(nId, &p);
  return p;
}

// A nonzero lookup result means failure, and only then is the fallback tried. If both fail, r
// stays unbound; otherwise r owns the new reference until UnbindTextureReference releases it.
ITextureContext* BindResolved(Qxd20TextureReference* r, uint32_t nId) {
  // Found with its reference in one step: a loader thread's last release cannot come between.
  QX::Texture::TextureContextManager& m = QX::Texture::TextureContextManager::Get();
  ITextureContext* p = nullptr;
  if (m.LookupReferenced(nId, &p) != 0 && m.LookupReferenced(kFallbackTextureId, &p) != 0) return nullptr;
  r->nContext = QX::Texture::TextureContextManager::Get().HandleOf(p);
  r->nFlags |= kQxd20Bound;
  return p;
}

struct TrackerPair {
  Qxd20TextureLostAware* pTracker;
  Qxd20TextureReference* pReference;
};
// The list owns its trackers: erasing a pair does not free pTracker, so it must be deleted first.
std::vector<TrackerPair>& Trackers() {
  static std::vector<TrackerPair> s;
  return s;
}

}  // namespace

ITextureContext* BoundTexture(const Qxd20TextureReference* r) {
  if (!r || !(r->nFlags & kQxd20Bound)) return nullptr;
  return QX::Texture::TextureContextManager::Get().FromHandle(r->nContext);
}

// Ids below 0x10000000 are looked up at each call and never marked bound, so unbinding them does
// nothing. Others are bound once, and later calls take no further reference. A pack id is first
// shifted in place: with a base of 0x100, 0x20000005 becomes 0x20000105.
ITextureContext* BindTextureReference(Qxd20TextureReference* r) {
  if (!r) return nullptr;
  if (r->nFlags & kQxd20Bound) return BoundTexture(r);
  if (InPackRange(r->nId)) r->nId += QxTextureGetIdBase();
  if (r->nId < 0x10000000u) return Look(r->nId);
  return BindResolved(r, r->nId);
}

// The offset counts only for ids below 0x10000000: id 0x10 with offset 3 looks up 0x13. Bound
// references and larger ids ignore it.
ITextureContext* BindTextureReferenceWithOffset(Qxd20TextureReference* r, uint32_t nOffset) {
  if (!r) return nullptr;
  if (r->nFlags & kQxd20Bound) return BoundTexture(r);
  if (r->nId < 0x10000000u) return Look(r->nId + nOffset);
  return BindResolved(r, r->nId);
}

void UnbindTextureReference(Qxd20TextureReference* r) {
  if (!r || !(r->nFlags & kQxd20Bound)) return;
  // Must run before the flag is cleared, because BoundTexture returns null without it.
  if (ITextureContext* p = BoundTexture(r)) p->Release();
  r->nFlags &= static_cast<uint16_t>(~kQxd20Bound);
  r->nContext = 0;
  if (InPackRange(r->nId)) r->nId -= QxTextureGetIdBase();
}

// --- materials ---

QxShaderMaterialParameter* FirstMaterialParameter(Qxd20Material* m, size_t nBytes) {
  if (!m || nBytes < kQxd20MaterialHeaderSize) return nullptr;
  const size_t nAt = kQxd20MaterialHeaderSize + static_cast<size_t>(m->nTextureCount) * sizeof(Qxd20TextureReference);
  // Testing nAt against nBytes first keeps the unsigned subtraction from wrapping.
  if (nAt > nBytes || nBytes - nAt < kQxd20ParameterHeaderSize) return nullptr;
  return reinterpret_cast<QxShaderMaterialParameter*>(reinterpret_cast<uint8_t*>(m) + nAt);
}

// nNext is an offset from r, and nBytes counts from r too. Requiring at least a header's size ends
// the chain at 0 and makes each step move forward, so a walk cannot loop.
QxShaderMaterialParameter* NextMaterialParameter(QxShaderMaterialParameter* r, size_t nBytes) {
  if (!r || r->nNext < kQxd20ParameterHeaderSize || r->nNext > nBytes) return nullptr;
  if (nBytes - r->nNext < kQxd20ParameterHeaderSize) return nullptr;
  return reinterpret_cast<QxShaderMaterialParameter*>(reinterpret_cast<uint8_t*>(r) + r->nNext);
}

// Offset 0 means no name. The terminator must lie within the nBytes left, so callers can use the
// result as a C string.
const char* MaterialParameterName(const QxShaderMaterialParameter* r, size_t nBytes) {
  if (!r || r->nName == 0 || r->nName >= nBytes) return nullptr;
  const char* p = reinterpret_cast<const char*>(r) + r->nName;
  return std::memchr(p, 0, nBytes - r->nName) ? p : nullptr;
}

IShaderContext* BoundShader(const Qxd20Material* m) {
  if (!m || !(m->nFlags & kQxd20Bound)) return nullptr;
  auto* pManager = QxShaderGetManager();
  return pManager ? pManager->FromHandle(m->nShader) : nullptr;
}

void CacheMaterialParameters(Qxd20Material* m, size_t nBytes, IShaderContext* pShader) {
  if (!pShader) return;
  QxShaderMaterialParameter* r = FirstMaterialParameter(m, nBytes);
  // Bytes from the current record to the end of the material; it shrinks with each step, for
  // example from 200 to 152 when nNext is 48.
  size_t nLeft = r ? nBytes - static_cast<size_t>(reinterpret_cast<uint8_t*>(r) - reinterpret_cast<uint8_t*>(m)) : 0;
  while (r) {
    if (const char* pszName = MaterialParameterName(r, nLeft)) {
      IShaderParameter* p = QX::Shader::ParameterFromHandle(r->nParameter);
      pShader->FindVertexParameterByKey(pszName, &p);
      // A vertex parameter wins: the pixel side is searched only while p is null.
      if (!p) pShader->FindPixelParameterByKey(pszName, &p);
      r->nParameter = QX::Shader::ParameterHandle(p);
    }
    QxShaderMaterialParameter* pNext = NextMaterialParameter(r, nLeft);
    if (pNext) nLeft -= r->nNext;
    r = pNext;
  }
}

// A material that is already bound returns its shader without another reference or a new parameter
// walk. On failure the flag stays clear, so a later call tries again.
IShaderContext* BindMaterialShader(Qxd20Material* m, size_t nBytes) {
  if (!m || nBytes < kQxd20MaterialHeaderSize) return nullptr;
  if (m->nFlags & kQxd20Bound) return BoundShader(m);
  auto* pManager = QxShaderGetManager();
  if (!pManager) return nullptr;
  // Found with its reference in one step: a loader thread's last release cannot come between.
  IShaderContext* p = nullptr;
  if (pManager->LookupReferenced(m->nShaderId, &p) != 0 && pManager->LookupReferenced(kFallbackShaderId, &p) != 0)
    return nullptr;
  m->nShader = pManager->HandleOf(p);
  CacheMaterialParameters(m, nBytes, p);
  m->nFlags |= kQxd20Bound;
  return p;
}

void UnbindMaterialShader(Qxd20Material* m) {
  if (!m || !(m->nFlags & kQxd20Bound)) return;
  if (IShaderContext* p = BoundShader(m)) p->Release();
  m->nFlags &= static_cast<uint16_t>(~kQxd20Bound);
  m->nShader = 0;
}

void ApplyMaterialParameter(QxShaderMaterialParameter* r, size_t nBytes) {
  // Records without a usable name are skipped by CacheMaterialParameters, so their nParameter was
  // never looked up and must not be used.
  if (!r || nBytes < kQxd20ParameterHeaderSize || !MaterialParameterName(r, nBytes)) return;
  IShaderParameter* p = QX::Shader::ParameterFromHandle(r->nParameter);
  if (!p) return;
  // A count of 16 needs 64 bytes, sixteen floats; any other count needs 16 bytes, even a count of
  // 1. SetValue gets no size, so the length is checked here.
  const size_t nValue = r->nCount == 16 ? 64 : 16;
  if (nBytes - kQxd20ParameterHeaderSize < nValue) return;
  p->SetValue(reinterpret_cast<uint8_t*>(r) + kQxd20ParameterHeaderSize);
}

// --- drawing ---

void QueueModelDraw(const Qxd20Material* m, QX::Draw::IRequestBase* pFirst, QX::Draw::IRequestBase* pSecond,
                    ModelDrawRecord* pRecord) {
  // A pair goes only to the order callback; with none installed, neither request is queued.
  if (pFirst && pSecond) {
    if (QxModelOrderCallback pfn = QxModelGetOrderCallback()) pfn(pFirst, pSecond, GetDepth(pRecord));
    return;
  }
  if (!pFirst) return;
  auto& rm = QX::Draw::RequestManager::Get();
  const uint32_t nDraw = QxModelGetDrawFlags();
  const uint32_t nMaterial = m ? m->nFlags : 0;
  // Draw flags override the material, and the first match wins. Without them, material flags 0x0
  // give opaque, 0x1 sorted, 0x3 far and 0xB near. Depth is worked out only for the sorted queue.
  if (nDraw & 0x20) {
    rm.PushOpaque(pFirst);
  } else if (nDraw & 0x20000) {
    rm.PushFar(pFirst);
  } else if (nDraw & 0x800) {
    rm.PushSorted(pFirst, GetDepth(pRecord));
  } else if (!(nMaterial & 0x1)) {
    rm.PushOpaque(pFirst);
  } else if (!(nMaterial & 0x2)) {
    rm.PushSorted(pFirst, GetDepth(pRecord));
  } else if (nMaterial & 0x8) {
    rm.PushNear(pFirst);
  } else {
    rm.PushFar(pFirst);
  }
}

// Bit 0 of nFlags marks fDepth as valid. Whoever changes the position or bias afterwards must
// clear it, or the old depth is used.
float GetDepth(ModelDrawRecord* r) {
  if (!r) return 0.0f;
  return (r->nFlags & 1) ? r->fDepth : ComputeDepth(r);
}

// Depth is the position's z after the current matrix combined with the view, plus the bias: z 10
// and bias 0.5 give 10.5. Without a position it is the bias alone. The push and pop leave the
// caller's matrix as it was.
float ComputeDepth(ModelDrawRecord* r) {
  if (!r) return 0.0f;
  QX::QxMatrixStackPush();
  QX::QxViewStateMultiplyView();
  D3DXVECTOR4 v{};
  if (r->pPosition) {
    const D3DXVECTOR3 p{r->pPosition[0], r->pPosition[1], r->pPosition[2]};
    D3DXVec3Transform(&v, &p, QX::QxMatrixCurrent());
  }
  r->fDepth = r->fDepthBias + v.z;
  QX::QxMatrixStackPop();
  r->nFlags |= 1;
  return r->fDepth;
}

// Replaces the upper 3x3 with its inverse transpose, the cofactors divided by the determinant, so
// normals stay perpendicular under uneven scaling: diag(2,1,1) has determinant 2 and cofactors
// diag(1,2,2), giving diag(0.5,1,1). A singular matrix is left unchanged.
void NormalMatrixOfCurrent() {
  D3DXMATRIX& m = *QX::QxMatrixCurrent();
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (det == 0.0f) return;
  const float cof[3][3] = {{e * i - f * h, f * g - d * i, d * h - e * g},
                           {c * h - b * i, a * i - c * g, b * g - a * h},
                           {b * f - c * e, c * d - a * f, a * e - b * d}};
  const float s = 1.0f / det;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) m.m[r][k] = cof[r][k];
    for (int k = 0; k < 4; ++k) m.m[r][k] *= s;
  }
}

void CopyMatrixPalette(ModelDrawRecord* r, const D3DXMATRIX* pSource, uint32_t nSourceCount, uint32_t nFirst,
                       uint32_t nLast) {
  // The range is inclusive and is stored in 16 bits, hence the 0xFFFF limit.
  if (!r || !pSource || nLast < nFirst || nLast >= nSourceCount || nLast > 0xFFFFu) return;
  r->nFirst = static_cast<uint16_t>(nFirst);
  r->nLast = static_cast<uint16_t>(nLast);
  const uint32_t n = nLast - nFirst + 1;
  auto& rm = QX::Draw::RequestManager::Get();
  if (!rm.HasArena()) return;
  void* p = nullptr;
  // Each entry takes two 64-byte matrices, plain and normal: range 2 to 4 gives n = 3 and 384
  // bytes, with the normals starting at pOut + 3. Setting the overflow stops Append from linking
  // further requests.
  if (QX::Draw::QxDrawAllocRequest(n * 128u, &p) != 0) rm.SetOverflow();
  auto* pOut = static_cast<D3DXMATRIX*>(p);
  r->pMatrices = pOut;
  r->pNormalMatrices = pOut + n;
  QX::QxMatrixStackPush();
  for (uint32_t k = 0; k < n; ++k) {
    *QX::QxMatrixCurrent() = pSource[nFirst + k];
    // Copied before NormalMatrixOfCurrent overwrites the current matrix in place. Index 0 holds
    // source matrix nFirst.
    r->pMatrices[k] = *QX::QxMatrixCurrent();
    NormalMatrixOfCurrent();
    r->pNormalMatrices[k] = *QX::QxMatrixCurrent();
  }
  QX::QxMatrixStackPop();
}

// Copies nothing, so pBase must outlive the record's use and hold the normal matrices right after
// entry nLast: for range 2 to 4 they start at entry 5. The range is not checked, so callers keep
// it within 16 bits.
void ReferMatrixPalette(ModelDrawRecord* r, D3DXMATRIX* pBase, uint32_t nFirst, uint32_t nLast) {
  if (!r) return;
  r->nFirst = static_cast<uint16_t>(nFirst);
  r->nLast = static_cast<uint16_t>(nLast);
  r->pMatrices = pBase + nFirst;
  r->pNormalMatrices = pBase + nLast + 1;
}

// --- device loss ---

Qxd20TextureLostAware::Qxd20TextureLostAware(Qxd20TextureReference* pReference)
    : m_pReference(pReference), m_nId(pReference ? pReference->nId : 0) {}
Qxd20TextureLostAware::~Qxd20TextureLostAware() = default;
void Qxd20TextureLostAware::OnDeviceLost() { UnbindTextureReference(m_pReference); }
void Qxd20TextureLostAware::OnDeviceReset() { BindTextureReference(m_pReference); }

void RegisterLostAwareTexture(Qxd20TextureReference* r) {
  if (!r || r->nId != kLostAwareTextureId) return;
  // A material that two submeshes share is linked twice: one tracker per reference, or the
  // unlink (which unregisters once) would leave the second behind.
  for (const auto& t : Trackers())
    if (t.pReference == r) return;
  Trackers().push_back({new Qxd20TextureLostAware(r), r});
}

// Removes the tracker only; a bound texture keeps its reference until UnbindTextureReference.
bool UnregisterLostAwareTexture(Qxd20TextureReference* r) {
  auto& v = Trackers();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->pReference != r) continue;
    delete it->pTracker;
    v.erase(it);
    return true;
  }
  return false;
}

// Call before the block is freed, or a later device loss would reach through dangling references.
// Only addresses are compared, over a half-open range: 0x100 bytes at 0x1000 include 0x10FF but
// not 0x1100.
void UnregisterLostAwareTexturesIn(const void* pBegin, size_t nBytes) {
  const uintptr_t uBegin = reinterpret_cast<uintptr_t>(pBegin);
  auto& v = Trackers();
  for (auto it = v.begin(); it != v.end();) {
    const uintptr_t r = reinterpret_cast<uintptr_t>(it->pReference);
    if (r >= uBegin && r - uBegin < nBytes) {
      delete it->pTracker;
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}

uint32_t GetLostAwareTextureCount() { return static_cast<uint32_t>(Trackers().size()); }

// Tests the four-byte tag alone; null or shorter input gives 0.
int32_t IsQxd20Header(const void* p, size_t n) { return p && n >= 4 && std::memcmp(p, "QDXR", 4) == 0 ? 1 : 0; }
int32_t IsGidxWrapper(const void* p, size_t n) { return p && n >= 4 && std::memcmp(p, "GIDX", 4) == 0 ? 1 : 0; }

}  // namespace QX::Model
