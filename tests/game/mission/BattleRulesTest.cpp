// The online rule controls over a battle world of plain records: bases and their record, the
// capital battle's stages, flips and end codes, domination's gauges, requests, scores, losses and
// end codes, and battle royale's end.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "game/mission/DominationControl.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/OnlineBattleParam.h"
#include "game/mission/PlayMode.h"

namespace {

using ORV::COrv7ObjBase;
using ORV::COrv7Unit;

// Team bits. The domination tests use kN as the neutral owner, and kA fits in an int32_t, so
// nPendingTeam can be compared with it after a cast.
constexpr uint32_t kA = 0x20000000u;
constexpr uint32_t kB = 0x40000000u;
constexpr uint32_t kN = 0x80000000u;

// Stands behind a COrv7Unit pointer. The members are indices into FakeBattleWorld::objects, so
// they mean nothing once that list has been cleared.
struct FakeUnit {
  uint32_t uTeam = kN;
  std::vector<int32_t> members;
  float fDamage = 0.0f;
  uint32_t uActions = 0;
  bool bArea = false;
};

// The engine pointers handed to the controls are really addresses of these records, cast there and
// back, and must never be dereferenced as engine types. The records live in deques because
// push_back leaves addresses of existing elements valid. A vector could move them and break every
// pUnit. Clearing a list still ends all pointers into it.
class FakeBattleWorld : public IOrv7BattleWorld {
public:
  std::deque<SOrv7BattleObject> objects;
  std::deque<FakeUnit> units;
  bool bHost = true;
  // An index into objects. With -1 there is no local player: GetLocalPlayerObj gives null and
  // GetLocalTeam gives 0.
  int32_t nLocal = -1;
  // Maps each of the 16 member slots to an index in objects, with -1 for an empty slot.
  std::vector<int32_t> slots = std::vector<int32_t>(16, -1);
  std::vector<int32_t> decided, requests, captures;
  std::vector<uint32_t> stages;
  int32_t anRoyal[16] = {};
  int32_t nTarget = 0;

  // A negative index becomes null, but the upper end is not checked here. GetObj checks it. The
  // slots and nLocal do not, so both must be reset whenever objects is cleared.
  COrv7ObjBase* Obj(int32_t n) const { return n >= 0 ? reinterpret_cast<COrv7ObjBase*>(const_cast<SOrv7BattleObject*>(&objects[n])) : nullptr; }
  COrv7Unit* Unit(int32_t n) { return reinterpret_cast<COrv7Unit*>(&units[n]); }
  static FakeUnit* U(const COrv7Unit* p) { return reinterpret_cast<FakeUnit*>(const_cast<COrv7Unit*>(p)); }
  static SOrv7BattleObject* O(const COrv7ObjBase* p) { return reinterpret_cast<SOrv7BattleObject*>(const_cast<COrv7ObjBase*>(p)); }
  // A one-member unit whose object has the role, team and position.
  int32_t Add(uint32_t uRole, uint32_t uTeam, float x = 0.0f, float z = 0.0f) {
    // The unit goes in first so that pUnit can point at the last element of units. The member
    // index is added to it after the object has been stored.
    units.push_back(FakeUnit{uTeam});
    SOrv7BattleObject o;
    o.uRole = uRole;
    o.uTeam = uTeam;
    // Ids follow the list position: the first object gets id 100 and serial 1100, the second 101
    // and 1101. They stay distinct as long as objects are only appended, and start again at 100
    // after a clear.
    o.nId = static_cast<int32_t>(objects.size()) + 100;
    o.nSerial = o.nId + 1000;
    o.nMemberIndex = 0;
    o.pUnit = Unit(static_cast<int32_t>(units.size()) - 1);
    o.bActive = true;
    o.afPosition[0] = x;
    o.afPosition[2] = z;
    o.fLife = 100.0f;
    objects.push_back(o);
    units.back().members.push_back(static_cast<int32_t>(objects.size()) - 1);
    return static_cast<int32_t>(objects.size()) - 1;
  }
  // An aircraft in a member slot.
  int32_t AddAircraft(int32_t nSlot, uint32_t uTeam, float x, float z, bool bBot = false) {
    // No unit is made for an aircraft, so the unit indices stay those of the bases. Filling a slot
    // that is already taken replaces its index and leaves the older record in objects.
    SOrv7BattleObject o;
    o.uTeam = uTeam;
    o.bActive = true;
    o.afPosition[0] = x;
    o.afPosition[2] = z;
    o.nPlayerSlot = nSlot;
    o.bBot = bBot;
    objects.push_back(o);
    slots[nSlot] = static_cast<int32_t>(objects.size()) - 1;
    return slots[nSlot];
  }

