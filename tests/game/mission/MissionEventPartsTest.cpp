// The hub's arms, DFM, ASM, camera, state, special and online parts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

namespace {

using Hub = COrv7MissionEvent;
using S = COrv7MissionEventServices;
using Online = COrv7MissionOnlineEvent;
using ORV::COrv7ObjBase;

// What the script hooks were called with, as "name" or "name number". Global because the hooks
// capture nothing.
std::vector<std::string> g_script;

// Objects are addresses with the test's readings; members and game states are tables.
class World : public S {
public:
  // Only objects registered through Add are known; for others the answer is false and the output
  // stays untouched.
  bool GetObjectInfo(const COrv7ObjBase* p, SMissionObjectInfo* pOut) override {
    auto it = objects.find(p);
    if (it == objects.end()) return false;
    *pOut = it->second;
    return true;
  }
  COrv7ObjBase* GetPlayerObject() override { return pPlayer; }
  COrv7ObjBase* GetMemberObject(int32_t n) override { return n >= 0 && n < 16 ? apMembers[n] : nullptr; }
  int32_t GetMemberState(int32_t n) override { return anMemberState[n]; }
  int32_t GetMemberGameState(int32_t n) override { return anGameState[n]; }
  COrv7ObjBase* FindObjectByName(const char* psz) override {
    auto it = names.find(psz);
    return it == names.end() ? nullptr : it->second;
  }
  // Only the player moves in this world, so other objects have no velocity to give.
  bool GetVelocity(const COrv7ObjBase* p, float* v) override {
    if (p != pPlayer) return false;
    std::memcpy(v, afVelocity, sizeof(afVelocity));
    return true;
  }
  // Known objects are unrotated: the matrix is the identity, and only the position comes from the
  // table.
  bool GetTransform(const COrv7ObjBase* p, float (*m)[3], float* pos) override {
    if (!objects.count(p)) return false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
    std::memcpy(pos, objects[p].afPosition, 3 * sizeof(float));
    return true;
  }
  // No test moves the camera, so it stays at the origin and headings can be worked out by hand.
  bool GetCameraPosition(float* p) override {
    std::memcpy(p, afCamera, sizeof(afCamera));
    return true;
  }
  void PlaceObject(const COrv7ObjBase* p, const float (*m)[3], const float* pos, bool bReposition) override {
    // The base class records the call, which is what CountCalls sees. The override then keeps the
    // forward row, m[2], and the position for the checks on the numbers.
    S::PlaceObject(p, m, pos, bReposition);
    std::memcpy(afPlacedForward, m[2], sizeof(afPlacedForward));
    std::memcpy(afPlacedAt, pos, sizeof(afPlacedAt));
  }

  // Makes an address out of n, 16 apart, to serve as a key; nothing lives there. n must not be 0,
  // as that would be the null pointer. The slot in the given info is overwritten with n.
  COrv7ObjBase* Add(uintptr_t n, SMissionObjectInfo i) {
    COrv7ObjBase* p = reinterpret_cast<COrv7ObjBase*>(n * 16);
    i.nSlot = static_cast<int32_t>(n);
    objects[p] = i;
    return p;
  }
  // The values recorded for one kind of call, in the order they were made. Kinds gives the
  // sequence across all kinds, for tests where the order itself matters.
  std::vector<int32_t> Calls(ECall e) const {
    std::vector<int32_t> v;
    for (const Call& c : m_calls)
      if (c.nCall == e) v.push_back(c.nValue);
    return v;
  }
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> v;
    for (const Call& c : m_calls) v.push_back(c.nCall);
    return v;
  }

  std::map<const COrv7ObjBase*, SMissionObjectInfo> objects;
  std::map<std::string, COrv7ObjBase*> names;
  COrv7ObjBase* pPlayer = nullptr;
  COrv7ObjBase* apMembers[16] = {};
  int32_t anMemberState[16] = {};
  int32_t anGameState[16] = {};
  float afVelocity[3] = {};
  float afPlacedForward[3] = {};
  float afPlacedAt[3] = {};
  float afCamera[3] = {};
};

SMissionObjectInfo PlayerInfo() {
  SMissionObjectInfo i;
  i.bPlayer = true;
  i.bHasDfm = true;
  i.bHasOnlinePart = true;
  i.nKind = 3;
  return i;
}

class MissionEventPartsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Offline pilot play under mission rules is the default; tests that need gunner or online play
    // set the words again.
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
    // Clear belongs to the base class and leaves World's own tables alone. Tests use it between
    // cases to empty the record while objects, names and the player stay registered.
    world.Clear();
    S::SetInstance(&world);
    g_script.clear();
    Hub::ScriptHooks hooks;
    hooks.pfnCallInt = [](const char* p, int32_t n) {
      g_script.push_back(std::string(p) + " " + std::to_string(n));
      return true;
    };
    hooks.pfnCall = [](const char* p) {
      g_script.push_back(p);
      return true;
    };
    Hub::SetScriptHooks(hooks);
    // The suspension manager outlives the test, so its flags are saved before the hub exists and
    // written back in TearDown.
    uStoreFlags = COrv7SuspensionManager::GetInstance().m_uFlags;
    pHub = Hub::Create();
    pPlayer = world.pPlayer = world.Add(1, PlayerInfo());
  }
  void TearDown() override {
    // The hub is destroyed before its hooks and services are taken away.
    Hub::Destroy();
    Hub::SetScriptHooks({});
    S::SetInstance(nullptr);
    COrv7PlayMode::Setup();
    COrv7MissionStateEvent::SetWorldFrozen(false);
    COrv7SuspensionManager::GetInstance().m_uFlags = uStoreFlags;
  }
  // Online versus play on the host or a client.
  void Versus(bool bHost) {
    // Leaving out the mission rules bit is what makes this versus play; the second word only says
    // which side of the connection this machine is on.
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, bHost ? COrv7PlayMode::kHost : COrv7PlayMode::kClient);
  }
  // Notice codes in sending order. A notice is a packet of type 18 with ten bytes: the code is in
  // byte 8 and its argument in byte 9.
  std::vector<uint8_t> DfmCodes() const {
    std::vector<uint8_t> v;
    for (const S::Packet& p : world.m_packets)
      if (p.nType == 18 && p.payload.size() == 10) v.push_back(p.payload[8]);
    return v;
  }

  World world;
  Hub* pHub = nullptr;
  COrv7ObjBase* pPlayer = nullptr;
  uint32_t uStoreFlags = 0;
};

