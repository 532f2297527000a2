// The movie text manager: keys, the reveal cache, out-animations, prompts and the respawn text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "online/RespawnControl.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/UiTestTextSetup.h"
#include "ui/VexilTextManager.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct GlyphDraw {
  uint32_t uColour;
  float x, y;
  const float* pConstants;
};

class VexilTextManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7UIMemory::Initialize();
    setup = std::make_unique<uitest::TextSetup>();
    ASSERT_TRUE(setup->Ok());
    texts = std::make_unique<COrv7VexilTextManager>();
    texts->SetSources(&setup->list, &setup->fonts, &setup->styles);
    texts->SetLanguage("US");
    QxMatrixGet(&saved);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    QxMatrixSet(&m);
  }
  void TearDown() override {
    QxMatrixSet(&saved);
    COrv7RespawnControl::SetCurrent(nullptr);
    texts.reset();
    setup.reset();
    COrv7UIMemory::Release();
  }
  // The glyph quads drawn since the last call.
  std::vector<GlyphDraw> Glyphs() {
    std::vector<GlyphDraw> out;
    for (const auto& b : context.GetBatches()) {
      if (b.uVertexSize != 16 || b.uVertexCount != 6) continue;
      const uint8_t* v = context.GetVertices(b);
      GlyphDraw g{};
      std::memcpy(&g.x, v, 4);
      std::memcpy(&g.y, v + 4, 4);
      std::memcpy(&g.uColour, v + 8, 4);
      g.pConstants = b.afConstants;
      out.push_back(g);
    }
    drawn.assign(context.GetBatches().begin(), context.GetBatches().end());
    context.Clear();
    return out;
  }
  int32_t Draw(const char* pszKey, const void* pMovie = nullptr, int32_t nLow = -1, int32_t nHigh = -1,
               uint32_t uColour = 0) {
    return texts->DrawMovieText(pszKey, pMovie, nLow, nHigh, &context, kIdentity, 0x11, uColour);
  }
  size_t Count(const char* pszKey, const void* pMovie = nullptr) {
    Draw(pszKey, pMovie);
    return Glyphs().size();
  }

  std::unique_ptr<uitest::TextSetup> setup;
  std::unique_ptr<COrv7VexilTextManager> texts;
  COrv7UIDrawContext context;
  std::vector<COrv7UIDrawContext::Batch> drawn;
  D3DXMATRIX saved;
};

TEST_F(VexilTextManagerTest, KeysResolveToLabelsLiteralsAndNumbers) {
  struct Case {
    const char* pszKey;
    int32_t nKind;
    const char16_t* pszText;  // null: no text
    const char* pszStyle;
    int32_t nNumber;  // -1: no "#U" number
  } kCases[] = {
      {"Hello@SmallFont", COrv7VexilTextManager::kLiteral, u"Hello", "SmallFont", -1},
      {"a@b@SmallFont", COrv7VexilTextManager::kLiteral, u"a@b", "SmallFont", -1},
      {"@Lead", COrv7VexilTextManager::kLabel, nullptr, nullptr, -1},  // '@' first: a label
      {"TITLE", COrv7VexilTextManager::kLabel, u"Title", "TITLE", -1},
      {"#U0042TITLE", COrv7VexilTextManager::kLabel, u"Title", "TITLE", 42},
      {"#U9999Hi@SmallFont", COrv7VexilTextManager::kLiteral, u"Hi", "SmallFont", 9999},
      {"#UabcdX", COrv7VexilTextManager::kLabel, u"Odd", "#UabcdX", -1},  // not digits: a label
      {"#U12", COrv7VexilTextManager::kLabel, nullptr, nullptr, -1},
      {"NOPE", COrv7VexilTextManager::kLabel, nullptr, nullptr, -1},
      {"AB\xC3(C@SmallFont", COrv7VexilTextManager::kLiteral, u"AB", "SmallFont", -1},  // invalid UTF-8
      {"\xE2\x82\xAC\xC3\xA9@SmallFont", COrv7VexilTextManager::kLiteral, u"\u20AC\u00E9", "SmallFont", -1},
      {"##Other", COrv7VexilTextManager::kLabel, nullptr, nullptr, -1},
  };
  for (const Case& c : kCases) {
    const COrv7VexilTextManager::SResolved r = texts->ResolveText(c.pszKey);
    EXPECT_EQ(r.nKind, c.nKind) << c.pszKey;
    if (c.pszText) {
      ASSERT_NE(r.pszText, nullptr) << c.pszKey;
      EXPECT_EQ(std::u16string(r.pszText), std::u16string(c.pszText)) << c.pszKey;
      EXPECT_STREQ(r.pszStyle, c.pszStyle) << c.pszKey;
    } else {
      EXPECT_EQ(r.pszText, nullptr) << c.pszKey;
    }
    EXPECT_EQ(r.bNumbered ? r.nNumber : -1, c.nNumber) << c.pszKey;
  }
}