  int32_t GetObjectCount() const override { return static_cast<int32_t>(objects.size()); }
  COrv7ObjBase* GetObj(int32_t n) const override { return n < GetObjectCount() ? Obj(n) : nullptr; }
  // Hands out a copy, so a caller sees a later change to the record only by describing it again.
  bool Describe(const COrv7ObjBase* p, SOrv7BattleObject* pOut) const override {
    if (!p) return false;
    *pOut = *O(p);
    return true;
  }
  COrv7ObjBase* GetMemberSlotObj(int32_t n) const override { return n >= 0 && n < 16 ? Obj(slots[n]) : nullptr; }
  COrv7ObjBase* GetLocalPlayerObj() const override { return Obj(nLocal); }
  void SetObjTeam(COrv7ObjBase* p, uint32_t u) override { O(p)->uTeam = u; }
  int32_t GetUnitCount() const override { return static_cast<int32_t>(units.size()); }
  COrv7Unit* GetUnit(int32_t n) const override { return const_cast<FakeBattleWorld*>(this)->Unit(n); }
  int32_t GetUnitMemberCount(const COrv7Unit* p) const override { return static_cast<int32_t>(U(p)->members.size()); }
  COrv7ObjBase* GetUnitMember(const COrv7Unit* p, int32_t n) const override {
    return n < static_cast<int32_t>(U(p)->members.size()) ? Obj(U(p)->members[n]) : nullptr;
  }
  uint32_t GetUnitTeam(const COrv7Unit* p) const override { return U(p)->uTeam; }
  // Writes the team to the unit and to each member's record. The flip test reads the team from the
  // object, so changing the unit alone would not show there.
  void SetUnitTeam(COrv7Unit* p, uint32_t u) override {
    U(p)->uTeam = u;
    for (int32_t m : U(p)->members) objects[m].uTeam = u;
  }
  uint32_t GetUnitActionFlags(const COrv7Unit* p) const override { return U(p)->uActions; }
  void SetUnitActionFlags(COrv7Unit* p, uint32_t u) override { U(p)->uActions = u; }
  float GetUnitDamage(const COrv7Unit* p) const override { return U(p)->fDamage; }
  bool HasAuthority() const override { return bHost; }
  uint32_t GetLocalTeam() const override { return nLocal >= 0 ? objects[nLocal].uTeam : 0; }
  // The mask keeps the index within the 16 entries: 17 reads entry 1.
  int32_t GetBattleRoyalPoint(int32_t n) const override { return anRoyal[n & 15]; }
  int32_t GetTargetScore() const override { return nTarget; }
  void OnBattleDecided(int32_t n) override { decided.push_back(n); }
  void OnStageCleared(uint32_t u) override { stages.push_back(u); }
  void OnTargetSwitched(uint32_t) override {}
  void OnCapitalDestroyed(COrv7ObjBase*) override {}
  void OnPointCaptured(int32_t i, int32_t, uint32_t) override { captures.push_back(i); }
  void OnCaptureRequest(int32_t i, int32_t, uint32_t) override { requests.push_back(i); }
  void OnScoreChanged(int32_t, int32_t) override {}
  void OnPointLost(COrv7ObjBase*) override {}
};

class BattleRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The control classes reach the world through this global pointer, so it is set before Begin.
    // TearDown clears it because the world is a member of the fixture and dies with it.
    SetBattleWorld(&world);
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(true);
  }
  void TearDown() override {
    SetBattleWorld(nullptr);
    // ScoresAndEndCodes changes the shared online parameters. Without this reset its target score
    // would reach later tests.
    ResetOnlineBattleParam();
    COrv7PlayMode::Set(true, true, false);
  }
  template <class C>
  void Begin(C& c, float fTimeLeft = 600.0f) {
    // BeginPhase runs first, so the time written to timer 2 stands whatever the phase start put
    // there. A value of 0 makes the next check see time up.
    c.BeginPhase();
    c.m_aTimers[2].fValue = fTimeLeft;
  }
  FakeBattleWorld world;
};

