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

// The ids run on from 10, so kJet is 11 and kNozzleSlow 14. They are chosen here and not passed to
// the sound set; the tests compare them with the cue a voice ended up with.
enum : int32_t { kVulcan = 10, kJet, kJetAb, kNozzleFast, kNozzleSlow };

// Tests change m_in and then call StartSet or Frame, which hand it to the set. A change to m_in
// has no effect on the set before that.
class PlayerSoundTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    // The last number is the cue's length in ms. The nozzle cues end by themselves after 50, while
    // the cues with 0 go on until they are stopped, which the engine and gun tests rely on.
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
  // The order matters: the set must have the new input before it updates, and the manager runs
  // last so that stops requested by the set in this frame have taken effect when the test looks.
  void Frame() {
    m_set.SetInput(m_in);
    m_set.Update();
    m_pSound->Update();
  }
  void StartSet() {
    m_set.SetInput(m_in);
    m_set.Start();
  }
  // Reads a control value from the simulated player behind the handle. The handle must have a
  // voice, since it is dereferenced unchecked. A control that was not set gives -1, which differs
  // from a control set to 0.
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
  // A reference into the object m_pSet owns, so m_pSet has to be declared above it. It dangles
  // once TearDown has reset m_pSet.
  COrv7PlayerSoundPlane& m_set = *m_pSet;
};

}  // namespace

TEST_F(PlayerSoundTest, StartPlaysTheEngineLoop) {
  StartSet();
  EXPECT_TRUE(m_set.IsStarted());
  ASSERT_TRUE(m_set.GetEngineVoice().IsPlaying());
  EXPECT_EQ(m_set.GetEngineVoice().GetVoice()->m_nCue, kJet);
  // Control 4 of the engine loop shows the throttle, 0.5 from SetUp.
  EXPECT_FLOAT_EQ(Aisac(m_set.GetEngineVoice(), 4), 0.5f);
  m_set.StopAll();
  EXPECT_FALSE(m_set.IsStarted());
  // StopAll clears the started state at once, but the voice is looked at after the manager's
  // update, where the stop takes effect.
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
  // The intensity runs from 0 at throttle 0.9 to 1 at 1.0, so 0.95 gives 0.05 / 0.1 = 0.5. At 0.9
  // itself the voice already plays, with intensity 0. The rows share one set: 0.5 must come last,
  // since it shows that a playing voice is stopped again.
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
  // An invalid handle says more than a silent one: full throttle did not even bind a voice.
  EXPECT_FALSE(m_set.GetAfterburnerVoice().IsValid());
}

