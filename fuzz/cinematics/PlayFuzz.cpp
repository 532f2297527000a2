// A scene played: the input cuts into a scene file and two cut files (every cut the scene names
// is served one of them, by its id's parity). The sequencer loads the scene and runs 120 updates
// (two seconds at 60 Hz) with a seek and a speed change on the way; every frame it hands over
// and its own position must stay finite, and its allocations must all be freed at the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "engine/cinematics/Sequencer.h"

namespace ic = QX::FW::IngameCinematics;

namespace {

class CountingAllocator : public ic::Allocator {
 public:
  void* Alloc(size_t n) override {
    ++live;
    return std::malloc(n);
  }
  void Free(void* p) override {
    if (p != nullptr) --live;
    std::free(p);
  }
  int live = 0;
};

class AnyConfig : public ic::Sequencer::Config {
 public:
  bool CheckCutFormat(uint8_t, uint8_t, uint8_t) override { return true; }
  bool CheckSceneFormat(uint8_t, uint8_t, uint8_t) override { return true; }
  bool IsTrackDisabled(uint32_t uTrackID) override { return uTrackID == 3; }
};

class Resource : public ic::IResource {
 public:
  bool LoadSegment(Context*, uint32_t) override { return true; }
  void ReleaseSegment(Context*, uint32_t) override {}
  bool GetCutData(Context*, const void** pp, uint64_t* pn, uint32_t, uint32_t uCut) override {
    const std::vector<uint8_t>& c = (*pCuts)[uCut & 1];
    if (c.empty()) return false;
    *pp = c.data();
    *pn = c.size();
    return true;
  }
  const std::vector<std::vector<uint8_t>>* pCuts = nullptr;
};

void TouchName(const char* p) {
  if (p != nullptr) fuzzinput::TouchBytes(p, std::strlen(p));
}

class Object : public ic::IObject {
 public:
  void BindInstance(Context* c, uint32_t s, uint32_t cut, uint16_t id, uint16_t, const void* p, uint32_t n) override {
    fuzzinput::TouchBytes(p, n);
    TouchName(c->GetInstanceName(s, cut, id));
    TouchName(c->GetInstanceKindName(s, cut, id));
    TouchName(c->GetObjectName(s, cut, id));
  }
  void BindParameter(Context* c, uint32_t s, uint32_t cut, uint16_t id, const void* p, uint32_t n) override {
    fuzzinput::TouchBytes(p, n);
    TouchName(c->GetParameterName(s, cut, id));
  }
  bool CanChangeMode(Context*, int32_t) override { return true; }
  bool ChangeMode(Context*, int32_t) override { return true; }
  bool OnInit(Context*) override { return true; }
  bool OnLocate(Context*, uint32_t, uint32_t) override { return true; }
  bool OnSpeed(Context*, float f) override {
    if (!std::isfinite(f)) std::abort();
    return true;
  }
  void OnRecord(Context*, uint32_t, uint32_t, uint32_t, float fFrame, uint16_t, const void* p, uint32_t n) override {
    if (!std::isfinite(fFrame)) std::abort();
    fuzzinput::TouchBytes(p, n);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const auto items = fuzzinput::Split(pData, nSize, 3);
  const std::vector<std::vector<uint8_t>> cuts = {items[1], items[2]};
  CountingAllocator alloc;
  ic::Sequencer::SetAllocator(&alloc);
  {
    AnyConfig config;
    Resource resource;
    resource.pCuts = &cuts;
    Object object;
    ic::Sequencer seq(&config, &resource, &object);
    // The scene in a buffer of its own exact size.
    std::vector<uint8_t> scene(items[0]);
    if (seq.LoadScene(scene.data(), scene.size())) {
      for (int i = 0; i < 120; ++i) {
        if (i == 40) seq.SeekFrame(static_cast<float>(seq.GetEndFrame()) * 0.5f);
        if (i == 80) seq.SetSpeed(2.0f);
        seq.Update();
        if (!std::isfinite(seq.GetFramePosition()) || !std::isfinite(seq.GetSubFrame())) std::abort();
        for (uint32_t t = 0; t < 4; ++t) fuzzinput::g_uSink = fuzzinput::g_uSink + seq.GetCutID(t);
      }
      seq.Unload();
    }
  }
  ic::Sequencer::SetAllocator(nullptr);
  if (alloc.live != 0) std::abort();
  return 0;
}
