// The online rules on the game's own objects: a mission image with team groups, the unit and
// object factories, the mission manager's rule control, the event hub and the battle world the
// game installs. Capitals destroyed through the objects end the battle, a capture point falls to
// the player's aircraft flying at it, and the respawn waits read the slots' aircraft.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/object/UnitAircraftMaker.h"
#include "file/param/MissionData.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsImpact.h"
#include "effector/Worker.h"
#include "game/effect/Effect.h"
#include "game/mission/DominationControl.h"
#include "render/RenderPass.h"
#include "game/mission/radio/RadioWorld.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/OnlineBattleParam.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/object/MissionUnitImage.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/factory/ObjFactory.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjBattleWorld.h"
#include "game/world/ObjJumpInWorld.h"
#include "game/world/ObjMissionEventServices.h"
#include "game/world/ObjMissionWorld.h"
#include "save/progression/SkillManager.h"
#include "game/mission/MissionScore.h"
#include "game/mission/replay/ReplayRecords.h"
#include "game/object/OnlineObjectSync.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/packets/PacketAuthority.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"
#include "online/mission/JumpInControl.h"
#include "online/packets/FlowPayloads.h"

using namespace ORV;
using namespace missionunits;

namespace {

constexpr uint32_t kTeamA = 0x20000000u;
constexpr uint32_t kTeamB = 0x40000000u;
constexpr uint32_t kNeutral = 0x80000000u;
constexpr float kFrame = 1.0f / 60.0f;
// Unit groups: team A, team B, neutral.
enum : uint8_t { kGroupA = 0, kGroupB = 1, kGroupNeutral = 2 };

size_t TreeBytes(const void* pTree, const void* p) { return static_cast<const COrv7MissionDataTree*>(pTree)->ValueBytes(p); }

// A unit of the type in the group with the area flags and n ground members at x, z.
Node Unit(uint8_t uType, uint8_t uGroup, uint32_t uFlags, uint8_t nMembers = 1) {
  std::vector<Node> members;
  for (uint8_t i = 0; i < nMembers; ++i) members.push_back(MemberNode(MemberSpec{}));
  Node unit = UnitNode(uType, nMembers, std::move(members));
  paramtree::PutWord(unit.value, 20, uFlags);
  unit.value[87] = uGroup;
  return unit;
}

std::vector<uint8_t> Image(std::vector<Node> units) {
  Node root;
  root.value.assign(kMissionHeaderBytes, 0);
  std::vector<Node> groups;
  for (uint8_t uKind : {1, 2, 0}) {
    Node g;
    g.value.assign(6, 0);
    g.value[5] = uKind;
    groups.push_back(g);
  }
  const uint16_t n = static_cast<uint16_t>(units.size());
  Node unitList = Node::Val({static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}, std::move(units));
  const uint8_t nGroups = static_cast<uint8_t>(groups.size());
  root.kids = {Node::Val({nGroups}, std::move(groups)), unitList};
  return paramtree::Emit(root);
}

class ObjBattleRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(true);
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7ObjMissionWorld::Install(true);
    COrv7ObjMissionEvents::Install(true);
    COrv7MissionEvent::Create();
    CreateMissionManager();
    InstallFlightObjClasses();
  }
  void TearDown() override {
    COrv7RespawnControl::SetWorld(nullptr);
    if (g_pMissionManager) g_pMissionManager->m_state.ReleaseMissionControl();
    COrv7MissionManager::Destroy();
    // A member taken in has its airframe asked of the game resource: without a mission the
    // resource drops what it waits for.
    GetGameResource().GetLoader()->CancelAll(false);
    GetGameResource().Update();
    if (m_pObjects) m_pObjects->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7UnitManager::DestroyInstance();
    COrv7Unit_Factory::GetInstance().SetMission(nullptr);
    COrv7Unit_Factory::GetInstance().m_uComputerSlots = 0;
    COrv7Unit_Factory::GetInstance().m_nLocalSlot = 0;
    COrv7MissionData::SetInstance(nullptr);
    COrv7AircraftInformation::SetInstance(nullptr);
    COrv7MissionEvent::Destroy();
    COrv7MissionEventServices::Get().Clear();
    COrv7ObjMissionEvents::Install(false);
    COrv7ObjMissionWorld::Install(false);
    COrv7MissionOnline::GetLoopback().clear();
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7PlayMode::SetOnlineRule(0);
    ResetOnlineBattleParam();
    COrv7PlayMode::Set(true, true, false);
  }

  // A present session player of the team (0 A, 1 B) on seat 0 of its team's player units.
  static void SessionPlayer(int32_t nSlot, int32_t nTeam, int32_t nKind, int32_t nBase) {
    SOrv7OnlinePlayerRecord r;
    r.nPresent = 1;
    r.nTeam = nTeam;
    r.nOnlineKey = 0;
    r.nKind = nKind;
    r.nBaseNumber = nBase;
    r.nVariant = 1;
    COrv7OnlineGameInfo::GetInstance().SetPlayer(nSlot, r);
  }

  // The mission's units and their members' objects as the game framework builds them, then the
  // rule control of the rule as the mission state makes it, its phase begun with the time limit.
  COrv7OnlineBattleControl* Build(int32_t nRule, std::vector<Node> units, float fTimeLimit = 600.0f) {
    COrv7PlayMode::SetOnlineRule(nRule);
    COrv7OnlineGameInfo::GetInstance().m_nRule = nRule;
    m_image = Image(std::move(units));
    EXPECT_TRUE(m_tree.LoadFromItem(m_image.data(), static_cast<uint32_t>(m_image.size())));
    m_data.SetUnitList(m_tree.GetUnitList(), &m_tree, &TreeBytes);
    m_data.SetHeader(m_tree.GetHeader(), m_tree.ValueBytes(m_tree.GetHeader()));
    COrv7MissionData::SetInstance(&m_data);
    g_pMissionManager->Setup(nullptr);
    m_pObjects = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pObjects.get());
    COrv7UnitManager::CreateInstance();
    COrv7Unit_Factory& factory = COrv7Unit_Factory::GetInstance();
    factory.SetMission(&m_tree);
    factory.CreateAllUnits();
    COrv7Obj_Factory::CreateAllUnitObjs();
    g_pMissionManager->Reset(0);
    COrv7OnlineBattleControl* c = g_pMissionManager->m_state.GetOnlineBattleControl();
    if (!c) return nullptr;
    c->BeginPhase();
    c->m_uPhaseFlags |= COrv7MissionControl::kPlayPhase;
    c->m_aTimers[2].StartCountdown(fTimeLimit);
    return c;
  }
  COrv7ObjBase* Member(int32_t nUnit, int32_t nMember = 0) const { return m_pObjects->GetUnitMemberObj(nUnit, nMember); }
  // Frames of the mission manager until the battle is decided (at most the given count).
  int32_t RunUntilDecided(const COrv7OnlineBattleControl* c, int32_t nMaxFrames) {
    int32_t n = 0;
    while (c->GetBattleResult() == 0 && n < nMaxFrames) {
      g_pMissionManager->Step(kFrame);
      ++n;
    }
    return n;
  }

  std::vector<uint8_t> m_image;
  COrv7MissionDataTree m_tree;
  COrv7MissionData m_data;
  std::unique_ptr<COrv7ObjManager> m_pObjects;
};

