/*
 * Carries dogfight requests, answers and events between the game objects, the host's arbitration
 * and the network. A request is built as one SDfmData record, which goes straight into the
 * arbitration on the host and to the host as a packet on a client, and is then noted in the
 * requester's online part. The event overrides run the base mission handling first and then feed
 * the arbitration hooks, which exist only on an online host. Incoming packets pass through the
 * appliers to the Receive functions, which check size, sender and aircraft before changing
 * anything and return false for a refused packet. InstallDfmPacketAppliers has to run before
 * packets can reach them this way.
 */
#include "game/flight/OnlineDfmRequest.h"

#include <cmath>
#include <cstring>

#include "game/flight/DFM.h"
#include "game/flight/DfmCircleData.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

namespace {

// Written to uMember when the third aircraft is null, has no online part or has a member index out
// of range.
constexpr uint8_t kNoMember = 16;
constexpr int32_t kHostMember = 0;

float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

int32_t MemberOf(const COrv7ObjBase* p) {
  if (!p || !p->m_pOnline) return -1;
  const int32_t n = p->m_pOnline->m_nMemberIndex;
  return n >= 0 && n < COrv7DFM_Arbitration::kMembers ? n : -1;
}

// Renewals keep the time their caller passes in instead of being stamped with the current time.
bool IsRenewal(int32_t nKind) { return nKind >= 11 && nKind <= 16; }

COrv7Obj_OnlineDfm* OnlinePartOf(COrv7ObjBase* p) {
  COrv7Obj_Dfm* pDfm = p ? p->GetDfm() : nullptr;
  return pDfm ? pDfm->GetOnlineDfmB() : nullptr;
}

bool IsMember(int32_t n) { return n >= 0 && n < COrv7DFM_Arbitration::kMembers; }

// Whether member nSender flies the aircraft: a member's own aircraft by that member, bots and the
// other aircraft by the host; this machine's own player by nobody else.
bool IsFlownBy(const COrv7ObjManager& manager, COrv7ObjBase* p, int32_t nSender) {
  if (!p || p == manager.GetPlayerObj()) return false;
  const int32_t nHost = COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember;
  // Tested before the member slots, so an aircraft on auto-pilot counts as the host's even when it
  // sits in a member's slot.
  if (p->IsBotOrAutoPilot()) return nSender == nHost;
  for (int32_t n = 0; n < COrv7DFM_Arbitration::kMembers; ++n)
    if (manager.GetMemberSlotObj(n) == p) return n == nSender;
  return nSender == nHost;
}

constexpr uint8_t kEndReasonKind = 11;
constexpr uint32_t kDfmEventSize = 10;

// The appliers share one signature; this one drops the sent time because the event handling has no
// use for it.
bool ApplyDfmEvent(const uint8_t* pData, uint32_t nSize, float, int32_t nSender) {
  return ReceiveDfmEvent(pData, nSize, nSender);
}

bool ApplyDfmCircle(const uint8_t* pData, uint32_t nSize, float fSentTime, int32_t nSender) {
  return ReceiveDfmCircle(pData, nSize, fSentTime, nSender);
}

bool ApplyDfmData(const uint8_t* pData, uint32_t nSize, float, int32_t nSender) {
  return ReceiveDfmData(pData, nSize, nSender);
}

}  // namespace

COrv7OnlineDfmRequestEvent& COrv7OnlineDfmRequestEvent::GetInstance() {
  static COrv7OnlineDfmRequestEvent s_instance;
  return s_instance;
}

// Builds the request and delivers it by role. Requester and target are required, while pThird may
// be null. The kind is limited to 0xFF because it is stored in one byte, where 256 would turn into
// 0.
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
  // A renewal of kind 12 with fValue 95.5 posted at mission time 100 carries 95.5 as request time
  // and 100 as second time; a first request of kind 4 carries 100 in both. A renewal value that is
  // not finite falls back to the current time, as ReceiveDfmData refuses records with such times.
  d.fRequestTime = IsRenewal(nKind) && std::isfinite(fValue) ? fValue : fNow;
  d.fSecondTime = fNow;
  if (COrv7PlayMode::HasAuthority()) {
    // The host's own player asks for its member; its bots and auto-pilots for the host.
    const int32_t nMember = pAircraft->IsPlayer() && MemberOf(pAircraft) >= 0 ? MemberOf(pAircraft) : kHostMember;
    if (g_pDfm) g_pDfm->m_arbitration.PostRequest(d, d.fSecondTime, nMember);
  } else {
    COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
  }
  // The requester's part keeps the same record that was delivered, and the answer held for that
  // slot is cleared because it belongs to an earlier request.
  if (COrv7Obj_OnlineDfm* pPart = OnlinePartOf(pAircraft)) {
    pPart->SetRequest(d);
    pPart->ClearAnswer(&nSlot);
  }
}

COrv7OnlineDfmPlayerEvents& COrv7OnlineDfmPlayerEvents::GetInstance() {
  static COrv7OnlineDfmPlayerEvents s_instance;
  return s_instance;
}

