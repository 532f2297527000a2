/*
 * Runs one effect instance from start to release: a node for its place and a list of generators
 * built in heap blocks. Start sets up the node, builds the generators and takes its settings from
 * them. Advance and UpdateNode move the node, UpdateGenerators steps the list, and CollectDead
 * gives dead blocks back and frees the instance when the list is empty. For drawing,
 * PrepareConstants hands out storage before the draw data is prepared and filled, and Submit
 * queues the draws. Storage and camera matrices are picked by frame half.
 */
#include "effector/EffectObserver.h"

#include "core/FrameParity.h"
#include "effector/DecalSystem.h"
#include "effector/DirtyLens.h"
#include "effector/ScreenEffects.h"
#include "effector/EffectFiles.h"
#include "effector/EffectFrame.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectJobs.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

constexpr int32_t kFollowingSmokeKind = 27;

SViewModeHooks g_viewHooks;
// Optional: without it an instance records serial 0 for its object.
uint32_t (*g_pfnSerial)(const void*) = nullptr;

// Group numbers 1 to 7 are choices. With 0, a negative number or 8 and above, a link is built on
// its own account.
constexpr int32_t kChoiceGroups = 8;
// Members past the 32nd in a group are not collected and so cannot be drawn.
constexpr int32_t kChoiceMembers = 32;
constexpr uint32_t kLinkGroup = 6;

uint32_t FrameHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

// Takes signed changes, since the counter has separate calls: -1 becomes a subtraction of 1. Does
// nothing without a counter instance.
void Count(int32_t nKind, int32_t n) {
  if (CCounter* p = CCounter::GetInstance()) {
    if (n > 0)
      p->Add(nKind, n);
    else
      p->Subtract(nKind, -n);
  }
}

// Reads m_pNext after the call, so f must not free or unlink the generator it is given.
template <class F>
void ForShown(CGenerator* g, F&& f) {
  for (; g; g = g->m_pNext)
    if (g->IsShown()) f(*g);
}

// Registers 65, 96..99 and 100..102 from a camera-fixed node's block.
void ApplyNodeBlock(void* p) {
  const auto* b = static_cast<const CNode::SCameraBlock*>(p);
  VirtualGPU::SetVertexShaderConstants(65, 4, &b->vEye.x);
  VirtualGPU::SetVertexShaderConstants(96, 16, &b->mtxWorld.row[0].x);
  // Twelve floats are the first three rows of the view matrix, at four floats to a register.
  VirtualGPU::SetVertexShaderConstants(100, 12, &b->mtxView.row[0].x);
}

}  // namespace

void SetViewModeHooks(const SViewModeHooks& hooks) { g_viewHooks = hooks; }
void SetObjectSerialSource(uint32_t (*pfn)(const void*)) { g_pfnSerial = pfn; }

// Class 3 shows only in mode 0, class 1 in any mode but 2, and class 2 only in mode 2 with a
// nonzero flag. Other classes are not hidden. Without hooks mode and flag are 0, so only class 2
// is hidden.
bool IsHiddenByViewClass(uint8_t nViewClass) {
  const int32_t nMode = g_viewHooks.pfnViewMode ? g_viewHooks.pfnViewMode() : 0;
  const int32_t nFlag = g_viewHooks.pfnViewFlag ? g_viewHooks.pfnViewFlag() : 0;
  return (nViewClass == 3 && nMode != 0) || (nViewClass == 1 && nMode == 2) ||
         (nViewClass == 2 && (nMode != 2 || nFlag == 0));
}

// --- factory ---

