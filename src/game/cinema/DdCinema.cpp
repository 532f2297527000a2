#include "game/cinema/DdCinema.h"

#include <chrono>
#include <thread>

#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/CinemaManager.h"

namespace {

// The DD's loads block the game thread, as the cinema's package load is meant to: the group's
// load step runs, a millisecond apart, until nothing of it is on its way (or the resource wait
// limit has passed). So the DD starts playing within the control's start, on the frame it is
// started, however long the disc takes.
void WaitForGroup(ORV::COrv7ResourceManager* pGroup) {
  if (!pGroup) return;
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(ORV::GetResourceWaitLimit());
  while (pGroup->UpdateLoad() == 0 && std::chrono::steady_clock::now() < tEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

COrv7DD::~COrv7DD() {
  if (!m_bEnded && m_nState >= kStatePrepare && m_nState < kStateFinish) StateFinish();
}

int32_t COrv7DD::Update(float fUnused) {
  m_pManager->StepTimedMessages(m_fFrameTime);
  return COrv7Cinema::Update(fUnused);
}

bool COrv7DD::Step(float fDelta) {
  if (m_bEnded) return true;
  if (fDelta > 0.0f) m_fFrameTime = fDelta;
  BeginFrame(fDelta);
  const int32_t nRunning = Update(fDelta);
  EndFrame(fDelta);
  if (nRunning == 0) m_bEnded = 1;
  // Waiting on its package, or on its first segment before it can start.
  else if (m_nRequested == kStateLoading || (m_nState == kStateStart && m_nRequested == kStateStart))
    WaitForGroup(m_pManager->GetResourceGroup());
  return m_bEnded != 0;
}

void COrv7DD::SetState(int32_t nState) {
  if (nState != kStateStop || m_bEnded) return;
  // Stopped before its preparation ran: nothing to restore, the cinema is over.
  if (m_nState < kStatePrepare) {
    m_bEnded = 1;
    return;
  }
  m_pManager->m_bSkipped = 1;
  RequestState(kStateFinish);
}

bool COrv7DD::IsManagerReady() const { return m_pManager->m_nFinished != 0; }
