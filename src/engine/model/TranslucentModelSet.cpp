/*
 * Collects actor slots and ready draw requests in a fixed array and offers them as sort points to
 * the effect worker, which reaches them through a count callback and an item callback. An add call
 * takes the next entry and fills in its kind and payload; Draw on that entry works out its depth
 * and enabled flag, and Render issues the drawing. The view number is copied from the set at the
 * moment of the add, so it has to be set beforehand. The hooks live apart from the set and outlast
 * it.
 */
#include "engine/model/TranslucentModelSet.h"

#include <new>

#include "engine/frontend/QxFrontEnd.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ModelRenderMode.h"
#include "effector/Worker.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "render/RenderTexturePool.h"

namespace ORV {

namespace {

// The worker callbacks read this on each call, so after Destroy they report zero items although
// the source stays registered.
COrv7TranslucentModelSet* g_pSet = nullptr;

int32_t SourceCount() { return g_pSet ? g_pSet->GetCount() : 0; }
Effector::CSortPoint* SourceItem(int32_t i) { return g_pSet ? &g_pSet->GetItem(i) : nullptr; }

void Hide(COrv7TranslucentModel& m) {
  m.m_fSortDepth = -1.0f;
  m.m_bEnabled = 0;
}

// Sorts the item from the world point p with the frustum and view matrix of camera n.
void Place(COrv7TranslucentModel& m, const zylib::Vector4& p, float fRadius, int32_t n) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  m.m_afSortPosition[0] = p.x;
  m.m_afSortPosition[1] = p.y;
  m.m_afSortPosition[2] = p.z;
  m.m_afSortPosition[3] = fRadius;
  // The range test comes first because n indexes the camera array; only then is the sphere just
  // stored (centre and radius) tested.
  if (n < 0 || n >= COrv7CameraSet::kCameraCount || !TestSphereInFrustum(set, m.m_afSortPosition, n)) {
    Hide(m);
    return;
  }
  m.m_afViewPosition[3] = 0.0f;
  // With w at 1 the view matrix applies its translation as well.
  zylib::Vector4 v = {p.x, p.y, p.z, 1.0f};
  set.m_aCameras[n].mtxView.TransformVector4(&v);
  m.m_afViewPosition[0] = v.x;
  m.m_afViewPosition[1] = v.y;
  m.m_afViewPosition[2] = v.z;
  // A point at view z -12 sorts at depth 12.
  m.m_fSortDepth = -v.z;
  m.m_bEnabled = 1;
}

}  // namespace

COrv7TranslucentModel::COrv7TranslucentModel() = default;

void COrv7TranslucentModel::Submit() {
  if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack()) p->AddSortedModel(this);
}

void COrv7TranslucentModel::Draw() {
  if (m_nKind == kRequests) {
    // Requests skip the frustum test and bring their own depth with the sign flipped: an m_fDepth
    // of -30 sorts at 30.
    m_fSortDepth = -m_fDepth;
    m_bEnabled = 1;
    return;
  }
  if (m_nKind != kActorSlot && m_nKind != kActorSlotAtMatrix) return;
  COrv7Actor* pActor = GetActor();
  const int32_t nSlot = GetSlotIndex();
  const COrv7ActorSkeleton* k = pActor ? pActor->GetSlotSkeleton(nSlot) : nullptr;
  // A null actor also ends here, since it leaves k null; the code below can therefore use pActor
  // without a test.
  if (!k || k->GetNodeCount() == 0) {
    Hide(*this);
    return;
  }
  const zylib::Vector4& origin = COrv7CameraSet::GetInstance().m_vOrigin;
  zylib::Vector4 t;
  // Plain slots sort by camera 0 whatever m_nView holds; only the matrix kind uses its own view.
  int32_t nCamera = 0;
  if (m_nKind == kActorSlot) {
    const zylib::Matrix44* w = pActor->GetSlotNodeWorldMatrix(0, nSlot);
    if (!w) {
      Hide(*this);
      return;
    }
    t = w->row[3];
  } else {
    t = m_mtx.row[3];
    nCamera = m_nView;
  }
  Place(*this, {t.x + origin.x, t.y + origin.y, t.z + origin.z, 1.0f}, pActor->GetBoundingRadius(), nCamera);
}

