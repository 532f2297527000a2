#include "game/object/ObjOnlineKinds.h"

#include "game/flight/ObjDfm.h"

namespace ORV {

namespace {
COrv7ObjOnlineAircraft::DfmMaker g_pfnDfmMaker = nullptr;
}  // namespace

void COrv7ObjOnlineAircraft::SetDfmMaker(DfmMaker pfnMaker) { g_pfnDfmMaker = pfnMaker; }
COrv7ObjOnlineAircraft::DfmMaker COrv7ObjOnlineAircraft::GetDfmMaker() { return g_pfnDfmMaker; }

COrv7ObjOnlineAircraft::~COrv7ObjOnlineAircraft() { delete m_pDfm; }

void COrv7ObjOnlineAircraft::Setup() {
  COrv7ObjAircraft::Setup();
  delete m_pDfm;
  m_pDfm = g_pfnDfmMaker ? g_pfnDfmMaker(this) : nullptr;
}

void COrv7ObjOnlineAircraft::Reset() {
  COrv7ObjAircraft::Reset();
  if (m_pDfm) m_pDfm->Reset();
  m_stealth.Reset();
  m_stagger.Reset();
  m_forecast.Setup(this);
}

void COrv7ObjOnlineAircraft::Activate() {
  const bool bWasActive = HasState(kActivated);
  COrv7ObjAircraft::Activate();
  if (!bWasActive && HasState(kActivated)) m_forecast.SetOwner(this);
}

void COrv7ObjOnlineAircraft::UpdateLogic(float dt, int32_t nWord) {
  COrv7ObjAircraft::UpdateLogic(dt, nWord);
  m_forecast.Update(dt);
  if (m_pDfm) m_pDfm->Step(dt);
  m_stagger.Update(&m_next.m_mtxRotation, nullptr, dt);
  m_stealth.Update(dt);
}

}  // namespace ORV
