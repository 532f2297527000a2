// The target locator (cone, circle, arrow length and draw states, labels) and the field locator
// (edge kinds, markers, distances, edge arrows), with the label texts they read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine/frontend/QxModel.h"
#include "engine/model/Actor.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudFieldLocator.h"
#include "game/hud/HudLabelText.h"
#include "game/hud/HudLocator.h"
#include "game/hud/HudModelDraw.h"
#include "game/hud/HudParameter.h"
#include "online/OnlineGameInfo.h"
#include "render/RenderTexturePool.h"
#include "save/SettingParamList.h"
#include "ui/TextDataList.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;

// Places world points around the view and checks what the two locators and the label text helpers
// make of them. Points are projected to a 1280 by 720 screen with its centre at (640, 360);
// symbols, numbers and texts go to the draw recorder, while the arrow model goes to ArrowRecorder.
// Names come from the online records and the global text list, which a test fills before drawing
// and TearDown clears. The field locator tests reuse the same fixture.
constexpr float kRadians = 0.0174532924f;

// Takes the place of the HUD's model drawing for as long as it exists and keeps what each draw
// received, in order.
class ArrowRecorder : public COrv7HudModelDraw {
public:
  ArrowRecorder() { SetInstance(this); }
  ~ArrowRecorder() override { SetInstance(nullptr); }
  // A copy would clear the shared instance in its destructor while the original was still in use.
  ArrowRecorder(const ArrowRecorder&) = delete;
  ArrowRecorder& operator=(const ArrowRecorder&) = delete;
  void Draw(ORV::COrv7Actor&, const zylib::Matrix44& m) override {
    // The flags are read during the draw because the caller puts the old ones back afterwards.
    flags.push_back(QxModelGetDrawFlags());
    models.push_back(m);
  }
  std::vector<uint32_t> flags;
  std::vector<zylib::Matrix44> models;
};

// An activated aircraft that reports itself as another player, which makes the locator look up its
// label through m_nOnlineKey in the online records.
class RemotePlayer : public ORV::COrv7ObjBase {
public:
  RemotePlayer() {
    m_nKind = ORV::kObjKindOtherPlayerPlane;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_uState |= kActivated;
    m_current.m_mtxRotation.SetIdentity();
  }
  bool IsOtherPlayer() const override { return true; }
};

// A point seen fDegrees right of the view centre at 1000 m (the camera looks down -z).
zylib::Vector4 OffCentre(float fDegrees, float fDistance = 1000.0f) {
  // Sine and cosine keep the point at the asked distance whatever the angle: 6 degrees at 1000
  // gives about (104.5, 0, -994.5).
  return {std::sin(fDegrees * kRadians) * fDistance, 0.0f, -std::cos(fDegrees * kRadians) * fDistance, 1.0f};
}

class HudLocatorTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    // The first argument is the arrow model and the second the alert ring, which these tests do
    // without. The HUD adopts the actor, so it is not deleted here.
    COrv7Hud::AdoptModels(new ORV::COrv7Actor(), nullptr);
  }
  void TearDown() override {
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7TextDataList::GetGlobal().Clear();
    hudtest::HudTest::TearDown();
  }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::Pilot pilot;
  hudtest::DrawRecorder draw;
};

TEST_F(HudLocatorTest, ATargetThreeDegreesOffCentreGetsNoArrowAndSixDegreesDoes) {
  zylib::Vector2 at;
  // A result of 0 means no marker is needed; the cone's edge lies somewhere between three and six
  // degrees.
  EXPECT_EQ(LocatorPlaceMarker(OffCentre(3.0f), &at, 10.0f), 0);
  EXPECT_EQ(LocatorPlaceMarker(OffCentre(6.0f), &at, 10.0f), 1);
  // The target is directly to the right, so the whole radius goes into x and y stays at 360.
  EXPECT_NEAR(at.x, 640.0f + ScaleUniform(140.0f), 1e-3f) << "on the 140-unit circle";
  EXPECT_NEAR(at.y, 360.0f, 1e-3f);
  // A point on the camera has no direction to point in, so it gets no marker.
  EXPECT_EQ(LocatorPlaceMarker(COrv7CameraSet::GetInstance().m_vCameraPosition, &at, 0.0f), 0) << "on the camera";
}

