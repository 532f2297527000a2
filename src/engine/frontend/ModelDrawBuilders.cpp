// The mesh draw builders of the Qxd20 walks: the material and shader of a submesh, its parameter
// stream, its skinned or morphed output, and one or two draw requests queued in the draw orders.
#include <cstring>
#include <new>

#include "core/RelOffset.h"
#include "core/math/QxMath.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxShaderPrepare.h"
#include "engine/frontend/ModelDrawBuild.h"
#include "engine/frontend/ModelDrawRequests.h"
#include "engine/frontend/Morphing.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/frontend/Skinning.h"
#include "engine/shader/ShaderContext.h"

namespace QX::Model {

namespace {

// ORV_mLocal, the built-in per-object constant of the object's matrix.
constexpr uint32_t kLocalConstant = 2;

using QX::Shader::IShaderContext;

constexpr uint32_t kDrawTwoRequests = 0x40000;
constexpr uint32_t kDrawNoMaterialConstants = 0x100000;
constexpr uint16_t kSubmeshKeepMaterial = 0x1000;
constexpr uint16_t kSubmeshNeverDrawn = 0x2000;
constexpr uint16_t kMaterialRefused = 0x0010;
static_assert(kNoSkinnedOutput == kQxd20NoSkinnedOutput, "one none value for the skinned output");

void* ArenaBlock(size_t nBytes) {
  void* p = nullptr;
  if (QX::Draw::QxDrawAllocRequest(static_cast<uint32_t>(nBytes), &p) != 0) QX::Draw::RequestManager::Get().SetOverflow();
  return p;
}

// The shader's parameter values captured in a stream of the request arena (null: none).
const uint8_t* ParameterStream(IShaderContext* s) {
  if (!s) return nullptr;
  uint32_t n = 0;
  s->GetParameterSize(&n);
  if (!n) return nullptr;
  auto* p = static_cast<uint8_t*>(ArenaBlock(n));
  uint8_t* c = p;
  s->WriteParameterValues(&c);
  return p;
}

IShaderContext* Shader(uint32_t nId) {
  IShaderContext* p = nullptr;
  if (QxShaderLookup(nId, &p) != 0) return nullptr;
  return p;
}

struct Choice {
  uint8_t* pMaterial = nullptr;
  uint32_t nShaderId = 0;
  IShaderContext* pApply = nullptr;
  const uint8_t* pValues = nullptr;
};

uint8_t* PassMaterial(Qxd20SubmeshRecord* sm, uint32_t nPass) {
  uint8_t* mat = Qxd20SubmeshMaterial(sm, nPass);
  return mat ? mat : Qxd20SubmeshMaterial(sm, sm->nFlags & 3);
}

// The material of the render core's current-mesh override, with the end of its block.
uint8_t* OverrideMaterial(Qxd20MeshSlot* s, const uint8_t** ppEnd) {
  auto* h = static_cast<Qxd20ModelHeader*>(QxModelGetCurrent());
  if (!h || !s || !h->nRelocated) return nullptr;
  const ORV::RelBlock b{reinterpret_cast<const uint8_t*>(h), h->nBlockBytes};
  const uint8_t* m = ORV::RelResolveSelf(b, &s->nMaterial, kQxd20MaterialHeaderSize);
  if (!m) return nullptr;
  *ppEnd = b.pBase + b.nSize;
  return const_cast<uint8_t*>(m);
}

void ApplyConstants(uint8_t* mat, const uint8_t* pEnd) {
  if (QxModelGetDrawFlags() & kDrawNoMaterialConstants) return;
  auto* m = reinterpret_cast<Qxd20Material*>(mat);
  QxShaderMaterialParameter* chain = FirstMaterialParameter(m, static_cast<size_t>(pEnd - mat));
  if (!chain) return;
  const size_t nChain = static_cast<size_t>(pEnd - reinterpret_cast<uint8_t*>(chain));
  const QxShaderNamedOverride* o = QxShaderGetNamedOverride();
  if (o && o->anWord[4] != 0) QxShaderApplyNamedConstants(o, chain, nChain);
  else QxShaderApplyMaterialConstants(chain, nChain);
}

// Material and shader of the rigid and skin builders; false when the submesh is refused.
bool Choose(Qxd20SubmeshRecord* sm, uint32_t nPass, bool bRigid, const uint8_t* pBlockEnd, Choice* c) {
  uint8_t* mat = PassMaterial(sm, nPass);
  const uint8_t* pEnd = pBlockEnd;
  Qxd20MeshSlot* pOverride = nullptr;
  if (!(bRigid && (sm->nFlags & kSubmeshKeepMaterial))) {
    if (Qxd20MeshSlot* s = QxModelGetCurrentMesh()) {
      if (uint8_t* o = OverrideMaterial(s, &pEnd)) {
        mat = o;
        pOverride = s;
        QxModelNextMaterial();
      }
    }
  }
  if (!mat) return false;
  auto* m = reinterpret_cast<Qxd20Material*>(mat);
  if (!QxModelTestMesh(&m->nFlags) || (m->nFlags & kMaterialRefused)) return false;
  if (bRigid && (sm->nFlags & kSubmeshNeverDrawn)) return false;
  const uint32_t nMask = QxModelGetFlagMask();
  uint32_t nShader;
  if (pOverride) {
    nShader = pOverride->nKey;
  } else {
    nShader = QxDrawHasRenderFlags() ? static_cast<uint32_t>(QxDrawGetCurrentRenderFlags())
                                     : QxDrawApplyFlagOverride(m->nShaderId);
  }
  if (nMask != 0xFFFFFFFFu) nShader &= nMask;
  QxShaderApplyRecord* a = pOverride && nMask == 0xFFFFFFFFu ? QxModelGetMeshApply(pOverride) : nullptr;
  if (!a) a = QxShaderFindApply(nShader);
  IShaderContext* pShader = Shader(nShader);
  // An id with neither an apply entry nor a shader draws with the fallback entry's shader.
  if (!a && !pShader) {
    if (QxShaderApplyRecord* f = QxShaderFindApply(kQxShaderNoRecordKey)) {
      a = f;
      nShader = kQxShaderNoRecordKey;
      pShader = Shader(nShader);
    }
  }
  ApplyConstants(mat, pEnd);
  // The object's own matrix (the walk's current matrix) is the per-object local constant the
  // draw captures with the rest.
  D3DXMATRIX local;
  QxMatrixGet(&local);
  QxShaderSetGlobalConstant(kLocalConstant, &local.m[0][0], 0);
  // The registry's values, the material's among them, reach the parameters the stream captures.
  QxShaderPrepareApply(a);
  c->pMaterial = mat;
  c->nShaderId = nShader;
  c->pApply = pShader;
  c->pValues = ParameterStream(c->pApply);
  return true;
}

// Material and shader of the shared skin and morph builders: the material's own shader, its
// properties pushed into their parameters first.
bool ChooseOwn(Qxd20SubmeshRecord* sm, uint32_t nPass, const uint8_t* pEnd, Choice* c) {
  uint8_t* mat = PassMaterial(sm, nPass);
  if (!mat) return false;
  auto* m = reinterpret_cast<Qxd20Material*>(mat);
  if (m->nFlags & kMaterialRefused) return false;
  IShaderContext* s = BoundShader(m);
  if (!s) s = Shader(m->nShaderId);
  uint32_t nId = m->nShaderId;
  if (s) s->GetId(&nId);
  // The registry's values first; the material's own properties then set theirs.
  QxShaderPrepareApply(QxShaderFindApply(nId));
  for (QxShaderMaterialParameter* r = FirstMaterialParameter(m, static_cast<size_t>(pEnd - mat)); r;) {
    const size_t nLeft = static_cast<size_t>(pEnd - reinterpret_cast<uint8_t*>(r));
    ApplyMaterialParameter(r, nLeft);
    r = NextMaterialParameter(r, nLeft);
  }
  c->pMaterial = mat;
  c->nShaderId = nId;
  c->pApply = s;
  c->pValues = ParameterStream(s);
  return true;
}

bool NeedsDepth(uint32_t F, uint32_t M) {
  return (((M & 1) && !(F & 0x20)) || (F & 0x20000) || (F & 0x800)) && !(M & 2) && !(F & 0x20000);
}

// A request and the buffers it draws from, in one arena block.
template <class R>
struct Block {
  R request;
  Qxd20DrawState state;
};

template <class R>
R* NewRequest(const Qxd20DrawState& state, Qxd20SubmeshRecord* sm, const Choice& c, uint32_t nDrawFlags) {
  auto* b = static_cast<Block<R>*>(ArenaBlock(sizeof(Block<R>)));
  new (&b->state) Qxd20DrawState(state);
  auto* r = new (&b->request) R(&b->state, sm, c.pMaterial, c.pValues, c.pApply, QX::QxThreadTextureIdOffset());
  r->m_nShaderId = c.nShaderId;
  r->m_nApplyValue = 0;
  r->m_nDrawFlags = nDrawFlags;
  return r;
}

RequestQxd20DrawSkin* NewSkin(const Qxd20DrawState& state, Qxd20SubmeshRecord* sm, const Choice& c, uint32_t F,
                              IDirect3DVertexBuffer9* pOut, uint32_t nOut, IDirect3DVertexBuffer9* pSecond,
                              uint32_t nSecond) {
  RequestQxd20DrawSkin* r = NewRequest<RequestQxd20DrawSkin>(state, sm, c, F);
  r->m_pOutput = pOut;
  r->m_nOutputOffset = nOut;
  r->m_pSecond = pSecond;
  r->m_nSecondOffset = nSecond;
  return r;
}

uint32_t Room(const Qxd20SubmeshRecord* sm) { return (sm->nPositionBytes + 127u) & ~127u; }

// Bytes of one skin-source vertex of a layout (0: a layout whose context reads nothing).
uint32_t InputStride(uint8_t nLayout) {
  switch (nLayout) {
    case QX::Draw::Geometry::kSkinP: return 48;
    case QX::Draw::Geometry::kSkinPN: return 64;
    case QX::Draw::Geometry::kSkinPNB: return 80;
    case QX::Draw::Geometry::kSkinPNBT: return 96;
    case QX::Draw::Geometry::kSkinP32N16: return 52;
    default: return 0;
  }
}

// True when the submesh's skin-source vertices lie inside the section, 16-byte aligned where the
// kernels load them so.
bool InputFits(const SkinWalk& w, const Qxd20SubmeshRecord* sm) {
  if (!w.pSkinSource) return false;
  const uint32_t nStride = InputStride(sm->nLayout);
  if (!nStride) return true;
  const uint64_t nEnd = uint64_t{sm->nSkinOffset} + uint64_t{sm->nVertexCount} * nStride;
  if (nEnd > w.nSkinBytes) return false;
  return nStride % 16 != 0 || !(reinterpret_cast<uintptr_t>(w.pSkinSource + sm->nSkinOffset) & 15);
}

// True when the submesh can be skinned with the walk's palette: its input fits and every bone
// number lies in [first, last] (checked once a link, the result kept in the submesh's verdict word).
bool SkinInputOk(const SkinWalk& w, Qxd20SubmeshRecord* sm) {
  if (!w.pPositions || !w.pDirections || !QX::Draw::Geometry::IsSkinningLayout(sm->nLayout) || !InputFits(w, sm))
    return false;
  const uint32_t nStride = InputStride(sm->nLayout);
  if (!nStride) return true;
  const uint32_t nVerdict = sm->nBoneVerdict & kQxd20BonesMask;
  if (nVerdict == kQxd20BonesInside) return true;
  if (nVerdict == kQxd20BonesOutside) return false;
  const uint8_t* pIn = w.pSkinSource + sm->nSkinOffset;
  bool bInside = true;
  for (uint32_t v = 0; bInside && v < sm->nVertexCount; ++v) {
    int32_t b[4];
    std::memcpy(b, pIn + size_t{v} * nStride + (nStride - 32), 16);
    for (int32_t n : b)
      if (n < static_cast<int32_t>(w.nFirst) || n > static_cast<int32_t>(w.nLast)) bInside = false;
  }
  sm->nBoneVerdict = (sm->nBoneVerdict & ~kQxd20BonesMask) | (bInside ? kQxd20BonesInside : kQxd20BonesOutside);
  return bInside;
}

void Reserve(SkinWalk& w, Qxd20SubmeshRecord* sm) {
  if (sm->nSkinnedOutput == kNoSkinnedOutput) return;
  sm->nSkinnedOutput = w.cursor.nBase + w.nTotal;
  w.nTotal += Room(sm);
}

// A new output block of the current dynamic-vertex-buffer half; the first output of a
// recording becomes the cursor's base.
void* NewOutput(SkinWalk& w, Qxd20SubmeshRecord* sm, IDirect3DVertexBuffer9** ppBuf, uint32_t* pOff) {
  QX::Draw::DynamicVertexBuffer* v = QX::Draw::DynamicVertexBuffer::GetInstance();
  QX::Draw::DynamicAllocation a;
  void* p = v ? v->Allocate(Room(sm), &a) : nullptr;
  if (!p) {
    sm->nSkinnedOutput = kNoSkinnedOutput;
    return nullptr;
  }
  sm->nSkinnedOutput = a.nOffset;
  *w.ppSkinned = a.pVertexBuffer;
  *ppBuf = a.pVertexBuffer;
  *pOff = a.nOffset;
  if (w.cursor.nMode == 1) {
    w.cursor.nBase = a.nOffset;
    w.cursor.nHalf = v->GetCurrentHalf();
    w.cursor.nMode = 3;
  }
  w.nTotal += Room(sm);
  return p;
}

// The skinned output of a submesh (skin builders); false when nothing is to be drawn.
bool SkinOutput(SkinWalk& w, Qxd20SubmeshRecord* sm, bool bMinusOneTest, IDirect3DVertexBuffer9** ppBuf,
                uint32_t* pOff) {
  if (w.cursor.nMode == 2) {
    if (bMinusOneTest && sm->nSkinnedOutput == kNoSkinnedOutput) return false;
    *pOff = w.cursor.nBase + w.nTotal;
    *ppBuf = *w.ppSkinned;
    w.nTotal += Room(sm);
    sm->nSkinnedOutput = *pOff;
    return true;
  }
  if (w.bReused && sm->nSkinnedOutput != kNoSkinnedOutput) {
    *pOff = sm->nSkinnedOutput;
    *ppBuf = *w.ppSkinned;
    w.nTotal += Room(sm);
    return true;
  }
  if (!SkinInputOk(w, sm)) {
    sm->nSkinnedOutput = kNoSkinnedOutput;
    return false;
  }
  void* p = NewOutput(w, sm, ppBuf, pOff);
  if (!p) return false;
  QX::Draw::Geometry::CreateSkinningRequest(sm->nLayout, w.pPositions, w.pDirections, w.nFirst, w.nLast, p,
                                            w.pSkinSource + sm->nSkinOffset, sm->nVertexCount);
  return true;
}

void Queue(const Choice& c, QX::Draw::IRequestBase* a, QX::Draw::IRequestBase* b, ModelDrawRecord& rec) {
  QueueModelDraw(reinterpret_cast<const Qxd20Material*>(c.pMaterial), a, b, &rec);
}

void DepthIfNeeded(const Choice& c, ModelDrawRecord& rec) {
  if (NeedsDepth(QxModelGetDrawFlags(), reinterpret_cast<const Qxd20Material*>(c.pMaterial)->nFlags))
    ComputeDepth(&rec);
}

}  // namespace

void ReserveSkinnedRoom(SkinWalk& w, Qxd20SubmeshRecord* sm) { Reserve(w, sm); }

void BuildRigid(const Qxd20DrawState& state, Qxd20SubmeshRecord* sm, uint32_t nPass, ModelDrawRecord& rec,
                const uint8_t* pBlockEnd) {
  Choice c;
  if (!Choose(sm, nPass, true, pBlockEnd, &c)) return;
  const uint32_t F = QxModelGetDrawFlags();
  DepthIfNeeded(c, rec);
  RequestQxd20DrawRigid* a = NewRequest<RequestQxd20DrawRigid>(state, sm, c, F);
  RequestQxd20DrawRigid* b = (F & kDrawTwoRequests) ? NewRequest<RequestQxd20DrawRigid>(state, sm, c, F) : nullptr;
  Queue(c, a, b, rec);
}

void BuildSkin(SkinWalk& w, Qxd20SubmeshRecord* sm, ModelDrawRecord& rec) {
  Choice c;
  if (!Choose(sm, w.nPass, false, w.pBlockEnd, &c)) {
    if (w.cursor.nMode == 2) Reserve(w, sm);
    else sm->nSkinnedOutput = kNoSkinnedOutput;
    return;
  }
  const uint32_t F = QxModelGetDrawFlags();
  DepthIfNeeded(c, rec);
  IDirect3DVertexBuffer9* pBuf = nullptr;
  uint32_t nOff = 0;
  if (!SkinOutput(w, sm, true, &pBuf, &nOff)) return;
  RequestQxd20DrawSkin* a = NewSkin(*w.pState, sm, c, F, pBuf, nOff, pBuf, nOff);
  RequestQxd20DrawSkin* b = (F & kDrawTwoRequests) ? NewSkin(*w.pState, sm, c, F, pBuf, nOff, pBuf, nOff) : nullptr;
  Queue(c, a, b, rec);
}

void BuildSharedSkin(SkinWalk& w, Qxd20SubmeshRecord* sm, ModelDrawRecord& rec) {
  Choice c;
  if (!ChooseOwn(sm, w.nPass, w.pBlockEnd, &c)) {
    if (w.cursor.nMode == 2) Reserve(w, sm);
    return;
  }
  const uint32_t F = QxModelGetDrawFlags();
  DepthIfNeeded(c, rec);
  IDirect3DVertexBuffer9* pBuf = nullptr;
  uint32_t nOff = 0;
  if (!SkinOutput(w, sm, false, &pBuf, &nOff)) return;
  IDirect3DVertexBuffer9* pSecond = pBuf;
  uint32_t nSecond = nOff;
  if (w.second.nMode == 2) {
    // The second cursor's buffer half is the one its recording took.
    pSecond = *w.ppSkinned;
    nSecond = w.second.nBase + (nOff - w.cursor.nBase);
  }
  RequestQxd20DrawSkin* a = NewSkin(*w.pState, sm, c, F, pBuf, nOff, pSecond, nSecond);
  RequestQxd20DrawSkin* b =
      (F & kDrawTwoRequests) ? NewSkin(*w.pState, sm, c, F, pBuf, nOff, pSecond, nSecond) : nullptr;
  Queue(c, a, b, rec);
}

bool BuildMorph(SkinWalk& w, Qxd20SubmeshRecord* sm, ModelDrawRecord& rec, bool bSkinned) {
  Choice c;
  if (!ChooseOwn(sm, w.nPass, w.pBlockEnd, &c)) return true;
  DepthIfNeeded(c, rec);
  IDirect3DVertexBuffer9* pBuf = nullptr;
  uint32_t nOff = 0;
  if (bSkinned && w.bReused && sm->nSkinnedOutput != kNoSkinnedOutput) {
    pBuf = *w.ppSkinned;
    nOff = sm->nSkinnedOutput;
  } else {
    const uint8_t nLayout = sm->nLayout;
    const bool bMorphLayout = nLayout >= QX::Draw::Geometry::kSkinP && nLayout <= QX::Draw::Geometry::kSkinPNBT;
    const bool bOk = bMorphLayout && (bSkinned ? SkinInputOk(w, sm) : InputFits(w, sm));
    if (!bOk) {
      sm->nSkinnedOutput = kNoSkinnedOutput;
      return false;
    }
    QX::Draw::Geometry::MorphRecord m{};
    const uint32_t n = w.nTargets;
    for (uint32_t i = 0; i < n; ++i) m.apTarget[i] = w.apTarget[i];
    for (uint32_t i = 0; i <= n; ++i) m.afWeight[i] = w.pWeights ? w.pWeights[i] : (i == 0 ? 1.0f : 0.0f);
    m.nTargetCount = n;
    void* p = NewOutput(w, sm, &pBuf, &nOff);
    if (!p) return false;
    auto* pRecord = static_cast<QX::Draw::Geometry::MorphRecord*>(ArenaBlock(sizeof(m)));
    *pRecord = m;
    const void* pIn = w.pSkinSource + sm->nSkinOffset;
    if (bSkinned)
      QX::Draw::Geometry::CreateMorphingSkinRequest(nLayout, w.pPositions, w.pDirections, w.nFirst, w.nLast, p, pIn,
                                                    sm->nVertexCount, pRecord);
    else
      QX::Draw::Geometry::CreateMorphingRigidRequest(nLayout, p, pIn, sm->nVertexCount, pRecord);
  }
  Queue(c, NewSkin(*w.pState, sm, c, QxModelGetDrawFlags(), pBuf, nOff, pBuf, nOff), nullptr, rec);
  return true;
}

}  // namespace QX::Model
