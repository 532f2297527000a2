/*
 * Plays a gunner scene from one package through a manager, resource, object and sequencer of its
 * own. SetCinema names the scene, then repeated Update calls step the load until the package is
 * there, and the play state drives the sequencer. The sequencer's work comes back through the
 * resource, for segment data, and through the object, for records. TakeFrame also runs Update, but
 * only in the play state, so the load has to be stepped by calling Update directly.
 */
#include "game/cinema/GunnerSceneCinema.h"

#include <chrono>
#include <cstdio>

#include "engine/cinematics/CutReader.h"
#include "engine/cinematics/Sequencer.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/CinemaManager.h"
#include "game/object/core/ObjManager.h"
#include "win32/misc.h"

namespace cine = QX::FW::IngameCinematics;

namespace {

float g_fFrameDuration = 0.0f;

}  // namespace

void UpdateFrameDuration(double dCurrent, double dPrevious) {
  // Without two positive times there is no interval to measure, so the duration is 0 instead of
  // the whole time since the clock's start.
  g_fFrameDuration = dCurrent > 0.0 && dPrevious > 0.0 ? static_cast<float>(dCurrent - dPrevious) : 0.0f;
}

float GetCinemaFrameDuration() { return g_fFrameDuration; }

void COrv7CinemaObject_GunnerScene::OnRecord(Context* pContext, uint32_t uSegmentID, uint32_t uTrackID,
                                             uint32_t uCutID, float fFrame, uint16_t uCode, const void* pData,
                                             uint32_t uSize) {
  // Returning here while held keeps these records from the base class and out of m_uPassed; other
  // codes still go through.
  if ((uCode == 0x4523 || uCode == cine::kCodeFrameEnd) && m_bHold) return;
  if (uCode == cine::kCodeStreamStart) {
    m_bEnded = 0;
    m_nCutId = static_cast<int32_t>(uCutID);
  } else if (uCode == cine::kCodeStreamEnd) {
    m_bEnded = 1;
  }
  ++m_uPassed;
  IOrv7CinemaObject::OnRecord(pContext, uSegmentID, uTrackID, uCutID, fFrame, uCode, pData, uSize);
}

// The base class does the work, but its result is dropped and the answer is always 1.
int32_t COrv7CinemaObject_GunnerScene::ApplyInstance(uint32_t uSegmentID, uint32_t uTrackIndex, uint32_t uCutID,
                                                     uint32_t uInstanceID, void* pState) {
  IOrv7CinemaObject::ApplyInstance(uSegmentID, uTrackIndex, uCutID, uInstanceID, pState);
  return 1;
}

COrv7GunnerSceneCinema::COrv7GunnerSceneCinema() : m_pManager(new COrv7CinemaManager()) {
  m_object.SetCinemaManager(m_pManager);
  m_resource.SetCinemaManager(m_pManager);
  m_pManager->SetObject(&m_object);
  m_pManager->SetResource(&m_resource);
  COrv7CinemaManager::SSegmentSlot& slot0 = m_pManager->GetSlot(0);
  slot0.pObjects = nullptr;
  slot0.pGroup = nullptr;
  COrv7CinemaManager::SSegmentSlot& slot1 = m_pManager->GetSlot(1);
  slot1.pObjects = ORV::GetObjManager(0);
  slot1.pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup();
  m_pManager->SetKind(COrv7CinemaManager::kKindGunner);
  // The object and resource already know their manager at this point, so calls from the sequencer
  // find it set.
  m_pManager->CreateSequencer(&m_resource, &m_object);
  // The first state registered becomes current and next, so kStateLoad has to come before
  // kStatePlay.
  RegisterState(kStateLoad);
  RegisterState(kStatePlay);
  m_nCurrent = kStateLoad;
}

COrv7GunnerSceneCinema::~COrv7GunnerSceneCinema() {
  // The sequencer goes before the object and the resource it refers to.
  m_pManager->FreeResourceEntries(1);
  // Deleted here in the destructor body, since m_object and m_resource are members and live until
  // the body has ended.
  delete m_pManager;
  m_pManager = nullptr;
}

COrv7GunnerScene* COrv7GunnerSceneCinema::Make() { return new COrv7GunnerSceneCinema(); }