TEST_F(ObjBattleRulesTest, TheObjectsCarryTheirUnitsRolesAndTeams) {
  COrv7OnlineBattleControl* c =
      Build(1, {Unit(1, kGroupA, 0x100, 2), Unit(1, kGroupB, 0x100), Unit(1, kGroupNeutral, 0x800 | 0x40000),
                Unit(1, kGroupA, 0x40000 | 0x8000), Unit(1, kGroupB, 0x1000)});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetKind(), COrv7OnlineBattleControl::kKindCapital);
  const struct {
    int32_t nUnit;
    uint32_t uRole, uRole2, uTeam;
  } rows[] = {{0, 0x10, 0, kTeamA}, {1, 0x10, 0, kTeamB}, {2, 0x20, 8, kNeutral}, {3, 0x200, 8, kTeamA}, {4, 0x40, 0, kTeamB}};
  for (const auto& r : rows) {
    const COrv7ObjBase* p = Member(r.nUnit);
    ASSERT_NE(p, nullptr) << r.nUnit;
    EXPECT_EQ(p->m_attribute.m_uControl & 0x7F0u, r.uRole) << r.nUnit;
    EXPECT_EQ(p->m_attribute.m_uRole2, r.uRole2) << r.nUnit;
    EXPECT_EQ(static_cast<uint32_t>(p->m_nSide), r.uTeam) << r.nUnit;
    SOrv7BattleObject o;
    ASSERT_TRUE(GetBattleWorld().Describe(p, &o));
    EXPECT_EQ(o.uRole & 0x7F0u, r.uRole);
    EXPECT_EQ(o.uTeam, r.uTeam);
    EXPECT_EQ(o.pUnit, COrv7UnitManager::GetInstance().GetUnit(r.nUnit));
  }
  // The bases: the capitals' first members and the switchable base, in slot order.
  ASSERT_EQ(c->GetBaseCount(), 3);
  SBaseInfo info;
  ASSERT_TRUE(c->GetBaseInfo(&info, 0, nullptr));
  EXPECT_EQ(info.nId, Member(0)->m_nObjId);
  EXPECT_EQ(info.nKind, 0);
  EXPECT_EQ(static_cast<uint32_t>(info.nTeam), kTeamA);
  ASSERT_TRUE(c->GetBaseInfo(&info, 2, nullptr));
  EXPECT_EQ(info.nKind, 2);
  EXPECT_FALSE(c->GetBaseInfo(&info, 3, nullptr));
}

// Both capitals destroyed through their objects: team A's is tested first (2); a capital stands
// while its unit has a member alive. Time up with neither destroyed and equal life: 5.
TEST_F(ObjBattleRulesTest, CapitalsDestroyedAndTimeUpEndTheBattle) {
  COrv7OnlineBattleControl* c = Build(1, {Unit(1, kGroupA, 0x100, 2), Unit(1, kGroupB, 0x100)});
  ASSERT_NE(c, nullptr);
  RunUntilDecided(c, 3);
  EXPECT_EQ(c->GetBattleResult(), 0);
  ASSERT_TRUE(Member(0, 0)->Destroy(0x1u, 1.0f));
  RunUntilDecided(c, 3);
  EXPECT_EQ(c->GetBattleResult(), 0) << "team A's capital has a member left";
  ASSERT_TRUE(Member(1)->Destroy(0x1u, 1.0f));
  ASSERT_TRUE(Member(0, 1)->Destroy(0x1u, 1.0f));
  RunUntilDecided(c, 3);
  EXPECT_EQ(c->GetBattleResult(), COrv7OnlineBattleControl::kTeamACapitalDown);
  EXPECT_TRUE(c->IsEnded());
}

TEST_F(ObjBattleRulesTest, TimeUpWithNeitherCapitalDownIsADraw) {
  COrv7OnlineBattleControl* c = Build(1, {Unit(1, kGroupA, 0x100), Unit(1, kGroupB, 0x100)}, 0.5f);
  ASSERT_NE(c, nullptr);
  const int32_t nFrames = RunUntilDecided(c, 120);
  EXPECT_EQ(c->GetBattleResult(), COrv7OnlineBattleControl::kCapitalTimeDraw);
  EXPECT_GE(nFrames, 29) << "not before the limit";
  EXPECT_LE(nFrames, 32);
}

