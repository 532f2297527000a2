/*
 * Draws the pieces of effect-library debris generators as small spinning models. The library
 * registers and withdraws its generators through two plain functions, which keep bare pointers in
 * a fixed slot table. The render-pass event walks that table and draws the generators whose
 * definition names a loaded model. Models and textures come separately, from a package given to
 * LoadModels, so generators can be registered before there is anything to draw them with. Create
 * ties the sink and the render event to the singleton, and destroying it takes both back.
 */
#include "game/effect/Debris.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/math/Matrix.h"
#include "d3d9/d3dx9math.h"
#include "effector/EffectFiles.h"
#include "effector/EffectNode.h"
#include "effector/ImpactGenerators.h"
#include "effector/KindParts.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "file/dpl/DplPackage.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "render/CameraSet.h"
#include "render/Light.h"
#include "render/RenderPass.h"

namespace {

COrv7Debris* g_pDebris = nullptr;

// Without the singleton the answer is -1, the same as for a full table, so the library has one
// failure value to handle.
int32_t SinkAdd(Effector::CGenerator* g) { return g_pDebris ? g_pDebris->AddGenerator(g) : -1; }
void SinkRemove(int32_t n) {
  if (g_pDebris) g_pDebris->RemoveGenerator(n);
}

// A pack and its image data: a sub-package's items 0 and 1, or one item holding both.
struct SPack {
  void* pPack = nullptr;
  size_t nPack = 0;
  void* pData = nullptr;
  size_t nData = 0;
};
SPack PackOf(CDplPackage* p, uint32_t n) {
  SPack s;
  // A nested package with fewer than two items gives an empty SPack, which LoadModels treats as a
  // failed pack. A plain item fills both halves with the same pointer, and LoadModels recognises
  // that case by comparing them.
  if (CDplPackage* q = p->GetSubPackage(n)) {
    if (q->GetItemCount() < 2) return s;
    s = {q->GetItemData(0), q->GetItemSize(0), q->GetItemData(1), q->GetItemSize(1)};
  } else {
    s = {p->GetItemData(n), p->GetItemSize(n), p->GetItemData(n), p->GetItemSize(n)};
  }
  return s;
}

zylib::Vector4 Row(float x, float y, float z) { return {x, y, z, 0.0f}; }

// v x rows.
zylib::Vector4 Turn(const zylib::Vector4& v, const zylib::Vector4 r[3]) {
  // Row-vector product: with rows (0,0,1), (0,1,0), (-1,0,0) the vector (2,0,0) becomes (0,0,2).
  // There is no translation, so the caller adds the position itself.
  return {v.x * r[0].x + v.y * r[1].x + v.z * r[2].x, v.x * r[0].y + v.y * r[1].y + v.z * r[2].y,
          v.x * r[0].z + v.y * r[1].z + v.z * r[2].z, 0.0f};
}

}  // namespace

void COrv7Debris::Create() {
  if (g_pDebris) return;
  g_pDebris = new COrv7Debris();
  Effector::SDebrisSink sink;
  sink.pfnAdd = &SinkAdd;
  sink.pfnRemove = &SinkRemove;
  Effector::SetDebrisSink(sink);
}

void COrv7Debris::Destroy() {
  delete g_pDebris;
  g_pDebris = nullptr;
}

COrv7Debris* COrv7Debris::GetInstance() { return g_pDebris; }

COrv7Debris::COrv7Debris() {
  // The event is bound only if the render pass exists by now; nothing in this class binds it
  // later.
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->InstallEvent(kRenderSlot, this, &COrv7Debris::Draw);
}

COrv7Debris::~COrv7Debris() {
  ReleaseModels();
  Effector::SetDebrisSink({});
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    // The slot is emptied only while it still holds an event aimed at this object, so an event
    // that someone else put there since stays.
    auto* e = dynamic_cast<COrv7RenderingEvent<COrv7Debris>*>(pPass->PeekEvent(kRenderSlot));
    if (e && e->GetTarget() == this) pPass->ResetEvent(kRenderSlot);
  }
}