// Runs each row through a fresh control. Destruction decides before time does. At time up the
// higher remaining life wins: 80 against 40 gives 3, 40 against 80 gives 4, and equal lives give
// 5. Code 0 means the battle goes on.
TEST_F(BattleRulesTest, CapitalEndCodes) {
  struct Case {
    bool bADown, bBDown;
    float fTime, fLifeA, fLifeB;
    bool bMissingCapitals;
    int32_t nCode;
  };
  const Case cases[] = {
      {true, true, 600.0f, 100.0f, 100.0f, false, 2},  // both destroyed: team A's is tested first
      {false, true, 600.0f, 100.0f, 100.0f, false, 1}, {false, false, 0.0f, 80.0f, 40.0f, false, 3},
      {false, false, 0.0f, 40.0f, 80.0f, false, 4},    {false, false, 0.0f, 50.0f, 50.0f, false, 5},
      {false, false, 0.0f, 0.0f, 0.0f, true, 5},       // time up with neither capital: both sums 0
      {false, false, 600.0f, 50.0f, 50.0f, false, 0},
  };
  for (const Case& k : cases) {
    world.objects.clear();
    world.units.clear();
    world.decided.clear();
    int32_t a = -1, b = -1;
    if (!k.bMissingCapitals) {
      a = world.Add(0x10, kA);
      b = world.Add(0x10, kB);
      world.objects[a].fLife = k.fLifeA;
      world.objects[b].fLife = k.fLifeB;
    }
    // Both teams get a 0x200 object in each row. The next test has none, and there the first check
    // already opens stage 1.
    world.Add(0x200, kA);
    world.Add(0x200, kB);
    COrv7CapitalBattleControl c;
    Begin(c, k.fTime);
    // The state changes only after Begin, so the capital is lost during the phase. Index a is -1
    // only in the row without capitals, where both down flags are false, so the list is never
    // indexed with -1.
    if (k.bADown) world.objects[a].uState = 0x1;
    if (k.bBDown) world.objects[b].uState = 0x1;
    if (a >= 0) c.OnObjUpdate(world.Obj(a));
    if (b >= 0) c.OnObjUpdate(world.Obj(b));
    // Both updates come before this check. That is why the first row tests the order of the two
    // teams and not which update arrived first.
    c.CheckGameOver(0.1f);
    EXPECT_EQ(c.GetBattleResult(), k.nCode) << k.bADown << k.bBDown << k.fTime << k.fLifeA << k.fLifeB;
    // A decision is reported to the world exactly once, and a running battle reports nothing.
    EXPECT_EQ(world.decided.size(), k.nCode ? 1u : 0u);
  }
}

