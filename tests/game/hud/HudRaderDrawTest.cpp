// What the radar draws: scope markers, labels and blinking, the map's image, grid, unit markers
// and respawn points, and the overlays (tracked weapons, cone radars, ASM paths).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/hud/HudFlightRecorder.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRader.h"
#include "game/hud/HudRaderDraw.h"
#include "ui/HudRenderer.h"
#include "game/hud/HudTestEnv.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GameStateRecord.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjRadarRange.h"
#include "game/unit/UnitManager.h"

namespace {

using Vec2 = zylib::Vector2;
using ORV::COrv7ObjBase;

// Takes the place of the radar's drawing backend and stores the drawing calls in the order they
// arrive, so the tests can check parts, colours, points and sequence without a renderer.
class RaderRecorder : public COrv7HudRaderDraw {
public:
  enum Kind { kPart, kSprite, kPolygon, kLines, kCircle, kArrow, kText };
  // One record serves all kinds of call; fields that a kind does not use keep their defaults. A
  // polygon stores its sub-kind as the part, and a circle stores its radius in fFraction.
  struct Call {
    Kind kind = kPart;
    uint32_t uPart = 0;
    Vec2 at = {0.0f, 0.0f};
    uint32_t uColour = 0;
    float fRotation = 0.0f;
    Vec2 scale = {0.0f, 0.0f};
    uint32_t uFlags = 0;
    int32_t nLayer = 0;
    float fFraction = 0.0f;
    std::vector<Vec2> points;
    std::u16string text;
  };
  // Registers itself as the shared instance and unregisters on destruction, so one recorder should
  // live at a time.
  RaderRecorder() { SetInstance(this); }
  ~RaderRecorder() override { SetInstance(nullptr); }
  // The destructor of a copy would unregister the original, hence no copying.
  RaderRecorder(const RaderRecorder&) = delete;
  RaderRecorder& operator=(const RaderRecorder&) = delete;

  void SetTarget(int32_t nSlot) override { nTarget = nSlot; }
  void Part(uint32_t uPart, const Vec2& at, uint32_t uColour, float fRotation, const Vec2& scale, const uint32_t*,
            int32_t nLayer) override {
    Call c;
    c.kind = kPart, c.uPart = uPart, c.at = at, c.uColour = uColour, c.fRotation = fRotation, c.scale = scale;
    c.nLayer = nLayer;
    calls.push_back(c);
  }
  void SpriteItem(uint32_t uPart, const Vec2& at, uint32_t uColour, const Vec2& scale, uint32_t uRender,
                  int32_t nLayer) override {
    Call c;
    c.kind = kSprite, c.uPart = uPart, c.at = at, c.uColour = uColour, c.scale = scale, c.uFlags = uRender;
    c.nLayer = nLayer;
    calls.push_back(c);
  }
  // A part without an entry in sizes reports false and leaves the output untouched. Tests add an
  // entry to make a sprite available.
  bool SpriteSize(uint32_t uPart, Vec2* pSize) override {
    auto it = sizes.find(uPart);
    if (it == sizes.end()) return false;
    *pSize = it->second;
    return true;
  }
  void Polygon(uint32_t uSubKind, const Vec2* p, int32_t n, uint32_t uColour, uint32_t uFlags,
               int32_t nLayer) override {
    Call c;
    c.kind = kPolygon, c.uPart = uSubKind, c.uColour = uColour, c.uFlags = uFlags, c.nLayer = nLayer;
    // The points are copied, so the record stays valid after the caller's array is gone.
    c.points.assign(p, p + n);
    calls.push_back(c);
  }
  void Lines(const Vec2* p, int32_t n, uint32_t uColour, uint32_t uFlags, int32_t nLayer) override {
    Call c;
    c.kind = kLines, c.uColour = uColour, c.uFlags = uFlags, c.nLayer = nLayer;
    c.points.assign(p, p + n);
    calls.push_back(c);
  }
  void Circle(const Vec2& centre, float r, uint32_t uColour, uint32_t uFlags, int32_t nLayer) override {
    Call c;
    c.kind = kCircle, c.at = centre, c.fFraction = r, c.uColour = uColour, c.uFlags = uFlags, c.nLayer = nLayer;
    calls.push_back(c);
  }
  void Arrow(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags, float fFraction, float,
             int32_t nLayer) override {
    Call c;
    c.kind = kArrow, c.uColour = uColour, c.uFlags = uFlags, c.fFraction = fFraction, c.nLayer = nLayer;
    // The start is point 0 and the end is point 1, so points.back() is the end for lines and
    // arrows alike.
    c.points = {from, to};
    calls.push_back(c);
  }
  void Text(const char16_t* psz, const Vec2& at, uint32_t uColour, uint32_t uFlags, int32_t nLayer) override {
    Call c;
    c.kind = kText, c.at = at, c.uColour = uColour, c.uFlags = uFlags, c.nLayer = nLayer, c.text = psz;
    calls.push_back(c);
  }

