// The first mode, "Init", and its worker.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

// Row 0 of the mode table. The packages it mounts and loads are not built yet, so it has
// nothing to wait for and nothing to finish towards: the game stays in it until the window
// is closed.
class CModeInit : public COrv7ModeBase<CModeInit> {
public:
  int32_t FirstState(int32_t nEvent) override;
  int32_t LastState(int32_t nEvent) override;

  // DPL ids of the packages the mode keeps loaded (none yet).
  uint32_t m_anResourceKey[5] = {};
};

// True when there is no Init worker, or once its thread is idle (then it is released).
bool IsInitWorkerDone();
