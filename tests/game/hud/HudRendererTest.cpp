/*
 * Checks that HUD draw calls are recorded as commands in an arena and later turned into batches,
 * vertices and texts by Execute, which takes one render target at a time. Tests either read the
 * raw commands after a draw call or execute them onto a draw context and read back its vertex
 * bytes. The target slot and layer are taken at recording, while a text id is looked up only at
 * execution. BeginFrame empties the command list for the next frame. The global text list, the
 * save record and the UI manager are shared by the whole process, so tests put them into a known
 * state and clean up after themselves.
 */
#include "ui/HudRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/math/ScreenSize.h"
#include "demodata/UiText.h"
#include "file/resource/LightAllocator.h"
#include "ui/HudTextIds.h"
#include "ui/UIDrawContext.h"
#include "ui/UIManager.h"
#include "ui/VexilTextManager.h"
#include "core/NameHash.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "ui/Text.h"
#include "ui/UIMemory.h"
#include "ui/UiTestTextSetup.h"
#include "HudTestBlocks.h"
#include <vector>

namespace {

using Vec2 = zylib::Vector2;

class HudRendererTest : public ::testing::Test {
protected:
  void SetUp() override {
    zylib::SetScreenSize(1280.0f, 720.0f);
    r = std::make_unique<COrv7HudRenderer>();
    // Makes the arena. Draw calls before this would be dropped without an error, as they are after
    // Finalize.
    r->Initialize();
    // Texts are looked up by id and language, so this has to match the "EN" under which the tests
    // add theirs.
    r->SetLanguage("EN");
    COrv7TextDataList::GetGlobal().Clear();
  }
  void TearDown() override {
    r->Finalize();
    COrv7TextDataList::GetGlobal().Clear();
  }
  // The smallest line that is recorded, for tests that need only a command. Its colour serves as a
  // tag to recognise it by after execution.
  void Line(uint32_t colour) {
    const Vec2 p[2] = {{0, 0}, {10, 10}};
    r->DrawLines(p, 2, colour, 0, {0, 0}, false);
  }
  const Vec2 zero{0, 0};
  std::unique_ptr<COrv7HudRenderer> r;
  COrv7UIDrawContext ctx;
};

TEST_F(HudRendererTest, ArenaIsTwoMebibytesAlignedAndGoesWithFinalize) {
  ASSERT_NE(r->GetArena(), nullptr);
  EXPECT_GE(r->GetArena()->GetSize(), COrv7HudRenderer::kArenaSize);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r->GetArena()->GetBase()) % 16, 0u);
  // TearDown calls Finalize once more, so a second call without an arena has to be harmless.
  r->Finalize();
  EXPECT_EQ(r->GetArena(), nullptr);
  Line(1);  // no arena: nothing recorded
  EXPECT_EQ(r->GetCommandCount(), 0u);
}

// A line needs two points and a polygon three. The first two calls are one short and leave no
// command at all; the next two are exactly at the minimum.
TEST_F(HudRendererTest, TooFewPointsRecordNothing) {
  const Vec2 p[3] = {{0, 0}, {1, 1}, {2, 0}};
  r->DrawLines(p, 1, 0, 0, zero, false);
  r->DrawPolygon(1, p, 2, 0, 0, zero, false);
  EXPECT_EQ(r->GetCommandCount(), 0u);
  r->DrawLines(p, 2, 0, 0, zero, false);
  r->DrawPolygon(1, p, 3, 0, 0, zero, false);
  EXPECT_EQ(r->GetCommandCount(), 2u);
}

