// The radio conditions over the real object manager through the object layer's radio world.
#include <gtest/gtest.h>

#include "ui/HudRenderer.h"

#include <cstring>

#include "game/object/ObjTestSupport.h"
#include "core/math/ScreenSize.h"
#include "render/CameraSet.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/hud/Hud.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/world/ObjMissionWorld.h"
#include "game/world/ObjRadioWorld.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"
#include "save/BattleRoyalPoint.h"
#include "save/Property.h"
#include "app/info/InfoTables.h"

using namespace ORV;

namespace {

// Lays each word out lowest byte first by shifting, so the bytes don't depend on the host's byte
// order: 0x5151 becomes 51 51 00 00, and an actor's three words become 12 bytes.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> w) {
  std::vector<uint8_t> v;
  for (uint32_t u : w)
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
  return v;
}
// Condition operands are plain 32-bit words, so a distance has to travel as its float bits: F(600)
// is 0x44160000. A numeric cast would store the integer 600, which read back as a float is almost
// zero.
uint32_t F(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
// The operands go in raw, and what a, b and c mean depends on the op. Integers are passed
// directly, while distances must go through F first.
SRadioCondition Cond(uint8_t op, uint32_t a, uint32_t b, uint32_t c) {
  SRadioCondition k;
  k.op = op;
  k.a = a;
  k.b = b;
  k.c = c;
  return k;
}

// Puts the object layer's mission world in place on top of a working object manager, and takes it
// away again before that manager is torn down. Tests here register objects first and let the radio
// find them afterwards.
class ObjRadioWorldTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7ObjMissionWorld::Install(true);
  }
  void TearDown() override {
    COrv7ObjMissionWorld::Install(false);
    // The players are locals of the test bodies and are already gone when this runs, so the
    // manager must drop its pointer before the base tear-down can follow it.
    m->m_pPlayer = nullptr;
    ManagerTest::TearDown();
  }
};

