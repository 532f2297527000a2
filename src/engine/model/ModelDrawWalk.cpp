// The Qxd20 pass walk and its rigid builder: the model's and each group's bounding sphere
// against the view, then one or two rigid draw requests a drawable submesh.
#include <new>

#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxModel.h"
#include "engine/model/ModelCulling.h"
#include "engine/model/ModelDrawRequests.h"
#include "engine/model/ModelInfo.h"
#include "engine/model/Qxd20Image.h"
#include "engine/model/Qxd20Records.h"

namespace QX::Model {

namespace {

constexpr uint16_t kGroupHidden = 0x0001;
// Exempts a group from its own sphere test only; the test of the whole model still applies.
constexpr uint16_t kGroupNeverCulled = 0x0010;
constexpr uint32_t kDrawTwoRequests = 0x40000;

// One rigid request and the buffers it draws from, in one arena block.
struct RigidBlock {
  RequestQxd20DrawRigid request;
  Qxd20DrawState state;
};

RequestQxd20DrawRigid* NewRigid(const Qxd20DrawState& state, Qxd20SubmeshRecord* sm, uint8_t* mat, uint32_t nShader,
                                uint32_t nDrawFlags) {
  void* p = nullptr;
  if (QX::Draw::QxDrawAllocRequest(sizeof(RigidBlock), &p) != 0) QX::Draw::RequestManager::Get().SetOverflow();
  auto* b = static_cast<RigidBlock*>(p);
  // The state is copied beside the request because the caller's one lives on the stack of Draw,
  // while the request keeps a pointer to it.
  new (&b->state) Qxd20DrawState(state);
  auto* r = new (&b->request) RequestQxd20DrawRigid(&b->state, sm, mat, nullptr, nullptr, 0);
  r->m_nShaderId = nShader;
  r->m_nApplyValue = 0;
  r->m_nDrawFlags = nDrawFlags;
  return r;
}

void BuildRigid(const Qxd20DrawState& state, Qxd20SubmeshRecord* sm, uint32_t nPass, ModelDrawRecord& rec) {
  uint8_t* mat = Qxd20SubmeshMaterial(sm, nPass);
  // Without a material for this pass, the low two bits of the submesh flags pick the pass to
  // borrow one from. If that is missing too, nothing is drawn.
  if (!mat) mat = Qxd20SubmeshMaterial(sm, sm->nFlags & 3);
  if (!mat) return;
  auto* m = reinterpret_cast<Qxd20Material*>(mat);
  if ((m->nFlags & 0x10) || (sm->nFlags & 0x2000)) return;
  // Current render flags replace the material's shader id entirely; the flag override is applied
  // only when there are none.
  uint32_t nShader = QxDrawHasRenderFlags() ? static_cast<uint32_t>(QxDrawGetCurrentRenderFlags())
                                            : QxDrawApplyFlagOverride(m->nShaderId);
  const uint32_t nMask = QxModelGetFlagMask();
  // All ones means no mask. A mask of 0xFF would turn 0x1234 into 0x34.
  if (nMask != 0xFFFFFFFFu) nShader &= nMask;
  const uint32_t F = QxModelGetDrawFlags(), M = m->nFlags;
  // Draw flag 0x20000 or material flag 2 rules depth out. Otherwise draw flag 0x800 asks for it,
  // as does material flag 1 while draw flag 0x20 is clear: M = 1 computes it with F = 0 or 0x820,
  // but not with F = 0x20.
  if ((((M & 1) && !(F & 0x20)) || (F & 0x20000) || (F & 0x800)) && !(M & 2) && !(F & 0x20000)) ComputeDepth(&rec);
  RequestQxd20DrawRigid* a = NewRigid(state, sm, mat, nShader, F);
  // The second request has the same contents but its own arena block; without the flag the queue
  // gets null for it.
  RequestQxd20DrawRigid* b = (F & kDrawTwoRequests) ? NewRigid(state, sm, mat, nShader, F) : nullptr;
  QueueModelDraw(m, a, b, &rec);
}

}  // namespace

void ModelInfo20::Draw(uint32_t nPass) {
  if (!m_pModel || !QX::Draw::RequestManager::Get().HasArena()) return;
  auto* h = static_cast<Qxd20Header*>(m_pModel);
  // The names run from their offset to the end of the block, hence the difference as their size.
  const Qxd20Block block{static_cast<uint8_t*>(m_pModel), m_nBlockBytes, m_nNamesAt, m_nBlockBytes - m_nNamesAt,
                         h->nIndexSize, h->nVertexSize, h->nSkinSize};
  CullingContext cull;
  cull.Init();
  if (!cull.IsVisible(h->afSphere, h->afSphere[3])) return;
  const Qxd20DrawState state{m_pIndexBuffer, m_pVertexBuffer, m_pSkinSourceBuffer};
  for (uint32_t g = 0; g < h->nGroupCount; ++g) {
    Qxd20GroupRecord* gr = Qxd20GroupAt(block, g);
    if (!gr || (gr->nFlags & kGroupHidden)) continue;
    if (!(gr->nFlags & kGroupNeverCulled) && !cull.IsVisible(gr->afSphere, gr->afSphere[3])) continue;
    // Each group starts with a zeroed record, which its submeshes then share by reference.
    ModelDrawRecord rec{};
    rec.pPosition = gr->afSortCentre;
    rec.fDepthBias = gr->fSortBias;
    Qxd20SubmeshRecord* sm = Qxd20Submeshes(gr);
    for (uint32_t s = 0; sm && s < gr->nSubmeshCount; ++s) BuildRigid(state, sm + s, nPass, rec);
  }
}

}  // namespace QX::Model