  // Returns copies in call order, so a result stays usable after the recorded calls are cleared.
  std::vector<Call> Parts(uint32_t uPart) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kPart && c.uPart == uPart) out.push_back(c);
    return out;
  }
  std::vector<Call> Of(Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (const Call& c : Of(kText)) out.push_back(c.text);
    return out;
  }

  std::vector<Call> calls;
  std::map<uint32_t, Vec2> sizes;
  // Stays -1 until a target is selected, which shows whether a draw function got that far.
  int32_t nTarget = -1;
};

// A pilot whose current target and control vector are set directly by the test.
class RadarPilot : public hudtest::Pilot {
public:
  RadarPilot() { m_nOptionWord = 0; }
  ORV::COrv7ObjBase* GetTarget() override { return pTarget; }
  void GetControlVector(zylib::Vector4* pOut) override { *pOut = control; }
  ORV::COrv7ObjBase* pTarget = nullptr;
  zylib::Vector4 control = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A listed object of another side: active, targetable, with movement bits.
class Thing : public COrv7ObjBase {
public:
  Thing(uint32_t uMove, float x, float z) {
    m_uState = kActive | kActivated;
    m_attribute.m_uFlags = 0x40u | uMove;
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {x, 0.0f, z, 1.0f};
    m_nSide = 1;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_nOptionWord = 0;
  }
};

class Weapon : public ORV::COrv7Arms {
public:
  // The owner and the shot serial are what the radar's tracking keys are later filled from.
  Weapon(COrv7ObjBase* pOwner, int32_t nSerial, float z) {
    m_pOwner = pOwner;
    m_nShotSerial = nSerial;
    m_current.m_vPosition = {0.0f, 0.0f, z, 1.0f};
  }
  // Never reports itself finished, so its end comes only when a test or the manager destroys it.
  bool IsFinished() const override { return false; }
  void OnHit(COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

// Movement bits that Thing adds to its attribute flags; they decide whether it is drawn as an air
// or a surface marker.
constexpr uint32_t kAir = 0x1u, kSurface = 0x2u;

// Supplies the radar with a mission, a weapons manager and a flying pilot. Objects come from Add,
// then Scope or Map puts the radar into a known state before a draw function is called.
class HudRaderDrawTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    COrv7FlightMissionControl::SetCurrent(&flight);
    COrv7ArmsManager::SetInstance(&arms);
    // A known size of 64 px for the circle sprite makes its scale predictable: the diameter in
    // pixels divided by 64.
    recorder.sizes[207] = {64.0f, 64.0f};
    flying = std::make_unique<hudtest::Flying>(&pilot);
  }
  void TearDown() override {
    for (auto& t : things) ORV::CurrentObjManager()->UnregisterObj(t.get(), -1);
    flying.reset();
    // The manager keeps the address of the radar-range record, and a test may pass one of its
    // locals, which is already gone by now.
    for (auto& t : things) ORV::SetObjRadarRange(t.get(), nullptr);
    ORV::COrv7UnitManager::GetInstance().Clear();
    COrv7ConeRadarManager::GetInstance().m_cones.clear();
    COrv7ConeRadarManager::GetInstance().m_fHeight = 0.0f;
    ORV::GetGameStateRecord().nGameRule = 0;
    // The weapons manager and the mission are fixture members, so the global pointers to them must
    // be dropped before the fixture is destroyed.
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7FlightMissionControl::SetCurrent(nullptr);
    HudTest::TearDown();
  }
  Thing* Add(uint32_t uMove, float x, float z) {
    // Held through unique_ptr, so the address handed to the object manager stays valid when the
    // vector grows.
    things.emplace_back(new Thing(uMove, x, z));
    flying->Add(things.back().get());
    return things.back().get();
  }
  // The manager's snapshot after the objects were listed.
  void Collect() { ORV::CurrentObjManager()->SetIteratorFilter(-1); }
  // The scope at a range step of the default table, settled (no zoom running).
  void Scope(int32_t nLevel, float fRange) {
    // Call this after adding objects: it ends by taking the manager's snapshot, and an object
    // listed later is missing from it.
    radar.m_nMode = 0;
    radar.m_nRangeLevel = nLevel;
    radar.m_fRange = radar.m_fZoomTarget = fRange;
    // The scope's radius is 80 px: a range of 2000 m gives 0.04 px per metre, so 500 m lies 20 px
    // from the centre.
    radar.m_fScopeScale = 80.0f / fRange;
    radar.m_vPlayer = pilot.GetPosition();
    for (int32_t i = 0; i < 4; ++i) radar.m_afRanges[i] = hud->GetParameter().GetRadarRange(i);
    Collect();
  }
  // The map with one metre to the pixel around the world origin.
  void Map(int32_t nMode) {
    // Unlike Scope, this does not refresh the manager's snapshot.
    radar.m_nMode = nMode;
    radar.m_fMapScale = 1.0f;
    radar.m_afMapCentre[0] = radar.m_afMapCentre[1] = 0.0f;
    radar.m_vPlayer = pilot.GetPosition();
  }