TEST_F(HudRendererTest, RecordsCarryOffsetTargetAndLayer) {
  const Vec2 p[2] = {{1, 2}, {3, 4}};
  // Slot and layer are state of the renderer that is copied into each command as it is recorded.
  // The header holds the target id and not the slot: slot 2 becomes target 1.
  r->m_nTargetSlot = 2;
  r->m_nLayer = 0;
  r->DrawLines(p, 2, 0xAABBCCDD, 7, {10, 20}, true);
  const auto* c = reinterpret_cast<const HudLinesCommand*>(r->GetCommand(0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->h.uKind, kHudCmdLines);
  EXPECT_EQ(c->h.uColour, 0xAABBCCDDu);
  EXPECT_EQ(c->h.nTarget, 1);
  EXPECT_EQ(c->h.nLayer, 0);
  EXPECT_EQ(c->uConvert, 1u);
  // The offset is already added in the recorded points: the second point (3, 4) plus (10, 20)
  // gives (13, 24).
  EXPECT_FLOAT_EQ(HudCommandPoints(c)[2], 13.0f);
  EXPECT_FLOAT_EQ(HudCommandPoints(c)[3], 24.0f);
  // Commands follow one another in the arena: 24 + 8 * 2 bytes.
  Line(0);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(r->GetCommand(1)) - reinterpret_cast<const uint8_t*>(c), 40);
}

// Recorded in the order 2, 1, 0 and drawn in the order 0, 1, 2. Each line's colour is its layer
// number, so the colour of batch i has to be i.
TEST_F(HudRendererTest, LayerTwoDrawsAfterLayersZeroAndOne) {
  r->m_nLayer = 2;
  Line(2);
  r->m_nLayer = 1;
  Line(1);
  r->m_nLayer = 0;
  Line(0);
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetBatches().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t colour;
    // The colour follows the two position floats, at byte 8 of the vertex. It is copied out
    // because the vertices are handed over as plain bytes.
    std::memcpy(&colour, ctx.GetVertices(ctx.GetBatches()[i]) + 8, 4);
    EXPECT_EQ(colour, i);
  }
}

TEST_F(HudRendererTest, SlotTwoIsDrawnOnlyForTargetOne) {
  EXPECT_EQ(COrv7HudRenderer::GetTargetId(0), 0);
  EXPECT_EQ(COrv7HudRenderer::GetTargetId(1), 1);
  EXPECT_EQ(COrv7HudRenderer::GetTargetId(2), 1);
  EXPECT_EQ(COrv7HudRenderer::GetTargetId(3), 0);
  r->m_nTargetSlot = 2;
  Line(5);
  r->Execute(&ctx, 0);
  EXPECT_TRUE(ctx.GetBatches().empty());
  // Execute takes a target id, not a slot. The first call for target 0 skipped the command without
  // using it up, so it is still there to be drawn for target 1.
  r->Execute(&ctx, 1);
  EXPECT_EQ(ctx.GetBatches().size(), 1u);
}

// At depth 1.0 a vertex has 16 bytes; at 0.5 it has 20 and the batch gets flag 0x100 as well. Flag
// 0x10 is added to both: 0x2 becomes 0x12 and 0x112.
TEST_F(HudRendererTest, SpriteDepthPicksVertexFormatAndFlags) {
  const int16_t rect[4] = {4, 8, 16, 32};
  r->DrawSprite(rect, {16, 32}, 77, 0xFFFFFFFF, 0, 0, 0x2, {1, 1}, {100, 50}, 1.0f, false, false);
  r->DrawSprite(rect, {16, 32}, 78, 0xFFFFFFFF, 0, 0, 0x2, {1, 1}, {100, 50}, 0.5f, false, false);
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetBatches().size(), 2u);
  const auto& a = ctx.GetBatches()[0];
  const auto& b = ctx.GetBatches()[1];
  EXPECT_EQ(a.uVertexSize, 16u);
  EXPECT_EQ(a.uFlags, 0x12u);
  EXPECT_EQ(a.uTexture, 77u);
  EXPECT_EQ(a.uVertexCount, 6u);
  EXPECT_EQ(b.uVertexSize, 20u);
  EXPECT_EQ(b.uFlags, 0x112u);
  // Top-left corner at -0.5 with texels (u, v); bottom-right at (w, h) - 0.5 with (u + w, v + h).
  float xy[2];
  uint16_t uv[2];
  std::memcpy(xy, ctx.GetVertices(a), 8);
  std::memcpy(uv, ctx.GetVertices(a) + 12, 4);
  EXPECT_FLOAT_EQ(xy[0], -0.5f);
  EXPECT_FLOAT_EQ(xy[1], -0.5f);
  EXPECT_EQ(uv[0], 4);
  EXPECT_EQ(uv[1], 8);
  // The quad is two triangles of six vertices, and the one at index 2 is the bottom-right corner.
  // The sprite position (100, 50) is not part of these coordinates, which are relative to it.
  std::memcpy(xy, ctx.GetVertices(a) + 2 * 16, 8);
  std::memcpy(uv, ctx.GetVertices(a) + 2 * 16 + 12, 4);
  EXPECT_FLOAT_EQ(xy[0], 15.5f);
  EXPECT_FLOAT_EQ(xy[1], 31.5f);
  EXPECT_EQ(uv[0], 20);
  EXPECT_EQ(uv[1], 40);
}

