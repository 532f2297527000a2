/*
 * Walks the mission's DD list two entries at a time and owns the single cinema that plays. A round
 * runs from ServiceLoad, which loads the current entry and calls StartNext, through Step until the
 * done flag is set, to Advance, which moves on and loads or queues the next entry. Advance leaves
 * the done flag set, so Step does nothing until StartNext or Reset clears it. The cinema, its
 * maker and the services are file-wide and shared by all controls, while position, flags and votes
 * belong to one control.
 */
#include "game/mission/DdControl.h"

#include "app/info/InfoTables.h"
#include "game/mission/DdCinema.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "save/Property.h"
#include "sound/SoundDirector.h"

int32_t COrv7DdStandIn::s_nSteps = COrv7DdStandIn::kDefaultSteps;

namespace {

IOrv7DdCinema* MakeLeastDd() { return new COrv7DdStandIn(); }

IOrv7DdCinema::Maker g_pfnMaker = &MakeLeastDd;
COrv7DdControl::Services g_leastServices;
COrv7DdControl::Services* g_pServices = &g_leastServices;
// At most one DD cinema exists at a time.
IOrv7DdCinema* g_pCinema = nullptr;

// Steps of the cinema system a new DD may take to reach its playing state.
constexpr int32_t kStartStepBudget = 64;
constexpr uint32_t kAllVotes = 0x7;

bool IsFreeMission() { return COrv7Property::GetInstance().m_nSequenceMode == 2; }

int32_t PlayType(int32_t nMission) { return ORV::COrv7MissionInformation::GetInstance().GetPlayType(nMission); }

void DestroyCinema() {
  delete g_pCinema;
  g_pCinema = nullptr;
}

}  // namespace

bool COrv7DdControl::Services::AreTracksPrepared() { return COrv7SoundDirector::GetInstance().IsAllPrepared() != 0; }

void IOrv7DdCinema::SetMaker(Maker pfn) { g_pfnMaker = pfn ? pfn : &MakeLeastDd; }
IOrv7DdCinema* IOrv7DdCinema::Make() { return g_pfnMaker(); }

void COrv7DdControl::SetServices(Services* pServices) { g_pServices = pServices ? pServices : &g_leastServices; }
COrv7DdControl::Services& COrv7DdControl::GetServices() { return *g_pServices; }
IOrv7DdCinema* COrv7DdControl::GetCurrentCinema() { return g_pCinema; }

COrv7DdControl::COrv7DdControl() : m_nIndex(COrv7MissionProgress::GetRestartDdIndex()) {}

COrv7DdControl::~COrv7DdControl() { DestroyCinema(); }

int32_t COrv7DdControl::MissionId() const {
  COrv7MissionProgress::DdSource* p = COrv7MissionProgress::GetSource();
  return p ? p->GetMissionId() : 0;
}

int32_t COrv7DdControl::DdCount() const {
  COrv7MissionProgress::DdSource* p = COrv7MissionProgress::GetSource();
  const int32_t nMission = MissionId();
  return p && nMission != 0 ? p->GetDdCount(nMission) : 0;
}

// Gives 0 when there is no source, no mission or no such entry, so callers may pass an index that
// is out of range.
uint32_t COrv7DdControl::CinemaIdAt(int32_t nIndex) const {
  COrv7MissionProgress::DdSource* p = COrv7MissionProgress::GetSource();
  const int32_t nMission = MissionId();
  if (!p || nMission == 0 || nIndex < 0 || nIndex >= p->GetDdCount(nMission)) return 0;
  return p->GetDdCinemaId(nMission, nIndex);
}

void COrv7DdControl::Reset(bool bKeep) {
  // The first call is swallowed to keep the index the constructor took from the restart position;
  // Reset(false) would otherwise move it to the phase 1 entry.
  if (m_bFirstReset) {
    m_bFirstReset = false;
    return;
  }
  m_bDone = m_bFadeIn = m_bSkipped = m_bStarted = m_bContinue = false;
  if (!bKeep) m_nStartIndex = COrv7MissionProgress::FindDdIndexForPhase(1);
  // With bKeep the target is the index OnObjectiveStart saved last. Nothing is loaded when the
  // position does not change.
  if (m_nStartIndex != m_nIndex) {
    m_nIndex = m_nStartIndex;
    if (GetServices().IsLoaderDdReady())
      LoadCurrent();
    else
      m_bLoadPending = true;
  }
}