TEST_F(HudLocatorTest, ATargetAtTwoAndAHalfKilometresDrawsTheArrowOneAndAHalfTimesAsLong) {
  EXPECT_FLOAT_EQ(LocatorArrowLength(2500.0f), 1.5f * LocatorArrowLength(900.0f));
  EXPECT_FLOAT_EQ(LocatorArrowLength(5000.0f), 2.0f);
  hudtest::Flying flying(&pilot);
  ArrowRecorder model;
  ASSERT_EQ(LocatorDrawArrow(OffCentre(30.0f, 2500.0f)), 1);
  ASSERT_EQ(LocatorDrawArrow(OffCentre(30.0f, 900.0f)), 1);
  // Each arrow is drawn in two passes, so indexes 0 and 1 belong to the far target and 2 and 3 to
  // the near one.
  ASSERT_EQ(model.models.size(), 4u);
  // Measures the y column of the upper three rows and leaves out the translation row. Comparing
  // two such lengths cancels any scale that both arrows share.
  auto lengthY = [](const zylib::Matrix44& m) {
    return std::sqrt(m.row[0].y * m.row[0].y + m.row[1].y * m.row[1].y + m.row[2].y * m.row[2].y);
  };
  EXPECT_NEAR(lengthY(model.models[0]) / lengthY(model.models[2]), 1.5f, 1e-4f);
}

TEST_F(HudLocatorTest, TheArrowDrawsTwiceWithFlagTwentyAndTheWireThenSolidStates) {
  hudtest::Flying flying(&pilot);
  ArrowRecorder model;
  // With a bit already set, 0x21 shows that 0x20 is added to the flags, and the later check for
  // 0x1 shows that they are restored.
  QxModelSetDrawFlags(0x1u);
  ASSERT_EQ(LocatorDrawArrow(OffCentre(30.0f)), 1);
  ASSERT_EQ(model.flags.size(), 2u);
  EXPECT_EQ(model.flags[0], 0x21u);
  EXPECT_EQ(model.flags[1], 0x21u);
  EXPECT_EQ(QxModelGetDrawFlags(), 0x1u);
  QxModelSetDrawFlags(0u);

  // The render states are read back from a real device, because the callback writes straight to
  // it.
  IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(pD3D, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.Windowed = TRUE;
  IDirect3DDevice9* pDevice = nullptr;
  ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice), D3D_OK);
  // Zero is not a valid value of either state, so a read that fills in nothing cannot pass.
  DWORD fill = 0, cull = 0;
  // The second argument selects the pass and is not used as an address here. Null is the first
  // pass, wireframe (2) with no culling (1).
  LocatorArrowRenderState(pDevice, nullptr);
  pDevice->GetRenderState(D3DRS_FILLMODE, &fill);
  pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(fill, 2u);
  EXPECT_EQ(cull, 1u);
  // Any address would do for the type, but the value 1 marks the second pass: solid fill (3) with
  // clockwise culling (2).
  LocatorArrowRenderState(pDevice, reinterpret_cast<void*>(1));
  pDevice->GetRenderState(D3DRS_FILLMODE, &fill);
  pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(fill, 3u);
  EXPECT_EQ(cull, 2u);
  pDevice->Release();
  pD3D->Release();
}

