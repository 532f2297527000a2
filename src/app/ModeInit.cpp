#include "app/ModeInit.h"

#include "app/ModeTable.h"

int32_t CModeInit::FirstState(int32_t) { return 0; }

int32_t CModeInit::LastState(int32_t nEvent) {
  if (nEvent == kFsmTick) Finish(0);
  return 0;
}

COrv7Mode* CreateModeInit(void** ppSlot) { return CreateModeObject<CModeInit>(ppSlot); }
void DestroyModeInit(void* pMode) { DestroyModeObject<CModeInit>(pMode); }

// The Init worker comes with the data packages it loads; with no worker record there is
// nothing to wait for.
bool IsInitWorkerDone() { return true; }
