// Input: a scene file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/cinematics/SceneReader.h"

namespace ic = QX::FW::IngameCinematics;

namespace {
volatile uint8_t g_uSink;

void Touch(const char* p) {
  if (!p) return;
  const size_t n = std::strlen(p);
  for (size_t i = 0; i < n; ++i) g_uSink = g_uSink ^ static_cast<uint8_t>(p[i]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  ic::SceneReader r;
  if (r.Read(pData, nSize)) {
    // Checked before the loops below, which take their bounds from the reader.
    if (r.TrackMax > ic::kMaxSceneTracks || r.SegmentMax > ic::kMaxSceneSegments) std::abort();
    Touch(r.SceneName);
    Touch(r.PrimaryTrackName);
    // All three loops use <= to ask for one index past the end as well: with 2 tracks t runs 0, 1,
    // 2. The getters must answer the extra index without reading outside the data; a null name is
    // fine, as Touch skips it.
    for (uint32_t t = 0; t <= r.GetTrackCount(); ++t) {
      Touch(r.GetTrackName(t));
      for (uint32_t s = 0; s <= r.GetSegmentCount(); ++s)
        for (uint32_t k = 0; k <= r.GetCutCount(t, s); ++k) {
          g_uSink = g_uSink ^ static_cast<uint8_t>(r.GetCutID(t, s, k));
          Touch(r.GetCutName(t, s, k));
        }
    }
  }
  ic::ScenePreRead pre;
  if (ic::PreReadScene(pData, nSize, true, &pre)) {
    if (pre.Cuts.size() > ic::kMaxSceneCuts) std::abort();
    for (const ic::ScenePreReadCut& c : pre.Cuts) {
      // A pre-read entry with cut id 0 counts as a failure, so the pre-read has to leave such cuts
      // out.
      if (c.CutID == 0) std::abort();
      Touch(c.CutName);
    }
  }
  return 0;
}
