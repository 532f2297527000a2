// The check point: the bookkeeping step between menus, cut-scenes and missions. It has no
// screen: on entering it updates the play records (next mission, map, default aircraft and
// weapon, campaign clear counters), asks for a save where the flow calls for one, sets the
// rich-presence state and finishes in the same frame.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

// Arguments: 1 campaign check point, 2 campaign entry, 3 campaign continue, 4 campaign clear,
// 5 campaign retry, 6 free-mission entry, 7 free-mission check point, 8 replay entry.
class COrv7ModeCheckPoint : public COrv7ModeBase<COrv7ModeCheckPoint> {
public:
  int32_t FirstState(int32_t nEvent) override { return StateUpdate(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateFinish(nEvent); }
  int32_t StateUpdate(int32_t nEvent);
  int32_t StateFinish(int32_t nEvent);

  int32_t m_nFinishIndex = 0;
  uint8_t m_bFinished = 0;
};
