/*
 * Runs the part of a session that does not depend on the transport: timing, event and data queues,
 * member removal and the small step machines for leaving, changing readiness and closing the room.
 * A Start method resets a step counter, Update calls advance it, and a result getter turns the
 * step into 0, 1 or 2. Sending goes through virtual methods that a derived core can override.
 * Waiting steps share one timer table, keyed by kind number, and record a timeout in the last
 * error.
 */
#include "net/KelvNetwork0.h"

#include <sys/time.h>
#include <time.h>

#include <cstring>

#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "net/KelvVoiceChat.h"

namespace KELV {

CKelvEventTimer* CKelvEventTable::Find(int32_t nKind) {
  for (auto& t : m_a)
    if (t.nKind == nKind) return &t;
  return nullptr;
}

// Kind 0 marks a free entry, so it cannot be acquired. An entry that already holds the kind is
// returned with its start time untouched.
CKelvEventTimer* CKelvEventTable::Acquire(int32_t nKind) {
  if (nKind == 0) return nullptr;
  if (CKelvEventTimer* p = Find(nKind)) return p;
  for (auto& t : m_a) {
    if (t.nKind == 0) {
      t.nKind = nKind;
      t.nStartMs = KelvTickMs();
      t.bActive = 1;
      return &t;
    }
  }
  return nullptr;
}

void CKelvEventTable::Restart(int32_t nKind) {
  if (CKelvEventTimer* p = Acquire(nKind)) {
    p->nStartMs = KelvTickMs();
    p->bActive = 1;
  }
}

void CKelvEventTable::Release(int32_t nKind) {
  if (nKind == 0) return;
  if (CKelvEventTimer* p = Find(nKind)) {
    p->nKind = 0;
    p->bActive = 0;
  }
}

// Answers 0 for a missing or stopped timer. With a start of 0xFFFFFF00 and a current tick of 0x100
// the difference is 0x200, which gives 0.512 seconds.
double CKelvEventTable::Elapsed(int32_t nKind) {
  CKelvEventTimer* p = Find(nKind);
  if (p == nullptr || !p->bActive) return 0.0;
  // Unsigned difference: a start taken before the tick count wrapped still measures right.
  return double(uint32_t(KelvTickMs() - p->nStartMs)) * 0.001;
}

bool CKelvEventTable::TimedOut(int32_t nKind, double s) {
  CKelvEventTimer* p = Find(nKind);
  return p != nullptr && p->bActive && p->bTimeOutEnabled && Elapsed(nKind) > s;
}

void CKelvEventQueue::Post(int32_t nKind) { m_q.push_back(CKelvEvent{nKind, CKelvSharedBlock(), 0}); }

// If the allocation fails the event is still queued, with an empty payload and size 0, so a reader
// must check nSize before taking the index.
void CKelvEventQueue::PostIndex(int32_t nKind, int32_t nIndex) {
  void* p = KelvAlloc(4);
  if (p != nullptr) std::memcpy(p, &nIndex, 4);
  m_q.push_back(CKelvEvent{nKind, CKelvSharedBlock(p), p != nullptr ? 4u : 0u});
}

bool CKelvGameDataQueue::Push(const uint8_t* pBlock) {
  if (pBlock == nullptr || m_q.size() >= kLimit) return false;
  m_q.emplace_back();
  std::memcpy(m_q.back().aby, pBlock, kBlockSize);
  return true;
}

CKelvNetwork0::CKelvNetwork0() = default;

CKelvNetwork0::~CKelvNetwork0() {
  // Clearing here drops the event payloads while the factory instance still exists; the members'
  // own destructors would run only after its release.
  m_events.Clear();
  m_gameData.Clear();
  if (m_pFactory != nullptr) m_pFactory->Release();
}

// Translates the voice chat's answer into the procedure convention: 1 becomes 0 (running), 0
// becomes 1 (done), anything else becomes 2.
int32_t CKelvNetwork0::GetVoiceStartResult() {
  if (m_pVoiceChat == nullptr) return 2;
  const int32_t n = m_pVoiceChat->StepStart();
  return n == 1 ? 0 : (n == 0 ? 1 : 2);
}

bool CKelvNetwork0::StopVoiceChat() { return m_pVoiceChat != nullptr && m_pVoiceChat->Stop() == 0; }

int32_t CKelvNetwork0::GetVoiceStopResult() {
  if (m_pVoiceChat == nullptr) return 2;
  const int32_t n = m_pVoiceChat->StepStop();
  return n == 1 ? 0 : (n == 0 ? 1 : 2);
}

void CKelvNetwork0::GetSystemTime(SKelvSystemTime* pOut) {
  if (pOut == nullptr) return;
  timeval tv;
  gettimeofday(&tv, nullptr);
  tm t;
  const time_t s = tv.tv_sec;
  gmtime_r(&s, &t);
  *pOut = SKelvSystemTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                          int32_t(tv.tv_usec / 1000)};
}

void CKelvNetwork0::InitJoinSequence() {
  if (m_nJoinSequence != 0) return;
  SKelvSystemTime t{};
  GetSystemTime(&t);
  // Packs the UTC time into decimal digits: 13:45:30.250 gives 134530250. Even 23:59:59.999, as
  // 235959999, fits the signed arithmetic.
  m_nJoinSequence = uint32_t(((t.nHour * 100 + t.nMinute) * 100 + t.nSecond) * 1000 + t.nMilliseconds);
}

