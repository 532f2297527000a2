// "Startup": loads the user-interface package, sets the "Init" worker going, shows the
// start-up screen, hands the save-file texts to the save-load manager and waits for the
// worker before the title.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

struct SOrv7ProfileRecord;

class CModeStartup : public COrv7ModeBase<CModeStartup> {
public:
  static constexpr uint32_t kUserInterfaceDpl = 0x0DF00808u;

  CModeStartup() = default;
  int32_t FirstState(int32_t nEvent) override { return StateLoad(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateLoad(int32_t nEvent);
  int32_t StateWaitMovie(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);

  // Where the leave state reads user 0's profile record (the active profile unless a test
  // sets another source; null restores it).
  using ProfileSource = const SOrv7ProfileRecord* (*)();
  static void SetProfileSource(ProfileSource pfnSource);

  uint32_t m_uMovieHandle = 0;
  uint32_t m_bInvited = 0;
};
