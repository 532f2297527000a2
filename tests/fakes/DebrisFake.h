// A recording debris manager: installed as the instance, it logs every break-up request of the
// crash hand-off as one line with its arguments.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "physics/manager/DebrisManager.h"

namespace fakes {

// Takes the debris manager's place while it lives and turns break-up requests into text lines in
// log, in call order, so a test can compare whole sequences. Object and actor pointers are left
// out of the lines and a part filter is reduced to one letter, while bRootBreakable sets the
// answer to the root query.
class RecordingDebrisManager : public COrv7DebrisManager {
public:
  RecordingDebrisManager() { SetInstance(this); }
  ~RecordingDebrisManager() override { SetInstance(nullptr); }

  void BreakRandomPart(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, float fChance, int32_t nFlag,
                       PartFilter pFilter) override {
    // With fChance 0.5, nFlag 1 and FilterB the line reads "random 0.5 1 B"; the unnamed float is
    // not logged.
    Add("random %g %d %c", fChance, nFlag, Name(pFilter));
  }
  void BreakParts(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, int32_t a, int32_t b, float fValue,
                  PartFilter pFilter) override {
    Add("multi %d %d %g %c", a, b, fValue, Name(pFilter));
  }
  void BreakNamedPart(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, int32_t nNode, int32_t, int32_t nState) override {
    Add("named %d %d", nNode, nState);
  }
  bool IsRootBreakable(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float) override {
    Add("%s", "root?");
    return bRootBreakable;
  }
  void SettleWreck(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, float, float) override { Add("%s", "settle"); }
  void StepBodies(float fDelta) override { Add("step %g", fDelta); }
  bool SpawnBody(ORV::COrv7ObjBase*, const zylib::Vector4& p, float fSize, float fStrength, float fSpin,
                 int32_t /*nKind*/) override {
    Add("body %g %g %g %g %g %g", p.x, p.y, p.z, fSize, fStrength, fSpin);
    return true;
  }
  // Row 3 gives 13, so a value of 13 in a later "multi" line can be traced to its row; the query
  // itself leaves no line.
  float GetBreakupValue(int32_t nRow) const override { return 10.0f + static_cast<float>(nRow); }

  std::vector<std::string> log;
  bool bRootBreakable = true;

private:
  // A filter other than the three known ones gives '?'.
  static char Name(PartFilter p) {
    return p == FilterA ? 'A' : p == FilterB ? 'B' : p == FilterC ? 'C' : '?';
  }
  template <typename... T>
  void Add(const char* pszFormat, T... args) {
    char sz[96];
    // Lines are cut at 95 characters plus the terminator; the arguments must match the format, as
    // with printf.
    std::snprintf(sz, sizeof(sz), pszFormat, args...);
    log.emplace_back(sz);
  }
};

}  // namespace fakes