TEST_F(MissionEventPartsTest, GunnerFireReachesTheScriptByWeaponClassAndPilotMissionsNever) {
  struct Case {
    bool bPilot;
    int32_t nClass;
    const char* pszScript;
    bool bRecoil;
  };
  // In gunner missions classes 2 to 5 reach the script as class minus 2, so class 5 gives
  // "OnPlayerFire 3"; class 6 reports nothing. The recoil camera depends on class 5 alone and also
  // comes for a pilot, whose shots never reach the script.
  const Case cases[] = {{false, 2, "OnPlayerFire 0", false}, {false, 3, "OnPlayerFire 1", false},
                        {false, 4, "OnPlayerFire 2", false}, {false, 5, "OnPlayerFire 3", true},
                        {false, 6, nullptr, false},          {true, 2, nullptr, false},
                        {true, 5, nullptr, true}};
  for (const Case& c : cases) {
    COrv7PlayMode::SetWords(c.bPilot ? COrv7PlayMode::kPilot : 0u, 0);
    world.m_passes.clear();
    g_script.clear();
    SMissionWeapon w;
    w.pOwner = pPlayer;
    w.nClass = c.nClass;
    pHub->m_arms.OnPlayerFire(w);
    if (c.pszScript) EXPECT_EQ(g_script, std::vector<std::string>{c.pszScript}) << c.nClass;
    else EXPECT_TRUE(g_script.empty()) << c.nClass << " pilot " << c.bPilot;
    ASSERT_EQ(world.m_passes.size(), c.bRecoil ? 1u : 0u) << c.nClass;
    if (c.bRecoil) {
      // A camera pass holds three names with three priorities, and the recoil fills them all
      // alike.
      for (int v = 0; v < 3; ++v) {
        EXPECT_STREQ(world.m_passes[0].aszName[v], "CAMERA_PASS_GUN_SHIP_120mm_RECOIL");
        EXPECT_EQ(world.m_passes[0].anPriority[v], 151);
      }
    }
  }
  // Another owner's shot never reaches the script.
  COrv7PlayMode::SetWords(0, 0);
  g_script.clear();
  SMissionWeapon w;
  w.pOwner = world.Add(2, SMissionObjectInfo());
  // Class 2 would call the script if the player had fired it, so the silence comes from the owner.
  w.nClass = 2;
  pHub->m_arms.OnPlayerFire(w);
  EXPECT_TRUE(g_script.empty());
}

TEST_F(MissionEventPartsTest, AnImpactFromTheNetworkIsNotSentAgain) {
  Versus(true);
  SMissionImpact impact;
  impact.nDamageKind = 10;
  impact.pAircraft = world.Add(2, SMissionObjectInfo());
  pHub->m_arms.OnImpact(impact);
  ASSERT_EQ(world.CountPackets(17), 1);
  ASSERT_EQ(world.m_packets[0].payload.size(), SMissionImpact::kSize);
  EXPECT_EQ(world.m_packets[0].payload[52] & 0x8, 0x8) << "the copy sent carries the network mark";
  // Plays the receiving side: the record that went out, mark included, is fed back in. Without the
  // check on that mark, two machines would pass the same impact back and forth.
  std::memcpy(impact.auRecord, world.m_packets[0].payload.data(), SMissionImpact::kSize);
  pHub->m_arms.OnImpact(impact);
  EXPECT_EQ(world.CountPackets(17), 1);
}

TEST_F(MissionEventPartsTest, ThePlayersHitOnAFriendWarnsEvenInGunnerMissions) {
  // Both words zero means an offline gunner mission. The struck aircraft is not the player's, so
  // the hit warns on the HUD and over the radio.
  COrv7PlayMode::SetWords(0, 0);
  SMissionImpact impact;
  impact.nDamageKind = 30;
  impact.pAttacker = pPlayer;
  impact.pAircraft = world.Add(2, SMissionObjectInfo());
  pHub->m_arms.OnImpact(impact);
  EXPECT_EQ(world.m_auHudMessages, std::vector<uint32_t>{0xF000000Du});
  EXPECT_EQ(world.CountCalls(S::kCallRadioFriendlyKill), 1);
}

TEST_F(MissionEventPartsTest, ManoeuvreKindsChooseTheirCameraEffectAndPass) {
  // Each row is kind, camera value, effect, priority. For kinds 0 to 5 the camera value is 58 plus
  // the kind and the priority 73 plus the kind, so kind 3 gives 61 and 76. Kind 7 is treated like
  // kind 0.
  const int32_t table[][4] = {{1, 59, 35, 74}, {2, 60, 35, 75}, {3, 61, 33, 76}, {4, 62, 34, 77},
                              {5, 63, 33, 78}, {7, 58, 36, 73}, {0, 58, 36, 73}};
  for (const auto& row : table) {
    world.Clear();
    pHub->m_dfm.OnManeuver(pPlayer, row[0]);
    EXPECT_EQ(world.Calls(S::kCallCameraValue), std::vector<int32_t>{row[1]}) << row[0];
    EXPECT_EQ(world.Calls(S::kCallManeuverEffect), std::vector<int32_t>{row[2]}) << row[0];
    ASSERT_EQ(world.m_passes.size(), 1u);
    // The first of the three entries gets no pass and priority -1; only the other two take the
    // manoeuvre's pass.
    EXPECT_STREQ(world.m_passes[0].aszName[0], "CAMERA_PASS_NONE");
    EXPECT_EQ(world.m_passes[0].anPriority[0], -1);
    for (int v = 1; v < 3; ++v) {
      EXPECT_STREQ(world.m_passes[0].aszName[v], "ModifierCameraPass");
      EXPECT_EQ(world.m_passes[0].anPriority[v], row[3]);
    }
    EXPECT_EQ(world.m_anCameraEvents, std::vector<int32_t>{8});
  }
}