TEST_F(BattleRulesTest, CapitalStagesAndSwitchableBases) {
  const int32_t a = world.Add(0x10, kA, 0.0f, 0.0f);
  world.Add(0x10, kB, 0.0f, 1000.0f);
  const int32_t base = world.Add(0x40, kA, 100.0f, 0.0f);
  COrv7CapitalBattleControl c;
  Begin(c);
  // The two capitals and the 0x40 base all count as bases.
  EXPECT_EQ(c.GetBaseCount(), 3);
  EXPECT_EQ(c.m_apBattleUnits[0], world.objects[a].pUnit);
  // Neither side has stage-0 targets: stage 1 opens for team A.
  c.CheckGameOver(0.1f);
  EXPECT_EQ(c.GetStage(), 1);
  EXPECT_EQ(world.stages, std::vector<uint32_t>{kA});
  // A switchable base that stays down flips every 2.0 s.
  world.objects[base].uState = 0x2;
  std::vector<uint32_t> teams;
  // Sixty steps of 0.1 s make 6.0 s, enough for three flips 2.0 s apart, so the list reads A, B,
  // A, B. Only changes of team are stored. The last flip falls near the end, so a shorter loop
  // could miss it.
  for (int i = 0; i < 60; ++i) {
    c.CheckGameOver(0.1f);
    if (teams.empty() || teams.back() != world.objects[base].uTeam) teams.push_back(world.objects[base].uTeam);
  }
  EXPECT_EQ(teams, (std::vector<uint32_t>{kA, kB, kA, kB}));
  // The base record toward the enemy capital, straight along +z.
  SBaseInfo info;
  ASSERT_TRUE(c.GetBaseInfo(&info, 0, world.Obj(a)));
  EXPECT_EQ(info.nKind, 0);
  EXPECT_NEAR(info.fHeading, 0.0f, 1e-6f);
  EXPECT_EQ(info.fOuterRadius, 500.0f);
  EXPECT_EQ(info.fInnerRadius, 200.0f);
  // With three bases the valid indices are 0 to 2, so 3 is refused.
  EXPECT_FALSE(c.GetBaseInfo(&info, 3, nullptr));
  // A client never decides.
  world.bHost = false;
  // The same state and update end the battle with code 2 on a host, as the first row of
  // CapitalEndCodes shows for team A's capital.
  world.objects[a].uState = 1;
  c.OnObjUpdate(world.Obj(a));
  c.CheckGameOver(0.1f);
  EXPECT_EQ(c.GetBattleResult(), 0);
}

TEST_F(BattleRulesTest, BaseRecordOfAnUprightObjectFacesNorth) {
  const int32_t n = world.Add(0x400, kA, 5.0f, 7.0f);
  // The forward vector points straight up and has no part along x or z to take a heading from. The
  // result must then be exactly 0.
  world.objects[n].afForward[0] = 0.0f;
  world.objects[n].afForward[1] = 1.0f;
  world.objects[n].afForward[2] = 0.0f;
  COrv7BattleRoyaleControl c;
  Begin(c);
  SBaseInfo info;
  ASSERT_TRUE(c.GetBaseInfo(&info, 0, nullptr));
  EXPECT_EQ(info.fHeading, 0.0f);
  EXPECT_EQ(info.nKind, 2);
  EXPECT_EQ(info.fX, 5.0f);
  // A second control starts on an emptied world. The first one is not called again, because the
  // records it was started with are gone.
  COrv7BattleRoyaleControl empty;
  world.objects.clear();
  world.units.clear();
  Begin(empty);
  EXPECT_EQ(empty.GetBaseCount(), 0);
}

TEST_F(BattleRulesTest, BattleRoyaleEndsByScoreOrTime) {
  COrv7BattleRoyaleControl c;
  Begin(c);
  // No aircraft are needed, since the points come from the world's own table. Slots 9 and 4, with
  // 31 and 30, both reach the target of 30, and the battle ends with 600 s left.
  world.nTarget = 30;
  world.anRoyal[9] = 31;
  world.anRoyal[4] = 30;
  c.CheckGameOver(0.1f);
  EXPECT_EQ(c.GetBattleResult(), 15);
  COrv7BattleRoyaleControl t;
  Begin(t, 0.0f);
  // The target is still 30, so the points are cleared to let the time alone end this battle.
  world.anRoyal[9] = world.anRoyal[4] = 0;
  t.CheckGameOver(0.1f);
  EXPECT_EQ(t.GetBattleResult(), 17);
}

// Adds one neutral point at the origin, which is unit 0, and a local aircraft of team A about 14
// units away in slot 0. The base SetUp must run first, because Begin needs the world to be
// registered.
class DominationTest : public BattleRulesTest {
protected:
  void SetUp() override {
    BattleRulesTest::SetUp();
    point = world.Add(0x80, kN, 0.0f, 0.0f);
    world.nLocal = world.AddAircraft(0, kA, 10.0f, 10.0f);
    Begin(c);
  }
  COrv7DominationControl c;
  int32_t point = -1;
};

