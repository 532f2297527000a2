// The replay's world over the running game reads the replay map's speed actions: action 11 is
// the fast-forward input, action 12 the slow-down input, each held to 0..1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/arms/ArmsManager.h"
#include "game/camera/CameraManager.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/ReplayStore.h"
#include "game/mission/replay/ReplayData.h"
#include "game/mission/replay/ReplayRecords.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImpl.h"
#include "game/mission/replay/ReplayWorld.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "game/world/ObjReplayWorld.h"

using namespace ORV;

namespace {

class ObjReplayWorldTest : public ::testing::Test {
protected:
  void SetUp() override { InstallReplayWorld(); }
  void TearDown() override {
    Axes()[11] = Axes()[12] = 0.0f;
    Replay::SetReplayWorld(nullptr);
  }
  static float* Axes() { return ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kReplay].m_afAxis; }
};

}  // namespace

TEST_F(ObjReplayWorldTest, TheSpeedInputsAreTheReplayMapsSpeedActions) {
  struct Case {
    float fAction11, fAction12, fFast, fSlow;
  };
  for (const Case& c : {Case{0.0f, 0.0f, 0.0f, 0.0f}, Case{1.0f, 0.0f, 1.0f, 0.0f}, Case{0.0f, 0.5f, 0.0f, 0.5f},
                        Case{1.5f, -0.5f, 1.0f, 0.0f}, Case{NAN, INFINITY, 0.0f, 0.0f}}) {
    Axes()[11] = c.fAction11;
    Axes()[12] = c.fAction12;
    float fFast = -1.0f, fSlow = -1.0f;
    Replay::GetReplayWorld().GetSpeedInputs(&fFast, &fSlow);
    EXPECT_FLOAT_EQ(fFast, c.fFast) << c.fAction11;
    EXPECT_FLOAT_EQ(fSlow, c.fSlow) << c.fAction12;
  }
}

// A free mission's ring (play-sequence mode 2) takes the machine's free memory beyond the 6 MiB
// kept back, up to 20 MiB; the other modes keep the least ring of 1 MiB.
TEST_F(ObjReplayWorldTest, AFreeMissionsRingGrowsIntoTheFreeMemory) {
  Replay::IReplayWorld& world = Replay::GetReplayWorld();
  const int64_t nFree = world.GetAvailablePhysicalMemory();
  ASSERT_GT(nFree, COrv7ReplayData::kReservedBytes + COrv7ReplayData::kMaxRingBytes)
      << "the machine reports less free memory than a full ring needs";
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nSaved = property.m_nSequenceMode;
  const struct {
    int32_t nMode;
    int64_t nBytes;
  } cases[] = {{2, COrv7ReplayData::kMaxRingBytes}, {1, COrv7ReplayData::kMinRingBytes}};
  for (const auto& c : cases) {
    property.m_nSequenceMode = c.nMode;
    COrv7ReplayData data;
    data.Allocate();
    EXPECT_EQ(data.m_ring.GetCapacity(), c.nBytes / 112) << c.nMode;
    data.Release();
  }
  property.m_nSequenceMode = nSaved;
}

namespace {
int32_t g_nSwitchMode = 0;
int32_t SwitchMode() { return g_nSwitchMode; }
}  // namespace

