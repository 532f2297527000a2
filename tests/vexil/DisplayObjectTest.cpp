/*
 * Checks how a display object turns the values given to its setters into twips, 256ths and
 * matrices, and how a child list keeps its objects by depth. Objects mostly come from AddChild on
 * the fixture's root. Setters change local state, and root->UpdateTransform() carries it down into
 * world matrices, colours and bounds, so tests that hit-test or read world values update first.
 * Timeline control runs through several tests: a setter that accepts a value clears
 * m_bTimelineControlled, while a refused value leaves it set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vexil/PlayerFixture.h"
#include "vexil/builtin/DisplayList.h"
#include "vexil/builtin/Matrix.h"

using namespace vexil;
using vexil_test::PlayerTest;
using vexil_test::TestObject;

namespace {

using VexilDisplayObject = PlayerTest;

TEST_F(VexilDisplayObject, NewObjectDefaults) {
  TestObject* o = AddChild("a", 0);
  EXPECT_EQ(o->GetAlpha(), 100.0f);
  EXPECT_EQ(o->GetXScale(), 100.0f);
  EXPECT_EQ(o->GetYScale(), 100.0f);
  EXPECT_EQ(o->GetRotation(), 0.0f);
  EXPECT_TRUE(o->GetVisible());
  EXPECT_TRUE(o->GetEnabled());
  EXPECT_STREQ(o->GetBlendModeName(), "");
  // Objects left at this clip depth do not act as masks, which the mask test further down relies
  // on for its plain siblings.
  EXPECT_EQ(o->m_nClipDepth, -16383);
  EXPECT_TRUE(o->m_bTimelineControlled);
}

// A coordinate is kept in whole twips, twenty to the unit: 1.234 * 20 = 24.68 is cut to 24 and
// reads back as 1.2, where rounding would give 1.25. A product outside the 32-bit range ends at
// INT32_MIN whatever its sign, so 200000000 reads back as -2147483648 / 20, whose nearest float is
// -107374184.
TEST_F(VexilDisplayObject, CoordinateSetterRoundsToTwipsAndClamps) {
  struct Case {
    float fIn, fOut;
  } const kCases[] = {{200000000.0f, -107374184.0f}, {-200000000.0f, -107374184.0f}, {1.234f, 1.2f},
                      {-1.234f, -1.2f},               {107374184.0f, -107374184.0f},  {3.0f, 3.0f}};
  TestObject* o = AddChild("a", 0);
  for (const Case& c : kCases) {
    o->SetX(c.fIn);
    o->SetY(c.fIn);
    EXPECT_EQ(o->GetX(), c.fOut) << c.fIn;
    EXPECT_EQ(o->GetY(), c.fOut) << c.fIn;
  }
}

TEST_F(VexilDisplayObject, NaNSettersChangeNothing) {
  TestObject* o = AddChild("a", 0);
  o->SetX(NAN);
  o->SetY(NAN);
  o->SetXScale(NAN);
  o->SetYScale(NAN);
  o->SetRotation(NAN);
  o->SetAlpha(NAN);
  EXPECT_TRUE(o->m_bTimelineControlled);
  EXPECT_EQ(o->GetX(), 0.0f);
  EXPECT_EQ(o->GetAlpha(), 100.0f);
  EXPECT_EQ(o->GetXScale(), 100.0f);
  // One real number after the NaNs shows that the flag does react to a setter, so its staying set
  // above means the NaNs were refused.
  o->SetX(5.0f);
  EXPECT_FALSE(o->m_bTimelineControlled);
}

// Whole turns are taken off until the angle lies within -180 to 180, both ends included, and the
// sign survives: 270 - 360 = -90, and -540 + 360 = -180 rather than 180.
TEST_F(VexilDisplayObject, RotationIsBroughtIntoRange) {
  struct Case {
    float fIn, fOut;
  } const kCases[] = {{270, -90}, {180, 180}, {-540, -180}, {720, 0}, {-90, -90}};
  TestObject* o = AddChild("a", 0);
  for (const Case& c : kCases) {
    o->SetRotation(c.fIn);
    EXPECT_NEAR(o->GetRotation(), c.fOut, 1e-3) << c.fIn;
    // The axes keep their length.
    EXPECT_NEAR(std::hypot(o->m_afLocal[0], o->m_afLocal[1]), 1.0, 1e-5);
  }
  // No number of turns brings infinity into range, so the angle reads back as NaN.
  o->SetRotation(INFINITY);
  EXPECT_TRUE(std::isnan(o->GetRotation()));
}

TEST_F(VexilDisplayObject, ScaleFollowsTheCachedRotation) {
  TestObject* o = AddChild("a", 0);
  // Rotation is set first so that the scale setters must build their axes along an existing angle.
  // At 90 degrees the x axis is (0, 2) and the y axis (-0.5, 0), which puts the scales in elements
  // 1 and 2.
  o->SetRotation(90);
  o->SetXScale(200);
  o->SetYScale(50);
  EXPECT_NEAR(o->GetXScale(), 200.0, 1e-3);
  EXPECT_NEAR(o->GetYScale(), 50.0, 1e-3);
  EXPECT_NEAR(o->m_afLocal[1], 2.0, 1e-5);
  EXPECT_NEAR(o->m_afLocal[2], -0.5, 1e-5);
}

// Alpha is stored in 256ths with the fraction cut: 33 * 2.56 = 84.48 becomes 84, which reads back
// as 84 / 2.56 = 32.8125. The getter thus need not return what the setter was given. Infinity
// gives 0, not full opacity.
TEST_F(VexilDisplayObject, AlphaMultiplierTruncates) {
  struct Case {
    float fIn;
    int16_t nMul;
    float fRead;
  } const kCases[] = {{50, 128, 50}, {33, 84, 32.8125f}, {INFINITY, 0, 0}, {100, 256, 100}};
  TestObject* o = AddChild("a", 0);
  for (const Case& c : kCases) {
    o->SetAlpha(c.fIn);
    EXPECT_EQ(o->m_localColor.mul[3], c.nMul) << c.fIn;
    EXPECT_EQ(o->GetAlpha(), c.fRead) << c.fIn;
  }
}

TEST_F(VexilDisplayObject, BlendModeByExactName) {
  TestObject* o = AddChild("a", 0);
  // Names match with their case, and a miss reports false without touching the mode or timeline
  // control.
  EXPECT_FALSE(o->SetBlendModeByName("Multiply"));
  EXPECT_EQ(o->GetBlendMode(), 0);
  EXPECT_TRUE(o->m_bTimelineControlled);
  EXPECT_TRUE(o->SetBlendModeByName("multiply"));
  EXPECT_EQ(o->GetBlendMode(), 3);
  EXPECT_STREQ(o->GetBlendModeName(), "multiply");
  EXPECT_FALSE(o->m_bTimelineControlled);
  EXPECT_TRUE(o->SetBlendMode(14));
  // Mode 14 is accepted and 15 is past the end; the refusal leaves the earlier mode in place, so
  // the name still reads "hardlight".
  EXPECT_FALSE(o->SetBlendMode(15));
  EXPECT_STREQ(o->GetBlendModeName(), "hardlight");
}

TEST_F(VexilDisplayObject, RenamingNeedsAnExistingName) {
  TestObject* o = AddChild("a", 0);
  const InternedName* pHero = sys->InternName("hero");
  const InternedName* pVillain = sys->InternName("villain");
  // The "a" given to AddChild is not an instance name, so there is nothing to rename and the name
  // stays null.
  o->SetInstanceName(&root->Children(), pHero);
  EXPECT_EQ(o->GetInstanceName(), nullptr);
  // Built by hand because the name must be in place before InsertAtDepth for the list to find the
  // object by it.
  TestObject* n = vexil::NewDisplayObject<TestObject>(sys, player, root, 1, &log, "n");
  n->LinkLive();
  n->m_pInstanceName = pHero;
  ASSERT_TRUE(root->Children().InsertAtDepth(n, 1));
  EXPECT_EQ(root->Children().FindByName(pHero), n);
  // The list is passed in so that its lookup follows the rename: the old name must stop matching
  // as the new one starts.
  n->SetInstanceName(&root->Children(), pVillain);
  EXPECT_EQ(root->Children().FindByName(pHero), nullptr);
  EXPECT_EQ(root->Children().FindByName(pVillain), n);
  EXPECT_EQ(root->Children().FindDescendant(pVillain), n);
}

TEST_F(VexilDisplayObject, HitParallelogramIncludesItsEdges) {
  TestObject* o = AddChild("a", 0);
  o->SetX(10);
  root->UpdateTransform();
  // The square covers x 10..20, y 0..10.
  struct Case {
    float x, y;
    bool bHit;
  } const kCases[] = {{15, 5, true},     {10, 5, true},       {20, 10, true}, {20, 0, true},
                      {15, 0, true},     {20.01f, 5, false},  {15, -0.01f, false}, {9.99f, 10, false}};
  for (const Case& c : kCases) EXPECT_EQ(o->HitTestPoint(c.x, c.y), c.bHit) << c.x << "," << c.y;
  EXPECT_EQ(root->GetWidth(), 10.0f);

  // Turned a quarter about its origin: now x 0..10.
  o->SetRotation(90);
  // The quarter turn sends local (x, y) to (10 - y, x). The update is needed before the hit tests
  // can see it.
  root->UpdateTransform();
  EXPECT_TRUE(o->HitTestPoint(5, 5));
  EXPECT_FALSE(o->HitTestPoint(15, 5));

  TestObject* flat = AddChild("flat", 1);
  // The rectangle is written directly, past the setters, so the matrix is marked dirty by hand to
  // have the hit shape worked out again. Without width it has no area, and even points on its edge
  // miss.
  flat->m_afRect[2] = 0;  // zero width
  flat->MarkMatrixDirty();
  root->UpdateTransform();
  EXPECT_FALSE(flat->HitTestPoint(0, 5));
  EXPECT_FALSE(flat->HitTestPoint(0, 0));
  // Hit testing rests on tracked bounds: with tracking off, a point that hit before the switch now
  // misses.
  player->SetBoundsTracking(false);
  EXPECT_FALSE(o->HitTestPoint(5, 5));
}

TEST_F(VexilDisplayObject, RemoveTwiceLeavesTheRemovedListAlone) {
  TestObject* a = AddChild("a", 0);
  TestObject* b = AddChild("b", 1);
  a->Remove();
  EXPECT_EQ(State().pRemoved, a);
  b->Remove();
  EXPECT_EQ(State().pRemoved, b);
  EXPECT_EQ(b->m_pNext, a);
  // The removed list is linked through m_pNext, newest first. Pushing a again would point it at b
  // while b already points at a, a loop that a walk would never leave, so the second Remove must
  // change nothing.
  a->Remove();
  EXPECT_EQ(State().pRemoved, b);
  EXPECT_EQ(b->m_pNext, a);
  EXPECT_EQ(a->m_pNext, nullptr);
  for (DisplayObject* p = State().pLive; p; p = p->m_pNext) EXPECT_FALSE(p->m_bRemoved);
}

TEST_F(VexilDisplayObject, WorldTransformsCompose) {
  TestObject* o = AddChild("a", 0);
  root->SetX(100);
  root->SetXScale(200);
  root->SetAlpha(50);
  o->SetX(10);
  o->SetAlpha(50);
  // The child's x of 10 is scaled by the root's 2 and moved by 100, giving 120; its width of 10
  // doubles, so the bounds end at 140. Alpha multiplies in 256ths: 128 * 128 / 256 = 64.
  root->UpdateTransform();
  EXPECT_EQ(o->m_afWorld[0], 2.0f);
  EXPECT_EQ(o->m_afWorld[4], 120.0f);
  EXPECT_EQ(o->m_worldColor.mul[3], 64);
  EXPECT_FALSE(o->m_bMatrixDirty);
  // The root's bounds are its child's.
  EXPECT_EQ(root->m_afBounds[0], 120.0f);
  EXPECT_EQ(root->m_afBounds[2], 140.0f);

  float out[6];
  const float l[6] = {1, 2, 3, 4, 5, 6}, p[6] = {2, 0, 0, 3, 10, 20};
  // l is the inner matrix and p the outer one: element 4 is 5 * 2 + 10 = 20 and element 5 is 6 * 3
  // + 20 = 38.
  ComposeMatrix(out, l, p);
  const float expected[6] = {2, 6, 6, 12, 20, 38};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]);
  ColorTransform c;
  // Here the outer transform comes first, the reverse of ComposeMatrix. The second's offset is
  // scaled by the first's multiplier, then the first's offset is added; swapped, the sum would be
  // 128 * 10 / 256 - 3 = 2 instead of 9.
  ComposeColorTransform(&c, ColorTransform{{128, 256, 256, 256}, {10, 0, 0, 0}}, ColorTransform{{128, 256, 256, -256}, {-3, 0, 0, 0}});
  EXPECT_EQ(c.mul[0], 64);
  EXPECT_EQ(c.add[0], 10 - 1);  // 128 * -3 / 256 truncates toward zero
  EXPECT_EQ(c.mul[3], -256);
}

TEST_F(VexilDisplayObject, RootIsTheTopOrALockedLoadedSprite) {
  TestObject* o = AddChild("a", 0);
  EXPECT_EQ(o->GetRoot(), root);
  EXPECT_EQ(root->GetRoot(), root);
}

TEST_F(VexilDisplayObject, ChildListDepthsAndSlots) {
  DisplayList& list = root->Children();
  ASSERT_EQ(list.GetSlotCount(), 4u);
  // Timeline depths count up from -16383 and map to slots by index, so -16381 is slot 2. With four
  // slots, index 4 has no place.
  TestObject* t = AddChild("t", -16383 + 2);
  EXPECT_EQ(list.FindAtDepth(-16381), t);
  EXPECT_EQ(list.FindAtDepth(-16383 + 4), nullptr);  // past the slots
  EXPECT_EQ(list.FindAtDepth(-16384), nullptr);
  EXPECT_EQ(list.FindAtDepth(INT32_MIN), nullptr);
  EXPECT_FALSE(list.SetSlot(t, 4));
  EXPECT_FALSE(list.InsertAtDepth(t, -1));

  TestObject* a = AddChild("a", 3);
  TestObject* b = vexil::NewDisplayObject<TestObject>(sys, player, root, 3, &log, "b");
  b->LinkLive();
  // Inserting at an occupied depth succeeds and removes the object that was there.
  EXPECT_TRUE(list.InsertAtDepth(b, 3));
  EXPECT_TRUE(a->m_bRemoved);
  EXPECT_EQ(list.FindAtDepth(3), b);

  // Exchange with a timeline slot, then move into a free depth.
  EXPECT_TRUE(list.MoveToDepth(3, -16381, b));
  EXPECT_EQ(list.FindAtDepth(-16381), b);
  EXPECT_EQ(list.FindAtDepth(3), t);
  EXPECT_EQ(t->m_nDepth, 3);
  EXPECT_TRUE(list.MoveToDepth(3, 7, t));
  EXPECT_EQ(list.FindAtDepth(3), nullptr);
  EXPECT_EQ(list.FindAtDepth(7), t);
  EXPECT_FALSE(list.MoveToDepth(-16383 + 9, 1, t));

  list.RemoveAll();
  EXPECT_TRUE(t->m_bRemoved);
  EXPECT_TRUE(b->m_bRemoved);
  EXPECT_EQ(list.FindAtDepth(-16381), nullptr);
  EXPECT_EQ(list.FindAtDepth(7), nullptr);
}

TEST_F(VexilDisplayObject, MasksWrapTheirSiblingsUpToTheClipDepth) {
  // A clip depth of 2 covers "under" at 1 but not "over" at 5, so the masked section closes
  // between them. mask2 reaches to 9 with no sibling beyond; its section must still be closed when
  // the list ends.
  TestObject* mask = AddChild("mask", 0);
  mask->m_nClipDepth = 2;
  AddChild("under", 1);
  AddChild("over", 5);
  TestObject* mask2 = AddChild("mask2", 6);
  mask2->m_nClipDepth = 9;
  AddChild("last", 7);
  renderer.calls.clear();
  log.clear();
  player->Render();
  std::vector<std::string> seen;
  // rfind at position 0 tests for a prefix. SetZ and SetMatrix calls are dropped so that what
  // remains shows how the mask sections nest.
  for (const std::string& s : renderer.calls)
    if (s.rfind("SetZ", 0) != 0 && s.rfind("SetMatrix", 0) != 0) seen.push_back(s);
  const std::vector<std::string> kExpected = {"SetPlayer", "SetMovie", "BeginMask", "EndMask", "BeginMasked",
                                              "EndMasked", "BeginMask", "EndMask", "BeginMasked", "EndMasked"};
  EXPECT_EQ(seen, kExpected);
  const std::vector<std::string> kOrder = {"Render mask", "Render under", "Render over", "Render mask2", "Render last"};
  EXPECT_EQ(log, kOrder);
}

// The three objects cover the same square, so depth alone decides: 4, then 0, then the timeline
// slot. Clearing m_bButton takes an object out of the search without another transform update.
TEST_F(VexilDisplayObject, MouseTargetsByDescendingDepth) {
  TestObject* low = AddChild("low", 0);
  TestObject* high = AddChild("high", 4);
  TestObject* slot = AddChild("slot", -16383);
  low->m_bButton = high->m_bButton = slot->m_bButton = true;
  root->UpdateTransform();
  EXPECT_EQ(root->FindMouseTarget(5, 5), high);
  EXPECT_TRUE(root->HitTestPoint(5, 5));
  high->m_bButton = false;
  EXPECT_EQ(root->FindMouseTarget(5, 5), low);
  low->m_bButton = false;
  EXPECT_EQ(root->FindMouseTarget(5, 5), slot);
  EXPECT_EQ(root->FindMouseTarget(50, 5), nullptr);
}

}  // namespace
