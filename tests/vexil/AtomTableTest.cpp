#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vexil/Memory.h"
#include "vexil/TestMovies.h"
#include "vexil/builtin/NameTable.h"

using namespace vexil;

namespace {

class VexilAtomTable : public ::testing::Test {
protected:
  void SetUp() override {
    memory = std::make_unique<MemoryContext>(&backing);
    ASSERT_TRUE(CreateAtomTable(&table, memory.get()));
  }
  void TearDown() override {
    DestroyAtomTable(&table);
    memory.reset();
    EXPECT_TRUE(backing.live.empty());
  }
  const InternedName* Intern(const std::string& s) {
    return InternAtom(HashAtomText(s.data(), s.size()), &table, s.data(), s.size());
  }

  vexil_test::CountingAllocator backing;
  std::unique_ptr<MemoryContext> memory;
  NameTable table;
};

TEST_F(VexilAtomTable, FixedNamesHoldTheFirstIds) {
  EXPECT_EQ(table.Count(), 56u);
  for (uint32_t i = 0; i < 56; ++i) {
    const InternedName* p = table.ById(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Id(), i);
    EXPECT_STREQ(p->Text(), kCommonNameTexts[i]);
  }
  EXPECT_STREQ(table.ById(11)->Text(), "_taget");
  EXPECT_STREQ(table.Common(kName__constructor__)->Text(), "__constructor__");
  EXPECT_EQ(Intern("_x")->Id(), 0u);
  EXPECT_EQ(Intern("_target")->Id(), 56u);
  EXPECT_EQ(InternAtomPair(&table, "on", 2, "Load", 4)->Id(), 34u);
  EXPECT_EQ(InternAtomPair(&table, "", 0, "onLoad", 6)->Id(), 34u);
}

TEST_F(VexilAtomTable, LongTextsAreStoredApart) {
  const std::string s63(63, 'a'), s64(64, 'b');
  const InternedName* p63 = Intern(s63);
  const InternedName* p64 = Intern(s64);
  EXPECT_EQ(p63->nSeparate, 0);
  EXPECT_EQ(p64->nSeparate, 1);
  EXPECT_EQ(Intern(s63), p63);
  EXPECT_EQ(Intern(s64), p64);
  EXPECT_EQ(std::string(p64->Text(), p64->Length()), s64);
  // A pair is stored apart even when short, and found again as one text.
  const InternedName* pair = InternAtomPair(&table, "ab", 2, "cd", 2);
  EXPECT_EQ(pair->nSeparate, 1);
  EXPECT_EQ(Intern("abcd"), pair);
  // Texts with zero bytes inside keep their length.
  const std::string z("a\0b", 3);
  EXPECT_NE(Intern(z), Intern("a"));
  EXPECT_EQ(Intern(z)->Length(), 3u);
}

TEST_F(VexilAtomTable, BucketsGrowAtTheSixtyFourthAtom) {
  EXPECT_EQ(table.BucketCount(), 127u);
  for (int i = 0; i < 7; ++i) Intern("n" + std::to_string(i));
  EXPECT_EQ(table.BucketCount(), 127u);
  const InternedName* p = Intern("n7");
  EXPECT_EQ(table.Count(), 64u);
  EXPECT_EQ(table.BucketCount(), 255u);
  EXPECT_EQ(p->Id(), 63u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Intern("n" + std::to_string(i))->Id(), uint32_t(56 + i));
  EXPECT_EQ(Intern("_x")->Id(), 0u);
  // Ids past the first array capacity, and pages past the first.
  for (int i = 0; i < 500; ++i) Intern("atom number " + std::to_string(i));
  EXPECT_EQ(table.ById(563)->Id(), 563u);
  EXPECT_GT(table.PageCount(), 1u);
}

TEST_F(VexilAtomTable, FindAddsNothing) {
  EXPECT_EQ(FindAtom(HashAtomText("never", 5), &table, "never", 5), nullptr);
  EXPECT_EQ(table.Count(), 56u);
  EXPECT_EQ(FindAtom(HashAtomText("this", 4), &table, "this", 4), table.Common(kNameThis));
  // A request larger than a page is refused.
  EXPECT_EQ(AllocateFromAtomTable(&table, 1025), nullptr);
  EXPECT_NE(AllocateFromAtomTable(&table, 1024), nullptr);
}

TEST_F(VexilAtomTable, FailedAllocationsLeaveTheTableWhole) {
  for (int n = 0; n < 40; ++n) {
    backing.bFail = false;
    const std::string base = "grow" + std::to_string(n) + std::string(size_t(n) * 3, 'x');
    backing.bFail = (n % 3) == 0;
    const InternedName* p = Intern(base);
    backing.bFail = false;
    const InternedName* q = Intern(base);
    ASSERT_NE(q, nullptr);
    if (p) EXPECT_EQ(p, q);
  }
}

}  // namespace