TEST_F(HudLocatorTest, AnOffScreenPlayerTargetIsLabelledWithItsFramedName) {
  RemotePlayer target;
  hudtest::Flying flying(&pilot);
  target.m_nOnlineKey = 3;
  target.m_current.m_vPosition = OffCentre(6.0f);
  flying.Add(&target);
  pilot.m_lockon.m_target.Set(&target);
  SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(3);
  // The record is found by the target's key, 3, and is marked present before its name is used.
  pRecord->nPresent = 1;
  // Five bytes are the four letters and the terminating zero.
  std::memcpy(pRecord->acName, "Kite", 5);
  COrv7HudLocator locator;
  ASSERT_EQ(pilot.GetTarget(), &target);
  zylib::Vector2 at;
  // Confirms that the target is far enough off centre to get a marker, so a missing label
  // afterwards points at the label code.
  ASSERT_EQ(LocatorPlaceMarker(target.GetPosition(), &at, 0.0f), 1);
  locator.Draw();
  const auto labels = draw.Of(DrawCall::kText, 136);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, u"<<Kite>>");

  draw.calls.clear();
  target.m_current.m_vPosition = {0.0f, 0.0f, 10.0f, 1.0f};  // on screen
  locator.Draw();
  EXPECT_TRUE(draw.Of(DrawCall::kText).empty());
}

TEST_F(HudLocatorTest, BadOrLongNamesDrawNoLabel) {
  RemotePlayer target;
  hudtest::Flying flying(&pilot);
  target.m_nOnlineKey = 2;
  target.m_current.m_vPosition = OffCentre(6.0f);
  flying.Add(&target);
  SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(2);
  pRecord->nPresent = 1;
  // 32 bytes without a terminating zero: "<<" + 32 + ">>" does not fit 31 characters.
  std::memset(pRecord->acName, 'x', sizeof(pRecord->acName));
  LocatorDrawPlayerLabel(&target, {10.0f, 10.0f});
  EXPECT_TRUE(draw.Of(DrawCall::kText).empty());
  std::memset(pRecord->acName, 0, sizeof(pRecord->acName));
  // Nine bytes include the terminating zero. The byte C3 opens a two-byte sequence that the
  // bracket does not continue, so it alone is replaced and the bracket stays. The last three bytes
  // lack their fourth and become one replacement. The percent sign must come through as plain
  // text.
  std::memcpy(pRecord->acName, "a\xC3(%s\xF0\x9F\x98", 9);
  LocatorDrawPlayerLabel(&target, {10.0f, 10.0f});
  const auto labels = draw.Of(DrawCall::kText, 136);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, u"<<a\uFFFD(%s\uFFFD>>") << "invalid and truncated sequences are replaced";
}

TEST_F(HudLocatorTest, AnOtherTargetsMarkerSymbolFollowsItsFlagWords) {
  ORV::COrv7ObjBase target;
  target.m_nSide = 2;
  // The label comes from this id in the text list and is drawn in each row, whether or not a
  // symbol goes with it.
  target.m_nSecondNameId = 5;
  COrv7TextDataList::GetGlobal().Add(5, "US", u"Convoy");
  target.m_current.m_vPosition = OffCentre(6.0f);
  const struct {
    uint32_t a, b, c;
    uint32_t uObject;  // 0: none
    bool bAlert;
  } cases[] = {{0x1, 0, 0, 129, false}, {0, 0, 0, 0, false}, {0x1, 0x10, 0x8, 129, false},
               {0x1, 0, 0x8, 128, true}, {0, 0, 0x8, 127, true}};
  for (const auto& c : cases) {
    draw.calls.clear();
    target.m_auMarkerFlags[0] = c.a, target.m_auMarkerFlags[1] = c.b, target.m_auMarkerFlags[2] = c.c;
    LocatorDrawTargetLabel(&target, {100.0f, 100.0f});
    ASSERT_EQ(draw.Of(DrawCall::kText, 136).size(), 1u);
    EXPECT_EQ(draw.Of(DrawCall::kText, 136)[0].text, u"Convoy");
    const auto marks = draw.Of(DrawCall::kObject);
    ASSERT_EQ(marks.size(), c.uObject ? 1u : 0u) << c.a << " " << c.b << " " << c.c;
    if (!c.uObject) continue;
    EXPECT_EQ(marks[0].uObject, c.uObject);
    EXPECT_EQ(marks[0].uColour,
              c.bAlert ? hud->GetParameter().m_uAlertColour : hud->GetParameter().m_uNormalColour);
  }
}

