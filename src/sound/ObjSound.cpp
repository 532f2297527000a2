#include "sound/ObjSound.h"

#include <algorithm>

namespace {

struct LimiterRef {
  COrv7LoopSoundLimitCtrl* p = nullptr;
  uint64_t uSerial = 0;
};
LimiterRef g_aLimiters[kLoopClasses];

COrv7LoopSoundLimitCtrl* ResolveLimiter(COrv7LoopSoundLimitCtrl* p, uint64_t uSerial) {
  return p && COrv7TaskList::Resolve(0, p, uSerial) == p ? p : nullptr;
}

}  // namespace

void ResetObjSoundGlobals() {
  for (LimiterRef& r : g_aLimiters) r = {};
}

COrv7LoopSoundLimitCtrl* COrv7LoopSoundLimitCtrl::Find(int32_t nClass) {
  if (nClass < 0 || nClass >= kLoopClasses) return nullptr;
  return ResolveLimiter(g_aLimiters[nClass].p, g_aLimiters[nClass].uSerial);
}

COrv7LoopSoundLimitCtrl::COrv7LoopSoundLimitCtrl() : COrv7SoundObjectBase(kLimitPriority, kLimitKey) {
  m_offers.reserve(kLimit + 1);
}

COrv7LoopSoundLimitCtrl::~COrv7LoopSoundLimitCtrl() {
  if (m_nClass >= 0 && g_aLimiters[m_nClass].p == this) g_aLimiters[m_nClass] = {};
}

void COrv7LoopSoundLimitCtrl::Offer(COrv7ObjLoopSoundBase* pSound) {
  if (!pSound || std::find(m_offers.begin(), m_offers.end(), pSound) != m_offers.end()) return;
  const float d = pSound->GetDistance();
  auto it = std::find_if(m_offers.begin(), m_offers.end(), [d](const COrv7ObjLoopSoundBase* o) { return o->GetDistance() > d; });
  if (static_cast<int32_t>(m_offers.size()) < kLimit) {
    m_offers.insert(it, pSound);
    return;
  }
  if (it == m_offers.end()) {
    pSound->StopLoop();
    return;
  }
  m_offers.insert(it, pSound);
  COrv7ObjLoopSoundBase* pFar = m_offers.back();
  m_offers.pop_back();
  pFar->StopLoop();
}

void COrv7LoopSoundLimitCtrl::Withdraw(const COrv7ObjLoopSoundBase* pSound) {
  m_offers.erase(std::remove(m_offers.begin(), m_offers.end(), pSound), m_offers.end());
}

void COrv7LoopSoundLimitCtrl::Update() {
  if (GetPhase() == kTaskFinished) {
    Release();
    return;
  }
  if (GetPhase() == kTaskStarting) SetPhase(kTaskRunning);
  if (GetPhase() != kTaskRunning) return;
  for (COrv7ObjLoopSoundBase* s : m_offers) s->StartLoop();
  m_offers.clear();
  if (m_nUsers <= 0) SetPhase(kTaskFinished);
}

COrv7ObjLoopSoundBase::~COrv7ObjLoopSoundBase() {
  COrv7LoopSoundLimitCtrl* p = LiveLimiter();
  if (!p) return;
  p->Withdraw(this);
  if (--p->m_nUsers <= 0 && p->m_nClass >= 0 && g_aLimiters[p->m_nClass].p == p) g_aLimiters[p->m_nClass] = {};
}

COrv7LoopSoundLimitCtrl* COrv7ObjLoopSoundBase::LiveLimiter() const {
  return ResolveLimiter(m_pLimiter, m_uLimiterSerial);
}

void COrv7ObjLoopSoundBase::JoinLimiter(int32_t nClass) {
  if (nClass < 0 || nClass >= kLoopClasses || LiveLimiter()) return;
  SetDestroyChildren(false);
  m_nLoopClass = nClass;
  COrv7LoopSoundLimitCtrl* p = COrv7LoopSoundLimitCtrl::Find(nClass);
  if (!p) {
    p = new (0, kAnyClass) COrv7LoopSoundLimitCtrl();
    if (!p) return;
    p->m_nClass = nClass;
    g_aLimiters[nClass] = {p, p->GetSerial()};
  }
  ++p->m_nUsers;
  m_pLimiter = p;
  m_uLimiterSerial = p->GetSerial();
}

void COrv7ObjLoopSoundBase::OfferLoop() {
  if (COrv7LoopSoundLimitCtrl* p = LiveLimiter()) p->Offer(this);
  else StartLoop();
}