// The player's own aircraft, made by the factory for the session's local slot, flies to a neutral
// capture point: its gauge fills toward team A, the host takes the request and the point's unit
// and object turn to team A, which then scores.
TEST_F(ObjBattleRulesTest, ThePlayersAircraftCapturesAPoint) {
  SessionPlayer(0, 0, 1, 7);
  COrv7OnlineBattleControl* p = Build(4, {Unit(0, kGroupA, 0), Unit(1, kGroupNeutral, 0x2000), Unit(1, kGroupNeutral, 0x2000)});
  auto* c = dynamic_cast<COrv7DominationControl*>(p);
  ASSERT_NE(c, nullptr);
  COrv7ObjBase* pPlayer = m_pObjects->GetPlayerObj();
  ASSERT_NE(pPlayer, nullptr);
  ASSERT_EQ(pPlayer, Member(0));
  EXPECT_EQ(static_cast<uint32_t>(pPlayer->m_nSide), kTeamA);
  ASSERT_EQ(c->GetPointCount(), 2);
  COrv7ObjBase* pPoint = Member(1);
  COrv7ObjBase* pFar = Member(2);
  pFar->m_current.m_vPosition = {5000.0f, 0.0f, 5000.0f, 1.0f};
  pPoint->m_current.m_vPosition = {100.0f, 0.0f, 100.0f, 1.0f};
  pPlayer->m_current.m_vPosition = {150.0f, 200.0f, 50.0f, 1.0f};
  pPlayer->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;

  const float fLimit = GetOnlineBattleParam().GetFloat(13);
  const int32_t nFrames = static_cast<int32_t>(fLimit / kFrame) + 10;
  g_pMissionManager->Step(kFrame);
  EXPECT_EQ(c->GetLocalPoint(), 0);
  EXPECT_FLOAT_EQ(c->GetPoint(0).fGauge, kFrame) << "toward team A";
  EXPECT_FLOAT_EQ(c->GetPoint(1).fGauge, 0.0f);
  // The player's capture skill (effect 44 of its slot) weighs its presence.
  struct Skills : COrv7SkillManager {
    bool CheckPlayerEffect(int32_t nSlot, int32_t nKind) override { return nSlot == 0 && nKind == 44; }
    float GetEffectValue() const override { return 2.0f; }
  } skills;
  COrv7SkillManager::SetInstance(&skills);
  g_pMissionManager->Step(kFrame);
  COrv7SkillManager::SetInstance(nullptr);
  EXPECT_FLOAT_EQ(c->GetPoint(0).fGauge, 3.0f * kFrame) << "twice a frame's weight";
  int32_t n = 2;
  while (COrv7UnitManager::GetInstance().GetUnit(1)->m_nSide != static_cast<int32_t>(kTeamA) && n < nFrames) {
    g_pMissionManager->Step(kFrame);
    ++n;
  }
  EXPECT_EQ(static_cast<uint32_t>(COrv7UnitManager::GetInstance().GetUnit(1)->m_nSide), kTeamA) << n << " frames";
  EXPECT_EQ(static_cast<uint32_t>(pPoint->m_nSide), kTeamA);
  EXPECT_GE(n, static_cast<int32_t>(fLimit / kFrame) - 2);
  EXPECT_EQ(static_cast<uint32_t>(COrv7UnitManager::GetInstance().GetUnit(2)->m_nSide), kNeutral) << "the far point";

  // The owned point scores every interval for team A.
  const int32_t nInterval = static_cast<int32_t>(GetOnlineBattleParam().GetFloat(16) / kFrame) + 2;
  for (int32_t i = 0; i < nInterval && c->GetTeamPoints(true) == 0; ++i) g_pMissionManager->Step(kFrame);
  EXPECT_EQ(c->GetTeamPoints(true), GetOnlineBattleParam().GetInt(17));
  EXPECT_EQ(c->GetTeamPoints(false), 0);
  // The radio reads the points as the domination bases: the captured one held by team A, the far
  // one neutral, and team A's score first.
  const COrv7RadioWorld& radio = COrv7RadioWorld::Get();
  ASSERT_EQ(radio.DominationBaseCount(), 2);
  EXPECT_EQ(radio.DominationBaseUnit(0), 1);
  EXPECT_EQ(radio.DominationBaseTeam(0), kTeamA);
  EXPECT_EQ(radio.DominationBaseTeam(1), 0u) << "neutral";
  EXPECT_EQ(radio.DominationScore(0), GetOnlineBattleParam().GetInt(17));
  EXPECT_EQ(radio.DominationScore(1), 0);

  // Its object destroyed, the point turns neutral and its gauge leans to team B.
  ASSERT_TRUE(pPoint->Destroy(0x1u, 1.0f));
  EXPECT_EQ(static_cast<uint32_t>(COrv7UnitManager::GetInstance().GetUnit(1)->m_nSide), kNeutral);
  EXPECT_FLOAT_EQ(c->GetPoint(0).fGauge, -0.01f * GetOnlineBattleParam().GetFloat(19) * fLimit);
}

