// The per-frame clip element and draw lists, and the per-step collision broad phase.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/FrameParity.h"
#include "core/JobManager.h"
#include "core/math/Matrix.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MPR.h"
#include "game/map/MapSet.h"
#include "game/map/parts/MapParts.h"
#include "game/map/parts/MapPartsState.h"
#include "physics/collision/CollisionModel.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderTexturePool.h"
#include "save/Property.h"

// Clips one batch of a part's instances and grades the survivors by distance. The output block
// holds the opaque entries first and the fading ones straight after; BuildDrawLists relies on that
// order and on the two counts. The counters and scratch array belong to the task object, so one
// task must not run two elements at once.
void COrv7MapPartsClipNarrowPhaseTask::RunElement(int32_t e) {
  m_nOpaque = m_nFading = 0;
  const ProcessHeapElement& spheres = m_pInput->aStream[0].At(e);
  const ProcessHeapElement& instances = m_pInput->aStream[1].At(e);
  const MapPartRecord& r = *static_cast<const MapPartRecord*>(m_pInput->aStream[2].At(e).pAddress);
  const MapPartClipBatch& batch = *static_cast<const MapPartClipBatch*>(m_pInput->aStream[3].At(e).pAddress);
  MapPartVisibleEntry* pOut = static_cast<MapPartVisibleEntry*>(m_pInput->aStream[4].At(e).pAddress);
  MapPartClipCount& counts = *static_cast<MapPartClipCount*>(m_pInput->aStream[5].At(e).pAddress);
  // A sphere is four floats, so the batch size follows from the byte size: 1600 bytes are 100
  // instances. It must not exceed kMapPartClipBatchSize, the length of the scratch array.
  const int32_t n = static_cast<int32_t>(spheres.uSize / 16);
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const float* cam = &cameras.m_vCameraPosition.x;
  const float* pSpheres = static_cast<const float*>(spheres.pAddress);
  const uint8_t* pInst = static_cast<const uint8_t*>(instances.pAddress);
  const int32_t c = r.nDistanceClass;
  for (int32_t i = 0; i < n; ++i) {
    if (!TestSphereInFrustum(cameras, pSpheres + 4 * i, 0)) continue;
    float p[3];
    // Distance is measured to the instance's own position, the first 12 bytes of its record, not
    // to the centre of its sphere.
    std::memcpy(p, pInst + 16 * i, 12);
    const float dx = cam[0] - p[0], dy = cam[1] - p[1], dz = cam[2] - p[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    float e2;
    // e2 is the faded-out share, 0 for fully visible and 1 for gone. A negative class is shown in
    // full when bAnyBand is set and dropped otherwise; classes above 7 do not fade.
    if (c < 0) {
      e2 = m_pContext->bAnyBand ? 0.0f : 1.0f;
    } else if (c <= 7) {
      const float lo = m_pContext->afLower[c], hi = m_pContext->afUpper[c];
      // With bounds 100 and 200, distance 150 gives 0.5 and a fading entry, 90 gives 0 and an
      // opaque one, and 250 gives 1 and no entry. Equal bounds would divide by zero, so they count
      // as fully visible.
      e2 = hi - lo == 0.0f ? 0.0f : (std::clamp(d, lo, hi) - lo) / (hi - lo);
    } else {
      e2 = 0.0f;
    }
    int32_t nDrawBatch = 0, nWithin = 0;
    SplitInstanceIndex(batch.nFirst + i, batch, &nDrawBatch, &nWithin);
    const float v = 1.0f - e2;
    // Values within 0.0001 of either end are snapped: the top ones become opaque with fade 1, and
    // the bottom ones match neither branch and are dropped.
    if (v >= 0.9999f)
      pOut[m_nOpaque++] = {nDrawBatch, nWithin, d, 1.0f};
    else if (v > 0.0001f)
      m_aScratch[m_nFading++] = {nDrawBatch, nWithin, d, v};
  }
  // Fading entries wait in the scratch array because their place in the output is known only once
  // the opaque ones have been counted. Together they never exceed n entries.
  std::copy(m_aScratch, m_aScratch + m_nFading, pOut + m_nOpaque);
  counts.nOpaque = m_nOpaque;
  counts.nFading = m_nFading;
}

namespace {

// Holds a vertex buffer lock for one scope. The pointer stays null when the buffer is missing, the
// size is 0 or the lock gives nothing; Put then does nothing and the destructor does not unlock.
struct Locked {
  uint8_t* p = nullptr;
  VirtualGPU::CVertexBuffer* pBuffer = nullptr;
  void Open(VirtualGPU::CVertexBuffer* b, uint64_t uSize) {
    pBuffer = b;
    p = b && uSize > 0 ? static_cast<uint8_t*>(b->Lock(0, 0, static_cast<uint32_t>(uSize))) : nullptr;
  }
  ~Locked() {
    if (p) pBuffer->Unlock();
  }
  void Put(int32_t nSlot, const void* pData) {
    if (p) std::memcpy(p + 16 * static_cast<size_t>(nSlot), pData, 16);
  }
};

}  // namespace

// Turns the clip tasks' output into per-part draw ranges and ring contents for the current frame
// half, then fills that half's draw context. The wait comes before the state check, so the tasks
// have finished even when nothing is built.
void COrv7MapParts::BuildDrawLists() {
  MapPartsState& s = *m_pState;
  WaitClipTasks();
  if (GetMapPartsGeometryState() != 2) return;
  // The queue methods pick their context by the same parity, so it must not change between this
  // build and the queuing of both passes.
  const int32_t F = g_nFrameParity.load() & 1;
  MapPartsFrameLists& L = s.aFrame[F];
  {
    // The inner scope ends the three locks before the context is filled and before either pass is
    // queued.
    Locked ring, fade, all;
    ring.Open(s.gpu.apInstanceRing[F], s.uRingSum);
    fade.Open(s.gpu.apFadeRing[F], s.uRingSum);
    all.Open(s.gpu.apAllFadeRing[F], s.uInstanceSum);
    // The slot runs on through both passes and all parts and is not reset, which keeps each run
    // contiguous. An instanced category 0 part with 3 opaque and 2 fading instances starts at 0
    // and 3, and the next part at 5.
    int32_t slot = 0;
    L.nFirstParts = 0;
    for (int32_t k = 0; k < s.nPartCount; ++k) {
      const MapPartRecord& r = s.aRecords[static_cast<size_t>(k)];
      const bool bInstanced = r.nDrawKind == MapPartData::kKindInstanced;
      const bool bFirstPass = r.abHeader[MapPartData::kOffCategory] == 0;
      const uint8_t* pSource = s.pInstanceSource + r.auInstanceOffset[0];
      // An instanced part gets its instance data and fade in the same slot of two rings, and its
      // list stays untouched; other parts store only the index. Both kinds also write the fade at
      // the instance's fixed number, where DrawPart looks it up for parts that are not instanced.
      auto emit = [&](const MapPartVisibleEntry& e, int32_t* pListCount, int32_t* pList) {
        const float afFade[4] = {e.fFade, 0.0f, 0.0f, 0.0f};
        if (bInstanced) {
          ring.Put(slot, pSource + 16 * static_cast<size_t>(e.nIndex));
          fade.Put(slot, afFade);
          ++slot;
        } else {
          pList[(*pListCount)] = e.nIndex;
        }
        ++*pListCount;
        all.Put(static_cast<int32_t>(r.auFirstInstance[0]) + e.nIndex, afFade);
      };
      if (bFirstPass) {
        L.anFirstStart[static_cast<size_t>(k)] = slot;
        int32_t nCount = 0;
        for (int32_t b = 0; b < r.nClipBatchCount; ++b) {
          const MapPartClipCount& c = s.aCounts[static_cast<size_t>(r.nClipBatchBase + b)];
          // Each clip batch owns a block of 1024 entries, so batch 2 of a part starts 2048 entries
          // after its base, however few entries are filled.
          const MapPartVisibleEntry* pOut =
              s.aOutput.data() + r.nInstanceBase + static_cast<size_t>(b) * kMapPartClipBatchSize;
          for (int32_t j = 0; j < c.nOpaque; ++j) {
            MapPartVisibleEntry e = pOut[j];
            e.fFade = 1.0f;
            emit(e, &nCount, L.anFirstList.data() + r.nMatrixBase);
          }
        }
        L.anOpaque[static_cast<size_t>(k)] = nCount;
        // A part is listed even when its count is 0; DrawPart then returns at once. The size check
        // keeps the write inside the vector.
        if (L.nFirstParts < static_cast<int32_t>(L.anFirstParts.size())) L.anFirstParts[L.nFirstParts++] = k;
      }
      L.anSecondStart[static_cast<size_t>(k)] = slot;
      int32_t nCount = 0;
      for (int32_t b = 0; b < r.nClipBatchCount; ++b) {
        const MapPartClipCount& c = s.aCounts[static_cast<size_t>(r.nClipBatchBase + b)];
        const MapPartVisibleEntry* pOut =
            s.aOutput.data() + r.nInstanceBase + static_cast<size_t>(b) * kMapPartClipBatchSize;
        // A category 0 part has already emitted its opaque entries, so only the fading ones
        // follow. With 5 opaque and 2 fading it takes entries 5 and 6 here, while a part of
        // another category takes 0 to 6.
        const int32_t nFrom = bFirstPass ? c.nOpaque : 0;
        for (int32_t j = nFrom; j < c.nOpaque + c.nFading; ++j)
          emit(pOut[j], &nCount, L.anSecondList.data() + r.nMatrixBase);
      }
      L.anSecond[static_cast<size_t>(k)] = nCount;
    }
  }
  // Only the fields assigned below change; the rest of the context keeps its values.
  MapPartsDrawContext& ctx = s.aContext[F];
  ctx.nFrameHalf = F;
  ctx.pState = &s;
  ctx.pLists = &L;
  ctx.fAltitudeFade = m_fFade;
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  // Copies 16 bytes starting at x, so the camera position must have a fourth float behind z.
  std::memcpy(ctx.afCameraPosition[0], &cameras.m_vCameraPosition.x, 16);
  std::memcpy(ctx.afCameraPosition[1], &cameras.m_vCameraPosition.x, 16);
  // Without a map set, the fog, vector and block values stay as they were in this half's context.
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) {
    const float* b = pSet->GetParameterBlock(2, 1);
    const float* o = pSet->GetOceanBlock(1);
    float afFog[4] = {};
    pSet->GetFogColor(afFog);
    // The block indices are deliberately out of sequence: the shader constants are matched by
    // position, so sorting them would change what is sent.
    const float afAll[8] = {afFog[0], afFog[1], afFog[2], afFog[3], b[182], b[179], b[181], b[180]};
    std::memcpy(ctx.afFog, afAll, sizeof afAll);
    // SetConstants sends these four rows to registers 138, 139, 141 and 157, in this order.
    const float afV[4][4] = {{b[193], b[195], b[199], b[198]},
                             {o[12], o[11], o[10], b[200]},
                             {b[148], b[149], b[150], b[151]},
                             {b[152], b[153], b[154], b[155]}};
    std::memcpy(ctx.afVectors, afV, sizeof afV);
    std::memcpy(ctx.afBlock156, b + 156, 16);
    ctx.fBlock192 = b[192];
    ctx.fAlphaReference = o[8];
    ctx.fMipBias = o[35];
  }
}

