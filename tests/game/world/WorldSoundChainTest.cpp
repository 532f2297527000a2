// World sounds as the running game wires them, with no stand-ins; the real sound manager runs over
// the audio kit and engine stand-ins. A destroyed aircraft's debris sound: the mission sound makes
// the debris sound object in task list 0, which reads the wreck's pieces through the game's sound
// world from the debris manager's break-up and counts the pieces near the listener in the mission
// manager's counters. The emergency landing's sounds: the mission sound's object places its
// voices at the player and at the player actor's attach points.
#include <gtest/gtest.h>

#include "../../engine/model/NodeDataFixtures.h"
#include "../../physics/collision/CollisionFixtures.h"
#include "../../sound/TaskSoundFixture.h"

#include <string>
#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/flight/DfmRecorder.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjAircraft.h"
#include "game/world/ObjBreakupView.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjSoundWorld.h"
#include "physics/manager/DebrisManager.h"
#include "sound/DebrisSound.h"
#include "sound/ObjSound.h"
#include "sound/PlayerSound.h"
#include "sound/Sound.h"
#include "sound/SoundWorld.h"
#include "sound/TaskObject.h"

using namespace ORV;

namespace {

// An aircraft model: two attachment points (keys 1 and 5 unless given), a collision box (half size
// 0.5) on each.
struct WreckModel {
  explicit WreckModel(const std::vector<uint16_t>& keys = {1, 5})
      : builder("COLF", 0, 10, 2), slot{orv_test::AttachPointNodeData(keys)} {
    for (uint16_t i = 0; i < 2; ++i) {
      const uint32_t p = builder.AddBoxPart(i, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f},
                                            COrv7CollisionPart::kOriented | COrv7CollisionPart::kHasObb, i);
      builder.PutF(p + 64 + 80 + 12, 1.0f);
    }
    bytes = builder.Finish();
    parts = COrv7CollisionModel::Bind(bytes.data(), static_cast<uint32_t>(bytes.size()));
    state.SetCollisionParts(parts);
    for (int32_t i = 0; i < 2; ++i)
      state.m_pSkeleton->GetNodeWorldMatrix(i)->row[3] = {10.0f + 2.0f * static_cast<float>(i), 10.0f, 5.0f, 1.0f};
    actor.m_apSlots[0] = &model;
    actor.SetBoundingRadius(3.0f, 0);
  }
  ~WreckModel() { actor.m_apSlots[0] = nullptr; }

  coltest::ModelBuilder builder;
  std::vector<uint8_t> bytes;
  COrv7CollisionModel* parts = nullptr;
  orv_test::SkeletonSlot slot;
  COrv7ActorModelState& state = slot.state;
  COrv7ActorModel& model = slot.model;
  COrv7Actor actor;
};

class WorldSoundChainTest : public soundtest::TaskSoundFixture {
protected:
  void SetUp() override {
    TaskSoundFixture::SetUp();
    // The debris sound's hearing ranges (starting 0xB8, counting 0xBC).
    Put(0xB8, 1000.0f);
    Put(0xBC, 1000.0f);
    StartTasks(256, 256, 256, 32);
    SetCurrentObjManager(&objects);
    COrv7MissionManager::Create();
    COrv7MissionSound::Get().Reset();
    COrv7MissionSound::Get().m_bQuiet = 0;
    InstallSoundWorld();
    COrv7DebrisManager::SetInstance(&debris);
    debris.CreateWorld();
    debris.SetActorViews(&ActorBreakupViews());
  }
  void TearDown() override {
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    COrv7DebrisManager::SetInstance(nullptr);
    SetSoundWorld(nullptr);
    COrv7MissionSound::Get().Reset();
    COrv7MissionManager::Destroy();
    SetCurrentObjManager(nullptr);
    TaskSoundFixture::TearDown();
  }
  void Frame() { Step(1); }
  // An object in the manager, running (activated) in the given state with the actor, unturned.
  bool Add(COrv7ObjBase* p, COrv7Actor* pActor, uint32_t uState, const zylib::Vector4& at) {
    p->m_model.m_pActor = pActor;
    p->m_uState = uState | COrv7ObjBase::kActivated;
    p->m_current.m_mtxRotation.SetIdentity();
    p->m_current.m_vPosition = at;
    p->m_next = p->m_current;
    if (objects.AddObj(p) < 0) return false;
    objects.RefreshSnapshot();
    return true;
  }
  static audiokit::Vector At(const COrv7SoundHandle& h) {
    return h.GetVoice() ? audiokitsim::View(h.GetVoice()->m_pSource).position : audiokit::Vector{-1.0f, -1.0f, -1.0f};
  }
  static int32_t Cue(const COrv7SoundHandle& h) { return h.GetVoice() ? h.GetVoice()->m_nCue : -1; }
  int32_t Counted(int32_t n) const { return g_pMissionManager->m_anDebrisCounters[n]; }

  COrv7ObjManager objects;
  COrv7DebrisManager debris;
};

