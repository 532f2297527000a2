// The network-error mode ends an online session after a network error, or when the player
// leaves the online menu, and returns the flow to the menu that fits the error.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

// Arguments: 0 "NetworkError" (the current error's action), 1 "OnlineMenuExit" (action 5).
class COrv7ModeNetworkError : public COrv7ModeBase<COrv7ModeNetworkError> {
public:
  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);
  int32_t StateShutdown(int32_t nEvent);

  // The finish index of an error action: 2 for 2, 1 for 3 and 4, 0 for 5 to 7, else 255 (the
  // previous mode).
  static int32_t FinishIndexOf(int32_t nAction);

  int32_t m_nStep = 0;
  int32_t m_nAction = 0;
};
