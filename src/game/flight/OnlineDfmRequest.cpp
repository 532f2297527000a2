#include "game/flight/OnlineDfmRequest.h"

#include <cmath>
#include <cstring>

#include "game/flight/DFM.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

namespace {

constexpr uint8_t kNoMember = 16;
constexpr int32_t kHostMember = 0;

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

int32_t MemberOf(const COrv7ObjBase* p) {
  if (!p || !p->m_pOnline) return -1;
  const int32_t n = p->m_pOnline->m_nMemberIndex;
  return n >= 0 && n < COrv7DFM_Arbitration::kMembers ? n : -1;
}

bool IsRenewal(int32_t nKind) { return nKind >= 11 && nKind <= 16; }

COrv7Obj_OnlineDfm* OnlinePartOf(COrv7ObjBase* p) {
  COrv7Obj_Dfm* pDfm = p ? p->GetDfm() : nullptr;
  return pDfm ? pDfm->GetOnlineDfmB() : nullptr;
}

}  // namespace

COrv7OnlineDfmRequestEvent& COrv7OnlineDfmRequestEvent::GetInstance() {
  static COrv7OnlineDfmRequestEvent s_instance;
  return s_instance;
}

void COrv7OnlineDfmRequestEvent::PostDfmRequest(COrv7ObjBase* pAircraft, COrv7ObjBase* pTarget, COrv7ObjBase* pThird,
                                                int32_t nKind, int32_t nSlot, float fValue) {
  if (!pAircraft || !pTarget || nSlot < 0 || nSlot >= COrv7DFM_Arbitration::kSlots || nKind <= 0 || nKind > 0xFF)
    return;
  const float fNow = Now();
  SDfmData d;
  d.hRequester.Set(pAircraft);
  d.hTarget.Set(pTarget);
  const int32_t nThird = MemberOf(pThird);
  d.uMember = nThird >= 0 ? static_cast<uint8_t>(nThird) : kNoMember;
  d.uSlot = static_cast<uint8_t>(nSlot);
  d.uKind = static_cast<uint8_t>(nKind);
  d.fRequestTime = IsRenewal(nKind) && std::isfinite(fValue) ? fValue : fNow;
  d.fSecondTime = fNow;
  if (COrv7PlayMode::HasAuthority()) {
    // The host's own player asks for its member; its bots and auto-pilots for the host.
    const int32_t nMember = pAircraft->IsPlayer() && MemberOf(pAircraft) >= 0 ? MemberOf(pAircraft) : kHostMember;
    if (g_pDfm) g_pDfm->m_arbitration.PostRequest(d, d.fSecondTime, nMember);
  } else {
    COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
  }
  if (COrv7Obj_OnlineDfm* pPart = OnlinePartOf(pAircraft)) {
    pPart->SetRequest(d);
    pPart->ClearAnswer(&nSlot);
  }
}

bool ReceiveDfmData(const uint8_t* pData, size_t nSize, int32_t nSender) {
  if (!pData || nSize != sizeof(SDfmData) || !COrv7PlayMode::IsOnline()) return false;
  if (nSender < 0 || nSender >= COrv7DFM_Arbitration::kMembers) return false;
  SDfmData d;
  std::memcpy(&d, pData, sizeof(d));
  if (!std::isfinite(d.fRequestTime) || !std::isfinite(d.fSecondTime) || d.uSlot >= COrv7DFM_Arbitration::kSlots)
    return false;
  if (COrv7PlayMode::HasAuthority()) {
    if (!g_pDfm) return false;
    if (d.uKind == COrv7DFM_Arbitration::kKindAcknowledge) {
      g_pDfm->m_arbitration.OnAcknowledge(d, nSender);
      return true;
    }
    if ((d.uKind >= 1 && d.uKind <= 16) || d.uKind == COrv7DFM_Arbitration::kKindCancel) {
      // The arbitration takes a member's request only when the requester is that member's aircraft.
      g_pDfm->m_arbitration.PostRequest(d, d.fSecondTime, nSender);
      return true;
    }
    return false;
  }
  if (nSender != COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember) return false;
  COrv7ObjBase* pRequester = d.hRequester.Get();
  if (!pRequester || !pRequester->IsPlayer()) return false;
  COrv7Obj_OnlineDfm* pPart = OnlinePartOf(pRequester);
  if (!pPart) return false;
  if (d.uKind >= 21 && d.uKind <= 26) {
    const float fNow = Now();
    pPart->OnAnswer(d, &fNow);
    return true;
  }
  if (d.uKind == COrv7DFM_Arbitration::kCodeAcknowledge) {
    auto* pPlayerPart = dynamic_cast<COrv7Obj_OnlineDfmPlayer*>(pPart);
    if (!pPlayerPart) return false;
    pPlayerPart->StoreAck(d);
    return true;
  }
  return false;
}

bool ReceiveDfmEndReason(const uint8_t* pData, size_t nSize, int32_t nSender) {
  constexpr size_t kRecordSize = 10;
  constexpr uint8_t kEndKind = 11;
  if (!pData || nSize != kRecordSize || !COrv7PlayMode::IsOnline() || !COrv7PlayMode::HasAuthority()) return false;
  if (nSender < 0 || nSender >= COrv7DFM_Arbitration::kMembers || pData[8] != kEndKind) return false;
  COrv7ObjHandle hBot, hPlayer;
  std::memcpy(&hBot, pData, sizeof(hBot));
  std::memcpy(&hPlayer, pData + 4, sizeof(hPlayer));
  if (hBot.m_nId < 0 || hPlayer.m_nId < 0) return false;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pBot = hBot.Get();
  COrv7ObjBase* pPlayer = hPlayer.Get();
  if (!pManager || !pBot || !pPlayer || pManager->GetMemberSlotObj(nSender) != pPlayer) return false;
  COrv7Obj_Dfm* pDfm = pBot->IsBotOrAutoPilot() ? pBot->GetDfm() : nullptr;
  if (!pDfm) return false;
  pDfm->OnDfmEvent(pData);
  return true;
}

}  // namespace ORV
