/*
 * Turns sprites, polygons, particles, lines and primitives into requests queued on the request
 * manager. The draws share one path: check set-up and arena, settle the matrix on the stack, then
 * under a BuildGuard allocate the request, set the shader's parameters, capture their values and
 * queue the result. Parameter objects are shared between draws of a shader, so setting and
 * capturing must stay inside one guard. SetupSpriteBatchers has to run first, because a batcher
 * that is not set up drops its draws silently. The free functions at the end forward to fixed
 * batchers.
 */
#include "engine/frontend/SpriteBatcher.h"

#include <cstring>
#include <new>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxSprite.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/frontend/SpriteRequests.h"
#include "engine/frontend/UIBatchRequest.h"
#include "engine/shader/QsxrPack.h"
#include "engine/shader/ShaderContext.h"
#include "engine/system/TextureContext.h"
#include "engine/system/TextureStore.h"

namespace QX::Sprite {

extern const uint8_t* const kEmbeddedPacks[];
extern const size_t kEmbeddedPackSizes[];
extern const uint32_t kEmbeddedPackCount;

using QX::Draw::RequestManager;
using QX::Shader::IShaderContext;
using QX::Texture::ITextureContext;

namespace {

// Indexed like kSpecs and kEmbeddedPacks, not by the value of BatcherKind; GetBatcher translates
// between the two.
SpriteBatcher g_aBatchers[kBatcherCount];

struct BatcherSpec {
  BatcherKind kind;
  uint32_t nShaderId;
};
// In the order of the embedded packs (shaders/1_... to 7_...).
constexpr BatcherSpec kSpecs[kBatcherCount] = {
    {BatcherKind::ScreenSprite, 0xFFFFFFF4u}, {BatcherKind::WorldSprite, 0xFFFFFFF3u},
    {BatcherKind::ScreenPolygon, 0xFFFFFFF7u}, {BatcherKind::WorldPolygon, 0xFFFFFFF6u},
    {BatcherKind::Particle, 0xFFFFFFF5u}, {BatcherKind::ScreenLine, 0xFFFFFFF2u},
    {BatcherKind::WorldPrimitive, 0xFFFFFFF1u},
};

// Offsets in units of the object's size. Pivot 0 on a 100 by 40 sprite shifts it by (50, -20);
// pivot 4 leaves it centred, and Pivot uses that entry for numbers past 8.
constexpr float kPivots[9][2] = {{0.5f, -0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f},  {0.0f, -0.5f}, {0.0f, 0.0f},
                                 {0.0f, 0.5f},  {-0.5f, -0.5f}, {-0.5f, 0.0f}, {-0.5f, 0.5f}};

const float* Pivot(uint32_t n) { return kPivots[n < 9 ? n : 4]; }

// The texture and its size as textureSize (w, h, 0, 0).
ITextureContext* TextureAndSize(uint32_t nId, float* pSize) {
  // Cleared first, so that a failed lookup or size query still leaves a defined textureSize of
  // zeros for the shader.
  pSize[0] = pSize[1] = pSize[2] = pSize[3] = 0.0f;
  ITextureContext* p = nullptr;
  if (QxTextureLookup(nId, &p) != 0) return nullptr;
  uint32_t w = 0, h = 0;
  if (p && p->GetSize(&w, &h) == 0) {
    pSize[0] = static_cast<float>(w);
    pSize[1] = static_cast<float>(h);
  }
  return p;
}

// A failed allocation is recorded on the request manager as an overflow, besides the null result.
void* AllocRequest(uint32_t nBytes) {
  void* p = nullptr;
  if (QX::Draw::QxDrawAllocRequest(nBytes, &p) != 0) RequestManager::Get().SetOverflow();
  return p;
}

// A shader need not have each of the four parameters looked up in Setup; one that was not found is
// skipped.
void SetValue(QX::Shader::IShaderParameter* p, const void* pValue) {
  if (p) p->SetValue(pValue);
}

// Picks the queue from the flags. The placement mask is tested first and does not contain 0x800 or
// 0x8000, so those bits matter only together with a mask bit: 0x800 alone goes to the opaque
// queue, while 0x801 goes to the far queue for a sprite and the near queue for a particle. 0x8001
// sends a particle to the far queue but leaves a sprite sorted by depth.
void Place(QX::Draw::IRequestBase* p, uint32_t nFlags, float fDepth, bool bParticle) {
  auto& rm = RequestManager::Get();
  if (!(nFlags & kPlacementMask)) {
    rm.PushOpaque(p);
  } else if (nFlags & 0x800) {
    if (bParticle) rm.PushNear(p);
    else rm.PushFar(p);
  } else if (bParticle && (nFlags & 0x8000)) {
    rm.PushFar(p);
  } else {
    rm.PushSorted(p, fDepth);
  }
}

class LockGuard {
public:
  explicit LockGuard(EngineLock& l) : m_l(l) { m_l.Enter(); }
  ~LockGuard() { m_l.Leave(); }

private:
  EngineLock& m_l;
};

// The batcher's lock, then the request manager's around building a request and queueing it.
class BuildGuard {
public:
  explicit BuildGuard(EngineLock& l) : m_batcher(l) {}

private:
  // Members are constructed in declaration order and destroyed in reverse, so this order is the
  // lock order. Swapping the two would take the locks the other way round and could deadlock
  // against code that keeps the present order.
  LockGuard m_batcher;
  QX::Draw::RequestBuildScope m_build;
};

}  // namespace

// Maps viewport pixels to clip space for points with w = 1. At a width of 1280, x = 640 gives 640
// * 2 / 1280 - 1 = 0. At a height of 720 and fYScale 2, y = -720 gives -2 + 1 = -1, the bottom
// edge; with fYScale -2 the same edge is y = +720. A zero viewport side gives a zero scale instead
// of a division by zero.
void ScreenProjection(D3DXMATRIX* pOut, float fYScale) {
  QX::QxViewStateGetProjection(pOut);
  float x = 0, y = 0, w = 0, h = 0, zn = 0, zf = 0;
  QxDrawGetViewport(&x, &y, &w, &h, &zn, &zf);
  pOut->m[0][0] = w != 0.0f ? 2.0f / w : 0.0f;
  pOut->m[1][1] = h != 0.0f ? fYScale / h : 0.0f;
  pOut->m[3][0] = -1.0f;
  pOut->m[3][1] = 1.0f;
}

bool SpriteBatcher::Setup(BatcherKind kind, uint32_t nShaderId, const void* pPack, size_t nPackSize) {
  m_kind = kind;
  m_nShaderId = nShaderId;
  // The lock is made once and before anything can fail, so a repeated Setup does not initialise it
  // twice and Teardown also deletes it after a failed Setup.
  if (!m_bLock) {
    m_lock.Init();
    m_bLock = true;
  }
  QX::Shader::QsxrReader r;
  QX::Shader::QsxrEntry e{};
  // Next has to deliver an entry; an empty or unreadable pack ends the set-up here, with m_bSetUp
  // still 0.
  if (r.Begin(pPack, nPackSize) != 0 || r.Next(&e) != 1) return false;
  QX::Shader::ShaderContextXenon* c = QX::Shader::ShaderContextManager::Get().CreateContext(nShaderId);
  if (!c) return false;
  if (c->Create(&e, 0) != 0) return false;
  m_pShader = c;
  m_pColor = QxShaderGetParameter(nShaderId, "color");
  m_pTextureSize = QxShaderGetParameter(nShaderId, "textureSize");
  m_pTransform = QxShaderGetParameter(nShaderId, "transform");
  m_pZOffset = QxShaderGetParameter(nShaderId, "zOffset");
  // Set last, after the shader and parameters are in place, because the draws take this flag as
  // leave to use them.
  m_bSetUp = 1;
  return true;
}

// Clears m_bSetUp before deleting the lock: a draw that starts afterwards returns at its first
// test and does not enter a deleted lock. Draws already running must have finished. A second call
// finds nothing left to release.
void SpriteBatcher::Teardown() {
  if (m_pShader) m_pShader->ReleaseResources();
  m_pShader = nullptr;
  m_pColor = m_pTextureSize = m_pTransform = m_pZOffset = nullptr;
  m_bSetUp = 0;
  if (m_bLock) m_lock.Delete();
  m_bLock = false;
}

bool SpriteBatcher::IsScreen() const {
  return m_kind == BatcherKind::ScreenSprite || m_kind == BatcherKind::ScreenPolygon ||
         m_kind == BatcherKind::ScreenLine;
}

uint8_t* SpriteBatcher::Capture(IShaderContext* pShader) {
  uint32_t n = 0;
  if (!pShader || pShader->GetParameterSize(&n) != 0) return nullptr;
  auto* p = static_cast<uint8_t*>(AllocRequest(n));
  // The write gets a separate cursor that it can advance, so p still points to the start of the
  // values when it is returned.
  uint8_t* pCursor = p;
  pShader->WriteParameterValues(&pCursor);
  return p;
}

void SpriteBatcher::DrawSprite(const QxSpriteObject* o) {
  if (o) DrawSpriteTextured(o, 0, o->nTextureId, 0);
}

// The extra flags are combined with the object's before any test, so a caller can add a flag such
// as 0x20 but cannot remove one. The fourth argument is ignored.
void SpriteBatcher::DrawSpriteTextured(const QxSpriteObject* o, uint32_t nExtraFlags, uint32_t nTextureId, uint32_t) {
  if (!m_bSetUp || !o || !RequestManager::Get().HasArena()) return;
  const uint32_t nFlags = o->nFlags | nExtraFlags;
  QX::QxMatrixStackPush();
  float afSize[4];
  ITextureContext* pTexture = TextureAndSize(nTextureId, afSize);
  const bool bScreen = IsScreen();
  // Screen sprites are given with y down, while the projection below is used with y up (fYScale
  // 2), so y is negated here. A sprite at y = 360 in a 720 high viewport becomes -360, and -360 *
  // 2 / 720 + 1 = 0 is the middle.
  if (bScreen) QX::QxMatrixTranslate(o->fX, -o->fY, -o->fZ);
  else QX::QxMatrixTranslate(o->fX, o->fY, o->fZ);
  QX::QxMatrixRotateZ(o->nRotation);
  QX::QxMatrixScale(o->fScaleX, o->fScaleY, 1.0f);
  const float* pv = Pivot(o->nPivot);
  // The pivot offset is scaled by the object's size here because the scale to width and height is
  // a separate step after it.
  QX::QxMatrixTranslate(pv[0] * o->fWidth, pv[1] * o->fHeight, 0.0f);
  QX::QxMatrixScale(o->fWidth, o->fHeight, 1.0f);
  if (bScreen) {
    D3DXMATRIX p;
    ScreenProjection(&p, 2.0f);
    QX::QxMatrixMultiply(p);
  }
  // Without 0x20 the object's colour is ignored and the sprite is drawn with white.
  const float afColor[4] = {(nFlags & 0x20) ? o->fR : 1.0f, (nFlags & 0x20) ? o->fG : 1.0f,
                            (nFlags & 0x20) ? o->fB : 1.0f, (nFlags & 0x20) ? o->fA : 1.0f};
  // Refers to the top of the matrix stack itself, so both the parameter and the depth in m[3][2]
  // must be read before the pop below.
  const D3DXMATRIX& m = *QX::QxMatrixCurrent();
  IShaderContext* pShader = m_pShader;
  const bool bOwn = (nFlags & 0x4000) != 0;
  if (bOwn) {
    pShader = nullptr;
    // An object whose own shader is not found is not drawn; it does not fall back to the batcher's
    // shader. The function still runs on to the pop, which keeps the stack balanced.
    if (QxShaderLookup(o->nShaderId, &pShader) != 0) pShader = nullptr;
  }
  if (pShader) {
    BuildGuard g(m_lock);
    void* pMemory = AllocRequest(sizeof(RequestSprite3d));
    if (bOwn) {
      // The batcher's cached parameter objects belong to its built-in shader, so another shader's
      // parameters are set by name.
      QxShaderSetParameter(o->nShaderId, "textureSize", afSize);
      QxShaderSetParameter(o->nShaderId, "color", afColor);
      QxShaderSetParameter(o->nShaderId, "transform", &m);
    } else {
      SetValue(m_pTextureSize, afSize);
      SetValue(m_pColor, afColor);
      SetValue(m_pTransform, &m);
    }
    const uint8_t* pValues = Capture(pShader);
    auto* r = new (pMemory) RequestSprite3d(pShader, pValues, pTexture, o, m.m[3][2]);
    Place(r, nFlags, r->GetDepth(), false);
  }
  QX::QxMatrixStackPop();
}

void SpriteBatcher::DrawPolygon(const void* pVertices, uint32_t nCount, uint32_t nTextureId, uint32_t nFlags) {
  if (!m_bSetUp || !pVertices || nCount == 0 || !RequestManager::Get().HasArena()) return;
  QX::QxMatrixStackPush();
  float afSize[4];
  ITextureContext* pTexture = TextureAndSize(nTextureId, afSize);
  if (IsScreen()) {
    // Polygon vertices are not negated one by one as a sprite's position is: z is flipped by this
    // scale and y by the negative fYScale, so y = 720 in a 720 high viewport gives -2 + 1 = -1,
    // the bottom edge.
    QX::QxMatrixScale(1.0f, 1.0f, -1.0f);
    D3DXMATRIX p;
    ScreenProjection(&p, -2.0f);
    QX::QxMatrixMultiply(p);
  }
  const D3DXMATRIX& m = *QX::QxMatrixCurrent();
  {
    BuildGuard g(m_lock);
    void* pMemory = AllocRequest(sizeof(RequestSpritePoly3d));
    // No colour is set here, so the captured colour parameter, if the shader has one, is whatever
    // was last set on it.
    SetValue(m_pTextureSize, afSize);
    SetValue(m_pTransform, &m);
    const uint8_t* pValues = Capture(m_pShader);
    auto* r = new (pMemory) RequestSpritePoly3d(m_pShader, pValues, pTexture, nFlags, nCount, pVertices, m.m[3][2]);
    Place(r, nFlags, r->GetDepth(), false);
  }
  QX::QxMatrixStackPop();
}

void SpriteBatcher::DrawParticles(QxParticle* pList, uint32_t nCount, uint32_t nTextureId, float fWidth, float fHeight,
                                  uint32_t nFlags) {
  DrawParticlesWith(pList, nCount, nTextureId, fWidth, fHeight, nFlags, false);
}

void SpriteBatcher::DrawParticlesRotated(QxParticle* pList, uint32_t nCount, uint32_t nTextureId, float fWidth,
                                         float fHeight, uint32_t nFlags) {
  DrawParticlesWith(pList, nCount, nTextureId, fWidth, fHeight, nFlags, true);
}

void SpriteBatcher::DrawParticlesWith(QxParticle* pList, uint32_t nCount, uint32_t nTextureId, float fWidth,
                                      float fHeight, uint32_t nCallFlags, bool bThree) {
  if (!m_bSetUp || !pList || !RequestManager::Get().HasArena()) return;
  float afSize[4];
  ITextureContext* pTexture = TextureAndSize(nTextureId, afSize);
  D3DXMATRIX basis;
  QX::QxViewStateGetView(&basis);
  // For a view made of rotation and translation, the transposed 3x3 part is the inverse rotation,
  // which turns the particle to face the viewer. The transpose moves the translation into the
  // fourth column, where it is cleared so that only the rotation remains.
  D3DXMatrixTranspose(&basis, &basis);
  basis.m[0][3] = basis.m[1][3] = basis.m[2][3] = 0.0f;
  basis.m[3][0] = basis.m[3][1] = basis.m[3][2] = 0.0f;
  basis.m[3][3] = 1.0f;
  const float afZOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (uint32_t i = 0; i < nCount; ++i) {
    QxParticle& q = pList[i];
    // Flags are merged per particle, so particles of one list can end up in different queues.
    const uint32_t nFlags = nCallFlags | q.nFlags;
    QX::QxMatrixStackPush();
    QX::QxMatrixTranslate(q.fX, q.fY, q.fZ);
    QX::QxMatrixMultiplyLeft(basis);
    if (bThree) {
      QX::QxMatrixRotateX(q.anRotation[0]);
      QX::QxMatrixRotateY(q.anRotation[1]);
    }
    // With a single rotation, anRotation[0] is the angle about z; with three, the same element is
    // the angle about x and z comes from anRotation[2].
    QX::QxMatrixRotateZ(bThree ? q.anRotation[2] : q.anRotation[0]);
    QX::QxMatrixScale(q.fScaleX, q.fScaleY, 1.0f);
    const float* pv = Pivot(q.nPivot);
    QX::QxMatrixTranslate(pv[0] * fWidth, pv[1] * fHeight, 0.0f);
    QX::QxMatrixScale(fWidth, fHeight, 1.0f);
    float afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Without 0x10000 the vertex colours are overwritten with white in the caller's own list, so
    // the change outlasts the call, and the particle colour applies only with 0x20. With 0x10000
    // the vertex colours are kept and the particle colour is used whether or not 0x20 is set.
    if (!(nFlags & 0x10000)) {
      for (auto& c : q.afVertexColor) c[0] = c[1] = c[2] = c[3] = 1.0f;
      if (nFlags & 0x20) std::memcpy(afColor, &q.fR, sizeof(afColor));
    } else {
      std::memcpy(afColor, &q.fR, sizeof(afColor));
    }
    const D3DXMATRIX& m = *QX::QxMatrixCurrent();
    {
      // Taken per particle and not around the loop, so requests from other threads can be queued
      // between two particles of a list.
      BuildGuard g(m_lock);
      void* pMemory = AllocRequest(sizeof(RequestParticle3d));
      SetValue(m_pColor, afColor);
      SetValue(m_pTextureSize, afSize);
      SetValue(m_pZOffset, afZOffset);
      SetValue(m_pTransform, &m);
      const uint8_t* pValues = Capture(m_pShader);
      auto* r = new (pMemory) RequestParticle3d(m_pShader, pValues, pTexture, &q, nFlags, m.m[3][2]);
      Place(r, nFlags, r->GetDepth(), true);
    }
    QX::QxMatrixStackPop();
  }
}

void SpriteBatcher::DrawLines(const void* pVertices, uint32_t nCount, const D3DXMATRIX* pTransform, uint32_t nFlags) {
  if (!m_bSetUp || !pVertices || nCount == 0 || !RequestManager::Get().HasArena()) return;
  QX::QxMatrixStackPush();
  if (IsScreen()) {
    // The caller's transform replaces the top of the stack instead of being combined with it; the
    // push above preserves the previous matrix. World batchers ignore pTransform and a null one
    // keeps the current matrix.
    if (pTransform) *QX::QxMatrixCurrent() = *pTransform;
    D3DXMATRIX p;
    ScreenProjection(&p, 2.0f);
    QX::QxMatrixMultiply(p);
  }
  const D3DXMATRIX& m = *QX::QxMatrixCurrent();
  {
    BuildGuard g(m_lock);
    void* pMemory = AllocRequest(sizeof(QX::Line::RequestLine3d));
    SetValue(m_pTransform, &m);
    const uint8_t* pValues = Capture(m_pShader);
    // Lines are appended without going through Place, so their flags reach the request but do not
    // choose a queue.
    RequestManager::Get().Append(new (pMemory) QX::Line::RequestLine3d(m_pShader, pValues, pVertices, nCount, nFlags));
  }
  QX::QxMatrixStackPop();
}

void SpriteBatcher::DrawPrimitive(uint32_t nShaderId, uint32_t nTextureId, const void* pVertices, uint32_t nCount,
                                  const uint16_t* pIndices, uint32_t nIndexCount) {
  DrawPrimitiveWith(nullptr, nShaderId, nTextureId, pVertices, nCount, pIndices, nIndexCount);
}

void SpriteBatcher::DrawPrimitive(const QX::Primitive::PrimitiveDescriptor& desc, uint32_t nShaderId,
                                  uint32_t nTextureId, const void* pVertices, uint32_t nCount,
                                  const uint16_t* pIndices, uint32_t nIndexCount) {
  DrawPrimitiveWith(&desc, nShaderId, nTextureId, pVertices, nCount, pIndices, nIndexCount);
}

void SpriteBatcher::DrawPrimitiveWith(const QX::Primitive::PrimitiveDescriptor* pDesc, uint32_t nShaderId,
                                      uint32_t nTextureId, const void* pVertices, uint32_t nCount,
                                      const uint16_t* pIndices, uint32_t nIndexCount) {
  // A ready source counts only when both its flag and its pointer are set; otherwise the caller's
  // own array is needed.
  const bool bReadyVertices = pDesc && (pDesc->nFlags & QX::Primitive::kPrimitiveReadyVertices) && pDesc->pVertexSource;
  const bool bReadyIndices = pDesc && (pDesc->nFlags & QX::Primitive::kPrimitiveReadyIndices) && pDesc->pIndexSource;
  if (!m_bSetUp || (!pVertices && !bReadyVertices) || nCount == 0 || !RequestManager::Get().HasArena()) return;
  IShaderContext* pShader = m_pShader;
  // The two lookups fail differently: an unknown shader drops the draw, whereas an unknown texture
  // leaves the primitive untextured.
  if (nShaderId && QxShaderLookup(nShaderId, &pShader) != 0) return;
  ITextureContext* pTexture = nullptr;
  if (nTextureId && QxTextureLookup(nTextureId, &pTexture) != 0) pTexture = nullptr;
  // The matrix is only read, so this path needs no push or pop.
  const D3DXMATRIX& m = *QX::QxMatrixCurrent();
  BuildGuard g(m_lock);
  // Compares shaders, not ids, so an id that resolves to the batcher's own shader also uses the
  // cached parameter.
  if (pShader == m_pShader) SetValue(m_pTransform, &m);
  else QxShaderSetParameter(nShaderId, "transform", &m);
  QX::Draw::IRequestBase* r = nullptr;
  // An index count of zero selects the non-indexed request even when indices are given.
  if ((pIndices || bReadyIndices) && nIndexCount) {
    void* pMemory = AllocRequest(sizeof(QX::Primitive::RequestPrimitiveIndexed3d));
    const uint8_t* pValues = Capture(pShader);
    r = pDesc ? new (pMemory) QX::Primitive::RequestPrimitiveIndexed3d(pShader, pValues, pTexture, *pDesc, nCount,
                                                                       pVertices, nIndexCount, pIndices)
              : new (pMemory) QX::Primitive::RequestPrimitiveIndexed3d(pShader, pValues, pTexture, nCount, pVertices,
                                                                       nIndexCount, pIndices);
  } else {
    void* pMemory = AllocRequest(sizeof(QX::Primitive::RequestPrimitive3d));
    const uint8_t* pValues = Capture(pShader);
    r = pDesc ? new (pMemory) QX::Primitive::RequestPrimitive3d(pShader, pValues, pTexture, *pDesc, nCount, pVertices)
              : new (pMemory) QX::Primitive::RequestPrimitive3d(pShader, pValues, pTexture, nCount, pVertices);
  }
  // Appended directly like lines: neither placement flags nor depth play a part.
  RequestManager::Get().Append(r);
}

// Searches by kind because the table order differs from the enum: n = 1 (ScreenPolygon) is found
// at kSpecs[2] and yields g_aBatchers[2]. The batcher is returned whether or not it is set up.
SpriteBatcher* GetBatcher(uint32_t n) {
  for (uint32_t i = 0; i < kBatcherCount; ++i)
    if (static_cast<uint32_t>(kSpecs[i].kind) == n) return &g_aBatchers[i];
  return nullptr;
}

// Can be called again: batchers already set up are skipped and failed ones retried. One failure is
// reported and does not stop the rest.
void SetupSpriteBatchers() {
  for (uint32_t i = 0; i < kBatcherCount && i < kEmbeddedPackCount; ++i) {
    if (g_aBatchers[i].IsSetUp()) continue;
    if (!g_aBatchers[i].Setup(kSpecs[i].kind, kSpecs[i].nShaderId, kEmbeddedPacks[i], kEmbeddedPackSizes[i]))
      QX::EngineDebugPrint("QX::Sprite: the shader 0x%08X of batcher %u was not created\n", kSpecs[i].nShaderId, i);
  }
}

void TeardownSpriteBatchers() {
  ReleaseUserBatchFormats();
  for (SpriteBatcher& b : g_aBatchers) b.Teardown();
}

}  // namespace QX::Sprite