TEST_F(PlayerSoundTest, NozzleCueByThePreviousThrottle) {
  struct Case {
    float fThrottle, fFrom, fTo;
    int32_t nCue;  // -1: none
  };
  // A nozzle opening from 0.2 to 0.3 plays the fast cue at full throttle and the slow one at 0.5.
  // Closing plays nothing, nor does a rise that ends at 0.95.
  for (const Case& c : {Case{1.0f, 0.2f, 0.3f, kNozzleFast}, Case{0.5f, 0.2f, 0.3f, kNozzleSlow},
                        Case{1.0f, 0.3f, 0.2f, -1}, Case{0.5f, 0.2f, 0.95f, -1}}) {
    COrv7PlayerSoundPlane set;
    SPlayerSoundInput in = m_in;
    in.fThrottle = c.fThrottle;
    in.fNozzle = c.fFrom;
    set.SetInput(in);
    set.Start();  // the first rise from 0 plays its cue: let it end
    // Eight updates outlast the 50 ms cue. Were it still playing, the voice checked below could be
    // this one and not the one under test.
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
  // View 2 rests at 0.6. On the way to view 0 the value does not fall but rises: half a second at
  // 0.3 a second gives 0.6 + 0.15 = 0.75, and near 0.9 it snaps to 0.
  EXPECT_FLOAT_EQ(m_set.GetViewBlend(), 0.6f);
  m_in.nViewIndex = 0;
  Frame();  // the change is seen
  EXPECT_TRUE(m_set.IsBlending());
  for (int i = 0; i < 30; ++i) Frame();
  // The tolerance of 0.01 covers two frames of movement at 0.005 each, so it does not matter
  // whether the frame that sees the change already moves the value.
  EXPECT_NEAR(m_set.GetViewBlend(), 0.75f, 0.01f);
  for (int i = 0; i < 31; ++i) Frame();
  EXPECT_FALSE(m_set.IsBlending());
  EXPECT_FLOAT_EQ(m_set.GetViewBlend(), 0.0f);
  // View 1 to 2 takes 0.3 s.
  m_in.nViewIndex = 1;
  // Seventy frames, more than a second, give the blend into view 1 time to end, so that the next
  // change starts from rest.
  for (int i = 0; i < 70; ++i) Frame();
  m_in.nViewIndex = 2;
  Frame();
  // Counted after the frame that sees the change, 17 frames are still blending and 19 are not,
  // which brackets 0.3 s, or 18 frames.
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
  // With the firing flag off the voice outlives 8 frames (0.133 s) but, as the end of the test
  // shows, not 10 (0.167 s). The limit lies between the two.
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_TRUE(m_set.GetGunVoice().IsPlaying());
  m_in.bGunFiring = true;  // still firing: it goes on
  // Twelve more frames would pass that limit by far, so it is the firing flag that holds the
  // voice.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_TRUE(m_set.GetGunVoice().IsPlaying());
  m_in.bGunFiring = false;
  // Another shot after the flag has dropped begins a new wait, so the ten frames below count from
  // here.
  m_set.PlayGun();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(m_set.GetGunVoice().IsPlaying());
}

namespace {
// Bank 3 with the numbered cues of the helicopter, door-gunner and gunship sets.
void LoadNumberedGunBank(COrv7Sound* pSound, std::vector<uint8_t>* pBank) {
  // Takes slot 3 over from the bank made in SetUp. ASSERT_EQ works in a function returning void,
  // so the bytes go out through pBank, and the caller keeps them.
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
  // 0.1736482 is the sine of 10 degrees. A forward y of minus that gives 1, level gives 0.5 and
  // plus that gives 0. The last row, y = -1, lies far beyond the range and must stay at 1.
  const struct {
    float fForwardY, fPitch;
  } cases[] = {{0.0f, 0.5f}, {-0.1736482f, 1.0f}, {0.1736482f, 0.0f}, {-1.0f, 1.0f}};
  heli.SetInput(m_in);
  heli.Start();
  ASSERT_TRUE(heli.GetRotorVoice(0).IsPlaying());
  ASSERT_TRUE(heli.GetRotorVoice(1).IsPlaying());
  for (const auto& c : cases) {
    // The z part makes the vector unit length: for y = 0.1736482 it is about 0.985, for y = -1 it
    // is 0.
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
  // One update is enough to change the drone when the view goes from 2 to 0: cue 6 gives way to
  // cue 5.
  EXPECT_EQ(gunship.GetDroneVoice().GetVoice()->m_nCue, 5);
  // The drone used cues 5 and 6 of bank 3, the same numbers counted for the gunner below, so it
  // has to be stopped first or the counts would include it.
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
  // Cue 5 is the tail: it must stay silent while the gun fires and start when the firing flag
  // drops, as cue 6 ends.
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 5), 0);
  m_in.bGunFiring = false;
  gunner.SetInput(m_in);
  gunner.Update();
  m_pSound->Update();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 6), 0);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, 5), 1);
  gunner.StopAll();
}

namespace {
// Numbered cues 0..149 in the bank slot (the environment slot without cue 91 when bNoRain).
void LoadNumberedBank(COrv7Sound* pSound, uint32_t uSlot, std::vector<uint8_t>* pBank, bool bNoRain = false) {
  std::vector<audiokit::CueDesc> cues;
  for (int32_t id = 0; id < 150; ++id)
    if (!(bNoRain && id == 91)) cues.push_back({id, "n" + std::to_string(id), -1, 0, 0, 0});
  *pBank = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(pSound->LoadBank(pBank->data(), static_cast<uint32_t>(pBank->size()), uSlot), 1);
}
// Gives -1 when the handle is invalid or has no voice left. Cue numbers here start at 0, so -1
// cannot be mistaken for a cue.
int32_t CueOf(const COrv7SoundHandle& h) { return h.IsValid() && h.GetVoice() ? h.GetVoice()->m_nCue : -1; }
}  // namespace