uint8_t COrv7TranslucentModel::Render(uint8_t bFlag, uint32_t nValue) {
  QX::Model::QueueModelRenderMode(2);
  const STranslucentModelHooks& h = COrv7TranslucentModelSet::Hooks();
  if (bFlag) {
    if (h.pfnApplyLight) h.pfnApplyLight(m_nView);
    if (h.pfnLightSetup) h.pfnLightSetup();
  }
  if (m_nKind == kActorSlot || m_nKind == kActorSlotAtMatrix) {
    if (COrv7Actor* pActor = GetActor()) {
      if (h.pfnSelectLight) h.pfnSelectLight(pActor);
      pActor->m_nModelParameter = 0;
      if (m_nKind == kActorSlotAtMatrix) {
        // The item's matrix is written into the actor, which keeps it afterwards. The actor's
        // matrices are updated before its Draw call.
        for (int32_t r = 0; r < 3; ++r) pActor->m_mtxRotation.row[r] = m_mtx.row[r];
        pActor->m_vPosition = m_mtx.row[3];
        pActor->m_vPosition.w = 1.0f;
        pActor->UpdateMatricesNow(-1);
      }
      pActor->Draw(GetSlotIndex());
    }
  } else if (m_nKind == kRequests) {
    void* p = nValue == 1 ? m_pSecond : m_pFirst;
    if (p) QxDrawPushOpaque(static_cast<QX::Draw::IRequestBase*>(p));
  }
  // Pairs with the mode queued at the top, so no path may return between the two.
  QX::Model::QueueModelRenderModeReset();
  return 0;
}

COrv7TranslucentModelSet::COrv7TranslucentModelSet(int32_t nCapacity)
    : m_pItems(new COrv7TranslucentModel[nCapacity > 0 ? nCapacity : 1]), m_nCapacity(nCapacity > 0 ? nCapacity : 1) {}

COrv7TranslucentModelSet::~COrv7TranslucentModelSet() { delete[] m_pItems; }

void COrv7TranslucentModelSet::Create() {
  if (!g_pSet) g_pSet = new (std::nothrow) COrv7TranslucentModelSet(kCapacity);
  Effector::STranslucentSource source;
  source.pfnCount = SourceCount;
  source.pfnItem = SourceItem;
  Effector::CWorker::SetTranslucentSource(source);
}

void COrv7TranslucentModelSet::Destroy() {
  delete g_pSet;
  g_pSet = nullptr;
}

COrv7TranslucentModelSet* COrv7TranslucentModelSet::GetInstance() { return g_pSet; }

STranslucentModelHooks& COrv7TranslucentModelSet::Hooks() {
  static STranslucentModelHooks s_hooks;
  return s_hooks;
}

COrv7TranslucentModel* COrv7TranslucentModelSet::NextItem() {
  // One entry stays unused: with capacity 400 the last add succeeds at count 398 and leaves 399.
  // Entries are not reset, so fields the new kind does not fill keep older values.
  if (m_nDisabled != 0 || !(m_nCount + 1 < m_nCapacity)) return nullptr;
  COrv7TranslucentModel* p = &m_pItems[m_nCount];
  p->m_nView = m_nView;
  ++m_nCount;
  return p;
}

void COrv7TranslucentModelSet::AddModel(COrv7Actor* pActor, int32_t nSlot) {
  if (COrv7TranslucentModel* p = NextItem()) {
    p->m_nKind = COrv7TranslucentModel::kActorSlot;
    p->m_pFirst = pActor;
    // The slot index travels in the pointer's bits; GetSlotIndex undoes the cast.
    p->m_pSecond = reinterpret_cast<void*>(static_cast<intptr_t>(nSlot));
  }
}

void COrv7TranslucentModelSet::AddModelAt(COrv7Actor* pActor, int32_t nSlot, const zylib::Matrix44& mtx) {
  if (COrv7TranslucentModel* p = NextItem()) {
    p->m_nKind = COrv7TranslucentModel::kActorSlotAtMatrix;
    p->m_pFirst = pActor;
    p->m_pSecond = reinterpret_cast<void*>(static_cast<intptr_t>(nSlot));
    p->m_mtx = mtx;
  }
}

void COrv7TranslucentModelSet::AddRequests(void* pFirst, void* pSecond, float fDepth) {
  if (COrv7TranslucentModel* p = NextItem()) {
    p->m_nKind = COrv7TranslucentModel::kRequests;
    p->m_pFirst = pFirst;
    p->m_pSecond = pSecond;
    p->m_fDepth = fDepth;
  }
}

}  // namespace ORV