// The playback's start in a mission with a switchable second aircraft makes the second the player
// and selects the replay camera director; in any other mission it leaves both.
TEST_F(ObjReplayWorldTest, AReplaysStartSwitchesToTheSecondAircraftWhereTheMissionHasOne) {
  COrv7CameraManager::Create();
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(pCameras, nullptr);
  COrv7PlayerSwitchManager& switcher = COrv7PlayerSwitchManager::GetInstance();
  COrv7PlayerSwitchManager::SetShellHooks(&SwitchMode, nullptr);
  // The switch exchanges the set-up record's aircraft and swaps the player's sound banks.
  const SOrv7CurrentSetup setup = GetCurrentSetupRecord();
  const struct {
    int32_t nMode, nActive;
    bool bReplayDirector;
  } cases[] = {{0, 0, false}, {2, 0, false}, {1, 1, true}};
  for (const auto& c : cases) {
    g_nSwitchMode = c.nMode;
    switcher.Setup();
    pCameras->SelectDirector(0);
    Replay::GetReplayWorld().PrepareStart();
    EXPECT_EQ(switcher.GetActiveIndex(), c.nActive) << c.nMode;
    EXPECT_EQ(pCameras->GetCurrentDirector() == &pCameras->m_replayDirector, c.bReplayDirector) << c.nMode;
    switcher.Finish();
  }
  g_nSwitchMode = 0;
  COrv7PlayerSwitchManager::SetShellHooks(nullptr, nullptr);
  COrv7MissionSound::SetActivePlayer(0);
  GetCurrentSetupRecord() = setup;
  COrv7CameraManager::Destroy();
}

// The player's target counts as the DFM target (sampled every frame when near) only while the
// player's DFM part is engaged; no other object does.
TEST_F(ObjReplayWorldTest, ThePlayersTargetIsTheDfmTargetWhileItsDfmPartIsEngaged) {
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjPlayerPlane plane;
  COrv7ObjBase target, other;
  objects.RegisterObj(&plane, 30);
  objects.RegisterObj(&target, 31);
  objects.RegisterObj(&other, 32);
  objects.m_pPlayer = &plane;
  plane.SetTarget(&target);
  const struct {
    uint32_t uDfmFlags;
    bool bTarget;
  } cases[] = {{0u, false}, {0x1u, false}, {0x2u, true}};
  for (const auto& c : cases) {
    plane.m_dfm.m_uFlags = c.uDfmFlags;
    Replay::SReplayObjView v;
    ASSERT_TRUE(Replay::GetReplayWorld().ViewObject(31, &v));
    EXPECT_EQ(v.bDfmTarget, c.bTarget) << c.uDfmFlags;
    ASSERT_TRUE(Replay::GetReplayWorld().ViewObject(32, &v));
    EXPECT_FALSE(v.bDfmTarget) << c.uDfmFlags;
    ASSERT_TRUE(Replay::GetReplayWorld().ViewObject(30, &v));
    EXPECT_FALSE(v.bDfmTarget) << c.uDfmFlags;
  }
  plane.m_dfm.m_uFlags = 0;
  plane.SetTarget(nullptr);
  objects.m_pPlayer = nullptr;
  objects.UnregisterObj(&other, 32);
  objects.UnregisterObj(&target, 31);
  objects.UnregisterObj(&plane, 30);
  SetCurrentObjManager(pWas);
}