bool CreateGenerator(void* pBlock, const SGeneratorRequest& r) {
  const uint8_t* d = r.pDefinition;
  if (!pBlock || !d) return false;
  const int32_t nKind = d[gendef::kKind];
  bool bBuilt = false;
  switch (nKind) {
    case 25:
      if (CFullSceneRadialBlur* p = CLibrary::GetRadialBlur()) p->Start(r);
      return false;
    case 32:
      if (CToneCorrectionBridge* p = CLibrary::GetToneCorrection()) p->Start(r);
      return false;
    case 6:
    case 35:
    case 37:
      return false;
    case 40:
      // A lens emitter for the node's object, after the link's start delay.
      if (CDirtyLens* p = CLibrary::GetDirtyLens()) {
        const void* pObject = r.pNode ? r.pNode->GetOwner() : nullptr;
        const zylib::Vector4 v = pObject ? r.pNode->GetOwnerPosition() : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        const float af[3] = {v.x, v.y, v.z};
        p->StartEmitter(d, pObject ? af : nullptr, pObject, r.fDelay);
      }
      return false;
    case 31:
      if (CDamageFrame* p = CLibrary::GetDamageFrame()) p->SetSource(d);
      return false;
    case 30:
      // Away from the camera a local decal goes to the decal system.
      if (!r.pNode || !r.pNode->IsCameraFixed()) {
        if (CDecalSystem* p = CLibrary::GetDecalSystem()) p->AddDecal(r);
        return false;
      }
      [[fallthrough]];
    default: {
      const SGeneratorKind* k = FindGeneratorKind(nKind);
      if (!k) return false;
      bBuilt = k->pfnConstruct(pBlock, r);
      break;
    }
  }
  auto* g = static_cast<CGenerator*>(pBlock);
  // A negative delay means the generator should already have been running: -0.5 leaves 0.5 seconds
  // to catch up. The block is touched only after a successful construction.
  if (bBuilt && r.fDelay < 0.0f) g->m_fPendingAdvance = -r.fDelay;
  return bBuilt && g->m_bConstructed != 0;
}

// Walks the links from last to first and appends what it builds, so the list runs in reverse link
// order. Each considered link uses up one block, and links beyond the generator count are not
// built.
CGenerator* CreateEffectGenerators(CGeneratorHeap& heap, const EffectRequest& r) {
  const uint8_t* e = r.pDefinition;
  if (!e) return nullptr;
  const CBFX& bfx = CBFX::Get();
  const int32_t nGenerators = CBFX::EntryGeneratorCount(e);
  const int32_t nLinks = CBFX::EntryLinkCount(e);
  void* pBlock = nGenerators > 0 && nLinks > 0 ? heap.AllocChain(nGenerators) : nullptr;
  if (!pBlock) return nullptr;
  bool abUsed[kChoiceGroups] = {};
  CGenerator* pHead = nullptr;
  CGenerator* pTail = nullptr;
  int32_t nLink = nLinks - 1;
  while (pBlock) {
    // Read before the block is built over or freed, as either may destroy the chain pointer kept
    // in it.
    void* pNextBlock = CGeneratorHeap::GetNext(pBlock);
    // The next link that builds: one of each choice group, drawn at random.
    const uint8_t* pLink = nullptr;
    bool bLinkLeft = false;
    while (nLink >= 0 && !bLinkLeft) {
      const uint8_t* l = bfx.GetLink(e, nLink--);
      const int32_t g = l ? static_cast<int8_t>(l[kLinkGroup]) : 0;
      if (g >= 1 && g < kChoiceGroups) {
        // The group has had its draw, so its other members are passed over without using a block.
        if (abUsed[g]) continue;
        const uint8_t* apMembers[kChoiceMembers];
        int32_t n = 0;
        // Collects the whole group from all links, so the draw does not depend on which member the
        // walk met first.
        for (int32_t i = 0; i < nLinks && n < kChoiceMembers; ++i) {
          const uint8_t* m = bfx.GetLink(e, i);
          if (m && static_cast<int8_t>(m[kLinkGroup]) == g) apMembers[n++] = m;
        }
        // With 4 members a draw of 0.6 gives 2.4 and picks index 2; the clamp below turns a draw
        // of 1.0 into index 3.
        int32_t nPick = static_cast<int32_t>(EffectRandom::Get().Next() * static_cast<float>(n));
        if (nPick >= n) nPick = n - 1;
        l = n > 0 ? apMembers[nPick] : l;
        abUsed[g] = true;
      }
      pLink = l;
      bLinkLeft = true;
    }
    if (!bLinkLeft) {
      // More blocks than links build: the rest go back.
      heap.FreeBlock(pBlock);
      pBlock = pNextBlock;
      continue;
    }
    SGeneratorRequest q;
    // A null link leaves a null definition, which CreateGenerator refuses, so its block is freed
    // below.
    q.pDefinition = pLink ? bfx.GetDefinition(pLink) : nullptr;
    q.pNode = static_cast<CNode*>(r.pNode);
    q.fDelay = r.fDelayOffset + (pLink ? ReadF32(pLink) : 0.0f);
    q.uReserved = r.uReserved;
    q.nSkillLevel = r.nSkillLevel;
    q.bGeneratorFlag = r.bGeneratorFlag;
    if (CreateGenerator(pBlock, q)) {
      auto* g = static_cast<CGenerator*>(pBlock);
      g->m_pNext = nullptr;
      (pTail ? pTail->m_pNext : pHead) = g;
      pTail = g;
    } else {
      heap.FreeBlock(pBlock);
    }
    pBlock = pNextBlock;
  }
  return pHead;
}