  RaderRecorder recorder;
  COrv7FlightMissionControl flight;
  COrv7ArmsManager arms;
  RadarPilot pilot;
  std::vector<std::unique_ptr<Thing>> things;
  std::unique_ptr<hudtest::Flying> flying;
  COrv7HudRader radar;
};

TEST(HudRaderDrawAlone, NoPlayerDrawsNothingOfTheScope) {
  RaderRecorder recorder;
  COrv7HudRader radar;
  radar.DrawScope();
  // The draw target is still selected without a player; only the drawing itself is left out.
  EXPECT_EQ(recorder.nTarget, COrv7HudRader::kDrawSlot);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(HudRaderDrawTest, MarkerScaleFollowsTheRange) {
  struct Case {
    int32_t nLevel;
    float fRange, fScale;
  };
  for (const Case& c : {Case{1, 2000.0f, 1.0f}, Case{3, 15000.0f, 0.7f}}) {
    // The object is added in the first pass and used again in the second, so one blip is expected
    // both times.
    if (things.empty()) Add(kAir, 0.0f, 500.0f);
    recorder.calls.clear();
    Scope(c.nLevel, c.fRange);
    radar.DrawScope();
    const auto blips = recorder.Parts(183);
    ASSERT_EQ(blips.size(), 1u) << c.fRange;
    EXPECT_NEAR(blips[0].scale.x, c.fScale, 1e-6f) << c.fRange;
    EXPECT_EQ(blips[0].nLayer, 1);
    EXPECT_EQ(recorder.Parts(184)[0].uColour, 0xFF00FF00u);
  }
}

TEST_F(HudRaderDrawTest, OnlyTheFirstFourBit6SurfaceObjectsGetLettersAtNearLevels) {
  // The x position grows with the index and all five carry bit 6. Each of them gets a marker at
  // every level, but the fifth gets no letter, and from level 2 on there are no letters at all.
  for (int32_t i = 0; i < 5; ++i) Add(kSurface, 100.0f * static_cast<float>(i), 300.0f)->m_auMarkerFlags[0] = 0x40u;
  const std::vector<std::u16string> letters = {u"A", u"B", u"C", u"D"};
  for (int32_t nLevel = 0; nLevel < 4; ++nLevel) {
    recorder.calls.clear();
    Scope(nLevel, hud->GetParameter().GetRadarRange(nLevel));
    radar.DrawScope();
    EXPECT_EQ(recorder.Parts(197).size(), 5u) << nLevel;
    EXPECT_EQ(recorder.Texts(), nLevel <= 1 ? letters : std::vector<std::u16string>{}) << nLevel;
  }
}

TEST_F(HudRaderDrawTest, TheCurrentTargetVanishesInAlternatePeriods) {
  pilot.pTarget = Add(kAir, 0.0f, 500.0f);
  // A second object that is not the target never blinks, so the count falls to one and not to
  // zero.
  Add(kAir, 300.0f, 500.0f);
  struct Case {
    float fClock;
    size_t nBlips;
  };
  for (const Case& c : {Case{0.1f, 2}, Case{0.4f, 1}, Case{0.7f, 2}, Case{1.0f, 1}}) {
    recorder.calls.clear();
    Scope(1, 2000.0f);
    // Set after Scope and right before drawing. The samples are 0.3 s apart, so each one lands in
    // the opposite half of the blink.
    radar.m_fBlinkClock = c.fClock;
    radar.DrawScope();
    EXPECT_EQ(recorder.Parts(183).size(), c.nBlips) << c.fClock;
  }
}

TEST_F(HudRaderDrawTest, ACategory18ObjectHidesWithinItsRadius) {
  Thing* pBeacon = Add(0, 0.0f, 20000.0f);
  pBeacon->m_nCategory = ORV::kObjCategoryAlwaysOnRadar;
  Scope(1, 2000.0f);
  radar.DrawScope();
  EXPECT_TRUE(recorder.Parts(201).empty()) << "no radar-range record";
  ORV::SObjRadarRange range;
  range.fRadius = 3000.0f;
  ORV::SetObjRadarRange(pBeacon, &range);
  // The object stays 20000 m away in both passes and only the reference point moves. At 2500 m it
  // is inside the 3000 m radius and hides the marker, at 3500 m it is outside.
  for (float z : {2500.0f, 3500.0f}) {
    recorder.calls.clear();
    // The record is changed after it was attached, and the draw sees the change because the object
    // refers to it by address.
    range.vReference = {0.0f, 0.0f, z, 1.0f};
    radar.DrawScope();
    EXPECT_EQ(recorder.Parts(201).size(), z > 3000.0f ? 1u : 0u) << z;
  }
  // Far ahead: moved onto the top border, pointing up.
  const auto marker = recorder.Parts(201)[0];
  EXPECT_NEAR(marker.at.y, 0.0f, 1e-3f);
  EXPECT_NEAR(marker.fRotation, 0.0f, 1e-3f);
}

TEST_F(HudRaderDrawTest, GridColumnsFollowTheAreaWidth) {
  struct Case {
    float fHalfWidth;  // projected: width 38, 98, 168, 174, 198 of 289 px
    int32_t nColumns;
  };
  // The grid goes from 1 to 4 columns between 38 and 98 px, and from 4 to 8 between 168 and 174
  // px.
  const Case cases[] = {{20.0f, 1}, {50.0f, 4}, {85.0f, 4}, {88.0f, 8}, {100.0f, 8}};
  Map(1);
  for (const Case& c : cases) {
    // The area is square, so columns and rows must come out equal.
    flight.m_afAreaBounds[0] = flight.m_afAreaBounds[1] = -c.fHalfWidth;
    flight.m_afAreaBounds[2] = flight.m_afAreaBounds[3] = c.fHalfWidth;
    recorder.calls.clear();
    radar.DrawGrid();
    radar.DrawGridLabels();
    EXPECT_EQ(radar.m_anGridCount[0], c.nColumns) << c.fHalfWidth;
    EXPECT_EQ(radar.m_anGridCount[1], c.nColumns) << c.fHalfWidth;
    ASSERT_EQ(recorder.Of(RaderRecorder::kPolygon).size(), 1u);
    // All grid lines go out in one call with two points each. Four columns need five lines in both
    // directions, which makes 20 points.
    EXPECT_EQ(recorder.Of(RaderRecorder::kPolygon)[0].points.size(), static_cast<size_t>(4 * (c.nColumns + 1)));
    const auto texts = recorder.Texts();
    // The letters of the columns come first and the numbers of the rows follow, so with four
    // columns the text at index 4 is the first number.
    ASSERT_EQ(texts.size(), static_cast<size_t>(2 * c.nColumns));
    EXPECT_EQ(texts.front(), u"A");
    EXPECT_EQ(texts[static_cast<size_t>(c.nColumns)], u"1");
  }
}

TEST_F(HudRaderDrawTest, AnAreaWithoutWidthOrDepthDrawsNoGrid) {
  Map(1);
  // The first area has no width, the second no depth. One missing side is enough to set both
  // counts to zero, so no labels are drawn either.
  for (const COrv7FlightMissionControl::AreaRect r :
       {COrv7FlightMissionControl::AreaRect{0.0f, 0.0f, 0.0f, 5000.0f, 0.0f},
        COrv7FlightMissionControl::AreaRect{0.0f, 0.0f, 5000.0f, 0.0f, 0.0f}}) {
    flight.m_areaRects = {r};
    recorder.calls.clear();
    radar.DrawGrid();
    radar.DrawGridLabels();
    EXPECT_EQ(radar.m_anGridCount[0], 0);
    EXPECT_EQ(radar.m_anGridCount[1], 0);
    EXPECT_TRUE(recorder.calls.empty());
  }
}

TEST(HudRaderDrawAlone, TheMapWithoutAPlayerDrawsImageAndGridOnly) {
  RaderRecorder recorder;
  COrv7FlightMissionControl flight;
  COrv7FlightMissionControl::SetCurrent(&flight);
  COrv7HudRader radar;
  radar.m_nMode = 1;
  // The full 60000 m fill the map's 289 px.
  radar.m_fMapScale = 289.0f / 60000.0f;
  radar.DrawMap();
  // Without a known size for the image, a plain polygon stands in as the background, followed by
  // the grid.
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].kind, RaderRecorder::kPolygon);
  EXPECT_EQ(recorder.calls[0].uColour, 0x80000000u);
  EXPECT_EQ(recorder.calls[1].uPart, static_cast<uint32_t>(kHudPolyLineList));