// The recorder over the game's objects: a destroyed ground object whose actor has broken up is
// sampled standing still, any other moving object with its velocity; the flight component's flag
// 8 goes into the sample's flags, and playing the sample back gives the flag to the object.
TEST_F(ObjReplayWorldTest, AWreckIsSampledStillAndTheFlightFlagTravelsWithTheSample) {
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ReplayData data;
  data.Allocate();
  COrv7ReplayStore store;
  store.Bind(&data);
  store.Init();
  const struct {
    bool bDead, bGround, bBrokenUp, bFlightFlag;
    bool bStill;
  } cases[] = {{true, true, true, false, true},    {false, true, true, true, false},
               {true, false, true, false, false},  {true, true, false, true, false},
               {false, false, false, true, false}};
  int32_t nSlot = 40;
  for (const auto& c : cases) {
    COrv7ObjBase obj;
    COrv7Actor actor;
    COrv7Obj_Flight flight(&obj);
    obj.m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    obj.m_vVelocity = {3.0f, 0.0f, -4.0f, 0.0f};
    obj.m_life.m_uFlags = c.bDead ? COrv7Obj_Life::kDead : 0u;
    obj.m_attribute.m_uFlags = c.bGround ? COrv7Obj_Attribute::kGround : COrv7Obj_Attribute::kAir;
    actor.m_uFlags = c.bBrokenUp ? COrv7Actor::kDebrisMade : 0u;
    obj.m_model.m_pActor = &actor;
    flight.m_uFlags = c.bFlightFlag ? COrv7Obj_Flight::kPlaceOnSpawn : 0u;
    obj.m_pFlight = &flight;
    objects.RegisterObj(&obj, nSlot);
    store.SetRecording(true);
    ASSERT_TRUE(store.SampleObject(nSlot));
    const COrv7ReplayStore::Record* r = store.GetLatestSample(nSlot);
    ASSERT_NE(r, nullptr);
    Replay::SReplayObjSample s;
    std::memcpy(&s, r->abPayload, sizeof(s));
    EXPECT_EQ(s.afVelocity[0], c.bStill ? 0.0f : 3.0f) << nSlot;
    EXPECT_EQ(s.afVelocity[2], c.bStill ? 0.0f : -4.0f) << nSlot;
    EXPECT_EQ(s.uFlags, c.bFlightFlag ? 0x1u : 0x0u) << nSlot;
    // Played back onto the object with the flag turned over.
    flight.m_uFlags ^= COrv7Obj_Flight::kPlaceOnSpawn;
    Replay::SReplayObjMove move{};
    move.uSampleFlags = s.uFlags;
    Replay::GetReplayWorld().MoveObject(nSlot, move, 0.0f);
    EXPECT_EQ((flight.m_uFlags & COrv7Obj_Flight::kPlaceOnSpawn) != 0, c.bFlightFlag) << nSlot;
    obj.m_pFlight = nullptr;
    obj.m_model.m_pActor = nullptr;
    objects.UnregisterObj(&obj, nSlot);
    ++nSlot;
  }
  store.Release();
  data.Release();
  SetCurrentObjManager(pWas);
}

// A played-back object that is attached (attribute flag 0x800) or in formation (0x2000) follows
// its parent while that parent is in play and intact: the view says so, and the move puts an
// attached one at the parent's pose and its attach offset (a formation member where its unit puts
// it), whatever its samples hold; without such a parent its samples place it.
TEST_F(ObjReplayWorldTest, AnAttachedObjectFollowsItsLiveParentAndElseItsSamples) {
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  const struct {
    uint32_t uAttribute;
    bool bParent, bParentActivated, bParentDestroyed;
    bool bFollows;
  } cases[] = {
      {COrv7Obj_Attribute::kHasParent, true, true, false, true},
      {0x2000u, true, true, false, true},
      {COrv7Obj_Attribute::kHasParent, true, false, false, false},
      {COrv7Obj_Attribute::kHasParent, true, true, true, false},
      {COrv7Obj_Attribute::kHasParent, false, true, false, false},
      {0u, true, true, false, false},
  };
  int32_t nSlot = 60;
  for (const auto& c : cases) {
    COrv7ObjBase parent, obj;
    parent.m_uState = c.bParentActivated ? COrv7ObjBase::kActive | COrv7ObjBase::kActivated : 0u;
    parent.m_life.m_uFlags = c.bParentDestroyed ? COrv7Obj_Life::kDead : 0u;
    parent.m_next.m_mtxRotation.SetIdentity();
    parent.m_next.m_vPosition = {500.0f, 20.0f, -300.0f, 1.0f};
    obj.m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    obj.m_attribute.m_uFlags = COrv7Obj_Attribute::kGround | c.uAttribute;
    obj.m_pParent = c.bParent ? &parent : nullptr;
    obj.m_vAttachOffset = {0.0f, 2.0f, 0.0f, 0.0f};
    objects.RegisterObj(&parent, nSlot);
    objects.RegisterObj(&obj, nSlot + 1);
    Replay::IReplayWorld& world = Replay::GetReplayWorld();
    Replay::SReplayObjView v;
    ASSERT_TRUE(world.ViewObject(nSlot + 1, &v));
    EXPECT_EQ(v.bFollowsLiveParent, c.bFollows) << nSlot;
    // The playback's move: the live parent's pose, else the samples' position.
    Replay::SReplayObjMove m{};
    m.bFollowParent = v.bFollowsLiveParent;
    m.bPlaced = !m.bFollowParent;
    m.afPosition[0] = 10.0f;
    m.afPosition[1] = 30.0f;
    m.afPosition[2] = 40.0f;
    world.MoveObject(nSlot + 1, m, 0.0f);
    zylib::Vector4 next;
    obj.GetNextPosition(&next);
    if (!c.bFollows) {
      EXPECT_EQ(next.x, 10.0f) << nSlot;
      EXPECT_EQ(next.z, 40.0f) << nSlot;
    } else if (c.uAttribute == COrv7Obj_Attribute::kHasParent) {
      EXPECT_EQ(next.x, 500.0f) << nSlot;
      EXPECT_EQ(next.y, 22.0f) << nSlot;
      EXPECT_EQ(next.z, -300.0f) << nSlot;
    } else {
      EXPECT_NE(next.x, 10.0f) << "a formation member goes where its unit puts it, not where its samples do";
    }
    objects.UnregisterObj(&obj, nSlot + 1);
    objects.UnregisterObj(&parent, nSlot);
    nSlot += 2;
  }
  SetCurrentObjManager(pWas);
}