void CKelvNetwork0::EndSearch(int32_t n) {
  if (n != -1) SelectSearchResult(n);
  OnSearchEnd(n);
  m_timers.Release(6);
}

void CKelvNetwork0::RemoveMember(int32_t n) {
  if (m_pRoom == nullptr) return;
  CKelvRoomMember* pSlot = m_pRoom->GetMember(n);
  CKelvRoomMember* pLeaving = m_pRoom->GetLeavingMember(n);
  if (pSlot == nullptr || pLeaving == nullptr) return;
  // An entry still being released is never overwritten: the slot stays until it is free.
  if (pLeaving->m_nStatus != 0) return;
  if (n == m_pRoom->m_nOwnIndex) m_events.Post(6);
  else m_events.PostIndex(7, n);
  // CopyFrom has to read the slot before its status and user are reset below. Status 17 then marks
  // the leaving entry as taken, which blocks its reuse until it returns to 0.
  pLeaving->CopyFrom(*pSlot);
  pLeaving->m_nStatus = 17;
  pSlot->m_nStatus = 0;
  if (pSlot->GetUser() != nullptr) pSlot->GetUser()->Reset();
}

bool CKelvNetwork0::MarkLeaving() {
  m_nReadyTableStage = 0;
  if (m_pRoom != nullptr && m_pRoom->Exists() && m_pRoom->IsActive() && m_pRoom->m_bHost) {
    if (CKelvRoomMember* p = m_pRoom->GetMember(m_pRoom->m_nOwnIndex)) p->m_nPhase = 2;
    return true;
  }
  return false;
}

bool CKelvNetwork0::StartLeaveNotice() {
  SetError(0);
  m_nReadyTableStage = 0;
  m_nLeaveNoticeStep = 0;
  return true;
}

int32_t CKelvNetwork0::UpdateLeaveNotice() {
  switch (m_nLeaveNoticeStep) {
    case 0: m_nLeaveNoticeStep = 1; break;
    case 1: m_nLeaveNoticeStep = SendLeaveNotice() ? 2 : 4; break;
    case 2:
      // TimedOut is false without a running timer 15, so this step then simply keeps waiting.
      if (m_timers.TimedOut(15, 15.0)) {
        SetError(26);
        m_timers.Release(15);
        m_nLeaveNoticeStep = 4;
      }
      break;
    default: break;
  }
  return GetLeaveNoticeResult();
}

int32_t CKelvNetwork0::GetLeaveNoticeResult() {
  return m_nLeaveNoticeStep == 3 ? 1 : m_nLeaveNoticeStep == 4 ? 2 : 0;
}

void CKelvNetwork0::StartReadyChange() {
  SetError(0);
  m_nReadyChangeStep = 0;
}

int32_t CKelvNetwork0::UpdateReadyChange() {
  switch (m_nReadyChangeStep) {
    case 0: m_nReadyChangeStep = 1; break;
    case 1: m_nReadyChangeStep = SendReadyChange() ? 2 : 5; break;
    case 2:
      if (m_timers.TimedOut(19, 15.0)) {
        SetError(30);
        m_timers.Release(19);
        m_nReadyChangeStep = 5;
      }
      break;
    default: break;
  }
  return GetReadyChangeResult();
}

int32_t CKelvNetwork0::GetReadyChangeResult() {
  // Steps 3 and 4 both count as finished; CKelvNetwork2::IsReadyChangeAccepted singles out step 3.
  return (m_nReadyChangeStep == 3 || m_nReadyChangeStep == 4) ? 1 : m_nReadyChangeStep == 5 ? 2 : 0;
}

void CKelvNetwork0::ClearReadyChangeTimer() { m_timers.Release(19); }

bool CKelvNetwork0::StartCloseRoom() {
  SetError(0);
  if (m_pRoom == nullptr || !m_pRoom->Exists()) return false;
  m_pRoom->m_nState = 6;
  m_nCloseStep = 0;
  return true;
}

int32_t CKelvNetwork0::GetCloseRoomResult() { return m_nCloseStep == 3 ? 1 : m_nCloseStep == 4 ? 2 : 0; }

void CKelvNetwork0::ResetRoom() {
  if (m_pRoom != nullptr) m_pRoom->Reset();
}

bool CKelvNetwork0::CallCancelHook() {
  uint8_t b = 0;
  return m_callbacks.pfnCancel == nullptr || m_callbacks.pfnCancel(&b);
}

bool CKelvNetwork0::PollCancelHook() {
  uint8_t b = 0;
  return m_callbacks.pfnCancelPoll == nullptr || m_callbacks.pfnCancelPoll(&b);
}

CKelvSharedBlock CKelvNetwork0::CreateGameParam(int32_t nKind) {
  if (m_pFactory == nullptr) return CKelvSharedBlock();
  return CKelvSharedBlock(m_pFactory->CreateBlock(nKind, KelvGetAllocator()));
}

void CKelvNetwork0::SetGameParamFactory(CGameParamFactory* pFactory) {
  // The old instance goes before the new one is made. What is kept is the result of
  // CreateInstance, not the factory passed in; null just removes the current instance.
  if (m_pFactory != nullptr) m_pFactory->Release();
  m_pFactory = pFactory != nullptr ? pFactory->CreateInstance(KelvGetAllocator()) : nullptr;
}

}  // namespace KELV