// --- instance ---

CObserver::CObserver(CNode* pNode) : m_pNode(pNode) {}

int32_t CObserver::GetGeneratorCount() const {
  int32_t n = 0;
  for (const CGenerator* g = m_pGenerators; g; g = g->m_pNext) ++n;
  return n;
}

// Expects an instance without generators, as the list head is overwritten. On failure the node is
// detached and nothing is counted. An effect made up only of kinds handed to library systems also
// returns false, because no generator is left to own.
bool CObserver::Start(EffectRequest& r) {
  const uint8_t* e = r.pDefinition;
  CGeneratorHeap* pHeap = CLibrary::GetGeneratorHeap();
  if (!e || !pHeap) return false;
  // Comes before the generators are built: CreateGenerator asks the node whether it is
  // camera-fixed and who owns it.
  m_pNode->Setup(r.pOwnerModel, r.pObject, CBFX::EntryCameraFlag(e), r.pModelPoint, r.pCompositeElement,
                 r.pCompositeEntry, r.bAttach, r.bWeaponBound);
  const SNodeAttachment* pAttachment = m_pNode->GetAttachment();
  m_nPriority = pAttachment ? pAttachment->nPriority : 0;
  r.pNode = m_pNode;
  m_pGenerators = CreateEffectGenerators(*pHeap, r);
  if (!m_pGenerators) {
    m_pNode->Detach();
    return false;
  }
  // Counted only once generators exist; CollectDead takes it back when the last one goes.
  Count(kCounterInstances, 1);
  m_eState = kStarted;
  m_pEffect = e;
  m_nHandle = r.nHandle;
  m_uObjectSerial = r.pObject && g_pfnSerial ? g_pfnSerial(r.pObject) : 0;
  m_nRequestKind = static_cast<uint8_t>(r.uRequestKind);
  m_nPointGroup = static_cast<uint8_t>(r.nPointGroup);
  m_nCullClass = static_cast<uint8_t>(r.nCullClass);
  m_nViewClass = static_cast<uint8_t>(r.uViewCondition);
  m_pMainGenerator = nullptr;
  m_uPassMask = 0;
  m_fRadius = 0.0f;
  m_fNodeTime = 0.0f;
  m_fPendingTime = r.fStartTime;
  m_nUserIndex = static_cast<int16_t>(r.nUserIndex);
  m_uHoldKey = r.uHoldKey;
  m_nDefinitionIndex = static_cast<int16_t>(r.nDefinitionIndex);
  m_bFollowsNode = 0;
  float fBestLinger = 0.0f;
  for (CGenerator* g = m_pGenerators; g; g = g->m_pNext) {
    if (g->m_nKind == 1 || g->m_nKind == 15) {
      // The longest lingering generator of kind 1 or 15 becomes the main one: with times 0.5 and
      // 2.0 the second wins. A time of 0 cannot win, and camera-fixed effects have no main
      // generator.
      if (!m_pNode->IsCameraFixed() && g->m_fLingerTime > fBestLinger) {
        fBestLinger = g->m_fLingerTime;
        m_pMainGenerator = g;
      }
      // One generator of these kinds cancels the start time for the whole instance.
      m_fPendingTime = 0.0f;
    }
    const float fRadius = g->GetRadius();
    if (fRadius > m_fRadius) m_fRadius = fRadius;
    // The aircraft smoke trail is laid along the path its node travels, so it needs the node
    // to keep following though it is not counted as continuous.
    if (g->m_bContinuous || g->m_nKind == kFollowingSmokeKind || m_pNode->IsCameraFixed()) m_bFollowsNode = 1;
  }
  // Nothing needs the owner any more, so the effect stays at the place where it started.
  if (!m_bFollowsNode) m_pNode->Detach();
  return true;
}