// The frame records the player's state flag word (its life flags) and a seek gives the player
// the recorded word again with the recorded position: a player destroyed later in the recording
// is intact again when the playback loops to a frame before its destruction.
TEST_F(ObjReplayWorldTest, ASeekGivesThePlayerTheStateFlagWordItsFrameRecorded) {
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjPlayerPlane plane;
  objects.RegisterObj(&plane, 30);
  objects.m_pPlayer = &plane;
  Replay::IReplayWorld& world = Replay::GetReplayWorld();
  plane.m_life.m_uFlags = COrv7Obj_Life::kHitByOtherSide;
  const int32_t nRecorded = world.GetPlayerStateFlags();
  EXPECT_EQ(nRecorded, static_cast<int32_t>(COrv7Obj_Life::kHitByOtherSide));
  plane.m_life.m_uFlags = COrv7Obj_Life::kDead | COrv7Obj_Life::kHitByOtherSide;
  ASSERT_TRUE(plane.m_life.IsDead());
  const float afAt[3] = {100.0f, 2000.0f, -50.0f};
  world.PlacePlayer(afAt, nRecorded);
  EXPECT_TRUE(plane.m_life.IsAlive());
  EXPECT_EQ(plane.m_life.m_uFlags, COrv7Obj_Life::kHitByOtherSide);
  EXPECT_FLOAT_EQ(plane.m_current.m_vPosition.y, 2000.0f);
  objects.m_pPlayer = nullptr;
  objects.UnregisterObj(&plane, 30);
  SetCurrentObjManager(pWas);
}

