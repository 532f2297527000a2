#include <cmath>
#include <cstdio>

#include "core/Clock.h"

namespace ORV::Util {

CTimer::CTimer() : m_fTime(0.0f), m_fStartTime(0.0f), m_nFlags(kCountUp) {}
CTimer::CTimer(const CTimer& other) = default;
CTimer::~CTimer() = default;

void CTimer::Start(float fTime, int32_t nRun) {
  m_nFlags &= ~(kCountUp | kPaused);
  m_fStartTime = fTime;
  m_fTime = fTime;
  if (nRun) m_nFlags |= kRunning;
  else m_nFlags &= ~kRunning;
}

void CTimer::StartCountUp(int32_t nRun) {
  m_fStartTime = 0.0f;
  m_fTime = 0.0f;
  m_nFlags &= ~kPaused;
  m_nFlags |= kCountUp;
  if (nRun) m_nFlags |= kRunning;
  else m_nFlags &= ~kRunning;
}

void CTimer::Restart(int32_t nRun) {
  m_nFlags &= ~kPaused;
  m_fTime = IsCountingUp() ? 0.0f : m_fStartTime;
  if (nRun) m_nFlags |= kRunning;
  else m_nFlags &= ~kRunning;
}

uint32_t CTimer::Update(float fDelta) {
  if ((m_nFlags & kRunning) == 0 || (m_nFlags & kPaused) != 0) return m_nFlags;
  if (m_nFlags & kCountUp) {
    m_fTime += fDelta;
  } else {
    m_fTime -= fDelta;
    if (0.0f >= m_fTime) {
      m_fTime = 0.0f;
      m_nFlags &= ~kRunning;
    }
  }
  return m_nFlags;
}

COrv7ElapsedTimer::COrv7ElapsedTimer() { Reset(); }

COrv7ElapsedTimer::COrv7ElapsedTimer(const char* pszLabel) {
  Reset();
  SetLabel(pszLabel);
}

COrv7ElapsedTimer::~COrv7ElapsedTimer() = default;

void COrv7ElapsedTimer::Reset() {
  m_nFlags = 1;
  m_nOwnerValue = 0;
  m_dStartTime = CGlobalTimer::GetInstance().GetTime();
  SetLabel("");
  SetLineEnd("\n");
}

void COrv7ElapsedTimer::Restart() { m_dStartTime = CGlobalTimer::GetInstance().GetTime(); }

void COrv7ElapsedTimer::SetLabel(const char* pszText) {
  std::snprintf(m_szLabel, sizeof(m_szLabel), "%s", pszText ? pszText : "");
}

void COrv7ElapsedTimer::SetLineEnd(const char* pszText) {
  std::snprintf(m_szLineEnd, sizeof(m_szLineEnd), "%s", pszText ? pszText : "");
}

void COrv7ElapsedTimer::SetEnabled(bool bEnabled) {
  if (bEnabled) m_nFlags |= 1u;
  else m_nFlags &= ~1u;
}

void COrv7ElapsedTimer::SetVerbose(bool bVerbose) {
  if (bVerbose) m_nFlags |= 2u;
  else m_nFlags &= ~2u;
}

// Phase reports print nothing in this system.
void COrv7ElapsedTimer::Report(const char*) {}
void COrv7ElapsedTimer::ReportTotal(const char*) {}
const char* COrv7ElapsedTimer::GetReportText() const { return ""; }

double COrv7ElapsedTimer::GetElapsed() const { return CGlobalTimer::GetInstance().GetTime() - m_dStartTime; }

float SplitFraction(float fValue, float* pfInt) {
  float fInt = 0.0f;
  const float fFrac = std::modf(fValue, &fInt);
  if (pfInt) *pfInt = fInt;
  return fFrac;
}

void SplitMinutesSeconds(float fSeconds, int32_t* pnMinutes, int32_t* pnSeconds, int32_t* pnHundredths) {
  float fWhole = 0.0f;
  const float fFrac = SplitFraction(fSeconds, &fWhole);
  // Out-of-range values (NaN, beyond 32 bits) read as 0 rather than an undefined conversion.
  const int32_t nWhole = (fWhole >= -2147483648.0f && fWhole < 2147483648.0f) ? static_cast<int32_t>(fWhole) : 0;
  if (pnMinutes) *pnMinutes = nWhole / 60;
  if (pnSeconds) {
    *pnSeconds = nWhole % 60;
    if (pnHundredths) {
      const float fHundredths = fFrac * 100.0f;
      *pnHundredths = (fHundredths > -100.0f && fHundredths < 100.0f) ? static_cast<int32_t>(fHundredths) : 0;
    }
  }
}

void FormatMinutesSeconds(char* pszBuffer, size_t nSize, float fSeconds) {
  if (!pszBuffer || nSize == 0) return;
  int32_t nMinutes = 0, nSeconds = 0, nHundredths = 0;
  SplitMinutesSeconds(fSeconds, &nMinutes, &nSeconds, &nHundredths);
  std::snprintf(pszBuffer, nSize, "%02d'%02d'%02d", nMinutes, nSeconds, nHundredths);
}

void ReadClockRecord(ClockRecord* pRecord) {
  if (!pRecord) return;
  for (int32_t& n : pRecord->m_anField) n = 0;
}

}  // namespace ORV::Util