  recorder.calls.clear();
  // The image is stretched to the 289 px square, so 578 x 289 gives scales of 0.5 and 1.0. It
  // replaces the polygon, and the number of calls stays at two.
  recorder.sizes[350] = {578.0f, 289.0f};
  radar.DrawMap();
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].kind, RaderRecorder::kSprite);
  EXPECT_EQ(recorder.calls[0].uColour, 0xDCFFFFFFu);
  EXPECT_FLOAT_EQ(recorder.calls[0].scale.x, 0.5f);
  EXPECT_FLOAT_EQ(recorder.calls[0].scale.y, 1.0f);
  // The mission is a local here, so the global pointer must be dropped before it goes out of
  // scope.
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(HudRaderDrawTest, TheMapDrawsOneMarkerPerUnit) {
  ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  for (int32_t u = 0; u < 2; ++u) {
    auto* pUnit = new ORV::COrv7Unit();
    pUnit->m_nUnitId = 10 + u;
    pUnit->m_nMembers = 2;
    for (int32_t m = 0; m < 2; ++m) {
      things.emplace_back(new Thing(kAir, 100.0f * static_cast<float>(u), 50.0f * static_cast<float>(m)));
      things.back()->m_nUnitId = 10 + u;
      things.back()->m_nMemberIndex = m;
      // The two units get the ids 100 to 103, for example 100 + 2 * 1 + 1 = 103 for the last
      // member, so none collide.
      ORV::CurrentObjManager()->RegisterObj(things.back().get(), 100 + 2 * u + m);
    }
    units.AddUnit(pUnit, 10 + u, true);
  }
  Add(kAir, 0.0f, 0.0f);  // in no unit
  Map(1);
  radar.DrawMap();
  // Four aircraft in two units give two markers; the loose aircraft adds none.
  EXPECT_EQ(recorder.Parts(183).size(), 2u);
  EXPECT_EQ(recorder.Parts(181).size(), 1u);
}