using QX::Sprite::BatcherKind;
using QX::Sprite::GetBatcher;

// The numbers 0 to 4 equal the BatcherKind values. Each of these kinds has an entry in kSpecs, so
// the result is not null and the forwarders below use it without a test.
QX::Sprite::SpriteBatcher* GetSpriteBatcher0() { return GetBatcher(static_cast<uint32_t>(BatcherKind::ScreenSprite)); }
QX::Sprite::SpriteBatcher* GetSpriteBatcher1() { return GetBatcher(static_cast<uint32_t>(BatcherKind::ScreenPolygon)); }
QX::Sprite::SpriteBatcher* GetSpriteBatcher2() { return GetBatcher(static_cast<uint32_t>(BatcherKind::WorldSprite)); }
QX::Sprite::SpriteBatcher* GetSpriteBatcher3() { return GetBatcher(static_cast<uint32_t>(BatcherKind::WorldPolygon)); }
QX::Sprite::SpriteBatcher* GetSpriteBatcher4() { return GetBatcher(static_cast<uint32_t>(BatcherKind::Particle)); }

void QxSpriteDrawObject(const QxSpriteObject* pObject) { GetSpriteBatcher2()->DrawSprite(pObject); }
void QxSpriteDrawObjectB(const QxSpriteObject* pObject) { GetSpriteBatcher3()->DrawSprite(pObject); }
void QxSpriteDrawTextured(const QxSpriteObject* pObject, uint32_t nFlags, uint32_t nTextureId, uint32_t nValue) {
  GetSpriteBatcher4()->DrawSpriteTextured(pObject, nFlags, nTextureId, nValue);
}
void QxSpriteDrawTexturedB(const QxSpriteObject* pObject, uint32_t nFlags, uint32_t nTextureId, uint32_t nValue) {
  GetSpriteBatcher0()->DrawSpriteTextured(pObject, nFlags, nTextureId, nValue);
}
void QxSpriteDrawStrip(const void* pVertices, uint32_t nCount, uint32_t nTextureId, uint32_t nFlags, uint32_t,
                       uint32_t) {
  GetSpriteBatcher1()->DrawPolygon(pVertices, nCount, nTextureId, nFlags);
}
// Takes a length in bytes at 48 a vertex. A remainder is dropped, so 100 bytes give 2 vertices,
// and a length under 48 gives 0, which DrawPolygon ignores.
void QxSpriteDrawStripLength(const void* pVertices, uint32_t nLength, uint32_t nTextureId, uint32_t nFlags, uint32_t,
                             uint32_t) {
  GetSpriteBatcher1()->DrawPolygon(pVertices, nLength / 48, nTextureId, nFlags);
}
