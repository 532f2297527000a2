// The support charge and call of online versus games: human players charge by shooting aircraft
// down; a fully charged player shot down becomes his team's caller, respawns with the support
// weapon (arms id 24), and firing it makes his team's support active for 30 seconds. The host
// decides and sends the condition; clients take it.
#pragma once
#include <cstdint>

#include "online/rules/RulesWorld.h"

class COrv7Support {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr uint8_t kNone = 255;
  static constexpr int32_t kSupportWeapon = 24;
  static constexpr float kDuration = 30.0f;
  static constexpr uint32_t kConditionSize = 18;

  COrv7Support() { Reset(); }
  virtual ~COrv7Support() = default;
  void Reset();
  void ResetAndSend();
  // The low byte of word 69 of the experience parameters.
  static uint8_t GetMaxCharge();
  uint8_t GetCharge(int32_t nSlot) const;
  uint8_t GetStoredCharge(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlots ? m_abCharge[nSlot] : 0; }
  uint8_t GetCaller(int32_t nTeamIndex) const;
  uint8_t GetActive(int32_t nTeamIndex) const;
  float GetActiveTime(int32_t nTeamIndex) const;
  bool IsLocalCaller() const;
  bool IsChargedButNotCaller() const;
  bool IsSendPending() const { return m_nSendFlag != 0; }

  void OnKill(const SOrv7RulesObject* pAttacker, const SOrv7RulesObject* pVictim);
  void OnAircraftDestroyed(const SOrv7RulesObject& x, uint32_t uFlags);
  void OnAircraftSpawned(const SOrv7RulesObject& x);
  void OnWeaponFired(int32_t nArmsId, const SOrv7RulesObject& x);
  void Update(float fDt);
  // The host sends the condition when the send flag is set (then clears it).
  bool SendIfChanged();
  void CheckReady();
  // The 18 bytes: the two callers, then the sixteen charges.
  void BuildCondition(uint8_t* pOut) const;
  // A client in a versus game takes the host's condition; false when refused.
  bool ApplyCondition(const uint8_t* pRecord, uint32_t uSize);

  static int32_t TeamIndex(int32_t nSlot);

private:
  static bool IsVersusHost();
  void Notify();
  uint8_t m_abCharge[kSlots];
  uint8_t m_abShown[kSlots];
  uint8_t m_abCaller[2];
  uint8_t m_abActive[2];
  float m_afActiveTime[2];
  int32_t m_nSendFlag;
};