// The time-scale step over frames of the mission flag, the timer's scaling flag and scale.
TEST_F(PlayerSoundTest, TheTimeScaleStepPlaysSlowDownThenSpeedUpOnce) {
  std::vector<uint8_t> bank1;
  LoadNumberedBank(m_pSound, 1, &bank1);
  StartSet();
  struct Step {
    bool bMission, bScaled;
    float fScale;
    float fStored;
    int32_t nState;
    int32_t nSlowPlays, nSpeedPlays;  // cue 6 and cue 7 of bank 1 playing
  };
  // One set goes through the rows in order, so a row depends on those before it. Both cues have
  // length 0 and go on playing, so a count that stays at 1 means the cue was not started again; a
  // second start would make it 2.
  const Step steps[] = {
      {false, true, 0.3f, 1.0f, 0, 0, 0},  // without the mission's flag nothing
      {true, false, 1.0f, 1.0f, 0, 0, 0},
      {true, true, 0.3f, 0.3f, 1, 1, 0},   // scaling starts: slow-down
      {true, true, 0.3f, 0.3f, 1, 1, 0},
      {true, true, 0.5f, 0.5f, 1, 1, 1},   // the scale rises: speed-up
      {true, true, 0.8f, 0.8f, 1, 1, 1},   // once
      {true, false, 1.0f, 1.0f, 0, 1, 1},  // scaling ends
      {false, false, 1.0f, 1.0f, 0, 1, 1},
  };
  int i = 0;
  for (const Step& k : steps) {
    SCOPED_TRACE(i++);
    m_in.bMissionTimeScale = k.bMission;
    m_in.bTimeScaled = k.bScaled;
    m_in.fTimeScale = k.fScale;
    Frame();
    EXPECT_FLOAT_EQ(m_set.GetStoredScale(), k.fStored);
    EXPECT_EQ(m_set.GetTimeScaleState(), k.nState);
    EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 6), k.nSlowPlays);
    EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 7), k.nSpeedPlays);
    // Control 6 of the engine loop gets the stored scale, not the input: in the first row the
    // input is 0.3, but without the mission flag both stay at 1.
    EXPECT_FLOAT_EQ(Aisac(m_set.GetEngineVoice(), 6), k.fStored);
  }
  // A surface cue before the scaling holds the slow-down back; the reset lets it play again.
  COrv7PlayerSoundPlane other;
  std::vector<uint8_t> bank2;
  LoadNumberedBank(m_pSound, 2, &bank2);
  m_in.bMissionTimeScale = true;
  m_in.bTimeScaled = false;
  other.SetInput(m_in);
  other.Start();
  other.PlaySurfaceCue();
  m_in.bTimeScaled = true;
  m_in.fTimeScale = 0.4f;
  other.SetInput(m_in);
  other.Update();
  // The set's own handle is asked and not the bank's count, because the slow-down started by m_set
  // still plays in bank 1.
  EXPECT_FALSE(other.GetTimeScaleVoice(0).IsValid());
  other.ResetTimeScaleState();
  // An update with scaling off comes between, so that the next one sees scaling begin again.
  m_in.bTimeScaled = false;
  other.SetInput(m_in);
  other.Update();
  m_in.bTimeScaled = true;
  other.SetInput(m_in);
  other.Update();
  EXPECT_EQ(CueOf(other.GetTimeScaleVoice(0)), 6);
  other.StopAll();
}

TEST_F(PlayerSoundTest, SurfaceAndObjectCues) {
  std::vector<uint8_t> bank1, bank2;
  LoadNumberedBank(m_pSound, 1, &bank1);
  LoadNumberedBank(m_pSound, 2, &bank2);
  // Cue 79 needs both bit 0x20 and the mark; one without the other gives 67. The row with 0x21
  // shows that further bits do not matter.
  const struct {
    uint32_t uState;
    bool bMarked;
    int32_t nCue;
  } cases[] = {{0x20, true, 79}, {0x20, false, 67}, {0x00, true, 67}, {0x21, true, 79}};
  for (const auto& c : cases) {
    COrv7PlayerSoundPlane set;
    m_in.uStateFlags = c.uState;
    m_in.bSurfaceMarked = c.bMarked;
    m_in.position = {10, 20, 30, 1};
    set.SetInput(m_in);
    set.PlaySurfaceCue();
    EXPECT_EQ(CueOf(set.GetSurfaceVoice()), c.nCue) << c.uState << " " << c.bMarked;
    set.StopAll();
    m_pSound->Update();
  }
  COrv7PlayerSoundHeli heli;
  heli.SetInput(m_in);
  heli.PlaySurfaceCue();
  // m_in still holds the last row, state 0x21 and marked, for which the plane plays 79. The
  // helicopter plays 68.
  EXPECT_EQ(CueOf(heli.GetSurfaceVoice()), 68);
  heli.StopAll();

  // Bit 0 of the state decides: 3 plays and 2 does not. Both object voices start together, with
  // cues 45 and 47.
  const struct {
    uint32_t uState;
    bool bPlays;
  } objects[] = {{1, true}, {3, true}, {0, false}, {2, false}};
  for (const auto& o : objects) {
    COrv7PlayerSoundPlane set;
    set.SetInput(m_in);
    set.PlayObjectCues({o.uState, {1, 2, 3, 1}});
    EXPECT_EQ(CueOf(set.GetObjectVoice(0)), o.bPlays ? 45 : -1) << o.uState;
    EXPECT_EQ(CueOf(set.GetObjectVoice(1)), o.bPlays ? 47 : -1) << o.uState;
    set.StopAll();
    m_pSound->Update();
  }
  // The sets without these cues take the calls and play nothing.
  COrv7PlayerSoundGunship gunship;
  gunship.PlaySurfaceCue();
  gunship.PlayObjectCues({1, {0, 0, 0, 1}});
  EXPECT_EQ(gunship.GetTimeScaleState(), 0);
  // This count can be 0 because the sets in the loop above were stopped and the manager updated
  // after each.
  EXPECT_EQ(m_pSound->GetCuePlayingCount(1, 45), 0);
}

