/*
 * Carries DFM state between this machine and the rest of the session. An outgoing state is packed
 * into a 20-byte record for the host, unless this machine has authority and raises an arbitration
 * request instead; in both cases the state is then applied here. Incoming records are filtered by
 * state number and sender before they too become requests. The receiver behind Get is a plain
 * pointer that is not owned, so whoever installs one must clear it before destroying it.
 */
#include "game/mission/MissionOnlineDfmEvent.h"

#include <cmath>

#include "game/mission/MissionManager.h"
#include "game/mission/event/EventPartHelpers.h"

using namespace orv_event;
using S = COrv7MissionEventServices;

namespace {
COrv7MissionOnlineDfmEvent g_dropAll;
COrv7MissionOnlineDfmEvent* g_pInstalled = nullptr;

// The record: two handles, a 16-bit word, the state byte at 10, two words.
constexpr size_t kStateByte = 10;

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
}  // namespace

COrv7MissionOnlineDfmEvent& COrv7MissionOnlineDfmEvent::Get() { return g_pInstalled ? *g_pInstalled : g_dropAll; }
void COrv7MissionOnlineDfmEvent::SetInstance(COrv7MissionOnlineDfmEvent* pEvents) { g_pInstalled = pEvents; }
COrv7MissionOnlineDfmEvent* COrv7MissionOnlineDfmEvent::GetInstalled() { return g_pInstalled; }

void COrv7MissionOnlineDfmEvent::SendDfmState(ORV::COrv7ObjBase* pAircraft, ORV::COrv7ObjBase* pTarget,
                                              ORV::COrv7ObjBase* pPursued, int32_t nState, uint8_t uSender,
                                              float fValue) {
  SMissionObjectInfo i;
  if (!COrv7PlayMode::IsOnline() || !Info(pAircraft, &i) || !i.bHasDfm || !i.bDfmActive) return;
  if (nState < 0 || nState > 28) return;
  uint8_t ab[kDfmRecordSize] = {};
  PutU32(ab, HandleOf(pAircraft));
  PutU32(ab + 4, HandleOf(pTarget));
  const bool bPursuedFlags = nState == 5 || nState == 6 || nState == 13 || nState == 14;
  SMissionObjectInfo p;
  // Info runs only for states 5, 6, 13 and 14, so p is read only once filled; otherwise the byte
  // is 255.
  ab[8] = bPursuedFlags && Info(pPursued, &p) ? static_cast<uint8_t>(p.uStateByte) : 255;
  ab[9] = uSender;
  ab[kStateByte] = static_cast<uint8_t>(nState);
  const float fNow = Now();
  // States outside both ranges, such as 9, leave bytes 12 to 15 at the initial zero.
  if (nState >= 2 && nState <= 8) PutF32(ab + 12, fNow);
  else if (nState >= 11 && nState <= 16) PutF32(ab + 12, std::isfinite(fValue) ? fValue : 0.0f);
  PutF32(ab + 16, fNow);
  if (COrv7PlayMode::HasAuthority()) Request(S::kCallDfmArbitration, pAircraft, pTarget, 5);
  else Send(21, ab, sizeof(ab), kToHost);
  Request(S::kCallDfmStateApply, pAircraft, pTarget, nState);
}

bool COrv7MissionOnlineDfmEvent::OnRemoteDfmData(const uint8_t* pRecord, size_t uSize, float fValue, int32_t nPlayer) {
  if (!COrv7PlayMode::IsOnline() || !pRecord || uSize != kDfmRecordSize || nPlayer < 0 || nPlayer >= 16) return false;
  if (!std::isfinite(fValue)) return false;
  const int32_t nState = pRecord[kStateByte];
  const bool bHost = COrv7PlayMode::HasAuthority();
  const bool bFromHost = nPlayer == Services().GetHostMember();
  if (nState == 18) {
    if (bHost || !bFromHost) return false;
    Request(S::kCallDfmRemote, nullptr, nullptr, nState);
    return true;
  }
  if (nState == 19 || (nState >= 2 && nState <= 8) || (nState >= 11 && nState <= 16) || nState == 28) {
    if (!bHost) return false;
    // Adding 100 keeps these apart from the plain 5 of SendDfmState: state 5 arrives as 105.
    Request(S::kCallDfmArbitration, nullptr, nullptr, 100 + nState);
    return true;
  }
  if (nState >= 21 && nState <= 26) {
    if (bHost || !bFromHost) return false;
    ORV::COrv7ObjHandle h;
    // The record is a byte buffer with no promised alignment, hence the copy.
    std::memcpy(&h, pRecord + 4, sizeof(h));
    SMissionObjectInfo i;
    ORV::COrv7ObjBase* pPursued = h.Get();
    // Only the machine on which the pursued object is local accepts these states.
    if (!Info(pPursued, &i) || !i.bLocal) return false;
    Request(S::kCallDfmRemote, pPursued, nullptr, nState);
    return true;
  }
  return false;
}