// Run before UpdateNode, which samples at the time added up here and starts from the pose
// refreshed here.
void CObserver::Advance(float dt) {
  m_fNodeTime += dt;
  m_pNode->RefreshOwner();
}

void CObserver::UpdateNode() { m_pNode->UpdateTransform(m_fNodeTime); }

void CObserver::UpdateGenerators(float dt) {
  m_uPassMask = 0;
  bool bAllDetached = true;
  for (CGenerator* g = m_pGenerators; g; g = g->m_pNext) {
    // The start time is added to the first step only, as it is cleared after the loop: 0.3 pending
    // and a step of 0.1 advance each generator by 0.4.
    g->Update(dt + m_fPendingTime);
    switch (g->m_eState) {
      case CGenerator::kRunning:
        m_eState = kRunning;
        break;
      case CGenerator::kStopping:
        if (m_eState != kRunning) m_eState = kStopping;
        break;
      case CGenerator::kDead:
        if (m_eState != kRunning && m_eState != kStopping) m_eState = kEnding;
        break;
      default:
        break;
    }
    // Rebuilt on each update, so passes of generators already collected drop out of the mask.
    m_uPassMask |= g->m_uPassMask;
    if (!g->m_bDetached) bAllDetached = false;
  }
  // Once no generator follows the node, the owner is let go and its pointer is no longer read.
  if (bAllDetached && m_pNode->GetOwner()) m_pNode->Detach();
  m_fPendingTime = 0.0f;
}

void CObserver::CollectDead() {
  CGeneratorHeap* pHeap = CLibrary::GetGeneratorHeap();
  // Points at the link to the current generator, so the head and later entries are unlinked in the
  // same way.
  CGenerator** pp = &m_pGenerators;
  while (CGenerator* g = *pp) {
    if (g->m_eState != CGenerator::kDead) {
      pp = &g->m_pNext;
      continue;
    }
    *pp = g->m_pNext;
    g->Release();
    // Otherwise UpdateSortPosition would ask a freed block for its emit position.
    if (m_pMainGenerator == g) m_pMainGenerator = nullptr;
    if (pHeap) pHeap->FreeBlock(g);
  }
  // The state test keeps an instance that is already free from being subtracted twice.
  if (!m_pGenerators && m_eState != kFree) {
    Count(kCounterInstances, -1);
    m_eState = kFree;
    m_nHandle = -1;
  }
}

// Mode 1 stops the generators but leaves them attached; other modes detach them too. Only mode 0
// also detaches the node.
void CObserver::StopGenerators(int32_t nMode) {
  for (CGenerator* g = m_pGenerators; g; g = g->m_pNext) {
    if (nMode == 1)
      g->Stop(0.0f);
    else
      g->StopAndDetach(0.0f);
  }
  if (nMode == 0) m_pNode->Detach();
}

// The blocks stay in the list until CollectDead finds the generators dead.
void CObserver::Kill() {
  for (CGenerator* g = m_pGenerators; g; g = g->m_pNext) g->Kill();
  m_eState = kEnding;
  m_pNode->Detach();
}

void CObserver::ApplyFade(float fScale) {
  if (!m_bEnabled) return;
  for (CGenerator* g = m_pGenerators; g; g = g->m_pNext)
    if (g->m_eState == CGenerator::kRunning || g->m_eState == CGenerator::kStopping)
      g->UpdateFade(m_fSortDepth * fScale);
}

// An instance counts as parked, and so disabled, when its view position x lies beyond kParkedX.
bool CObserver::IsEnabled() const {
  if (IsHiddenByViewClass(m_nViewClass)) return false;
  return (m_eState == kRunning || m_eState == kStopping) && m_bEnabled && m_afViewPosition[0] <= kParkedX;
}