bool COrv7DdControl::ServiceLoad(bool bStart) {
  // A deferred load waits until earlier DD loads have settled. StartNext is held back meanwhile,
  // or it would start an entry whose load was never requested.
  if (m_bLoadPending && GetServices().AreDdLoadsSettled()) {
    LoadCurrent();
    m_bLoadPending = false;
  }
  if (bStart && !m_bLoadPending) return StartNext();
  return false;
}

void COrv7DdControl::LoadCurrent() {
  Services& s = GetServices();
  s.LoadDd(m_nIndex);
  // Cleared by each load and set by StartNext, so the outgoing cinema is handed true only when no
  // load ran since it started.
  m_bResume = false;
  if (IsPhaseZeroDd()) s.PrepareDdMusic(CinemaIdAt(m_nIndex));
}

bool COrv7DdControl::IsPhaseZeroDd() const {
  COrv7MissionProgress::DdSource* p = COrv7MissionProgress::GetSource();
  if (!p || MissionId() == 0 || m_nIndex < 0 || m_nIndex >= DdCount()) return false;
  int32_t nPhase = -1;
  return p->FindCinemaPhase(CinemaIdAt(m_nIndex), &nPhase) && nPhase == 0;
}

bool COrv7DdControl::ReadyToStart() {
  Services& s = GetServices();
  return s.IsLoaderDdReady() && !s.IsDdRequestOutstanding() && s.AreTracksPrepared() && s.IsPostCinemaDelayOver();
}

bool COrv7DdControl::StartNext() {
  m_bDone = m_bFadeIn = m_bSkipped = m_bStarted = m_bContinue = false;
  m_uSkipVotes = 0;
  if (IsFreeMission()) {
    m_bDone = m_bFadeIn = true;
    return false;
  }
  const int32_t nCount = DdCount();
  // An entry needs another one after it: with a count of 6, index 4 can start and index 5 cannot.
  // With nothing to play the DD reads as done, so a caller waiting on it can go on.
  if (MissionId() == 0 || m_nIndex < 0 || m_nIndex + 1 >= nCount) {
    m_bDone = m_bFadeIn = true;
    return false;
  }
  // The done and started flags stay false here, so Step tries again on its next call.
  if (!ReadyToStart()) return false;
  Services& s = GetServices();
  // True on the last playable entry: with a count of 6, index 4 gives 7 and preloads, index 2
  // gives 5 and does not.
  if (m_nIndex + 3 >= nCount) s.PreloadFollowingCutscene(2);
  s.ClearPostCinemaDelay();
  // The flag has to reach the old cinema before it is deleted, and the delete comes before Make to
  // keep to one cinema at a time.
  if (g_pCinema) g_pCinema->SetResume(m_bResume);
  DestroyCinema();
  g_pCinema = IOrv7DdCinema::Make();
  if (!g_pCinema) {
    m_bDone = m_bFadeIn = true;
    return false;
  }
  g_pCinema->Start(CinemaIdAt(m_nIndex));
  m_bStarted = m_bResume = true;
  // Zero-time steps bring the cinema to its playing state without advancing its clock; the budget
  // ends the loop if it never gets there.
  for (int32_t i = 0; i < kStartStepBudget; ++i) {
    if (g_pCinema->GetState() == IOrv7DdCinema::kStatePlaying || g_pCinema->IsManagerReady()) break;
    g_pCinema->Step(0.0f);
  }
  return true;
}

bool COrv7DdControl::HasCinema() const { return g_pCinema != nullptr; }
float COrv7DdControl::GetCinemaFrameTime() const { return g_pCinema ? g_pCinema->GetFrameTime() : 0.0f; }
bool COrv7DdControl::IsSceneIdle() const { return g_pCinema && g_pCinema->IsSceneIdle(); }

bool COrv7DdControl::AllPresentVoted() const {
  Services& s = GetServices();
  for (int32_t i = 0; i < 3; ++i)
    if (s.IsPlayerPresent(i) && !(m_uSkipVotes & (1u << i))) return false;
  return true;
}

void COrv7DdControl::MarkStop() {
  if (g_pCinema && (g_pCinema->GetFlags() & IOrv7DdCinema::kFlagSkippable))
    g_pCinema->SetState(IOrv7DdCinema::kStateStop);
}