TEST_F(HudRendererTest, SpriteAnchorsAndPadding) {
  const int16_t rect[4] = {10, 10, 8, 8};
  // Centre with the bottom edge at the origin, padded quad (bit 17).
  r->DrawSprite(rect, {8, 8}, 1, 0, 0, 4 | 1, 0x20000, {1, 1}, {0, 0}, 1.0f, false, false);
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetBatches().size(), 1u);
  float xy[2];
  uint16_t uv[2];
  std::memcpy(xy, ctx.GetVertices(ctx.GetBatches()[0]), 8);
  std::memcpy(uv, ctx.GetVertices(ctx.GetBatches()[0]) + 12, 4);
  // From the origin, half the width (4) to the left and the full height (8) up, then 2 for the
  // padding and 0.5 for the pixel centre: (-6.5, -10.5). The texels move out by the same 2, from
  // 10 to 8, so the image itself keeps its place and size.
  EXPECT_FLOAT_EQ(xy[0], -4.0f - 2.0f - 0.5f);
  EXPECT_FLOAT_EQ(xy[1], -8.0f - 2.0f - 0.5f);
  EXPECT_EQ(uv[0], 8);
  EXPECT_EQ(uv[1], 8);
}

// With bit 17 the first text found is kept and given to later texts with the same bit, even when
// they name another id. The third call lacks the bit and gets its own text. On a sprite the same
// bit means padding, so the flags of the two kinds cannot be exchanged.
TEST_F(HudRendererTest, LookupSlotReusesTheFirstText) {
  COrv7TextDataList::GetGlobal().Add(1, "EN", u"first");
  COrv7TextDataList::GetGlobal().Add(2, "EN", u"second");
  r->DrawLabelText(1, zero, 0, 0x20000, nullptr, 0, -1, false, false);
  r->DrawLabelText(2, zero, 0, 0x20000, nullptr, 0, -1, false, false);
  r->DrawLabelText(2, zero, 0, 0, nullptr, 0, -1, false, false);
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetTexts().size(), 3u);
  EXPECT_EQ(ctx.GetTexts()[0].text, u"first");
  EXPECT_EQ(ctx.GetTexts()[1].text, u"first");
  EXPECT_EQ(ctx.GetTexts()[2].text, u"second");
  EXPECT_EQ(ctx.GetTexts()[0].uFlags, 0x20010u);
}

TEST_F(HudRendererTest, LiteralBeatsTheIdAndHudListBeatsGlobal) {
  COrv7TextDataList::GetGlobal().Add(1, "EN", u"global");
  r->DrawString(u"literal", 1, zero, 0, 0, nullptr, 0, -1, false, false);
  r->DrawLabelText(1, zero, 0, 0, nullptr, 0, -1, false, false);
  // Added after the label was recorded and still found: the id is looked up during Execute, first
  // in the HUD's list and then in the global one. Texts therefore have to stay loaded until the
  // commands have run.
  r->GetTextList().Add(1, "EN", u"hud");
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetTexts().size(), 2u);
  EXPECT_EQ(ctx.GetTexts()[0].text, u"literal");
  EXPECT_EQ(ctx.GetTexts()[1].text, u"hud");
}

TEST_F(HudRendererTest, TextWithoutStringDrawsNothing) {
  r->DrawLabelText(99, zero, 0, 0, nullptr, 0, -1, false, false);
  r->Execute(&ctx, 0);
  EXPECT_TRUE(ctx.GetTexts().empty());
}

