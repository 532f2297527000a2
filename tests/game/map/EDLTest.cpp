// The effect placement list's two formats and its passes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EDLTestData.h"
#include "game/map/EDL.h"

using edltest::Collect;
using edltest::Edlc;
using edltest::Entry;
using edltest::Seen;

TEST(EDL, CellWidthsOnlyWithVersionOne) {
  ORV::CEDL list;
  std::vector<uint8_t> a = Edlc("0100", {}, 4096, 2048);
  EXPECT_EQ(list.SetData(a.data(), static_cast<uint32_t>(a.size())), 0);
  EXPECT_EQ(list.m_fCellWidthX, 4096.0f);
  EXPECT_EQ(list.m_fCellWidthZ, 2048.0f);
  std::vector<uint8_t> b = Edlc("0000", {}, 4096, 2048);
  EXPECT_EQ(list.SetData(b.data(), static_cast<uint32_t>(b.size())), 0);
  EXPECT_EQ(list.m_fCellWidthX, 8192.0f);
  EXPECT_EQ(list.m_fCellWidthZ, 8192.0f);
  float x, z;
  list.GetCellCentre(17, &x, &z);
  EXPECT_EQ(x, (1 - 8 + 0.5f) * 8192.0f);
  EXPECT_EQ(z, (1 - 8 + 0.5f) * 8192.0f);
  std::vector<uint8_t> old(16 * 256, 0);
  EXPECT_NE(list.SetData(old.data(), static_cast<uint32_t>(old.size())), 0);
  EXPECT_EQ(list.m_pEdlc, nullptr);
  EXPECT_EQ(list.m_pOld, old.data());
  list.Clear();
  EXPECT_EQ(list.m_pOld, nullptr);
}


