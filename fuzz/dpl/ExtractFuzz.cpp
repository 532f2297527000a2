// Input: chunk size byte, key byte (0xFF: no key), then a segment stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "file/dpl/DplExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 2) return 0;
  // One extractor serves all inputs, so state left by an earlier input has to be cleared by the
  // Reset below before anything is fed.
  static ORV::COrv7DplExtract* s_pExtract = new ORV::COrv7DplExtract();
  ORV::COrv7DplExtract& ex = *s_pExtract;
  // Ranges from 1 (byte 0) to 24736 (byte 255); never 0, so each fed chunk shortens the input.
  const size_t uChunk = 1 + pData[0] * 97u;
  ex.Reset();
  if (pData[1] != 0xFF) ex.SetKeyIndex(pData[1]);
  const uint8_t* p = pData + 2;
  size_t n = uSize - 2;
  std::vector<uint8_t> buffer;
  for (int guard = 0; guard < 100000; ++guard) {
    // An empty feed polls: while it reports working, the loop comes round without touching the
    // buffer, which the running batch may still use.
    const int32_t r = ex.Feed(nullptr, 0, false);
    while (ORV::SegmentUnit* u = ex.TakeNextUnit()) {
      if (u->header.uPlainSize > ORV::kSegmentUnitSize) std::abort();
      ORV::ReleaseSegmentUnit(u);
    }
    if (r == ORV::COrv7DplExtract::kFeedBusy) break;
    if (r == ORV::COrv7DplExtract::kFeedWorking) continue;
    if (n == 0) break;
    const size_t k = n < uChunk ? n : uChunk;
    buffer.assign(p, p + k);
    p += k;
    n -= k;
    if (ex.Feed(buffer.data(), static_cast<uint32_t>(k), false) == ORV::COrv7DplExtract::kFeedBusy) break;
  }
  // Let any batch still running finish before the buffer goes.
  while (ex.Feed(nullptr, 0, true) == ORV::COrv7DplExtract::kFeedWorking) {
  }
  ex.Reset();
  // Holds only if each unit taken above was released and Reset gave back the rest.
  if (ORV::GetFreeSegmentUnitCount() != ORV::kSegmentUnitCount) std::abort();
  return 0;
}