namespace {

// The local player's online DFM part, when pOwner is the local player.
COrv7Obj_OnlineDfmPlayer* PlayerPartOf(COrv7ObjBase* pOwner) {
  // The cast yields null when the local player's part is of another online DFM type, so callers
  // must test the result.
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pOwner || !pManager || pOwner != pManager->GetPlayerObj()) return nullptr;
  return dynamic_cast<COrv7Obj_OnlineDfmPlayer*>(OnlinePartOf(pOwner));
}

// Squared distance, enough for comparing and without a square root: offsets of 3, 4 and 0 give 25.
// Offsets below 1/65536 on all three axes count as the same position.
float DistanceSq(const COrv7ObjBase* a, const COrv7ObjBase* b) {
  constexpr float kTiny = 1.0f / 65536.0f;
  const zylib::Vector4& p = a->GetPosition();
  const zylib::Vector4& q = b->GetPosition();
  const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny && std::fabs(dz) < kTiny) return 0.0f;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Null offline and on clients, which is how the event overrides below skip the arbitration there.
COrv7DFM_Arbitration* GetHostDfmArbitration() {
  return g_pDfm && COrv7PlayMode::IsOnline() && COrv7PlayMode::HasAuthority() ? &g_pDfm->m_arbitration : nullptr;
}

void COrv7OnlineDfmPlayerEvents::OnDfmEnd(COrv7ObjBase* pOwner, bool bComplete) {
  COrv7MissionDfmEvent::OnDfmEnd(pOwner, bComplete);
  if (COrv7DFM_Arbitration* a = GetHostDfmArbitration()) a->OnDfmEndHook(pOwner);
}

void COrv7OnlineDfmPlayerEvents::OnChaseStart(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) {
  COrv7MissionDfmEvent::OnChaseStart(pOwner, pTarget);
  if (COrv7DFM_Arbitration* a = GetHostDfmArbitration()) a->OnChaseStartHook(pOwner, pTarget);
}

void COrv7OnlineDfmPlayerEvents::OnChaseEnd(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) {
  COrv7MissionDfmEvent::OnChaseEnd(pOwner, pTarget);
  if (COrv7Obj_OnlineDfmPlayer* pPart = PlayerPartOf(pOwner)) pPart->OnChaseEnd(pTarget);
  if (COrv7DFM_Arbitration* a = GetHostDfmArbitration()) a->OnChaseEndHook(pOwner, pTarget);
}

void COrv7OnlineDfmPlayerEvents::OnEscapeStart(COrv7ObjBase* pOwner) {
  COrv7MissionDfmEvent::OnEscapeStart(pOwner);
  if (COrv7DFM_Arbitration* a = GetHostDfmArbitration()) a->OnEscapeStartHook(pOwner);
}

void COrv7OnlineDfmPlayerEvents::OnManeuverStart(COrv7ObjBase* pOwner, int32_t nKind) {
  COrv7MissionDfmEvent::OnManeuverStart(pOwner, nKind);
  COrv7Obj_OnlineDfmPlayer* pPart = PlayerPartOf(pOwner);
  COrv7Obj_Dfm* pDfm = pOwner ? pOwner->GetDfm() : nullptr;
  // On the host this runs for any aircraft starting a manoeuvre, not just the local player. The
  // hook is called once per resolved pursuer, with the pursuer first and the manoeuvring aircraft
  // second.
  if (COrv7DFM_Arbitration* a = GetHostDfmArbitration(); a && pDfm) {
    for (COrv7ObjHandle& h : pDfm->m_hPursuer)
      if (COrv7ObjBase* p = h.Get()) a->OnManeuverStartHook(p, pOwner);
  }
  if (!pPart || !pDfm || !COrv7PlayMode::IsOnline()) return;
  // The nearest of the player's pursuers; only another player's or a bot's needs the grant.
  COrv7ObjBase* pNearest = nullptr;
  // The zero is never compared, since the first resolved pursuer is taken unconditionally. With
  // squared distances 900, 400 and 400 the second pursuer wins: the strict comparison keeps the
  // earlier one on a tie.
  float fBest = 0.0f;
  for (COrv7ObjHandle& h : pDfm->m_hPursuer) {
    COrv7ObjBase* p = h.Get();
    if (!p) continue;
    const float d = DistanceSq(pOwner, p);
    if (!pNearest || d < fBest) pNearest = p, fBest = d;
  }
  // The test applies to the nearest pursuer alone. If that one is neither another player nor a
  // bot, nothing is requested, even when a farther pursuer would qualify.
  if (!pNearest || !(pNearest->IsOtherPlayer() || pNearest->IsBot())) return;
  // Has to come before the send below, which takes its record from slot 0 of the part.
  pPart->OnManeuverStart(pNearest);
  const SDfmData& d = pPart->m_slots[0].request;
  if (COrv7PlayMode::HasAuthority()) {
    const int32_t nMember = MemberOf(pOwner);
    if (g_pDfm) g_pDfm->m_arbitration.PostRequest(d, Now(), nMember >= 0 ? nMember : kHostMember);
  } else {
    COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
  }
}

