// The aircraft record: the aircraft collection (id, unlock flag, new mark) and
// the stored aircraft setups (60-byte blocks beginning with {aircraft id,
// customize id}). Both lists are stored at their full 1024 slots.
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"

class COrv7SavePropertyAircraft : public COrv7SavePropertyBase {
public:
  static constexpr uint32_t kCapacity = 1024;
  static constexpr uint32_t kSetupSize = 60;
  static constexpr uint32_t kStoredSize = 4 + kCapacity * 12 + 4 + kCapacity * kSetupSize;  // 73736

  struct Aircraft {
    int32_t nAircraftId;
    int32_t nUnlock;
    int32_t nNewMark;
  };
  static_assert(sizeof(Aircraft) == 12, "stored aircraft entry");
  struct Setup {
    int32_t nAircraftId;
    int32_t nCustomizeId;
    uint8_t abRest[kSetupSize - 8];
  };
  static_assert(sizeof(Setup) == kSetupSize, "stored setup block");

  COrv7SavePropertyAircraft() { Reset(); }

  void Reset() override;
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // Replaces both lists with the stored ones; a count above 1024 is refused.
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;

  const Aircraft* FindAircraft(int32_t nAircraftId) const;
  const Aircraft* GetAircraftAt(uint32_t i) const { return i < m_uAircraft ? &m_aAircraft[i] : nullptr; }
  uint32_t GetAircraftCount() const { return m_uAircraft; }
  bool IsAircraftUnlocked(int32_t nAircraftId) const;
  bool IsOwned(int32_t nAircraftId) const { return IsAircraftUnlocked(nAircraftId); }
  void SetAircraftUnlock(int32_t nAircraftId, int32_t nFlag);
  void StoreAircraft(const Aircraft& entry);
  void SetAircraftNewMark(int32_t nAircraftId, int32_t nMark);
  int32_t GetAircraftNewMark(int32_t nAircraftId) const;

  void StoreSetup(const Setup& setup);
  void RemoveSetup(int32_t nAircraftId, int32_t nCustomizeId);
  int32_t CountSetups(int32_t nAircraftId) const;
  int32_t CountSetupsOfBase(int32_t nBase) const;
  const Setup* GetSetup(int32_t nAircraftId, int32_t n) const;
  const Setup* FindSetupByCustomizeId(int32_t nCustomizeId) const;
  // The first free (base << 16) | 1..16; 0 when all 16 are taken.
  int32_t NewCustomizeId(int32_t nBase) const;

private:
  Aircraft* FindAircraftMutable(int32_t nAircraftId);
  Aircraft m_aAircraft[kCapacity];
  uint32_t m_uAircraft = 0;
  Setup m_aSetups[kCapacity];
  uint32_t m_uSetups = 0;
};