// The respawn waits of the slots' aircraft: the balance class's seconds, the extra wait of a
// downed aircraft and the bot's three seconds.
// The domination's capture base carries the effect bridge's point marker: the marker slot stands
// at the base; marker slots without a base stay at the origin.
TEST_F(ObjBattleRulesTest, TheDominationsBaseCarriesThePointMarker) {
  Effector::CNullWorker worker;
  COrv7RenderPass::Create();
  CEffect::Create();
  CEffect::SetWorker(&worker);
  SessionPlayer(0, 0, 1, 7);
  COrv7OnlineBattleControl* p =
      Build(4, {Unit(0, kGroupA, 0), Unit(1, kGroupNeutral, 0x4000), Unit(1, kGroupNeutral, 0x2000)});
  auto* c = dynamic_cast<COrv7DominationControl*>(p);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetPointCount(), 1);
  ASSERT_EQ(c->GetBaseCount(), 1);
  COrv7ObjBase* pBase = Member(1);
  ASSERT_EQ(static_cast<const COrv7OnlineBattleControl*>(c)->GetBase(0), pBase);
  // The phase starts again with the base moved.
  pBase->m_current.m_vPosition = {300.0f, 20.0f, -400.0f, 1.0f};
  c->BeginPhase();
  ASSERT_EQ(c->GetBaseCount(), 1);
  const CEffect* pEffect = CEffect::GetInstance();
  const zylib::Vector4 at = pBase->GetPosition();
  const zylib::Vector4 marker = pEffect->GetSlotPosition(0);
  EXPECT_EQ(marker.x, at.x);
  EXPECT_EQ(marker.y, at.y);
  EXPECT_EQ(marker.z, at.z);
  for (int32_t n : {1, 2}) {
    const zylib::Vector4 v = pEffect->GetSlotPosition(n);
    EXPECT_EQ(v.x, 0.0f) << "slot " << n;
    EXPECT_EQ(v.z, 0.0f) << "slot " << n;
  }
  CEffect::SetWorker(nullptr);
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

TEST_F(ObjBattleRulesTest, RespawnWaitsFollowTheSlotsAircraft) {
  SessionPlayer(0, 0, 1, 7);
  SessionPlayer(1, 1, 2, 8);
  COrv7Unit_Factory::GetInstance().m_uComputerSlots = 0x2;
  std::vector<uint32_t> block((16 + 2 * sizeof(SAircraftInfoRecord)) / 4, 0u);
  const int32_t nRecords = 2;
  std::memcpy(&block[2], &nRecords, 4);
  SAircraftInfoRecord rec[2]{};
  rec[0].nAircraftId = static_cast<int32_t>(COrv7AircraftInformation::MakeAircraftId(7, 1));
  rec[1].nAircraftId = static_cast<int32_t>(COrv7AircraftInformation::MakeAircraftId(8, 1));
  rec[1].nBalanceClass = 7;
  COrv7RespawnControl::SetWorld(&GetObjRespawnWorld());
  COrv7OnlineBattleControl* c = Build(1, {Unit(0, kGroupA, 0), Unit(0, kGroupB, 0), Unit(1, kGroupA, 0x100), Unit(1, kGroupB, 0x100)});
  ASSERT_NE(c, nullptr);
  ASSERT_NE(m_pObjects->GetPlayerObj(), nullptr);
  COrv7ObjBase* pBot = m_pObjects->GetMemberSlotObj(1);
  ASSERT_NE(pBot, nullptr);
  EXPECT_TRUE(pBot->IsBot());
  COrv7RespawnControl& respawn = COrv7RespawnControl::GetInstance();
  const float afWaits[8] = {10.0f, 10.0f, 8.0f, 8.0f, 6.0f, 6.0f, 4.0f, 4.0f};
  for (int32_t nClass = 0; nClass <= 7; ++nClass) {
    rec[0].nBalanceClass = nClass;
    std::memcpy(&block[4], rec, sizeof(rec));
    COrv7AircraftInformation info(block.data(), block.size() * 4);
    COrv7AircraftInformation::SetInstance(&info);
    EXPECT_FLOAT_EQ(respawn.GetRespawnWait(0), afWaits[nClass]) << nClass;
    EXPECT_FLOAT_EQ(respawn.GetRespawnWait(1), 4.0f + COrv7RespawnControl::kBotExtra) << "class 7 and a bot";
    COrv7AircraftInformation::SetInstance(nullptr);
  }
  // A downed aircraft waits the extra seconds.
  m_pObjects->GetPlayerObj()->m_uState |= 0x1000000u | 0x100000u;
  EXPECT_FLOAT_EQ(respawn.GetRespawnWait(0), 10.0f + 5.0f);
  // The local player's respawn skill (effect 42) scales its own wait only.
  struct Skills : COrv7SkillManager {
    bool CheckEffect(int32_t nKind) override { return nKind == 42; }
    float GetEffectValue() const override { return 0.5f; }
  } skills;
  COrv7SkillManager::SetInstance(&skills);
  EXPECT_FLOAT_EQ(respawn.GetRespawnWait(0), (10.0f + 5.0f) * 0.5f);
  EXPECT_FLOAT_EQ(respawn.GetRespawnWait(1), 10.0f + COrv7RespawnControl::kBotExtra) << "the bot's is not";
  COrv7SkillManager::SetInstance(nullptr);
  // The bases are the rule control's.
  EXPECT_EQ(c->GetBaseCount(), 2);
}

// The game's join world with the session around it: member states, the clock and the sends.
struct JoinSession : COrv7ObjJumpInWorld {
  struct Sent {
    int32_t nType;
    std::vector<uint8_t> payload;
  };
  int32_t nOwn = 0;
  bool bHost = true;
  int32_t anState[16] = {};
  std::vector<Sent> sent;
  int32_t GetOwnPlayerNo() const override { return nOwn; }
  int32_t GetHostPlayerNo() const override { return 0; }
  bool HasAuthority() const override { return bHost; }
  int32_t GetMemberGameState(int32_t n) const override { return n >= 0 && n < 16 ? anState[n] : 0; }
  double GetSeconds() const override { return 10.0; }
  void Send(int32_t nType, const void* p, size_t n, uint8_t) override {
    const auto* b = static_cast<const uint8_t*>(p);
    sent.push_back({nType, std::vector<uint8_t>(b, b + n)});
  }
  int32_t Count(int32_t nType) const {
    int32_t n = 0;
    for (const Sent& x : sent) n += x.nType == nType ? 1 : 0;
    return n;
  }
};

