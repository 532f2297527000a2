// Input: an item count byte, then per item a 16-bit length (bit 15: the item is a nested package
// holding that data) and its bytes; the last item is the descriptor table. The package is loaded
// in memory and given to the actor builder (also as the extra package, whose item 0 is the
// effect attachment block under model-list flag 0x100) and to the model texture manager; every
// byte that the built actor keeps (models, group records, visibility-class entries, parameters,
// reflection, break-up entries, frame arrays, attachment entries) and every word the manager
// writes must lie in its item, and the attachment block ends unresolved with the last actor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effector/ModelEffects.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "core/math/Matrix.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ModelTextureManager.h"
#include "file/dpl/DplPackage.h"
#include "render/RenderTexturePool.h"
#include "file/dpl/DplWriter.h"

namespace {

using namespace ORV;

volatile uint8_t g_sink;

struct Range {
  const uint8_t* p;
  size_t n;
};
std::vector<Range> g_items;

void Touch(const void* pv, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(pv);
  for (const Range& r : g_items) {
    if (p >= r.p && n <= r.n && static_cast<size_t>(p - r.p) <= r.n - n) {
      uint8_t x = 0;
      for (size_t i = 0; i < n; ++i) x ^= p[i];
      g_sink = x;
      return;
    }
  }
  std::abort();
}

void CollectItems(const CDplPackage& pkg) {
  for (uint32_t i = 0; i < pkg.GetItemCount(); ++i) {
    if (const CDplPackage* s = pkg.GetSubPackage(i)) CollectItems(*s);
    else if (const void* d = pkg.GetItemData(i)) g_items.push_back({static_cast<const uint8_t*>(d), pkg.GetItemSize(i)});
  }
}

void TouchActor(const COrv7Actor& a) {
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
    const COrv7ActorModel* p = a.GetSlot(s);
    if (!p) continue;
    if (const COrv7ActorMeshSet* m = p->m_pMeshSet) {
      if (m->m_pModel) Touch(m->m_pModel, 48 + 48 * static_cast<size_t>(m->GetGroupCount()));
      const VisibilityClassTable& t = m->m_visibility;
      if (t.pBytes) {
        Touch(t.pBytes, 16);
        for (uint32_t i = 0; i < t.EntryCount(); ++i) Touch(t.pBytes + 16 + 16 * i, 16);
      }
    }
    if (const COrv7ActorModelState* st = p->m_pState) {
      for (int n = 0; n < 2; ++n) {
        volatile float f = 0.0f;
        for (uint32_t i = 0; i < st->m_anFrameCounts[n]; ++i) f = st->m_apFrames[n][i];
        (void)f;
      }
    }
  }
  if (a.m_pParams && (a.m_pParams[15] & 1) == 0) Touch(a.m_pParams, COrv7ActorParams::kSize);
  if (a.m_pReflectionItem) Touch(a.m_pReflectionItem, 96);
  if (a.m_pLinkTable) {
    Touch(a.m_pLinkTable, Effector::ModelEffects::kHeader);
    for (int32_t g = 0; g < Effector::ModelEffects::kGroups; ++g)
      for (int32_t i = 0; i < Effector::ModelEffects::GetCount(a.m_pLinkTable, g); ++i)
        if (const uint8_t* e = Effector::ModelEffects::GetEntry(a.m_pLinkTable, g, i)) Touch(e, Effector::ModelEffects::kEntry);
  }
  if (a.m_pOwnState->m_pBreakUpTable) {
    for (uint32_t key = 240; key < 248; ++key)
      if (const uint8_t* e = a.m_pOwnState->FindBreakUpEntry(key)) g_sink = e[39];
  }
}

