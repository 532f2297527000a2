// Camera-event replay records of any content, in 40-byte steps, played into a game director
// without a player, with one object registered; each raised record's restored values are read
// back and a frame runs.
#include <cstdint>
#include <cstring>

#include "game/camera/CameraEventRecord.h"
#include "game/camera/CameraGameDirector.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

volatile uint32_t g_uSink = 0;

struct World {
  World() {
    ORV::COrv7ObjManager* pManager = ORV::GetObjManager(0);
    ORV::SetCurrentObjManager(pManager);
    pManager->RegisterObj(&subject, ORV::kObjIdAnyFree);
  }
  ORV::COrv7ObjBase subject;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static World s_world;
  ORV::COrv7CameraGameDirector director;
  for (size_t u = 0; u < uSize; u += sizeof(ORV::CameraEventRecord)) {
    const size_t uChunk = uSize - u < sizeof(ORV::CameraEventRecord) ? uSize - u : sizeof(ORV::CameraEventRecord);
    if (ORV::PlayCameraEventRecord(&director, pData + u, uChunk)) {
      uint32_t s = 0;
      for (int32_t e = 0; e < ORV::COrv7CameraGameDirector::kEventCount; ++e) s += director.IsEventPending(e) ? 1u : 0u;
      if (s == 0) __builtin_trap();
      s += director.m_focus.target.Get() ? 1u : 0u;
      s += static_cast<uint32_t>(director.m_focus.passLabel + director.m_focus.shotIndex);
      s += director.m_eventContext.target.Get() ? 1u : 0u;
      s += static_cast<uint32_t>(director.m_eventContext.sequenceKind);
      s += director.m_eventContext.chasedWeapon.Get() ? 1u : 0u;
      s += director.m_eventContext.chasedOwner.Get() ? 1u : 0u;
      g_uSink += s;
    }
    director.Update(1.0f / 60.0f);
  }
  return 0;
}