// The state is tested again because BuildDrawLists returns without building when the buffers are
// not ready.
void COrv7MapParts::PrepareAndQueueFirstPass() {
  BuildDrawLists();
  if (GetMapPartsGeometryState() == 2)
    QxDrawPushCallbackOpaque(DrawFirstPassCallback, &m_pState->aContext[g_nFrameParity.load() & 1]);
}

// Builds nothing itself: it draws from the lists made by PrepareAndQueueFirstPass, which must run
// earlier in the frame.
void COrv7MapParts::QueueSecondPass() {
  if (GetMapPartsGeometryState() == 2)
    QxDrawPushCallbackOpaque(DrawSecondPassCallback, &m_pState->aContext[g_nFrameParity.load() & 1]);
}

void COrv7MapParts::DrawFirstPassCallback(IDirect3DDevice9* pDevice, void* pContext) {
  if (pContext) DrawPass(pDevice, static_cast<MapPartsDrawContext*>(pContext), 0);
}

void COrv7MapParts::DrawSecondPassCallback(IDirect3DDevice9* pDevice, void* pContext) {
  if (pContext) DrawPass(pDevice, static_cast<MapPartsDrawContext*>(pContext), 1);
}

// --- collision ---

MapPartsCollisionBands GetMapPartsCollisionBands(int32_t nSet, float h) {
  if (nSet == 1) return {{0, 175000, 700000, 1575000}, {175000, 700000, 1575000, 576000000}, {0, 2, 5, 7}};
  // The scale applies to squared distances: h = 0.5 turns 250000 into 125000, which moves the edge
  // from 500 to about 354, not to 250. The outermost bound is not scaled.
  if (nSet == 2)
    return {{0, 250000 * h, 1000000 * h, 2250000 * h}, {250000 * h, 1000000 * h, 2250000 * h, 576000000}, {0, 2, 5, 7}};
  // Bounds are squared, so the edges lie at 500, 1000, 1500 and 24000. The farther the band, the
  // higher the class needed: 0, 2, 4 and then 6.
  return {{0, 250000, 1000000, 2250000}, {250000, 1000000, 2250000, 576000000}, {0, 2, 4, 6}};
}