// A plain test without the fixture, as these functions work on the buffers passed in and need no
// HUD.
TEST(HudLabelText, DecodingIsBoundedAndReplacesInvalidSequences) {
  // Eight units hold seven characters and the terminator, so the eight letters in the table do not
  // fit and must leave an empty string, not a cut one.
  char16_t out[8];
  const struct {
    const char* p;
    size_t n;
    bool bFits;
    std::u16string text;
  } cases[] = {{"abc", 3, true, u"abc"},
               {"\xC3\xA9t\xC3\xA9", 5, true, u"\u00E9t\u00E9"},
               {"\xE0\x80\xAF", 3, true, u"\uFFFD"},  // overlong
               {"\xED\xA0\x80", 3, true, u"\uFFFD"},               // a surrogate
               {"\xF0\x9F\x98\x80", 4, true, u"\uFFFD"},           // outside the basic plane
               {"abcdefgh", 8, false, u""},
               {"ab\0cd", 5, true, u"ab"}};
  for (const auto& c : cases) {
    // The length is in bytes and the output in characters: the five bytes of the second row give
    // three. A zero byte ends the text early, as in the last row, where five bytes give two
    // characters.
    EXPECT_EQ(ORV::HudLabel::DecodeUtf8(c.p, c.n, out, 8), c.bFits) << c.p;
    EXPECT_EQ(std::u16string(out), c.text) << c.p;
  }
  char16_t framed[8];
  // Two brackets on either side, three letters and the terminator make exactly 8; one more letter
  // needs 9 and fails.
  EXPECT_TRUE(ORV::HudLabel::FramePlayerName(u"abc", 8, framed, 8));
  EXPECT_EQ(std::u16string(framed), u"<<abc>>");
  EXPECT_FALSE(ORV::HudLabel::FramePlayerName(u"abcd", 8, framed, 8));
  // The buffer still held the earlier name, so a failure must empty it.
  EXPECT_EQ(framed[0], 0);
}

// Inherits the screen, the recorder and the clearing of the global name tables.
class HudFieldLocatorTest : public HudLocatorTest {
protected:
  COrv7HudFieldLocator locator;
};

TEST_F(HudFieldLocatorTest, APointAheadIsInsideWithMarkerOneSeventyThreeRaised) {
  zylib::Vector2 at;
  // Starts at a value that is no edge, so the 3 below must have been written by Project.
  int32_t nEdge = -1;
  // The two corners leave a margin of 96 at the sides and 52 at top and bottom of the 1280 by 720
  // screen. A result of 1 means inside.
  EXPECT_EQ(locator.Project({0.0f, 0.0f, 10.0f, 1.0f}, &at, &nEdge, {96.0f, 52.0f}, {1184.0f, 668.0f}), 1);
  EXPECT_EQ(nEdge, 3);
  EXPECT_EQ(locator.PlaceMarker({0.0f, 0.0f, 10.0f, 1.0f}, 0.0f, nullptr, nullptr, false, 12.0f), 1);
  const auto marks = draw.Of(DrawCall::kObject, 173);
  ASSERT_EQ(marks.size(), 1u);
  // The last argument lifts the marker: 360 - 12 = 348.
  EXPECT_FLOAT_EQ(marks[0].at.y, 348.0f);
  EXPECT_FLOAT_EQ(marks[0].fValue, 1.2f);
  draw.calls.clear();
  // With the fifth argument true an inside point draws nothing, but the result still reports it as
  // inside.
  EXPECT_EQ(locator.PlaceMarker({0.0f, 0.0f, 10.0f, 1.0f}, 0.0f, nullptr, nullptr, true, 12.0f), 1);
  EXPECT_TRUE(draw.calls.empty()) << "hidden inside";
}