void COrv7Debris::LoadModels(CDplPackage* pPackage) {
  CDplPackage* pSub = pPackage && pPackage->GetItemCount() > 0 ? pPackage->GetSubPackage(0) : nullptr;
  if (!pSub) return;
  // The old set is released only once a new sub-package is known to exist; a call with no package
  // leaves the loaded models in place.
  ReleaseModels();
  const uint32_t n = pSub->GetItemCount();
  // Every pack first: one that does not relocate or create leaves no texture and no model.
  for (uint32_t k = 0; k < n; k += 2) {
    const SPack s = PackOf(pSub, k);
    // Set before the pack is tried, so that ReleaseModels also frees the texture group when this
    // or a later pack fails.
    m_bTextures = 1;
    // A pack that is its own image block is created from itself.
    const bool bOwn = s.pData == s.pPack;
    if (!s.pPack || !s.pData || !QxTextureRelocatePack(s.pPack, s.nPack, s.pData, s.nData) ||
        QxTextureCreateFromPack(s.pPack, s.nPack, 0, 0, kTextureGroup, bOwn ? nullptr : s.pData, bOwn ? 0 : s.nData) < 0) {
      ReleaseModels();
      return;
    }
  }
  // A model needs a full pair: 5 entries give 3 packs read above but 5 / 2 = 2 models.
  m_nModels = static_cast<int32_t>(n / 2);
  for (int32_t k = 0; k < m_nModels; ++k) {
    const uint32_t i = 2 * static_cast<uint32_t>(k) + 1;
    void* p = pSub->GetItemData(i);
    // m_nCreated is one past the last model made, not a count: if 0 and 2 succeed and 1 fails it
    // is 3, so the release loop still reaches 2.
    if (p && QxModelCreate(p, pSub->GetItemSize(i), kModelIdBase + static_cast<uint32_t>(k), 5) == 1) m_nCreated = k + 1;
  }
}

void COrv7Debris::ReleaseModels() {
  for (int32_t k = 0; k < m_nCreated; ++k) QxModelRelease(kModelIdBase + static_cast<uint32_t>(k));
  if (m_bTextures && QxTextureGetGroupCount(kTextureGroup) > 0) QxTextureReleaseGroup(kTextureGroup);
  m_nCreated = 0;
  m_bTextures = 0;
  m_nModels = 0;
}

int32_t COrv7Debris::AddGenerator(Effector::CGenerator* g) {
  if (!g) return -1;
  // No search for a duplicate is made: each successful call takes a slot of its own, and the
  // returned index is what RemoveGenerator needs.
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!m_apSlots[i]) {
      m_apSlots[i] = g;
      ++m_nUsed;
      return i;
    }
  }
  return -1;
}

void COrv7Debris::RemoveGenerator(int32_t n) {
  // Testing for an empty slot keeps m_nUsed right when the same index is removed twice.
  if (n < 0 || n >= kSlots || !m_apSlots[n]) return;
  m_apSlots[n] = nullptr;
  --m_nUsed;
}

void COrv7Debris::Clear() {
  // Only the pointers are dropped; the generators are not deleted here.
  for (auto& p : m_apSlots) p = nullptr;
  m_nUsed = 0;
}

void COrv7Debris::Draw() {
  m_nDrawn = 0;
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (COrv7Map::Exists() && pSet) {
    // These constants and flags are set only with a map present. The flag override is reset before
    // them and again after the last generator, so they stay confined to the debris.
    const float* b = pSet->GetParameterBlock(2, 1);
    QxShaderSetGlobalConstantVector(19, COrv7Light::GetDirection(0));
    QxShaderSetGlobalConstantVector(18, b + 156);
    QxShaderSetGlobalConstantVector(11, b + 152);
    QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    QxDrawResetFlagOverride();
    QxDrawSetForcedFlags(QxDrawGetForcedFlags() | 0x10000u);
    QxDrawSetFlagMask(QxDrawGetFlagMask() | 0x1000000u);
  }
  for (const Effector::CGenerator* g : m_apSlots)
    if (g && g->m_pEntry) DrawGenerator(*g);
  QxDrawResetFlagOverride();
}