// The sampling distance also counts from the object the game camera follows: an aircraft far
// from the player and the camera but near the followed object is sampled as a near one.
TEST_F(ObjReplayWorldTest, TheGameCamerasFollowedObjectIsASamplingReference) {
  COrv7CameraManager::Create();
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(pCameras, nullptr);
  pCameras->SelectDirector(0);
  // Outside a pilot mission the camera starts without a trial start (which wants a player).
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::Set(true, false, false);
  pCameras->m_gameDirector.SwitchCamera(0, 0, true);
  COrv7PlayMode::SetWords(uMission, uOnline);
  COrv7CameraGame* pCamera = pCameras->m_gameDirector.GetCurrentCamera();
  ASSERT_NE(pCamera, nullptr);
  ASSERT_NE(pCamera->GetView(), nullptr);
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjBase followed;
  objects.RegisterObj(&followed, 50);
  followed.m_next.m_vPosition = {50000.0f, 1000.0f, 0.0f, 1.0f};
  Replay::IReplayWorld& world = Replay::GetReplayWorld();
  COrv7ReplayStore store;
  Replay::SReplayObjView far;
  far.nCategory = 4;
  far.afPosition[0] = 50100.0f;
  far.afPosition[1] = 1000.0f;
  float af[3] = {};
  EXPECT_FALSE(world.GetFollowedPosition(af));
  EXPECT_FLOAT_EQ(store.GetSampleInterval(far), 150.0f / 30.0f);
  pCamera->GetView()->SetFollowedObject(&followed);
  ASSERT_EQ(pCameras->GetCurrentDirector(), static_cast<COrv7CameraDirector*>(&pCameras->m_gameDirector));
  ASSERT_EQ(pCamera->GetFollowedObject(), &followed);
  ASSERT_TRUE(world.GetFollowedPosition(af));
  EXPECT_FLOAT_EQ(af[0], 50000.0f);
  EXPECT_FLOAT_EQ(store.GetSampleInterval(far), 10.0f / 30.0f);
  pCamera->GetView()->SetFollowedObject(nullptr);
  objects.UnregisterObj(&followed, 50);
  SetCurrentObjManager(pWas);
  COrv7CameraManager::Destroy();
}

// The player's block D as the recording takes it carries the DFM part's flag word, bit by bit.
TEST_F(ObjReplayWorldTest, ThePlayersBlockDCarriesTheDfmPartsFlags) {
  COrv7ObjPlayerPlane plane;
  const struct {
    uint32_t uDfm, uStatus;
  } cases[] = {{0x0u, 0x0u},    {0x2u, 0x10u},   {0x1u, 0x20u},    {0x4u, 0x40u},  {0x40u, 0x400u},
               {0x20u, 0x2000u}, {0x200u, 0x1000u}, {0x10u, 0x0u}, {0x267u, 0x3470u}};
  for (const auto& c : cases) {
    plane.m_dfm.m_uFlags = c.uDfm;
    plane.CaptureReplayBlock();
    EXPECT_EQ(plane.m_replayBlock.uStatus & ~0x4009u, c.uStatus) << std::hex << c.uDfm;
  }
  plane.m_dfm.m_uFlags = 0;
}

// While a recording runs the player records its block D when it changes, and its start-transform
// commit records it once more as it stands.
TEST_F(ObjReplayWorldTest, ThePlanesStartTransformCommitRecordsItsBlockD) {
  COrv7MissionManager mission;
  COrv7MissionManager* pWasMission = g_pMissionManager;
  g_pMissionManager = &mission;
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::Set(true, true, false);
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjPlayerPlane plane;
  objects.RegisterObj(&plane, 30);
  objects.m_pPlayer = &plane;
  COrv7ReplayManager::Create();
  COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  ASSERT_NE(pReplay, nullptr);
  pReplay->SetMode(COrv7ReplayManager::kRecording);
  ASSERT_TRUE(pReplay->GetStore().IsActive());
  const auto blocks = [&] {
    int32_t n = 0;
    const auto& ring = pReplay->GetData().m_ring;
    for (const Replay::SReplayData* r = ring.Front(); r; r = ring.Next(r, 1)) n += r->uKind == Replay::kKindPlayerD;
    return n;
  };
  plane.CaptureReplayBlock();
  plane.CaptureReplayBlock();
  EXPECT_EQ(blocks(), 1);
  plane.CommitStartTransform();
  EXPECT_EQ(blocks(), 2);
  COrv7ReplayManager::Destroy();
  objects.m_pPlayer = nullptr;
  objects.UnregisterObj(&plane, 30);
  SetCurrentObjManager(pWas);
  COrv7PlayMode::SetWords(uMission, uOnline);
  g_pMissionManager = pWasMission;
}

