/*
 * Checks by table that the order-flag filter keeps the low twenty bits except bit 5, so all ones
 * come out as 0x000FFFDF.
 */
#include "game/unit/OrderFlags.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderFlags, FilterKeepsTheOrderBits) {
  struct Case {
    uint32_t uIn, uOut;
  } const cases[] = {
      {0xFFFFFFFFu, 0x000FFFDFu}, {0x00000020u, 0u}, {0x00080001u, 0x00080001u},
      {0x0000001Fu, 0x1Fu},       {0x00100000u, 0u}, {0x000FFFC0u, 0x000FFFC0u},
  };
  for (const Case& c : cases) EXPECT_EQ(ORV::FilterOrderFlags(c.uIn), c.uOut) << std::hex << c.uIn;
}

}  // namespace