TEST_F(HudFieldLocatorTest, OutsidePointsUseTheirEdgeMarkerAndDistanceStyle) {
  const struct {
    float x, y;
    uint32_t uMarker;
  } cases[] = {{5.0f, 0.0f, 175}, {0.0f, 5.0f, 172}, {-5.0f, 0.0f, 174}, {0.0f, -5.0f, 173}};
  for (const auto& c : cases) {
    draw.calls.clear();
    EXPECT_EQ(locator.PlaceMarker({c.x, c.y, 10.0f, 1.0f}, 800.0f, nullptr, u"HQ", false, 12.0f), 0);
    EXPECT_TRUE(draw.Has(DrawCall::kObject, c.uMarker)) << c.uMarker;
    // The distance uses the object four above its marker, so edge marker 175 goes with number 179.
    EXPECT_TRUE(draw.Has(DrawCall::kNumber, c.uMarker + 4)) << c.uMarker;
    ASSERT_EQ(draw.Of(DrawCall::kText, 136).size(), 1u);
  }
}

TEST_F(HudFieldLocatorTest, FifteenHundredMetresShowFortyNineTwentyOneFeetAtSettingZero) {
  COrv7SettingParamList saved;
  // The settings are global. They are copied back straight after the draw and before any
  // assertion, so a failed one cannot leave setting 201 changed.
  GetCurrentSettingParamList().CopyTo(saved);
  GetCurrentSettingParamList().SetValue(201, 0);
  locator.DrawMarker({100.0f, 100.0f}, 3, 1500.0f, nullptr, nullptr);
  saved.CopyTo(GetCurrentSettingParamList());
  const auto numbers = draw.Of(DrawCall::kNumber, 177);
  ASSERT_EQ(numbers.size(), 1u);
  // 1500 m x 3.28084 = 4921.26 feet, shown without the fraction.
  EXPECT_EQ(numbers[0].nValue, 4921);
  EXPECT_EQ(numbers[0].nWidth, 0);
}

TEST_F(HudFieldLocatorTest, AnOffScreenObjectGetsARotatedArrowAndItsName) {
  RemotePlayer other;
  hudtest::Flying flying(&pilot);
  other.m_nNameId = 77;
  COrv7TextDataList::GetGlobal().Add(77, "US", u"Tower");
  other.m_current.m_vPosition = {5.0f, 0.0f, 10.0f, 1.0f};
  locator.DrawObjectEdgeArrow(&other);
  const auto arrows = draw.Of(DrawCall::kObject, 180);
  ASSERT_EQ(arrows.size(), 1u);
  // The point projects beyond the right side, so the arrow is held at the right-hand limit of 1184
  // and turned to match that side.
  EXPECT_FLOAT_EQ(arrows[0].at.x, 1184.0f);
  EXPECT_FLOAT_EQ(arrows[0].fAngle, -90.0f);
  const auto names = draw.Of(DrawCall::kText, 140);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].text, u"Tower");
  EXPECT_FLOAT_EQ(names[0].at.y, 360.0f - 30.0f + 19.0f) << "no second text: one line down";

  draw.calls.clear();
  other.m_current.m_vPosition = {0.5f, 0.0f, 10.0f, 1.0f};
  locator.DrawObjectEdgeArrow(&other);
  EXPECT_TRUE(draw.calls.empty()) << "on screen";
  // Moved off screen again so that the missing arrow below comes from the object being dead and
  // not from its position.
  other.m_current.m_vPosition = {5.0f, 0.0f, 10.0f, 1.0f};
  locator.DrawObjectEdgeArrow(&pilot);
  other.m_life.m_uFlags |= ORV::COrv7Obj_Life::kDead;
  locator.DrawObjectEdgeArrow(&other);
  locator.DrawObjectEdgeArrow(nullptr);
  EXPECT_TRUE(draw.calls.empty()) << "the player, the dead and none";
}

}  // namespace
