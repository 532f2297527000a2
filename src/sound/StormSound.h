// The storm of one mission: a centre, ring and outside voice by the listener's zone and layer,
// and sixteen voices that circle the storm's axis at the listener's height.
#pragma once
#include <cstdint>

#include "sound/ObjSound.h"

class COrv7ObjMs13HurricaneNearSound : public COrv7ObjSoundBase {
public:
  static constexpr uint16_t kNearPriority = 30001;
  COrv7ObjMs13HurricaneNearSound(uint32_t uObject, int32_t nCue, float fOffset);
  ~COrv7ObjMs13HurricaneNearSound() override;
  void Update() override;
  void Start() { SetPhase(kTaskRunning); }
  void Stop();
  float GetRadius() const { return m_fRadius; }
  float GetAngle() const { return m_fAngle; }
  float GetStep() const { return m_fStep; }
  const COrv7SoundHandle& GetVoice() const { return m_voice; }

private:
  COrv7SoundHandle m_voice;
  int32_t m_nCue;
  float m_fOffset, m_fRadius = 0.0f, m_fAngle = 0.0f, m_fStep = 0.0f;
};

class COrv7ObjMs13HurricaneSound : public COrv7ObjSoundBase {
public:
  static constexpr int32_t kNear = 16;
  explicit COrv7ObjMs13HurricaneSound(uint32_t uObject) : COrv7ObjSoundBase(30000, uObject) {}
  ~COrv7ObjMs13HurricaneSound() override;
  void Update() override;
  // The layer height of the live storm (a third of its total height).
  static float GetLayerHeight();
  enum : int32_t { kOutside, kRing, kCentre, kVoices };
  const COrv7SoundHandle& GetVoice(int32_t i) const { return m_aVoices[i]; }
  // The circling voices are the storm's child tasks, in the order made.
  COrv7ObjMs13HurricaneNearSound* GetNear(int32_t i) const;

private:
  void Run();
  COrv7SoundHandle m_aVoices[kVoices];
};

// The storm object by its name, as a handle word (0: none).
uint32_t FindMs13Hurricane();