TEST_F(MissionEventPartsTest, EscapeEndWithoutCameraRaisesEvent5Only) {
  // With 1 as the last argument only the camera event is raised; with 0 the escape-end pass is
  // asked for as well.
  pHub->m_dfm.OnEscapeEnd(pPlayer, 1);
  EXPECT_EQ(world.m_anCameraEvents, std::vector<int32_t>{5});
  EXPECT_TRUE(world.m_passes.empty());
  world.Clear();
  pHub->m_dfm.OnEscapeEnd(pPlayer, 0);
  ASSERT_EQ(world.m_passes.size(), 1u);
  EXPECT_STREQ(world.m_passes[0].aszName[1], "CAMERA_PASS_DFM_COCKPIT_ESCAPE_END");
  EXPECT_EQ(world.m_passes[0].anPriority[2], 84);
}

TEST_F(MissionEventPartsTest, DfmStartWithoutATargetDoesNothing) {
  // Flags and approach are valid, so the missing target alone must stop the start. Calls, camera
  // events, statistics and the HUD flag are each checked, since an early return has to come before
  // all of them.
  const uint32_t uFlags = 0xC000u;
  const int32_t nApproach = 1;
  COrv7MissionDfmEvent::Get().OnDfmStart(pPlayer, nullptr, 1, &uFlags, &nApproach);
  EXPECT_TRUE(world.m_calls.empty());
  EXPECT_TRUE(world.m_anCameraEvents.empty());
  EXPECT_TRUE(world.m_anStatistics.empty());
  EXPECT_EQ(world.GetCount(S::kHudDisplayFlag), 0);
}

TEST_F(MissionEventPartsTest, DfmNoticesCarryTheirCodeBytes) {
  Versus(false);
  SMissionObjectInfo enemy;
  enemy.bOtherPlayer = true;
  enemy.bHasDfm = true;
  enemy.bOnlineAircraft = true;
  COrv7ObjBase* pEnemy = world.Add(2, enemy);
  // A reference into the world's table: changing it here changes what the hub reads at its next
  // call.
  SMissionObjectInfo& player = world.objects[pPlayer];
  player.bInDfm = true;
  player.nDfmStage = 3;
  player.fDfmPursuit = 1.0f;
  player.apPursuers[0] = pEnemy;
  const uint32_t uFlags = 0x4000u;
  const int32_t nApproach = 0;
  COrv7MissionDfmEvent& e = COrv7MissionDfmEvent::Get();
  e.OnDfmStart(pPlayer, pEnemy, 1, &uFlags, &nApproach);  // 1
  e.OnDfmEnd(pPlayer, true);                              // 3
  // The roles are swapped on purpose: the enemy chases and the player is the target, which gives
  // code 4.
  e.OnChaseStart(pEnemy, pPlayer);                        // 4: the target is on this side
  e.OnAttackStart(pPlayer);                               // 6
  // The pursuit value picks the code at the end of a chase: 0 sends 7 and 2 sends 8.
  player.fDfmPursuit = 0.0f;
  e.OnChaseEnd(pPlayer, pEnemy);  // 7
  player.fDfmPursuit = 2.0f;
  e.OnChaseEnd(pPlayer, pEnemy);    // 8
  e.OnManeuverStart(pPlayer, 4);    // 10
  EXPECT_EQ(DfmCodes(), (std::vector<uint8_t>{1, 3, 4, 6, 7, 8, 10}));
  EXPECT_EQ(world.m_packets.back().payload[9], 4) << "a manoeuvre notice carries its kind";
}

TEST_F(MissionEventPartsTest, AnotherAircraftsAttackSetsTheHudFlagWithoutACameraEvent) {
  COrv7ObjBase* pOther = world.Add(2, SMissionObjectInfo());
  pHub->m_asm.OnAsmAttack(pOther, false);
  // The record is not cleared between the two attacks, so the single camera event at the end
  // belongs to the player's.
  EXPECT_TRUE(world.m_anCameraEvents.empty());
  EXPECT_EQ(world.m_uHudDisplayFlags, 1024u);
  pHub->m_asm.OnAsmAttack(pPlayer, false);
  EXPECT_EQ(world.m_anCameraEvents, std::vector<int32_t>{10});
}

TEST_F(MissionEventPartsTest, EventViewsHoldThePilotsControlsAndTheGunnersInput) {
  using C = S::ECall;
  struct Case {
    bool bPilot;
    C eStart, eEnd;
  };
  // A pilot has the controls held and released, a gunner has the input locked and unlocked. Each
  // pair has to match, or control would not come back after the view.
  const Case cases[] = {{true, C::kCallHoldControls, C::kCallReleaseControls},
                        {false, C::kCallInputLock, C::kCallInputUnlock}};
  for (const Case& c : cases) {
    COrv7PlayMode::SetWords(c.bPilot ? COrv7PlayMode::kPilot : 0u, 0);
    world.Clear();
    pHub->m_camera.OnEventViewStart(2, 0, 0);
    EXPECT_EQ(world.Calls(c.eStart), std::vector<int32_t>{2}) << c.bPilot;
    EXPECT_EQ(world.Calls(C::kCallSoundView), std::vector<int32_t>{2}) << c.bPilot;
    pHub->m_camera.OnEventViewEnd(2, 0, 0);
    EXPECT_EQ(world.Calls(c.eEnd), std::vector<int32_t>{2}) << c.bPilot;
    // The sound's end is given 0 although the view was 2; only its start carries the view number.
    EXPECT_EQ(world.Calls(C::kCallSoundViewEnd), std::vector<int32_t>{0}) << c.bPilot;
    // The other mode's call must be absent, so the two ways of stopping input are never mixed.
    EXPECT_TRUE(world.Calls(c.bPilot ? C::kCallInputLock : C::kCallHoldControls).empty()) << c.bPilot;
  }
}