// A member taken into the running battle royale gets the free seat of its number: its aircraft
// becomes the member's, who alone may send its records; a seat another member flies stays theirs.
TEST_F(ObjBattleRulesTest, AMemberTakenInFliesTheFreeSeatOfItsNumber) {
  auto player = [](int32_t nSlot, int32_t nSeat) {
    SOrv7OnlinePlayerRecord r;
    r.nPresent = 1;
    r.nTeam = 0;
    r.nOnlineKey = nSeat;
    r.nKind = 1;
    r.nBaseNumber = 7;
    r.nVariant = 1;
    COrv7OnlineGameInfo::GetInstance().SetPlayer(nSlot, r);
  };
  player(0, 0);
  player(1, 1);
  // The session's game type, as the battle's set-up gives it: each member's seat is its number.
  struct GameType {
    int32_t& r;
    int32_t nWas;
    ~GameType() { r = nWas; }
  } put{COrv7OnlineSessionSettings::GetInstance().m_nGameType, COrv7OnlineSessionSettings::GetInstance().m_nGameType};
  put.r = 2;
  COrv7OnlineBattleControl* c =
      Build(2, {Unit(0, kGroupNeutral, 0), Unit(0, kGroupNeutral, 0), Unit(0, kGroupNeutral, 0)});
  ASSERT_NE(c, nullptr);
  COrv7ObjBase* pSeat = Member(2);
  COrv7ObjBase* pOther = Member(1);
  ASSERT_NE(pSeat, nullptr);
  ASSERT_NE(pOther, nullptr);
  EXPECT_EQ(m_pObjects->GetMemberSlotObj(2), nullptr);
  EXPECT_FALSE(IsOnlineControlledBy(pSeat, 2));
  JoinSession world;
  player(2, 2);
  world.TakeInMember(2);
  EXPECT_EQ(m_pObjects->GetMemberSlotObj(2), pSeat);
  EXPECT_TRUE(IsOnlineControlledBy(pSeat, 2));
  EXPECT_FALSE(IsOnlineControlledBy(pSeat, 1));
  EXPECT_EQ(pSeat->m_nSide, 1 << 2);
  // A record naming member 1's seat leaves it member 1's.
  player(3, 1);
  world.TakeInMember(3);
  EXPECT_TRUE(IsOnlineControlledBy(pOther, 1));
  EXPECT_FALSE(IsOnlineControlledBy(pOther, 3));
  EXPECT_EQ(m_pObjects->GetMemberSlotObj(1), pOther);
}

// The mission hears of a member taken into the running battle: its aircraft is set up, so the game
// resource loads its airframe (not loaded with the mission) for its mirror's model; a member whose
// record names a seat another member flies gets none.
TEST_F(ObjBattleRulesTest, AMemberTakenInHasItsAirframeLoaded) {
  IOrv7GameResource& res = GetGameResource();
  auto player = [](int32_t nSlot, int32_t nSeat) {
    SOrv7OnlinePlayerRecord r;
    r.nPresent = 1;
    r.nOnlineKey = nSeat;
    r.nKind = 1;
    r.nBaseNumber = 7;
    r.nVariant = 1;
    COrv7OnlineGameInfo::GetInstance().SetPlayer(nSlot, r);
  };
  player(0, 0);
  player(1, 1);
  struct GameType {
    int32_t& r;
    int32_t nWas;
    ~GameType() { r = nWas; }
  } put{COrv7OnlineSessionSettings::GetInstance().m_nGameType, COrv7OnlineSessionSettings::GetInstance().m_nGameType};
  put.r = 2;
  ASSERT_NE(Build(2, {Unit(0, kGroupNeutral, 0), Unit(0, kGroupNeutral, 0), Unit(0, kGroupNeutral, 0)}), nullptr);
  JoinSession world;
  player(2, 2);
  EXPECT_FALSE(res.IsMemberAircraftLoading(2));
  EXPECT_TRUE(world.IsLoadingFinished());
  world.TakeInMember(2);
  EXPECT_TRUE(res.IsMemberAircraftLoading(2));
  // The host's join waits for it before it compares the joiner's slots.
  EXPECT_FALSE(world.IsLoadingFinished());
  player(3, 1);
  world.TakeInMember(3);
  EXPECT_FALSE(res.IsMemberAircraftLoading(3));
  // Its packages are not in the player groups here: the load fails and nothing waits any more.
  for (int i = 0; i < 3 && !world.IsLoadingFinished(); ++i) res.Update();
  EXPECT_TRUE(world.IsLoadingFinished());
}