// The frame work of a built actor: level of detail by its rule, draws, attachment points, part
// frames and a translation.
void ExerciseActor(COrv7Actor& a) {
  static COrv7CameraSet s_cameras;
  const zylib::Vector4 offset = {1.0f, 2.0f, 3.0f, 0.0f};
  a.UpdateLodAndVisibility(&offset, nullptr, 0, s_cameras, 1.3333334f);
  a.SetDisplayMode(3);
  a.UpdateLodAndVisibility(nullptr, nullptr, 0, s_cameras, 1.7777778f);
  a.Draw(-1);
  a.DrawWithCompanions();
  a.DrawShadow();
  zylib::Matrix44* out[4] = {};
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s)
    for (int32_t key : {0, 1, 3})
      if (a.GetAttachPointMatrices(s, out, key, 4, 0, 1, s & 1) > 0) g_sink = static_cast<uint8_t>(out[0]->row[3].x);
  a.SetPartAnimFrame(0x4000, 3.0f, -1);
  a.SelectDamageModel(1, 1, 1);
  a.Translate(offset);
  a.UpdateLodAndVisibility(nullptr, nullptr, 0, s_cameras, 1.7777778f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t nItems = data[0] % 12 + 1;
  size_t at = 1;
  DplBuildItem root;
  root.bPackage = true;
  for (uint32_t i = 0; i < nItems && at + 2 <= size; ++i) {
    const uint16_t w = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    const size_t n = std::min<size_t>(w & 0x7FFF, size - at);
    DplBuildItem it;
    it.data.assign(data + at, data + at + n);
    at += n;
    if (w & 0x8000) {
      DplBuildItem nested;
      nested.bPackage = true;
      nested.children.push_back(it);
      root.children.push_back(nested);
    } else {
      root.children.push_back(it);
    }
  }
  if (root.children.empty()) return 0;

  DplBuiltPackage built;
  BuildDplPackage(root, built);
  std::vector<DplBlockDescriptor> desc;
  std::vector<void*> mem;
  for (const DplBlockRecord& r : built.blocks) {
    DplBlockDescriptor d{};
    d.SetFromRecord(r);
    const size_t a = r.uAlignment < 16 ? 16 : r.uAlignment;
    const size_t nBytes = (r.uSize + a - 1) / a * a + a;
    void* p = std::aligned_alloc(a, nBytes);
    std::memset(p, 0, nBytes);
    mem.push_back(p);
    d.SetBase(p);
    desc.push_back(d);
  }
  CDplPackage node;
  if (node.Begin(&built.header, desc.data()) == 0 &&
      node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0) {
    g_items.clear();
    CollectItems(node);
    COrv7ModelTextureManager::Create();
    uint32_t ids[4] = {};
    if (COrv7ModelTextureManager::GetInstance()->Register(&node, ids, 4)) {
      const uint32_t k = node.GetItemCount() / 2;
      for (uint32_t i = 1; i <= k; ++i)
        if (const void* p = node.GetItemData(i)) Touch(static_cast<const uint8_t*>(p) + 32, 4);
    }
    COrv7ModelTextureManager::GetInstance()->Unregister(0, 1);
    COrv7ModelTextureManager::Destroy();

    COrv7Actor* pActor = nullptr;
    COrv7ActorBuilder& b = COrv7ActorBuilder::GetInstance();
    if (b.CreateActor(&pActor, nullptr, &node, nullptr, nullptr, nullptr, nullptr, 0)) {
      TouchActor(*pActor);
      ExerciseActor(*pActor);
      delete pActor;
    }
    // The package as its own extra package: two actors share its attachment block.
    COrv7Actor* apShared[2] = {};
    for (COrv7Actor*& p : apShared)
      if (b.CreateActor(&p, nullptr, &node, &node, nullptr, nullptr, nullptr, 0)) TouchActor(*p);
    void* pBlock = apShared[0] ? apShared[0]->m_pLinkTable : nullptr;
    if (pBlock && (!apShared[1] || apShared[1]->m_pLinkTable != pBlock ||
                   Effector::ModelEffects::GetRefCount(pBlock) != 2))
      std::abort();
    for (COrv7Actor* p : apShared) delete p;
    if (pBlock && Effector::ModelEffects::IsResolved(pBlock)) std::abort();
    b.m_pModelSets = &node;
    for (int32_t set : {0, 1, 255}) {
      pActor = nullptr;
      if (b.CreateActorFromSet(&pActor, set) && pActor) {
        TouchActor(*pActor);
        delete pActor;
      }
    }
    b.m_pModelSets = nullptr;
  }
  for (void* p : mem) std::free(p);
  return 0;
}
