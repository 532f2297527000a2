// The partner table: for each of the 16 session slots up to three teammates of the same squad,
// refreshed at the experience parameters' interval during online team games.
#pragma once
#include <cstdint>

class COrv7FAS {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr int32_t kPartners = 3;
  COrv7FAS() { Reset(); }
  virtual ~COrv7FAS() = default;
  void Reset();
  void Update(float fDt);
  int32_t GetPartnerCount(int32_t nSlot) const;
  // Partner i (0-2) of the slot, -1 for none or i over 2.
  int32_t GetPartner(int32_t nSlot, int32_t i) const;
  bool IsPartner(int32_t nSlot, int32_t nOther) const;
  // The refresh interval (word 66 of the experience parameters, seconds).
  static float GetInterval();

private:
  struct Entry {
    int32_t anPartner[kPartners];
    int32_t nCount;
    float fTimer;
  };
  void ClearEntry(Entry& e) const;
  Entry m_a[kSlots];
};
