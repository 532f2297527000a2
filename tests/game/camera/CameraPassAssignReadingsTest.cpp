// What the director's world reads of the global assign table's camera-pass list: whether a pass
// has an entry and the lead-out time before its end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "file/dpl/AssignTable.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraParameter.h"

namespace {

using ORV::COrv7GlobalAssignTable;

// The two values of an entry that the readings depend on: the first decides whether the pass has
// an entry, the third is its lead-out time in seconds.
struct PassEntry {
  float fValue1, fValue3;
};

// Assign file 1 with section 7 only, one entry per pass number; wide (28-byte) or narrow entries.
std::vector<uint8_t> PassList(bool bWide, const std::vector<PassEntry>& passes) {
  const size_t uStride = bWide ? 28 : 12;
  // Entries begin at byte 72. The start indexes in the header stay 0, which suits a file whose
  // only filled section begins at entry 0.
  std::vector<uint8_t> v(72 + uStride * passes.size(), 0);
  // The signature tells the reader which entry size to use, so it must agree with uStride.
  std::memcpy(v.data(), bWide ? "BSN 13" : "BSN 12", 6);
  const uint32_t n = static_cast<uint32_t>(passes.size());
  // The section counts begin at byte 8, so the count of section 7 lies at byte 36.
  std::memcpy(v.data() + 8 + 4 * 7, &n, 4);
  for (size_t i = 0; i < passes.size(); ++i) {
    uint8_t* e = v.data() + 72 + uStride * i;
    const int16_t nNone = -1;
    std::memcpy(e + (bWide ? 10 : 6), &nNone, 2);
    std::memcpy(e + (bWide ? 16 : 8), &passes[i].fValue1, 4);
    // A narrow entry ends at byte 12, right after its first value, and has no room for a third
    // one; writing it there would overwrite the entries that follow.
    if (bWide) std::memcpy(e + 24, &passes[i].fValue3, 4);
  }
  return v;
}

class PassAssignReadingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7GlobalAssignTable::Create();
    // A parameter record whose lead-out default (offset 900) is 4 s.
    std::vector<uint8_t> record(COrv7CameraParameter::kRecordSize, 0);
    // The built-in default is 0, so reading 4 proves that the loaded record was used.
    const float fDefault = 4.0f;
    std::memcpy(record.data() + 900, &fDefault, 4);
    COrv7CameraParameter::Create()->Load(record.data(), record.size());
  }
  void TearDown() override {
    COrv7CameraParameter::Destroy();
    COrv7GlobalAssignTable::Destroy();
  }
  ORV::CameraDirectorWorld world;
};

TEST_F(PassAssignReadingsTest, AnEntryIsANonNegativeValueAndItsThirdValueIsTheLeadOut) {
  const float fDefault = 4.0f;
  ASSERT_FLOAT_EQ(COrv7CameraParameter::GetInstance()->GetFloat(900), fDefault);
  // Pass 2 shows that 0 counts as an entry and that a negative third value gives the default. Pass
  // 3 shows that the two readings are independent: it has no entry but still a lead-out of 1.5.
  // Passes 4 and -1 lie outside the list.
  std::vector<uint8_t> image = PassList(true, {{-1.0f, -1.0f}, {2.0f, 0.75f}, {0.0f, -1.0f}, {-1.0f, 1.5f}});
  ASSERT_TRUE(COrv7GlobalAssignTable::GetInstance()->SetFile(1, image.data(), image.size()));
  const struct {
    int32_t nPass;
    bool bEntry;
    float fLeadOut;
  } cases[] = {{0, false, fDefault}, {1, true, 0.75f}, {2, true, fDefault},
               {3, false, 1.5f},     {4, false, fDefault}, {-1, false, fDefault}};
  for (const auto& c : cases) {
    EXPECT_EQ(world.HasPassAssignEntry(c.nPass), c.bEntry) << c.nPass;
    EXPECT_FLOAT_EQ(world.GetPassLeadOut(c.nPass), c.fLeadOut) << c.nPass;
  }
}

TEST_F(PassAssignReadingsTest, NarrowEntriesHoldNoLeadOutAndNoTableHoldsNothing) {
  const float fDefault = 4.0f;
  // Pass 1 starts at byte 84 of a 96-byte image, so a third value looked up at 84 + 24 = 108 would
  // lie beyond the end.
  std::vector<uint8_t> image = PassList(false, {{-1.0f, 0.0f}, {3.0f, 0.0f}});
  ASSERT_TRUE(COrv7GlobalAssignTable::GetInstance()->SetFile(1, image.data(), image.size()));
  EXPECT_TRUE(world.HasPassAssignEntry(1));
  EXPECT_FLOAT_EQ(world.GetPassLeadOut(1), fDefault);
  COrv7GlobalAssignTable::Destroy();
  EXPECT_FALSE(world.HasPassAssignEntry(1));
  EXPECT_FLOAT_EQ(world.GetPassLeadOut(1), fDefault);
}

}  // namespace
