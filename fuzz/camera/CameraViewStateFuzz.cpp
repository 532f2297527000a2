// A view state record of any size and content loaded into every view the factory builds, under a
// director with a followed subject and a pass database with special passes; every value a load
// may write is read back, and a record a view saved must load again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraViewState.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

struct World {
  World() {
    ORV::COrv7ObjManager* pManager = ORV::GetObjManager(0);
    ORV::SetCurrentObjManager(pManager);
    pManager->RegisterObj(&subject, ORV::kObjIdAnyFree);
    pManager->RegisterObj(&other, ORV::kObjIdAnyFree);
    pManager->UnregisterObj(&other, ORV::kObjIdNone);  // a freed slot: its handle reads as none
    pBase = ORV::COrv7CameraPassDataBase::Create();
    // Pass 406 (label 125) and 63 (label -218) exist.
    static const uint8_t kRecord[40] = {0x34, 0x12, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 3};
    std::memcpy(abRecords[0], kRecord, sizeof(kRecord));
    std::memcpy(abRecords[1], kRecord, sizeof(kRecord));
    pBase->SetSpecialPass(0, abRecords[0], sizeof(abRecords[0]));
    pBase->SetSpecialPass(4, abRecords[1], sizeof(abRecords[1]));
  }
  ORV::COrv7ObjBase subject;
  ORV::COrv7ObjBase other;
  ORV::COrv7CameraPassDataBase* pBase = nullptr;
  alignas(16) uint8_t abRecords[2][80] = {};
};

uint32_t Touch(const ORV::COrv7CameraGameDirector& d) {
  const ORV::CameraEventContext& c = d.m_eventContext;
  const CameraFocus& f = d.m_focus;
  uint32_t u = static_cast<uint32_t>(c.sequenceKind + c.passLabel + c.camera25Request + c.camera25Flag);
  u += c.lookObject.Get() ? 1u : 0u;
  u += f.target.Get() ? 1u : 0u;
  u += static_cast<uint32_t>(f.passLabel + f.state + f.eventId + f.waitFlag) + (f.timeLimit != 0.0f ? 1u : 0u);
  u += static_cast<uint32_t>(f.shotIndex) + c.targetFlags[0] + c.targetFlags[1] + c.targetFlags[2];
  u += c.target.Get() ? 1u : 0u;
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  CameraViewState state;
  const size_t n = size < CameraViewState::kCapacity ? size : CameraViewState::kCapacity;
  if (n) std::memcpy(state.abData, data, n);
  state.uSize = static_cast<uint32_t>(n);
  // The first word names the camera; the others are tried too.
  volatile uint32_t sink = 0;
  for (int32_t nCamera = 0; nCamera < COrv7CameraImplFactory::kCameraCount; ++nCamera) {
    ORV::COrv7CameraGameDirector director;
    COrv7CameraGame camera(nCamera, &director);
    camera.Reset();
    if (!camera.GetView()) continue;
    const bool bLoaded = camera.LoadState(state);
    sink = sink + Touch(director) + (bLoaded ? 1u : 0u);
    CameraViewState saved;
    if (camera.SaveState(&saved) && !camera.LoadState(saved)) std::abort();
    // A size beyond the buffer is refused.
    CameraViewState oversized = state;
    oversized.uSize = static_cast<uint32_t>(size) + CameraViewState::kCapacity + 1;
    if (camera.LoadState(oversized)) std::abort();
  }
  return 0;
}