TEST_F(DominationTest, BothTeamsNearHoldTheGauge) {
  // One aircraft of team A alone moves the gauge by 1 per second. Positive values lean toward A
  // and negative ones toward B.
  c.CheckGameOver(1.0f);
  EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, 1.0f);
  EXPECT_EQ(c.GetLocalPoint(), 0);
  world.AddAircraft(1, kB, -20.0f, 0.0f);
  c.CheckGameOver(1.0f);
  EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, 1.0f);
  EXPECT_EQ(c.GetPoint(0).uCountA, 1u);
  EXPECT_EQ(c.GetPoint(0).uCountB, 1u);
  // Out of the vertical range does not count.
  world.objects[world.slots[1]].afPosition[1] = 300.0f;
  c.CheckGameOver(1.0f);
  EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, 2.0f);
}

TEST_F(DominationTest, AFullGaugeRequestsOnceAndASecondRequestIsIgnored) {
  // The gauge is full at 12. The thirteenth step shows that it stops there and that no second
  // request follows.
  for (int i = 0; i < 13; ++i) c.CheckGameOver(1.0f);
  EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, 12.0f);
  EXPECT_EQ(world.requests, std::vector<int32_t>{0}) << "one request per neutral period";
  const int32_t nKey = c.GetPointKey(world.objects[point].pUnit);
  // The key ties a request to the point's unit. A's request is granted at once because the gauge
  // is full. B's does not replace it, and the one with the wrong key changes nothing.
  c.OnBaseRequest(0, nKey, kA);
  c.OnBaseRequest(0, nKey, kB);
  EXPECT_EQ(c.GetPoint(0).nPendingTeam, static_cast<int32_t>(kA));
  c.OnBaseRequest(0, nKey + 1, kB);
  c.CheckGameOver(0.1f);
  EXPECT_EQ(world.captures, std::vector<int32_t>{0});
  // The fake only logs a capture, so the test applies the new owner itself. This gives the unit to
  // team A and clears the pending team.
  c.ApplyBaseState(0, nKey, kA);
  EXPECT_EQ(world.units[0].uTeam, kA);
  EXPECT_EQ(c.GetPoint(0).nPendingTeam, 0);
}

TEST_F(DominationTest, TheHostGrantsACaptureOnlyWhenItsOwnGaugeIsFullTowardTheTeam) {
  world.objects[world.nLocal].afPosition[0] = 5000.0f;  // the local player far away
  const int32_t nKey = c.GetPointKey(world.objects[point].pUnit);
  // Asked for with the host's gauge at 0, also before the first update: nothing yet.
  c.OnBaseRequest(0, nKey, kA);
  c.OnBaseRequest(0, nKey, kB);
  EXPECT_EQ(c.GetPoint(0).nPendingTeam, 0);
  c.CheckGameOver(0.1f);
  EXPECT_TRUE(world.captures.empty());
  // A remote player of team A fills the host's gauge: the request for A is granted, B's is not.
  world.AddAircraft(3, kA, 0.0f, 5.0f);
  // Neither request is repeated. The control remembers A's from the time when the gauge was 0 and
  // grants it once the gauge has filled.
  for (int i = 0; i < 13; ++i) c.CheckGameOver(1.0f);
  EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, 12.0f);
  EXPECT_EQ(world.captures, std::vector<int32_t>{0});
  EXPECT_EQ(c.GetPoint(0).nPendingTeam, static_cast<int32_t>(kA));
  EXPECT_TRUE(world.requests.empty()) << "the host asked nothing itself";
}

