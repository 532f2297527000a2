#include "game/cinema/DdCinema.h"

#include "game/cinema/CinemaManager.h"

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
