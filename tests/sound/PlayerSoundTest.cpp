// The player plane's sound set over the real sound manager.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestFixture.h"
#include "audiokit/sim.h"
#include "sound/PlayerSound.h"

using namespace soundtest;

namespace {

enum : int32_t { kVulcan = 10, kJet, kJetAb, kNozzleFast, kNozzleSlow };

class PlayerSoundTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    m_bank = audiokit::WriteCueSheet({{kVulcan, "VULCAN_REAR", -1, 0, 0, 0},
                                      {kJet, "JET_REAR", -1, 0, 0, 0},
                                      {kJetAb, "JET_REAR_AB", -1, 0, 0, 0},
                                      {kNozzleFast, "NOZZLE_OPEN_FAST", -1, 0, 0, 50},
                                      {kNozzleSlow, "NOZZLE_OPEN_SLOW", -1, 0, 0, 50}});
    ASSERT_EQ(m_pSound->LoadBank(m_bank.data(), static_cast<uint32_t>(m_bank.size()), 3), 1);
    m_in.bHasPlayer = true;
    m_in.fDelta = 1.0f / 60.0f;
    m_in.fThrottle = 0.5f;
  }
  void Frame() {
    m_set.SetInput(m_in);
    m_set.Update();
    m_pSound->Update();
  }
  void StartSet() {
    m_set.SetInput(m_in);
    m_set.Start();
  }
  static float Aisac(const COrv7SoundHandle& h, uint32_t uId) {
    const auto v = audiokitsim::View(h.GetVoice()->m_pPlayer);
    auto it = v.aisac.find(uId);
    return it == v.aisac.end() ? -1.0f : it->second;
  }

  // The set goes before the sound manager shuts down: its voices live in the manager.
  void TearDown() override {
    m_pSet.reset();
    SoundFixture::TearDown();
  }

  std::vector<uint8_t> m_bank;
  SPlayerSoundInput m_in;
  std::unique_ptr<COrv7PlayerSoundPlane> m_pSet = std::make_unique<COrv7PlayerSoundPlane>();
  COrv7PlayerSoundPlane& m_set = *m_pSet;
};

}  // namespace

TEST_F(PlayerSoundTest, StartPlaysTheEngineLoop) {
  StartSet();
  EXPECT_TRUE(m_set.IsStarted());
  ASSERT_TRUE(m_set.GetEngineVoice().IsPlaying());
  EXPECT_EQ(m_set.GetEngineVoice().GetVoice()->m_nCue, kJet);
  EXPECT_FLOAT_EQ(Aisac(m_set.GetEngineVoice(), 4), 0.5f);
  m_set.StopAll();
  EXPECT_FALSE(m_set.IsStarted());
  m_pSound->Update();
  EXPECT_FALSE(m_set.GetEngineVoice().IsPlaying());
}

TEST_F(PlayerSoundTest, AfterburnerIntensityFollowsTheThrottleAboveNineTenths) {
  StartSet();
  struct Case {
    float fThrottle;
    bool bPlays;
    float fIntensity;
  };
  for (const Case& c : {Case{0.9f, true, 0.0f}, Case{0.95f, true, 0.5f}, Case{1.0f, true, 1.0f}, Case{0.5f, false, 0.0f}}) {
    m_in.fThrottle = c.fThrottle;
    Frame();
    EXPECT_EQ(m_set.GetAfterburnerVoice().IsPlaying(), c.bPlays) << c.fThrottle;
    EXPECT_NEAR(m_set.GetAfterburnerIntensity(), c.fIntensity, 1e-5f) << c.fThrottle;
    if (c.bPlays) EXPECT_NEAR(Aisac(m_set.GetAfterburnerVoice(), 3), c.fIntensity, 1e-5f);
  }
}

TEST_F(PlayerSoundTest, WithoutTheAttributeNoAfterburner) {
  m_in.bAfterburner = false;
  StartSet();
  m_in.fThrottle = 1.0f;
  Frame();
  EXPECT_FALSE(m_set.GetAfterburnerVoice().IsValid());
}

TEST_F(PlayerSoundTest, NozzleCueByThePreviousThrottle) {
  struct Case {
    float fThrottle, fFrom, fTo;
    int32_t nCue;  // -1: none
  };
  for (const Case& c : {Case{1.0f, 0.2f, 0.3f, kNozzleFast}, Case{0.5f, 0.2f, 0.3f, kNozzleSlow},
                        Case{1.0f, 0.3f, 0.2f, -1}, Case{0.5f, 0.2f, 0.95f, -1}}) {
    COrv7PlayerSoundPlane set;
    SPlayerSoundInput in = m_in;
    in.fThrottle = c.fThrottle;
    in.fNozzle = c.fFrom;
    set.SetInput(in);
    set.Start();  // the first rise from 0 plays its cue: let it end
    for (int i = 0; i < 8; ++i) {
      set.Update();
      m_pSound->Update();
    }
    ASSERT_FALSE(set.GetNozzleVoice().IsValid());
    in.fNozzle = c.fTo;
    set.SetInput(in);
    set.Update();
    const COrv7SoundPlayer* v = set.GetNozzleVoice().GetVoice();
    EXPECT_EQ(v ? v->m_nCue : -1, c.nCue) << c.fThrottle << " " << c.fTo;
    set.StopAll();
  }
}