TEST_F(DominationTest, AFullGaugeGrantsNoRequestForTheOtherTeam) {
  world.objects[world.nLocal].afPosition[0] = 5000.0f;
  world.AddAircraft(3, kA, 0.0f, 5.0f);
  for (int i = 0; i < 13; ++i) c.CheckGameOver(1.0f);
  const int32_t nKey = c.GetPointKey(world.objects[point].pUnit);
  c.OnBaseRequest(0, nKey, kB);
  // The request for B stays ungranted however often the host checks, as the gauge stands at +12
  // toward A. The later request for A is granted inside the call itself, with no check in between.
  for (int i = 0; i < 3; ++i) c.CheckGameOver(1.0f);
  EXPECT_EQ(c.GetPoint(0).nPendingTeam, 0);
  EXPECT_TRUE(world.captures.empty());
  c.OnBaseRequest(0, nKey, kA);
  EXPECT_EQ(c.GetPoint(0).nPendingTeam, static_cast<int32_t>(kA));
}

TEST_F(DominationTest, AGaugeFilledByARemotePlayerAsksNothingHere) {
  world.bHost = false;
  world.objects[world.nLocal].afPosition[0] = 5000.0f;  // the local player far away
  world.AddAircraft(3, kA, 0.0f, 5.0f);
  for (int i = 0; i < 13; ++i) c.CheckGameOver(1.0f);
  EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, 12.0f);
  EXPECT_TRUE(world.requests.empty());
  world.objects[world.nLocal].afPosition[0] = 0.0f;
  // The step of zero seconds leaves the gauge alone, so the request comes only from the local
  // aircraft now being near, 10 units away.
  c.CheckGameOver(0.0f);
  EXPECT_EQ(world.requests, std::vector<int32_t>{0}) << "once an eligible aircraft comes near";
}

TEST_F(DominationTest, ALostPointsGaugeStartsAtNineTowardTheOtherTeam) {
  for (uint32_t uOwner : {kA, kB}) {
    world.SetUnitTeam(world.objects[point].pUnit, uOwner);
    world.units[0].fDamage = 100.0f;
    c.OnObjUpdate(world.Obj(point));
    // Losing the point sets the gauge three short of full for the other side. It is set, not
    // added: the second pass starts from the -9 of the first and still ends at +9.
    EXPECT_FLOAT_EQ(c.GetPoint(0).fGauge, uOwner == kA ? -9.0f : 9.0f);
    EXPECT_EQ(world.units[0].uTeam, kN);
  }
}

// Codes 7, 8 and 9 mean that A, B or both reached the target. At time up 10 and 11 go to the side
// ahead and 12 is a tie. With a target of 2, one held point is enough after a single interval.
TEST_F(DominationTest, ScoresAndEndCodes) {
  struct Case {
    uint32_t uFirst, uSecond;
    int32_t nTarget;
    float fTime;
    int32_t nCode;
  };
  const Case cases[] = {
      {kA, kB, 2, 600.0f, 9}, {kA, kN, 2, 600.0f, 7}, {kB, kN, 2, 600.0f, 8},
      {kA, kA, 100, 0.0f, 10}, {kB, kN, 100, 0.0f, 11}, {kN, kN, 100, 0.0f, 12}, {kA, kB, 100, 600.0f, 0},
  };
  for (const Case& k : cases) {
    world.objects.clear();
    world.units.clear();
    // The aircraft from SetUp went with the cleared list. Leaving its index here or in the slots
    // would read past the end of objects.
    world.nLocal = -1;
    world.slots.assign(16, -1);
    world.Add(0x80, k.uFirst);
    world.Add(0x80, k.uSecond);
    int32_t an[20];
    std::copy(GetOnlineBattleParam().anWords, GetOnlineBattleParam().anWords + 20, an);
    // Only word 18, the target score, differs from the current parameters. The other words are
    // copied so that the rest of the rules stay as they are.
    an[18] = k.nTarget;
    SetOnlineBattleParam(an, sizeof an);
    COrv7DominationControl d;
    // Each row starts with 600 s, even those that end by time, so that the first check scores
    // before the time is up. The zero step below then judges the result without adding score.
    Begin(d, 600.0f);
    d.CheckGameOver(5.0f);  // one score interval
    d.m_aTimers[2].fValue = k.fTime;
    d.CheckGameOver(0.0f);
    EXPECT_EQ(d.GetBattleResult(), k.nCode) << k.uFirst << " " << k.uSecond << " " << k.nTarget;
  }
}

}  // namespace
