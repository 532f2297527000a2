/*
 * Drives shapes, static text, buttons and dynamic text inside a running player and checks what
 * they draw, what they queue and what scripts can read back. A test makes a character under the
 * root or takes one the timeline placed after Advance, then calls UpdateTransform, which settles
 * bounds, hit areas and text lines, before it reads those or calls Render. Drawing is seen through
 * a renderer that records its calls as strings. Script started by a button is queued, so its
 * counters are read after RunQueue.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vexil/Button.h"
#include "vexil/DynamicText.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Shape.h"
#include "vexil/TimelineFixture.h"
#include "vexil/builtin/NameTable.h"

using namespace vexil;
using vexil_test::TimelineTest;

namespace {

using VexilCharacters = TimelineTest;

// The character of an id, made under the root at a script depth.
template <class T>
T* Make(vexil::Player* player, vexil::Sprite* root, uint32_t nId, int32_t nDepth) {
  DisplayObject* p = CreateCharacter(player, player->GetMovieData(), root, nId, -1, nDepth);
  EXPECT_NE(p, nullptr);
  if (p) {
    EXPECT_TRUE(root->Children().InsertAtDepth(p, nDepth));
  }
  // The cast is not checked at run time: T has to fit the character kind behind nId, such as Shape
  // for 1, StaticText for 2 and DynamicText for 5.
  return static_cast<T*>(p);
}

TEST_F(VexilCharacters, ShapeFillsPassBitmapColourAndRepeat) {
  auto* s = Make<Shape>(player, root, 1, 0);
  s->UpdateTransform();
  s->Render(&renderer);
  EXPECT_EQ((std::vector<std::string>{"-1 18 52 86 256 clip", "7 256 256 256 256 repeat", "7 256 256 256 256 clip"}),
            renderer.fills);
  int nDraws = 0;
  for (const std::string& c : renderer.calls) nDraws += c == "DrawTriangles 3 3";
  EXPECT_EQ(nDraws, 3);
  // Bounds from the rectangle.
  EXPECT_EQ(s->GetWidth(), 10.0f);
}

TEST_F(VexilCharacters, MeshIndicesPastTheVerticesDrawNothing) {
  // A mesh whose last index names a fourth vertex of three.
  alignas(4) uint8_t mesh[20 + 48 + 8] = {};
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(mesh + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(mesh + at, &v, 4); };
  put32(0, 0xF024);
  // The length word counts 4-byte units behind the 8-byte chunk header: (76 - 8) / 4 = 17.
  put32(4, (sizeof(mesh) - 8) / 4);
  put32(8, 0);
  put16(12, 0);
  put16(14, 3);
  put32(16, 3);
  put16(68, 0);
  put16(70, 1);
  // The vertices are numbered 0 to 2, so index 3 would read past them; the draw has to be dropped
  // as a whole, not just the last corner.
  put16(72, 3);
  alignas(4) uint8_t define[28] = {};
  std::memcpy(define + 20, "\0\0\0\0\1\0\0\0", 8);
  uint32_t nRect = 1;
  std::memcpy(define + 16, &nRect, 4);
  // Vertices begin at 20 and indices at 68, behind 3 vertices of 16 bytes. The entry points into
  // the local arrays, so these must outlive the shape.
  MovieData::MeshEntry e{mesh, mesh + 20, mesh + 68};
  MovieData::ShapeEntry def{define, nullptr, &e};
  auto* s = NewDisplayObject<Shape>(sys, player, player->GetMovieData(), root, 1, -1, 0, &def);
  s->LinkLive();
  s->UpdateTransform();
  s->Render(&renderer);
  for (const std::string& c : renderer.calls) EXPECT_NE(c.rfind("DrawTriangles", 0), 0u) << c;
  s->Remove();
}

TEST_F(VexilCharacters, StaticTextSkipsEmptyRunsAndAdvancesByTheGlyph) {
  auto* t = Make<StaticText>(player, root, 2, 0);
  t->UpdateTransform();
  t->Render(&renderer);
  std::vector<std::string> fonts, glyphs;
  for (const std::string& c : renderer.calls) {
    if (c.rfind("SetFont", 0) == 0) fonts.push_back(c);
    if (c.rfind("DrawGlyph", 0) == 0) glyphs.push_back(c);
  }
  // Empty runs set no font, and the x positions below grow by 16 with each glyph: 1, 17, 33, 49,
  // 65.
  EXPECT_EQ(fonts.size(), 1u);
  EXPECT_EQ((std::vector<std::string>{"DrawGlyph h 1 2", "DrawGlyph e 17 2", "DrawGlyph l 33 2", "DrawGlyph l 49 2",
                                      "DrawGlyph o 65 2"}),
            glyphs);
}

TEST_F(VexilCharacters, ButtonStatesConditionsAndKeys) {
  player->Advance();
  auto* b = static_cast<Button*>(Child("a"));
  ASSERT_NE(b, nullptr);
  // Slots of the button's child list follow its state records: slot 0 holds the up state's shape,
  // slot 1 the down state's text.
  DisplayObject* up = b->Children().GetSlot(0);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->GetType(), kDisplayShape);
  EXPECT_EQ(b->Children().GetSlot(1), nullptr);
  b->OnPress();
  RunQueue();
  // Removal marks the object before its memory goes, so the old pointer may still be read here.
  EXPECT_TRUE(up->m_bRemoved);
  EXPECT_EQ(b->Children().GetSlot(0), nullptr);
  DisplayObject* down = b->Children().GetSlot(1);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->GetType(), kDisplayStaticText);
  // Only the first press record ran.
  EXPECT_EQ(Counter("p"), 1);
  EXPECT_EQ(Counter("q"), 0);
  b->OnRelease();
  EXPECT_NE(b->Children().GetSlot(1), down);
  EXPECT_TRUE(down->m_bRemoved);
  // Key presses: only while the key is down, never while disabled.
  EXPECT_FALSE(b->OnKeyPress());
  keys.nDown = 13;
  b->SetEnabled(false);
  EXPECT_FALSE(b->OnKeyPress());
  b->SetEnabled(true);
  EXPECT_TRUE(b->OnKeyPress());
  RunQueue();
  EXPECT_EQ(Counter("q"), 1);
  b->SetVisible(false);
  EXPECT_FALSE(b->OnKeyPress());
}

TEST_F(VexilCharacters, ButtonHandlersAndMouseTargets) {
  player->Advance();
  auto* b = static_cast<Button*>(Child("a"));
  Value v;
  v.SetInteger(1);
  b->SetEventHandler(v, kNameOnData);
  EXPECT_EQ(b->GetEventHandler(kNameOnData), nullptr);
  root->UpdateTransform();
  // Handlers and a 10 by 10 hit rectangle: the button itself is the target.
  EXPECT_EQ(b->FindMouseTarget(5, 5), b);
  EXPECT_EQ(b->FindMouseTarget(50, 50), nullptr);
  // Set directly, not by SetEnabled, so the press is tested against the flag alone: the up child
  // has to stay.
  b->m_bEnabled = false;
  b->OnPress();
  EXPECT_NE(b->Children().GetSlot(0), nullptr);
}

TEST_F(VexilCharacters, LineEndsEachBreak) {
  auto* t = Make<DynamicText>(player, root, 5, 0);
  // nFirst is a byte offset into what GetText returns. CR LF has to count as one break; as two it
  // would give an empty middle line and three lines in all.
  for (const char* p : {"a\r\nb", "a\rb", "a\nb", "a<p>b"}) {
    t->SetText(p, std::strlen(p));
    t->UpdateTransform();
    ASSERT_EQ(t->m_lines.size(), 2u) << p;
    EXPECT_EQ(t->m_lines[0].nBytes, 1u) << p;
    EXPECT_EQ(t->m_lines[1].nBytes, 1u) << p;
    EXPECT_EQ(t->GetText()[t->m_lines[1].nFirst], 'b') << p;
    EXPECT_EQ(t->m_lines[1].fY, 14.0f) << p;  // height 12 plus leading 2
  }
}

TEST_F(VexilCharacters, WrappingAndTags) {
  auto* t = Make<DynamicText>(player, root, 5, 0);
  // 100 wide at 16 per glyph: six glyphs a line.
  t->SetText("abcdefgh", 8);
  t->UpdateTransform();
  ASSERT_EQ(t->m_lines.size(), 2u);
  // 6 * 16 = 96 fits into 100, a seventh glyph would need 112.
  EXPECT_EQ(t->m_lines[0].nBytes, 6u);
  // A glyph wider than the field still makes a line.
  t->SetLayoutWidth(4.0f);
  t->UpdateTransform();
  // At width 4 no glyph of 16 fits, so each of the eight takes a line of its own; a breaker that
  // waited for a fit would not get forward.
  EXPECT_EQ(t->m_lines.size(), 8u);
  t->SetLayoutWidth(100.0f);
  t->SetText("<b>ab</b>c", 10);
  t->UpdateTransform();
  ASSERT_EQ(t->m_lines.size(), 1u);
  EXPECT_EQ(t->m_lines[0].nBytes, 3u);
  t->Render(&renderer);
  std::vector<std::string> glyphs;
  for (const std::string& c : renderer.calls)
    if (c.rfind("DrawGlyph", 0) == 0) glyphs.push_back(c);
  EXPECT_EQ((std::vector<std::string>{"DrawGlyph a 0 0", "DrawGlyph b 16 0", "DrawGlyph c 32 0"}), glyphs);
}

TEST_F(VexilCharacters, LayoutOfBrokenTextStaysInsideIt) {
  // Cut-off tags, and UTF-8 sequences that lack their last bytes, such as E2 82 without a third:
  // stepping by the length the lead byte announces would pass the end.
  const char* const kCases[] = {"ab<", "<", "a<p", "\xE9", "\xE2\x82", "x\xC3", "<<<>", "\r", "\n\n", "a\xF0\x9F\x98\x80",
                                "\x80\x80\x80"};
  for (const char* p : kCases) {
    std::vector<TextLine> lines;
    float fWidest = 0;
    const size_t n = std::strlen(p);
    BreakLines(LayoutInput{p, n, 20.0f, 0.0f, false}, lines, [](const char*) { return 16.0f; }, &fWidest);
    for (const TextLine& l : lines) EXPECT_LE(size_t(l.nFirst) + l.nBytes, n) << p;
  }
}

TEST_F(VexilCharacters, CentredAutoSizeSpansTheText) {
  auto* t = Make<DynamicText>(player, root, 5, 0);
  renderer.fAdvance = 20.0f;
  t->SetText("ab", 2);
  t->SetAutoSize(sys->InternName("center"));
  t->UpdateTransform();
  // Two glyphs of 20 make 40, centred on the middle of the 0 to 100 field: 50 - 20 = 30 and 50 +
  // 20 = 70.
  EXPECT_EQ(t->m_afRect[0], 30.0f);
  EXPECT_EQ(t->m_afRect[2], 70.0f);
  ASSERT_EQ(t->m_lines.size(), 1u);
  EXPECT_EQ(t->m_lines[0].fX, 30.0f);
  // Another name is stored but changes neither sizing nor alignment.
  t->SetAutoSize(sys->InternName("middle"));
  EXPECT_EQ(t->GetAutoSize(), sys->InternName("middle"));
  EXPECT_TRUE(t->m_bAutoSize);
  EXPECT_EQ(t->m_nAlign, kAlignCenter);
  t->SetAutoSize(false);
  EXPECT_FALSE(t->m_bAutoSize);
  EXPECT_EQ(t->GetAutoSize(), sys->InternName("none"));
}

TEST_F(VexilCharacters, TextColourPacksTheThreeBytes) {
  auto* t = Make<DynamicText>(player, root, 5, 0);
  EXPECT_EQ(t->GetTextColor(), 0x010203u);
  EXPECT_EQ(t->GetBackgroundColor(), 0x010203u);
  t->SetTextColor(1193046);
  // 1193046 is 0x123456, so the channels are 0x12, 0x34 and 0x56, or 18, 52 and 86. The fourth
  // stays 256 and is not part of the packed value.
  EXPECT_EQ(t->m_aTextColor[0], 18);
  EXPECT_EQ(t->m_aTextColor[1], 52);
  EXPECT_EQ(t->m_aTextColor[2], 86);
  EXPECT_EQ(t->m_aTextColor[3], 256);
  EXPECT_EQ(t->GetTextColor(), 1193046u);
}

TEST_F(VexilCharacters, BoundVariableFeedsTheText) {
  auto* t = Make<DynamicText>(player, root, 5, 0);
  // The definition's variable got the initial text.
  Value o = GetScriptObject(Context(), root);
  Value v = GetMemberOfValue(Context(), o, sys->InternName("v"));
  EXPECT_STREQ(ToAtom(Context(), v)->Text(), "hello");
  String* s = NewString(Context(), "zz", 2);
  Value zz;
  zz.AdoptObject(TypeTable(kTypeString), s);
  SetMemberOfValue(Context(), o, sys->InternName("v"), zz);
  // The variable is read during UpdateTransform, so a change by script shows in the text after the
  // next update.
  t->UpdateTransform();
  EXPECT_STREQ(t->GetText(), "zz");
  // Setting the text writes the variable.
  t->SetText("yy", 2);
  v = GetMemberOfValue(Context(), o, sys->InternName("v"));
  EXPECT_STREQ(ToAtom(Context(), v)->Text(), "yy");
  // A variable on a clip that does not exist leaves the text alone.
  t->SetVariable(sys->InternName("nobody:v"));
  t->UpdateTransform();
  EXPECT_STREQ(t->GetText(), "yy");
  EXPECT_TRUE(t->SetFontByName(sys->InternName("f")));
  EXPECT_FALSE(t->SetFontByName(sys->InternName("g")));
  EXPECT_STREQ(t->GetFontName()->Text(), "f");
}

}  // namespace

namespace {

using VexilCharacterEdges = vexil_test::TimelineTest;

void Nothing(vexil::InterpreterContext*, const vexil::Value&, const vexil::Value*, int, vexil::Value& r) {
  r.SetUndefined();
}

TEST_F(VexilCharacterEdges, AButtonWithHandlersButNoHitRectangleIsNeverTheTarget) {
  vexil::DisplayObject* o = vexil::CreateCharacter(player, player->GetMovieData(), root, 11, -1, 0);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(root->Children().InsertAtDepth(o, 0));
  auto* b = static_cast<vexil::Button*>(o);
  vexil::Value fn;
  fn.SetNative(FrameNative<Nothing>);
  b->SetEventHandler(fn, vexil::kNameOnPress);
  EXPECT_TRUE(b->m_bHasMouseHandlers);
  root->UpdateTransform();
  EXPECT_EQ(b->m_afHitEdge1[0], 0.0f);
  // With no hit rectangle the edges are zero, and at (0, 0) a plain comparison against them would
  // succeed; this point has to be refused too.
  EXPECT_EQ(b->FindMouseTarget(0, 0), nullptr);
}

TEST_F(VexilCharacterEdges, MovingAParentMovesTheShapeBoundsInTheSameUpdate) {
  player->Advance();
  auto* kid = static_cast<vexil::Sprite*>(Child("kid"));
  vexil::DisplayObject* shape = kid->Children().GetSlot(0);
  root->UpdateTransform();
  EXPECT_EQ(shape->m_afBounds[0], 0.0f);
  kid->SetX(100.0f);
  root->UpdateTransform();
  // Bounds are in root space: the shape spans 0 to 10 in kid, so after the move 100 to 110, while
  // kid's width stays 10.
  EXPECT_EQ(shape->m_afBounds[0], 100.0f);
  EXPECT_EQ(shape->m_afBounds[2], 110.0f);
  EXPECT_EQ(kid->GetWidth(), 10.0f);
}

TEST_F(VexilCharacterEdges, SettingTheSameTextAgainLeavesTheVariable) {
  vexil::DisplayObject* o = vexil::CreateCharacter(player, player->GetMovieData(), root, 5, -1, 0);
  ASSERT_TRUE(root->Children().InsertAtDepth(o, 0));
  auto* t = static_cast<vexil::DynamicText*>(o);
  vexil::Value w = vexil::GetScriptObject(Context(), root);
  vexil::Value v;
  v.SetInteger(7);
  vexil::SetMemberOfValue(Context(), w, sys->InternName("v"), v);
  t->SetText("hello", 5);
  // Equal text returns before the variable is written. No UpdateTransform may come in between, as
  // it would copy the 7 into the text.
  EXPECT_EQ(vexil::ToInteger(vexil::GetMemberOfValue(Context(), w, sys->InternName("v"))), 7);
}

}  // namespace