// The host's join of member 1 streams the mission's units, objects and the capital stage; a
// machine whose game differs takes the host's picture from those packets.
TEST_F(ObjBattleRulesTest, TheHostsJoinStreamsTheGameStateAJoinerTakes) {
  SessionPlayer(0, 0, 1, 7);
  SessionPlayer(1, 1, 1, 7);
  auto* c = dynamic_cast<COrv7CapitalBattleControl*>(
      Build(1, {Unit(1, kGroupA, 0x100, 2), Unit(1, kGroupB, 0x100), Unit(1, kGroupNeutral, 0x800), Unit(0, kGroupA, 0)}));
  ASSERT_NE(c, nullptr);
  COrv7ObjBase* pPlane = m_pObjects->GetPlayerObj();
  ASSERT_NE(pPlane, nullptr);
  JoinSession session;
  OnlineGame::SetJumpInWorld(&session);
  for (int32_t& n : session.anState) n = 6;
  session.anState[1] = 5;
  COrv7Unit* pContested = COrv7UnitManager::GetInstance().GetUnit(2);
  COrv7Unit* pCapitalA = COrv7UnitManager::GetInstance().GetUnit(0);
  // The host's game: a damaged capital member, the contested unit on team A, stage 1.
  pCapitalA->m_uFlags |= COrv7Unit::kAppeared | COrv7Unit::kAppearedOnce;
  COrv7UnitManager::GetInstance().GetUnit(1)->m_uFlags |= COrv7Unit::kAppeared;
  pContested->m_uFlags |= COrv7Unit::kAppeared;
  pContested->SetSide(static_cast<int32_t>(kTeamA));
  Member(0, 1)->m_life.m_fHitPoints = 40.25f;
  c->SetStage(1);
  // The host's aircraft at 1200, 800, -300 turned 90 degrees, flying along x at 150.
  pPlane->SetNextPosition({1200.0f, 800.0f, -300.0f, 1.0f});
  pPlane->Rotate({0.0f, 1.5707964f, 0.0f, 0.0f}, true);
  pPlane->UpdateTransform(true);
  pPlane->m_vVelocity = {150.0f, 0.0f, 0.0f, 0.0f};
  const zylib::Vector4 forward = pPlane->m_current.m_mtxRotation.row[2];

  OnlineGame::COrv7JumpInControl_Host host;
  host.Start(1);
  host.Update();
  for (int32_t n = 0; n < 16; n += 2) {
    OnlineGame::SJumpInAircraftData d;
    d.nFirst = n;
    d.aEntry[0] = session.GetSlot(n);
    d.aEntry[1] = session.GetSlot(n + 1);
    uint8_t ab[OnlineGame::kJumpInAircraftSize];
    OnlineGame::WriteJumpInAircraft(d, ab);
    host.OnAircraftData(ab);
  }
  for (int32_t i = 0; i < 20 && host.GetState() != OnlineGame::COrv7JumpInControl_Host::kWaitPlaying; ++i) host.Update();
  EXPECT_EQ(host.GetState(), OnlineGame::COrv7JumpInControl_Host::kWaitPlaying);
  EXPECT_EQ(session.Count(43), 0) << "the joiner's slots match";
  EXPECT_EQ(session.Count(45), 1) << "three units, fourteen a packet";
  EXPECT_EQ(session.Count(47), 1);
  EXPECT_EQ(session.Count(50), 1);
  EXPECT_EQ(session.Count(48), 1) << "one aircraft";

  // The joiner's game before the packets: full hit points, stage 0, the contested unit neutral.
  Member(0, 1)->m_life.m_fHitPoints = 100.0f;
  c->SetStage(0);
  pContested->SetSide(static_cast<int32_t>(kNeutral));
  pPlane->SetNextPosition({0.0f, 0.0f, 0.0f, 1.0f});
  pPlane->Rotate({0.0f, 0.0f, 0.0f, 0.0f}, true);
  pPlane->UpdateTransform(true);
  session.bHost = false;
  session.nOwn = 1;
  OnlineGame::COrv7JumpInControl::InstallReceivers(true);
  for (const JoinSession::Sent& x : session.sent)
    if (x.nType == 45 || x.nType == 47 || x.nType == 48 || x.nType == 50) {
      COrv7MissionOnline::PacketApply pApply = COrv7MissionOnline::GetPacketApply(x.nType);
      ASSERT_NE(pApply, nullptr) << x.nType;
      EXPECT_TRUE(pApply(x.payload.data(), static_cast<uint32_t>(x.payload.size()), 0.0f, 0)) << x.nType;
      EXPECT_FALSE(pApply(x.payload.data(), static_cast<uint32_t>(x.payload.size()), 0.0f, 2)) << "not from the host";
    }
  OnlineGame::COrv7JumpInControl::InstallReceivers(false);
  OnlineGame::SetJumpInWorld(nullptr);
  EXPECT_EQ(c->GetStage(), 1);
  EXPECT_EQ(static_cast<uint32_t>(pContested->m_nSide), kTeamA);
  EXPECT_EQ(static_cast<uint32_t>(Member(2)->m_nSide), kTeamA);
  EXPECT_FLOAT_EQ(Member(0, 1)->m_life.m_fHitPoints, 40.25f);
  EXPECT_NE(pCapitalA->m_uFlags & COrv7Unit::kAppearedOnce, 0u);
  // The aircraft where the host has it, within the stream's steps.
  EXPECT_NEAR(pPlane->GetPosition().x, 1200.0f, 2.0f);
  EXPECT_NEAR(pPlane->GetPosition().y, 800.0f, 2.0f);
  EXPECT_NEAR(pPlane->GetPosition().z, -300.0f, 2.0f);
  const zylib::Vector4& f = pPlane->m_current.m_mtxRotation.row[2];
  EXPECT_NEAR(f.x, forward.x, 0.02f);
  EXPECT_NEAR(f.z, forward.z, 0.02f);
  EXPECT_NEAR(pPlane->m_vVelocity.x, 150.0f, 2.0f);
}

// The hit points a join stream carries are clamped to the object's own maximum where they are taken.
TEST_F(ObjBattleRulesTest, AJoinStreamsHitPointsStayWithinTheObjectsMaximum) {
  SessionPlayer(0, 0, 1, 7);
  SessionPlayer(1, 1, 1, 7);
  ASSERT_NE(Build(1, {Unit(1, kGroupA, 0x100, 2), Unit(1, kGroupB, 0x100)}), nullptr);
  COrv7UnitManager::GetInstance().GetUnit(0)->m_uFlags |= COrv7Unit::kAppeared;
  COrv7ObjBase* p = Member(0, 1);
  ASSERT_NE(p, nullptr);
  p->m_life.m_fMaxHp = 120.0f;
  JoinSession session;
  session.bHost = false;
  session.nOwn = 1;
  OnlineGame::SetJumpInWorld(&session);
  OnlineGame::COrv7JumpInControl::InstallReceivers(true);
  COrv7MissionOnline::PacketApply pApply = COrv7MissionOnline::GetPacketApply(47);
  ASSERT_NE(pApply, nullptr);
  const struct {
    uint16_t uQuarter;
    float fHitPoints;
  } cases[] = {{0xFFFF, 120.0f}, {481, 120.0f}, {480, 120.0f}, {162, 40.5f}};
  for (const auto& c : cases) {
    OnlineGame::SJumpInObjPriorityData d;
    d.nFirst = p->m_nObjId;
    d.nCount = 1;
    d.auQuarter[0] = c.uQuarter;
    uint8_t ab[OnlineGame::kJumpInObjPrioritySize];
    OnlineGame::WriteJumpInObjPriority(d, ab);
    EXPECT_TRUE(pApply(ab, sizeof(ab), 0.0f, 0)) << c.uQuarter;
    EXPECT_FLOAT_EQ(p->m_life.m_fHitPoints, c.fHitPoints) << c.uQuarter;
  }
  OnlineGame::COrv7JumpInControl::InstallReceivers(false);
  OnlineGame::SetJumpInWorld(nullptr);
}

}  // namespace

