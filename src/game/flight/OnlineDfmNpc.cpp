/*
 * Holds a request, its answer and an acknowledgement for an aircraft flown by a bot or autopilot.
 * RequestEntry posts a request or a renewal, SetRequest stores the record, and OnAnswer replaces
 * it with a grant that IsAccepted checks against the current target. Update ages request and grant
 * by mission time and sends a stored acknowledgement. A renewal passes on the time of the first
 * request, and an answer is matched by that time.
 */
#include "game/flight/OnlineDfmNpc.h"

#include <cmath>

#include "game/flight/DfmTuning.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionOnlineDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "online/MissionOnline.h"

namespace ORV {

namespace {

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

float Word(int32_t n) { return GetDfmTuningTable().afWords[n]; }

// With a NaN time the age comparisons in Update would be false for good, and the record would not
// lapse.
bool HasFiniteTimes(const SDfmData& d) { return std::isfinite(d.fRequestTime) && std::isfinite(d.fSecondTime); }

}  // namespace

void SDfmRequestSlot::Clear() {
  request = MakeClearDfmData();
  answer = MakeClearDfmData();
  ack = MakeClearDfmData();
  fAnswerTime = 0.0f;
}

bool COrv7Obj_OnlineDfmNpc::IsAccepted(const int32_t* /*pnSlot*/) {
  // A grant is needed only online on the machine with authority; elsewhere entry counts as
  // accepted.
  if (!COrv7PlayMode::IsOnline() || !COrv7PlayMode::HasAuthority()) return true;
  if (!m_pOwner || !m_pOwner->IsBotOrAutoPilot()) return true;
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  const uint8_t k = m_slot.answer.uKind;
  // The grant is tied to one target, so a change of target ends the acceptance even while the
  // answer is still stored.
  return pTarget && m_slot.answer.hTarget.IsObject(pTarget) && k >= 20 && k <= 27;
}

bool COrv7Obj_OnlineDfmNpc::IsWaiting(const int32_t* /*pnSlot*/) {
  return COrv7PlayMode::IsOnline() && m_pOwner && m_pOwner->IsBotOrAutoPilot() && IsPresent(m_slot.request);
}

void COrv7Obj_OnlineDfmNpc::Reset() { m_slot.Clear(); }

void COrv7Obj_OnlineDfmNpc::Update(const float* pfDelta) {
  COrv7Obj_OnlineDfm::Update(pfDelta);
  if (!m_pOwner) return;
  const float fNow = Now();
  // The age runs from fSecondTime, while fRequestTime serves to match the answer.
  if (IsPresent(m_slot.request) && fNow - m_slot.request.fSecondTime > Word(kRequestLife)) ClearRequest(nullptr);
  if (m_slot.answer.uKind == kCodeGranted && fNow > m_slot.fAnswerTime + Word(kGrantLife)) ClearAnswer(nullptr);
  if (IsPresent(m_slot.ack)) {
    SDfmData d = m_slot.ack;
    d.uKind = kKindAck;
    COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
    // Clearing the record after the send makes it go out once.
    m_slot.ack = MakeClearDfmData();
  }
}

void COrv7Obj_OnlineDfmNpc::RequestEntry(const int32_t* pnFirst) {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!pTarget) return;
  // A non-zero *pnFirst drops the old grant before IsAccepted looks at it, since that grant would
  // end the call below.
  if (pnFirst && *pnFirst) ClearAnswer(nullptr);
  if (IsAccepted(nullptr)) return;
  const bool bBot = m_pOwner->IsBot();
  int32_t nKind = bBot ? kKindBotRequest : kKindRequest;
  float fValue = 0.0f;
  if (IsWaiting(nullptr)) {
    // With an interval of 1 second, a request 0.6 seconds old is left alone and one 1.2 seconds
    // old is renewed.
    if (Now() - m_slot.request.fSecondTime <= Word(kRenewalInterval)) return;
    nKind = bBot ? kKindBotRenewal : kKindRenewal;
    fValue = m_slot.request.fRequestTime;
  }
  COrv7MissionOnlineDfmEvent::Get().PostDfmRequest(m_pOwner, pTarget, nullptr, nKind, 0, fValue);
}

void COrv7Obj_OnlineDfmNpc::ClearRequestFor(COrv7ObjBase* pAircraft) {
  if (m_slot.request.hTarget.IsObject(pAircraft)) m_slot.request = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmNpc::ClearRequest(const int32_t* /*pnSlot*/) {
  if (IsPresent(m_slot.request)) m_slot.request = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmNpc::ClearAnswerFor(COrv7ObjBase* pAircraft) {
  if (m_slot.answer.hTarget.IsObject(pAircraft)) m_slot.answer = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmNpc::ClearAnswer(const int32_t* /*pnSlot*/) {
  if (IsPresent(m_slot.answer)) m_slot.answer = MakeClearDfmData();
}

void COrv7Obj_OnlineDfmNpc::SetRequest(const SDfmData& data) {
  if (data.uSlot >= kSlots || !HasFiniteTimes(data)) return;
  m_slot.request = data;
}

void COrv7Obj_OnlineDfmNpc::OnAnswer(const SDfmData& data, const float* /*pfTime*/) {
  if (data.uSlot >= kSlots || !HasFiniteTimes(data)) return;
  if (!m_pOwner || !IsWaiting(nullptr) || !data.hRequester.Get()) return;
  if (data.uKind < kCodeGranted || data.uKind > kCodeLast) return;
  // Of the codes let through above, only a grant is stored. One that answers an earlier request
  // carries a different fRequestTime and is dropped.
  if (data.uKind != kCodeGranted || data.fRequestTime != m_slot.request.fRequestTime) return;
  m_slot.answer = data;
  m_slot.fAnswerTime = Now();
  m_slot.request = MakeClearDfmData();
}

}  // namespace ORV
