/*
 * Keeps the single DFM service object alive for a mission and passes the framework's calls on to
 * it. CreateDfm makes the object and installs the event handlers and packet appliers, and
 * DestroyDfm takes them out before deleting it. Between the two, Setup loads the tuning tables,
 * Reset clears the recorder and the arbitration, and the update calls step them. Setup, Reset and
 * the updates are counted even without an instance, and then do nothing more.
 */
#include "game/flight/DFM.h"

#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfmOnlineNpc.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/mission/PlayMode.h"

COrv7DFM* g_pDfm = nullptr;

ORV::COrv7Obj_Dfm* ORV::MakeOnlineAircraftDfm(ORV::COrv7ObjBase* pOwner) {
  if (!g_pDfm) return nullptr;
  auto* pDfm = new ORV::COrv7Obj_DfmOnlineNpc();
  pDfm->SetOwner(pOwner);
  return pDfm;
}

COrv7DFM::COrv7DFM() { ORV::COrv7DFM_Recorder::SetInstance(&m_recorder); }

COrv7DFM::~COrv7DFM() {
  m_recorder.ReleaseBuffer();
  // Unregisters only its own recorder, so one registered by someone else in the meantime stays.
  if (ORV::COrv7DFM_Recorder::GetInstance() == &m_recorder) ORV::COrv7DFM_Recorder::SetInstance(nullptr);
}

void CreateDfm() {
  DestroyDfm();
  g_pDfm = new COrv7DFM();
  COrv7MissionOnlineDfmEvent::SetInstance(&ORV::COrv7OnlineDfmRequestEvent::GetInstance());
  // Unlike the online event above, which is replaced outright, a player event handler that is
  // already installed is kept.
  if (!COrv7MissionDfmEvent::GetInstalled())
    COrv7MissionDfmEvent::SetInstance(&ORV::COrv7OnlineDfmPlayerEvents::GetInstance());
  ORV::InstallDfmPacketAppliers();
}

// Also runs with no instance, as CreateDfm does on a first call; deleting null does nothing.
// Handlers are removed only if they are the ones CreateDfm puts in.
void DestroyDfm() {
  if (COrv7MissionOnlineDfmEvent::GetInstalled() == &ORV::COrv7OnlineDfmRequestEvent::GetInstance())
    COrv7MissionOnlineDfmEvent::SetInstance(nullptr);
  if (COrv7MissionDfmEvent::GetInstalled() == &ORV::COrv7OnlineDfmPlayerEvents::GetInstance())
    COrv7MissionDfmEvent::SetInstance(nullptr);
  ORV::RemoveDfmPacketAppliers();
  delete g_pDfm;
  g_pDfm = nullptr;
}

void COrv7DFM::Load() {
  m_recorder.SetupBuffer();
  ORV::COrv7Resource* pResource = ORV::COrv7ResourceManager::FindMissionDplResource(kDplList);
  // The kind must be checked before the static_cast below, which does not check it.
  if (!pResource || pResource->GetKind() != ORV::kResourceKindDpl || !pResource->IsLoaded()) return;
  const CDplPackage* pPackage = static_cast<ORV::COrv7ResourceDpl*>(pResource)->GetPackage();
  if (pPackage && pPackage->IsBegun()) LoadFromPackage(*pPackage);
}

void COrv7DFM::LoadFromPackage(const CDplPackage& package) {
  struct Item {
    uint32_t uIndex;
    bool (*pLoad)(const void*, uint32_t);
  };
  // The array order is the load order, and item 2 is loaded before item 1.
  static const Item kItems[] = {{0, ORV::LoadTuningTable},
                                {2, ORV::LoadDfmLevelData},
                                {1, ORV::LoadBlendLevelData},
                                {3, ORV::LoadAsmTable},
                                {13, ORV::LoadDifficultyTable}};
  for (const Item& item : kItems) {
    const void* pData = package.GetItemData(item.uIndex);
    if (pData) item.pLoad(pData, package.GetItemSize(item.uIndex));
  }
}

void COrv7DFM::Start() {
  m_recorder.Clear();
  m_arbitration.Reset();
}

void COrv7DFM::Update() {
  if (COrv7PlayMode::IsOnline() && COrv7PlayMode::HasAuthority()) m_arbitration.Update();
}

void COrv7DFM::ReleaseRecorder() { m_recorder.ReleaseBuffer(); }

COrv7DFM::Counts& COrv7DFM::GetCounts() {
  static Counts s_counts;
  return s_counts;
}

void COrv7DFM::Create() { CreateDfm(); }
bool COrv7DFM::Exists() { return g_pDfm != nullptr; }

void COrv7DFM::Setup() {
  ++GetCounts().nSetups;
  if (g_pDfm) g_pDfm->Load();
}

void COrv7DFM::Reset() {
  ++GetCounts().nResets;
  if (g_pDfm) g_pDfm->Start();
}

void COrv7DFM::Update(float) {
  ++GetCounts().nUpdates;
  if (g_pDfm) g_pDfm->Update();
}

void COrv7DFM::UpdatePlayer(float fDelta) {
  ++GetCounts().nPlayerUpdates;
  if (g_pDfm) g_pDfm->m_recorder.Update(fDelta);
}

// The destructor reached through DestroyDfm gives the buffer back a second time, so ReleaseBuffer
// has to accept repeated calls.
void COrv7DFM::Release() {
  if (!g_pDfm) return;
  ++GetCounts().nReleases;
  g_pDfm->ReleaseRecorder();
  DestroyDfm();
}

void ReleaseDfmData() {}
