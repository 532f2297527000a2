// A director world for the view tests: records what the views tell the mission and hands out
// pass records by number.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPassTestData.h"

namespace viewtest {

class ViewWorld : public ORV::CameraDirectorWorld {
public:
  int32_t GetAircraftCategory() override { return nCategory; }
  bool IsOnline() override { return false; }
  int32_t CrtRand() override { return 0; }
  void CameraEventStartForPass(int32_t nPass, int32_t, int32_t) override { starts.push_back(nPass); }
  void CameraEventFinish(int32_t a, int32_t b, int32_t c) override { ends.push_back({a, b, c}); }
  void ImpactCameraStart(ORV::COrv7ObjBase*, int32_t, bool) override { ++nImpactStarts; }
  void ImpactCameraEnd() override { ++nImpactEnds; }
  const CameraPassRecord* FindPass(int32_t nPass) override {
    auto it = passes.find(nPass);
    return it == passes.end() ? nullptr : it->second;
  }
  float GetPassLeadOut(int32_t) override { return fLeadOut; }

  int32_t nCategory = 0;
  float fLeadOut = 0.0f;
  int32_t nImpactStarts = 0, nImpactEnds = 0;
  std::vector<int32_t> starts;
  std::vector<std::array<int32_t, 3>> ends;
  std::map<int32_t, const CameraPassRecord*> passes;
};

// A bound pass record of n keys (0.5 s apart unless given).
struct Pass {
  explicit Pass(int32_t nKeys, int32_t nKind = 0, float fInterval = 0.5f) {
    passdata::Options o;
    o.nKind = nKind;
    o.fInterval = fInterval;
    bytes = passdata::MakeRecord(nKeys, o);
    record.Bind(bytes.data(), bytes.size());
    record.Fixup();
  }
  std::vector<uint8_t> bytes;
  CameraPassRecord record;
};

}  // namespace viewtest
