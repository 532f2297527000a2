// The Qxd20 draw walks: the pass walk, the palette walks (own, shared and morphed skinned
// output) and the morph walk of the skinned groups. They cull groups against the view, place
// bone-attached groups under their bone's matrix, and hand each submesh to its builder.
#include "d3d9/d3dx9math.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/ModelCulling.h"
#include "engine/frontend/ModelDrawBuild.h"
#include "engine/frontend/ModelDrawRequests.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/Morphing.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/SkinTopology.h"

namespace QX::Model {

namespace {

// The kind decides what a walk does beyond building submeshes. Palette runs the material and
// topology hooks, Shared skips culling, Morph and Instances follow targets, and Instances has no
// palette and leaves out groups that are not skinned.
enum class Walk { Palette, Shared, Morph, Instances };

// Morph targets: other loaded models of the same group and submesh layout, followed in step
// with the model's own records.
struct Targets {
  // The first n slots of both arrays are filled, and one index names the same target in each.
  uint32_t n = 0;
  Qxd20Block aBlock[8] = {};
  const uint8_t* apSkin[8] = {};
};

}  // namespace

// Run turns a model and its palette into one SkinWalk, then Group takes that record through the
// groups in file order, so the cursor and totals in it carry over from group to group.
struct ModelDrawWalker {
  // The header is read here, so m_pModel must not be null; callers test it first. The names fill
  // the block from m_nNamesAt to its end.
  static Qxd20Block BlockOf(const ModelInfo20& m) {
    auto* h = static_cast<Qxd20Header*>(m.m_pModel);
    return Qxd20Block{static_cast<uint8_t*>(m.m_pModel), m.m_nBlockBytes, m.m_nNamesAt, m.m_nBlockBytes - m.m_nNamesAt,
                      h->nIndexSize, h->nVertexSize, h->nSkinSize};
  }

  // True when the target's every group and submesh matches the model's, with skin-source
  // vertices of at least the model's count inside its own section.
  static bool Matches(const ModelInfo20& m, const ModelInfo20& t) {
    // A model cannot be its own target, and a target without skin-source vertices has nothing to
    // blend.
    if (!t.m_pModel || !t.m_pSkinSource || &m == &t) return false;
    const auto* hm = static_cast<const Qxd20Header*>(m.m_pModel);
    const auto* ht = static_cast<const Qxd20Header*>(t.m_pModel);
    if (hm->nGroupCount != ht->nGroupCount) return false;
    const Qxd20Block bm = BlockOf(m), bt = BlockOf(t);
    for (uint32_t g = 0; g < hm->nGroupCount; ++g) {
      Qxd20GroupRecord* gm = Qxd20GroupAt(bm, g);
      Qxd20GroupRecord* gt = Qxd20GroupAt(bt, g);
      if (!gm || !gt || gm->nSubmeshCount != gt->nSubmeshCount) return false;
      Qxd20SubmeshRecord* sm = Qxd20Submeshes(gm);
      Qxd20SubmeshRecord* st = Qxd20Submeshes(gt);
      if (gm->nSubmeshCount && (!sm || !st)) return false;
      for (uint32_t s = 0; s < gm->nSubmeshCount; ++s) {
        if (sm[s].nLayout != st[s].nLayout || st[s].nVertexCount < sm[s].nVertexCount) return false;
        // The stride is the position part plus 32 bytes: 1600 position bytes for 100 vertices give
        // 16 + 32 = 48. A submesh without vertices divides by 1 instead of 0.
        const uint32_t nStride = sm[s].nPositionBytes / (sm[s].nVertexCount ? sm[s].nVertexCount : 1) + 32;
        // The model's vertex count is used, since that many vertices are read from the target. The
        // sum is formed in 64 bits so that a large offset or count cannot wrap and pass the test.
        if (uint64_t{st[s].nSkinOffset} + uint64_t{sm[s].nVertexCount} * nStride > ht->nSkinSize) return false;
        // The target's vertices must start on a 16-byte boundary.
        if (reinterpret_cast<uintptr_t>(t.m_pSkinSource + st[s].nSkinOffset) & 15) return false;
      }
    }
    return true;
  }

