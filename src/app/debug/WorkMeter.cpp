/*
 * Records named or unnamed time marks for a frame and adds up their times. Init prepares the
 * slots, BeginFrame closes the previous frame's total and restarts the marks, and each mark call
 * fills the next slot. The getters answer out-of-range indices with neutral values.
 */
#include "app/debug/WorkMeter.h"

#include <cstring>

#include "core/Clock.h"

namespace zylib {

namespace {
constexpr uint32_t kColours[7] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFFFF00, 0xFFFF00FF,
                                  0xFF00FFFF, 0xFF0000FF, 0xFF00FF00};

// Strictly less than the size leaves room for the terminator that strcpy writes. Null fits and is
// stored as an empty name.
bool NameFits(const char* psz) { return !psz || std::strlen(psz) < CZyDebugWorkMeter::kNameSize; }
}  // namespace

CZyDebugWorkMeter::CZyDebugWorkMeter() { Init(kDefaultFrameTime); }

void CZyDebugWorkMeter::Init(float fTarget) {
  m_uFrameCount = 0;
  m_fTargetFrameTime = fTarget;
  m_fLastFrameTime = fTarget;
  m_fAccumulated = 0.0f;
  for (int i = 0; i < kMaxMarks; ++i) {
    m_afMarkTime[i] = 0.0f;
    m_aszMarkName[i][0] = '\0';
    // The colours repeat after seven, so mark 7 has the colour of mark 0.
    m_auMarkColour[i] = kColours[i % 7];
  }
  m_nMarkCount = 0;
}

float CZyDebugWorkMeter::GetTime() { return m_fTargetFrameTime; }

int32_t CZyDebugWorkMeter::BeginFrame(const char* pszName) {
  m_nMarkCount = 0;
  // The first frame has no marks behind it and takes the target. Later, with a GetTime of 16 and
  // two marks, this gives 16 + 32 = 48.
  m_fLastFrameTime = m_uFrameCount ? GetTime() + m_fAccumulated : m_fTargetFrameTime;
  m_fAccumulated = 0.0f;
  if (!NameFits(pszName)) return -1;
  std::strcpy(m_aszMarkName[0], pszName ? pszName : "");
  ++m_uFrameCount;
  return 0;
}

int32_t CZyDebugWorkMeter::Mark(const char* pszName) {
  if (m_nMarkCount >= kMaxMarks - 1 || !NameFits(pszName)) return -1;
  float t = GetTime();
  m_afMarkTime[m_nMarkCount] = t;
  m_fAccumulated += t;
  std::strcpy(m_aszMarkName[m_nMarkCount], pszName ? pszName : "");
  // Returns the new count, so the first mark returns 1 while its index for the getters is 0.
  return ++m_nMarkCount;
}

int32_t CZyDebugWorkMeter::MarkUnnamed() {
  if (m_nMarkCount >= kMaxMarks) return -1;
  float t = GetTime();
  m_afMarkTime[m_nMarkCount] = t;
  m_fAccumulated += t;
  return ++m_nMarkCount;
}

// Times are readable only for marks made since BeginFrame; names and colours are readable for
// every slot.
float CZyDebugWorkMeter::GetMarkTime(int32_t n) const { return n >= 0 && n < m_nMarkCount ? m_afMarkTime[n] : 0.0f; }
const char* CZyDebugWorkMeter::GetMarkName(int32_t n) const { return n >= 0 && n < kMaxMarks ? m_aszMarkName[n] : ""; }
uint32_t CZyDebugWorkMeter::GetMarkColour(int32_t n) const { return n >= 0 && n < kMaxMarks ? m_auMarkColour[n] : 0; }

}  // namespace zylib

namespace ORV {

COrv6DebugWorkMeter::COrv6DebugWorkMeter() : m_auReserved{0, 0, 0, 0}, m_nWidth(320) { Init(kDefaultFrameTime); }

float COrv6DebugWorkMeter::ReadClock() { return static_cast<float>(CGlobalTimer::GetInstance().GetTime()); }

COrv6DebugWorkMeterManager::COrv6DebugWorkMeterManager() : m_apMeters{}, m_fScale(0.0f) {}

}  // namespace ORV
