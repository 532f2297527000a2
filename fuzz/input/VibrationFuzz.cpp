// Reads arbitrary bytes as a vibration pattern blob of that exact size, then plays every
// loaded pattern through all its frames, so that every key and entry the reader kept is used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/object/Vibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<uint8_t> in(pData, pData + nSize);
  ORV::COrv7VibrationManager v;
  if (!v.LoadPatterns(in.data(), in.size())) return 0;
  const ORV::SVibrationTable& t = *v.m_pTable;
  int64_t sum = 0;
  for (const ORV::SVibrationCurveSet& g : t.curveSets) {
    sum += g.nLength;
    for (const ORV::SVibrationKey& k : g.keysA) sum += int64_t{k.nFrame} + k.nValue;
    for (const ORV::SVibrationKey& k : g.keysB) sum += int64_t{k.nFrame} + k.nValue;
  }
  for (int32_t n = 0; n < ORV::SVibrationTable::kPatternCount; ++n) {
    for (const ORV::SVibrationEntry& e : t.patterns[n].entries)
      if (e.nCurveSet < 0 || static_cast<size_t>(e.nCurveSet) >= t.curveSets.size()) std::abort();
    sum += static_cast<int64_t>(v.GetAttenuation(static_cast<uint32_t>(n), 500.0f) * 100.0f);
    if (t.patterns[n].entries.empty()) continue;
    v.StopAll();
    v.PlayPattern(static_cast<uint32_t>(n), 1.0f);
    for (int i = 0; i < 16; ++i) v.Update(1.0f / 60.0f);
  }
  static volatile int64_t s_sink;
  s_sink = sum;
  return 0;
}
