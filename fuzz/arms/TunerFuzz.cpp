// Tuning records of any size into both tuners: the input cut into a player-side and an NPC
// record, each handed over in a buffer of exactly its size; every tuned value and parameter
// area is read back.
#include <cstring>
#include <memory>
#include <vector>

#include "common/FuzzInput.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsTuner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, 2);
  ORV::ResetArmsParamAreas();
  ORV::ResetArmsTunedValues();
  for (size_t i = 0; i < 2; ++i) {
    const size_t n = items[i].size();
    std::unique_ptr<uint8_t[]> buf(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(buf.get(), items[i].data(), n);
    const void* p = n ? buf.get() : nullptr;
    const uint32_t u = static_cast<uint32_t>(n);
    if (i == 0) ORV::COrv7ArmsNewTuner::GetInstance().Apply(p, u);
    else COrv7ArmsNpcTuner::GetInstance().Load(p, u);
  }
  fuzzinput::TouchBytes(&ORV::GetArmsTunedValues(), sizeof(ORV::SArmsTunedValues));
  for (int32_t t = 0; t < 76; ++t) {
    if (const ORV::SArmsParamArea* a = ORV::GetArmsParamArea(t)) fuzzinput::TouchBytes(a->auWords, sizeof a->auWords);
  }
  return 0;
}