// Map 18 is tested before the flag, so the flag has no effect there.
int32_t ChooseMapPartsCollisionBands(bool bMission, int32_t nMapId, bool bViewDistanceFlag) {
  if (!bMission) return 0;
  if (nMapId == 18) return 1;
  return bViewDistanceFlag ? 2 : 0;
}

// t falls to -R2 when the camera is at the instance's position, so the first band starts there
// instead of at 0. Lower bounds are inclusive and upper ones exclusive. In the default set, t =
// 300000 lies in the second band, which accepts class 2 and refuses class 1.
bool IsMapPartsCollisionCandidate(const MapPartsCollisionBands& b, int32_t nClass, float t, float fR2) {
  for (int32_t k = 0; k < 4; ++k) {
    const float lo = k == 0 ? -fR2 : b.afLower[k];
    if (nClass >= b.anClass[k] && t < b.afUpper[k] && t >= lo) return true;
  }
  return false;
}

void COrv7MapPartsCollisionBroadPhaseTask::RunElement(int32_t) {
  if (m_pList && m_pResult) MapPartsTree::RunQueries(m_nodes, *m_pList, m_pResult);
}

// Must run before the step's first query, or the lists keep growing from the previous step. Only
// counts are reset; old entries are overwritten.
void COrv7MapParts::BeginStep() {
  m_nQueries = 0;
  for (int32_t k = 0; k < 4; ++k) m_anQueryCounts[k] = m_pState->aQueries[k].nCount = 0;
}