TEST_F(HudRaderDrawTest, RespawnPointsShowOnlyWithTheMenuMapAndTheLobby) {
  SOrv7SpawnPoint own, other;
  own.nTeam = 0;
  other.nTeam = 5;
  other.fX = 40.0f;
  flight.m_spawnPoints = {own, other};
  struct Case {
    int32_t nReason;
    bool bLobby;
    int32_t nRule;
    size_t nPoints;
  };
  // Points need both force reason 2 and the lobby flag. Rule 0 then shows just the point of team
  // 0, while rule 2 shows both; reason 0 or 1 shows none even with the lobby.
  const Case cases[] = {{2, true, 0, 1}, {2, true, 2, 2}, {0, true, 0, 0}, {2, false, 0, 0}, {1, true, 2, 0}};
  for (const Case& c : cases) {
    Map(3);
    radar.m_nForceReason = c.nReason;
    if (c.bLobby) {
      hud->GetParameter().SetFlag(0x20000u);
    } else {
      // The HUD is shared by all cases, so the flag must be cleared explicitly, not merely left
      // unset.
      hud->GetParameter().ClearFlag(0x20000u);
    }
    ORV::GetGameStateRecord().nGameRule = c.nRule;
    recorder.calls.clear();
    radar.DrawMap();
    EXPECT_EQ(recorder.Parts(236).size(), c.nPoints) << c.nReason << c.bLobby << c.nRule;
    // Point 0 is the selected one and pulses.
    EXPECT_EQ(recorder.Parts(238).size(), c.nPoints > 0 ? 1u : 0u);
  }
}

