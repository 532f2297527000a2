// The colour scheme editor: colours by slot name, the missile list, names, slot and page moves,
// the editing grid and the nearest-colour search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/UIColorCustomize.h"
#include "ui/UISelectList.h"

namespace {

// A row of schemes: a preset (custom number 0) and a custom one; the custom one selected.
SAircraftListItem Schemes(int32_t nSelected) {
  SAircraftListItem item = {};
  item.nVariantCount = 2;
  item.nVariantCursor = nSelected;
  item.nFreeSchemeId = (5 << 16) | 3;
  for (int32_t i = 0; i < 2; ++i) {
    SColorBlock block = {};
    block.nSchemeId = (5 << 16) | 1;
    block.nCustomNumber = i == 0 ? 0 : (5 << 16) | 2;
    std::strcpy(block.szName, i == 0 ? "" : "Mine");
    block.auColour[0] = 0x11223300u;
    block.auColour[2] = 0x44556600u;
    block.auColour[5] = 0x778899FFu;
    block.bMissile = i == 0 ? 1 : 7;
    item.aVariant[i].nAircraftId = block.nSchemeId;
    std::memcpy(item.aVariant[i].abBlock, &block, sizeof(block));
  }
  return item;
}

TEST(UIColorCustomizeTest, ColoursBySlotName) {
  COrv7UIColorCustomizeInfo info;
  info.Load(Schemes(1));
  const uint32_t* m = COrv7UIColorCustomizeInfo::GetMissilePalette();
  ASSERT_EQ(info.m_nMissileCount, 4);  // 0, 1, 2 and the scheme's own 7
  EXPECT_EQ(info.m_nMissilePosition, 3);
  const struct {
    const char* psz;
    uint32_t uWant;
  } kCases[] = {
      {"ac_color1", 0x11223300u}, {"ac_color2", 0x44556600u}, {"ac_color3", 0x778899FFu}, {"ac_color4", 0},
      {"ac_color7", 0},           {"ac_color1x", 0},          {"mssl_color", m[7]},       {"mssl_colorx", 0},
      {"mssl_palette00", 1},      {"mssl_palette5", 0},       {"mssl_palette", 0},        {"mssl_palette02", m[1]},
      {"mssl_palette04", m[7]},   {"mssl_palette05", 1},      {"other", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(info.GetColorByName(c.psz), c.uWant) << c.psz;
  COrv7UIColorCustomizeInfo empty;  // no palette yet
  EXPECT_EQ(empty.GetColorByName("mssl_color"), 0u);
  EXPECT_EQ(empty.GetColorByName(nullptr), 0u);
}

TEST(UIColorCustomizeTest, LoadingAPresetOrNothingNamesItAfterTheNewNumber) {
  COrv7UIColorCustomizeInfo info;
  info.Load(Schemes(0));
  char sz[32];
  info.GetName(sz, sizeof(sz));
  EXPECT_STREQ(sz, "0003");
  EXPECT_EQ(info.m_nPresetCount, 1);
  info.Load(Schemes(5));  // outside the table: an empty scheme
  EXPECT_EQ(info.m_block.nCustomNumber, 0);
  EXPECT_EQ(info.CountUsedSlots(), 0);
  info.GetName(sz, sizeof(sz));
  EXPECT_STREQ(sz, "0003");
}

TEST(UIColorCustomizeTest, AnEnteredNameIsCutAtACharacterAndLeavesTheColours) {
  COrv7UIColorCustomizeInfo info;
  info.Load(Schemes(1));
  std::u16string name;
  for (int32_t i = 0; i < 14; ++i) name += u'\u3042';  // 42 bytes of UTF-8
  info.StoreEnteredName(name.c_str(), static_cast<uint32_t>(name.size()));
  EXPECT_EQ(info.m_nChanged, 1);
  EXPECT_EQ(std::strlen(info.m_block.szName), 18u);  // six whole characters
  EXPECT_EQ(info.m_block.auColour[0], 0x11223300u);
  EXPECT_EQ(info.m_block.auColour[2], 0x44556600u);
  info.StoreEnteredName(u"A&B=C", 5);
  EXPECT_STREQ(info.m_block.szName, "A\x01" "B=C");  // only '&' is escaped
  char16_t units[21];
  info.GetNameUnits(units);
  EXPECT_EQ(std::u16string(units), u"A&B=C");
}

TEST(UIColorCustomizeTest, SlotMovesSkipEmptySlotsAndTheGridWraps) {
  COrv7UIColorCustomizeInfo info;
  info.Load(Schemes(1));
  EXPECT_EQ(info.CountUsedSlots(), 3);
  info.m_nSlot = 5;
  EXPECT_EQ(info.CurrentSlotPosition(), 2);
  info.MoveSlot(3);  // from the last used slot to the first
  EXPECT_EQ(info.m_nSlot, 0);
  EXPECT_EQ(info.m_nMovedRight, 1);
  info.MoveSlot(2);
  EXPECT_EQ(info.m_nSlot, 5);

  info.MoveGridCursor(16);  // not editing: a width of 0 moves nothing
  EXPECT_EQ(info.m_nCursor, 0);
  info.m_nSlot = 0;
  info.StartEdit(0, 72);
  const uint32_t* body = COrv7UIColorCustomizeInfo::GetBodyPalette();
  const int32_t nNearest = info.m_nCursor;
  info.m_block.auColour[0] = body[200];
  info.StartEdit(0, 72);
  EXPECT_EQ(info.m_nCursor, 200);  // an exact match
  info.m_nCursor = 71;
  info.MoveGridCursor(16);  // right at the row's end: back to its first column
  EXPECT_EQ(info.m_nCursor, 0);
  info.MoveGridCursor(2);  // up from the first row: the last row
  EXPECT_EQ(info.m_nCursor, 5184 - 72);
  info.MoveGridCursor(4 | 8);
  EXPECT_EQ(info.m_nCursor, 71);
  info.m_nCursor = nNearest;
  info.CommitCursor();
  EXPECT_EQ(info.m_block.auColour[0], body[nNearest]);
  info.StartEdit(0, -3);  // a width from the movie is range-checked
  EXPECT_EQ(info.m_nGridWidth, 1);
  info.EndEdit();
  info.StartEdit(1, 0);
  EXPECT_EQ(info.m_nGridWidth, 4);
  info.m_nCursor = 1;
  info.CommitCursor();
  EXPECT_EQ(info.m_block.bMissile, 1);
  info.MovePage(3);  // one preset only
  EXPECT_EQ(info.m_nPage, 0);
}

}  // namespace
