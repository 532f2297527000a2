// The shared relative-offset helper as the parameter trees use it.
#include "core/RelOffset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RelOffset, TargetsStayInsideTheBlock) {
  std::vector<uint8_t> buf(64, 0);
  const ORV::RelBlock b{buf.data(), buf.size()};
  EXPECT_EQ(ORV::RelTarget(b, buf.data() + 16, 16, 32), buf.data() + 32);
  EXPECT_EQ(ORV::RelTarget(b, buf.data() + 16, -16, 64), buf.data());
  EXPECT_EQ(ORV::RelTarget(b, buf.data() + 16, 16, 33), nullptr);   // needs bytes past the end
  EXPECT_EQ(ORV::RelTarget(b, buf.data() + 16, -17, 1), nullptr);   // before the block
  EXPECT_EQ(ORV::RelTarget(b, buf.data() + 16, INT32_MAX, 0), nullptr);
  ORV::RelWriteU32(buf.data() + 8, static_cast<uint32_t>(-8));
  EXPECT_EQ(ORV::RelResolveSelf(b, buf.data() + 8, 4), buf.data());
  ORV::RelWriteU32(buf.data() + 8, 0);
  EXPECT_EQ(ORV::RelResolveSelf(b, buf.data() + 8, 4), nullptr);  // 0 is none
  EXPECT_EQ(ORV::RelResolveSelf(b, buf.data() + 62, 0), nullptr); // the word itself must fit
}

TEST(RelOffset, RelocationIsUndoneExactly) {
  struct Case {
    uint32_t uWord;  // block-relative offset with flag bits
    uint32_t uMask;
    size_t nAt;      // where the word lies
    bool bOk;
  };
  const Case cases[] = {
      {40, 0, 8, true},                       // forward
      {4, 0, 48, true},                       // backward: a negative self-relative offset
      {0x80000000u | 4, 0x80000000u, 48, true},   // flag bit kept, 31-bit offset field
      {0x80000000u | 60, 0x80000000u, 0, true},
      {0x00000003u | 32, 0x3u, 40, true},         // low flag bits
      {100, 0, 8, false},                     // target outside the block
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(64, 0);
    const ORV::RelBlock b{buf.data(), buf.size()};
    ORV::RelWriteU32(buf.data() + c.nAt, c.uWord);
    EXPECT_EQ(ORV::RelRelocate(b, buf.data() + c.nAt, c.uMask), c.bOk) << c.uWord;
    if (!c.bOk) {
      EXPECT_EQ(ORV::RelReadU32(buf.data() + c.nAt), c.uWord);
      continue;
    }
    const uint32_t w = ORV::RelReadU32(buf.data() + c.nAt);
    EXPECT_EQ(w & c.uMask, c.uWord & c.uMask);
    ASSERT_TRUE(ORV::RelUnrelocate(b, buf.data() + c.nAt, c.uMask));
    EXPECT_EQ(ORV::RelReadU32(buf.data() + c.nAt), c.uWord);
  }
}

}  // namespace
