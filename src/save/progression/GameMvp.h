// The MVP titles of an online versus battle: what each of the 16 player slots did, and at the
// battle result the slots that lead each count (hero, pilot, striker, survivor). Host only.
#pragma once
#include <cstdint>

#include "save/progression/ExpManager.h"

class COrv7GameMvp {
public:
  static constexpr int32_t kSlots = 16;
  enum : uint32_t { kHero = 1u << 0, kPilot = 1u << 1, kStriker = 1u << 2, kSurvivor = 1u << 3 };
  enum : int32_t { kObjective = 0, kOccupation, kPlayerKills, kSeconds, kGround, kColumns };
  struct Record {
    int32_t anCount[kColumns];
    uint32_t uTitles;
    float fSurvival;
  };

  virtual ~COrv7GameMvp() = default;
  void Reset();
  void ClearSlot(int32_t nSlot);
  void ClearEmptySlots();
  // An online target event credited to the slot of the aircraft it names (-1: none).
  void CountTargetEvent(int32_t nAircraftSlot);
  void CountOccupation(int32_t nSlot);
  // The hit's target value counts as its point value for the striker title; the target's
  // ground attribute is bTargetBase.
  void CountHit(const SOrv7HitFacts& hit, bool bTargetGround);
  // Whether each slot's aircraft is flying (not destroyed, flight-state bits 0 and 1 set).
  void Update(float fDt, const bool* abFlying);
  void SelectMvp();
  uint32_t GetTitles(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlots ? m_a[nSlot].uTitles : 0; }
  int32_t GetCount(int32_t nSlot, int32_t nColumn) const {
    return nSlot >= 0 && nSlot < kSlots && nColumn >= 0 && nColumn < kColumns ? m_a[nSlot].anCount[nColumn] : 0;
  }
  void GetAllTitles(uint32_t* auOut) const;

private:
  static bool Counts();
  void MarkLeaders(int32_t nColumn, uint32_t uTitle);
  Record m_a[kSlots] = {};
};