TEST_F(HudRendererTest, ParametersReachTheConverter) {
  COrv7TextDataList::GetGlobal().Add(5, "EN", u"[\xF201][\xF202][\xF203]");
  // The first marker takes the first parameter, and so on. The number is the length to insert,
  // whatever the string holds: 0 of "zz" gives nothing and 2 of "xyz" gives "xy".
  const HudTextParam params[3] = {{u"ab", 2}, {u"zz", 0}, {u"xyz", 2}};
  r->DrawLabelText(5, zero, 0, 0, params, 3, -1, false, false);
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetTexts().size(), 1u);
  EXPECT_EQ(ctx.GetTexts()[0].text, u"[ab][][xy]");
}

TEST_F(HudRendererTest, CaptionLanguageWithFlagBit20) {
  COrv7TextDataList::GetGlobal().Add(1, "EN", u"english");
  COrv7TextDataList::GetGlobal().Add(1, "FR", u"french");
  COrv7SavePropertySetting& setting = GetSaveRecord().GetSetting();
  // The caption language sits in the save record, which outlives the test, so the value is kept
  // here and put back later.
  const int32_t nBefore = setting.GetCurrent().GetValue(601);
  setting.SetCaptionLanguage("FR", false);
  r->DrawLabelText(1, zero, 0, 0x100000, nullptr, 0, -1, false, false);
  r->DrawLabelText(1, zero, 0, 0, nullptr, 0, -1, false, false);
  r->Execute(&ctx, 0);
  // Put back after Execute, which looks the texts up, but before the assertion below, which would
  // leave the test early on a failure.
  setting.GetCurrent().SetValue(601, nBefore);
  ASSERT_EQ(ctx.GetTexts().size(), 2u);
  EXPECT_EQ(ctx.GetTexts()[0].text, u"french");
  EXPECT_EQ(ctx.GetTexts()[1].text, u"english");
}

// A literal of exactly kMaxLiteral characters is accepted. One more and the whole command is
// dropped, not cut to fit, so the count stays at 1.
TEST_F(HudRendererTest, OverlongLiteralIsDropped) {
  std::u16string s(COrv7HudRenderer::kMaxLiteral, u'a');
  r->DrawString(s.c_str(), 0, zero, 0, 0, nullptr, 0, -1, false, false);
  EXPECT_EQ(r->GetCommandCount(), 1u);
  s.push_back(u'b');
  r->DrawString(s.c_str(), 0, zero, 0, 0, nullptr, 0, -1, false, false);
  EXPECT_EQ(r->GetCommandCount(), 1u);
}

TEST_F(HudRendererTest, FullListOrArenaDropsTheCommand) {
  // Two limits are tried in turn. Short lines run into the number of commands long before the
  // arena is full; the long ones further down fill the arena with only a few.
  for (uint32_t i = 0; i < COrv7HudRenderer::kMaxCommands + 5; ++i) Line(i);
  EXPECT_EQ(r->GetCommandCount(), COrv7HudRenderer::kMaxCommands);
  // Has to free the arena space as well as the list, or fewer of the long lines below would fit.
  r->BeginFrame();
  EXPECT_EQ(r->GetCommandCount(), 0u);
  // Lines of 8000 points take 64,024 bytes: the arena holds 32 of them.
  std::vector<Vec2> pts(8000, Vec2{1, 1});
  for (int i = 0; i < 40; ++i) r->DrawLines(pts.data(), 8000, 0, 0, zero, false);
  // The expected count is taken from the real arena size, which may be larger than kArenaSize. A
  // line of 8000 points is 24 + 8 * 8000 = 64024 bytes.
  EXPECT_EQ(r->GetCommandCount(), r->GetArena()->GetSize() / 64024);
  // A refused command takes no space, so what is left after the last long line can still hold the
  // 40 bytes of a short one.
  Line(1);  // still room for a small one
  EXPECT_EQ(r->GetCommandCount(), r->GetArena()->GetSize() / 64024 + 1);
}