TEST_F(MissionEventPartsTest, OnlyTheChaseOfTheNamedFighterInMission1ChangesTheMusic) {
  // The same address goes into the name table and the local, so the chase target can be compared
  // with the object found by name.
  COrv7ObjBase* pFighter = world.names["03_en_fighter_11_01"] = world.Add(2, SMissionObjectInfo());
  COrv7ObjBase* pOther = world.Add(3, SMissionObjectInfo());
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  struct Case {
    int32_t nMission;
    const COrv7ObjBase* pTarget;
    size_t nMusic;
  };
  // Each row after the first differs from it in one thing: another target, no target, another
  // mission.
  const Case cases[] = {{1, pFighter, 1}, {1, pOther, 0}, {1, nullptr, 0}, {2, pFighter, 0}};
  for (const Case& c : cases) {
    COrv7PlayMode::SetCurrentMissionId(c.nMission);
    world.Clear();
    pHub->m_camera.OnMissileChase(c.pTarget);
    EXPECT_EQ(world.Calls(S::ECall::kCallMusic).size(), c.nMusic) << c.nMission;
  }
  // Put back by hand, since the id is global and was changed by the loop.
  COrv7PlayMode::SetCurrentMissionId(nMission);
}

TEST_F(MissionEventPartsTest, StateEventsAsRecordedCalls) {
  using C = S::ECall;
  // Whole sequences are compared, so a swapped, missing or extra call fails. Events 13 and 14
  // match 2 and 3. Event 11 is 2 with a screen fade in front and without the player hold, and 12
  // is 3 with a fade and without the release.
  const std::vector<std::vector<int32_t>> expected = {
      /* 0 */ {C::kCallReplayMode, C::kCallCheckpointSaving},
      /* 1 */ {C::kCallReplayMode, C::kCallCheckpointSaving, C::kCallCutsceneBlendOut, C::kCallMusicRecord},
      /* 2 */ {C::kCallVibrationPause, C::kCallSoundCutscene, C::kCallCutsceneBlendIn, C::kCallPlayerHold},
      /* 3 */
      {C::kCallVibrationResume, C::kCallInputMappingUpdate, C::kCallSoundCutsceneEnd, C::kCallCutsceneBlendOut,
       C::kCallSelectDirector, C::kCallPlayerRelease},
      /* 4 */ {C::kCallPlayerHold, C::kCallSoundCutscene},
      /* 5 */ {C::kCallPlayerRelease, C::kCallInputMappingUpdate, C::kCallSoundCutsceneEnd},
      /* 6 */ {C::kCallFlightPathsReset, C::kCallFreezeWorld, C::kCallRadioStop, C::kCallSoundsStop},
      /* 7 */ {C::kCallUnfreezeWorld, C::kCallSoundsRestart, C::kCallVibrationClear},
      /* 8 */ {C::kCallSelectDirector, C::kCallArmsReplayFlag, C::kCallPadMotorsStop, C::kCallSoundResetResume},
      /* 9 */ {C::kCallEffectsClear, C::kCallSelectDirector, C::kCallPadMotorsStop, C::kCallSoundReplayEnd},
      /* 10 */ {C::kCallFrameworkReset},
      /* 11 */ {C::kCallScreenFade, C::kCallVibrationPause, C::kCallSoundCutscene, C::kCallCutsceneBlendIn},
      /* 12 */
      {C::kCallScreenFade, C::kCallVibrationResume, C::kCallInputMappingUpdate, C::kCallSoundCutsceneEnd,
       C::kCallCutsceneBlendOut, C::kCallSelectDirector},
      /* 13 */ {C::kCallVibrationPause, C::kCallSoundCutscene, C::kCallCutsceneBlendIn, C::kCallPlayerHold},
      /* 14 */
      {C::kCallVibrationResume, C::kCallInputMappingUpdate, C::kCallSoundCutsceneEnd, C::kCallCutsceneBlendOut,
       C::kCallSelectDirector, C::kCallPlayerRelease},
      /* 15 */ {},
      /* 16 */ {C::kCallSelectDirector},
      /* 17 */ {C::kCallMessageIconOnly},
      /* 18 */ {C::kCallHudFlagClear, C::kCallMessageClose},
  };
  // The events run in order on one hub with the record cleared each time. The frozen world set by
  // 6 is undone by 7, so the check after the loop finds it running.
  for (int32_t n = 0; n < 19; ++n) {
    world.Clear();
    pHub->m_state.Dispatch(n);
    EXPECT_EQ(world.Kinds(), expected[n]) << "state event " << n;
  }
  EXPECT_TRUE(COrv7MissionStateEvent::IsWorldFrozen() == false);
  world.Clear();
  pHub->m_state.Dispatch(6);
  EXPECT_TRUE(COrv7MissionStateEvent::IsWorldFrozen());
  // Freezing the world also stops vibration, which this count shows.
  EXPECT_EQ(world.GetCount(S::kVibrationStopped), 1);
  pHub->m_state.Dispatch(7);
  EXPECT_FALSE(COrv7MissionStateEvent::IsWorldFrozen());
  world.Clear();
  pHub->m_state.Dispatch(17);
  EXPECT_EQ(world.m_uHudDisplayFlags, 0x400000u);
  world.Clear();
  // One past the last event: it is ignored and records no call.
  pHub->m_state.Dispatch(19);
  EXPECT_TRUE(world.m_calls.empty());
  // Kinds of the cut-scene: kind 1 sets the director's cut-scene state.
  pHub->m_state.BeginCutscene(1);
  EXPECT_EQ(world.Calls(S::kCallCutsceneBlendIn), std::vector<int32_t>{1});
}