TEST_F(WorldSoundChainTest, TheWrecksPiecesReachTheDebrisSoundWhichCountsTheNearOnes) {
  WreckModel m;
  ASSERT_NE(m.parts, nullptr);
  COrv7ObjAircraft plane;
  ASSERT_TRUE(Add(&plane, &m.actor, COrv7ObjBase::kDying, {10.0f, 10.0f, 5.0f, 1.0f}));
  plane.EnsureFlight()->m_uMode = 3;
  plane.m_deathTimer.Start(4.0f, 1);
  const uint32_t uHandle = SoundHandleOf(&plane);
  ASSERT_NE(uHandle, 0u);

  // Before the break-up the wreck has no pieces.
  const SSoundDebrisPiece* pPieces = nullptr;
  EXPECT_EQ(GetSoundWorld()->GetDebrisPieces(uHandle, &pPieces), 0u);
  EXPECT_EQ(pPieces, nullptr);

  // The crash pass breaks a random part, then the root: two pieces, each box 1 across.
  debris.BreakRandomPart(&plane, &m.actor, 0.1f, 1.0f, 1, COrv7DebrisManager::FilterA);
  ASSERT_TRUE(debris.IsRootBreakable(&plane, &m.actor, 0.1f));
  ASSERT_EQ(GetSoundWorld()->GetDebrisPieces(uHandle, &pPieces), 2u);
  ASSERT_NE(pPieces, nullptr);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(pPieces[i].fSize, 1.0f);
    EXPECT_NEAR(pPieces[i].y, 11.0f, 0.5f) << "the piece's box centre, 1 above its node";
  }

  // The mission sound's debris sound of the destroyed aircraft: its first frame spawns its
  // fragments, each later one counts the near pieces by size (a box of 1 to 5: counter 2).
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  const int32_t nBefore = sound.m_nDebrisSounds;
  ASSERT_TRUE(sound.PlayAircraftDestroyed(MissionSoundObjectOf(plane), uHandle));
  EXPECT_EQ(sound.m_nDebrisSounds, nBefore + 1);
  Frame();
  EXPECT_EQ(Counted(2), 0) << "the starting frame counts nothing";
  Frame();
  EXPECT_EQ(Counted(0), 0);
  EXPECT_EQ(Counted(1), 0);
  EXPECT_EQ(Counted(2), 2);
  EXPECT_EQ(Counted(3), 0);
  // The mission sound clears the counters each frame; the next frame counts them again.
  g_pMissionManager->ClearDebrisCounters();
  Frame();
  EXPECT_EQ(Counted(2), 2);

  // The object gone from the manager: the debris sound ends and counts no more.
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i)
    if (objects.m_apObjects[i] == &plane) objects.m_apObjects[i] = nullptr;
  objects.RefreshSnapshot();
  g_pMissionManager->ClearDebrisCounters();
  Frame();
  Frame();
  EXPECT_EQ(Counted(2), 0);
  m.actor.ResetState(0);
  plane.m_model.m_pActor = nullptr;
}

// A large missile's second voice comes from its trail as the DFM recorder keeps it: from where
// the missile was as far back as the listener is from it, a tenth of a second less; without a
// record both voices sit at the missile.
TEST_F(WorldSoundChainTest, ALargeMissilesSecondVoiceComesFromItsRecordedTrail) {
  std::vector<audiokit::CueDesc> cues;
  for (int32_t id : {99, 129}) cues.push_back({id, "cue" + std::to_string(id), -1, 1.0f, 5000.0f, 0});
  const std::vector<uint8_t> bank = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(m_pSound->LoadBank(bank.data(), static_cast<uint32_t>(bank.size()), 2), 1);
  const bool bRules = COrv7PlayMode::IsMissionRules(), bPilot = COrv7PlayMode::IsPilotMission(),
             bOnline = COrv7PlayMode::IsOnline();
  COrv7PlayMode::Set(false, true, false);
  COrv7DFM_Recorder recorder;
  recorder.SetupBuffer(60.0f);
  COrv7DFM_Recorder::SetInstance(&recorder);
  // 300 units a second along z from the listener at the origin, recorded every frame for 1 s.
  COrv7ObjAircraft missile;
  ASSERT_TRUE(Add(&missile, nullptr, COrv7ObjBase::kActive, {0.0f, 0.0f, 0.0f, 1.0f}));
  missile.m_current.m_mtxRotation.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  const auto MoveTo = [&](int32_t n) {
    g_pMissionManager->m_fMissionTime = static_cast<float>(n) / 60.0f;
    missile.m_current.m_vPosition = {0.0f, 0.0f, 5.0f * static_cast<float>(n), 1.0f};
    missile.m_next = missile.m_current;
    missile.m_vVelocity = {0.0f, 0.0f, 300.0f, 0.0f};
  };
  for (int32_t n = 0; n <= 60; ++n) {
    MoveTo(n);
    ASSERT_TRUE(recorder.RecordObject(&missile, 1)) << n;
  }
  const uint32_t uHandle = SoundHandleOf(&missile);
  const struct {
    bool bRecorded;
    float fSecondZ;
  } cases[] = {{true, 30.0f}, {false, 300.0f}};
  for (const auto& c : cases) {
    if (!c.bRecorded) recorder.Clear();
    auto* pSound = new (0, COrv7TaskObject::kAnyClass) COrv7ObjIcbmSound(uHandle);
    COrv7TaskRef held;
    held.Bind(pSound);
    Frame();
    Frame();
    ASSERT_NE(held.Get(), nullptr);
    const COrv7SoundHandle* pVoices = pSound->GetVoices();
    EXPECT_EQ(Cue(pVoices[0]), 129);
    EXPECT_EQ(Cue(pVoices[1]), 99);
    EXPECT_NEAR(At(pVoices[0]).z, 300.0f, 0.01f) << c.bRecorded;
    EXPECT_NEAR(At(pVoices[1]).z, c.fSecondZ, 0.5f) << c.bRecorded;
    pSound->SetPhase(kTaskFinished);
    Frame();
    Frame();
  }
  COrv7DFM_Recorder::SetInstance(nullptr);
  COrv7PlayMode::Set(bRules, bPilot, bOnline);
  g_pMissionManager->m_fMissionTime = 0.0f;
}