void COrv7DdControl::Step(float fDelta) {
  if (m_bDone) return;
  if (IsFreeMission()) {
    m_bDone = m_bFadeIn = true;
    return;
  }
  if (!m_bStarted) {
    if (ReadyToStart()) StartNext();
    return;
  }
  Services& s = GetServices();
  const bool bCoop = COrv7PlayMode::IsOnlineCoop();
  if (s.IsSkipPressed()) {
    // Outside online mission rules a press skips at once. Otherwise a client only sends its vote
    // and the host sets its own bit 0, which the co-op check below reads.
    if (!COrv7PlayMode::IsOnline() || !COrv7PlayMode::IsMissionRules()) {
      m_bFadeIn = m_bSkipped = true;
    } else if (!COrv7PlayMode::HasAuthority()) {
      s.SendSkipVote();
    } else {
      m_uSkipVotes |= 1u;
    }
  }
  // Done before the cinema is stepped, so a stop mark is seen in this same call. The skipped flag
  // keeps the block from running, and the host from sending, twice for one DD.
  if (bCoop && !m_bSkipped && AllPresentVoted()) {
    MarkStop();
    m_bFadeIn = m_bSkipped = true;
    if (COrv7PlayMode::HasAuthority()) s.SendSkipToClients();
  }
  m_bDone = g_pCinema ? g_pCinema->Step(fDelta) : true;
  if (m_bDone && !m_bSkipped) {
    const uint32_t uId = CinemaIdAt(m_nIndex);
    if (!s.NeedsMissionResources(uId)) m_bFadeIn = true;
    if (bCoop && !COrv7PlayMode::HasAuthority()) m_bFadeIn = m_bSkipped = true;
    if (IsPhaseZeroDd() && PlayType(MissionId()) == 3) m_bContinue = true;
  }
}

void COrv7DdControl::Advance() {
  // Kept because the index may move on below, while SendSeamlessEvent still needs the entry that
  // ended.
  m_nFinishedIndex = m_nIndex;
  Services& s = GetServices();
  if (MissionId() != 0) {
    const uint32_t uId = CinemaIdAt(m_nIndex);
    s.StartPostCinemaDelay(uId);
    s.RecordDdSeen(uId);
  }
  if (m_nIndex + 3 >= DdCount()) return;
  m_nIndex += 2;
  m_bStarted = false;
  if (s.IsLoaderDdReady())
    LoadCurrent();
  else
    m_bLoadPending = true;
}

void COrv7DdControl::SendSeamlessEvent() {
  ++m_nSeamlessEvents;
  const int32_t nMission = MissionId();
  if (nMission == 0) return;
  Services& s = GetServices();
  const bool bHeli = PlayType(nMission) == 3;
  if (!m_bFadeIn) {
    COrv7MissionEvent::CallScriptInt("OnDdSeamless", static_cast<int32_t>(CinemaIdAt(m_nFinishedIndex)));
    if (bHeli) s.SetHeliPitch(kSeamlessHeliPitch, 0.0f);
  } else if (bHeli) {
    s.OnHeliDdEnded();
  }
}

void COrv7DdControl::Stop() {
  if (!g_pCinema || g_pCinema->IsFinished()) return;
  MarkStop();
  // Bounded to 64 * 64 = 4096 steps, since a cinema that is not skippable gets no stop mark and
  // may not finish.
  for (int32_t i = 0; i < kStartStepBudget * 64 && !g_pCinema->IsFinished(); ++i) g_pCinema->Step(0.0f);
}

void COrv7DdControl::OnObjectiveStart(int32_t nObjective) {
  m_nStartIndex = m_nIndex;
  const int32_t nMission = MissionId();
  // A mission that names no final objective (count 0) has no last objective to preload for.
  const int32_t nFinal = nMission != 0 ? GetServices().GetFinalObjectiveCount(nMission) : 0;
  // With a final count of 3, objective 2 gives 3 >= 3 and preloads.
  if (nFinal > 0 && nObjective + 1 >= nFinal) GetServices().PreloadFollowingCutscene(1);
}

void COrv7DdControl::SetSkipVote(int32_t nSender, int32_t nIndex) {
  if (nIndex < 0 || nIndex > 2) return;
  if (COrv7PlayMode::HasAuthority()) {
    // A peer votes only for itself.
    if (nSender == nIndex) m_uSkipVotes |= 1u << nIndex;
  } else if (nIndex == 0 && nSender == kHostIndex) {
    // A client takes the host's record as the final word: setting all three bits makes
    // AllPresentVoted true on its next co-op Step, whoever is present.
    m_uSkipVotes = kAllVotes;
  }
}