namespace {
// A query goes to list (counter mod 4); a full list drops it.
MapPartsQuery* NextQuery(COrv7MapParts& parts, MapPartsState& s) {
  const int32_t k = parts.m_nQueries & 3;
  MapPartsQueryList& list = s.aQueries[k];
  // Lists fill in turn from equal counts, so the first full one means that all four are full. The
  // counter does not advance on a drop, and later queries are dropped too until BeginStep.
  if (list.nCount >= MapPartsQueryList::kCapacity) return nullptr;
  ++parts.m_nQueries;
  parts.m_anQueryCounts[k] = ++list.nCount;
  return &list.aQuery[list.nCount - 1];
}
}  // namespace

void COrv7MapParts::AddSphereQuery(const float* c, float r) {
  if (!c) return;
  // The radius sits in the fourth float and the kind is 0, as RunQueries expects.
  if (MapPartsQuery* q = NextQuery(*this, *m_pState)) {
    *q = MapPartsQuery{{c[0], c[1], c[2], r, 0, 0, 0}, 0};
  }
}

void COrv7MapParts::AddSegmentQuery(const float* a, const float* b) {
  if (!a || !b) return;
  // The end points fill floats 0 to 2 and 3 to 5, and kind 1 sends them to WalkBox.
  if (MapPartsQuery* q = NextQuery(*this, *m_pState)) {
    *q = MapPartsQuery{{a[0], a[1], a[2], b[0], b[1], b[2], 0}, 1};
  }
}

namespace {
// Without a mission the scale is left untouched, so the caller must set it beforehand.
int32_t CurrentMissionBands(float* pScale) {
  const int32_t nMission = GetCurrentMissionKey(COrv7Property::GetInstance());
  if (nMission < 0) return 0;
  const ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  // The view-distance percentage byte is not read yet: 100 %.
  *pScale = 1.0f;
  return ChooseMapPartsCollisionBands(true, missions.GetMapId(nMission), missions.IsFlag9(nMission));
}
}  // namespace