// One scene is built up and then changed step by step, so the order matters: the last checks
// repeat the first ones after the wingman has died, with the same script and bindings.
TEST_F(ObjRadioWorldTest, ConditionsReadTheObjectManagersActors) {
  constexpr uint32_t kWing = 0x5151;
  objtest::Player player;
  player.m_uState = COrv7ObjBase::kActivated;
  ASSERT_EQ(m->RegisterObj(&player, 0), 0);
  m->SetPlayer(&player);
  COrv7ObjBase* wing = Place(300.0f, 400.0f);
  // This key is the link between object and script: the same value stands in the talker names and
  // at the head of the actor record.
  wing->m_attribute.m_uNameKey = kWing;
  wing->m_uState = COrv7ObjBase::kActivated;
  ASSERT_EQ(m->RegisterObj(wing, 7), 7);

  // Line 0: the wingman is alive; line 1: it is destroyed.
  SRadioScriptSource src;
  SRadioLine alive, dead;
  alive.conditions = {Cond(26, 0, 0, 0)};
  // Same op and same a as the line above; b alone turns the question round, so exactly one of the
  // two lines should hold at a time.
  dead.conditions = {Cond(26, 0, 1, 0)};
  src.lines = {alive, dead};
  src.talkerNames = {kWing};
  src.actors = {Words({kWing, 0, 0})};
  const std::vector<uint8_t> blob = WriteRadioScriptSet(src);
  COrv7RadioManager radio;
  ASSERT_TRUE(radio.LoadScriptSet(blob.data(), blob.size(), 1));
  // Has to come after both the registration and the load. The blob holds just the key and two zero
  // words, so the id 7 checked next comes from the object found in the manager.
  radio.BindObjects();
  ASSERT_EQ(radio.m_containers[1].Entry(0)->id, 7);
  EXPECT_EQ(radio.m_containers[1].Binding(0)->objectId, 7);

  // Builds a new condition context per call but uses the script set's own line and line state, so
  // a later call sees whatever has happened to the objects in between.
  auto eval = [&](uint32_t uLine) {
    COrv7RadioScriptSet& set = radio.Set(1);
    COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &set);
    return ctx.Evaluate(*set.Line(uLine), *set.State(uLine), nullptr);
  };
  EXPECT_TRUE(eval(0));
  EXPECT_FALSE(eval(1));
  SRadioLine talk;
  talk.talker = kWing;
  EXPECT_TRUE(radio.m_containers[1].IsTalkerAlive(talk));

  // The player targets the wingman 500 m away: op 22 within 600 m, not within 400 m.
  player.m_target.SetFromObject(wing);
  SRadioLine near;
  // The distance is the hypotenuse of 300 and 400, that is 500, which lies between the two limits
  // tried. The line is not part of the loaded script; a context can evaluate a line from
  // elsewhere.
  near.conditions = {Cond(22, 0, F(600), 3)};
  SRadioLineState st;
  COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &radio.Set(1));
  EXPECT_TRUE(ctx.Evaluate(near, st, nullptr));
  near.conditions = {Cond(22, 0, F(400), 3)};
  EXPECT_FALSE(ctx.Evaluate(near, st, nullptr));

  // Op 28 is false while the HUD's display flags hold 0x1C0000.
  SRadioLine hud;
  hud.conditions = {Cond(28, 11, 0, 0)};
  // No HUD exists yet at this point, and the condition still holds: a missing HUD counts as one
  // without the flags.
  EXPECT_TRUE(ctx.Evaluate(hud, st, nullptr));
  COrv7Hud::Create();
  // 0x40000 is one of the three bits in 0x1C0000, so a single bit is enough to turn the condition
  // false.
  SetHudFlag(0x40000);
  EXPECT_FALSE(ctx.Evaluate(hud, st, nullptr));
  COrv7Hud::Destroy();

  // An enemy unit's aircraft 1400 m away reaches the threat scan through the unit manager.
  COrv7Unit unit;
  unit.m_nUnitId = 7;
  unit.m_nSide = 2;
  unit.m_nMembers = 1;
  unit.m_uFlags = COrv7Unit::kAppeared;
  // The manager is given the address of a local, which is why the slot is set back to null before
  // the test ends.
  COrv7UnitManager::GetInstance().SetUnit(7, &unit);
  COrv7ObjBase* enemy = Place(1400.0f, 0.0f);
  // Unit id 7 and member index 0 tie the aircraft to the unit registered above, whose one member
  // it is.
  enemy->m_nUnitId = 7;
  enemy->m_nMemberIndex = 0;
  enemy->m_nSide = 2;
  enemy->m_nTypeId = 1;
  enemy->m_attribute.m_uFlags = COrv7Obj_Attribute::kAir;
  enemy->m_uState = COrv7ObjBase::kActivated;
  ASSERT_EQ(m->RegisterObj(enemy, 10), 10);
  radio.ScanThreats();
  const uint8_t* b = radio.m_situation.missionStatus;
  // The wingman stands 500 m away, inside the 600 m limit, and yet leaves these two at 0 as well:
  // the enemy at 1400 m is the one that decides the result.
  EXPECT_EQ(b[0] + b[5], 0) << "not within 600 m";
  EXPECT_EQ(b[1] + b[2] + b[3] + b[4], 4);
  EXPECT_EQ(b[6] + b[7] + b[8] + b[9], 4) << "class 1: an air object";
  COrv7UnitManager::GetInstance().SetUnit(7, nullptr);
  m->UnregisterObj(enemy, 10);

  // From here the earlier answers must flip without a new BindObjects call, so the life flags are
  // read at evaluation time and not remembered from the binding.
  wing->m_life.m_uFlags = COrv7Obj_Life::kDead;
  EXPECT_FALSE(eval(0));
  EXPECT_TRUE(eval(1));
  EXPECT_FALSE(radio.m_containers[1].IsTalkerAlive(talk));
  m->UnregisterObj(wing, 7);
  m->UnregisterObj(&player, 0);
}

