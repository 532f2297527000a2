// The battle-royal points of the session's players (slots 0 to 15): points, ranks and survival
// timers. The host scores kills, damage and survival; clients take the host's points packet. One
// program-lifetime set of entries, driven by the statistics manager.
#pragma once
#include <cstdint>

// What the scoring steps know of a slot's object and of a damage record.
struct SOrv7RoyalObject {
  int32_t nSlot = -1;          // its session slot when it is a player or bot with an online record
  bool bDown = false;
  bool bActive = false;        // bits 0 and 1 of its state byte
  float fValue = 0.0f;         // the experience manager's base kill points of it
  float fMaxLife = 0.0f;
  int32_t nPursuitTarget = -1;  // the slot its engaged pursuit component chases, -1 none
};

class COrv7BattleRoyalPoint {
public:
  static constexpr int32_t kPlayers = 16;
  static constexpr uint32_t kPacketSize = 48;
  virtual ~COrv7BattleRoyalPoint() = default;

  // 0 for a slot outside 0-15.
  static int32_t GetPoint(int32_t nPlayer);
  static int32_t GetRank(int32_t nPlayer);
  static float GetSurvivalTimer(int32_t nPlayer);
  // Stores a slot's points and ranks every slot by points alone (1 + the number with more).
  static void SetPoint(int32_t nPlayer, int32_t nPoint);
  // The lowest slot of that rank, -1 when none holds it.
  static int32_t FindPlayerByRank(int32_t nRank);
  // The slot of the largest rank strictly between 1 and nRank, and of the smallest rank strictly
  // between nRank and 16; ties to the lowest slot; -1 when none.
  static int32_t FindNextAbove(int32_t nRank);
  static int32_t FindNextBelow(int32_t nRank);
  static void AddPoint(int32_t nSlot, int32_t nAmount);
  // Occupied slots rank 1 + the number of the 16 entries with strictly more points; a slot not in
  // use gets points and rank 0.
  static void UpdateRanks();
  static void Clear();
  static void ClearSlot(int32_t nSlot);

  // The host's scoring steps (online battle royale). The objects are those of the 16 slots
  // (null for none).
  static void Update(float fDt, const SOrv7RoyalObject* const* apSlotObjects);
  static void OnDamage(const SOrv7RoyalObject* pAttacker, const SOrv7RoyalObject* pVictim, float fDamage);
  static void OnPursuitReward(const SOrv7RoyalObject& victim, uint32_t uFlags,
                              const SOrv7RoyalObject* const* apSlotObjects);

  // The 48-byte record: sixteen int16 points, sixteen rank bytes.
  static void BuildPacket(uint8_t* pOut);
  static void SendPoints();
  // A client in battle royale takes the host's record; false when refused.
  static bool ApplyPacket(const uint8_t* pRecord, uint32_t uSize);
  // The points of the host's result record (word 33 of each slot).
  static void ApplyResultPoints(const int32_t* anPoints);
  // 14 + lower half for outcome 5 (ended by score), else 16 + lower half.
  static int32_t GetLocalResultCode(int32_t nOutcome);
};
