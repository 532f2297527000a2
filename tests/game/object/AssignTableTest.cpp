/*
 * Checks lookups in an assign file that is built in memory and then attached and resolved before
 * it is queried. Aircraft entries are found by id in groups of eleven, weapon entries by type and
 * slot, grid entries by row and column. A lookup that finds nothing returns -1.
 */
#include "file/dpl/AssignTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "file/dpl/AssignTestImage.h"
#include "game/arms/Arms.h"
#include "game/object/ObjAircraft.h"

using namespace ORV;
using namespace assigntest;

namespace {

// A weapon of a given type, as the assign tables read it.
class TypedWeapon : public COrv7Arms {
public:
  explicit TypedWeapon(uint32_t uType) : COrv7Arms(uType) {}
  bool IsFinished() const override { return false; }
  void OnHit(COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

TEST_F(AssignTableTest, AircraftGroupsOfElevenMatchTheKey) {
  std::vector<Entry> entries;
  for (uint32_t g = 0; g < 2; ++g)
    for (uint32_t s = 0; s < 11; ++s) entries.push_back(Hashed(1000 + 11 * g + s, 1, g == 0 ? 0x10001 : 0x20001));
  std::vector<uint8_t> img = Image(true, {22}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(0, img.data(), img.size()));
  COrv7ObjAircraft second(0x20001);
  // No lookup yields -5, so the checks show that both outputs are written, on a miss too.
  int32_t nSub = -5, nIndex = -5;
  // The second group starts at entry 11, so slot 4 is entry 15, stored as 1015.
  EXPECT_EQ(f.FindForAircraft(4, &second, &nSub, &nIndex), 10000 + 1015);
  EXPECT_EQ(nSub, 1);
  EXPECT_EQ(nIndex, 10000 + 1015);
  COrv7ObjAircraft unknown(0x30001);
  EXPECT_EQ(f.FindForAircraft(4, &unknown, &nSub, &nIndex), -1);
  EXPECT_EQ(nSub, 0);
  EXPECT_EQ(nIndex, -1);
  EXPECT_EQ(f.FindForAircraft(11, &second, nullptr, nullptr), -1);
  EXPECT_EQ(f.FindForAircraft(-1, &second, nullptr, nullptr), -1);
  EXPECT_EQ(f.FindForAircraft(0, nullptr, nullptr, nullptr), -1);
}

TEST_F(AssignTableTest, WeaponSlotsAndGridAreRangeChecked) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < 22; ++i) entries.push_back(Hashed(i + 1));
  std::vector<uint8_t> img = Image(false, {0, 22}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(2, img.data(), img.size()));
  TypedWeapon type1(1), type2(2);
  // Type 1 starts at entry 11, so slot 3 is entry 14, stored as 15. Type 2 would start at entry
  // 22, past the last one.
  EXPECT_EQ(f.GetForWeapon(3, &type1, nullptr, nullptr), 11 + 3 + 1 + 200);
  EXPECT_EQ(f.GetForWeapon(0, &type2, nullptr, nullptr), -1);
  EXPECT_EQ(f.GetGridResolved(1, 0), 201);
  // Rows count from 1 and hold eight columns: (3, 5) is entry 2 x 8 + 5 = 21.
  EXPECT_EQ(f.GetGridResolved(3, 5), 16 + 5 + 1 + 200);
  EXPECT_EQ(f.GetGridResolved(3, 6), -1);  // entry 22 is past the array
  EXPECT_EQ(f.GetGridResolved(0, 0), -1);
  EXPECT_EQ(f.GetGridResolved(1, 8), -1);
}

}  // namespace
