/*
 * Checks the table that cuts a registered block of bytes into 144-byte camera records and copies
 * them out by index. The table is static state shared by the tests, so the fixture empties it
 * after each one; the check that starts with no table relies on that.
 */
#include "game/camera/PlayerCameraParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records whose field of view (offset 104) is 1 + the record index, behind one byte so that no
// record is aligned.
std::vector<unsigned char> MakeItem(size_t uSize) {
  // The 0xAB filling marks the fields that are not written, so a test can see that they were
  // copied too.
  std::vector<unsigned char> bytes(uSize + 1, 0xAB);
  // Only whole records get a value: with 287 bytes the second would need 288 and is left out.
  for (size_t n = 0; (n + 1) * 144 <= uSize; ++n) {
    const float f = 1.0f + static_cast<float>(n);
    std::memcpy(bytes.data() + 1 + n * 144 + 104, &f, sizeof(f));
  }
  return bytes;
}

class PlayerCameraTableTest : public ::testing::Test {
protected:
  void TearDown() override { PlayerCameraTable::Register(nullptr, 0); }
};

}  // namespace

TEST_F(PlayerCameraTableTest, CountsWholeRecordsOnly) {
  const struct {
    size_t uSize;
    int32_t nCount;
  } cases[] = {{0, 0}, {143, 0}, {144, 1}, {145, 1}, {287, 1}, {288, 2}, {432, 3}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> item = MakeItem(c.uSize);
    PlayerCameraTable::Register(item.data() + 1, c.uSize);
    EXPECT_EQ(PlayerCameraTable::GetCount(), c.nCount) << c.uSize;
  }
  // A null item counts as empty even with a size that would hold two records.
  PlayerCameraTable::Register(nullptr, 288);
  EXPECT_EQ(PlayerCameraTable::GetCount(), 0);
}

TEST_F(PlayerCameraTableTest, RecordsAreCopiedOutAndOutsideIndicesUseTheFirst) {
  PlayerCameraParameters out;
  EXPECT_FALSE(PlayerCameraTable::CopyRecord(0, &out)) << "no table";
  EXPECT_FLOAT_EQ(out.fFieldOfView, 0.8028514f) << "nothing written";
  EXPECT_FLOAT_EQ(out.avOffset[3].z, -15.0f);
  EXPECT_FLOAT_EQ(out.fLookRate, 6.5f);

  std::vector<unsigned char> item = MakeItem(3 * 144 + 100);
  PlayerCameraTable::Register(item.data() + 1, 3 * 144 + 100);
  item.assign(item.size(), 0);  // the table does not read the item again
  const struct {
    int32_t nIndex;
    float fFov;
  } cases[] = {{0, 1.0f}, {1, 2.0f}, {2, 3.0f}, {3, 1.0f}, {1000, 1.0f}, {-1, 1.0f}};
  // Index 3 falls in the 100 bytes left over, which make no record, so it reads the first one like
  // 1000 and -1 do.
  for (const auto& c : cases) {
    ASSERT_TRUE(PlayerCameraTable::CopyRecord(c.nIndex, &out));
    EXPECT_EQ(out.fFieldOfView, c.fFov) << c.nIndex;
    EXPECT_EQ(out.bLinearPitchDown, 0xAB);
  }
  EXPECT_FALSE(PlayerCameraTable::CopyRecord(0, nullptr));
}