  static void CollectTargets(const ModelInfo20& m, IModelInfo** ap, uint32_t nCount, Targets* t) {
    // More targets than a morph record holds: the base alone.
    if (!ap || nCount > QX::Draw::Geometry::kMorphTargetMax) return;
    for (uint32_t i = 0; i < nCount; ++i) {
      // The cast gives null for a null entry and for a model of another class, and both are passed
      // over.
      auto* p = dynamic_cast<ModelInfo20*>(ap[i]);
      if (!p || !Matches(m, *p)) continue;
      t->aBlock[t->n] = BlockOf(*p);
      t->apSkin[t->n] = p->m_pSkinSource;
      ++t->n;
    }
  }

  // The group and submesh pointers are used untested because Matches has already found them
  // present for each collected target, with the same counts as the model's.
  static void TargetSubmesh(const Targets& t, uint32_t g, uint32_t s, SkinWalk& w) {
    w.nTargets = t.n;
    for (uint32_t i = 0; i < t.n; ++i) {
      Qxd20SubmeshRecord* st = Qxd20Submeshes(Qxd20GroupAt(t.aBlock[i], g));
      w.apTarget[i] = t.apSkin[i] + st[s].nSkinOffset;
    }
  }

  static void Run(ModelInfo20& m, Walk kind, const float* pMatrices, uint32_t nPass, ModelDrawKey* pCursor,
                  ModelDrawKey* pSecond, IModelInfo** apTargets, uint32_t nCount, const float* pWeights) {
    if (!m.m_pModel || !QX::Draw::RequestManager::Get().HasArena()) return;
    auto* h = static_cast<Qxd20Header*>(m.m_pModel);
    const Qxd20Block block = BlockOf(m);
    const bool bPalette = kind != Walk::Instances;
    // PreparePalette must run before the lines below, which read the normal palette and the reuse
    // flag it sets.
    const float* pal = bPalette ? m.PreparePalette(pMatrices) : nullptr;
    const Qxd20DrawState state{m.m_pIndexBuffer, m.m_pVertexBuffer, m.m_pSkinSourceBuffer};
    SkinWalk w{};
    w.pState = &state;
    w.pBlockEnd = block.pBase + block.nSize;
    w.pSkinSource = m.m_pSkinSource;
    w.nSkinBytes = h->nSkinSize;
    w.ppSkinned = &m.m_pSkinnedOutput;
    // PreparePalette returns a pointer moved back so that it can be indexed by absolute bone
    // number. Adding the first bone again gives the first matrix really held: for first bone 4
    // that is 64 floats on.
    w.pPositions = pal ? pal + size_t{h->nFirstBone} * 16 : nullptr;
    w.pDirections = pal ? m.m_pNormalPalette : nullptr;
    w.nFirst = h->nFirstBone;
    w.nLast = h->nLastBone;
    w.bReused = bPalette ? m.m_bPaletteReused : 0;
    w.nPass = nPass;
    w.pWeights = pWeights;
    // The key packs the mode into the low two bits of nLow and the base into the rest: 0x1002 is
    // mode 2 at base 0x1000. The base is thus a multiple of 4.
    if (pCursor) w.cursor = {pCursor->nLow & 3u, pCursor->nLow & ~3u, pCursor->nHigh};
    if (pSecond) w.second = {pSecond->nLow & 3u, pSecond->nLow & ~3u, pSecond->nHigh};
    Targets targets;
    if (kind == Walk::Morph || kind == Walk::Instances) CollectTargets(m, apTargets, nCount, &targets);

    CullingContext cull;
    cull.Init();
    // Only the instance walk tests the whole model's sphere; the palette kinds go on to the
    // groups, whose bones may place them elsewhere.
    if (kind == Walk::Instances && !cull.IsVisible(h->afSphere, h->afSphere[3])) return;
    if (kind == Walk::Palette) QxModelPrepareMaterials();
    for (uint32_t g = 0; g < h->nGroupCount; ++g) {
      if (kind == Walk::Palette) {
        QxModelSelectFlagMask(g);
        QxModelSetTopologyMesh(g);
      }
      Group(m, kind, block, g, w, cull, targets);
      // This runs for hidden and culled groups too, so it is called once for each g.
      if (kind == Walk::Palette) QxModelNextGroup();
    }
    if (kind == Walk::Palette) QxModelClearMaterialTable();
    // The first cursor is handed back packed as it came, with the running total, so the caller can
    // pass it on to a further draw. The second cursor is only read.
    if (pCursor) {
      pCursor->nLow = (w.cursor.nBase & ~3u) | w.cursor.nMode;
      pCursor->nHigh = w.cursor.nHalf;
      pCursor->nRunning = w.nTotal;
    }
  }

