// The reward and team-play records between the machines of an online battle: the support
// condition (31), battle-royal points (32), point messages (33), quick messages (34) and the
// results (message 22). Results, points, ranks and the support condition are taken from the host
// only; a client claims only its own detected bonuses; a quick message is its sender's own.
#pragma once
#include <cstdint>

class COrv7RewardPackets {
public:
  static constexpr int32_t kSupportCondition = 31, kRoyalPoints = 32, kPointMessage = 33, kQuickMessage = 34;
  // The receivers of types 31 to 34 and of message 22 on or off.
  static void Install(bool bOn);
  // The receivers themselves (nSender: the link's member).
  static bool ReceiveSupportCondition(const uint8_t* p, uint32_t n, float fTime, int32_t nSender);
  static bool ReceiveRoyalPoints(const uint8_t* p, uint32_t n, float fTime, int32_t nSender);
  static bool ReceivePointMessage(const uint8_t* p, uint32_t n, float fTime, int32_t nSender);
  static bool ReceiveQuickMessage(const uint8_t* p, uint32_t n, float fTime, int32_t nSender);
  static void ReceiveResults(const uint8_t* pRecord, uint32_t nSize);
  // The host's paced sends (once a second): battle-royal points under rule 2, the support
  // condition when it changed under any rule but co-op.
  static void PacedSend(float fDt);
  static void ResetPacing();
  // The senders the reward world and the rules use.
  static bool SendPointMessage(const uint8_t* pRecord4, int32_t nDestination);
  static bool SendResult(const uint8_t* pRecord, uint32_t uSize);
  static bool SendRoyalPoints(const uint8_t* pRecord, uint32_t uSize);
  static bool SendSupportCondition(const uint8_t* pRecord, uint32_t uSize);
  static void SendQuickMessage(const uint8_t* pRecord4);
  static void SendAchievementNotice();
  // The host's member number.
  static int32_t HostMember();
};