// The HUD's texts laid out with the UI's fonts: the table of the movie text tests moved into
// the HUD's list, its labels naming their styles (font "Main", 10 pixels a glyph, 16 a line).
class HudFontTest : public HudRendererTest {
protected:
  void SetUp() override {
    HudRendererTest::SetUp();
    // The UI memory comes up before the text setup and is released after it is gone, so the setup
    // never lives without it.
    COrv7UIMemory::Initialize();
    setup = std::make_unique<uitest::TextSetup>();
    ASSERT_TRUE(setup->Ok());
    setup->list.Remove(&setup->text);
    ASSERT_TRUE(r->GetTextList().Add(&setup->text));
    // Replaces the "EN" of the base fixture, as the texts of this table are found under "US".
    r->SetLanguage("US");
    r->SetTextSources(&setup->fonts, &setup->styles);
  }
  void TearDown() override {
    // The table belongs to the setup, so it leaves the HUD's list before the setup is destroyed;
    // the list would otherwise point to freed memory. The renderer itself is finalized only after
    // that.
    r->GetTextList().Remove(&setup->text);
    setup.reset();
    HudRendererTest::TearDown();
    COrv7UIMemory::Release();
  }
  // The glyph quads on the context: (x, y, colour) of each quad's first corner.
  struct Quad {
    float x, y;
    uint32_t uColour;
  };
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    for (const auto& b : ctx.GetBatches()) {
      // A glyph is six vertices of 16 bytes; batches of another shape are not text and are passed
      // over.
      if (b.uVertexSize != 16 || b.uVertexCount != 6) continue;
      Quad q{};
      std::memcpy(&q.x, ctx.GetVertices(b), 4);
      std::memcpy(&q.y, ctx.GetVertices(b) + 4, 4);
      std::memcpy(&q.uColour, ctx.GetVertices(b) + 8, 4);
      out.push_back(q);
    }
    return out;
  }
  std::unique_ptr<uitest::TextSetup> setup;
};

// The margin of 10 counts on both sides but only across: 50 becomes 70 while the height stays at
// one line of 16. Without a margin the left edge moves in by 10, and the shorter string does not
// shift it further.
TEST_F(HudFontTest, MeasureAddsMarginsOnBothSides) {
  const uint32_t uTitle = CalcCrc32N("TITLE", 64);
  Vec2 tl, br;
  r->MeasureLabelText(uTitle, &tl, &br, 10, 0);
  EXPECT_FLOAT_EQ(br.x - tl.x, 50.0f + 20.0f);  // "Title": 5 glyphs of 10 pixels
  EXPECT_FLOAT_EQ(br.y - tl.y, 16.0f);
  const Vec2 first = tl;
  r->MeasureString(uTitle, u"ab", &tl, &br, 0, 0);
  EXPECT_FLOAT_EQ(br.x - tl.x, 20.0f);
  EXPECT_FLOAT_EQ(tl.x, first.x + 10.0f);
}

// Without fonts the call still writes both corners: no glyphs and no height, just the margins of 2
// * 10. A caller gets a usable, empty rectangle.
TEST_F(HudFontTest, WithoutFontsATextMeasuresEmpty) {
  r->SetTextSources(nullptr, nullptr);
  Vec2 tl, br;
  r->MeasureLabelText(CalcCrc32N("TITLE", 64), &tl, &br, 10, 0);
  EXPECT_FLOAT_EQ(br.x - tl.x, 20.0f);
  EXPECT_FLOAT_EQ(br.y - tl.y, 0.0f);
}

TEST_F(HudFontTest, ATextDrawsItsGlyphsInTheCommandColour) {
  r->DrawLabelText(CalcCrc32N("TITLE", 64), Vec2{100, 50}, 0xFF123456u, 0, nullptr, 0, -1, false, false);
  // No command colour: the style's own.
  r->DrawString(u"Ab", CalcCrc32N("TITLE", 64), Vec2{0, 0}, 0, 0, nullptr, 0, -1, false, false);
  // No style named like the label ("OK"): no font, no glyphs.
  r->DrawString(u"Ok", CalcCrc32N("OK", 64), Vec2{0, 0}, 0, 0, nullptr, 0, -1, false, false);
  r->Execute(&ctx, 0);
  // The context notes all three texts, including the one with no font. The number of texts
  // therefore says nothing about glyphs, which are counted separately below.
  ASSERT_EQ(ctx.GetTexts().size(), 3u);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 5u + 2u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(quads[i].uColour, 0xFF123456u) << i;
  EXPECT_FLOAT_EQ(quads[1].x - quads[0].x, 10.0f);
  // Quad 5 is the first glyph of "Ab", after the five of "Title". The command colour 0 was not
  // used as a colour but replaced by the style's.
  EXPECT_EQ(quads[5].uColour, 0xFF0000FFu);
}