void COrv7Debris::DrawGenerator(const Effector::CGenerator& g) {
  using namespace Effector::debrisdef;
  using Effector::kindparts::CurveAt;
  using Effector::kindparts::F;
  using Effector::kindparts::I;
  const uint8_t* d = g.m_pEntry;
  const int32_t k = I(d, kModel);
  // The test for kind 41 is what makes the downcast below valid.
  if (k < 0 || k >= m_nModels || g.m_nKind != 41) return;
  const auto& debris = static_cast<const Effector::CGeneratorDebris&>(g);
  const Effector::SDebrisPiece* pPieces = debris.Pieces();
  if (!pPieces) return;
  // The pieces fly in the world axes unless the node is camera-fixed, which takes the node's
  // rotation, or the definition asks for orientation, which builds the axes from the stored
  // normal.
  zylib::Vector4 R[3] = {Row(1, 0, 0), Row(0, 1, 0), Row(0, 0, 1)};
  if (g.m_pNode && g.m_pNode->IsCameraFixed())
    g.GetNodeRotation(R);
  else if (I(d, kOrient) >= 1)
    Effector::kindparts::NormalBasis(debris.m_vNormal, R);
  const float t = g.m_fElapsed;
  const float s = CurveAt(d, kTravel, t, F(d, kLength));
  const zylib::Vector4 P = g.GetPosition();
  const float fRise = F(d, kRise) * t, fScale = F(d, kScale), fRate = F(d, kSpinRate) * t;
  D3DXMATRIX view;
  std::memcpy(&view, &COrv7CameraSet::GetInstance().m_aCameras[0].mtxView, sizeof view);
  zylib::Matrix34 base;
  // The scale goes into the model's matrix only. Offsets are turned by the unscaled R, so a larger
  // fScale enlarges the pieces without spreading them.
  for (int i = 0; i < 3; ++i) base.row[i] = {R[i].x * fScale, R[i].y * fScale, R[i].z * fScale, 0.0f};
  for (int32_t i = 0; i < debris.m_nPieces; ++i) {
    const Effector::SDebrisPiece& e = pPieces[i];
    const float v = e.fSpeed * s;
    const float cp = std::cos(e.fPitch);
    // Pitch and heading are spherical angles: with both 0, fSpeed 2 and s 3, the piece lies 6
    // units along local x from its offset; a pitch of a quarter turn sends it along y instead.
    const zylib::Vector4 local{cp * std::cos(e.fHeading) * v + e.afOffset[0], std::sin(e.fPitch) * v + e.afOffset[1],
                               cp * std::sin(e.fHeading) * v + e.afOffset[2], 0.0f};
    const zylib::Vector4 w = Turn(local, R);
    zylib::Matrix34 spin, a, b;
    spin.SetRotationX(e.afSpin[0] * fRate);
    // The products alternate between a and b so that no Multiply writes a matrix it is reading.
    a.Multiply(base, spin);
    spin.SetRotationY(e.afSpin[1] * fRate);
    b.Multiply(a, spin);
    spin.SetRotationZ(e.afSpin[2] * fRate);
    a.Multiply(b, spin);
    zylib::Matrix44 piece;
    // fRise is added after the turn, so it moves the piece along world y however the generator is
    // oriented.
    piece.SetRotationTranslation(a, w.x + P.x, w.y + P.y + fRise, w.z + P.z);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    QxMatrixPush();
    QxMatrixSet(&identity);
    QxMatrixSetView(&view);
    QxModelSetDrawFlags(4);
    QxModelSetCurrent(nullptr);
    D3DXMATRIX current;
    QxMatrixGet(&current);
    D3DXMATRIX m;
    std::memcpy(&m, &piece, sizeof m);
    QxMatrixMultiply(&current, &m, &current);
    QxMatrixSet(&current);
    QxModelDraw(kModelIdBase + static_cast<uint32_t>(k), nullptr);
    QxModelSetDrawFlags(0);
    QxMatrixPop();
    ++m_nDrawn;
  }
}