// A recording keeps a unit's appearance as its appearance record and its placement again while
// in play as its re-appearance record, after a cut for the player's unit: the unit raises them
// through the mission events, whose game services hand them to the running replay's store.
TEST_F(ObjReplayWorldTest, AUnitsAppearanceAndRespawnAreTheRecordingsUnitRecords) {
  COrv7MissionManager mission;
  COrv7MissionManager* pWasMission = g_pMissionManager;
  g_pMissionManager = &mission;
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::Set(true, true, false);
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjPlayerPlane plane;
  objects.RegisterObj(&plane, 30);
  objects.m_pPlayer = &plane;
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7Unit unit;
  unit.m_nUnitId = 6;
  unit.m_nMembers = 1;
  unit.m_bPlayer = 1;
  COrv7UnitManager::GetInstance().SetUnit(6, &unit);
  COrv7ObjBase member;
  member.m_nUnitId = 6;
  member.m_nMemberIndex = 0;
  objects.RegisterObj(&member, 31);
  COrv7ReplayManager::Create();
  COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  ASSERT_NE(pReplay, nullptr);
  pReplay->SetMode(COrv7ReplayManager::kRecording);
  ASSERT_TRUE(pReplay->GetStore().IsActive());
  const auto kinds = [&] {
    std::vector<int32_t> v;
    const auto& ring = pReplay->GetData().m_ring;
    for (const Replay::SReplayData* r = ring.Front(); r; r = ring.Next(r, 1))
      if (r->uKind == Replay::kKindUnitAppear || r->uKind == Replay::kKindCut || r->uKind == Replay::kKindUnitRespawn)
        v.push_back(r->uKind);
    return v;
  };
  unit.Appear({0.0f, 100.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(kinds(), (std::vector<int32_t>{Replay::kKindUnitAppear}));
  unit.Appear({0.0f, 100.0f, 500.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(kinds(), (std::vector<int32_t>{Replay::kKindUnitAppear, Replay::kKindCut, Replay::kKindUnitRespawn}));
  COrv7ReplayManager::Destroy();
  COrv7UnitManager::GetInstance().SetUnit(6, nullptr);
  COrv7MissionEvent::Destroy();
  COrv7MissionEventServices::Get().Clear();
  COrv7ObjMissionEvents::Install(false);
  objects.UnregisterObj(&member, 31);
  objects.m_pPlayer = nullptr;
  objects.UnregisterObj(&plane, 30);
  SetCurrentObjManager(pWas);
  COrv7PlayMode::SetWords(uMission, uOnline);
  g_pMissionManager = pWasMission;
}

// A recorded object event fires the object's weapon again through the hub: event 0 the crash
// weapon (kind 59), events 1 and 2 the destruction weapon (kind 58); other events, or an empty
// slot, make no launcher.
TEST_F(ObjReplayWorldTest, ARecordedObjectEventFiresItsWeaponAgain) {
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::Set(true, true, false);
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjBase wreck;
  objects.RegisterObj(&wreck, 12);
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  arms.Init();
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  struct Case {
    int32_t nSlot, nEvent, nType;
  } const cases[] = {{12, 0, 59}, {12, 1, 58}, {12, 2, 58}, {12, 3, -1}, {13, 1, -1}};
  for (const Case& c : cases) {
    const int32_t nNext = arms.m_nNextGeneratorId;
    Replay::GetReplayWorld().ObjectEvent(c.nSlot, c.nEvent);
    COrv7ArmsGenerator* g = arms.FindGeneratorById(nNext);
    if (c.nType < 0) {
      EXPECT_EQ(g, nullptr) << c.nEvent;
      continue;
    }
    ASSERT_NE(g, nullptr) << c.nEvent;
    EXPECT_EQ(g->m_nType, c.nType);
    EXPECT_EQ(g->m_owner.Get(), &wreck);
  }
  COrv7MissionEvent::Destroy();
  COrv7MissionEventServices::Get().Clear();
  COrv7ObjMissionEvents::Install(false);
  arms.Shutdown();
  COrv7ArmsManager::SetInstance(nullptr);
  objects.UnregisterObj(&wreck, 12);
  SetCurrentObjManager(pWas);
  COrv7PlayMode::SetWords(uMission, uOnline);
}
