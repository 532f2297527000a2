// Recording plug-ins for the sequencer tests: config, resource, object and a counting allocator.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cinefile/CinemaWriter.h"
#include "engine/cinematics/Sequencer.h"

namespace cinetest {

namespace ic = QX::FW::IngameCinematics;

// live counts blocks handed out and not yet given back, so a fixture can demand 0 once its test is
// over. Free lowers it on every call, so each Free has to pair with one successful Alloc.
class CountingAllocator : public ic::Allocator {
 public:
  void* Alloc(size_t n) override {
    // With failAfter = 2, two calls succeed and bring it to 0; from then on each call returns null
    // until a test sets it again. Failed calls leave live and total as they were.
    if (failAfter == 0) return nullptr;
    if (failAfter > 0) --failAfter;
    ++live;
    ++total;
    return std::malloc(n);
  }
  void Free(void* p) override {
    --live;
    std::free(p);
  }
  int live = 0;
  int total = 0;
  int failAfter = -1;  // allocations left before failing; -1 never fails
};

class RecordingConfig : public ic::Sequencer::Config {
 public:
  bool CheckCutFormat(uint8_t a, uint8_t b, uint8_t f) override {
    cutFormats.push_back({a, b, f});
    return true;
  }
  bool CheckSceneFormat(uint8_t a, uint8_t b, uint8_t f) override {
    sceneFormats.push_back({a, b, f});
    return true;
  }
  // Only the key counts: an id stored with false is disabled too.
  bool IsTrackDisabled(uint32_t id) override { return disabled.count(id) != 0; }
  std::vector<std::vector<uint8_t>> cutFormats, sceneFormats;
  std::map<uint32_t, bool> disabled;
};

class RecordingResource : public ic::IResource {
 public:
  bool LoadSegment(Context*, uint32_t s) override {
    loads.push_back(s);
    // A segment that no test listed counts as ready. The count check also keeps ready[s] from
    // inserting a false entry.
    return ready.count(s) ? ready[s] : true;
  }
  void ReleaseSegment(Context*, uint32_t s) override { releases.push_back(s); }
  bool GetCutData(Context*, const void** pp, uint64_t* pn, uint32_t, uint32_t cut) override {
    // The pointer handed out leads into the map's own bytes, so it holds only until that cut's
    // entry is replaced or the recorder dies. A missing cut leaves both outputs untouched.
    auto it = cuts.find(cut);
    if (it == cuts.end()) return false;
    *pp = it->second.data();
    *pn = it->second.size();
    return true;
  }
  std::map<uint32_t, bool> ready;
  std::map<uint32_t, std::vector<uint8_t>> cuts;
  std::vector<uint32_t> loads, releases;
};

struct Delivery {
  uint32_t segment, track, cut;
  float frame;
  uint16_t code;
};

class RecordingObject : public ic::IObject {
 public:
  void BindInstance(Context*, uint32_t, uint32_t cut, uint16_t id, uint16_t kind, const void*, uint32_t) override {
    // Cut 9 with instance 3 is kept as 9003; ids must stay below 1000 to remain distinct.
    binds.push_back(cut * 1000 + id);
  }
  void BindParameter(Context*, uint32_t, uint32_t cut, uint16_t id, const void*, uint32_t) override {
    params.push_back(cut * 1000 + id);
  }
  bool CanChangeMode(Context*, int32_t) override { return true; }
  bool ChangeMode(Context*, int32_t m) override {
    modes.push_back(m);
    return true;
  }
  bool OnInit(Context*) override {
    ++inits;
    return true;
  }
  bool OnLocate(Context*, uint32_t s, uint32_t f) override {
    locates.push_back(s * 1000 + f);
    return true;
  }
  bool OnSpeed(Context*, float s) override {
    speeds.push_back(s);
    return true;
  }
  void OnRecord(Context* c, uint32_t seg, uint32_t track, uint32_t cut, float frame, uint16_t code, const void*,
                uint32_t) override {
    records.push_back({seg, track, cut, frame, code});
    context = c;
  }
  std::vector<uint16_t> Codes() const {
    std::vector<uint16_t> v;
    for (const Delivery& d : records) v.push_back(d.code);
    return v;
  }
  std::vector<uint32_t> binds, params, locates;
  std::vector<int32_t> modes;
  std::vector<float> speeds;
  std::vector<Delivery> records;
  Context* context = nullptr;
  int inits = 0;
};

// A cut of n frames; frame f carries one record of code 0x100 + f % 2.
inline cinefile::Cut MakeCut(uint32_t id, uint32_t frames) {
  cinefile::Cut c;
  c.ID = id;
  c.Name = "cut" + std::to_string(id);
  for (uint32_t f = 1; f <= frames; ++f) {
    c.Frames.push_back(f);
    c.Records.push_back({f, static_cast<uint16_t>(0x100 + f % 2), "obj", {}});
  }
  // One byte holds the length, so frames must not exceed 255: 120 gives {120, 0, 0, 0}, but 256
  // would give 0.
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(frames), 0, 0, 0}});
  return c;
}

}  // namespace cinetest
