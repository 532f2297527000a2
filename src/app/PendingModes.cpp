// Modes whose screens and flows are not built yet. Each has its table rows, so the flow
// tables are whole, but it shows nothing and never finishes: entered, the game stays in it
// until the window is closed. Each class moves to its own files when it is built.
#include "app/ModeBase.h"
#include "app/ModeTable.h"

namespace {

template <class T>
class CModeNotBuilt : public COrv7ModeBase<T> {
public:
  int32_t FirstState(int32_t) override { return 0; }
  int32_t LastState(int32_t nEvent) override {
    if (nEvent == kFsmTick) this->Finish(0);
    return 0;
  }
};

#define ORV_PENDING_MODE(cls, factory)                                                   \
  class cls final : public CModeNotBuilt<cls> {};                                        \
  }                                                                                      \
  COrv7Mode* Create##factory(void** ppSlot) { return CreateModeObject<cls>(ppSlot); }    \
  void Destroy##factory(void* pMode) { DestroyModeObject<cls>(pMode); }                  \
  namespace {


#undef ORV_PENDING_MODE

}  // namespace
