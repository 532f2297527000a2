/*
 * Reads and clears targets through COrv7MapOffsetTables on owner blocks built in memory: a header
 * with a count, a width and three table offsets, then 8-byte entries whose first word is a
 * target's offset from the block's start. Targets are added before Attach, because growing the
 * block can move its bytes. Later edits overwrite header words, entries or records in place, so
 * the attached reader sees them without a new Attach.
 */
#include <gtest/gtest.h>

#include "game/map/MapOffsetTables.h"
#include "MapPartFixtures.h"

using maptest::OwnerBuilder;

namespace {
// The 0xAB filler is nonzero, so a clear that strayed from the word at +12 would show up in a byte
// comparison.
std::vector<uint8_t> Record(uint32_t uWord12) {
  std::vector<uint8_t> r(16, 0xAB);
  maptest::Put32(r, 12, uWord12);
  return r;
}
uint32_t Word12(const std::vector<uint8_t>& b, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at + 12], 4);
  return v;
}
}  // namespace

TEST(MapOffsetTables, ReadersTable) {
  OwnerBuilder o(2, 3, 6, 2, 2);
  const uint32_t a = o.AddTarget(Record(1)), c = o.AddTarget(Record(2));
  o.SetEntry(0, 1 + 1 * 3, a);  // column 1, row 1
  o.SetEntry(0, 2, c);
  o.SetEntry(1, 1, c);
  o.SetEntry(2, 1, a);
  std::vector<uint8_t>& b = o.Bytes();
  COrv7MapOffsetTables t;
  ASSERT_TRUE(t.Attach(b.data(), b.size()));
  EXPECT_EQ(t.GetTable2DAddress(), b.data() + o.TableAt(0));
  EXPECT_EQ(t.GetTableAddress(), b.data() + o.TableAt(1));
  EXPECT_EQ(t.GetTableUncheckedAddress(), b.data() + o.TableAt(2));

  struct Case {
    const char* name;
    uint8_t* got;
    uint8_t* want;
  };
  // A 2D entry sits at column + row * width, so (1, 1) with width 3 is entry 4. Column 3 of row 0
  // would compute entry 3, which exists as the start of row 1; the width check, not the block's
  // end, must refuse it.
  const Case kCases[] = {
      {"2D entry", t.GetTableEntry2D(1, 1), b.data() + a},
      {"2D entry of row 0", t.GetTableEntry2D(2, 0), b.data() + c},
      {"2D entry of 0", t.GetTableEntry2D(0, 0), nullptr},
      {"2D column past the width", t.GetTableEntry2D(3, 0), nullptr},
      {"2D row past the block", t.GetTableEntry2D(0, 5000), nullptr},
      {"entry", t.GetTableEntry(1), b.data() + c},
      {"entry of 0", t.GetTableEntry(0), nullptr},
      {"entry past the block", t.GetTableEntry(100000), nullptr},
      {"unchecked entry", t.GetTableEntryUnchecked(1), b.data() + a},
      {"unchecked entry of 0 is the owner", t.GetTableEntryUnchecked(0), b.data()},
      {"unchecked entry past the block", t.GetTableEntryUnchecked(100000), nullptr},
  };
  for (const Case& k : kCases) EXPECT_EQ(k.got, k.want) << k.name;
}

TEST(MapOffsetTables, TargetsAndTablesOutsideTheBlockReadAsNone) {
  OwnerBuilder o(1, 1, 1, 1, 1);
  std::vector<uint8_t>& b = o.Bytes();
  const uint32_t size = static_cast<uint32_t>(b.size());
  o.SetEntry(0, 0, size);         // one past the end
  o.SetEntry(1, 0, 0xFFFFFFF0u);  // negative
  o.SetEntry(2, 0, size + 64);
  COrv7MapOffsetTables t;
  ASSERT_TRUE(t.Attach(b.data(), b.size()));
  EXPECT_EQ(t.GetTableEntry2D(0, 0), nullptr);
  EXPECT_EQ(t.GetTableEntry(0), nullptr);
  EXPECT_EQ(t.GetTableEntryUnchecked(0), nullptr);
  maptest::Put32(b, 8, size - 4);  // second table's only entry would cross the end
  EXPECT_EQ(t.GetTableEntry(0), nullptr);
  // As a signed offset this is negative, so the table itself has no address.
  maptest::Put32(b, 4, 0x80000000u);
  EXPECT_EQ(t.GetTable2DAddress(), nullptr);
  EXPECT_FALSE(t.Attach(b.data(), COrv7MapOffsetTables::kHeaderSize - 1));
  EXPECT_EQ(t.GetTableEntry(0), nullptr);
}

TEST(MapOffsetTables, ClearTableTargetsWritesOnlyInsideTheBlock) {
  OwnerBuilder o(4, 1, 0, 4, 0);
  const uint32_t r0 = o.AddTarget(Record(0xA1B2C3D4u)), r1 = o.AddTarget(Record(0x11223344u));
  std::vector<uint8_t>& b = o.Bytes();
  o.SetEntry(1, 0, r0);
  o.SetEntry(1, 1, 0);                                    // none
  o.SetEntry(1, 2, r1);
  o.SetEntry(1, 3, static_cast<uint32_t>(b.size()) - 8);  // record would cross the end
  const std::vector<uint8_t> before = b;
  COrv7MapOffsetTables t;
  ASSERT_TRUE(t.Attach(b.data(), b.size()));
  EXPECT_EQ(t.ClearTableTargets(), 2u);
  EXPECT_EQ(Word12(b, r0), 0u);
  EXPECT_EQ(Word12(b, r1), 0u);
  size_t changed = 0;
  // Neither record word contains a zero byte, so clearing both changes exactly 4 + 4 bytes.
  for (size_t i = 0; i < b.size(); ++i) changed += b[i] != before[i];
  EXPECT_EQ(changed, 8u);  // the two words, nothing else

  // A record count whose entries pass the block's end clears nothing.
  maptest::Put16(b, 0, 5000);
  // The word is set again to show that nothing is cleared part way: entry 0 still names r0 inside
  // the block, but 5000 entries need 40000 bytes, so the whole table is refused first.
  maptest::Put32(b, r0 + 12, 9);
  EXPECT_EQ(t.ClearTableTargets(), 0u);
  EXPECT_EQ(Word12(b, r0), 9u);
}