void COrv7GunnerSceneCinema::SetCinema(uint32_t uCinemaId, ORV::COrv7ResourceManager* pGroup) {
  m_pManager->SetCinemaId(uCinemaId);
  m_pGroup = pGroup;
  // A key of 0 makes StateLoad request the package for the new id; a key left from the earlier
  // scene would keep that load going.
  m_uSceneKey = 0;
}

void COrv7GunnerSceneCinema::SelectVariant(uint32_t uVariant, uint32_t uSecond) {
  COrv7GunnerScene::SelectVariant(uVariant, uSecond);
  SetCinema(uVariant);
}

void COrv7GunnerSceneCinema::TakeFrame() {
  if (m_nCurrent == kStatePlay && !m_bFailed) Update();
  COrv7GunnerScene::TakeFrame();
}

void COrv7GunnerSceneCinema::RegisterState(int32_t nState) {
  if (nState < 0 || nState > 31) return;
  const bool bFirst = m_uRegistered == 0;
  m_uRegistered |= 1u << nState;
  if (bFirst) m_nCurrent = m_nNext = nState;
}

void COrv7GunnerSceneCinema::RequestState(int32_t nState) {
  // Requests for states that were never registered are dropped and leave next as it was.
  if (nState >= 0 && nState <= 31 && (m_uRegistered & (1u << nState))) m_nNext = nState;
}

void COrv7GunnerSceneCinema::SetSpeed(float fSpeed) {
  COrv7GunnerScene::SetSpeed(fSpeed);
  if (cine::Sequencer* p = m_pManager->GetSequencer()) p->SetSpeed(fSpeed);
}

void COrv7GunnerSceneCinema::StateLoad() {
  ORV::COrv7ResourceManager* pGroup = m_pGroup ? m_pGroup : ORV::COrv7ResourceManager::GetMissionResourceGroup();
  const uint32_t uId = m_pManager->GetCinemaId();
  // The package loads over as many frames as it takes: the scene stays in its load state until
  // the package is loaded or cannot load.
  if (m_uSceneKey == 0) m_uSceneKey = COrv7CinemaManager::RequestScenePackage(pGroup, uId);
  CDplPackage* pPackage = nullptr;
  // 0 means still loading, and the key is kept for the next call. A request that gave no key
  // counts as -1 and takes the failure exit at once.
  const int32_t nLoad = m_uSceneKey ? COrv7CinemaManager::StepScenePackage(pGroup, m_uSceneKey, &pPackage) : -1;
  if (nLoad == 0) return;
  m_uSceneKey = 0;
  if (!pPackage) {
    // The failure exit: the scene plays nothing instead of waiting for ever.
    OutputDebugStringA("COrv7GunnerSceneCinema: the scene package did not load\n");
    // Both Update and TakeFrame check this flag, so the scene sits in the play state without
    // running the sequencer.
    m_bFailed = 1;
    m_pManager->SetErrorFlag();
    m_nNext = kStatePlay;
    return;
  }
  m_pManager->SetScenePackage(pPackage);
  // The resource needs the package before the sequencer asks for a segment, because its
  // LoadSegment takes the contents from item 3. Items 0 and 1 are used here, as the scene data and
  // the name.
  m_resource.SetScenePackage(pPackage);
  const void* pScene = pPackage->GetItemData(0);
  const uint32_t uSceneSize = pPackage->GetItemSize(0);
  if (!pPackage->IsSubPackage(1))
    m_pManager->SetName(static_cast<const char*>(pPackage->GetItemData(1)), pPackage->GetItemSize(1));
  if (!m_pManager->GetSceneInfo().RegisterScene(pScene, uSceneSize, true)) {
    RequestState(kStateFailed);
    return;
  }
  cine::Sequencer* pSequencer = m_pManager->GetSequencer();
  if (!pSequencer || !pSequencer->LoadScene(pScene, uSceneSize)) RequestState(kStateFailed);
  RequestState(kStatePlay);
}

void COrv7GunnerSceneCinema::Update() {
  switch (m_nCurrent) {
    case kStateLoad: StateLoad(); break;
    case kStatePlay:
      if (cine::Sequencer* p = m_pManager->GetSequencer(); p && !m_bFailed) p->Update();
      break;
    default: break;
  }
  m_nPrevious = m_nCurrent;
  // The switch happens after the state's work, so a load that ends in this call is followed by the
  // sequencer's first update in the next one.
  m_nCurrent = m_nNext;
}
