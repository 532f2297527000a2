// World sounds as the running game wires them, with no stand-ins; the real sound manager runs over
// the audio kit and engine stand-ins. A destroyed aircraft's debris sound: the mission sound makes
// the debris sound object in task list 0, which reads the wreck's pieces through the game's sound
// world from the debris manager's break-up and counts the pieces near the listener in the mission
// manager's counters. The emergency landing's sounds: the mission sound's object places its
// voices at the player and at the player actor's attach points.
#include <gtest/gtest.h>

#include "../../engine/model/NodeDataFixtures.h"
#include "../../physics/collision/CollisionFixtures.h"

#include <cstring>
#include <string>
#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "core/Clock.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjBreakupView.h"
#include "game/object/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjSoundWorld.h"
#include "physics/manager/DebrisManager.h"
#include "sound/DebrisSound.h"
#include "sound/PlayerSound.h"
#include "sound/Sound.h"
#include "sound/SoundParams.h"
#include "sound/SoundWorld.h"
#include "sound/TaskObject.h"
#include "xaudio2/sim.h"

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

// A player object of no aircraft kind.
class Pilot : public COrv7ObjPlayer {
public:
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

class WorldSoundChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    xaudio2sim::Reset();
    audiokitsim::SetBufferingExecutions(1);
    ASSERT_EQ(SoundStartup(), 1);
    // The debris sound's hearing ranges (starting 0xB8, counting 0xBC).
    std::vector<uint8_t> params(COrv7SoundParams::kMinSize, 0);
    const float fRange = 1000.0f;
    std::memcpy(params.data() + 0xB8, &fRange, 4);
    std::memcpy(params.data() + 0xBC, &fRange, 4);
    PublishSoundParams(COrv7SoundParams::Create(params.data(), params.size()));
    ASSERT_TRUE(COrv7TaskList::Create(0, 256, 256, 256, 32, 0, 0, 0));
    SetCurrentObjManager(&objects);
    COrv7MissionManager::Create();
    COrv7MissionSound::Get().Reset();
    COrv7MissionSound::Get().m_bQuiet = 0;
    InstallSoundWorld();
    COrv7DebrisManager::SetInstance(&debris);
    debris.CreateWorld();
    debris.SetActorViews(&ActorBreakupViews());
    m_fSavedDelta = CGlobalTimer::GetInstance().m_fFrameDelta;
    CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
  }
  void TearDown() override {
    objects.SetPlayer(nullptr);
    CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    COrv7TaskList::Destroy(0);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    COrv7DebrisManager::SetInstance(nullptr);
    SetSoundWorld(nullptr);
    COrv7MissionSound::Get().Reset();
    COrv7MissionManager::Destroy();
    SetCurrentObjManager(nullptr);
    PublishSoundParams(nullptr);
    COrv7Sound::Shutdown();
    xaudio2sim::Reset();
    CoUninitialize();
  }
  void Frame() {
    COrv7TaskList::Get(0)->Sweep();
    GetSoundManager()->Update();
  }
  static audiokit::Vector At(const COrv7SoundHandle& h) {
    return h.GetVoice() ? audiokitsim::View(h.GetVoice()->m_pSource).position : audiokit::Vector{-1.0f, -1.0f, -1.0f};
  }
  static int32_t Cue(const COrv7SoundHandle& h) { return h.GetVoice() ? h.GetVoice()->m_nCue : -1; }
  int32_t Counted(int32_t n) const { return g_pMissionManager->m_anDebrisCounters[n]; }

  COrv7ObjManager objects;
  COrv7DebrisManager debris;
  float m_fSavedDelta = 0.0f;
};

TEST_F(WorldSoundChainTest, TheWrecksPiecesReachTheDebrisSoundWhichCountsTheNearOnes) {
  WreckModel m;
  ASSERT_NE(m.parts, nullptr);
  COrv7ObjAircraft plane;
  plane.m_model.m_pActor = &m.actor;
  plane.m_uState = COrv7ObjBase::kDying | COrv7ObjBase::kActivated;
  plane.m_current.m_mtxRotation.SetIdentity();
  plane.m_current.m_vPosition = {10.0f, 10.0f, 5.0f, 1.0f};
  plane.m_next = plane.m_current;
  plane.EnsureFlight()->m_uMode = 3;
  plane.m_deathTimer.Start(4.0f, 1);
  ASSERT_GE(objects.AddObj(&plane), 0);
  objects.RefreshSnapshot();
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

TEST_F(WorldSoundChainTest, TheEmergencyLandingPlacesItsVoicesAtThePlayerAndItsAttachPoints) {
  std::vector<audiokit::CueDesc> cues;
  for (int32_t id : {0, 89, 90, 92, 110, 119, 122}) cues.push_back({id, "cue" + std::to_string(id), -1, 1.0f, 100.0f, 0});
  const std::vector<uint8_t> bank = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(GetSoundManager()->LoadBank(bank.data(), static_cast<uint32_t>(bank.size()), 7), 1);
  // The player's model: attach point 75 (the first node) and 374 (the second).
  WreckModel m({75, 374});
  m.state.m_pSkeleton->GetNodeWorldMatrix(0)->row[3] = {3.0f, 40.0f, 5.0f, 1.0f};
  m.state.m_pSkeleton->GetNodeWorldMatrix(1)->row[3] = {-3.0f, 41.0f, 6.0f, 1.0f};
  Pilot plane;
  plane.m_model.m_pActor = &m.actor;
  plane.m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  plane.m_current.m_mtxRotation.SetIdentity();
  plane.m_current.m_vPosition = {0.0f, 40.0f, 0.0f, 1.0f};
  plane.m_next = plane.m_current;
  ASSERT_GE(objects.AddObj(&plane), 0);
  objects.SetPlayer(&plane);
  objects.RefreshSnapshot();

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
