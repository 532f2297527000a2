// Camera-modifier replay records (kind 29) of any content, in 44-byte steps, dispatched to sixteen
// modifier slots (one slot left empty) with a subject object registered; a dispatched start hands
// every field of the record to the slot, which reads them all.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/camera/CameraModifier.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

volatile uint32_t g_uSink = 0;

class TouchingModifier : public COrv7CameraModifier {
public:
  TouchingModifier() : COrv7CameraModifier(0, "fuzz", 1, 0, nullptr) {}
  void LoadState(const CameraModifierRecord& e) override {
    ORV::COrv7ObjBase* p = e.object.Get();
    uint32_t u = p ? 1u : 0u;
    for (int32_t v : {int32_t(e.start), int32_t(e.kindId), int32_t(e.valueA), int32_t(e.valueB), int32_t(e.valueC),
                    int32_t(e.weakElsewhere)})
      u += static_cast<uint32_t>(v);
    u += std::isfinite(e.fadeTime) ? 1u : 0u;
    for (float f : e.position) u += std::isnan(f) ? 1u : 0u;
    g_uSink += u;
    // A start that a kind would replay: the fade is finite and not negative.
    if (!(e.fadeTime >= 0.0f) || !std::isfinite(e.fadeTime)) __builtin_trap();
  }
};

struct World {
  World() {
    ORV::COrv7ObjManager* pManager = ORV::GetObjManager(0);
    ORV::SetCurrentObjManager(pManager);
    pManager->RegisterObj(&subject, ORV::kObjIdAnyFree);
    for (int32_t i = 0; i < kCameraModifierSlotCount; ++i) {
      modifiers[i].kindId = i;
      apSlots[i] = i == 9 ? nullptr : &modifiers[i];
    }
  }
  ORV::COrv7ObjBase subject;
  TouchingModifier modifiers[kCameraModifierSlotCount];
  COrv7CameraModifier* apSlots[kCameraModifierSlotCount] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size == 0) {
    DispatchCameraModifierRecord(world.apSlots, kCameraModifierSlotCount, data, 0);
    return 0;
  }
  for (size_t at = 0; at < size; at += sizeof(CameraModifierRecord)) {
    const size_t n = size - at < sizeof(CameraModifierRecord) ? size - at : sizeof(CameraModifierRecord);
    DispatchCameraModifierRecord(world.apSlots, kCameraModifierSlotCount, data + at, n);
  }
  for (TouchingModifier& m : world.modifiers) {
    if (m.state < COrv7CameraModifier::kIdle || m.state > COrv7CameraModifier::kFadingOut) __builtin_trap();
    m.state = COrv7CameraModifier::kFull;  // so a stop record has something to fade out
  }
  return 0;
}