// The weather cue of bank 10 by the map's weather values and the camera against the clouds.
TEST_F(PlayerSoundTest, TheWeatherCueFollowsTheMapAndTheClouds) {
  std::vector<uint8_t> bank10;
  // The first value picks cue 9, the second or third cue 91. With all three at 0 the bank decides:
  // 91 if it has that cue, else nothing. A camera at 900 is above the clouds at 500 and silences
  // them. Without the environment block, values of 1 count for nothing.
  const struct {
    const char* pszWhat;
    bool bHasWeather;
    float w0, w1, w2;
    float fCamera;
    bool bNoRain;  // bank 10 without cue 91
    int32_t nCue;
  } cases[] = {
      {"first value, below", true, 1, 0, 0, 100, true, 9},
      {"first value, above", true, 1, 0, 0, 900, true, -1},
      {"second value, below", true, 0, 1, 0, 100, false, 91},
      {"third value, below", true, 0, 0, 1, 100, false, 91},
      {"second value, above", true, 0, 1, 0, 900, false, -1},
      {"no values, the bank's rain cue, below", true, 0, 0, 0, 100, false, 91},
      {"no values, no rain cue", true, 0, 0, 0, 100, true, -1},
      {"no environment block", false, 1, 1, 1, 100, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    // Loaded again for each row, before Start, since the rows differ in whether the bank has cue
    // 91.
    LoadNumberedBank(m_pSound, 10, &bank10, c.bNoRain);
    COrv7PlayerSoundPlane set;
    m_in.bHasWeather = c.bHasWeather;
    m_in.afWeather[0] = c.w0, m_in.afWeather[1] = c.w1, m_in.afWeather[2] = c.w2;
    m_in.fCloudHeight = 500.0f;
    m_in.fCameraHeight = c.fCamera;
    set.SetInput(m_in);
    set.Start();
    EXPECT_EQ(CueOf(set.GetEnvironmentVoice()), c.nCue);
    set.StopAll();
    m_pSound->Update();
  }
  // Rising above the clouds stops it.
  LoadNumberedBank(m_pSound, 10, &bank10, true);
  COrv7PlayerSoundHeli heli;
  m_in.bHasWeather = true;
  // The other two values are still 1 from the last row. Cue 9 is expected all the same.
  m_in.afWeather[0] = 1.0f;
  m_in.fCameraHeight = 100.0f;
  heli.SetInput(m_in);
  heli.Start();
  EXPECT_EQ(CueOf(heli.GetEnvironmentVoice()), 9);
  m_in.fCameraHeight = 900.0f;
  heli.SetInput(m_in);
  heli.Update();
  m_pSound->Update();
  EXPECT_FALSE(heli.GetEnvironmentVoice().IsPlaying());
  heli.StopAll();
}

TEST_F(PlayerSoundTest, TheBayStopsOnRequestAndTheStreamsStopAtOnce) {
  std::vector<uint8_t> bank2;
  LoadNumberedBank(m_pSound, 2, &bank2);
  COrv7PlayerSoundBomber bomber;
  m_in.bHasBay = true;
  m_in.nBayState = 1;
  bomber.SetInput(m_in);
  bomber.Start();
  ASSERT_EQ(CueOf(bomber.GetBayVoice()), 123);
  bomber.StopBay();
  m_pSound->Update();
  EXPECT_FALSE(bomber.GetBayVoice().IsPlaying());
  bomber.Update();  // the bay stays open: no new cue until the state is reset
  EXPECT_FALSE(bomber.GetBayVoice().IsPlaying());
  // Despite its name this also clears the remembered bay state, so the next update takes the open
  // bay as new and plays cue 123 again.
  bomber.ResetTimeScaleState();
  bomber.Update();
  EXPECT_EQ(CueOf(bomber.GetBayVoice()), 123);

  bomber.PlayGun();
  bomber.PlaySecondGun();
  ASSERT_TRUE(bomber.GetGunVoice().IsValid());
  ASSERT_TRUE(bomber.GetSecondGunVoice().IsValid());
  bomber.StopStreamsNow();
  // The handles are checked before the manager updates: this stop drops them at once, unlike
  // StopBay above, whose effect is read after an update.
  EXPECT_FALSE(bomber.GetGunVoice().IsValid());
  EXPECT_FALSE(bomber.GetSecondGunVoice().IsValid());
  m_pSound->Update();
  EXPECT_EQ(m_pSound->GetCuePlayingCount(3, kVulcan), 0);
  EXPECT_EQ(m_pSound->GetCuePlayingCount(2, 56), 0);
  bomber.StopAll();
}
