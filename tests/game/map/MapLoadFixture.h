// The map's load over packages built in memory: a mission record, the common and map packages,
// and the fixture that holds them in the mission resource group.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "MapTestPackages.h"
#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapSet.h"
#include "render/RenderPass.h"

namespace maploadtest {

using maptest::Data;
using maptest::Package;
using maptest::Slot;

constexpr uint32_t kCommonId = 0x75000001u;
constexpr uint32_t kMapId = 0x4D415031u;
constexpr uint32_t kPartsId = 0x4D415032u;
constexpr int32_t kMission = 5;

inline std::vector<std::pair<uint32_t, uint8_t>> g_created;
inline int g_nGroupReleases = 0;

inline void RecordCreate(void* pPack, uint32_t, void*, uint32_t, uint32_t uFirstId) {
  g_created.emplace_back(uFirstId, *static_cast<uint8_t*>(pPack));
}
inline void RecordRelease(uint32_t) { ++g_nGroupReleases; }

// One mission record: id, map package and parts package DPL ids.
inline std::vector<uint8_t> MissionBlob(int32_t nId, uint32_t uMap, uint32_t uParts) {
  using ORV::COrv7MissionInformation;
  const size_t r = COrv7MissionInformation::kHeaderSize;
  const size_t nTable = r + COrv7MissionInformation::kRecordSize;
  std::vector<uint8_t> b(nTable + 16 + 56, 0);
  auto put = [&](size_t at, uint32_t v) { ORV::RelWriteU32(&b[at], v); };
  put(8, 1);
  put(r + 0x20, static_cast<uint32_t>(nId));
  put(r + 0x30, uMap);
  put(r + 0x78, uParts);
  put(r + 0x38, static_cast<uint32_t>(nTable));
  put(r + 0x54, static_cast<uint32_t>(nTable + 16));
  return b;
}

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> v(words.size() * 4);
  size_t at = 0;
  for (uint32_t w : words) {
    std::memcpy(&v[at], &w, 4);
    at += 4;
  }
  return v;
}

// "edlc" data: cell 0 holds three entries of effect 7, cell 1 one of effect 3.
inline std::vector<uint8_t> EdlcData() {
  std::vector<uint8_t> v(32 + 16 * 256 + 4 * 32, 0);
  std::memcpy(v.data(), "edlc0000", 8);
  const uint32_t uFirst = 32 + 16 * 256;
  const uint32_t cells[2][2] = {{3, uFirst}, {1, uFirst + 96}};
  std::memcpy(&v[32], cells[0], 8);
  std::memcpy(&v[48], cells[1], 8);
  for (uint32_t n = 0; n < 4; ++n) {
    const uint32_t uNumber = n < 3 ? 7 : 3;
    std::memcpy(&v[uFirst + 32 * n + 24], &uNumber, 4);
  }
  return v;
}

// An empty map-area grid: c = 8, every block's list at offset 1056 with 0 entries.
inline std::vector<uint8_t> EmptyGrid() {
  std::vector<uint8_t> v(32 + 1024 + 4, 0);
  const uint32_t c = 8, uAt = 1056;
  std::memcpy(&v[8], &c, 4);
  for (uint32_t b = 0; b < 256; ++b) std::memcpy(&v[32 + 4 * b], &uAt, 4);
  return v;
}

inline ORV::DplBuildItem CommonPackage() {
  std::vector<ORV::DplBuildItem> items;
  items.push_back(Data({0}));
  for (uint8_t n = 1; n <= 9; ++n) items.push_back(Slot(n));
  return Package(items);
}

// The map package: main package (placement list, no mask, empty grid), an empty sky record,
// an environment record, texture slot 4 of its own and an empty slot 5.
inline ORV::DplBuildItem MapPackage() {
  std::vector<ORV::DplBuildItem> main(19, Data({}));
  main[0] = Data(EdlcData());
  main[18] = Data(EmptyGrid());
  std::vector<ORV::DplBuildItem> top;
  top.push_back(Package(main));
  top.push_back(Data({}));
  top.push_back(Data(std::vector<uint8_t>(COrv7Map::kEnvironmentSize, 0)));
  top.push_back(Data({0}));
  top.push_back(Slot(0x44));
  top.push_back(Package());
  return Package(top);
}

class MapLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7RenderPass::Create();
    COrv7MapSet::Create();
    g_created.clear();
    g_nGroupReleases = 0;
    const SMapTextureOps ops{&RecordCreate, &RecordRelease};
    SetMapTextureOps(&ops);
    maptest::ClearAll();
    maptest::MissionGroup();
    maptest::RegisterListNumber(75, kCommonId);
    maptest::AddPackage(CommonKey(), CommonPackage());
    blob = MissionBlob(kMission, kMapId, kPartsId);
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(blob.data(), blob.size()), 0);
    COrv7Map::Create();
    ASSERT_TRUE(COrv7Map::Exists());
  }
  void TearDown() override {
    COrv7Map::Destroy();
    SetMapTextureOps(nullptr);
    COrv7Map::SetPackageWaitLimit(30000);
    maptest::ClearAll();
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7RenderPass::Destroy();
  }
  static ORV::ResourceKey CommonKey() { return ORV::MakeDplListResourceKey(75); }
  static int32_t RefCount(ORV::ResourceKey uKey) {
    ORV::COrv7Resource* r = maptest::MissionGroup()->FindResource(uKey, true);
    return r ? r->GetRefCount() : -1;
  }
  std::vector<uint8_t> blob;
};

}  // namespace maploadtest
