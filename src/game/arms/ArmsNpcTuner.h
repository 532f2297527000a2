// The NPC weapon tuner: the tuning record of the computer-controlled weapons (item 2 of the
// mission's tuning package).
#pragma once
#include <cstdint>

#include "game/arms/classes/ArmsTuner.h"

class COrv7ArmsNpcTuner : public ORV::COrv7GeneralTunerBase {
public:
  static COrv7ArmsNpcTuner& GetInstance();
  ~COrv7ArmsNpcTuner() override = default;
  // Loads the mission's record (DPL id 0x32903A97, item 2); false when it is missing or short.
  static bool Setup();
  // Hands the record with its size to Apply.
  virtual bool Load(const void* pData, uint32_t uSize);
  // Copies the NPC record; a null or short record keeps every value and answers false.
  bool Apply(const void* pRecord, uint32_t uSize) override;

  // The lead tables of the NPC guns, four values each {s0, s1, s2 in m/s, maximum weight}: the
  // default, the one while the player is in a dogfight and the one for missions of play type 3.
  // The record's place for them is not known: every table leads fully at any speed.
  enum : int32_t { kLeadDefault = 0, kLeadDfm = 1, kLeadPlayType3 = 2, kLeadTables = 3 };
  const float* GetLeadTable(int32_t nTable) const {
    return m_aafLead[nTable >= 0 && nTable < kLeadTables ? nTable : kLeadDefault];
  }

  // The size of the last record handed on (0 for null data).
  uint32_t m_uLoadedSize = 0;
  float m_aafLead[kLeadTables][4] = {{1.0e30f, 1.0e30f, 1.0e30f, 1.0f},
                                     {1.0e30f, 1.0e30f, 1.0e30f, 1.0f},
                                     {1.0e30f, 1.0e30f, 1.0e30f, 1.0f}};
};