TEST_F(MissionEventPartsTest, AlignmentAtRestAndUnknownNamesMoveNothing) {
  pHub->m_special.AlignPlayerToVelocity();
  EXPECT_EQ(world.CountCalls(S::kCallPlaceObject), 0) << "a plane at rest";
  // Half of 1/65536. A speed this small gives no usable direction, so the plane must keep its
  // attitude, as it does at rest.
  world.afVelocity[0] = 1.0f / 131072.0f;
  pHub->m_special.AlignPlayerToVelocity();
  EXPECT_EQ(world.CountCalls(S::kCallPlaceObject), 0) << "every component under 1/65536";
  world.afVelocity[0] = 0.0f;
  world.afVelocity[2] = -40.0f;
  pHub->m_special.AlignPlayerToVelocity();
  ASSERT_EQ(world.CountCalls(S::kCallPlaceObject), 1);
  // The velocity (0, 0, -40) is normalised before it becomes the forward row, hence -1 and not
  // -40.
  EXPECT_FLOAT_EQ(world.afPlacedForward[2], -1.0f);

  world.Clear();
  world.names["ref"] = world.Add(3, SMissionObjectInfo());
  SMissionRelocation r;
  // One known and one unknown name, tried both ways round; either gap stops the move. "obj" is
  // registered only afterwards, so the last call is the first to find both.
  pHub->m_special.RelocateObjectRelative("nobody", "ref", r);
  pHub->m_special.RelocateObjectRelative("ref", "nobody", r);
  EXPECT_EQ(world.CountCalls(S::kCallPlaceObject), 0);
  world.names["obj"] = world.Add(4, SMissionObjectInfo());
  pHub->m_special.RelocateObjectRelative("obj", "ref", r);
  EXPECT_EQ(world.CountCalls(S::kCallPlaceObject), 1);
}

TEST_F(MissionEventPartsTest, BehindRelocationsTurnTheOffsetByTheCamerasHeading) {
  SMissionObjectInfo ref;
  ref.afPosition[2] = 100.0f;
  world.names["ref"] = world.Add(3, ref);
  world.names["obj"] = world.Add(4, SMissionObjectInfo());
  SMissionRelocation r;
  // The camera is at the origin and the reference at z = 100, so the heading from one to the other
  // is 0, and pi once turned. The offset z = 10 then comes out as -10; the reference's own
  // position is not added to it.
  r.afOffset[2] = 10.0f;
  pHub->m_special.RelocateBehindObject("obj", "ref", r);
  // The recorded value is the reposition flag: 0 for an ordinary object, 1 for the player.
  ASSERT_EQ(world.Calls(S::kCallPlaceObject), std::vector<int32_t>{0});
  EXPECT_NEAR(world.afPlacedAt[0], 0.0f, 1e-4f);
  EXPECT_NEAR(world.afPlacedAt[2], -10.0f, 1e-4f) << "the heading of camera to reference plus pi";
  r.afOffset[2] = -20.0f;
  pHub->m_special.RelocatePlayerBehind("ref", r);
  ASSERT_EQ(world.Calls(S::kCallPlaceObject), (std::vector<int32_t>{0, 1})) << "the player's engine is repositioned";
  EXPECT_NEAR(world.afPlacedAt[2], -20.0f, 1e-4f);
  // The reference now stands at (0, 50, 0). Its distance from the camera along x and z is zero,
  // which gives no heading, so nothing is placed and the count stays at 2.
  world.objects[world.names["ref"]].afPosition[2] = 0.0f;
  world.objects[world.names["ref"]].afPosition[1] = 50.0f;
  pHub->m_special.RelocatePlayerBehind("ref", r);
  EXPECT_EQ(world.CountCalls(S::kCallPlaceObject), 2) << "a reference straight above the camera";
}

TEST_F(MissionEventPartsTest, SyncMembersByMemberAndGameState) {
  struct Case {
    bool bRules, bOnline;
    int32_t nState, nGame;
    int32_t nExpect;  // 0 none, 1 leaving, 2 removed
  };
  // The rows vary one condition at a time. Member state 0 with game state 4 is leaving, game state
  // 2 keeps the member, and mission rules keep it even with 4. Offline, the seventh row, nobody is
  // touched.
  const Case cases[] = {
      {false, true, 0, 4, 1}, {false, true, 0, 2, 0}, {true, true, 0, 4, 0}, {true, true, 1, 0, 2},
      {false, true, 1, 0, 2}, {true, true, 2, 0, 2},  {true, false, 3, 0, 0}, {false, true, 2, 4, 1},
      {false, true, 3, 2, 2}, {false, true, 2, 5, 0}, {false, true, 7, 4, 0},
  };
  for (const Case& c : cases) {
    COrv7PlayMode::SetWords((c.bRules ? COrv7PlayMode::kMissionRules : 0u) | COrv7PlayMode::kPilot,
                            c.bOnline ? COrv7PlayMode::kClient : 0u);
    world.Clear();
    world.anGameState[0] = 6;  // the local member plays
    // Everyone but the member under test is reset, so a state left by the previous row cannot add
    // a change of its own.
    for (int32_t n = 1; n < 16; ++n) world.anMemberState[n] = 0, world.anGameState[n] = 0;
    world.anMemberState[5] = c.nState;
    world.anGameState[5] = c.nGame;
    // Starts at 1, which is neither 3 (leaving) nor 0 (removed), so a member left alone can be
    // told from both results.
    world.m_aMembers[5].nState = 1;
    pHub->m_online.SyncMembers();
    const int32_t nGot = world.m_aMembers[5].nState == 3 ? 1 : world.m_aMembers[5].nState == 0 ? 2 : 0;
    EXPECT_EQ(nGot, c.nExpect) << c.bRules << c.bOnline << " state " << c.nState << " game " << c.nGame;
  }
}