  static void Group(ModelInfo20& m, Walk kind, const Qxd20Block& block, uint32_t g, SkinWalk& w,
                    CullingContext& cull, const Targets& targets) {
    Qxd20GroupRecord* gr = Qxd20GroupAt(block, g);
    if (!gr) return;
    const uint16_t f = gr->nFlags;
    Qxd20SubmeshRecord* sm = Qxd20Submeshes(gr);
    const uint32_t n = sm ? gr->nSubmeshCount : 0;
    // A hidden group draws nothing, yet in a palette walk with cursor mode 2 its skinned submeshes
    // still go through ReserveSkinnedRoom.
    if (f & kGroupHidden) {
      if (kind == Walk::Palette && w.cursor.nMode == 2 && (f & kGroupSkinned))
        for (uint32_t s = 0; s < n; ++s) ReserveSkinnedRoom(w, sm + s);
      return;
    }
    if (kind == Walk::Instances && !(f & kGroupSkinned)) return;
    D3DXMATRIX saved;
    bool bSaved = false;
    // A bone outside the palette's range, or a missing palette, leaves the group under the
    // caller's matrix.
    if ((f & kGroupBoneAttached) && kind != Walk::Instances && w.pPositions && gr->nBone >= w.nFirst &&
        gr->nBone <= w.nLast) {
      QxMatrixGet(&saved);
      D3DXMATRIX mm;
      D3DXMatrixMultiply(&mm, reinterpret_cast<const D3DXMATRIX*>(w.pPositions + size_t{static_cast<uint32_t>(gr->nBone - w.nFirst)} * 16),
                         &saved);
      QxMatrixSet(&mm);
      bSaved = true;
      // Each matrix change in this method is reported to the culling context, so that a sphere is
      // tested under the matrix now current. Here that is the bone's, which the group's sphere
      // test below relies on.
      cull.MatrixChanged();
    }
    // The sphere is tested last. A shared walk, a group flagged as never culled and a palette walk
    // with a nonzero cursor mode build their submeshes even when out of view.
    const bool bDraw = kind == Walk::Shared || (f & kGroupNeverCulled) ||
                       (kind == Walk::Palette && w.cursor.nMode != 0) || cull.IsVisible(gr->afSphere, gr->afSphere[3]);
    if (bDraw) {
      ModelDrawRecord rec{};
      rec.pPosition = gr->afSortCentre;
      rec.fDepthBias = gr->fSortBias;
      // The depth is taken under the bone's matrix, and the submeshes are then built under the
      // caller's. Clearing bSaved prevents a second restore at the end.
      if (f & kGroupDepthAtSetUp) {
        ComputeDepth(&rec);
        if (bSaved) {
          QxMatrixSet(&saved);
          bSaved = false;
          cull.MatrixChanged();
        }
      }
      for (uint32_t s = 0; s < n; ++s) {
        if (!(f & kGroupSkinned)) {
          BuildRigid(*w.pState, sm + s, w.nPass, rec, w.pBlockEnd);
          continue;
        }
        switch (kind) {
          case Walk::Palette:
            // The topology submesh must be selected before BuildSkin, just as Run selects the mesh
            // before the group.
            QxModelSetTopologySubmesh(s);
            BuildSkin(w, sm + s, rec);
            break;
          case Walk::Shared: BuildSharedSkin(w, sm + s, rec); break;
          case Walk::Morph:
          case Walk::Instances:
            // Targets stay in step with the model's submeshes, drawn or not.
            TargetSubmesh(targets, g, s, w);
            BuildMorph(w, sm + s, rec, kind == Walk::Morph);
            break;
        }
      }
    } else if (f & kGroupSkinned) {
      // nSkinnedOutput lives in the model's block and outlasts the walk, so a culled group is
      // marked as having no output instead of keeping an earlier value. When the palette is
      // reused, a value set earlier in the frame is left alone.
      if (kind == Walk::Morph || (kind == Walk::Palette && !w.bReused))
        for (uint32_t s = 0; s < n; ++s) sm[s].nSkinnedOutput = kNoSkinnedOutput;
    }
    if (bSaved) {
      QxMatrixSet(&saved);
      cull.MatrixChanged();
    }
  }
};

// Without matrices, each visible group is drawn rigid where it stands, whether or not it is
// flagged as skinned or attached to a bone.
void ModelInfo20::Draw(uint32_t nPass) {
  if (!m_pModel || !QX::Draw::RequestManager::Get().HasArena()) return;
  auto* h = static_cast<Qxd20Header*>(m_pModel);
  const Qxd20Block block = ModelDrawWalker::BlockOf(*this);
  CullingContext cull;
  cull.Init();
  if (!cull.IsVisible(h->afSphere, h->afSphere[3])) return;
  const Qxd20DrawState state{m_pIndexBuffer, m_pVertexBuffer, m_pSkinSourceBuffer};
  const uint8_t* pEnd = block.pBase + block.nSize;
  for (uint32_t g = 0; g < h->nGroupCount; ++g) {
    Qxd20GroupRecord* gr = Qxd20GroupAt(block, g);
    if (!gr || (gr->nFlags & kGroupHidden)) continue;
    if (!(gr->nFlags & kGroupNeverCulled) && !cull.IsVisible(gr->afSphere, gr->afSphere[3])) continue;
    ModelDrawRecord rec{};
    rec.pPosition = gr->afSortCentre;
    rec.fDepthBias = gr->fSortBias;
    Qxd20SubmeshRecord* sm = Qxd20Submeshes(gr);
    for (uint32_t s = 0; sm && s < gr->nSubmeshCount; ++s) BuildRigid(state, sm + s, nPass, rec, pEnd);
  }
}

// Null matrices reuse the palette prepared earlier in the same frame; in a new frame they leave
// the walk without one.
void ModelInfo20::DrawPalette(const void* pMatrices, uint32_t nPass, ModelDrawKey* pSkinCursor) {
  ModelDrawWalker::Run(*this, Walk::Palette, static_cast<const float*>(pMatrices), nPass, pSkinCursor, nullptr,
                       nullptr, 0, nullptr);
}

void ModelInfo20::DrawPaletteShared(const void* pMatrices, uint32_t nPass, ModelDrawKey* pSkinCursor,
                                    ModelDrawKey* pSecond) {
  ModelDrawWalker::Run(*this, Walk::Shared, static_cast<const float*>(pMatrices), nPass, pSkinCursor, pSecond,
                       nullptr, 0, nullptr);
}

void ModelInfo20::DrawPaletteMorphWeighted(const void* pMatrices, IModelInfo** apTargets, uint32_t nCount,
                                           const float* pWeights, uint32_t nPass) {
  ModelDrawWalker::Run(*this, Walk::Morph, static_cast<const float*>(pMatrices), nPass, nullptr, nullptr, apTargets,
                       nCount, pWeights);
}

// With no matrices passed, the walk prepares no palette and leaves the model's stored one
// untouched.
void ModelInfo20::DrawInstancesWeighted(IModelInfo** apTargets, uint32_t nCount, const float* pWeights,
                                        uint32_t nPass) {
  ModelDrawWalker::Run(*this, Walk::Instances, nullptr, nPass, nullptr, nullptr, apTargets, nCount, pWeights);
}

// The front end's forms carry 32-bit values, which hold neither matrices nor weights here: the
// frame's palette is reused and the base drawn alone.
void ModelInfo20::DrawPaletteMorph(uint32_t, IModelInfo** apTargets, uint32_t nCount, uint32_t, uint32_t nPass) {
  DrawPaletteMorphWeighted(nullptr, apTargets, nCount, nullptr, nPass);
}

void ModelInfo20::DrawInstances(IModelInfo** apTargets, uint32_t nCount, uint32_t, uint32_t nPass) {
  DrawInstancesWeighted(apTargets, nCount, nullptr, nPass);
}

}  // namespace QX::Model
