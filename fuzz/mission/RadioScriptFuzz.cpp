// Radio script sets and talker tables from the mission pack (items 21 to 25): the input is cut
// into a set blob and a talker table; a set that loads has every line evaluated and checked for
// exclusions, every record of its tables read to its checked size and its states reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzInput.h"
#include "game/mission/radio/RadioScript.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
constexpr size_t kMinRecord[9] = {0, 4, 4, 8, 48, 24, 12, 12, 4};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, 2);
  COrv7RadioTalkerTable talkers;
  const bool bTalkers = talkers.Bind(items[1].data(), items[1].size());
  Check(bTalkers == (items[1].size() >= 4));
  for (uint32_t uRow = 0; uRow <= talkers.RowCount(); ++uRow) {
    for (uint32_t uColumn = 0; uColumn < 17; ++uColumn) {
      SRadioTalkerEntry e;
      for (uint32_t uVariant = 0; uVariant < 3; ++uVariant)
        if (talkers.Find(uRow, uColumn, uVariant == 2 ? 0 : 0x12345678u, uVariant, e))
          fuzzinput::g_uSink = fuzzinput::g_uSink + e.nameCallCue;
    }
  }

  COrv7RadioScriptSet set(1);
  if (!set.Load(items[0].data(), items[0].size())) {
    Check(!set.IsLoaded() && set.LineCount() == 0);
    return 0;
  }
  for (uint32_t i = 0; i < set.LineCount(); ++i) {
    const SRadioLine* pLine = set.Line(i);
    SRadioLineState* pState = set.State(i);
    Check(pLine != nullptr && pState != nullptr && pState->setNumber == 1);
    Check(!pLine->conditions.empty() && pLine->conditions.size() == pLine->conditionCount);
    COrv7RadioCondition eval(nullptr, nullptr, &set);
    const bool bVerdict = eval.Evaluate(*pLine, *pState, bTalkers ? &talkers : nullptr);
    Check(eval.Result() == (bVerdict ? 1 : 0));
    COrv7RadioCondition excl(nullptr, nullptr, &set);
    excl.CheckExclusions(*pLine, *pState, bTalkers ? &talkers : nullptr);
    pState->phase = static_cast<uint8_t>(i);
  }
  for (int32_t t = 1; t < COrv7RadioScriptSet::kTables; ++t) {
    for (uint32_t i = 0; i < set.TableCount(t); ++i) {
      const uint8_t* p = set.Record(t, i);
      Check(p != nullptr && set.RecordSpan(p) >= kMinRecord[t]);
      fuzzinput::TouchBytes(p, kMinRecord[t]);
    }
    Check(set.Record(t, set.TableCount(t)) == nullptr);
  }
  for (uint32_t g = 0; g < set.Header().groupCount; ++g)
    for (uint16_t m : set.GroupMembers(g)) Check(set.Line(m) != nullptr);
  set.ResetStates(2);
  set.Release();
  return 0;
}