TEST_F(PlayerSoundTest, ViewBlendFromTwoToZeroMovesAtPointThreeASecondThenSnaps) {
  m_in.nViewIndex = 2;
  StartSet();
  EXPECT_FLOAT_EQ(m_set.GetViewBlend(), 0.6f);
  m_in.nViewIndex = 0;
  Frame();  // the change is seen
  EXPECT_TRUE(m_set.IsBlending());
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(m_set.GetViewBlend(), 0.75f, 0.01f);
  for (int i = 0; i < 31; ++i) Frame();
  EXPECT_FALSE(m_set.IsBlending());
  EXPECT_FLOAT_EQ(m_set.GetViewBlend(), 0.0f);
  // View 1 to 2 takes 0.3 s.
  m_in.nViewIndex = 1;
  for (int i = 0; i < 70; ++i) Frame();
  m_in.nViewIndex = 2;
  Frame();
  for (int i = 0; i < 17; ++i) Frame();
  EXPECT_TRUE(m_set.IsBlending());
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_FALSE(m_set.IsBlending());
  EXPECT_FLOAT_EQ(m_set.GetViewBlend(), 0.6f);
}

TEST_F(PlayerSoundTest, GunEndsAFifteenthOfASecondAfterTheLastShot) {
  StartSet();
  m_set.PlayGun();
  ASSERT_TRUE(m_set.GetGunVoice().IsPlaying());
  EXPECT_EQ(m_set.GetGunVoice().GetVoice()->m_nCue, kVulcan);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_TRUE(m_set.GetGunVoice().IsPlaying());
  m_in.bGunFiring = true;  // still firing: it goes on
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_TRUE(m_set.GetGunVoice().IsPlaying());
  m_in.bGunFiring = false;
  m_set.PlayGun();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(m_set.GetGunVoice().IsPlaying());
}

namespace {
// Bank 3 with the numbered cues of the helicopter, door-gunner and gunship sets.
void LoadNumberedGunBank(COrv7Sound* pSound, std::vector<uint8_t>* pBank) {
  std::vector<audiokit::CueDesc> cues;
  for (int32_t id = 0; id < 30; ++id) cues.push_back({id, "set" + std::to_string(id), -1, 0, 0, 0});
  *pBank = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(pSound->LoadBank(pBank->data(), static_cast<uint32_t>(pBank->size()), 3), 1);
}
}  // namespace

TEST_F(PlayerSoundTest, HelicopterRotorsFollowTheNosePitch) {
  LoadNumberedGunBank(m_pSound, &m_bank);
  COrv7PlayerSoundHeli heli;
  m_in.bHasSecondRotor = true;
  const struct {
    float fForwardY, fPitch;
  } cases[] = {{0.0f, 0.5f}, {-0.1736482f, 1.0f}, {0.1736482f, 0.0f}, {-1.0f, 1.0f}};
  heli.SetInput(m_in);
  heli.Start();
  ASSERT_TRUE(heli.GetRotorVoice(0).IsPlaying());
  ASSERT_TRUE(heli.GetRotorVoice(1).IsPlaying());
  for (const auto& c : cases) {
    m_in.forward = {0.0f, c.fForwardY, std::sqrt(1.0f - c.fForwardY * c.fForwardY), 0.0f};
    heli.SetInput(m_in);
    heli.Update();
    EXPECT_NEAR(heli.GetPitchValue(), c.fPitch, 1e-4f) << c.fForwardY;
    EXPECT_NEAR(Aisac(heli.GetRotorVoice(0), 10), c.fPitch, 1e-4f) << c.fForwardY;
  }
  heli.StopAll();
  m_pSound->Update();
  EXPECT_FALSE(heli.GetRotorVoice(0).IsPlaying());
}

TEST_F(PlayerSoundTest, GunshipDroneByViewAndDoorGunnerRotorsAndTail) {
  LoadNumberedGunBank(m_pSound, &m_bank);
  COrv7PlayerSoundGunship gunship;
  m_in.nViewIndex = 2;
  gunship.SetInput(m_in);
  gunship.Start();
  ASSERT_TRUE(gunship.GetDroneVoice().IsPlaying());
  EXPECT_EQ(gunship.GetDroneVoice().GetVoice()->m_nCue, 6);
  m_in.nViewIndex = 0;
  gunship.SetInput(m_in);
  gunship.Update();
  EXPECT_EQ(gunship.GetDroneVoice().GetVoice()->m_nCue, 5);
  gunship.StopAll();

  COrv7PlayerSoundHeliGunner gunner;
  gunner.SetInput(m_in);
  gunner.Start();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(gunner.GetRotorVoice(i).IsPlaying()) << i;
  m_in.bGunFiring = true;
  gunner.SetInput(m_in);
  gunner.PlayGun();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 6), 1);
  gunner.Update();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 5), 0);
  m_in.bGunFiring = false;
  gunner.SetInput(m_in);
  gunner.Update();
  m_pSound->Update();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 6), 0);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 5), 1);
  gunner.StopAll();
}