// Handles one record in either direction: the host takes requests, cancels and acknowledgements
// from members, a client takes answers and acknowledgement codes from the host. The exact size
// check comes before the copy, and the slot and both times are checked before the record is used.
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
    // First requests are kinds 2 to 8 and renewals 11 to 16; kinds such as 9, 10 or 17 fall
    // through to the refusal below.
    const bool bRequest = (d.uKind >= 2 && d.uKind <= 8) || (d.uKind >= 11 && d.uKind <= 16);
    if (bRequest || d.uKind == COrv7DFM_Arbitration::kKindCancel) {
      // A member asks only for its own aircraft (the arbitration's free-bot path checks no member).
      const COrv7ObjManager* pManager = CurrentObjManager();
      COrv7ObjBase* pRequester = d.hRequester.Get();
      if (!pManager || !pRequester || pManager->GetMemberSlotObj(nSender) != pRequester) return false;
      g_pDfm->m_arbitration.PostRequest(d, d.fSecondTime, nSender);
      return true;
    }
    return false;
  }
  // From here on the code runs on a client, which accepts records from the authority member only.
  if (nSender != COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember) return false;
  COrv7ObjBase* pRequester = d.hRequester.Get();
  if (!pRequester || !pRequester->IsPlayer()) return false;
  COrv7Obj_OnlineDfm* pPart = OnlinePartOf(pRequester);
  if (!pPart) return false;
  // Codes 21 to 26 are the grants and renewed grants. The answer is handed over with this
  // machine's mission time, not with a time from the packet.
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

// Runs on the host only. The record holds the bot's handle in bytes 0 to 3, the chased player's
// handle in bytes 4 to 7 and the kind in byte 8.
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
  // Only the member whose aircraft the bot chases can say why that chase ends.
  COrv7ObjBase* pChased = pDfm->m_hChaseTarget.Get();
  // A bot without a resolved chase target is judged by its general target instead.
  if (!pChased) pChased = pBot->GetTarget();
  if (pChased != pPlayer) return false;
  pDfm->OnDfmEvent(pData);
  return true;
}

bool ReceiveDfmEvent(const uint8_t* pData, size_t nSize, int32_t nSender) {
  if (!pData || nSize != kDfmEventSize || !COrv7PlayMode::IsOnline() || !IsMember(nSender)) return false;
  // Both event forms have the same size and arrive under one packet type, so the kind byte
  // decides. This branch must come before the IsFlownBy test: an end reason is sent by the chased
  // member, while the bot it names is flown by the host.
  if (pData[8] == kEndReasonKind) return ReceiveDfmEndReason(pData, nSize, nSender);
  COrv7ObjHandle hAircraft;
  std::memcpy(&hAircraft, pData, sizeof(hAircraft));
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pAircraft = hAircraft.m_nId >= 0 ? hAircraft.Get() : nullptr;
  if (!pManager || !pAircraft || !IsFlownBy(*pManager, pAircraft, nSender)) return false;
  COrv7Obj_Dfm* pDfm = pAircraft->GetDfm();
  if (!pDfm) return false;
  pDfm->OnDfmEvent(pData);
  return true;
}

// Accepts circle data only for another player's aircraft that sits in the sender's own member
// slot. The sent time must be finite because it is passed on with the data.
bool ReceiveDfmCircle(const uint8_t* pData, size_t nSize, float fSentTime, int32_t nSender) {
  if (!COrv7PlayMode::IsOnline() || !IsMember(nSender) || !std::isfinite(fSentTime)) return false;
  SDfmCircleData d;
  if (!ReadDfmCircleData(pData, nSize, &d)) return false;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pAircraft = d.hSender.m_nId >= 0 ? d.hSender.Get() : nullptr;
  if (!pManager || !pAircraft || !pAircraft->IsOtherPlayer() || pManager->GetMemberSlotObj(nSender) != pAircraft)
    return false;
  // The sender's own aircraft takes it as its remote input.
  return pAircraft->OnRemoteInput(&d, &fSentTime);
}

void InstallDfmPacketAppliers() {
  // ApplyDfmEvent is registered here rather than an end-reason handler, as this packet type also
  // carries the other DFM events.
  COrv7MissionOnline::SetPacketApply(COrv7MissionOnline::kPacketDfmEndReason, &ApplyDfmEvent);
  COrv7MissionOnline::SetPacketApply(COrv7MissionOnline::kPacketDfmCircle, &ApplyDfmCircle);
  COrv7MissionOnline::SetPacketApply(COrv7MissionOnline::kPacketDfmData, &ApplyDfmData);
}

void RemoveDfmPacketAppliers() {
  // Must list the same types as InstallDfmPacketAppliers, or a handler would stay registered after
  // removal.
  for (int32_t nType : {COrv7MissionOnline::kPacketDfmEndReason, COrv7MissionOnline::kPacketDfmCircle,
                        COrv7MissionOnline::kPacketDfmData})
    COrv7MissionOnline::SetPacketApply(nType, nullptr);
}

}  // namespace ORV
