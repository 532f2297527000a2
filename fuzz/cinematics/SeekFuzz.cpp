// Input: a cut file; every frame of it (and one past each end) is sought and dispatched.
#include <cstdint>
#include <cstdlib>

#include "engine/cinematics/CutData.h"

namespace ic = QX::FW::IngameCinematics;

namespace {
volatile uint8_t g_uSink;

// One object fills all three roles the cut data needs: context, configuration and receiver of
// callbacks. The name getters return null and the checks and mode calls return true, so none of
// them stops the run; the payload callbacks read back each byte they are given.
class Plugins : public ic::Context, public ic::Sequencer::Config, public ic::IObject {
 public:
  uint32_t GetSceneID() const override { return 1; }
  const char* GetInstanceName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetInstanceKindName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetParameterName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetObjectName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  bool CheckCutFormat(uint8_t, uint8_t, uint8_t) override { return true; }
  bool CheckSceneFormat(uint8_t, uint8_t, uint8_t) override { return true; }
  void Touch(const void* p, uint32_t n) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    for (uint32_t i = 0; i < n; ++i) g_uSink = g_uSink ^ q[i];
  }
  void BindInstance(IObject::Context*, uint32_t, uint32_t, uint16_t, uint16_t, const void* p, uint32_t n) override {
    Touch(p, n);
  }
  void BindParameter(IObject::Context*, uint32_t, uint32_t, uint16_t, const void* p, uint32_t n) override {
    Touch(p, n);
  }
  bool CanChangeMode(IObject::Context*, int32_t) override { return true; }
  bool ChangeMode(IObject::Context*, int32_t) override { return true; }
  bool OnInit(IObject::Context*) override { return true; }
  bool OnLocate(IObject::Context*, uint32_t, uint32_t) override { return true; }
  bool OnSpeed(IObject::Context*, float) override { return true; }
  void OnRecord(IObject::Context*, uint32_t, uint32_t, uint32_t, float, uint16_t, const void* p, uint32_t n) override {
    Touch(p, n);
    ++records;
  }
  uint64_t records = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Plugins p;
  // The context points back at the same object for its other two roles. Both pointers are set
  // before CutData receives the context.
  p.m_pConfig = &p;
  p.m_pObject = &p;
  ic::CutData cut(&p, pData, nSize);
  if (!cut.Valid()) return 0;
  cut.Bind(1);
  // Kept in 64 bits so that uFirst + 4096 and uEnd + 1 cannot wrap for frames near UINT32_MAX.
  const uint64_t uFirst = cut.GetFirstFrame(), uLast = cut.GetLastFrame();
  // A fuzzed last frame can be far beyond the records; cap the walk.
  const uint64_t uEnd = uLast < uFirst + 4096 ? uLast : uFirst + 4096;
  // Starts one frame early, except at 0, where the subtraction would wrap and the loop would never
  // run. Frames 10 to 20 give a walk from 9 to 21; frames 10 to 10000 are capped at 4106, so the
  // walk ends at 4107.
  for (uint64_t f = uFirst == 0 ? 0 : uFirst - 1; f <= uEnd + 1; ++f) {
    const bool bIn = f >= uFirst && f <= uLast;
    // Frames above UINT32_MAX are not sought, because the cast would turn 4294967296 into frame 0.
    // Only a successful seek outside the range aborts; a failed seek inside it is accepted.
    if (f <= UINT32_MAX && cut.Seek(static_cast<uint32_t>(f)) && !bIn) std::abort();
    // Dispatched whatever Seek returned, so frames outside the range and frames after a failed
    // seek are covered too.
    cut.Dispatch(1, 1, static_cast<float>(f), 1.0f);
  }
  return 0;
}
