// The first mode, "Init", and the "Init" worker that the start-up mode sets going.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

// Row 0 of the mode table: mounts the main content pack, creates the standing resource
// groups, loads and applies the render-side packages, then finishes towards "Startup".
class CModeInit : public COrv7ModeBase<CModeInit> {
public:
  CModeInit();
  int32_t FirstState(int32_t nEvent) override;
  int32_t LastState(int32_t nEvent) override;
  int32_t StateGroup(int32_t nEvent);
  int32_t StateApply(int32_t nEvent);

  // Keys of the post-process tables, the shader package and the three post-process command
  // packages.
  uint32_t m_anResourceKey[5] = {};
  // Set once a render package has failed to load: the mode then stays in its apply state.
  uint8_t m_bLoadFailed = 0;
};

// DPL ids of the packages that "Init" and its worker load.
inline constexpr uint32_t kDplPostProcessTables = 0x90FDE397u;
inline constexpr uint32_t kDplShaders = 0x9EC61867u;
inline constexpr uint32_t kDplPostProcessCommands[3] = {0xC3F1BFF8u, 0x59AC54D4u, 0x57675D83u};
inline constexpr uint32_t kDplKeptWithRender = 0xDEC73B58u;
inline constexpr uint32_t kDplCommonData = 0x0AC178BDu;
inline constexpr uint32_t kDplEffects[2] = {0x54327C83u, 0xEABF5D9Eu};
inline constexpr uint32_t kDplDebris = 0xF3CCFD70u;
inline constexpr uint32_t kDplCameraPass = 0xE81750E7u;
inline constexpr uint32_t kDplInfoTables = 0xE82647A1u;
inline constexpr uint32_t kDplProgression = 0x50524F47u;

// The standing resource groups in creation order (28 names).
inline constexpr int32_t kStandingGroupCount = 28;
const char* GetStandingGroupName(int32_t nIndex);
// Creates them below the root group, in order.
void CreateStandingResourceGroups();

// Requests the worker's six packages, starts loading and posts the worker's function to the
// "Init" thread. Nothing when there is no worker record.
void StartInitResourceLoad();
// True when there is no Init worker, or once its thread is idle (then it is released).
bool IsInitWorkerDone();
// The worker function, on the "Init" thread; returns 0 (done).
int32_t InitWorkerMain(void* pArg);
// Whether a worker record exists (tests).
bool HasInitWorker();
// The content refresh's reload of the game's data packages (the information tables), installed
// in the save-load manager's content refresh.
void InstallContentReload();
// The worker steps the resource manager's loading this often, in milliseconds.
inline constexpr uint32_t kInitWorkerStepMs = 33;
