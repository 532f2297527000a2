// A cinema shipped in a resource group: its package with the scene, and segment 1's header
// package in the segment's own group.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "file/resource/Resource.h"

namespace cinematest {

// One track; segment s holds the cuts of ids[s - 1], named "c<id>".
inline std::vector<uint8_t> TrackScene(const std::vector<std::vector<uint32_t>>& ids) {
  cinefile::Scene s;
  s.ID = 7;
  s.SegmentCount = static_cast<uint32_t>(ids.size());
  cinefile::SceneTrack t{1, "track1", {}};
  for (const auto& list : ids) {
    t.Segments.emplace_back();
    for (uint32_t id : list) t.Segments.back().push_back({id, "c" + std::to_string(id)});
  }
  s.Tracks.push_back(t);
  return cinefile::WriteScene(s);
}

// A package load that ends, loaded or failed, once the frame counter it watches reaches its
// frame: a package on its way for as many frames as a test wants.
class InFlightLoader : public ORV::COrv7ResourceLoader {
public:
  InFlightLoader(int32_t nEndFrame, bool bLoads, const int32_t* pnFrame)
      : m_nEndFrame(nEndFrame), m_bLoads(bLoads), m_pnFrame(pnFrame) {}
  int32_t Step() override {
    if (*m_pnFrame < m_nEndFrame) return ORV::kLoadBusy;
    if (!m_bLoads) return ORV::kLoadFailed;
    GetTarget()->SetLoaded(true);
    return ORV::kLoadDone;
  }
  int32_t Cancel() override { return 1; }

private:
  int32_t m_nEndFrame;
  bool m_bLoads;
  const int32_t* m_pnFrame;
};

// Adds cinema name's package to pGroup: the scene, then the name's bytes.
inline void ShipCinema(ORV::COrv7ResourceManager* pGroup, const std::string& name, const std::vector<uint8_t>& scene) {
  maptest::AddPackageTo(pGroup, ORV::MakeDplResourceKey(CinemaId(name)),
                        maptest::Package({maptest::Data(scene), maptest::Data({name.begin(), name.end()})}));
}

// Adds segment 1's header package (an empty part list, then a content list of the items) to the
// segment's group below pGroup; false when that group cannot be made.
inline bool ShipSegmentOneHeader(ORV::COrv7ResourceManager* pGroup, const std::string& name,
                                 std::vector<ORV::DplBuildItem> contents) {
  const std::string header = "DPL_CINEMA_" + name + "_S01H";
  const ORV::ResourceKey uGroup = pGroup->MakeGroup((header + "m").c_str());
  auto* pHeader = static_cast<ORV::COrv7ResourceManager*>(pGroup->FindResource(uGroup, true));
  if (!pHeader) return false;
  maptest::AddPackageTo(pHeader, ORV::MakeDplResourceKey(CalcCrc32(header.c_str())),
                        maptest::Package({maptest::Data({}), maptest::Package(std::move(contents))}));
  return true;
}

}  // namespace cinematest
