// Weapon sounds as the running game wires them, with no stand-ins: a weapon the weapon manager
// fires gets its sound object in task list 0 through the game's sound world, and its cues play
// through the real sound manager over the audio kit and engine stand-ins; the player's gun shots
// reach the mission's player sound set.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "core/Clock.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjSoundWorld.h"
#include "save/SettingParamList.h"
#include "sound/ArmsSound.h"
#include "sound/Sound.h"
#include "sound/SoundWorld.h"
#include "sound/TaskObject.h"
#include "xaudio2/sim.h"

using namespace ORV;

namespace {

constexpr float kArmsSoundChainDt = 1.0f / 60.0f;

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

class ArmsSoundChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    xaudio2sim::Reset();
    audiokitsim::SetBufferingExecutions(1);
    ASSERT_EQ(SoundStartup(), 1);
    m_pSound = GetSoundManager();
    std::vector<audiokit::CueDesc> cues;
    for (int32_t id = 0; id < 150; ++id) cues.push_back({id, "cue" + std::to_string(id), -1, 1.0f, 100.0f, 0});
    m_bank = audiokit::WriteCueSheet(cues);
    ASSERT_EQ(m_pSound->LoadBank(m_bank.data(), static_cast<uint32_t>(m_bank.size()), 2), 1);
    m_gunBank = audiokit::WriteCueSheet({{1, "VULCAN_REAR", -1, 0, 0, 0}});
    ASSERT_EQ(m_pSound->LoadBank(m_gunBank.data(), static_cast<uint32_t>(m_gunBank.size()), 3), 1);
    ASSERT_TRUE(COrv7TaskList::Create(0, 1024, 512, 512, 32, 0, 0, 0));
    COrv7PlayMode::Setup();
    GetCurrentSettingParamList().Clear();
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    SetCurrentObjManager(&objects);
    intersect.Setup();
    COrv7IntersectManager::SetInstance(&intersect);
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    COrv7MissionSound::Get().Reset();
    InstallSoundWorld();
    m_fSavedDelta = CGlobalTimer::GetInstance().m_fFrameDelta;
    CGlobalTimer::GetInstance().m_fFrameDelta = kArmsSoundChainDt;
  }
  void TearDown() override {
    CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    arms.Shutdown();
    // The shooters stop their sounds in the task list: they go before it.
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    shooters.clear();
    COrv7TaskList::Destroy(0);
    SetSoundWorld(nullptr);
    COrv7MissionSound::Get().Reset();
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7IntersectManager::SetInstance(nullptr);
    intersect.Release();
    SetCurrentObjManager(nullptr);
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    GetCurrentSettingParamList().Clear();
    COrv7PlayMode::Setup();
    COrv7Sound::Shutdown();
    xaudio2sim::Reset();
    CoUninitialize();
  }
  void Frame() {
    intersect.BeginFrame();
    arms.PreStep(kArmsSoundChainDt);
    arms.Step(kArmsSoundChainDt);
    arms.Step2(kArmsSoundChainDt);
    arms.LateStep(kArmsSoundChainDt);
    COrv7TaskList::Get(0)->Sweep();
    m_pSound->Update();
  }
  COrv7ObjBase& Shooter(const zylib::Vector4& at) {
    COrv7ObjBase& o = shooters.emplace_back();
    o.m_nCategory = kObjCategoryAircraft;
    o.m_uState = COrv7ObjBase::kActive;
    o.m_current.m_mtxRotation.SetIdentity();
    o.m_current.m_vPosition = at;
    o.m_next = o.m_current;
    EXPECT_GE(objects.AddObj(&o), 0);
    objects.RefreshSnapshot();
    return o;
  }

  COrv7Sound* m_pSound = nullptr;
  float m_fSavedDelta = 0.0f;
  std::vector<uint8_t> m_bank, m_gunBank;
  COrv7ObjManager objects;
  COrv7IntersectManager intersect;
  COrv7ArmsManager arms;
  std::deque<COrv7ObjBase> shooters;
};

// An NPC's missile (sound kind 21) plays its launch cue 43 at the weapon and follows it; when the
// missile ends its sound lets the cue go and leaves the task list.
TEST_F(ArmsSoundChainTest, AnNpcMissileFiredInTheGamePlaysItsLaunchCue) {
  COrv7ObjBase& shooter = Shooter({0.0f, 0.0f, 10.0f, 1.0f});
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(29, &shooter, nullptr);
  COrv7Arms* p = arms.SpawnArms(s);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->m_nSoundKind, 21);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 43), 0);
  Frame();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 43), 1);
  const int32_t nTasks = COrv7TaskList::Get(0)->GetCount();
  EXPECT_GE(nTasks, 1);
  // Without a mission sound running no weapon gets a sound.
  COrv7MissionSound::Get().StopAll();
  COrv7ArmsSpawnInfo s2;
  s2.InitFromObject(29, &shooter, nullptr);
  ASSERT_NE(arms.SpawnArms(s2), nullptr);
  EXPECT_EQ(COrv7TaskList::Get(0)->GetCount(), nTasks);
}

}  // namespace

// The player's gun: its rounds get the player's bullet sound, and each shot plays the gun cue of
// the mission's player sound set, which ends a fifteenth of a second after the last shot.
TEST_F(ArmsSoundChainTest, ThePlayersGunShotsPlayThePlayerSetsGunCue) {
  Pilot pilot;
  pilot.m_nCategory = kObjCategoryAircraft;
  pilot.m_uState = COrv7ObjBase::kActive;
  pilot.m_current.m_mtxRotation.SetIdentity();
  pilot.m_next = pilot.m_current;
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  objects.RefreshSnapshot();
  COrv7MissionSound& mission = COrv7MissionSound::Get();
  mission.m_pPlayerSound.reset(COrv7MissionSound::MakePlayerSound(0));
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(0, &pilot, nullptr);
  COrv7Arms* p = arms.SpawnArms(s);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 1), 1);
  COrv7PlayerSoundBase* set = mission.GetPlayerSound();
  SPlayerSoundInput in;
  in.bHasPlayer = true;
  in.fDelta = kArmsSoundChainDt;
  set->SetInput(in);
  set->Start();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 1), 1);
  for (int i = 0; i < 12; ++i) {
    set->Update();
    Frame();
  }
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 1), 0);
  mission.DeletePlayerSound();
}

// An NPC aircraft's gun (sound kind 23): its shots keep one loop on the shooter, which stops 0.4 s
// after the last shot.
TEST_F(ArmsSoundChainTest, AnNpcGunsShotsKeepOneLoopOnTheShooter) {
  COrv7ObjBase& shooter = Shooter({0.0f, 0.0f, 10.0f, 1.0f});
  shooter.m_attribute.m_uFlags |= COrv7Obj_Attribute::kAir;  // state flag 1: loop 133
  for (int shot = 0; shot < 4; ++shot) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(28, &shooter, nullptr);
    ASSERT_NE(arms.SpawnArms(s), nullptr) << shot;
    for (int i = 0; i < 12; ++i) Frame();  // 0.2 s
    EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 133), 1) << shot;
  }
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 133), 0);
}
