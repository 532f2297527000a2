#include "core/Clock.h"

#include "win32/misc.h"

// The render core's nominal frame rate. Weak: until the render core is linked in, the clock
// answers as a system with no render context (0).
float QxSystemGetFrameRate() __attribute__((weak));

namespace ORV {
namespace {

// Counter of the calling thread, relative to its start mark (0 on threads that never reset).
thread_local int64_t t_nStartMark = 0;

int64_t ReadCounter() {
  LARGE_INTEGER li;
  QueryPerformanceCounter(&li);
  return li.QuadPart;
}

int64_t GetElapsedTicks() { return ReadCounter() - t_nStartMark; }

// Resets the instance on the main thread during static initialisation.
struct SStaticReset {
  SStaticReset() { CGlobalTimer::GetInstance(); }
} g_staticReset;

}  // namespace

CGlobalTimer::CGlobalTimer()
    : m_nLastCounter(0),
      m_nFrequency(1),
      m_dInvFrequency(1.0),
      m_dFrameDelta(0.0),
      m_fFrameDelta(0.0f),
      m_nFrameCount(0),
      m_afTimeScale{0.0f, 0.0f},
      m_abScaled{false, false},
      m_bScaleLock(false),
      m_bPaused(false),
      m_dMarkTime(0.0) {
  Reset();
}

CGlobalTimer::~CGlobalTimer() = default;

CGlobalTimer& CGlobalTimer::GetInstance() {
  static CGlobalTimer s_timer;
  return s_timer;
}

void CGlobalTimer::Reset() {
  LARGE_INTEGER li;
  QueryPerformanceFrequency(&li);
  // A frequency of 0 would make every division below undefined.
  m_nFrequency = li.QuadPart > 0 ? static_cast<uint64_t>(li.QuadPart) : 1u;
  t_nStartMark = ReadCounter();
  m_dInvFrequency = 1.0 / static_cast<double>(m_nFrequency);
  m_nLastCounter = GetElapsedTicks();
  m_dFrameDelta = 0.0;
  m_fFrameDelta = 0.0f;
  m_nFrameCount = 0;
  m_afTimeScale[0] = m_afTimeScale[1] = 0.0f;
  m_abScaled[0] = m_abScaled[1] = false;
  m_bScaleLock = false;
  m_bPaused = false;
  m_dMarkTime = 0.0;
}

void CGlobalTimer::Tick() {
  const int64_t nCounter = GetElapsedTicks();
  const int64_t nDelta = static_cast<int64_t>(static_cast<uint64_t>(nCounter) - static_cast<uint64_t>(m_nLastCounter));
  m_nLastCounter = nCounter;
  m_abScaled[0] = m_abScaled[1];
  m_abScaled[1] = false;
  ++m_nFrameCount;
  m_dFrameDelta = static_cast<double>(static_cast<uint64_t>(nDelta)) * m_dInvFrequency;
  m_fFrameDelta = static_cast<float>(m_dFrameDelta);
  m_afTimeScale[0] = m_afTimeScale[1];
  m_afTimeScale[1] = 0.0f;
}

float CGlobalTimer::GetFrameDelta() const {
  if (m_bPaused) return 0.0f;
  if (m_abScaled[0]) return m_fFrameDelta * m_afTimeScale[0];
  return m_fFrameDelta;
}

double CGlobalTimer::GetTime() const { return Seconds(GetElapsedTicks()); }

double CGlobalTimer::GetFrameTime() const {
  // Read many times a frame: the conversion (a 64-bit division) of the last count and frequency
  // is kept per thread.
  thread_local int64_t t_nCounter = 0;
  thread_local uint64_t t_nFrequency = 0;
  thread_local double t_dSeconds = 0.0;
  if (t_nCounter != m_nLastCounter || t_nFrequency != m_nFrequency) {
    t_dSeconds = Seconds(m_nLastCounter);
    t_nCounter = m_nLastCounter;
    t_nFrequency = m_nFrequency;
  }
  return t_dSeconds;
}

double CGlobalTimer::Seconds(int64_t nTicks) const {
  const uint64_t nCounter = static_cast<uint64_t>(nTicks);
  const uint64_t nQuot = nCounter / m_nFrequency;
  const uint64_t nRem = nCounter % m_nFrequency;
  return static_cast<double>(nRem) * m_dInvFrequency + static_cast<double>(nQuot);
}

int32_t CGlobalTimer::GetTimeMs() const {
  return static_cast<int32_t>(static_cast<int64_t>(GetTime() * 1000.0));
}

void CGlobalTimer::SetTimeScale(float fScale) {
  if (m_bScaleLock) return;
  // Also turns a NaN request into the floor.
  m_afTimeScale[1] = fScale >= 0.0001f ? fScale : 0.0001f;
  m_abScaled[1] = true;
}

void CGlobalTimer::Pause() { m_bPaused = true; }

void CGlobalTimer::ResetTimeScale() {
  m_afTimeScale[0] = m_afTimeScale[1] = 0.0f;
  m_abScaled[0] = m_abScaled[1] = false;
  m_bPaused = false;
}

double CGlobalTimer::GetTimeSinceMark() const { return GetTime() - m_dMarkTime; }

float CGlobalTimer::GetFrameRate() const { return QxSystemGetFrameRate ? QxSystemGetFrameRate() : 0.0f; }

}  // namespace ORV

double GetTickSeconds() { return static_cast<double>(GetTickCount()) * 0.001; }
