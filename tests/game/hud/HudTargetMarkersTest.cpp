// The container's markers over the objects of the scene (distance fade, blinking target box,
// distance units, online call-sign lines, names from peers' records, the watched object) and the
// threat labels over hostile missiles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraManager.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPath.h"
#include "game/hud/HudContainer.h"
#include "game/hud/HudParameter.h"
#include "game/object/ObjAsmContainer.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/BattleRoyalPoint.h"
#include "save/SettingParamList.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;

// A lockable aircraft of another team.
class Target : public ORV::COrv7ObjBase {
public:
  // With x and y at zero the object projects to (640, 360) at whatever distance, since the screen
  // x is 640 * (x / z + 1). Tests shift x to tell one object's markers from another's. Side 1 is
  // another team; side 0 makes the object a squad mate.
  explicit Target(float z, int32_t nSide = 1) {
    m_nKind = ORV::kObjKindAircraft;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_nSide = nSide;
    m_uState |= kActive | kActivated | kOnRadar | kCloseRange | kLockOnAllowed;
    m_attribute.m_uFlags |= 0x40u;
    m_nOptionWord = 0;  // listed in every filter of the object walk
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {0.0f, 0.0f, z, 1.0f};
  }
};

// Answers as another player, so its markers draw on the online records. A test must also set
// m_nOnlineKey, the number of the record that holds this peer's data.
class RemotePlayer : public Target {
public:
  using Target::Target;
  bool IsOtherPlayer() const override { return true; }
};

// Implements just enough to be listed: it reports itself unfinished and ignores hits. Owner and
// target are borrowed pointers to objects of the test, and the target may be null, as it is for
// the type 24 missile below.
class Missile : public ORV::COrv7Arms {
public:
  Missile(ORV::COrv7ObjBase* pOwner, ORV::COrv7ObjBase* pTarget, float z, uint32_t uType) : COrv7Arms(uType) {
    m_pOwner = pOwner;
    m_pTarget = pTarget;
    m_current.m_vPosition = {0.0f, 0.0f, z, 1.0f};
  }
  bool IsFinished() const override { return false; }
  void OnHit(ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

// The followed object is borrowed and has to outlive the draw; null means that nothing is
// followed.
class WatchCamera : public COrv7Camera {
public:
  ORV::COrv7ObjBase* GetFollowedObject() const override { return pObject; }
  ORV::COrv7ObjBase* pObject = nullptr;
};

class HudTargetMarkersTest : public hudtest::HudTest {
protected:
  // Online records, the rule and the points live in state that outlasts the fixture, so without
  // this the next test would start with this one's peers and ranks. The base then deletes the HUD
  // and restores the play mode, which is why tests can change the mode without undoing it.
  void TearDown() override {
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;
    COrv7BattleRoyalPoint::Clear();
    hudtest::HudTest::TearDown();
  }
  COrv7HudContainer& Container() { return hud->GetCommon().m_container; }
  // The markers over the objects listed so far.
  void Draw() {
    // The snapshot is refreshed first so that objects added since the last draw are among those
    // the container goes through.
    ORV::CurrentObjManager()->RefreshSnapshot();
    Container().DrawTargetMarkers();
  }
  // The HUD clock in the blink test's on (even) or off phase of 0.3 s.
  void Blink(bool bOn) { hud->GetParameter().m_fClock = bOn ? 0.15f : 0.45f; }
  // Picks out the object calls at the middle of the 1280 by 720 screen. Exact float comparison
  // works because an object on the view axis adds zero to 640 and 360.
  std::vector<DrawCall> ObjectsAtCentre() const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : draw.calls)
      if (c.kind == DrawCall::kObject && c.at.x == 640.0f && c.at.y == 360.0f) out.push_back(c);
    return out;
  }

  // The screen size fixes the centre that the tests compare against. The recorder appends the
  // calls of successive draws, so a test that draws repeatedly clears the calls when it needs to
  // judge one draw alone.
  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::IdentityCamera camera;
  hudtest::Pilot pilot;
  hudtest::DrawRecorder draw;
};

