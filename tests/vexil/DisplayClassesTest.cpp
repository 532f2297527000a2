/*
 * Drives the built-in script classes for geometry, transforms, clips, buttons and text fields
 * through ScriptCalls, as a script would, and compares the results with the native display objects
 * behind them. The fixture has played one frame before a test begins, and clip is the script
 * object of root, so what a script sets on clip can be read from root. Tests of masking and of
 * timeline jumps call the child list directly. A timeline child has two numbers, its depth and a
 * slot index that is larger by 16383.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vexil/Button.h"
#include "vexil/DynamicText.h"
#include "vexil/PlayerFixture.h"
#include "vexil/ScriptCalls.h"
#include "vexil/TimelineFixture.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/DisplayList.h"

using namespace vexil;
using vexil_test::ScriptCalls;

namespace {

// The timeline movie's root after its first frame, with script access through the built-in
// prototypes.
class VexilDisplayClasses : public vexil_test::TimelineTest {
protected:
  // ScriptCalls needs the system made by the base, and root has children such as kid and a once
  // Advance has played the first frame.
  void SetUp() override {
    TimelineTest::SetUp();
    s = std::make_unique<ScriptCalls>(sys);
    player->Advance();
    clip = GetScriptObject(Context(), root);
  }
  void TearDown() override {
    // clip holds a script object and s works on sys, so both have to go before the base tears the
    // system down.
    clip = Value();
    s.reset();
    TimelineTest::TearDown();
  }
  // Values are listed as a, b, c, d, tx, ty, and want must hold six of them, since it is indexed
  // without a check. The tolerance of 1e-6 lets the cosine of a rounded quarter turn, about -4e-8,
  // count as 0.
  void ExpectMatrix(const Value& m, std::vector<float> want) {
    const char* apNames[] = {"a", "b", "c", "d", "tx", "ty"};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->Number(m, apNames[i]), want[size_t(i)], 1e-6) << apNames[i];
  }
  void ExpectRect(const Value& r, std::vector<float> want) {
    const char* apNames[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s->Number(r, apNames[i]), want[size_t(i)]) << apNames[i];
  }
  Value Num(float f) { return ScriptCalls::Num(f); }
  Value Int(int32_t n) { return ScriptCalls::Int(n); }

  std::unique_ptr<ScriptCalls> s;
  Value clip;
};

// --- geometry ------------------------------------------------------------------------------------

TEST_F(VexilDisplayClasses, MatrixRotationBoxesInverseAndText) {
  Value m = s->New("flash.geom.Matrix");
  ASSERT_NE(CastMatrix(m), nullptr);
  ExpectMatrix(m, {0, 0, 0, 0, 0, 0});  // not the identity
  s->Set(m, "tx", Num(7));
  s->Call(m, "rotate", {Num(float(M_PI / 2))});
  // rotate writes a pure rotation over the matrix, not a product with it: the zero matrix turns
  // into 0, -1, 1, 0 and the tx of 7 is gone.
  ExpectMatrix(m, {0, -1, 1, 0, 0, 0});

  Value g = s->New("flash.geom.Matrix", {Num(1), Num(2), Num(3), Num(4)});
  s->Call(g, "createGradientBox", {Num(100), Num(50), Num(1), Num(10), Num(20)});
  // Sizes and offsets end in tx and ty alone: (100 + 10) / 2 = 55 and (50 + 20) / 2 = 35. The
  // values a to d stay 1, 2, 3, 4.
  ExpectMatrix(g, {1, 2, 3, 4, 55, 35});

  Value v = s->New("flash.geom.Matrix", {Num(2), Num(0), Num(0), Num(2), Num(10), Num(20)});
  s->Call(v, "invert");
  // The translation is negated as it stands and not scaled by the inverted part, so tx is -10, not
  // -5.
  ExpectMatrix(v, {0.5f, 0, 0, 0.5f, -10, -20});
  Value mirror = s->New("flash.geom.Matrix", {Num(-1), Num(0), Num(0), Num(1), Num(3), Num(4)});
  s->Call(mirror, "invert");  // determinant -1: the 2x2 part becomes zero
  ExpectMatrix(mirror, {0, 0, 0, 0, -3, -4});

  Value t = s->New("flash.geom.Matrix", {Num(1), Num(0), Num(0), Num(1), Num(0.5f), Num(2)});
  EXPECT_EQ(s->Text(s->Call(t, "toString")), "(a=1, b=0, c=0, d=1, tx=0.5, ty=2)");
  s->Call(t, "translate", {Num(5), Num(6)});  // replaced, not added
  ExpectMatrix(t, {1, 0, 0, 1, 5, 6});
  Value p = s->Call(t, "transformPoint", {s->New("flash.geom.Point", {Num(1), Num(2)})});
  EXPECT_FLOAT_EQ(s->Number(p, "x"), 6);
  EXPECT_FLOAT_EQ(s->Number(p, "y"), 8);
  EXPECT_TRUE(std::isnan(s->Number(s->Call(t, "deltaTransformPoint", {Int(1)}), "x")));

  // concat: this first, then the argument.
  Value a = s->New("flash.geom.Matrix", {Num(2), Num(0), Num(0), Num(3), Num(1), Num(1)});
  s->Call(a, "concat", {s->New("flash.geom.Matrix", {Num(1), Num(0), Num(0), Num(1), Num(10), Num(20)})});
  // tx is 1 + 10 = 11 and ty is 1 + 20 = 21. The scale below then acts on these as well: 11 * 2 =
  // 22 and 21 * 3 = 63.
  ExpectMatrix(a, {2, 0, 0, 3, 11, 21});
  s->Call(a, "scale", {Num(2), Num(3)});
  ExpectMatrix(a, {4, 0, 0, 9, 22, 63});
  s->Call(a, "identity");
  ExpectMatrix(a, {1, 0, 0, 1, 0, 0});
}

TEST_F(VexilDisplayClasses, RectangleOverlapUnionEmptinessAndText) {
  Value r = s->New("flash.geom.Rectangle", {Num(0), Num(0), Num(10), Num(10)});
  Value touching = s->New("flash.geom.Rectangle", {Num(10), Num(0), Num(5), Num(5)});
  // Edges that touch count as overlap: both share x = 10, and the common part has width 0 and
  // height 5.
  EXPECT_TRUE(ToBoolean(s->Call(r, "intersects", {touching})));
  ExpectRect(s->Call(r, "intercetion", {touching}), {10, 0, 0, 5});
  ExpectRect(s->Call(r, "union", {touching}), {0, 0, 15, 10});
  Value far = s->New("flash.geom.Rectangle", {Num(20), Num(20), Num(1), Num(1)});
  EXPECT_FALSE(ToBoolean(s->Call(r, "intersects", {far})));
  ExpectRect(s->Call(r, "intercetion", {far}), {0, 0, 0, 0});
  ExpectRect(s->Call(r, "intercetion", {Int(3)}), {0, 0, 0, 0});
  EXPECT_EQ(s->Get(r, "intersection").Code(), kTypeUndefined);  // the kept spelling only

  // One zero side does not make a rectangle empty. A NaN width does not either, as NaN neither
  // equals zero nor lies below it.
  EXPECT_FALSE(ToBoolean(s->Call(s->New("flash.geom.Rectangle", {Num(0), Num(0), Num(0), Num(5)}), "isEmpty")));
  EXPECT_TRUE(ToBoolean(s->Call(s->New("flash.geom.Rectangle"), "isEmpty")));
  EXPECT_FALSE(ToBoolean(s->Call(s->New("flash.geom.Rectangle", {Num(0), Num(0), Num(NAN), Num(0)}), "isEmpty")));
  EXPECT_EQ(s->Text(s->Call(s->New("flash.geom.Rectangle", {Num(1), Num(2), Num(3), Num(4)}), "toString")),
            "( x = 1, y = 2, w = 3, h = 4 )");
}

TEST_F(VexilDisplayClasses, PointClassFunctionsAndConstructors) {
  Value p = s->New("flash.geom.Point", {Num(0), Num(0)});
  Value q = s->New("flash.geom.Point", {Num(10), Num(10)});
  Value cls = s->Get(s->Get(s->Get(ValueFromObject(GlobalObject(Context())), "flash"), "geom"), "Point");
  EXPECT_EQ(ToNumber(s->Call(cls, "distance", {p, p})), 0.0);
  EXPECT_FLOAT_EQ(float(ToNumber(s->Call(cls, "distance", {p, q}))), std::sqrt(200.0f));
  EXPECT_TRUE(std::isnan(ToNumber(s->Call(cls, "distance", {p, Int(1)}))));
  Value i = s->Call(cls, "interpolate", {p, q, Num(0.25f)});
  // 0 + 0.25 * (10 - 0) = 2.5: the fraction runs from the first point to the second.
  EXPECT_FLOAT_EQ(s->Number(i, "x"), 2.5f);
  EXPECT_FLOAT_EQ(s->Number(i, "y"), 2.5f);
  EXPECT_EQ(s->Call(cls, "interpolate", {p, Int(1), Num(0.5f)}).Code(), kTypeUndefined);
  Value polar = s->Call(cls, "polar", {Num(2), Num(0)});
  EXPECT_FLOAT_EQ(s->Number(polar, "x"), 2.0f);

  // Missing constructor arguments are 0.
  Value one = s->New("flash.geom.Point", {Num(1)});
  EXPECT_EQ(s->Number(one, "y"), 0.0f);
  Value ct = s->New("flash.geom.ColorTransform");
  // Multipliers start at 0 too, not at the neutral 1, so a transform made without arguments would
  // blank what it is applied to.
  EXPECT_EQ(s->Number(ct, "redMultiplier"), 0.0f);
  EXPECT_EQ(s->Number(ct, "alphaOffset"), 0.0f);
  s->Set(ct, "rgb", Int(0x123456));
  EXPECT_EQ(ToInteger(s->Get(ct, "rgb")), 0x123456);
  s->Set(ct, "redOffset", Num(300));  // not masked: spills into the higher bits
  // rgb is put together from the offsets: 300 is 0x12C, whose 1 lands in bit 24, so the result is
  // 0x012C3456.
  EXPECT_EQ(ToInteger(s->Get(ct, "rgb")), (300 << 16) | 0x3456);
}

TEST_F(VexilDisplayClasses, TransformIsALiveViewOfItsClip) {
  Sprite* kid = static_cast<Sprite*>(Child("kid"));
  ASSERT_NE(kid, nullptr);
  Value kidClip = GetScriptObject(Context(), kid);
  Value t = s->Get(kidClip, "transform");
  ASSERT_NE(CastTransform(t), nullptr);
  Value m1 = s->Get(t, "matrix");
  Value m2 = s->Get(t, "matrix");
  ASSERT_NE(CastMatrix(m1), nullptr);
  // Each read of matrix builds a new object with the clip's values; editing one changes the clip
  // once it is assigned to the transform.
  EXPECT_NE(m1.u.pObject, m2.u.pObject);
  s->Set(m1, "tx", Num(33));
  EXPECT_NE(kid->GetX(), 33.0f);  // not until assigned back
  s->Set(t, "matrix", m1);
  EXPECT_EQ(kid->GetX(), 33.0f);

  Value ct = s->New("flash.geom.ColorTransform", {Num(0.5f), Num(1), Num(1), Num(1), Num(10), Num(0), Num(0), Num(-5)});
  s->Set(t, "colorTransform", ct);
  // Multipliers are kept in 256ths, 0.5 * 256 = 128, while offsets are kept as they are.
  EXPECT_EQ(kid->m_localColor.mul[0], 128);
  EXPECT_EQ(kid->m_localColor.add[0], 10);
  EXPECT_EQ(kid->m_localColor.add[3], -5);
  EXPECT_FLOAT_EQ(s->Number(s->Get(t, "colorTransform"), "redMultiplier"), 0.5f);
  s->Set(t, "pixelBounds", s->New("flash.geom.Rectangle", {Num(1), Num(2), Num(3), Num(4)}));
  ExpectRect(s->Get(t, "pixelBounds"), {1, 2, 3, 4});

  // Assigning a transform object to another clip copies its matrix.
  Sprite* other = root->CreateEmptyMovieClip(sys->InternName("other"), 3);
  ASSERT_NE(other, nullptr);
  s->Set(GetScriptObject(Context(), other), "transform", t);
  EXPECT_EQ(other->GetX(), 33.0f);

  // Without a target, or once the clip is gone, the getters give undefined.
  Value none = s->New("flash.geom.Transform");
  ASSERT_NE(CastTransform(none), nullptr);
  for (const char* p : {"matrix", "colorTransform", "pixelBounds", "concatenatedMatrix", "concatenatedColorTransform"})
    EXPECT_EQ(s->Get(none, p).Code(), kTypeUndefined) << p;
  // Made while the clip is alive, so the reads below test a view whose target has gone. other must
  // not be used after Advance.
  Value view = s->New("flash.geom.Transform", {GetScriptObject(Context(), other)});
  RemoveMovieClip(other);
  player->Advance();  // the removal queue is emptied
  EXPECT_EQ(s->Get(view, "matrix").Code(), kTypeUndefined);
  // The setter has to notice the missing target as the getters do, or it would write to a freed
  // clip.
  s->Set(view, "matrix", m1);  // nothing to change
}

// --- child list ----------------------------------------------------------------------------------

TEST_F(VexilDisplayClasses, AMaskAtMinusTenMasksMinusNineToMinusFive) {
  DisplayList list(sys->m_pMemory, 16384);
  std::vector<std::string> log;
  // Puts an object that logs its Render straight into a slot. nClip is the last depth a mask
  // covers, or kNoClipDepth for an ordinary child; these depths are negative and slots are not,
  // hence the bias.
  const auto place = [&](const char* pName, int32_t nDepth, int32_t nClip) {
    auto* p = NewDisplayObject<vexil_test::TestObject>(sys, player, root, nDepth, &log, pName);
    p->LinkLive();
    p->m_nClipDepth = nClip;
    EXPECT_TRUE(list.SetSlot(p, uint32_t(nDepth + kTimelineDepthBias)));
    return p;
  };
  place("mask", -10, -5);
  place("in1", -9, kNoClipDepth);
  place("in2", -5, kNoClipDepth);
  place("out", -4, kNoClipDepth);
  place("open", -3, -1);
  place("last", -2, kNoClipDepth);
  renderer.calls.clear();
  list.Render(&renderer);
  std::vector<std::string> seen;
  size_t nLog = 0;
  for (const std::string& c : renderer.calls) {
    // The renderer and the objects write separate logs. One SetMatrix belongs to each drawn
    // object, so it marks the place where the next Render entry goes in; SetZ is left out.
    if (c.rfind("SetMatrix", 0) == 0) seen.push_back(log[nLog++]);
    else if (c.rfind("SetZ", 0) != 0) seen.push_back(c);
  }
  // The mask at -10 covers -9 to -5 and is closed before -4. The one at -3 reaches to -1, but the
  // children end at -2, so EndMasked has to follow the last of them.
  const std::vector<std::string> kExpected = {
      "BeginMask", "Render mask", "EndMask", "BeginMasked", "Render in1", "Render in2", "EndMasked", "Render out",
      "BeginMask", "Render open", "EndMask", "BeginMasked", "Render last", "EndMasked"};
  EXPECT_EQ(seen, kExpected);
  for (int32_t d = -10; d <= -2; ++d) list.RemoveSlot(uint32_t(d + kTimelineDepthBias));
}

TEST_F(VexilDisplayClasses, ATimelineJumpKeepsChildrenOfTheSameCharacter) {
  DisplayList& list = root->Children();
  DisplayObject* kid = list.GetSlot(0);
  DisplayObject* button = list.GetSlot(1);
  ASSERT_NE(kid, nullptr);
  ASSERT_NE(button, nullptr);
  list.BeginRebuild();
  EXPECT_EQ(list.FindByName(sys->InternName("kid")), nullptr);  // names leave with the old frame
  // A spare is handed back when both slot and placement id fit. The id is off by one here, so the
  // button stays unclaimed and EndRebuild removes it.
  EXPECT_EQ(list.TakeSpare(1, button->m_nPlacementId + 1), nullptr);
  EXPECT_EQ(list.TakeSpare(0, kid->m_nPlacementId), kid);
  // A claimed spare has to be put back in its slot before EndRebuild; its name can then be found
  // again.
  list.SetSlot(kid, 0);
  list.EndRebuild();
  EXPECT_EQ(list.GetSlot(0), kid);
  EXPECT_FALSE(kid->m_bRemoved);
  EXPECT_TRUE(button->m_bRemoved);
  EXPECT_EQ(list.FindByName(sys->InternName("kid")), kid);
}

TEST_F(VexilDisplayClasses, ASwapIntoAnEmptyTimelineDepthLeavesNoMapNode) {
  Sprite* dyn = root->CreateEmptyMovieClip(sys->InternName("dyn"), 7);
  ASSERT_NE(dyn, nullptr);
  DisplayList& list = root->Children();
  ASSERT_EQ(list.GetScriptChildCount(), 1u);
  ASSERT_EQ(list.GetSlot(3), nullptr);
  // Slot 3 is depth 3 - 16383 = -16380. Script depths are kept in a map and timeline depths in
  // slots, so the clip has to leave the map entry for 7 or it would be listed twice.
  s->Call(GetScriptObject(Context(), dyn), "swapDepths", {Int(-16383 + 3)});
  EXPECT_EQ(list.GetSlot(3), dyn);
  EXPECT_EQ(dyn->m_nDepth, -16380);
  EXPECT_EQ(list.GetScriptChildCount(), 0u);
  EXPECT_EQ(list.FindAtDepth(7), nullptr);
}

TEST_F(VexilDisplayClasses, ScriptDepthsOutsideTheRangesReachNothing) {
  DisplayList& list = root->Children();
  const int32_t nSlots = int32_t(list.GetSlotCount());
  EXPECT_EQ(s->Call(clip, "createEmptyMovieClip", {s->Name("big"), Int(kMaxScriptDepth + 1)}).Code(), kTypeUndefined);
  Value top = s->Call(clip, "createEmptyMovieClip", {s->Name("top"), Int(kMaxScriptDepth)});
  ASSERT_EQ(top.Code(), kTypeMovieClip);
  // The values lie just past the ends or far out: above the highest script depth, below the first
  // timeline depth, and the first depth behind the slots. INT32_MAX would overflow once the bias
  // is added, so the range test has to come first.
  for (int32_t d : {kMaxScriptDepth + 1, INT32_MAX, -16384, INT32_MIN, -16383 + nSlots})
    EXPECT_EQ(s->Call(clip, "getInstanceAtDepth", {Int(d)}).Code(), kTypeUndefined) << d;
  EXPECT_EQ(s->Call(clip, "getInstanceAtDepth", {Int(kMaxScriptDepth)}).u.pObject, top.u.pObject);
  for (int32_t d : {kMaxScriptDepth + 1, -16383 + nSlots, INT32_MIN}) {
    s->Call(top, "swapDepths", {Int(d)});
    EXPECT_EQ(DisplayObjectOf(top)->m_nDepth, kMaxScriptDepth) << d;
  }
  EXPECT_FALSE(list.InsertAtDepth(DisplayObjectOf(top), kMaxScriptDepth + 1));
  // The timeline's first depth holds the kid clip; the button's depth gives no clip.
  EXPECT_EQ(DisplayObjectOf(s->Call(clip, "getInstanceAtDepth", {Int(-16383)})), Child("kid"));
  EXPECT_EQ(s->Call(clip, "getInstanceAtDepth", {Int(-16382)}).Code(), kTypeUndefined);
}

// --- MovieClip -------------------------------------------------------------------------------------

TEST_F(VexilDisplayClasses, ClipPropertiesFollowTheirFloatRules) {
  struct Case {
    const char* pName;
    float fSet, fRead;
  };
  // Positions are kept as whole twentieths: 10.06 * 20 = 201.2 becomes 201, read back as 10.05,
  // cut toward zero for both signs. 2e8 * 20 does not fit 32 bits and gives the lowest integer,
  // which divided by 20 is about -107374184. Alpha is kept in 256ths: 33 gives 84, and 84 / 256 is
  // 32.8125 percent. Whole turns are taken off an angle, so 270 reads as -90.
  const Case kCases[] = {{"_x", 10.06f, 10.05f},          {"_x", -10.06f, -10.05f}, {"_x", 2e8f, -107374184.0f},
                         {"_y", -2e8f, -107374184.0f},     {"_rotation", 270, -90},  {"_rotation", -540, -180},
                         {"_alpha", 33, 32.8125f},        {"_alpha", 50, 50},       {"_xscale", 200, 200}};
  for (const Case& k : kCases) {
    s->Set(clip, k.pName, Num(k.fSet));
    EXPECT_NEAR(s->Number(clip, k.pName), k.fRead, 1e-4) << k.pName << " " << k.fSet;
  }
  s->Set(clip, "_x", Num(NAN));
  EXPECT_NEAR(s->Number(clip, "_x"), -107374184.0f, 1e-4);
  s->Set(clip, "_rotation", Num(INFINITY));
  EXPECT_TRUE(std::isnan(s->Number(clip, "_rotation")));
}

TEST_F(VexilDisplayClasses, FrameStringsAndSteps) {
  ASSERT_EQ(ToInteger(s->Get(clip, "_totalframes")), 5);
  s->Call(clip, "gotoAndStop", {Int(3)});
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 3);
  EXPECT_FALSE(root->IsPlaying());
  s->Call(clip, "play");
  // Frame numbers below 1 are ignored as a whole: neither the frame nor the playing state changes,
  // though gotoAndStop was called.
  for (int32_t n : {0, -3}) {
    s->Call(clip, "gotoAndStop", {Int(n)});
    EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 3) << n;
    EXPECT_TRUE(root->IsPlaying()) << n;
  }
  s->Call(clip, "gotoAndStop", {Int(99)});  // past the end: frame 1
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 1);
  EXPECT_FALSE(root->IsPlaying());
  s->Call(clip, "gotoAndPlay", {s->Name("4")});
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 4);
  EXPECT_TRUE(root->IsPlaying());
  // A string that reads wholly as a number is a frame number; a leading blank and hexadecimal are
  // accepted.
  s->Call(clip, "gotoAndStop", {s->Name(" 0x2")});
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 2);
  s->Call(clip, "gotoAndPlay", {s->Name("lbl")});
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 3);
  s->Call(clip, "gotoAndStop", {s->Name("4x")});  // trailing text: a label, and no such label
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 3);
  // The failed jump also leaves the clip playing, as gotoAndPlay above set it.
  EXPECT_TRUE(root->IsPlaying());

  s->Call(clip, "gotoAndStop", {Int(1)});
  s->Call(clip, "prevFrame");
  // Steps wrap round: one back from 1 gives 5, the last frame, and one forward from 5 gives 1.
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 5);
  s->Call(clip, "nextFrame");
  EXPECT_EQ(ToInteger(s->Get(clip, "_currentframe")), 1);
  EXPECT_FALSE(root->IsPlaying());

  Value empty = s->Call(clip, "createEmptyMovieClip", {s->Name("e"), Int(1)});
  s->Call(empty, "prevFrame");
  EXPECT_EQ(ToInteger(s->Get(empty, "_currentframe")), 0);
  EXPECT_FALSE(DisplayObjectOf(empty) == nullptr);
}

TEST_F(VexilDisplayClasses, ClipCreationDepthsAndHits) {
  EXPECT_EQ(s->Call(clip, "attachMovie", {s->Name("nothing"), s->Name("x"), Int(1)}).Code(), kTypeUndefined);
  Value attached = s->Call(clip, "attachMovie", {s->Name("lnk"), s->Name("x"), Int(1)});
  ASSERT_EQ(attached.Code(), kTypeMovieClip);
  EXPECT_EQ(s->Get(clip, "x").u.pObject, attached.u.pObject);
  EXPECT_EQ(s->Call(clip, "duplicateMovieClip", {s->Name("copy"), Int(2)}).Code(), kTypeUndefined);  // the root
  Value copy = s->Call(attached, "duplicateMovieClip", {s->Name("copy"), Int(2)});
  ASSERT_EQ(copy.Code(), kTypeMovieClip);
  const int32_t nFirst = ToInteger(s->Call(clip, "getNextHighestDepth"));
  // The second call hands out a new depth although nothing was placed in between, so this is not a
  // plain query.
  EXPECT_EQ(ToInteger(s->Call(clip, "getNextHighestDepth")), nFirst + 1);

  s->Call(copy, "swapDepths", {attached});
  // Given a clip instead of a number, swapDepths makes the two change places: copy goes from 2 to
  // 1.
  EXPECT_EQ(ToInteger(s->Call(copy, "getDepth")), 1);
  EXPECT_EQ(ToInteger(s->Call(attached, "getDepth")), 2);
  s->Call(copy, "removeMovieClip");
  EXPECT_TRUE(DisplayObjectOf(copy) == nullptr || DisplayObjectOf(copy)->m_bRemoved);
  // A removed clip takes no new children (they would never be freed).
  EXPECT_EQ(s->Call(copy, "createEmptyMovieClip", {s->Name("late"), Int(1)}).Code(), kTypeUndefined);
  s->Call(s->Get(clip, "kid"), "removeMovieClip");  // timeline depth: stays
  EXPECT_FALSE(Child("kid")->m_bRemoved);

  EXPECT_FALSE(ToBoolean(s->Call(clip, "hitTest", {Num(5), Num(5), Int(1)})));
  EXPECT_FALSE(ToBoolean(s->Call(clip, "hitTest")));
  EXPECT_EQ(s->Get(clip, "_parent").Code(), kTypeNull);
  EXPECT_EQ(s->Get(attached, "_parent").u.pObject, clip.u.pObject);
  EXPECT_EQ(s->Get(attached, "_root").u.pObject, clip.u.pObject);
  EXPECT_EQ(s->Get(clip, "_target").Code(), kTypeUndefined);
  s->Set(clip, "_target", Int(1));
  EXPECT_EQ(s->Get(clip, "_target").Code(), kTypeUndefined);
}

TEST_F(VexilDisplayClasses, NamesBlendModesAndSizes) {
  Value kid = s->Get(clip, "kid");
  s->Set(kid, "_name", s->Name("renamed"));
  EXPECT_EQ(s->Text(s->Get(kid, "_name")), "renamed");
  EXPECT_EQ(s->Get(clip, "renamed").u.pObject, kid.u.pObject);
  EXPECT_EQ(s->Get(clip, "kid").Code(), kTypeUndefined);

  s->Set(kid, "blendMode", s->Name("screen"));
  EXPECT_EQ(DisplayObjectOf(kid)->GetBlendMode(), 4);
  EXPECT_EQ(s->Text(s->Get(kid, "blendMode")), "screen");
  s->Set(kid, "blendMode", s->Name("Screen"));
  EXPECT_EQ(DisplayObjectOf(kid)->GetBlendMode(), 4);
  s->Set(kid, "blendMode", Int(99));
  EXPECT_EQ(DisplayObjectOf(kid)->GetBlendMode(), 99);
  EXPECT_EQ(s->Text(s->Get(kid, "blendMode")), "");

  // A clip of no size keeps its matrix when given a width or a height.
  Value e = s->Call(clip, "createEmptyMovieClip", {s->Name("e"), Int(4)});
  DisplayObject* d = DisplayObjectOf(e);
  ASSERT_EQ(d->GetWidth(), 0.0f);
  s->Set(e, "_width", Num(50));
  s->Set(e, "_height", Num(50));
  // Reaching width 50 from 0 would need a scale of 50 / 0, so a, b, c and d have to stay the
  // identity.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->m_afLocal[i], (i == 0 || i == 3) ? 1.0f : 0.0f) << i;
}

void Nothing(InterpreterContext*, const Value&, const Value*, int, Value& r) { r.SetUndefined(); }

TEST_F(VexilDisplayClasses, HandlerPropertiesAndOwnMembersOverChildren) {
  Value fn;
  fn.SetNative(FrameNative<Nothing>);
  s->Set(clip, "onEnterFrame", fn);
  EXPECT_EQ(s->Get(clip, "onEnterFrame").u.pfnNative, fn.u.pfnNative);
  ASSERT_NE(root->GetEventHandler(kNameOnEnterFrame), nullptr);
  // A value that cannot be called takes the handler away instead of replacing it.
  s->Set(clip, "onEnterFrame", Int(1));
  EXPECT_EQ(root->GetEventHandler(kNameOnEnterFrame), nullptr);

  Value button = s->Get(clip, "a");
  ASSERT_EQ(button.Code(), kTypeButton);
  s->Set(button, "onPress", fn);
  EXPECT_EQ(s->Get(button, "onPress").u.pfnNative, fn.u.pfnNative);
  EXPECT_EQ(s->Get(button, "onKeyDown").Code(), kTypeUndefined);

  // An own member of the clip hides the child of the same name.
  Value kid = s->Get(clip, "kid");
  ASSERT_EQ(kid.Code(), kTypeMovieClip);
  DefineOwnMember("kid", static_cast<Object*>(clip.u.pObject), Int(5));
  EXPECT_EQ(ToInteger(s->Get(clip, "kid")), 5);
}

TEST_F(VexilDisplayClasses, TextFieldMembers) {
  s->Call(clip, "gotoAndStop", {Int(3)});
  Value field = s->Get(clip, "b");
  ASSERT_EQ(field.Code(), kTypeTextField);
  auto* t = static_cast<DynamicText*>(DisplayObjectOf(field));
  s->Set(field, "textColor", Int(0x12345678));
  // Colours keep 24 bits: the top byte 0x12 is dropped, and -1 becomes 0xFFFFFF.
  EXPECT_EQ(ToInteger(s->Get(field, "textColor")), 0x345678);
  s->Set(field, "textColor", Int(-1));
  EXPECT_EQ(ToInteger(s->Get(field, "textColor")), 0xFFFFFF);
  s->Set(field, "borderColor", Int(0x0000FF));
  EXPECT_EQ(ToInteger(s->Get(field, "borderColor")), 0xFF);

  // Cleared by hand, so that a flag seen afterwards was set by the assignment.
  t->m_bNeedsLayout = false;
  s->Set(field, "text", s->Name(t->GetText()));
  EXPECT_FALSE(t->m_bNeedsLayout);  // the same text changes nothing
  s->Set(field, "text", s->Name("\xC3\xA9"));
  EXPECT_TRUE(t->m_bNeedsLayout);
  // The length counts bytes: the text is one character of two UTF-8 bytes.
  EXPECT_EQ(ToInteger(s->Get(field, "length")), 2);
  EXPECT_EQ(s->Text(s->Get(clip, "v")), "\xC3\xA9");  // the bound variable follows

  s->Set(field, "autoSize", ScriptCalls::Int(1) /* true */);
  s->Set(field, "autoSize", [] {
    Value v;
    v.SetBoolean(true);
    return v;
  }());
  // The boolean true selects left. Names have to match in case, so CENTER changes nothing and left
  // stays.
  EXPECT_EQ(s->Text(s->Get(field, "autoSize")), "left");
  s->Set(field, "autoSize", s->Name("CENTER"));
  EXPECT_EQ(s->Text(s->Get(field, "autoSize")), "left");
  s->Set(field, "autoSize", s->Name("right"));
  EXPECT_EQ(s->Text(s->Get(field, "autoSize")), "right");

  const float fWidth = t->GetWidth();
  s->Set(field, "_width", Num(fWidth + 40));
  // With autoSize still at right, the width set by script does not stick, while _x below does move
  // the field.
  EXPECT_EQ(s->Number(field, "_width"), fWidth);
  s->Set(field, "_x", Num(4));
  EXPECT_EQ(t->GetX(), 4.0f);
  s->Set(field, "border", ScriptCalls::Int(1));
  EXPECT_TRUE(ToBoolean(s->Get(field, "border")));
}

}  // namespace