namespace {

// The battle's own records forged by a member that is not the host (member 2) reach a client
// (member 1) of a running battle royale through the receivers the game installs: the host's
// result, its end countdown, its scores, a respawn of the host's aircraft and the placement of
// the host's unit. Each is refused and counted by type, and the client's battle is unchanged; the
// same records from the host are taken.
TEST_F(ObjBattleRulesTest, ABattlesRecordsForgedByAMemberAreRefusedAndCounted) {
  COrv7PlayMode::SetHost(false);
  for (int32_t n = 0; n < 3; ++n) SessionPlayer(n, 0, 1, 7);
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
  COrv7Unit_Factory::GetInstance().m_nLocalSlot = 1;
  COrv7MissionOnline::SetLocalMember(1);
  JoinSession session;
  session.bHost = false;
  session.nOwn = 1;
  OnlineGame::SetJumpInWorld(&session);
  COrv7OnlineBattleControl* c =
      Build(2, {Unit(0, kGroupA, 0), Unit(0, kGroupA, 0), Unit(0, kGroupA, 0), Unit(1, kGroupNeutral, 0x400)});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetKind(), COrv7OnlineBattleControl::kKindBattleRoyale);
  COrv7MissionNetwork::InstallHubReceivers(true);
  InstallOnlineObjectSync();
  COrv7ObjBase* pHosts = m_pObjects->GetMemberSlotObj(0);
  ASSERT_NE(pHosts, nullptr);
  ASSERT_TRUE(pHosts->IsOtherPlayer());
  COrv7UnitManager::GetInstance().GetUnit(0)->Appear({0.0f, 500.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(pHosts->HasState(COrv7ObjBase::kActive));
  COrv7MissionScore* pScore = g_pMissionManager->GetMissionScore();
  ASSERT_NE(pScore, nullptr);

  uint8_t abResult[16] = {};
  abResult[4] = COrv7OnlineBattleControl::kRoyaleScore;  // kind 0, the battle's end with its code
  uint8_t abCountdown[20] = {4};                         // kind 4, the end countdown
  uint8_t abScores[36] = {};
  const int16_t nWire = OnlineGame::EncodeScoreValue(500);
  std::memcpy(abScores, &nWire, 2);
  uint8_t abRespawn[4];
  COrv7ObjHandle h;
  h.Set(pHosts);
  std::memcpy(abRespawn, &h, 4);
  Replay::SUnitAppearData place{};
  place.uUnitId = 0;
  place.afPosition[0] = 4000.0f;
  place.afPosition[1] = 500.0f;
  uint8_t abPlace[32];
  std::memcpy(abPlace, &place, sizeof(abPlace));
  const struct {
    int32_t nType;
    const uint8_t* p;
    uint32_t n;
  } records[] = {{22, abResult, 16}, {22, abCountdown, 20}, {23, abScores, 36}, {36, abRespawn, 4}, {2, abPlace, 32}};

  OnlineGame::ResetRefusedPackets();
  for (const auto& r : records) {
    const int32_t nBefore = OnlineGame::GetRefusedPacketCount(r.nType);
    EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(r.nType, r.p, r.n, 0.0f, 2)) << r.nType;
    EXPECT_GT(OnlineGame::GetRefusedPacketCount(r.nType), nBefore) << r.nType;
  }
  EXPECT_EQ(c->GetBattleResult(), 0) << "no result from a member";
  EXPECT_FALSE(COrv7MissionOnline::IsEndCountdownRunning());
  EXPECT_EQ(pScore->GetPlayerScore(0), 0) << "no scores from a member";
  EXPECT_TRUE(pHosts->HasState(COrv7ObjBase::kActive)) << "the host's aircraft stays in play";
  EXPECT_FLOAT_EQ(pHosts->GetPosition().x, 0.0f) << "the host's unit stays where it is";

  // The host's own records are taken.
  const int32_t nRefused = OnlineGame::GetRefusedPacketTotal();
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(2, abPlace, 32, 0.0f, 0));
  EXPECT_FLOAT_EQ(pHosts->GetPosition().x, 4000.0f);
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(23, abScores, 36, 0.0f, 0));
  EXPECT_EQ(pScore->GetPlayerScore(0), 500);
  pHosts->m_uState |= COrv7ObjBase::kActivated;
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(36, abRespawn, 4, 0.0f, 0));
  EXPECT_FALSE(pHosts->HasState(COrv7ObjBase::kActive)) << "out of play for its respawn";
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(22, abResult, 16, 0.0f, 0));
  EXPECT_NE(c->GetBattleResult(), 0);
  EXPECT_EQ(OnlineGame::GetRefusedPacketTotal(), nRefused);

  COrv7MissionNetwork::InstallHubReceivers(false);
  for (int32_t n = 1; n <= 51; ++n) COrv7MissionOnline::SetPacketApply(n, nullptr);
  OnlineGame::SetJumpInWorld(nullptr);
  COrv7MissionOnline::SetLocalMember(0);
  OnlineGame::ResetRefusedPackets();
}

