// Recording fakes of the services the process shell calls. Linked in place of their owners'
// libraries: every call is appended to one log, in order, with its arguments; a few knobs
// script the answers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frontend/QxFrontEnd.h"

namespace fakes {

std::vector<std::string>& Log();
void Record(const std::string& line);
// Clears the log and sets every knob back to the values below.
void Reset();
// Index of the first entry equal to line at or after nFrom, or -1.
int Find(const std::string& line, size_t nFrom = 0);
size_t Count(const std::string& line);

struct Knobs {
  int32_t nInitializeResult = 0;      // QxSystemInitialize
  int32_t nTestDeviceResult = 0;      // QxSystemTestDevice
  bool bResetPending = false;         // QxSystemIsResetPending
  int nInitWorkerBusyPolls = 0;       // IsInitWorkerDone answers false this many times
  bool bStayInInit = true;            // the mode manager's current mode stays "Init"
  bool bContentPackPending = false;   // COrv7FileDplSetup::HasPendingRequest
  bool bInitWorker = false;           // HasInitWorker
  bool bEffectExists = false;         // CEffect::Exists
  bool bLayersExist = false;          // VirtualGPU::GetLayeredDrawCallBack
  bool bMovieManagerExists = false;   // COrv7MovieManager::FindInstance
};
Knobs& Get();

// Draw callbacks queued through QxDrawPushCallback, in order.
struct QueuedCallback {
  QxDrawCallback pfn;
  void* pUser;
};
std::vector<QueuedCallback>& Callbacks();

}  // namespace fakes