TEST_F(VexilTextManagerTest, OverLongKeysAreCutAt4096) {
  // The '@' lies past the cut: what is left is a label no table has.
  std::string key(5000, 'A');
  key += "@SmallFont";
  EXPECT_EQ(texts->ResolveText(key.c_str()).nKind, COrv7VexilTextManager::kLabel);
  EXPECT_EQ(Draw(key.c_str()), 0);
  // Within the cap the literal is decoded whole.
  std::string shorter(4000, 'A');
  shorter += "@SmallFont";
  const COrv7VexilTextManager::SResolved r = texts->ResolveText(shorter.c_str());
  EXPECT_EQ(r.nKind, COrv7VexilTextManager::kLiteral);
  EXPECT_EQ(std::u16string(r.pszText).size(), 4000u);
}

TEST_F(VexilTextManagerTest, HelloInTheStyleSmallFont) {
  EXPECT_EQ(Draw("Hello@SmallFont"), 1);
  const std::vector<GlyphDraw> g = Glyphs();
  ASSERT_EQ(g.size(), 5u);
  for (const GlyphDraw& d : g) EXPECT_EQ(d.uColour, 0xFF00FF00u);
  EXPECT_LT(g[0].x, g[4].x);
  // A given colour overrides the style's; a missing style or label draws nothing.
  Draw("Hello@SmallFont", nullptr, -1, -1, 0xFF123456u);
  EXPECT_EQ(Glyphs()[0].uColour, 0xFF123456u);
  EXPECT_EQ(Draw("Hello@NoSuchStyle"), 0);
  EXPECT_EQ(Draw("NOPE"), 0);
  EXPECT_TRUE(Glyphs().empty());
  // Texts without a reveal effect are not cached.
  EXPECT_EQ(texts->GetCachedCount(), 0);
}

TEST_F(VexilTextManagerTest, ListStylesDrawAsTheGamerTagStyle) {
  Draw("SearchResultListItemLeft");
  const std::vector<GlyphDraw> g = Glyphs();
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[0].uColour, 0xFF333333u);
}

TEST_F(VexilTextManagerTest, RespawnTextIsRecolouredAndTimedWhileTheWaitRuns) {
  COrv7RespawnControl control;
  COrv7RespawnControl::SetCurrent(&control);
  control.StartCountdown(-1);  // 10 s without an aircraft class
  control.Update(6.5f);
  Draw("C06100_000");
  std::vector<GlyphDraw> g = Glyphs();
  ASSERT_EQ(g.size(), 4u + 5u);  // "Wait", then " 3.50"
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g[i].uColour, 0xFF516956u);
  EXPECT_EQ(g[4].pConstants[12], 750.0f);
  EXPECT_EQ(g[4].pConstants[13], 320.0f);
  EXPECT_EQ(g[0].pConstants[12], 0.0f);
  control.Update(3.5f);
  Draw("C06100_000");
  g = Glyphs();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[0].uColour, 0xFF101010u);
  // Outside online play there is no respawn control.
  COrv7RespawnControl::SetCurrent(nullptr);
  EXPECT_EQ(Count("C06100_000"), 4u);
}