// Member 1's aircraft is shot down on its own machine by the host's missile (the host's direct
// impact record). Its death goes out from the impact queue with the next frame's online step; on
// member 2's machine, a world built alike, that record brings member 1's mirror down with the
// host's aircraft as its killer, and the same record from member 3 changes nothing.
TEST_F(ObjBattleRulesTest, AMembersDeathReachesTheOthersThroughTheImpactQueue) {
  std::vector<COrv7MissionOnline::SPacket> deaths;
  for (const int32_t nOwn : {1, 2}) {
    if (nOwn == 2) {
      // Member 2's machine next: the same mission built afresh.
      TearDown();
      SetUp();
    }
    SCOPED_TRACE(nOwn);
    COrv7PlayMode::SetHost(false);
    // Members 0 to 3 on seats 0 to 3 of team A.
    for (int32_t n = 0; n < 4; ++n) {
      SessionPlayer(n, 0, 1, 7);
      SOrv7OnlinePlayerRecord r = *COrv7OnlineGameInfo::GetInstance().GetRecord(n);
      r.nOnlineKey = n;
      COrv7OnlineGameInfo::GetInstance().SetPlayer(n, r);
    }
    COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
    COrv7Unit_Factory::GetInstance().m_nLocalSlot = nOwn;
    COrv7MissionOnline::SetLocalMember(nOwn);
    JoinSession session;
    session.bHost = false;
    session.nOwn = nOwn;
    OnlineGame::SetJumpInWorld(&session);
    COrv7OnlineBattleControl* c = Build(2, {Unit(0, kGroupA, 0), Unit(0, kGroupA, 0), Unit(0, kGroupA, 0),
                                            Unit(0, kGroupA, 0), Unit(1, kGroupNeutral, 0x400)});
    ASSERT_NE(c, nullptr);
    COrv7ArmsManager arms;
    const bool bOwnArms = COrv7ArmsManager::GetInstance() == nullptr;
    // What this machine's round installs goes with it, whatever the round's checks found.
    struct SRound {
      bool bOwnArms;
      ~SRound() {
        if (bOwnArms) COrv7ArmsManager::SetInstance(nullptr);
        COrv7MissionNetwork::InstallHubReceivers(false);
        for (int32_t n = 1; n <= 51; ++n) COrv7MissionOnline::SetPacketApply(n, nullptr);
        OnlineGame::SetJumpInWorld(nullptr);
        COrv7MissionOnline::SetLocalMember(0);
        OnlineGame::ResetRefusedPackets();
        COrv7MissionOnline::GetLoopback().clear();
        COrv7MissionOnline::Reset();
      }
    } round{bOwnArms};
    COrv7MissionNetwork::InstallHubReceivers(true);
    InstallOnlineObjectSync();
    if (bOwnArms) COrv7ArmsManager::SetInstance(&arms);
    COrv7ArmsManager::GetInstance()->SetMode(COrv7ArmsManager::kClient);
    for (int32_t n = 0; n < 4; ++n)
      COrv7UnitManager::GetInstance().GetUnit(n)->Appear({1000.0f * n, 500.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    COrv7ObjBase* pHosts = Member(0);
    COrv7ObjBase* pFirst = Member(1);
    ASSERT_NE(pHosts, nullptr);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(pFirst->HasState(COrv7ObjBase::kActive));
    ASSERT_FALSE(pFirst->m_life.IsDead());
    COrv7MissionOnline::GetLoopback().clear();
    const auto Deliver = [](COrv7MissionOnline::SPacket p, int32_t nSender) {
      p.nSender = nSender;
      ASSERT_TRUE(COrv7MissionOnline::Receive(p));
      COrv7MissionOnline::Update(kFrame);
    };
    if (nOwn == 1) {
      ASSERT_TRUE(pFirst->IsPlayer());
      // The host's missile: its direct copy, with the amount dealt on the host's machine.
      SArmsImpactData hit;
      hit.uKind = 8;
      hit.attacker.Set(pHosts);
      hit.target.Set(pFirst);
      hit.fDamage = hit.fDealt = pFirst->m_life.m_fHitPoints + 10.0f;
      hit.fResult = 0.0f;
      hit.uFlags = SArmsImpactData::kRemote;
      COrv7MissionOnline::SPacket p;
      p.nType = 17;
      p.nMember = COrv7MissionOnline::kToAll;
      p.nSize = ArmsRecord::kImpactBytes;
      ArmsRecord::EncodeImpact(hit, p.auData);
      Deliver(p, 0);
      ASSERT_TRUE(pFirst->m_life.IsDead());
      COrv7MissionOnline::Update(kFrame);
      for (const COrv7MissionOnline::SPacket& sent : COrv7MissionOnline::GetLoopback())
        if (sent.nType == 17) deaths.push_back(sent);
      ASSERT_EQ(deaths.size(), 1u) << "the death goes out once";
      SArmsImpactData d;
      ASSERT_TRUE(ArmsRecord::DecodeImpact(deaths[0].auData, deaths[0].nSize, &d));
      EXPECT_EQ(deaths[0].nSender, 1);
      EXPECT_EQ(deaths[0].nMember, COrv7MissionOnline::kToAll);
      EXPECT_NE(d.uFlags & SArmsImpactData::kQueued, 0) << "sent from the impact queue";
      EXPECT_NE(d.uFlags & SArmsImpactData::kLethal, 0);
      EXPECT_TRUE(d.target.IsObject(pFirst));
      EXPECT_TRUE(d.attacker.IsObject(pHosts));
    } else {
      ASSERT_EQ(deaths.size(), 1u);
      ASSERT_TRUE(pFirst->IsOtherPlayer());
      const float fBefore = pFirst->m_life.m_fHitPoints;
      Deliver(deaths[0], 3);
      EXPECT_FALSE(pFirst->m_life.IsDead()) << "member 3 does not fly it";
      EXPECT_EQ(pFirst->m_life.m_fHitPoints, fBefore);
      Deliver(deaths[0], 1);
      EXPECT_TRUE(pFirst->m_life.IsDead());
      EXPECT_EQ(pFirst->m_life.m_nKillerId, pHosts->m_nObjId);
    }
  }
}

}  // namespace