TEST_F(HudTargetMarkersTest, AnEnemyJustInsideTheSearchRadiusFadesToFortyAndJustOutsideHasNoMarker) {
  Target near(14999.0f), far(15001.0f);
  // The tiny offset makes the two targets distinguishable: 640 * 0.001 / 15001 is about 0.00004,
  // which still rounds to a float other than 640. A marker for the far target would therefore fail
  // the last check, while one for the near target passes it.
  far.m_current.m_vPosition.x = 0.001f;
  hudtest::Flying flying(&pilot);
  flying.Add(&near);
  flying.Add(&far);
  Draw();
  const auto objects = ObjectsAtCentre();
  ASSERT_FALSE(objects.empty());
  // The alpha is the top byte of the colour, so the shift leaves 40 out of 255 at the edge of the
  // fade.
  for (const DrawCall& c : objects) EXPECT_EQ(c.uColour >> 24, 40u) << c.uObject;
  for (const DrawCall& c : draw.Of(DrawCall::kObject)) EXPECT_EQ(c.at.x, 640.0f) << "nothing for the far one";
}

TEST_F(HudTargetMarkersTest, TheCurrentTargetsBoxAndPairBlinkWithTheThreeTenthsPeriod) {
  Target enemy(2000.0f);
  hudtest::Flying flying(&pilot);
  flying.Add(&enemy);
  pilot.m_lockon.m_target.Set(&enemy);
  // 0.15 / 0.3 is 0.5, phase 0, which is even: the centre stays empty. 0.45 / 0.3 is 1.5, phase 1,
  // which is odd: the box 117 and the pair 102 and 103 are drawn.
  Blink(true);
  Draw();
  EXPECT_TRUE(ObjectsAtCentre().empty());
  Blink(false);
  Draw();
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 117));
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 102) && draw.Has(DrawCall::kObject, 103)) << "the seeker tracks it: plain pair";
}

// An ASM container takes its marks from the node of its course it was placed at: a container at a
// leg with the friendly mark (0x40) has the friendly marker in the friendly colour, one at a leg
// with the alert mark (0x80) the alert marker beside its pair; a plain leg gives neither.
TEST_F(HudTargetMarkersTest, AnAsmContainerShowsTheMarksOfItsCoursesNode) {
  // The keys and their count are handed to each leg by address, so they are declared outside the
  // loop and outlive the legs.
  SFlightPathKey keys[2];
  keys[0].vPosition = {0.0f, 0.0f, 2000.0f, 1.0f};
  keys[1].vPosition = {0.0f, 0.0f, 4000.0f, 1.0f};
  keys[1].fTime = 10.0f;
  const int32_t nKeys = 2;
  const uint32_t uFriendly = hud->GetParameter().m_uFriendlyColour;
  // The three passes expect 126 alone for 0x40, 108 with 127 for 0x80, and 108 alone for 0. Leg,
  // course and container are built afresh each time, so no mark carries over from the pass before.
  for (const uint32_t uLegFlags : {0x40u, 0x80u, 0x0u}) {
    COrv7FlightPath leg;
    leg.SetKeys(keys);
    leg.SetKeyCount(&nKeys);
    leg.m_uFlags = uLegFlags;
    ::COrv7AsmPath course;
    ASSERT_TRUE(course.AddLeg(&leg));
    ORV::COrv7ObjAsmContainer container;
    container.m_pAsmPath = &course;
    container.m_nSide = 1;
    hudtest::Flying flying(&pilot);
    flying.Add(&container);
    container.Activate();
    // Confirms that the container really took the leg's flags on placement; otherwise the marker
    // checks below would be judging the wrong set-up.
    ASSERT_EQ(ORV::COrv7ObjAsmContainer::NodeFlagsOf(&container), uLegFlags);
    // The bits are added after Activate(), so they hold at the draw whatever activation did to the
    // state.
    container.m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated | ORV::COrv7ObjBase::kOnRadar |
                          ORV::COrv7ObjBase::kCloseRange | ORV::COrv7ObjBase::kLockOnAllowed;
    container.m_attribute.m_uFlags |= 0x40u;
    container.m_nOptionWord = 0;
    container.m_auMarkerFlags[0] = 0x80u;  // shown whether or not this player may target it
    draw.calls.clear();
    Draw();
    const bool bFriendly = uLegFlags == 0x40u;
    EXPECT_EQ(draw.Has(DrawCall::kObject, 126), bFriendly) << uLegFlags;
    EXPECT_EQ(draw.Has(DrawCall::kObject, 108), !bFriendly) << uLegFlags;
    EXPECT_EQ(draw.Has(DrawCall::kObject, 127), uLegFlags == 0x80u) << uLegFlags;
    // The top byte is masked off because the alpha changes with distance; just the colour itself
    // has to match.
    for (const DrawCall& c : draw.Of(DrawCall::kObject))
      if (c.uObject == 126) EXPECT_EQ(c.uColour & 0xFFFFFFu, uFriendly & 0xFFFFFFu);
  }
}