TEST_F(MissionEventPartsTest, RemovingAMemberWaitsForTheLocalMemberToPlay) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  world.m_aMembers[3].nState = 1;
  // Game state 6 means that the local member plays; with 5 the removal is put off and member 3
  // keeps its state.
  world.anGameState[0] = 5;
  pHub->m_online.RemoveMember(3);
  EXPECT_EQ(world.m_aMembers[3].nState, 1);
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost | COrv7PlayMode::kJoinInProgress);
  pHub->m_online.RemoveMember(3);
  EXPECT_EQ(world.m_aMembers[3].nState, 0) << "a join in progress removes at once";
  EXPECT_EQ(world.m_anRemovedMembers, std::vector<int32_t>{3}) << "the statistics hear which member left";
  // Just outside the 16 members on either side; the calls have to return without touching the
  // table.
  pHub->m_online.RemoveMember(16);
  pHub->m_online.RemoveMember(-1);
}

TEST_F(MissionEventPartsTest, AircraftChangesSendByKind) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  // Member 0 needs an aircraft in the table, as the change is about that member's object.
  world.apMembers[0] = pPlayer;
  Online::AircraftChange r;
  r.nMember = 0;
  pHub->m_online.OnAircraftChange(r, 1);
  EXPECT_EQ(world.CountPackets(29), 0) << "a join sends nothing";
  pHub->m_online.OnAircraftChange(r, 0);
  ASSERT_EQ(world.CountPackets(29), 1);
  EXPECT_EQ(world.m_packets[0].payload.size(), 44u);
  // Both calls raise camera event 55; the join differs only in that no packet goes out.
  EXPECT_EQ(world.m_anCameraEvents, (std::vector<int32_t>{55, 55}));
  // 16 is one past the last member, so the change is dropped before anything is sent.
  r.nMember = 16;
  pHub->m_online.OnAircraftChange(r, 0);
  EXPECT_EQ(world.CountPackets(29), 1);
}

TEST_F(MissionEventPartsTest, ANinthHudNoticeIsDropped) {
  world.m_nRoomState = 2;
  // Nine notices in room state 2, of which eight reach the HUD.
  for (int32_t n = 0; n < 9; ++n) pHub->m_online.OnMemberNotice(n);
  EXPECT_EQ(world.CountCalls(S::kCallHudNotice), 8);
  world.m_nRoomState = 1;
  // The notice count is reset so that the full list cannot be the reason for the next refusal;
  // only the room state is left.
  world.m_nHudNotices = 0;
  pHub->m_online.OnMemberNotice(1);
  EXPECT_EQ(world.CountCalls(S::kCallHudNotice), 8) << "outside room states 2 and 3";
}

TEST_F(MissionEventPartsTest, ALineMarkedDUnlocksAchievement40AndNothingElse) {
  // Byte 1 is the mark. With 'd' there the line number in byte 2 is not passed to the radio, and
  // the achievement is the only call.
  const uint8_t abD[4] = {2, 'd', 7, 0};
  pHub->m_online.OnSimpleCommRadio(abD);
  EXPECT_EQ(world.Kinds(), std::vector<int32_t>{S::kCallAchievement});
  EXPECT_EQ(world.Calls(S::kCallAchievement), std::vector<int32_t>{40});
  world.Clear();
  const uint8_t abLine[4] = {2, 3, 7, 0};
  // An ordinary line goes out as packet 34 and is also heard on this side, with byte 2, here 7, as
  // the message.
  pHub->m_online.SendSimpleCommRadio(abLine);
  EXPECT_EQ(world.CountPackets(34), 1);
  EXPECT_EQ(world.Calls(S::kCallRadioOnlineMessage), std::vector<int32_t>{7});
  EXPECT_EQ(world.CountCalls(S::kCallAchievement), 0);
}

TEST_F(MissionEventPartsTest, ResultKindsFallIntoTheirCategories) {
  // Indexed by result kind. Kinds 0, 6, 13 and 18 share category 4, so the categories cannot be
  // worked out from the order of the kinds.
  const int32_t anCategory[19] = {4, 1, 2, 1, 2, 3, 4, 1, 2, 3, 1, 2, 3, 4, 5, 5, 6, 6, 4};
  for (int32_t k = 0; k <= 18; ++k) EXPECT_EQ(Online::GetResultCategory(k), anCategory[k]) << k;
}