TEST_F(VexilTextManagerTest, RevealTextsAreCachedAndFreedAfterOneUndrawnFrame) {
  const int kMovie = 0;
  // Drawn every frame the text shows glyph by glyph: 20 a second at 60 Hz.
  std::vector<size_t> shown;
  for (int f = 0; f < 16; ++f) {
    shown.push_back(Count("REVEAL", &kMovie));
    texts->Update(1.0f / 60.0f);
  }
  EXPECT_EQ(shown.front(), 0u);
  EXPECT_EQ(shown[6], 3u);  // 0.1 s: orders 0 to 2
  EXPECT_EQ(shown.back(), 5u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(texts->GetCachedCount(), 1);
  // Same key pair and movie: one text and one clock; a "#U" number or another movie: their own.
  Draw("REVEAL", &kMovie);
  Draw("#U0001REVEAL", &kMovie);
  Draw("#U0002REVEAL", &kMovie);
  Draw("#U0002REVEAL", &kMovie, 7, 8);  // the number wins over the pair
  Draw("REVEAL", nullptr);
  EXPECT_EQ(texts->GetCachedCount(), 4);
  texts->Update(1.0f / 60.0f);
  EXPECT_EQ(texts->GetCachedCount(), 4);
  Draw("REVEAL", &kMovie);
  texts->Update(1.0f / 60.0f);  // only the drawn one stays
  EXPECT_EQ(texts->GetCachedCount(), 1);
  texts->Update(1.0f / 60.0f);
  EXPECT_EQ(texts->GetCachedCount(), 0);
}

TEST_F(VexilTextManagerTest, PlayTextOutAnswersOneUntilTheTextHasGone) {
  const int kMovie = 0;
  for (int f = 0; f < 30; ++f) {
    Count("REVEAL", &kMovie);
    texts->Update(1.0f / 60.0f);
  }
  ASSERT_EQ(Count("REVEAL", &kMovie), 5u);
  EXPECT_EQ(texts->PlayTextOut("TITLE", &kMovie), 0);  // no reveal effect
  EXPECT_EQ(texts->PlayTextOut("NOPE", &kMovie), 0);
  // 5 glyphs at 20 a second: a quarter of a second out, glyph by glyph.
  std::vector<size_t> shown;
  std::vector<int32_t> answers;
  for (int f = 0; f < 20; ++f) {
    answers.push_back(texts->PlayTextOut("REVEAL", &kMovie));
    shown.push_back(Count("REVEAL", &kMovie));
    texts->Update(1.0f / 60.0f);
  }
  EXPECT_EQ(texts->GetCachedCount(), 1);  // the drawn text is the one playing out
  EXPECT_EQ(answers.front(), 1);
  EXPECT_EQ(answers.back(), 0);
  EXPECT_TRUE(std::is_sorted(answers.rbegin(), answers.rend()));
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
  EXPECT_EQ(shown.front(), 5u);
  EXPECT_EQ(shown.back(), 0u);
  const auto firstZero = std::find(answers.begin(), answers.end(), 0) - answers.begin();
  EXPECT_EQ(shown[size_t(firstZero)], 0u);  // 0 once nothing is left
  EXPECT_GE(firstZero, 14);
  EXPECT_LE(firstZero, 17);
}

TEST_F(VexilTextManagerTest, RandomRevealRunsOutInANewOrder) {
  for (int f = 0; f < 60; ++f) {
    Count("RANDOM");
    texts->Update(1.0f / 60.0f);
  }
  EXPECT_EQ(Count("RANDOM"), 4u);
  // Kind 2 at speed 10: a second out.
  int32_t nFrames = 0;
  while (texts->PlayTextOut("RANDOM", nullptr) == 1 && nFrames < 200) {
    Count("RANDOM");
    texts->Update(1.0f / 60.0f);
    ++nFrames;
  }
  EXPECT_GE(nFrames, 59);
  EXPECT_LE(nFrames, 62);
  EXPECT_EQ(Count("RANDOM"), 0u);
}

TEST_F(VexilTextManagerTest, PromptsAreUniquePerMessageOrder) {
  const uint32_t uOk = CalcCrc32N("OK", 64), uBack = CalcCrc32N("BACK", 64);
  texts->RegisterButtonMessage(5, 83, uBack);
  texts->RegisterButtonMessage(3, 87, uOk);
  texts->RegisterButtonMessage(5, 84, uBack);  // same order: replaces
  texts->RegisterButtonMessage(4, 1, 12345);   // no text: passed over in the line
  ASSERT_EQ(texts->GetPromptCount(), 3);
  EXPECT_EQ(texts->GetPrompt(0).nOrder, 3);
  EXPECT_EQ(texts->GetPrompt(1).nOrder, 4);
  EXPECT_EQ(texts->GetPrompt(2).nKeyCode, 84);
  const COrv7VexilTextManager::SResolved r = texts->ResolveText("##ButtonMessage");
  EXPECT_EQ(std::u16string(r.pszText), u"Ok  Back");
  EXPECT_STREQ(r.pszStyle, "MenuButton");
  EXPECT_STREQ(texts->ResolveText("##ButtonMessageSmall").pszStyle, "MenuButtonSmall");
  Draw("##ButtonMessage");
  const std::vector<GlyphDraw> g = Glyphs();
  ASSERT_EQ(g.size(), 8u);  // "Ok", two spaces, "Back"
  EXPECT_EQ(g[0].uColour, 0xFF111111u);
  // A line that needs two lines in the one-line style takes the small one.
  texts->RegisterButtonMessage(6, 2, CalcCrc32N("LONG", 64));
  EXPECT_STREQ(texts->ResolveText("##ButtonMessage").pszStyle, "MenuButtonSmall");
  // At most 32 orders.
  texts->ClearButtonMessages();
  for (int32_t i = 0; i < 40; ++i) texts->RegisterButtonMessage(40 - i, i, uOk);
  EXPECT_EQ(texts->GetPromptCount(), COrv7VexilTextManager::kMaxPrompts);
  EXPECT_EQ(texts->GetPrompt(0).nOrder, 9);
}

TEST_F(VexilTextManagerTest, MeasureLabelGivesTheLayoutsFirstSixValues) {
  int32_t a[6];
  texts->MeasureLabel("TITLE", a);
  EXPECT_EQ(a[2], 50);  // 5 glyphs of 10 pixels
  EXPECT_EQ(a[3], 16);
  EXPECT_EQ(a[4], 1);
  EXPECT_EQ(a[5], 5);
  texts->MeasureLabel("NOPE", a);
  EXPECT_EQ(a[5], 0);
}

TEST_F(VexilTextManagerTest, AFullCacheStillDraws) {
  char sz[32];
  for (int32_t i = 0; i < COrv7VexilTextManager::kCacheSize + 5; ++i) {
    std::snprintf(sz, sizeof(sz), "#U%04dREVEAL", i % 10000);
    Draw(sz, nullptr, i, 0);
  }
  EXPECT_EQ(texts->GetCachedCount(), COrv7VexilTextManager::kCacheSize);
  Glyphs();
  texts->Update(0.5f);
  texts->Update(0.5f);
  EXPECT_EQ(texts->GetCachedCount(), 0);
}

}  // namespace
