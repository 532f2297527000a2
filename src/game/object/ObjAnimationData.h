// The aircraft part animation's data record (item 6 of the aircraft package) and the value
// helpers its update uses. Every part value lies in -1..1.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

class COrv7Actor;

// The 96-byte record, little-endian; accepted only with header bytes 1..3 = 1, 0, 1.
struct SPartAnimData {
  uint8_t auHeader[4];
  uint32_t uConfig;
  float fAuthoritySpeedA;  // km/h: full authority at or below
  float fAuthoritySpeedB;  // km/h: the minimum above
  float fMinAuthority;
  float afFlapSpeed[2];
  float afSecondSpeed[2];
  float afSweepSpeed[2];
  float afSlatSpeed[2];
  float afDoorSpeed[2];  // the first is also the flap cut-off speed
  float afUnused[4];
  float fRotorRate;
  float fGearTime;  // seconds
  uint32_t auUnused[3];
};
static_assert(sizeof(SPartAnimData) == 96);

// The copy the part animation keeps: the defaults (minimum authority 0.1, gear time 3.0) until
// a record is accepted; a refused record leaves the previous data.
class COrv7ObjAnimationPartData {
public:
  static constexpr size_t kSize = sizeof(SPartAnimData);
  COrv7ObjAnimationPartData();
  // False (nothing changed) for null, fewer than 96 bytes or another header.
  bool Set(const void* pData, size_t uSize);
  const SPartAnimData& Get() const { return m_data; }
  bool TestConfigFlag(uint32_t uMask) const { return (m_data.uConfig & uMask) != 0; }
  // Control authority at a speed in km/h: 1 at or below speed A, the minimum above B, linear
  // between.
  float GetAuthority(float fSpeedKmh) const;

private:
  SPartAnimData m_data;
};

namespace PartAnim {

// 1 at or below lo, 0 above hi, else (hi - v) / (hi - lo); 0 when hi and lo are within 2^-16.
float Ramp(float v, float lo, float hi);
// The target once within 2^-16, else a move toward it by at most fStep; clamped to -1..1.
float Approach(float fValue, float fTarget, float fStep);
// The compass phase of a heading in radians (wrapped to 0..2pi first): h / pi - 1.
float CompassPhase(float fHeading);
// The needle moved toward the phase by at most fStep the short way round, wrapped within -1..1.
float StepCompass(float fNeedle, float fTarget, float fStep);
// The clock hands of a time in seconds: hour, minute, second.
void ClockHands(float fSeconds, float* pfHour, float* pfMinute, float* pfSecond);
// Mesh groups 221, 222, 223: shown while the reading is strictly above 20, 50, 80 (bits 0..2).
uint32_t ReadingGroups(float fReading);
// Shows or hides groups 221..223 of every slot of the actor by the reading.
void ApplyReadingGroups(COrv7Actor* pActor, float fReading);

}  // namespace PartAnim

}  // namespace ORV