TEST_F(HudTargetMarkersTest, TheTargetsDistanceFollowsTheUnitsSetting) {
  Target enemy(1000.0f);
  hudtest::Flying flying(&pilot);
  flying.Add(&enemy);
  pilot.m_lockon.m_target.Set(&enemy);
  Blink(false);
  COrv7SettingParamList saved;
  GetCurrentSettingParamList().CopyTo(saved);
  // The target is 1000 units away: setting 0 shows it in feet at 3.28 to the unit, 3280, and
  // setting 1 shows it unchanged.
  const struct {
    int32_t nUnits;
    int32_t nShown;
  } cases[] = {{0, 3280}, {1, 1000}};
  for (const auto& c : cases) {
    // Without the clear, the second pass would find two numbers and fail the size check.
    draw.calls.clear();
    GetCurrentSettingParamList().SetValue(201, c.nUnits);
    Draw();
    const auto numbers = draw.Of(DrawCall::kNumber, 134);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].nValue, c.nShown);
    EXPECT_EQ(numbers[0].nWidth, 0);
  }
  // The last case leaves units 1 in the current list, which other tests read too; the copy puts
  // the earlier values back.
  saved.CopyTo(GetCurrentSettingParamList());
}

TEST_F(HudTargetMarkersTest, UnderBattleRoyalARankTwoPlayerReadsItsCallSignRankAndSuffix) {
  COrv7PlayMode::Set(false, false, true);
  RemotePlayer other(1000.0f);
  // The key ties three things together: the object, record 3 with its name, and point slot 3 with
  // its score.
  other.m_nOnlineKey = 3;
  hudtest::Flying flying(&pilot);
  flying.Add(&other);
  pilot.m_lockon.m_target.Set(&other);
  Blink(false);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.m_nRule = 2;
  SOrv7OnlinePlayerRecord* pRecord = info.GetRecord(3);
  pRecord->nPresent = 1;
  // Five bytes take in the terminating zero after the four letters.
  std::memcpy(pRecord->acName, "Kite", 5);
  // Slot 0 leads with 10 points against 5, so the player in slot 3 ranks second and the line ends
  // in "2nd".
  COrv7BattleRoyalPoint::SetPoint(0, 10);
  COrv7BattleRoyalPoint::SetPoint(3, 5);
  Draw();
  const auto lines = draw.Of(DrawCall::kText, 136);
  ASSERT_EQ(lines.size(), 1u);
  // No call-sign label is loaded: the brackets frame an empty text.
  EXPECT_EQ(lines[0].text, u"<<>>  2nd");
  const auto names = draw.Of(DrawCall::kText, 137);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].text, u"Kite");
  EXPECT_EQ(lines[0].uColour, hud->GetParameter().m_uAlertColour) << "another team";

  draw.calls.clear();
  // The rule is read at draw time, so changing it alone drops the rank from the line; points and
  // records stay as they were.
  info.m_nRule = 1;
  Draw();
  ASSERT_EQ(draw.Of(DrawCall::kText, 136).size(), 1u);
  EXPECT_EQ(draw.Of(DrawCall::kText, 136)[0].text, u"<<>>") << "other rules: the call-sign alone";
}

TEST_F(HudTargetMarkersTest, APeersNameIsReadInsideItsFieldDecodedAndCut) {
  COrv7PlayMode::Set(false, false, true);
  RemotePlayer other(1000.0f);
  other.m_nOnlineKey = 4;
  hudtest::Flying flying(&pilot);
  flying.Add(&other);
  pilot.m_lockon.m_target.Set(&other);
  Blink(false);
  SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(4);
  pRecord->nPresent = 1;
  // The first name shows that percent signs come out as plain text and that 0xC3, a UTF-8 lead
  // byte with no continuation byte after it, becomes U+FFFD while the bracket survives. Its 7
  // bytes include the zero. The second fills 32 bytes without a zero and is cut to 16 characters,
  // a to p.
  const struct {
    const char* pszBytes;
    size_t nBytes;
    const char16_t* pszShown;
  } cases[] = {
      {"%s%n\xC3(", 7, u"%s%n\uFFFD("},
      {"abcdefghijklmnopqrstuvwxyz012345", 32, u"abcdefghijklmnop"},  // no zero: the field ends it
  };
  for (const auto& c : cases) {
    draw.calls.clear();
    // The record is reused between cases, so it is zeroed first to keep the tail of one name from
    // running into the next.
    std::memset(pRecord->acName, 0, sizeof(pRecord->acName));
    std::memcpy(pRecord->acName, c.pszBytes, c.nBytes);
    Draw();
    const auto names = draw.Of(DrawCall::kText, 137);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, c.pszShown);
  }
}

