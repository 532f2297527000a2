// Links the follow passes (440 to 463) to the impact passes that may follow them: an impact view
// plays only after its follow view was shown.
#pragma once
#include <cstdint>

class COrv7CameraFollowSet {
public:
  static constexpr int32_t kFirstFollowPass = 440;
  static constexpr int32_t kEntries = 24;
  static constexpr int32_t kImpactsPerEntry = 4;
  static constexpr float kTimeOut = 10.0f;

  struct Entry {
    int32_t nFollowPass;
    int32_t anImpact[kImpactsPerEntry];
    int32_t nCount;
    uint8_t bPlayed;
    uint8_t abPad[3];
  };
  static_assert(sizeof(Entry) == 28);

  COrv7CameraFollowSet();
  virtual ~COrv7CameraFollowSet() = default;

  // The built-in links; nothing played, not active.
  void Reset();
  // Marks the follow pass played (a number outside 440 to 463 marks entry 0) and waits.
  void Trigger(int32_t nFollowPass);
  // The played byte of the first entry that lists the impact pass (a played one ends the wait);
  // 1 when none lists it.
  uint8_t Query(int32_t nImpactPass);
  void Tick(float fDelta);
  bool IsTimedOut() const { return m_bActive && m_fWaiting > kTimeOut; }
  void Clear() {
    m_bActive = 0;
    m_fWaiting = 0.0f;
  }

  bool IsActive() const { return m_bActive != 0; }
  const Entry& GetEntry(int32_t n) const { return m_aEntries[n]; }

private:
  static int32_t EntryIndex(int32_t nFollowPass);
  void AddLink(int32_t nFollowPass, int32_t nImpactPass);

  Entry m_aEntries[kEntries];
  uint8_t m_bActive = 0;
  float m_fWaiting = 0.0f;
};
