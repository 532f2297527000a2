// The mission-information banner: short notices that slide in from the left edge, hold for five
// seconds and slide out, one after another; up to four wait in the queue.
#pragma once
#include <cstdint>

class COrv7HudParameter;

class COrv7HudMissionInfo {
public:
  static constexpr int32_t kQueue = 4;
  static constexpr float kWidth = 324.0f;
  static constexpr float kLineY = 53.0f;
  static constexpr float kSlideTime = 0.5f;
  static constexpr float kHoldTime = 5.0f;
  static constexpr uint32_t kObjectiveColourWord = 0xFF00FE61u;
  enum : int32_t { kIdle = 0, kSlidingIn = 1, kHolding = 2, kSlidingOut = 3 };

  struct Notice {
    int32_t nKind;  // 0: empty
    uint32_t uTitle;
    uint32_t uText;
    uint32_t uColour;  // colour selector (objective notices carry a colour word)
    int32_t bActive;
  };

  COrv7HudMissionInfo() { Reset(); }
  virtual ~COrv7HudMissionInfo();

  void Reset();
  void AddResultNotice();
  void AddObjectiveNotice();
  void AddNotice(int32_t n);
  void AddObjectivesUpdate(int32_t nUpdate);
  void Update(float fDelta);
  void Draw(const COrv7HudParameter& parameter) const;

  // Background and text colours of a selector; one outside 0..3 takes pair 0.
  static void GetColourPair(uint32_t uSelector, uint32_t* puBackground, uint32_t* puText);

  int32_t GetCount() const { return m_nCount; }
  const Notice& GetNotice(int32_t i) const { return m_aNotices[i & 3]; }
  int32_t GetState() const { return m_nState; }
  float GetOffset() const { return m_fOffset; }
  float GetHoldTimer() const { return m_fHoldTimer; }

private:
  void Append(int32_t nKind, uint32_t uTitle, uint32_t uText, uint32_t uColour, int32_t bActive);

  Notice m_aNotices[kQueue];
  int32_t m_nCount = 0;
  float m_fSlideTimer = 0.0f;
  float m_fHoldTimer = 0.0f;
  int32_t m_nState = kIdle;
  float m_fOffset = -kWidth;
};