// Follows one line from the script through the radio's player to the HUD's subtitle and its draw
// commands, then to its end. The radio is stepped before the HUD, and the play mode set here is
// put back by Setup at the end.
TEST_F(ObjRadioWorldTest, AWingmansLinePlaysAndItsSubtitleReachesTheHud) {
  constexpr uint32_t kWing = 0x5151;
  COrv7PlayMode::Set(true, true, false);
  objtest::Player player;
  player.m_uState = COrv7ObjBase::kActivated;
  ASSERT_EQ(m->RegisterObj(&player, 0), 0);
  m->SetPlayer(&player);
  COrv7ObjBase* wing = Place(300.0f, 400.0f);
  wing->m_attribute.m_uNameKey = kWing;
  wing->m_uState = COrv7ObjBase::kActivated;
  ASSERT_EQ(m->RegisterObj(wing, 7), 7);
  SRadioScriptSource src;
  SRadioLine line;
  line.conditions = {Cond(26, 0, 0, 0)};  // the wingman lives
  line.talker = kWing;
  line.chance = 100;
  line.volume = 100;
  line.subtitleMode = 1;
  line.noiseMode = 3;
  // The largest finite float, so no waiting time can exceed the limit and drop the line from the
  // queue.
  line.maxWait = 3.4028235e38f;
  // The two ids differ so that a mix-up shows: name must come out as the line's text and
  // speakerTextId as the speaker's.
  line.name = 0xAB;
  line.speakerTextId = 0xCD;
  src.lines = {line};
  src.talkerNames = {kWing};
  src.actors = {Words({kWing, 0, 0})};
  const std::vector<uint8_t> blob = WriteRadioScriptSet(src);
  COrv7RadioManager radio;
  ASSERT_TRUE(radio.LoadScriptSet(blob.data(), blob.size(), 1));
  radio.BindObjects();
  COrv7Hud::Create();
  COrv7Hud& hud = *COrv7Hud::GetInstance();
  radio.Update(1.0f / 60);  // scanned, queued and started on main, its voice alone
  const COrv7RadioPlayBase& main = radio.Player(0);
  // Compares addresses: the player points at the line inside the loaded set, so that set has to
  // stay loaded while the line plays.
  ASSERT_EQ(main.line, radio.Set(1).Line(0));
  radio.Update(1.0f / 60);
  hud.Update(1.0f / 60);
  EXPECT_EQ(hud.GetRadioSubtitle().bShown, 1);
  EXPECT_EQ(hud.GetRadioSubtitle().uSpeakerText, 0xCDu);
  EXPECT_EQ(hud.GetRadioSubtitle().uLineText, 0xABu);
  // Read as alpha, red, green, blue this is opaque cyan, and the same value must come back in the
  // first draw command below.
  EXPECT_EQ(hud.GetRadioSubtitle().uSpeakerArgb, 0xFF00FFFFu) << "a friend's colour";
  {
    // The HUD draws it: the speaker's text in its colour over the line's in white.
    COrv7HudRenderer renderer;
    renderer.Initialize();
    hud.DrawRadioSubtitle();
    // Has to be an assertion that stops the test, because the casts below read commands 0 and 1
    // directly.
    ASSERT_EQ(renderer.GetCommandCount(), 2u);
    const auto* speaker = reinterpret_cast<const HudTextCommand*>(renderer.GetCommand(0));
    const auto* text = reinterpret_cast<const HudTextCommand*>(renderer.GetCommand(1));
    EXPECT_EQ(speaker->uTextId, 0xCDu);
    EXPECT_EQ(speaker->h.uColour, 0xFF00FFFFu);
    EXPECT_EQ(text->uTextId, 0xABu);
    EXPECT_EQ(text->h.uColour, 0xFFFFFFFFu);
    renderer.Finalize();
  }
  // No sound manager: the voice counts as finished and the line ends.
  for (int i = 0; i < 3; ++i) radio.Update(1.0f / 60);
  EXPECT_FALSE(main.IsBusy());
  EXPECT_EQ(radio.Set(1).State(0)->finished, 1);
  // The subtitle is expected to be gone after two HUD steps following the end of the line.
  hud.Update(1.0f / 60);
  hud.Update(1.0f / 60);
  EXPECT_EQ(hud.GetRadioSubtitle().bShown, 0);
  COrv7Hud::Destroy();
  m->UnregisterObj(wing, 7);
  m->UnregisterObj(&player, 0);
  COrv7PlayMode::Setup();
}