TEST_F(WorldSoundChainTest, TheEmergencyLandingPlacesItsVoicesAtThePlayerAndItsAttachPoints) {
  std::vector<audiokit::CueDesc> cues;
  for (int32_t id : {0, 89, 90, 92, 110, 119, 122}) cues.push_back({id, "cue" + std::to_string(id), -1, 1.0f, 100.0f, 0});
  const std::vector<uint8_t> bank = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(m_pSound->LoadBank(bank.data(), static_cast<uint32_t>(bank.size()), 7), 1);
  // The player's model: attach point 75 (the first node) and 374 (the second).
  WreckModel m({75, 374});
  m.state.m_pSkeleton->GetNodeWorldMatrix(0)->row[3] = {3.0f, 40.0f, 5.0f, 1.0f};
  m.state.m_pSkeleton->GetNodeWorldMatrix(1)->row[3] = {-3.0f, 41.0f, 6.0f, 1.0f};
  COrv7ObjPlayerPlane plane;
  ASSERT_TRUE(Add(&plane, &m.actor, COrv7ObjBase::kActive, {0.0f, 40.0f, 0.0f, 1.0f}));
  objects.SetPlayer(&plane);

  ASSERT_NE(GetSoundWorld()->GetPlayerHandle(), 0u);
  zylib::Vector4 a75;
  ASSERT_TRUE(GetSoundWorld()->GetPlayerAttachPoint(75, &a75));
  EXPECT_FLOAT_EQ(a75.x, 3.0f);
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  sound.StartEmergencyLanding();
  auto* p = static_cast<const COrv7PlayerMs05EmergencyLanding*>(sound.GetEmergencyLanding().Get());
  ASSERT_NE(p, nullptr);
  Frame();
  Frame();
  // From the start: cue 89 five below the player, cue 0 at attach point 75.
  EXPECT_EQ(Cue(p->GetVoice(0)), 89);
  EXPECT_EQ(Cue(p->GetVoice(1)), 0);
  EXPECT_FLOAT_EQ(At(p->GetVoice(0)).y, 35.0f);
  EXPECT_FLOAT_EQ(At(p->GetVoice(1)).x, 3.0f);
  EXPECT_FLOAT_EQ(At(p->GetVoice(1)).y, 40.0f);
  for (int32_t i = 2; i < COrv7PlayerMs05EmergencyLanding::kVoices; ++i) EXPECT_FALSE(p->GetVoice(i).IsValid());

  // The crash: five more voices, cue 119 at attach point 374; the plane moves and they follow.
  sound.StartEmergencyCrash();
  m.state.m_pSkeleton->GetNodeWorldMatrix(1)->row[3] = {-4.0f, 30.0f, 7.0f, 1.0f};
  Frame();
  Frame();
  EXPECT_EQ(Cue(p->GetVoice(2)), 90);
  EXPECT_EQ(Cue(p->GetVoice(3)), 119);
  EXPECT_EQ(Cue(p->GetVoice(4)), 92);
  EXPECT_EQ(Cue(p->GetVoice(5)), 110);
  EXPECT_EQ(Cue(p->GetVoice(6)), 122);
  EXPECT_FLOAT_EQ(At(p->GetVoice(3)).x, -4.0f);
  EXPECT_FLOAT_EQ(At(p->GetVoice(3)).y, 30.0f);

  // The end: the object is let go and its voices stop.
  const COrv7TaskRef held = sound.GetEmergencyLanding();
  sound.EndEmergencyLanding();
  EXPECT_EQ(sound.GetEmergencyLanding().Get(), nullptr);
  Frame();
  Frame();
  EXPECT_EQ(held.Get(), nullptr) << "the finished object is released";
  plane.m_model.m_pActor = nullptr;
}

}  // namespace
