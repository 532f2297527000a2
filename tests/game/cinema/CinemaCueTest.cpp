// The cue lookup of the scene table: per cut, the list position of the first entry with a key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cinefile/CinemaWriter.h"
#include "game/cinema/CinemaManager.h"

namespace {

// Two tracks; per segment the cut ids of each.
std::vector<uint8_t> TwoTrackScene(const std::vector<std::vector<uint32_t>>& a, const std::vector<std::vector<uint32_t>>& b) {
  cinefile::Scene s;
  s.ID = 7;
  s.SegmentCount = static_cast<uint32_t>(a.size());
  for (const auto* lists : {&a, &b}) {
    cinefile::SceneTrack t{static_cast<uint32_t>(s.Tracks.size() + 1), "track" + std::to_string(s.Tracks.size()), {}};
    for (const auto& list : *lists) {
      t.Segments.emplace_back();
      for (uint32_t id : list) t.Segments.back().push_back({id, "c" + std::to_string(id)});
    }
    s.Tracks.push_back(t);
  }
  return cinefile::WriteScene(s);
}

TEST(CinemaCueLookup, FirstEntryOfTheCutGivesItsPositionInItsOwnList) {
  auto info = std::make_unique<CCinemaQFICInfo>();
  const std::vector<uint8_t> scene = TwoTrackScene({{11, 12, 11}, {21}, {}}, {{13, 14}, {}, {}});
  ASSERT_TRUE(info->RegisterScene(scene.data(), scene.size(), false));
  struct Case {
    int32_t nCut, nKey, nWant;
  };
  for (const Case& c : {Case{0, 11, 0},    // two entries carry 11: the lower index wins
                        Case{0, 12, 1},
                        Case{0, 14, 1},    // second list: its place in that list
                        Case{0, 21, -1},   // only in another cut
                        Case{1, 21, 0},
                        Case{2, 11, -1},   // a cut without entries
                        Case{6, 11, -1},   // outside the six cuts
                        Case{-1, 11, -1}})
    EXPECT_EQ(info->FindCueIndex(c.nCut, c.nKey), c.nWant) << c.nCut << " " << c.nKey;
}

}  // namespace