TEST_F(HudRaderDrawTest, TheScopeDrawsTheFirstSixtyConeRadarsThatPassAndTheMapAll) {
  COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  cones.m_fHeight = 1000.0f;
  COrv7ConeRadarManager::Cone far;
  far.fX = 50000.0f;
  // Equal radii at the base and at the top make the circle independent of the altitude passed in.
  far.fRadiusAtHeight = far.fRadiusAtBase = 100.0f;
  cones.m_cones.push_back(far);  // out of the scope's reach
  for (int32_t i = 0; i < 80; ++i) {
    COrv7ConeRadarManager::Cone c;
    c.fX = static_cast<float>(i);
    c.fRadiusAtHeight = c.fRadiusAtBase = 100.0f;
    cones.m_cones.push_back(c);
  }
  Scope(1, 2000.0f);
  radar.DrawConeRadars(500.0f);
  const auto circles = recorder.Parts(207);
  ASSERT_EQ(circles.size(), 60u);
  // The far cone is first in the list but uses up none of the sixty places: the last circle
  // belongs to the cone at x = 59, not 58.
  EXPECT_FLOAT_EQ(circles[59].at.x, radar.WorldToRadar({59.0f, 0.0f, 0.0f, 1.0f}).x);
  recorder.calls.clear();
  Map(1);
  radar.DrawConeRadars(500.0f);
  // The map has no such limit and no reach test, so it draws the 80 near cones and the far one.
  EXPECT_EQ(recorder.Parts(207).size(), 81u);
}

