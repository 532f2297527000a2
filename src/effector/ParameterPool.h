// The effect tuning values (the data package's 228-byte block or the defaults) with the two effect
// handles the camera keeps, and the reserve table: five weapon-effect reservations that each start
// a series of follow-up effects scattered around the weapon's place.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Effector {

// The part of the pool the data package's block overwrites, in its order.
struct SParameterPoolValues {
  static constexpr int32_t kRows = 12;
  int32_t aFollowUpLimit[kRows];
  float afPairA[4][2];
  float fValueA, fValueB, fValueC, fValueD, fValueE;
  float afPairB[4][2];
  float afFollowUp[kRows][2];  // spread, interval
};
static_assert(sizeof(SParameterPoolValues) == 228);

class CParameterPool : public SParameterPoolValues {
public:
  static constexpr uint32_t kLoadBytes = sizeof(SParameterPoolValues);

  CParameterPool() { SetDefaults(); }
  virtual ~CParameterPool() = default;

  void SetDefaults();
  // Exactly 228 bytes overwrite the follow-up limits through the follow-up pairs; anything else
  // (or null) leaves the defaults.
  bool Load(const void* pBlock, size_t nSize);
  // Kills each held handle that is not -1 and sets it to -1.
  void StopHeldEffects();
  using KillFn = int32_t (*)(int32_t nHandle);
  static void SetKillFunction(KillFn pfn);

  float afTail[4];
  int32_t anHeld[2];
};

// The weapon a reservation is made for, as the bridge read it (it checks the weapon first).
struct SReserveSource {
  float afRotation[3][4];
  float afPosition[4];
  int32_t nWeaponType;
  int32_t nOwnerKind;  // 4, 5 and 6 are the player classes 1 to 3
};

class CReserveTable {
public:
  static constexpr int32_t kSlots = 5;
  struct SSlot {
    float afRotation[3][4];
    float afPosition[4];
    int32_t nEventKind;
    int32_t nEffectNumber;
    const float* pParameters;  // spread, interval; null: free
    float fStartTime;
    int32_t nCount;
    int32_t nLimit;
    int32_t nWeaponType;
  };
  // Starts one follow-up: the effect number when the event kind is -1, else the weapon event.
  using StartFn = void (*)(int32_t nEventKind, int32_t nEffectNumber, const float afRotation[3][4],
                           const float afPosition[4], int32_t nWeaponType);
  static void SetStartFunction(StartFn pfn);

  explicit CReserveTable(const CParameterPool* pPool = nullptr) : m_pPool(pPool) { Clear(); }
  virtual ~CReserveTable() = default;
  void SetPool(const CParameterPool* pPool) { m_pPool = pPool; }

  void Clear();
  // Effect numbers 23, 24, 25 and weapon events 2, 3, 4 reserve; other values nothing.
  bool ReserveByNumber(int32_t nNumber, const SReserveSource& source);
  bool ReserveByEvent(int32_t nEvent, const SReserveSource& source);
  void Update(float fDelta);

  const SSlot& GetSlot(int32_t i) const { return m_aSlots[i]; }
  float GetClock() const { return m_fClock; }

private:
  bool Reserve(int32_t nEventKind, int32_t nNumber, int32_t nIndex, const SReserveSource& source);
  const CParameterPool* m_pPool;
  SSlot m_aSlots[kSlots];
  float m_fClock = 0.0f;
};

}  // namespace Effector