TEST_F(HudFontTest, TheStyleFollowsTheFoundTextsLabel) {
  // The lookup slot keeps the first text's style too.
  r->DrawLabelText(CalcCrc32N("TITLE", 64), zero, 0, 0x20000, nullptr, 0, -1, false, false);
  r->DrawString(u"Ab", CalcCrc32N("REVEAL", 64), zero, 0, 0x20000, nullptr, 0, -1, false, false);
  r->Execute(&ctx, 0);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 5u + 2u);
  EXPECT_EQ(quads[0].uColour, 0xFF0000FFu);
  // Quad 6 is the last glyph of "Ab". Its own label is "REVEAL", yet it has the colour of the
  // "TITLE" style that came with the kept text.
  EXPECT_EQ(quads[6].uColour, 0xFF0000FFu);
}

TEST_F(HudRendererTest, CreditsAgeAndSeventeenthIsDropped) {
  COrv7VexilTextManager::GetInstance().ResetCounts();
  // Keys 0 to 16 are 17 entries for 16 places, so key 16 is dropped. That is why the last label
  // drawn below ends in 00015.
  for (uint32_t k = 0; k < 17; ++k) r->SetCredit(k, 10, 10);
  EXPECT_EQ(r->GetCreditCount(), 16u);
  r->SetCredit(3, 20, 20);  // an existing key is updated
  EXPECT_EQ(r->GetCreditCount(), 16u);
  r->Execute(&ctx, 1);  // credits draw whatever the target
  EXPECT_EQ(COrv7VexilTextManager::GetInstance().GetDrawCount(), 16);
  EXPECT_STREQ(COrv7VexilTextManager::GetInstance().GetLastLabel(), "DEMO_CREDIT_00015");
  // Setting a credit marks it for the current frame, and BeginFrame removes the entries without a
  // mark before clearing the rest. All 16 were set in this frame and survive; in the next one only
  // key 4 is set again, so 15 go and one is left.
  r->BeginFrame();  // marks dropped, entries stay
  EXPECT_EQ(r->GetCreditCount(), 16u);
  r->SetCredit(4, 0, 0);
  r->BeginFrame();  // unmarked ones go: no text animation runs
  EXPECT_EQ(r->GetCreditCount(), 1u);
  // The places freed by ageing can be used again: a new key is accepted where key 16 was refused.
  r->SetCredit(100, 0, 0);
  EXPECT_EQ(r->GetCreditCount(), 2u);
  r->ClearCredits();
  EXPECT_EQ(r->GetCreditCount(), 0u);
}

// Each coordinate goes to the nearest whole pixel: 0.4 to 0, 0.6 to 1. A half goes up, 10.5 to 11,
// where rounding to even would give 10.
TEST_F(HudRendererTest, PolygonCoordinatesAreSnapped) {
  const Vec2 p[3] = {{0.4f, 0.6f}, {10.5f, 1.49f}, {2, 3}};
  r->DrawPolygon(kHudPolyFan, p, 3, 0, 0, zero, false);
  r->Execute(&ctx, 0);
  ASSERT_EQ(ctx.GetBatches().size(), 1u);
  EXPECT_EQ(ctx.GetBatches()[0].uPrimitive, COrv7UIDrawContext::kTriangleFan);
  float v[3];
  std::memcpy(v, ctx.GetVertices(ctx.GetBatches()[0]), 8);
  // These vertices have 12 bytes, a position and a colour without texels, so the second one starts
  // at byte 12.
  std::memcpy(v + 2, ctx.GetVertices(ctx.GetBatches()[0]) + 12, 4);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[1], 1.0f);
  EXPECT_FLOAT_EQ(v[2], 11.0f);
}