TEST_F(HudRaderDrawTest, ConeCircleRadiusFollowsAltitudeAndNoneBelowTheBase) {
  COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  cones.m_fHeight = 1000.0f;
  COrv7ConeRadarManager::Cone c;
  c.fBaseAltitude = 200.0f;
  c.fRadiusAtBase = 100.0f;
  c.fRadiusAtHeight = 500.0f;
  cones.m_cones.push_back(c);
  Scope(1, 2000.0f);
  struct Case {
    float fAltitude;
    size_t nCircles;
    float fRadius;
  };
  // The radius is interpolated between the base at 200 m and the height of 1000 m. At 600 m that
  // is halfway, 100 + 0.5 * 400 = 300; above the height it stays at 500, and below the base there
  // is no circle.
  for (const Case& k : {Case{150.0f, 0, 0.0f}, Case{600.0f, 1, 300.0f}, Case{3000.0f, 1, 500.0f}}) {
    recorder.calls.clear();
    radar.DrawConeRadars(k.fAltitude);
    const auto circles = recorder.Parts(207);
    ASSERT_EQ(circles.size(), k.nCircles) << k.fAltitude;
    if (k.nCircles) {
      // For the 300 m radius this is 600 m * 0.04 = 24 px, a scale of 0.375 of the 64 px sprite.
      EXPECT_FLOAT_EQ(circles[0].scale.x, k.fRadius * 2.0f * radar.m_fScopeScale / 64.0f);
    }
  }
}

TEST_F(HudRaderDrawTest, ADirectionalConeBeyond5000MetresIsNeverDrawn) {
  COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  cones.m_fHeight = 1000.0f;
  COrv7ConeRadarManager::Cone c;
  c.uFlags = COrv7ConeRadarManager::kDirectional;
  c.fRadiusAtHeight = 300.0f;
  c.locator.m_mtxRotation.SetIdentity();
  // Must be set before Scope, which copies the pilot's position into the radar.
  pilot.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  struct Case {
    float fApexY;
    zylib::Vector4 sight;
    size_t nBeams;
  };
  // The 2000 m line of sight crosses the beam's plane 1000 m ahead in all three.
  const Case cases[] = {{4000.0f, {0.0f, 0.0f, 1.0f, 0.0f}, 1},
                        {5500.0f, {0.0f, 0.0f, 1.0f, 0.0f}, 0},
                        {4000.0f, {0.0f, 0.0f, 0.0f, 0.0f}, 0}};
  for (const Case& k : cases) {
    // The apex is 1000 m ahead of a pilot at 500 m altitude. At 4000 m it is about 3640 m away and
    // the beam is drawn; at 5500 m it is about 5099 m away and is left out.
    c.locator.m_vPosition = {0.0f, k.fApexY, 1000.0f, 1.0f};
    cones.m_cones = {c};
    // A zero control vector gives no line of sight, so the third case draws nothing although the
    // apex is near enough.
    pilot.control = k.sight;
    Scope(1, 2000.0f);
    recorder.calls.clear();
    radar.DrawConeRadars(500.0f);
    EXPECT_EQ(recorder.Of(RaderRecorder::kPolygon).size(), k.nBeams) << k.fApexY;
  }
}

