// The mission events bound to the running game framework. No mission script runs yet: of the
// events only 4 (the player asked to end the mission) has an effect, it ends the mission with
// end code 2 (quit).
#pragma once
#include <cstdint>

class IOrv7GameFramework {
public:
  virtual ~IOrv7GameFramework() = default;
  virtual void RequestRestart() = 0;
  virtual void RequestCheckpointRestart() = 0;
  virtual void ResetSubsystems() = 0;
  virtual void SetEndCode(int32_t nCode) = 0;

  // Bit 0 end requested, 1 paused, 2 phase changed this frame, 3 restart requested, 4 restart
  // from checkpoint.
  uint32_t m_uFlags = 0;
  // 0 running, 1 mission ended normally, 2 quit, 3 retry.
  int32_t m_nEndCode = 0;
};

class COrv7MissionEvents {
public:
  static constexpr int32_t kEventEndRequested = 4;

  // Null while no mission runs.
  static COrv7MissionEvents* GetInstance();
  static COrv7MissionEvents* Create(IOrv7GameFramework* pFramework);
  static void Delete();

  void Raise(int32_t nEvent);
  IOrv7GameFramework* GetFramework() const { return m_pFramework; }

  IOrv7GameFramework* m_pFramework = nullptr;
  int32_t m_nRaised = 0;
};
