#include <gtest/gtest.h>

#include <vector>

#include "game/input/ControllerManager.h"
#include "save/SettingParamList.h"
#include "ui/Text.h"
#include "ui/UIManager.h"
#include "ui/text/Font.h"
#include "ui/text/LineBreak.h"

namespace {

// The break results of a run of characters of the classes (-1: a character without a glyph).
std::vector<int32_t> Breaks(const std::vector<int32_t>& classes) {
  std::vector<FontGlyph> glyphs(classes.size());
  std::vector<GlyphRef> refs(classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    glyphs[i].nBreakClass = classes[i];
    if (classes[i] >= 0) refs[i].pGlyph = &glyphs[i];
  }
  int32_t nState = COrv7TextLineBreak::kStartClass;
  std::vector<int32_t> out;
  for (size_t i = 0; i < classes.size(); ++i)
    out.push_back(COrv7TextLineBreak::Test(&nState, i ? &refs[i - 1] : nullptr, &refs[i]));
  return out;
}

TEST(TextLineBreak, PairTableAndTheClassesOutsideIt) {
  struct Case {
    int32_t nBefore, nAfter, nAction;
  };
  const Case cases[] = {{0, 12, 4}, {0, 20, 3}, {1, 0, 0},   {12, 12, 1}, {12, 20, 2}, {13, 13, 0},
                        {19, 19, 4}, {19, 5, 0}, {18, 18, 4}, {22, 12, 1}, {29, 24, 1}, {12, 28, 0},
                        {23, 12, 0}, {12, 26, 0}, {21, 0, 1}};
  for (const Case& k : cases)
    EXPECT_EQ(COrv7TextLineBreak::PairAction(k.nBefore, k.nAfter), k.nAction) << k.nBefore << " " << k.nAfter;
}

TEST(TextLineBreak, SpacesLineEndsAndCombiningMarks) {
  struct Case {
    const char* pszWhat;
    std::vector<int32_t> classes, breaks;
  };
  const Case cases[] = {
      {"letter space letter", {12, 28, 12}, {0, 0, 1}},
      {"letters without a space", {12, 12, 12}, {0, 0, 0}},
      {"ideographs", {13, 13}, {0, 1}},
      {"line feed first", {26, 12}, {0, 2}},
      {"carriage return and line feed", {12, 25, 26, 12}, {0, 0, 2, 1}},
      {"lone carriage return", {12, 25, 12}, {0, 0, 1}},
      {"hard break", {12, 23, 12}, {0, 0, 2}},
      {"next line", {12, 27, 12}, {0, 0, 2}},
      {"combining mark after a letter", {12, 20, 12}, {0, 0, 0}},
      {"combining mark after a space", {12, 28, 20}, {0, 0, 1}},
      {"open punctuation holds", {0, 12}, {0, 0}},
      {"no glyph is class 29 and ends the pair chain", {12, -1, 28, 12}, {0, 0, 0, 1}},
      {"space first", {28, 12}, {0, 1}},
  };
  for (const Case& k : cases) EXPECT_EQ(Breaks(k.classes), k.breaks) << k.pszWhat;
}

class CharaConvTest : public ::testing::Test {
protected:
  void SetUp() override {
    nDevice = CControllerManagerX360::GetInstance().m_nActiveDeviceClass;
    CControllerManagerX360::GetInstance().m_nActiveDeviceClass = CControllerManagerX360::kClassPad;
    GetCurrentSettingParamList().CopyTo(saved);
    GetCurrentSettingParamList().Clear();
    nLayout = COrv7UIManager::GetInstance().m_nConfirmButtonLayout;
  }
  void TearDown() override {
    CControllerManagerX360::GetInstance().m_nActiveDeviceClass = nDevice;
    saved.CopyTo(GetCurrentSettingParamList());
    COrv7UIManager::GetInstance().m_nConfirmButtonLayout = nLayout;
  }
  int32_t nDevice = 0, nLayout = 1;
  COrv7SettingParamList saved;
  COrv7TextCharaConv conv;
};

TEST_F(CharaConvTest, CodesIconsAndColours) {
  struct Case {
    uint32_t uCode;
    int32_t nCount;
    char16_t cOut;
    uint32_t uColour;  // what the colour becomes (starting at 7)
  };
  const Case cases[] = {
      {1, 1, u'&', 7},           {2, 1, u'=', 7},           {'x', 1, u'x', 7},
      {0xF510, 0, 0, 0xFE4B4B00u}, {0xF511, 0, 0, 0x00FF0000u}, {0xF512, 0, 0, 0x0000FF00u},
      {0xF500, 0, 0, 0},         {0xF415, 1, 0xE104, 7},    {0xF40B, 1, 0xE102, 7},
      {0xF220, 1, 0xE103, 7},    {0xE131, 1, 0xE131, 7},    {0xF100, 1, 0xE100, 7},
      {0xF101, 1, 0xE101, 7},
  };
  for (const Case& k : cases) {
    char16_t out[16] = {};
    uint32_t uColour = 7;
    EXPECT_EQ(conv.ConvertChar(k.uCode, out, 16, &uColour, nullptr), k.nCount) << std::hex << k.uCode;
    if (k.nCount) EXPECT_EQ(out[0], k.cOut) << std::hex << k.uCode;
    EXPECT_EQ(uColour, k.uColour) << std::hex << k.uCode;
  }
  char16_t out[4] = {};
  EXPECT_EQ(conv.ConvertChar('x', nullptr, 4), 0);
  EXPECT_EQ(conv.ConvertChar('x', out, 0), 0);
  EXPECT_EQ(conv.ConvertChar(0xF510, out, 4), 0);  // no colour to set: nothing happens
}

TEST_F(CharaConvTest, SettingAndConfirmSwapPickTheDefaults) {
  char16_t out[4] = {};
  GetCurrentSettingParamList().SetValue(120, 0);
  conv.ConvertChar(0xF415, out, 4);
  EXPECT_EQ(out[0], 0xE106);
  COrv7UIManager::GetInstance().m_nConfirmButtonLayout = 0;
  conv.ConvertChar(0xF100, out, 4);
  EXPECT_EQ(out[0], 0xE101);
  conv.ConvertChar(0xF101, out, 4);
  EXPECT_EQ(out[0], 0xE100);
  // An icon text (a pad pair of three characters) is cut to the capacity.
  EXPECT_EQ(conv.ConvertChar(0xF419, out, 4), 3);
  EXPECT_EQ(conv.ConvertChar(0xF419, out, 2), 2);
}

}  // namespace