// The answer is -1 when there is nothing to ask, either no database or no course with that key,
// and otherwise the course's own 0 or 1. A caller must therefore not treat the result as a plain
// truth value.
TEST_F(ObjRadioWorldTest, AsmCoursesAreReadFromTheFlightPathDatabase) {
  COrv7ObjRadioWorld w;
  EXPECT_EQ(w.AsmPathAllFlagged(5), -1) << "no database";
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase* pBase = COrv7FlightPathDataBase::GetInstance();
  ASSERT_NE(pBase, nullptr);
  COrv7AsmPath path;
  path.m_nKey = 5;
  // The database keeps the address, not a copy: the changes made to path below show up in the
  // answers. The local must therefore outlive the Release at the end.
  pBase->AddAsmPath(&path);
  EXPECT_EQ(w.AsmPathAllFlagged(6), -1) << "no such course";
  path.m_bAllFlagged = 0;
  // The current node being flagged is not enough: with m_bAllFlagged at 0 the answer stays 0.
  path.m_uCurrentNodeFlags = 1;
  EXPECT_EQ(w.AsmPathAllFlagged(5), 0);
  path.m_bAllFlagged = 1;
  EXPECT_EQ(w.AsmPathAllFlagged(5), 1);
  EXPECT_FALSE(w.HasTrackedWeaponType(31)) << "no arms manager";
  COrv7FlightPathDataBase::Release();
}

}  // namespace

// The online conditions read the session's battle rule and the battle-royal ranks: op 48 asks for
// a rule other than battle royal, op 39 for the local slot (0) in the lead with a second behind.
TEST_F(ObjRadioWorldTest, OnlineConditionsReadTheBattleRuleAndTheRanks) {
  COrv7RadioManager radio;
  SRadioLineState st;
  COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &radio.Set(1));
  SRadioLine notRoyal, leading;
  notRoyal.conditions = {Cond(48, 1, 0, 0)};
  leading.conditions = {Cond(39, 0, 0, 0)};
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  // The session info is shared by the whole process, so its rule is kept here and written back
  // after the cases.
  const int32_t nRule = info.m_nRule;
  COrv7BattleRoyalPoint::Clear();
  struct Case {
    int32_t nRule, nLocalPoints, nOtherPoints;
    bool bNotRoyal, bLeading;
  };
  // Rule 2 is battle royal and makes op 48 false. With 5 points against 3 the local slot leads,
  // with 3 against 5 it does not, and under rule 1 with no points on either side nobody leads.
  for (const Case& c : {Case{2, 5, 3, false, true}, Case{2, 3, 5, false, false}, Case{1, 0, 0, true, false}}) {
    info.m_nRule = c.nRule;
    COrv7BattleRoyalPoint::SetPoint(0, c.nLocalPoints);
    COrv7BattleRoyalPoint::SetPoint(1, c.nOtherPoints);
    EXPECT_EQ(ctx.Evaluate(notRoyal, st, nullptr), c.bNotRoyal) << "rule " << c.nRule;
    EXPECT_EQ(ctx.Evaluate(leading, st, nullptr), c.bLeading) << c.nLocalPoints << " against " << c.nOtherPoints;
  }
  COrv7BattleRoyalPoint::Clear();
  info.m_nRule = nRule;
}