void CObserver::UpdateSortPosition() {
  const zylib::Vector4 p = m_pNode->GetPosition();
  m_afSortPosition[0] = p.x;
  m_afSortPosition[1] = p.y;
  m_afSortPosition[2] = p.z;
  // The fourth component carries the radius, not a homogeneous 1.
  m_afSortPosition[3] = m_fRadius;
  zylib::Vector4 s;
  if (m_pMainGenerator) {
    // Preset in case the generator leaves the position unwritten.
    s = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pMainGenerator->GetEmitPosition(&s);
    // The emit position lacks the view's origin offset, so it is added here; the node's own sort
    // position is used as it is.
    const zylib::Vector4& o = GetCurrentNodeView().vOrigin;
    s.x += o.x;
    s.y += o.y;
    s.z += o.z;
  } else {
    s = m_pNode->GetSortPosition();
  }
  m_afViewPosition[0] = s.x;
  m_afViewPosition[1] = s.y;
  m_afViewPosition[2] = s.z;
  m_afViewPosition[3] = 0.0f;
}

// Sets both pointers anew for each shown generator, to null where there is no store or no vertex
// data, so none from an earlier call remains on it.
void CObserver::PrepareConstants() {
  CConstantDatabase* pConstants = CLibrary::GetConstantDatabase();
  CGeometryStream* pStream = CLibrary::GetGeometryStream();
  const uint32_t h = FrameHalf();
  ForShown(m_pGenerators, [&](CGenerator& g) {
    g.m_pDrawRecord = pConstants ? pConstants->Allocate(h, g.GetDrawRecordSize()) : nullptr;
    const uint32_t n = g.GetVertexBytes();
    g.m_pVertexData = n > 0 && pStream ? pStream->Reserve(h, n) : nullptr;
  });
}

void CObserver::PrepareDrawAll() {
  CJobRequester* pJobs = CLibrary::GetJobRequester();
  ForShown(m_pGenerators, [&](CGenerator& g) {
    if (g.IsDrawable()) {
      // The owner's state is captured before the generator is queued, while the owner is read on
      // the calling thread.
      g.CaptureOwnerState();
      if (pJobs) pJobs->AddGenerator(&g);
    } else {
      g.PrepareDraw();
    }
  });
}

// Covers the generators that PrepareDrawAll queues; the rest did their work in PrepareDraw.
void CObserver::FillDrawAll() {
  ForShown(m_pGenerators, [](CGenerator& g) {
    if (g.IsDrawable()) g.FillDrawRecord();
  });
}

void CObserver::Submit() {
  if (IsHiddenByViewClass(m_nViewClass) || (m_eState != kRunning && m_eState != kStopping)) return;
  const bool bCamera = m_pNode->IsCameraFixed();
  if (bCamera) ApplyNodeConstants();
  ForShown(m_pGenerators, [&](CGenerator& g) {
    // Such a generator of kind 7 in a camera-fixed effect draws with the common constants, so they
    // are put back around its Submit and the node's are set again for the next one.
    const bool bTurned = bCamera && g.m_nKind == 7 && g.m_pEntry && ReadI32(g.m_pEntry + 280) != 0;
    if (bTurned) RestoreCommonConstants();
    g.Submit();
    if (bTurned) ApplyNodeConstants();
  });
  // Leaves the layers with the common constants, so later effects do not draw with this node's
  // matrices.
  if (bCamera) RestoreCommonConstants();
}

// Adds a callback to each layer in the pass mask, so the constants change in order with the draws
// queued there. A mask of 5 touches layers 0 and 2.
void CObserver::ApplyNodeConstants() {
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack();
  if (!pLayers) return;
  // The callback keeps a pointer and not a copy, so the block of this frame half must stay
  // unchanged until the layers have run. The cast only fits the callback's signature;
  // ApplyNodeBlock just reads.
  auto* pBlock = const_cast<CNode::SCameraBlock*>(&m_pNode->GetCameraBlock(FrameHalf()));
  for (uint32_t i = 0; i < kRenderLayers; ++i)
    if (m_uPassMask & (1u << i)) pLayers->AddCallback(i, &ApplyNodeBlock, pBlock);
}

// Uses the same pass mask as ApplyNodeConstants, so each layer that got the node's constants gets
// the common ones back.
void CObserver::RestoreCommonConstants() {
  CCommonParameter* pCommon = CLibrary::GetCommonParameter();
  if (!pCommon) return;
  for (uint32_t i = 0; i < kRenderLayers; ++i)
    if (m_uPassMask & (1u << i)) pCommon->QueueNodeConstants(i);
}

}  // namespace Effector
