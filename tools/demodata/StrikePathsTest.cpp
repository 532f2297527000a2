// The strike's flight paths as the game reads them from missiontable's output: the landing
// approach is the one ASM course whose leg carries the landing mark, its post north of the
// airfield and its end on the runway's line at the runway's height.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPathDataBase.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(StrikePaths, TheLandingApproachIsTheOneCourseWithTheLandingMark) {
  const fs::path dir = fs::temp_directory_path() / ("orv-strike-paths-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cmd = std::string(ORV_MISSIONTABLE) + " --paths " + ORV_STRIKE_PATHS + " " +
                          (dir / "paths.bin").string() + " " + (dir / "keys.bin").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<uint8_t> paths = Bytes(dir / "paths.bin"), keys = Bytes(dir / "keys.bin");
  fs::remove_all(dir);
  COrv7FlightPathDataBase db;
  db.Load(paths.data(), static_cast<uint32_t>(paths.size()), keys.data(), static_cast<uint32_t>(keys.size()));
  ASSERT_EQ(db.GetAsmPathCount(), 2);  // the fighters' course and the landing approach
  const COrv7AsmPath* pMarked = nullptr;
  for (int32_t i = 0; i < db.GetAsmPathCount(); ++i) {
    const COrv7AsmPath* a = db.GetAsmPath(i);
    for (int32_t e = 0; e < a->GetEntryCount(); ++e)
      if (a->GetEntry(e)->uFlags & 0x40u) {
        EXPECT_EQ(pMarked, nullptr) << "a second marked course";
        pMarked = a;
      }
  }
  ASSERT_NE(pMarked, nullptr);
  EXPECT_EQ(std::string(pMarked->GetGroupName()), "landing");
  ASSERT_EQ(pMarked->GetEntryCount(), 1);
  const std::vector<zylib::Vector4>& k = pMarked->GetEntry(0)->keys;
  ASSERT_GE(k.size(), 2u);
  // The post: 8 km north at 600 m; each key lower and further south; the end over the runway
  // (x -25 to 25, z -2500 to -500, height 0) within 5 m of it.
  EXPECT_FLOAT_EQ(k.front().z, 8000.0f);
  EXPECT_FLOAT_EQ(k.front().y, 600.0f);
  for (size_t i = 1; i < k.size(); ++i) {
    EXPECT_LT(k[i].y, k[i - 1].y) << i;
    EXPECT_LT(k[i].z, k[i - 1].z) << i;
  }
  EXPECT_LE(std::abs(k.back().x), 25.0f);
  EXPECT_GE(k.back().z, -2500.0f);
  EXPECT_LE(k.back().z, -500.0f);
  EXPECT_LE(k.back().y, 5.0f);
}

}  // namespace