TEST_F(MissionEventPartsTest, ResultViewsBySide) {
  struct Row {
    int32_t nKind;
    Online::ResultView a, b;
  };
  // Kind 2 is kind 1 with the sides exchanged, and so are 4 and 3, 8 and 7, 11 and 10. Kinds 6, 9
  // and 12 look the same from both sides, while 13 differs only in the HUD number. -1 marks a
  // field the view does not use.
  const Row rows[] = {
      {1, {396, 1, -1, -1, 13}, {397, 0, -1, -1, 14}}, {2, {397, 0, -1, -1, 14}, {396, 1, -1, -1, 13}},
      {3, {396, 1, -1, -1, 15}, {397, 0, -1, -1, 15}}, {4, {397, 0, -1, -1, 15}, {396, 1, -1, -1, 15}},
      {7, {-1, -1, 1, -1, 13}, {-1, -1, 0, -1, 14}},   {8, {-1, -1, 0, -1, 14}, {-1, -1, 1, -1, 13}},
      {9, {-1, -1, -1, 417, 16}, {-1, -1, -1, 417, 16}}, {10, {-1, -1, 1, -1, 15}, {-1, -1, 0, -1, 15}},
      {11, {-1, -1, 0, -1, 15}, {-1, -1, 1, -1, 15}},  {12, {-1, -1, -1, 417, 15}, {-1, -1, -1, 417, 15}},
      {13, {-1, -1, -1, 417, 16}, {-1, -1, -1, 417, 15}}, {6, {-1, -1, -1, 398, 15}, {-1, -1, -1, 398, 15}},
  };
  for (const Row& r : rows) {
    for (int side = 0; side < 2; ++side) {
      // Side 0 asks with true and is compared with the first view of the row, side 1 with the
      // second.
      const Online::ResultView v = Online::GetResultView(r.nKind, side == 0);
      const Online::ResultView& e = side == 0 ? r.a : r.b;
      EXPECT_EQ(v.nSelection, e.nSelection) << r.nKind << " side " << side;
      EXPECT_EQ(v.nTarget, e.nTarget) << r.nKind;
      EXPECT_EQ(v.nGroup, e.nGroup) << r.nKind;
      EXPECT_EQ(v.nSequence, e.nSequence) << r.nKind;
      EXPECT_EQ(v.nHud, e.nHud) << r.nKind << " side " << side;
    }
  }
}

TEST_F(MissionEventPartsTest, BattleEndShowsItsViewOnEachSide) {
  Versus(true);
  // Member 0 is still on its default side, so kind 13 shows HUD message 16; after nSide becomes 1
  // the same kind shows 15. The host also sends the end on as packet 22 and moves the play phase
  // to 2.
  pHub->m_online.OnBattleEnd(13);
  EXPECT_EQ(world.m_auHudMessages, std::vector<uint32_t>{16});
  ASSERT_EQ(world.m_passes.size(), 1u);
  EXPECT_STREQ(world.m_passes[0].aszName[0], "CameraPass");
  EXPECT_EQ(world.m_passes[0].anPriority[2], 417);
  ASSERT_EQ(world.CountPackets(22), 1);
  EXPECT_EQ(world.m_nOnlinePlayPhase, 2);
  world.Clear();
  world.m_aMembers[0].nSide = 1;
  pHub->m_online.OnBattleEnd(13);
  EXPECT_EQ(world.m_auHudMessages, std::vector<uint32_t>{15});
  // Kind 6 is of category 4: the "others" row.
  world.Clear();
  pHub->m_online.OnBattleEnd(6);
  EXPECT_EQ(world.m_auHudMessages, std::vector<uint32_t>{15});
  EXPECT_EQ(world.m_passes[0].anPriority[0], 398);
  // A battle end of kind 14 while the respawn view shows keeps the view.
  world.Clear();
  // 425 is the respawn view's camera, so the end finds it showing and must not select a result
  // over it.
  world.m_nCurrentEventCamera = 425;
  pHub->m_online.OnBattleEnd(14);
  EXPECT_EQ(world.CountCalls(S::kCallResultSelection), 0);
}

TEST_F(MissionEventPartsTest, HostOnlyPacketsFromAnyoneElseAreDropped) {
  Versus(false);
  // Any number other than the two senders used in the loop, since a packet from this machine's own
  // number is refused too.
  world.m_nOwnPlayerNo = 2;
  uint8_t abEnd[16] = {};
  abEnd[4] = 3;  // kind 0, result 3
  uint8_t abCapture[4];
  const uint32_t uTeam = Online::kTeamB;
  std::memcpy(abCapture, &uTeam, 4);
  uint8_t abDomination[12] = {};
  std::memcpy(abDomination + 8, &uTeam, 4);
  uint8_t abClear[16] = {};
  abClear[0] = 3;
  const uint8_t abPoints[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  struct Packet {
    int32_t nType;
    const uint8_t* p;
    size_t n;
  };
  uint8_t abFocus[24] = {};
  const float fLimit = 5.0f;
  std::memcpy(abFocus + 4, &fLimit, 4);
  const uint8_t abObjective[4] = {7, 0, 0, 0};
  // The pointers refer to the local buffers above, so those must be filled before the loop. Type
  // 22 appears twice, with different contents.
  const Packet packets[] = {{22, abEnd, 16},  {25, abCapture, 4},  {26, abDomination, 12},  {22, abClear, 16},
                            {28, abPoints, 8}, {38, abFocus, 24}, {40, abObjective, 4}};
  for (const Packet& p : packets) {
    // Refused from member 5 first, then taken from member 0, the host. In this order the values
    // checked below can come only from packets that were accepted.
    EXPECT_FALSE(pHub->m_online.OnRemotePacket(p.nType, p.p, p.n, 0.0f, 5)) << p.nType;
    EXPECT_TRUE(pHub->m_online.OnRemotePacket(p.nType, p.p, p.n, 0.0f, 0)) << p.nType;
  }
  EXPECT_EQ(world.m_nLastObjective, 7) << "the host's objectives update";
  // The limit sent was 5.0 and 4.5 is kept.
  EXPECT_FLOAT_EQ(world.m_focus.fTimeLimit, 4.5f) << "the host's focus, half a second less";
  // From here on the packets come with one thing wrong at a time: a size one byte short, a sender
  // past the last member, this machine as sender.
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(22, abEnd, 15, 0.0f, 0)) << "short";
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(22, abEnd, 16, 0.0f, 16)) << "no member";
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(22, abEnd, 16, 0.0f, 2)) << "this machine";
  // Domination points end at 15. The buffer was accepted in the loop, so this byte alone causes
  // the refusal.
  abDomination[0] = 16;
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(26, abDomination, 12, 0.0f, 0)) << "point 16";
  // The four bytes are the team, and this pattern matches no known one.
  std::memset(abCapture, 0x11, 4);
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(25, abCapture, 4, 0.0f, 0)) << "not a team";
}

