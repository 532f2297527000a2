// A mission flag list without rules, built in memory the way the mission data tree hands it out:
// each flag a name hash and a group byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "file/param/MissionData.h"

struct MissionFlagListFake {
  std::deque<std::vector<uint8_t>> defs;
  std::vector<ORV::MissionFlagView> views;
  uint8_t auCount[2] = {};
  ORV::MissionFlagListView list{};

  MissionFlagListFake& Add(uint32_t uNameHash, uint8_t uGroup = 0) {
    std::vector<uint8_t> d(8, 0);
    std::memcpy(d.data(), &uNameHash, 4);
    d[6] = uGroup;
    defs.push_back(std::move(d));
    return *this;
  }
  const ORV::MissionFlagListView* Build() {
    views.assign(defs.size(), ORV::MissionFlagView{});
    for (size_t i = 0; i < defs.size(); ++i) views[i].pValue = defs[i].data();
    const uint16_t n = static_cast<uint16_t>(defs.size());
    std::memcpy(auCount, &n, 2);
    list.pValue = auCount;
    list.pFlags = views.data();
    return &list;
  }
};