TEST_F(HudRaderDrawTest, APathWithStep20And45KeysDrawsSegmentsToKeys19_39And44) {
  COrv7AsmPath path;
  COrv7AsmPath::Entry entry;
  // The keys are 10 m apart on x, so at one pixel per metre key k lies at 144.5 + 10 * k, where
  // 144.5 is the middle of the 289 px map.
  for (int32_t k = 0; k < 45; ++k) entry.keys.push_back({10.0f * static_cast<float>(k), 0.0f, 0.0f, 1.0f});
  path.m_entries = {entry};
  path.m_anProgress = {0};
  Map(1);
  radar.DrawAsmPath(&path, {0.0f, 0.0f, -100.0f, 1.0f}, 0);
  std::vector<float> ends;
  for (const auto& c : recorder.calls) {
    if (c.kind == RaderRecorder::kLines || c.kind == RaderRecorder::kArrow) ends.push_back(c.points.back().x);
  }
  // Whole steps of 20 keys end at keys 19 and 39. The remaining five still get a shorter segment,
  // so the path reaches its last key, 44.
  EXPECT_EQ(ends, (std::vector<float>{144.5f + 190.0f, 144.5f + 390.0f, 144.5f + 440.0f}));
  // Only the final segment is an arrow, at full fraction, and it is drawn last, after the plain
  // lines.
  ASSERT_EQ(recorder.Of(RaderRecorder::kArrow).size(), 1u);
  EXPECT_EQ(recorder.Of(RaderRecorder::kArrow)[0].fFraction, 1.0f);
  EXPECT_EQ(recorder.calls.back().kind, RaderRecorder::kArrow);
  EXPECT_EQ(recorder.calls.back().uColour, 0xFF53C377u);

  recorder.calls.clear();
  // With this flag the whole path is skipped, whatever its progress.
  path.m_bAllFlagged = 1;
  radar.DrawAsmPath(&path, {0.0f, 0.0f, 0.0f, 1.0f}, 0);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(HudRaderDrawTest, TrackedWeaponsPulseBySideAndAnEndedOneIsSkipped) {
  Thing* pOther = Add(kAir, 0.0f, 900.0f);
  Thing* pFriend = Add(kAir, 0.0f, 800.0f);
  pFriend->m_nSide = pilot.m_nSide;
  // The manager ends weapons in place (destructor, no delete): they live in this storage.
  alignas(Weapon) unsigned char storage[4][sizeof(Weapon)];
  Weapon* weapons[4] = {new (storage[0]) Weapon(&pilot, 1, 100.0f), new (storage[1]) Weapon(pFriend, 2, 200.0f),
                        new (storage[2]) Weapon(pOther, 3, 300.0f), new (storage[3]) Weapon(pOther, 4, 400.0f)};
  SArmsWeapon keys[4];
  for (int32_t i = 0; i < 4; ++i) {
    keys[i].nClass = 19;
    // The radar remembers a weapon by class, owner id and shot serial and not by address, so a key
    // can outlast its weapon.
    keys[i].nOwnerId = weapons[i]->GetOwner()->m_nObjId;
    keys[i].nShotSerial = weapons[i]->m_nShotSerial;
    radar.AddObject(&keys[i]);
  }
  // The fourth weapon is never given to the manager; only the radar knows its key.
  for (int32_t i = 0; i < 3; ++i) arms.AddPending(weapons[i]);
  weapons[3]->~Weapon();  // ended without being removed from the radar
  Scope(1, 2000.0f);
  radar.DrawTrackedObjects();
  const auto circles = recorder.Parts(207);
  // Four keys give three circles in the order they were added: the pilot's own weapon, one of a
  // friend and one of the other side, each in its own colour.
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].uColour, 0xFF00FF00u);
  EXPECT_EQ(circles[1].uColour, 0x640080FFu);
  EXPECT_EQ(circles[2].uColour, 0xFFFF282Du);
  // Drawing skips the ended weapon but does not remove its key, so the count is still four.
  EXPECT_EQ(radar.GetTrackedCount(), 4);
  // The manager is a fixture member and outlives the local storage, so it must end its weapons
  // while that storage still exists.
  arms.RemoveAll();
}

}  // namespace