// The radio's mission group is the group id of the current play's mission record: 2 for the
// online battle room's mission of the table, 0 for a mission the table does not hold.
TEST_F(ObjRadioWorldTest, TheMissionGroupIsTheCurrentMissionRecordsGroup) {
  std::vector<uint8_t> table(COrv7MissionInformation::kHeaderSize + COrv7MissionInformation::kRecordSize, 0);
  // Writes through memcpy because the table is a byte buffer. The count of records goes to 8, and
  // in the record the mission id sits at 0x20 and the group at 0x40.
  auto put = [&](size_t at, int32_t v) { std::memcpy(&table[at], &v, 4); };
  put(8, 1);
  put(COrv7MissionInformation::kHeaderSize + 0x20, 4);
  put(COrv7MissionInformation::kHeaderSize + 0x40, 2);
  COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  ASSERT_EQ(info.SetTable(table.data(), table.size()), 0);
  // A reference, so the assignments below change the shared play record itself; the value saved
  // next is what undoes them.
  int32_t& nMission = COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
  const int32_t nSaved = nMission;
  nMission = 4;
  EXPECT_EQ(COrv7RadioWorld::Get().MissionGroupId(), 2);
  nMission = 5;
  EXPECT_EQ(COrv7RadioWorld::Get().MissionGroupId(), 0);
  nMission = nSaved;
  info.ReleaseTable();
}

// The threat scan's on-screen test: an object that can be locked on and projects inside the
// screen through the camera set's matrices; not one off to the side, nor one that cannot be locked.
TEST_F(ObjRadioWorldTest, AnObjectIsTargetableOnScreenWhenLockableAndInsideTheScreen) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const zylib::Matrix44 saved = set.m_mtxTransform;
  const zylib::Matrix44* pSaved = set.m_pViewProjection;
  zylib::Matrix44 identity;
  identity.SetIdentity();
  // The set now points at a local matrix. The saved pointer has to go back before the function
  // returns.
  set.m_pViewProjection = &identity;
  // With identity matrices the object's x and y reach the projection unchanged and w is 1, so x 0
  // is the middle of the screen and x 5 is far beyond the edge at 1.
  set.m_mtxTransform = identity;
  zylib::SetScreenSize(1280.0f, 720.0f);
  COrv7ObjBase* enemy = Place(0.0f, 2.0f);
  enemy->m_attribute.m_uFlags = 0x40u;
  enemy->m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated | COrv7ObjBase::kLockOnAllowed |
                    COrv7ObjBase::kCloseRange | COrv7ObjBase::kOnRadar;
  ASSERT_EQ(m->RegisterObj(enemy, 12), 12);
  const int32_t nContext = 0;
  // Makes sure the object starts out lockable, so that the later refusals can be put down to the
  // one thing changed before them.
  ASSERT_TRUE(enemy->CanLockOn(&nContext));
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  EXPECT_TRUE(w.IsTargetableOnScreen(12));
  enemy->m_current.m_vPosition = {5.0f, 0.0f, 2.0f, 1.0f};
  EXPECT_FALSE(w.IsTargetableOnScreen(12)) << "off the screen's side";
  // Back to the middle of the screen first, so that the missing lock-on flag alone explains the
  // next answer.
  enemy->m_current.m_vPosition = {0.0f, 0.0f, 2.0f, 1.0f};
  enemy->m_uState &= ~COrv7ObjBase::kLockOnAllowed;
  EXPECT_FALSE(w.IsTargetableOnScreen(12)) << "not lockable";
  EXPECT_FALSE(w.IsTargetableOnScreen(13)) << "no object";
  m->UnregisterObj(enemy, 12);
  set.m_mtxTransform = saved;
  set.m_pViewProjection = pSaved;
  zylib::SetScreenSize(0.0f, 0.0f);
}