TEST(HudRendererUi, UiManagerSetUpMakesAndFreesTheArena) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  // The manager is a singleton that an earlier test may have left running, so it is taken down
  // first to start from a known state. The renderer object exists throughout; only its arena comes
  // and goes.
  ui.Finalize();
  EXPECT_EQ(ui.GetHudRenderer().GetArena(), nullptr);
  ui.Initialize(0);
  EXPECT_NE(ui.GetHudRenderer().GetArena(), nullptr);
  ui.Finalize();
  EXPECT_EQ(ui.GetHudRenderer().GetArena(), nullptr);
}

// A HUD layout package's font (item 3) registers with the UI's fonts and its text table (item 4)
// joins the HUD's list: its texts measure with the font, and unloading takes both out again.
TEST(HudRendererUi, ALayoutPackagesFontAndTextsReachTheHud) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.Finalize();
  ui.Initialize(0);
  const hudtest::Bytes hud = hudtest::HudBlock({{10, hudtest::Record({{"US", {hudtest::TextItem(1)}}})}});
  // The place of an item in the package decides its meaning. The two items of four zero bytes only
  // keep places 1 and 2 filled, so that the font is item 3 and the text table item 4.
  uitest::LoadedPackage pkg(uitest::Package(
      {uitest::Package({uitest::Item(hud), uitest::Item(uitest::Bytes{0, 0, 0, 0}),
                        uitest::Item(uitest::Bytes{0, 0, 0, 0}),
                        uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", uitest::TextGlyphs()}}))}),
                        uitest::Item(uitest::TextLabels())}),
       uitest::Item(uitest::TextStyles())}));
  ASSERT_TRUE(pkg.ok);
  ui.LoadUIData(&pkg.node, 4);
  COrv7HudRenderer& r = ui.GetHudRenderer();
  r.SetLanguage("US");
  EXPECT_EQ(ui.GetFonts().GetCount(), 1);
  EXPECT_EQ(r.GetTextList().GetCount(), 1);
  Vec2 tl, br;
  r.MeasureLabelText(CalcCrc32N("TITLE", 64), &tl, &br, 0, 0);
  EXPECT_FLOAT_EQ(br.x - tl.x, 50.0f);
  EXPECT_FLOAT_EQ(br.y - tl.y, 16.0f);
  // The same number 4 as in the load call selects what is unloaded. This runs while the package is
  // still alive, as it is a local object.
  ui.UnloadUIData(4);
  EXPECT_EQ(ui.GetFonts().GetCount(), 0);
  EXPECT_EQ(r.GetTextList().GetCount(), 0);
  // Measuring after the unload has to find neither font nor text and give a width of 0, not reach
  // into data that was taken out.
  r.MeasureLabelText(CalcCrc32N("TITLE", 64), &tl, &br, 0, 0);
  EXPECT_FLOAT_EQ(br.x - tl.x, 0.0f);
  ui.Finalize();
}

// The number is written differently in each label: five digits with zeros for tips and demo
// credits, two for objectives, none added for the tutorial. A changed width gives another hash,
// and the text would no longer be found.
TEST(HudTextIds, LabelsAreHashed) {
  EXPECT_EQ(HudTipsTextId(12), CalcCrc32N("HUD_TIPS_00012", 32));
  EXPECT_EQ(HudObjectiveTextId(3), CalcCrc32N("HudObjective03", 32));
  EXPECT_EQ(TutorialPopupTextId(7), CalcCrc32N("TutorialPopup7", 32));
  EXPECT_EQ(TutorialTitleTextId(7), CalcCrc32N("TutorialTitle7", 32));
  char sz[32];
  FormatDemoCreditLabel(42, sz, sizeof(sz));
  EXPECT_STREQ(sz, "DEMO_CREDIT_00042");
}

}  // namespace

