/*
 * Connects four packet types and the results message to the objects that own their data, and sends
 * the same records the other way. Install puts the receivers in place. A packet receiver checks
 * the sender itself or hands it on to be checked before the record is applied, and accepted point
 * and quick messages may then go on to the mission hub. PacedSend runs two one-second timers,
 * which only the authority of an online game advances.
 */
#include "online/rules/RewardPackets.h"

#include "online/packets/PacketAuthority.h"

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/rules/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "save/StatsManager.h"
#include "save/progression/RewardWorld.h"

namespace {

float g_fRoyalTimer = 0.0f;
float g_fSupportTimer = 0.0f;
constexpr float kPaceSeconds = 1.0f;

// Without a mission event object nothing is passed on. The callers ignore this result, because
// their own part of the work is already done by then.
bool ToHub(int32_t nType, const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  return pHub && pHub->m_online.OnRemotePacket(nType, p, n, fTime, nSender);
}

}  // namespace

// With a network present the number comes from it, otherwise from the game info, so the receivers
// have a member to compare the sender with in both cases.
int32_t COrv7RewardPackets::HostMember() {
  return COrv7NetGame::GetNetwork() ? COrv7NetGame::GetHostPlayerNo() : COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember;
}

bool COrv7RewardPackets::ReceiveSupportCondition(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  // The sender is judged before the record is looked at, so a refused packet leaves the support
  // state as it was.
  if (!ORV::OnlineGame::IsPacketSenderAccepted(31, nSender, HostMember(), nullptr, nullptr)) return false;
  return COrv7SimpleCommunication::GetInstance().GetSupport().ApplyCondition(p, n);
}

bool COrv7RewardPackets::ReceiveRoyalPoints(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  if (!ORV::OnlineGame::IsPacketSenderAccepted(32, nSender, HostMember(), nullptr, nullptr)) return false;
  return COrv7BattleRoyalPoint::ApplyPacket(p, n);
}

bool COrv7RewardPackets::ReceivePointMessage(const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  COrv7ExpManager* pExp = COrv7StatsManager::GetInstance().GetExpManager();
  // The hub sees the message only after the experience manager took it. The value returned reports
  // that acceptance and not what the hub did with it.
  if (!pExp || !pExp->ReceivePointMessage(p, n, nSender, HostMember())) return false;
  ToHub(kPointMessage, p, n, fTime, nSender);
  return true;
}

bool COrv7RewardPackets::ReceiveQuickMessage(const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  if (!COrv7SimpleCommunication::GetInstance().ReceiveRadio(p, n, nSender)) return false;
  // p[1] can be read here without a size test because ReceiveRadio has already refused a null
  // pointer and any size but 4. An achievement notice is finished at this point and does not reach
  // the hub.
  if (p[1] != COrv7SimpleCommunication::kAchievementNotice) ToHub(kQuickMessage, p, n, fTime, nSender);
  return true;
}

void COrv7RewardPackets::ReceiveResults(const uint8_t* pRecord, uint32_t nSize) {
  COrv7StatsManager::GetInstance().OnResultRecord(pRecord, nSize);
}

// Switching off clears a table entry only if it still holds this class's function, so a receiver
// installed there by someone else stays. The result receiver has no such test and is set to null
// outright. Both directions restart the pacing timers.
void COrv7RewardPackets::Install(bool bOn) {
  struct Receiver {
    int32_t nType;
    COrv7MissionOnline::PacketApply pApply;
  };
  const Receiver aReceivers[] = {{kSupportCondition, &ReceiveSupportCondition},
                                 {kRoyalPoints, &ReceiveRoyalPoints},
                                 {kPointMessage, &ReceivePointMessage},
                                 {kQuickMessage, &ReceiveQuickMessage}};
  for (const Receiver& r : aReceivers) {
    if (bOn) COrv7MissionOnline::SetPacketApply(r.nType, r.pApply);
    else if (COrv7MissionOnline::GetPacketApply(r.nType) == r.pApply) COrv7MissionOnline::SetPacketApply(r.nType, nullptr);
  }
  COrv7NetGame::SetResultReceiver(bOn ? &ReceiveResults : nullptr);
  ResetPacing();
}

void COrv7RewardPackets::ResetPacing() { g_fRoyalTimer = g_fSupportTimer = 0.0f; }

void COrv7RewardPackets::PacedSend(float fDt) {
  if (!COrv7PlayMode::IsOnline() || !COrv7PlayMode::HasAuthority()) return;
  const int32_t nRule = OrvReward::Rule();
  g_fRoyalTimer += fDt;
  g_fSupportTimer += fDt;
  // The timer goes back to zero and the excess is dropped: a step that brings it to 1.3 s sends
  // once, and the next send is a full second away. It runs under the other rules too, where only
  // the send is left out.
  if (g_fRoyalTimer >= kPaceSeconds) {
    g_fRoyalTimer = 0.0f;
    if (nRule == 2) COrv7BattleRoyalPoint::SendPoints();
  }
  if (g_fSupportTimer >= kPaceSeconds) {
    g_fSupportTimer = 0.0f;
    // Changes made within the second end up in one record, since the present state is sent and not
    // a list of events.
    if (nRule != 3) COrv7SimpleCommunication::GetInstance().GetSupport().SendIfChanged();
  }
}

// Destinations 0 to 15 are added to kToHost, so 5 gives kToHost + 5. Anything outside that range
// falls back to plain kToHost, the same byte as destination 0.
bool COrv7RewardPackets::SendPointMessage(const uint8_t* pRecord4, int32_t nDestination) {
  const uint8_t uDest = nDestination < 0 || nDestination > 15 ? COrv7MissionNetwork::kToHost
                                                               : static_cast<uint8_t>(COrv7MissionNetwork::kToHost + nDestination);
  return COrv7MissionNetwork::Send(kPointMessage, pRecord4, 4, uDest);
}

bool COrv7RewardPackets::SendResult(const uint8_t* pRecord, uint32_t uSize) {
  return COrv7NetGame::SendResults(pRecord, uSize);
}

bool COrv7RewardPackets::SendRoyalPoints(const uint8_t* pRecord, uint32_t uSize) {
  return COrv7MissionNetwork::Send(kRoyalPoints, pRecord, uSize, COrv7MissionNetwork::kToAll);
}

bool COrv7RewardPackets::SendSupportCondition(const uint8_t* pRecord, uint32_t uSize) {
  return COrv7MissionNetwork::Send(kSupportCondition, pRecord, uSize, COrv7MissionNetwork::kToAll);
}

void COrv7RewardPackets::SendQuickMessage(const uint8_t* pRecord4) {
  if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->m_online.SendSimpleCommRadio(pRecord4);
  else COrv7MissionNetwork::Send(kQuickMessage, pRecord4, 4, COrv7MissionNetwork::kToAll);
}

void COrv7RewardPackets::SendAchievementNotice() {
  // The notice is the sender's own record: its slot, kind 100, radio line 0.
  const uint8_t ab[4] = {static_cast<uint8_t>(OrvReward::OwnSlot()), COrv7SimpleCommunication::kAchievementNotice, 0, 0};
  COrv7MissionNetwork::Send(kQuickMessage, ab, 4, COrv7MissionNetwork::kToAll);
}
