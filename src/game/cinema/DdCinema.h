// The DD cinema: the in-mission cut-scene the DD control plays between mission phases. A game
// cinema of the DD kind (its manager's default: the DD resource group, segment slot 1 on object
// manager 1) behind the DD control's cinema interface, which the game framework installs for a
// mission (IOrv7DdCinema::SetMaker with COrv7DD::Make).
#pragma once
#include <cstdint>

#include "game/cinema/Cinema.h"
#include "game/mission/DdCinema.h"

class COrv7DD : public IOrv7DdCinema, public virtual COrv7Cinema {
public:
  COrv7DD() = default;
  // A DD destroyed before its finish (the mission ends under it) still restores what it changed.
  ~COrv7DD() override;

  static IOrv7DdCinema* Make() { return new COrv7DD(); }

  // The timed UI requests advance by the frame time, then the common update runs.
  int32_t Update(float fUnused = 0.0f) override;

  // The control's interface.
  void Start(uint32_t uCinemaId) override { SetCinemaId(uCinemaId); }
  void SetResume(bool bResume) override { m_bResume = bResume; }
  // One step of the cinema system: BeginFrame, Update, EndFrame, with the frame time the step
  // gives (a step of 0 keeps the last one); true once the cinema has finished.
  bool Step(float fDelta) override;
  bool IsFinished() const override { return m_bEnded != 0; }
  int32_t GetState() const override { return m_nState; }
  // State 10 stops the cinema (as a skip) at its next step; other states are ignored.
  void SetState(int32_t nState) override;
  // The registered states: bit 0x400 (the finish) makes the cinema skippable.
  uint32_t GetFlags() const override { return m_uRegistered; }
  bool IsManagerReady() const override;
  float GetFrameTime() const override { return m_fFrameTime; }
  // Created and waiting for its cinema: both the state and the requested state are 1.
  bool IsSceneIdle() const override { return m_nState == kStateCreated && m_nRequested == kStateCreated; }

  bool GetResume() const { return m_bResume; }

private:
  uint8_t m_bEnded = 0;
  bool m_bResume = false;
};
