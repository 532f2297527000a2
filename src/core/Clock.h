// Clocks and timers: the global frame clock, the seconds clock, the small countdown/count-up
// timer, the phase timer and the time text helpers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

// The global clock: stepped once a frame by the main loop, read everywhere. Only the main thread
// writes it; other threads may call GetTime and GetTimeMs.
class CGlobalTimer {
 public:
  CGlobalTimer();
  virtual ~CGlobalTimer();

  // The one process-wide instance (reset by static initialisation on the main thread).
  static CGlobalTimer& GetInstance();

  // Reads the counter frequency, sets the calling thread's start mark and clears all state.
  void Reset();
  // Per-frame step: frame delta from the counter, the requested scale becomes active.
  void Tick();
  // Seconds: 0 while paused; scaled when a scale is active this frame.
  float GetFrameDelta() const;
  // Seconds on the calling thread's clock (from its start mark).
  double GetTime() const;
  // Seconds at the last Tick (at Reset before the first): the clock read once a frame.
  double GetFrameTime() const;
  // GetTime in milliseconds, truncated toward zero.
  int32_t GetTimeMs() const;
  // Requests max(fScale, 0.0001) for the next frame only; ignored while m_bScaleLock is set.
  void SetTimeScale(float fScale);
  void Pause();
  // Clears both scales, both scale flags and the pause flag (not the scale lock).
  void ResetTimeScale();
  double GetTimeSinceMark() const;
  // The render core's nominal frame rate: 60 once the render context is set up, 0 before.
  float GetFrameRate() const;

  int64_t m_nLastCounter;
  uint64_t m_nFrequency;
  double m_dInvFrequency;
  double m_dFrameDelta;
  float m_fFrameDelta;
  uint32_t m_nFrameCount;   // ticks since the last reset
  float m_afTimeScale[2];   // [0] active this frame, [1] requested for the next frame
  bool m_abScaled[2];       // same split as m_afTimeScale
  bool m_bScaleLock;        // while set, scale requests are ignored
  bool m_bPaused;           // while set, the frame delta reads as 0
  double m_dMarkTime;       // seconds; set by mission code from GetTime

 private:
  double Seconds(int64_t nTicks) const;
};

namespace Util {

// Countdown or count-up timer in seconds, stepped by its owner.
class CTimer {
 public:
  enum : uint32_t { kRunning = 1u << 0, kCountUp = 1u << 1, kPaused = 1u << 2 };

  CTimer();
  CTimer(const CTimer& other);
  CTimer& operator=(const CTimer& other) = default;
  virtual ~CTimer();

  // Counts down from fTime; runs when nRun is non-zero.
  void Start(float fTime, int32_t nRun);
  // Counts up from 0; runs when nRun is non-zero.
  void StartCountUp(int32_t nRun);
  // Back to 0 (counting up) or the start time (counting down); clears the pause.
  void Restart(int32_t nRun);
  void Resume() { m_nFlags |= kRunning; }
  void Stop() { m_nFlags &= ~kRunning; }
  void Pause() { m_nFlags |= kPaused; }
  void Unpause() { m_nFlags &= ~kPaused; }
  // Steps by fDelta seconds while running and not paused; a countdown stops at exactly 0.
  // Returns the flags after the step.
  uint32_t Update(float fDelta);

  float GetTime() const { return m_fTime; }
  float GetStartTime() const { return m_fStartTime; }
  bool IsRunning() const { return (m_nFlags & kRunning) != 0; }
  bool IsStopped() const { return (m_nFlags & kRunning) == 0; }
  bool IsCountingUp() const { return (m_nFlags & kCountUp) != 0; }
  bool IsPaused() const { return (m_nFlags & kPaused) != 0; }
  uint32_t GetFlags() const { return m_nFlags; }

  float m_fTime;
  float m_fStartTime;
  uint32_t m_nFlags;
};

// Phase timer kept around set-up phases. Reporting prints nothing in this system.
class COrv7ElapsedTimer {
 public:
  COrv7ElapsedTimer();
  explicit COrv7ElapsedTimer(const char* pszLabel);
  virtual ~COrv7ElapsedTimer();

  void Reset();
  void Restart();
  void SetLabel(const char* pszText);    // truncated to 15 characters
  void SetLineEnd(const char* pszText);  // truncated to 15 characters
  void SetEnabled(bool bEnabled);
  void SetVerbose(bool bVerbose);
  void SetOwnerValue(int32_t nValue) { m_nOwnerValue = nValue; }
  void Report(const char* pszPhase);
  void ReportTotal(const char* pszPhase);
  const char* GetReportText() const;  // always the empty text
  double GetElapsed() const;          // seconds since the start time

  uint32_t m_nFlags;  // bit 0 enabled, bit 1 verbose
  double m_dStartTime;
  int32_t m_nOwnerValue;
  char m_szLabel[16];
  char m_szLineEnd[16];
};

// The integer part goes to *pfInt; returns the fraction.
float SplitFraction(float fValue, float* pfInt);
// Minutes, seconds (written together with hundredths) and hundredths of a time in seconds, each
// truncated toward zero; each output may be null.
void SplitMinutesSeconds(float fSeconds, int32_t* pnMinutes, int32_t* pnSeconds, int32_t* pnHundredths);
// "%02d'%02d'%02d" of minutes, seconds and hundredths.
void FormatMinutesSeconds(char* pszBuffer, size_t nSize, float fSeconds);

struct ClockRecord {
  int32_t m_anField[6];
};
// Fills all six fields with 0.
void ReadClockRecord(ClockRecord* pRecord);

}  // namespace Util
}  // namespace ORV

// The system tick count in milliseconds (32-bit, wrapping) times 0.001.
double GetTickSeconds();