// Narrows the parts in stages: the queries yield tree leaves, the leaves yield instance bits, and
// the instances that pass the distance bands get a collision body for this frame.
void COrv7MapParts::UpdateCollision() {
  MapPartsState& s = *m_pState;
  s.nCollisionTasksRun = 0;
  const ORV::CMPR& mpr = ORV::GetMapMpr();
  if (GetMapPartsGeometryState() != 2 || m_nQueries <= 0 || !mpr.IsLoaded()) return;
  // Queries are dealt out from list 0 upwards, so two queries fill lists 0 and 1 and need only two
  // tasks.
  const int32_t n = std::min(m_nQueries, kCollisionTasks);
  for (int32_t k = 0; k < n; ++k) {
    COrv7MapPartsCollisionBroadPhaseTask& t = s.aCollisionTask[k];
    t.m_nodes = {mpr.GetNodes(), mpr.GetLoadedVersion(), mpr.GetLeafCount()};
    t.m_pList = &s.aQueries[k];
    t.m_pResult = &s.aResults[k];
    if (s.bRunInPlace) {
      t.Reset();
      t.Run();
      t.Signal();
    } else {
      JobManager::GetInstance()->GetTaskThreads().Submit(k, &t);
    }
  }
  // The result blocks are read below, so each started task must have finished first.
  for (int32_t k = 0; k < n; ++k) s.aCollisionTask[k].Wait();
  s.nCollisionTasksRun = n;

  // Marks merge the task results: a leaf reported by several queries is expanded only once.
  std::fill(s.abLeafMarks.begin(), s.abLeafMarks.end(), 0);
  for (int32_t k = 0; k < n; ++k) {
    const MapPartsResultBlock& res = s.aResults[k];
    for (int32_t j = 0; j < std::min(res.nCount, MapPartsResultBlock::kCapacity); ++j) {
      const int32_t l = res.anLeaf[j];
      if (l >= 0 && static_cast<size_t>(l) < s.abLeafMarks.size()) s.abLeafMarks[static_cast<size_t>(l)] = 1;
    }
  }
  std::fill(s.auCandidateWords.begin(), s.auCandidateWords.end(), 0u);
  for (size_t l = 0; l < s.abLeafMarks.size(); ++l) {
    if (!s.abLeafMarks[l]) continue;
    const uint8_t* pPairs = nullptr;
    uint32_t uCount = 0;
    if (!mpr.GetLeafPairs(static_cast<uint32_t>(l), &pPairs, &uCount)) continue;
    for (uint32_t j = 0; j < uCount; ++j) {
      int32_t an[2];
      // A pair is two 32-bit integers, part index and then instance index, copied out of the raw
      // package bytes. Both are range-checked before they address any array.
      std::memcpy(an, pPairs + 8 * static_cast<size_t>(j), 8);
      if (an[0] < 0 || an[0] >= s.nPartCount) continue;
      MapPartCandidateBits& c = s.aCandidates[static_cast<size_t>(an[0])];
      if (!c.pModel || an[1] < 0 || an[1] >= c.nInstances) continue;
      // One bit per instance: instance 37 is bit 5 of word 1. An instance listed in several leaves
      // sets the same bit again and still gets one body.
      c.pWords[an[1] >> 5] |= 1u << (an[1] & 31);
    }
  }

  float h = 1.0f;
  // A band source set in the state replaces the lookup by mission.
  const int32_t nSet = (s.pBandSource ? s.pBandSource : CurrentMissionBands)(&h);
  const MapPartsCollisionBands bands = GetMapPartsCollisionBands(nSet, h);
  const float* cam = &COrv7CameraSet::GetInstance().m_vCameraPosition.x;
  COrv7CollisionWorld* pWorld = COrv7CollisionWorld::GetInstance();
  if (!pWorld) return;
  for (int32_t k = 0; k < s.nPartCount; ++k) {
    const MapPartRecord& r = s.aRecords[static_cast<size_t>(k)];
    const MapPartCandidateBits& c = s.aCandidates[static_cast<size_t>(k)];
    if (!c.pModel) continue;
    const int32_t nR2 = c.pModel->GetBoundingRadiusSq();
    if (nR2 <= 0) continue;
    const float fR2 = static_cast<float>(nR2);
    for (int32_t i = 0; i < c.nInstances; ++i) {
      if (!(c.pWords[i >> 5] & (1u << (i & 31)))) continue;
      const zylib::Matrix44& mat = s.aMatrices[static_cast<size_t>(r.nMatrixBase + i)];
      const float* m = &mat.row[0].x;
      const float dx = m[12] - cam[0], dy = m[13] - cam[1], dz = m[14] - cam[2];
      // Squared distance from the camera to the matrix translation, less the squared bounding
      // radius.
      const float t = dx * dx + dy * dy + dz * dz - fR2;
      if (!IsMapPartsCollisionCandidate(bands, r.nDistanceClass, t, fR2)) continue;
      // A false result ends this part's instances only; the loop goes on with the next part.
      if (!pWorld->CreateFrameModelBody(c.pModel, &mat,
                                        r.abHeader[MapPartData::kOffCollisionFlags], 8, 1, true))
        break;
    }
  }
}