TEST_F(MissionEventPartsTest, ATargetChangeNamesBothAircraftByTheirHandles) {
  Versus(false);
  // Handles name the world's objects by their slot, of generation 7 (an aircraft come back).
  ORV::SObjHandleResolver r;
  r.pfnIdentify = [](const COrv7ObjBase* p, int32_t& nId, int32_t& nGeneration) {
    nId = static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) / 16);
    // A generation other than zero, so that a handle sent without it would show up in the bytes.
    nGeneration = 7;
  };
  ORV::SetObjHandleResolver(r);
  SMissionObjectInfo i;
  i.bOtherPlayer = true;
  COrv7ObjBase* pTarget = world.Add(9, i);
  pHub->m_obj.OnTargetChanged(pPlayer, pTarget, nullptr);
  pHub->m_obj.OnTargetChanged(pPlayer, nullptr, pTarget);
  // Taken out here because the fixture's TearDown does not do it.
  ORV::SetObjHandleResolver({});
  std::vector<std::vector<uint8_t>> sent;
  for (const S::Packet& p : world.m_packets)
    if (p.nType == 13) sent.push_back(p.payload);
  // Each handle takes four bytes: the id with its low byte first, the generation, and a zero. The
  // player is slot 1 and the target slot 9; a missing target is sent as id 0xFFFF with generation
  // 0xFF.
  const std::vector<std::vector<uint8_t>> expected = {{1, 0, 7, 0, 9, 0, 7, 0}, {1, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0}};
  EXPECT_EQ(sent, expected);
}

TEST_F(MissionEventPartsTest, ARespawnReplacesOnlyTheSendersActivatedAircraft) {
  Versus(true);
  // Handles name the world's objects by their slot.
  ORV::SObjHandleResolver r;
  r.pfnIdentify = [](const COrv7ObjBase* p, int32_t& nId, int32_t& nGeneration) {
    nId = static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) / 16);
    nGeneration = 0;
  };
  // The reverse of pfnIdentify: id 5 is address 80. Ids of 0 or below find nothing, which covers
  // the handle of no object.
  r.pfnFind = [](int16_t nId, uint8_t) -> COrv7ObjBase* {
    return nId > 0 ? reinterpret_cast<COrv7ObjBase*>(static_cast<uintptr_t>(nId) * 16) : nullptr;
  };
  ORV::SetObjHandleResolver(r);
  SMissionObjectInfo i;
  i.bOtherPlayer = true;
  i.nPlayerNumber = 3;
  i.uState = 0x1;  // active, not activated
  COrv7ObjBase* pAircraft = world.Add(5, i);
  // A handle for id 5, generation 0, which is the aircraft just added.
  const uint8_t ab[4] = {5, 0, 0, 0};
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(36, ab, 4, 0.0f, 3)) << "without state bit 1";
  // Bit 1 is now set, so the next refusal comes from the sender alone: member 4 asks for player
  // 3's aircraft.
  world.objects[pAircraft].uState = 0x3;
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(36, ab, 4, 0.0f, 4)) << "another player's aircraft";
  // Refused packets must leave the aircraft as it is; only the accepted one below deactivates it.
  EXPECT_EQ(world.CountCalls(S::kCallMemberDeactivate), 0);
  EXPECT_TRUE(pHub->m_online.OnRemotePacket(36, ab, 4, 0.0f, 3));
  EXPECT_EQ(world.CountCalls(S::kCallMemberDeactivate), 1);
  ORV::SetObjHandleResolver({});
}

TEST_F(MissionEventPartsTest, AClientsDominationRequestCountsOnlyForItsOwnTeam) {
  Versus(true);
  world.m_aMembers[4].nSide = 1;  // team B
  uint8_t ab[12] = {};
  uint32_t uTeam = Online::kTeamA;
  // The team is at offset 8. The sender's own side has to agree with it, so member 4 of team B is
  // refused for team A and accepted for team B.
  std::memcpy(ab + 8, &uTeam, 4);
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(27, ab, 12, 0.0f, 4));
  uTeam = Online::kTeamB;
  std::memcpy(ab + 8, &uTeam, 4);
  EXPECT_TRUE(pHub->m_online.OnRemotePacket(27, ab, 12, 0.0f, 4));
  // On a client the request is refused whoever sends it, the host included.
  Versus(false);
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(27, ab, 12, 0.0f, 0)) << "only the host takes requests";
}

TEST_F(MissionEventPartsTest, PeerRecordsNameTheirSender) {
  Versus(true);
  // An aircraft change of another member, a line of another slot, an end report of another.
  uint8_t abChange[44] = {};
  // Byte 36 names the member that changes and must equal the sender. 20 is refused as well, as
  // there are only 16 members.
  abChange[36] = 3;
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(29, abChange, 44, 0.0f, 4));
  EXPECT_TRUE(pHub->m_online.OnRemotePacket(29, abChange, 44, 0.0f, 3));
  abChange[36] = 20;
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(29, abChange, 44, 0.0f, 3));
  // In a line the first byte names the sender; in the end report below it is the second, so {3, 4}
  // is good from member 4 and not from member 3.
  const uint8_t abLine[4] = {3, 1, 0, 0};
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(34, abLine, 4, 0.0f, 4));
  EXPECT_TRUE(pHub->m_online.OnRemotePacket(34, abLine, 4, 0.0f, 3));
  const uint8_t abEnd[2] = {3, 4};
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(30, abEnd, 2, 0.0f, 3));
  EXPECT_TRUE(pHub->m_online.OnRemotePacket(30, abEnd, 2, 0.0f, 4));
  const uint8_t abRadio[4] = {1, 0, 9, 3};
  EXPECT_FALSE(pHub->m_online.OnRemotePacket(37, abRadio, 4, 0.0f, 3)) << "set 9";
}

}  // namespace