TEST_F(HudTargetMarkersTest, ABadSkillIdOfASquadMateDrawsNoSkillIcon) {
  COrv7PlayMode::Set(false, false, true);
  RemotePlayer mate(1000.0f, 0);
  mate.m_nOnlineKey = 5;
  hudtest::Flying flying(&pilot);
  flying.Add(&mate);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  // Both the mate's record and the player's own are marked present.
  for (int32_t n : {5, COrv7NetGame::GetOwnPlayerNo()}) info.GetRecord(n)->nPresent = 1;
  // Below zero, the largest int and 3 are all expected to give no icon. The calls pile up over the
  // three draws, so the sprite check at the end covers each id. The pair 106 shows that the mate
  // was marked at all, so the missing sprite means something.
  for (int32_t k : {-1, 0x7FFFFFFF, 3}) {
    info.GetRecord(5)->nSkillId = k;
    Draw();
  }
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 106)) << "squad-mate pair";
  EXPECT_TRUE(draw.Of(DrawCall::kSprite, 235).empty());
}

TEST_F(HudTargetMarkersTest, InModeThirteenOnlyTheWatchedObjectIsMarked) {
  COrv7CameraManager::Create();
  Target watched(1000.0f), other(1000.0f);
  // At x 500 and z 1000 this one would be drawn at 640 * 1.5 = 960, clear of the watched object at
  // 640.
  other.m_current.m_vPosition.x = 500.0f;
  hudtest::Flying flying(&pilot);
  flying.Add(&watched);
  flying.Add(&other);
  WatchCamera cameraWatch;
  cameraWatch.pObject = &watched;
  COrv7CameraManager::GetInstance()->m_pWatchedCamera = &cameraWatch;
  hud->m_nMode = 13;
  Draw();
  // The camera is a local of this test, so the manager lets go of it before being destroyed.
  COrv7CameraManager::GetInstance()->m_pWatchedCamera = nullptr;
  COrv7CameraManager::Destroy();
  ASSERT_FALSE(draw.Of(DrawCall::kObject).empty());
  for (const DrawCall& c : draw.Of(DrawCall::kObject)) EXPECT_EQ(c.at.x, 640.0f) << c.uObject;
}

TEST_F(HudTargetMarkersTest, AHelicopterSeesTheEwMissileAtAnyDistanceAndOthersWithinThreeThousand) {
  // The pilot is turned into a helicopter before it is put into the scene, since the label rule
  // tested here is the helicopter's.
  pilot.m_nCategory = ORV::kObjCategoryHeli;
  pilot.m_nKind = ORV::kObjKindPlayerHeli;
  Target launcher(20000.0f);
  hudtest::Flying flying(&pilot);
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  // Two missiles of type 1 lie on either side of the 3000 limit. The type 24 one is far beyond it
  // and has no target, yet still gets its label.
  Missile far(&launcher, &pilot, 3500.0f, 1), near(&launcher, &pilot, 2000.0f, 1), ew(&launcher, nullptr, 9000.0f, 24);
  far.m_current.m_vPosition.x = 100.0f;
  ew.m_current.m_vPosition.x = -100.0f;
  for (ORV::COrv7Arms* p : {static_cast<ORV::COrv7Arms*>(&far), static_cast<ORV::COrv7Arms*>(&near),
                            static_cast<ORV::COrv7Arms*>(&ew)})
    arms.m_missiles.PushBack(p);
  Draw();
  // The list holds pointers to locals, so it is emptied and the instance withdrawn before they go
  // out of scope.
  arms.m_missiles.Clear();
  COrv7ArmsManager::SetInstance(nullptr);
  const auto labels = draw.Of(DrawCall::kText, 136);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, u"MISSILE");
  EXPECT_EQ(labels[1].text, u"EW1");
  // The screen x of the far missile is 640 * (100 / 3500 + 1), about 658.3. The near one falls on
  // 640 and the type 24 one near 632.9, so a call at this x could come just from the missile at
  // 3500.
  const float fFarX = 640.0f * (100.0f / 3500.0f + 1.0f);
  for (const DrawCall& c : draw.calls) EXPECT_NE(c.at.x, fFarX) << "the one at 3500 is unlabelled";
}

}  // namespace