// The demo data's HUD font (the built-in pixel design on its atlas), text table and styles loaded
// the way the mission's UI package carries them: an altitude readout lays out centred on its
// point in the design's glyphs, cut out of the atlas and alpha blended.
TEST(HudRendererUi, TheDemoReadoutDrawsTheDesignsGlyphsCentredOnItsPoint) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.Finalize();
  ui.Initialize(0);
  uitest::Bytes header, pack, image;
  ASSERT_TRUE(demoui::AtlasItems(&header, &pack, &image));
  const hudtest::Bytes hud = hudtest::HudBlock({{10, hudtest::Record({{"US", {hudtest::TextItem(1)}}})}});
  uitest::LoadedPackage pkg(uitest::Package(
      {uitest::Package({uitest::Item(hud), uitest::Item(uitest::Bytes{0, 0, 0, 0}),
                        uitest::Item(uitest::Bytes{0, 0, 0, 0}),
                        uitest::Package({uitest::Item(demoui::FontFile(demoui::kHudFont, 0)),
                                         uitest::Package({uitest::Item(header), uitest::Item(pack),
                                                          uitest::Item(image)})}),
                        uitest::Item(demoui::HudTextTable())}),
       uitest::Item(demoui::HudStyles())}));
  ASSERT_TRUE(pkg.ok);
  ui.LoadUIData(&pkg.node, 4);
  COrv7HudRenderer& r = ui.GetHudRenderer();
  r.SetLanguage("US");
  ASSERT_NE(ui.GetFonts().FindFont(demoui::kHudFont), nullptr);
  r.BeginFrame();
  // The anchor value 1 asks for centring across the point. The glyph coordinates checked below are
  // relative to (880, 360), so centred means around 0.
  r.DrawString(u"3000", CalcCrc32N(demoui::kAltitudeLabel, 64), Vec2{880, 360}, 0xFF40FF40u, 1, nullptr, 0, -1.0f,
               false, false);
  COrv7UIDrawContext ctx;
  r.Execute(&ctx, 0);
  struct Quad {
    float x0, y0, x1, y1;
    uint16_t s0, t0;
    uint32_t uFlags;
  };
  std::vector<Quad> quads;
  for (const auto& b : ctx.GetBatches()) {
    if (b.uVertexSize != 16 || b.uVertexCount != 6) continue;
    const uint8_t* v = ctx.GetVertices(b);
    Quad q{};
    std::memcpy(&q.x0, v, 4);
    std::memcpy(&q.y0, v + 4, 4);
    std::memcpy(&q.s0, v + 12, 2);
    std::memcpy(&q.t0, v + 14, 2);
    // Byte 32 is the third vertex, 2 * 16, which is the corner opposite the first one.
    std::memcpy(&q.x1, v + 32, 4);
    std::memcpy(&q.y1, v + 36, 4);
    q.uFlags = b.uFlags;
    quads.push_back(q);
  }
  ASSERT_EQ(quads.size(), 4u);
  const std::string chars = demoui::FontCharacters();
  // The atlas has a cell of 12 texels for each character, in the order of the font's character
  // string, and the glyph starts one texel inside its cell.
  const uint16_t u3 = uint16_t(chars.find('3') * 12 + 1), u0 = uint16_t(chars.find('0') * 12 + 1);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(quads[i].s0, i == 0 ? u3 : u0) << i;
    EXPECT_EQ(quads[i].t0, 1) << i;
    EXPECT_FLOAT_EQ(quads[i].x1 - quads[i].x0, 10.0f) << i;
    EXPECT_FLOAT_EQ(quads[i].y1 - quads[i].y0, 14.0f) << i;
    // Glyphs are 10 wide and 12 apart, so the four span 3 * 12 + 10 = 46 pixels. Half of that to
    // the left and 0.5 for the pixel centre give -23.5; the last one ends at 22.5.
    EXPECT_FLOAT_EQ(quads[i].x0, -23.5f + 12.0f * float(i)) << i;
    EXPECT_EQ(quads[i].uFlags & 0xFu, 1u) << i;
  }
  // The block (16 pixels a line, the glyphs 14 from its top) is centred on the text's point.
  EXPECT_FLOAT_EQ(quads[0].y0, -8.5f);
  EXPECT_FLOAT_EQ((quads[0].x0 + quads[3].x1) / 2.0f + 0.5f, 0.0f);
  ui.UnloadUIData(4);
  ui.Finalize();
}
