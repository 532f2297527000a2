/*
 * Exercises the director's scripted side: game over, look, impact and focus sequences, flag
 * triggers, view choice and the post effects of the gunship sights. A fake world answers the
 * director's questions from plain fields and collects what the director tells it, such as
 * vibrations and recorded flag changes. Tests set those fields, call one director method and read
 * the result from the raised events, the event context, a modifier or the effect object. The
 * sensor record parsers and the focus pass lookup are also called directly, since the director's
 * effects and sequences depend on the data they deliver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "effector/EffectGeneratorSettings.h"
#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraSensorRecord.h"
#include "game/object/core/ObjBase.h"
#include "render/ViewEffectObject.h"

namespace {

using ORV::COrv7CameraGameDirector;

// Most answers are constants. The ones that tests vary come from the public fields below, which
// may be changed between two director calls.
class SequenceWorld : public ORV::CameraDirectorWorld {
public:
  ORV::COrv7ObjBase* GetPlayer() override { return &player; }
  int32_t GetAircraftCategory() override { return 0; }
  bool IsPilotMission() override { return bPilot; }
  int32_t GetGameModeType() override { return 0; }
  bool AcceptsTrialStart(int32_t, bool) override { return true; }
  bool IsReplayPlayback() override { return bPlayback; }
  bool IsOnline() override { return false; }
  int32_t GetSelectedWeaponSlot() override { return 0; }
  int32_t GetSelectedWeaponKind() override { return nWeaponKind; }
  // Indexing the map creates a missing key with value 0, so a setting nobody wrote reads as 0.
  int32_t GetSetting(int32_t nKey) override { return settings[nKey]; }
  void SetSetting(int32_t nKey, int32_t nValue) override { settings[nKey] = nValue; }
  void TellViewMode(int32_t) override {}
  int32_t CrtRand() override { return nRand; }
  int32_t GetDfmBits() override { return -1; }
  bool IsInAsm() override { return false; }
  bool GetAsmEntryFlag() override { return false; }
  int32_t GetMissionNumber() override { return 0; }
  int32_t GetGameRule() override { return 0; }
  bool SkipsStartCamera() override { return false; }
  int32_t GetDdStartView() override { return 0; }
  int32_t GetPlayerTypeCode() override { return 0; }
  int32_t GetPlayerObjectKind() override { return 3; }
  float GetContainmentDistance(int32_t) override { return 1.0f; }
  // A pass without an entry has type -1, which matches no real type such as 24.
  int32_t GetPassType(int32_t nPass) override { return passTypes.count(nPass) ? passTypes[nPass] : -1; }
  bool IsSphereVisible(const CameraView&, const zylib::Vector4&, float) override { return true; }
  uint32_t GetPlayerModeWord() override { return uMode; }
  int32_t GetGunnerPlayType() override { return nPlayType; }
  ViewEffectObject* GetViewEffect() override { return &effect; }
  EffectGeneratorSettings* GetEffectSettings() override { return &effectSettings; }
  // The returned pointer leads into the vector held by the map, so it is good only until that
  // record is replaced. For an unknown record both outputs stay as they were.
  bool GetAreaPostEffectRecord(int32_t nRecord, const void** ppData, size_t* pSize) override {
    auto it = records.find(nRecord);
    if (it == records.end()) return false;
    *ppData = it->second.data();
    *pSize = it->second.size();
    return true;
  }
  void PlayVibration(int32_t n) override { vibrations.push_back(n); }
  void RecordFlagChange(uint32_t, int32_t, int32_t, int32_t) override { ++nRecordedChanges; }

  ORV::COrv7ObjBase player;
  bool bPilot = true, bPlayback = false;
  int32_t nWeaponKind = 0, nRand = 0, nPlayType = 0, nRecordedChanges = 0;
  uint32_t uMode = 0;
  std::map<int32_t, int32_t> settings;
  std::map<int32_t, int32_t> passTypes;
  std::map<int32_t, std::vector<uint8_t>> records;
  std::vector<int32_t> vibrations;
  ViewEffectObject effect;
  EffectGeneratorSettings effectSettings;
};

class SequenceTest : public ::testing::Test {
protected:
  // The event count is cleared after Initialize, so Raised shows just what the test itself caused.
  void SetUp() override {
    d.SetWorld(&world);
    d.Initialize(1);
    d.m_nRaisedEvents = 0;
  }
  std::vector<int32_t> Raised() const { return {d.m_anRaisedEvents, d.m_anRaisedEvents + d.m_nRaisedEvents}; }

  // Declared before the director, so it is destroyed after it and the director's pointer to it
  // stays good throughout.
  SequenceWorld world;
  COrv7CameraGameDirector d;
};

// The same request is made twice. On camera 57 modifier 3 stays idle, while on camera 0 it fades
// in with pass 189, which shows that the camera number made the difference.
TEST_F(SequenceTest, GameOverOnCamera57BuildsButStartsNothing) {
  d.SwitchCamera(57, 0, true);
  ASSERT_EQ(d.GetCameraNumber(), 57);
  d.PlayGameOverCamera();
  EXPECT_EQ(d.GetModifier(3)->state, COrv7CameraModifier::kIdle);

  d.SwitchCamera(0, 0, true);
  d.PlayGameOverCamera();
  const COrv7CameraModifier* p = d.GetModifier(3);
  EXPECT_EQ(p->state, COrv7CameraModifier::kFadingIn);
  EXPECT_EQ(p->passNumbers[0], 189);
  EXPECT_STREQ(p->passNames[1], "CAMERA_PASS_EVENT_SEQUENCE_COCKPIT_GAME_OVER");
  EXPECT_EQ(d.m_nDisplayState, 2);
}

// For a pilot the camera picks three different passes. For a gunner the object kind picks one pass
// that fills all three places, 163 or 190, with the camera at 0 in both rows.
TEST_F(SequenceTest, GameOverRequestByCameraAndGunnerKind) {
  const struct {
    bool bPilot;
    int32_t nCamera;
    int32_t nKind;
    int32_t anPasses[3];
  } cases[] = {
      {true, 9, 3, {192, 190, 191}},
      {true, 19, 3, {165, 172, 177}},
      {false, 0, ORV::kObjKindPlayerGunner, {163, 163, 163}},
      {false, 0, ORV::kObjKindGunshipGunner, {190, 190, 190}},
  };
  for (const auto& c : cases) {
    world.bPilot = c.bPilot;
    world.player.m_nKind = c.nKind;
    d.SwitchCamera(c.nCamera, 0, true);
    // The row before left the modifier running, so it is put back to idle and each row stands by
    // itself.
    d.GetModifier(3)->state = COrv7CameraModifier::kIdle;
    d.PlayGameOverCamera();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(d.GetModifier(3)->passNumbers[i], c.anPasses[i]) << c.nCamera;
  }
}

// A non-zero target id marks the slot as taken. The new request must neither start modifier 2 nor
// replace id 7.
TEST_F(SequenceTest, LookRequestWhileLookSlotBusyIsIgnored) {
  ORV::COrv7ObjBase held;
  d.m_eventContext.lookSlot.target.m_nId = 7;  // a held look target
  d.StartLookSequence(&held, 65, 1, true, false);
  EXPECT_EQ(d.GetModifier(2)->state, COrv7CameraModifier::kIdle);
  EXPECT_EQ(d.m_eventContext.lookSlot.target.m_nId, 7);
}

// 0 and 16 lie just outside the range on either side. Kind 14 then raises 28 and stores its pass
// as a label counted from 281, so pass 384 becomes 103.
TEST_F(SequenceTest, PlayImpactCameraKindsOutsideOneToFifteenDoNothing) {
  ORV::COrv7ObjBase aircraft;
  d.PlayImpactCamera(0, &aircraft);
  d.PlayImpactCamera(16, &aircraft);
  EXPECT_TRUE(Raised().empty());
  d.PlayImpactCamera(14, &aircraft);
  EXPECT_EQ(Raised(), std::vector<int32_t>{28});
  EXPECT_EQ(d.m_eventContext.passLabel, 384 - 281);
}

// Each call misses in another way: the right name with value 2 instead of 1, an unknown name, and
// a null name, which must be tolerated. No event, sequence word, done mark or recorded change may
// result.
TEST_F(SequenceTest, FlagChangeWithoutMatchingTriggerDoesNothing) {
  ASSERT_TRUE(d.RegisterCameraTrigger("flag_a", 1, 11, nullptr));
  d.RunCameraTriggers("flag_a", 0, 0, 2);
  d.RunCameraTriggers("flag_b", 0, 0, 1);
  d.RunCameraTriggers(nullptr, 0, 0, 1);
  EXPECT_TRUE(Raised().empty());
  EXPECT_EQ(d.m_eventContext.sequenceWord, 0);
  EXPECT_EQ(d.m_eventContext.triggers[0].done, 0);
  EXPECT_EQ(world.nRecordedChanges, 0);
}

// Each trigger raises its own event, but they share one sequence word and one label, so the later
// registration wins: the word ends as 20 and the label as 339 - 281 = 58. Changing the order of
// the list would change that outcome.
TEST_F(SequenceTest, TwoTriggersOnOneFlagAndValueRunInRegistrationOrder) {
  ASSERT_TRUE(d.RegisterCameraTrigger("flag_a", 3, 11, nullptr));  // 38
  ASSERT_TRUE(d.RegisterCameraTrigger("flag_a", 3, 20, nullptr));  // aircraft focus: 28
  d.RunCameraTriggers("flag_a", 4, 0, 3);
  EXPECT_EQ(Raised(), (std::vector<int32_t>{38, 28}));
  EXPECT_EQ(d.m_eventContext.sequenceWord, 20);
  EXPECT_EQ(d.m_eventContext.passLabel, 339 - 281);
  EXPECT_EQ(d.m_eventContext.triggers[0].done, 1);
  EXPECT_EQ(d.m_eventContext.triggers[1].done, 1);
  EXPECT_EQ(world.nRecordedChanges, 2);
}

// In playback the event is still raised, but RecordFlagChange is not called.
TEST_F(SequenceTest, ReplayPlaybackRunsTriggersWithoutRecording) {
  world.bPlayback = true;
  ASSERT_TRUE(d.RegisterCameraTrigger("flag_a", 3, 11, nullptr));
  d.RunCameraTriggers("flag_a", 4, 0, 3);
  EXPECT_EQ(Raised(), std::vector<int32_t>{38});
  EXPECT_EQ(world.nRecordedChanges, 0);
}

// Action 9 sets the byte and action 11 leaves it alone. Only the third trigger, with action 4 in
// the first round and 8 in the second, brings it back to 0.
TEST_F(SequenceTest, GunViewByteHeldUntilAction4Or8) {
  for (int32_t nClear : {4, 8}) {
    // Empties the trigger list as well. Without this the second round would still hold the first
    // round's triggers, including the one with action 4, and could not show that 8 clears the
    // byte.
    d.m_eventContext.Reset();
    d.m_nRaisedEvents = 0;
    ASSERT_TRUE(d.RegisterCameraTrigger("gun", 4, 9, nullptr));
    ASSERT_TRUE(d.RegisterCameraTrigger("other", 1, 11, nullptr));
    ASSERT_TRUE(d.RegisterCameraTrigger("clear", 1, nClear, nullptr));
    d.RunCameraTriggers("gun", 0, 0, 4);
    EXPECT_EQ(Raised(), std::vector<int32_t>{38});
    EXPECT_EQ(d.m_eventContext.gunViewByte, 1);
    d.RunCameraTriggers("other", 1, 0, 1);
    EXPECT_EQ(d.m_eventContext.gunViewByte, 1);
    d.RunCameraTriggers("clear", 2, 0, 1);
    EXPECT_EQ(d.m_eventContext.gunViewByte, 0) << nClear;
  }
}

// Word 8 takes precedence over action 9, whereas 5 is overwritten. The second call uses the same
// name and value, so the trigger can still act after the first one.
TEST_F(SequenceTest, Action9DoesNotReplaceSequenceWord8) {
  ASSERT_TRUE(d.RegisterCameraTrigger("gun", 4, 9, nullptr));
  d.m_eventContext.sequenceWord = 8;
  d.RunCameraTriggers("gun", 0, 0, 4);
  EXPECT_EQ(d.m_eventContext.sequenceWord, 8);
  d.m_eventContext.sequenceWord = 5;
  d.RunCameraTriggers("gun", 0, 0, 4);
  EXPECT_EQ(d.m_eventContext.sequenceWord, 9);
}

// 1 and 21 are the nearest actions outside the range. The three refused calls take no slot, since
// all 256 registrations after them succeed. The same name may be registered many times, and the
// call after the last free slot is refused without changing the count.
TEST_F(SequenceTest, TriggerListIsCappedAndActionsOutsideTwoToTwentyRefused) {
  EXPECT_FALSE(d.RegisterCameraTrigger("a", 1, 1, nullptr));
  EXPECT_FALSE(d.RegisterCameraTrigger("a", 1, 21, nullptr));
  EXPECT_FALSE(d.RegisterCameraTrigger(nullptr, 1, 5, nullptr));
  for (int32_t i = 0; i < ORV::CameraEventContext::kTriggerCapacity; ++i)
    ASSERT_TRUE(d.RegisterCameraTrigger("a", i, 10, nullptr)) << i;
  EXPECT_FALSE(d.RegisterCameraTrigger("a", 1, 10, nullptr));
  EXPECT_EQ(d.m_eventContext.triggerCount, 256);
}

// The type of the first focus pass decides the event. While pass 438 has no type the sequence
// raises 33, and once it has type 24 it raises 32. Both runs play vibration 14. In playback a
// further run adds no event, so the count stays at 2.
TEST_F(SequenceTest, FocusSequenceRaises32ForPassType24AndPlaysVibration) {
  d.m_eventContext.sequenceWord = 8;  // idle focus state: passes 438, 439
  d.StartFocusSequence();
  world.passTypes[438] = 24;
  d.StartFocusSequence();
  EXPECT_EQ(Raised(), (std::vector<int32_t>{33, 32}));
  EXPECT_EQ(world.vibrations, (std::vector<int32_t>{14, 14}));
  world.bPlayback = true;
  d.StartFocusSequence();
  EXPECT_EQ(d.m_nRaisedEvents, 2);
}

// Without bit 0x100 in the mode word the kind is 0. With it, camera 21 gives 2, and camera 25 goes
// by the weapon: 1 gives 3, 2 gives 4, and 3 falls back to 1. Camera 0 gives 1 even with weapon
// kind 1, so the weapon counts only on the right camera.
TEST_F(SequenceTest, WeaponViewKind) {
  EXPECT_EQ(d.GetWeaponViewKind(), 0);
  world.uMode = 0x100;
  const struct {
    int32_t nCamera;
    int32_t nWeaponKind;
    int32_t nExpected;
  } cases[] = {{21, 0, 2}, {25, 1, 3}, {25, 2, 4}, {25, 3, 1}, {0, 1, 1}};
  for (const auto& c : cases) {
    d.SwitchCamera(c.nCamera, 0, true);
    world.nWeaponKind = c.nWeaponKind;
    EXPECT_EQ(d.GetWeaponViewKind(), c.nExpected) << c.nCamera;
  }
}

// Argument 1 leads to camera 0 and 2 to camera 1. Once a view choice of 1 is set, the call leaves
// camera 3 in place.
TEST_F(SequenceTest, SelectViewByMission) {
  d.SwitchCamera(3, 0, true);
  d.SelectViewByMission(1);
  EXPECT_EQ(d.GetCameraNumber(), 0);
  d.SelectViewByMission(2);
  EXPECT_EQ(d.GetCameraNumber(), 1);
  d.SwitchCamera(3, 0, true);
  d.SetViewChoice(1);
  d.SelectViewByMission(1);
  EXPECT_EQ(d.GetCameraNumber(), 3);
}

// Builds a blur record in memory: five floats, then three curves, each a key count followed by
// that many pairs of floats. With 2 keys this makes 20 + 3 * (4 + 2 * 8) = 80 bytes.
std::vector<uint8_t> BlurRecord(float fSigma, float fGain, uint32_t uKeys) {
  std::vector<uint8_t> out;
  // Appends the four raw bytes of a float or a uint32_t in the machine's own byte order, so p must
  // point at a value of that size.
  auto put = [&](const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + 4);
  };
  const float head[5] = {200.0f, 500.0f, fSigma, fGain, 0.3f};
  for (float f : head) put(&f);
  for (int32_t c = 0; c < 3; ++c) {
    put(&uKeys);
    for (uint32_t k = 0; k < uKeys; ++k) {
      // The second number of each key is the curve's index, so a reader can tell from a key which
      // curve was picked.
      const float key[2] = {float(k), float(c)};
      put(&key[0]);
      put(&key[1]);
    }
  }
  return out;
}

// A sigma of zero would divide by zero, so the kernel becomes the gain in tap 0 and nothing
// elsewhere. NAN is listed because a plain test for zero or less is false for it. With sigma 1 and
// gain 1 the taps follow the normal curve: about 0.3989 at tap 0 and 0.0540 at tap 2.
TEST(SensorRecordTest, KernelWithSigmaZeroOrLessIsTapZeroAlone) {
  for (float fSigma : {0.0f, -1.0f, NAN}) {
    float taps[8];
    BuildSensorKernel(fSigma, 2.0f, taps);
    EXPECT_EQ(taps[0], 2.0f);
    for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(taps[i], 0.0f);
  }
  float taps[8];
  BuildSensorKernel(1.0f, 1.0f, taps);
  EXPECT_NEAR(taps[0], 1.0 / std::sqrt(2.0 * M_PI), 1e-6);
  EXPECT_NEAR(taps[2], std::exp(-2.0) / std::sqrt(2.0 * M_PI), 1e-6);
}

// A mode record needs its full four bytes. A blur record is refused when it is one byte short,
// when a curve has 17 keys even though all their bytes are present, and when a number is infinite.
TEST(SensorRecordTest, RecordsAreReadWithTheirSizes) {
  uint32_t uMode = 0;
  const uint8_t mode[4] = {5, 0, 0, 0};
  EXPECT_FALSE(ParseSensorModeRecord(mode, 3, &uMode));
  EXPECT_TRUE(ParseSensorModeRecord(mode, 4, &uMode));
  EXPECT_EQ(uMode, 5u);

  SensorBlurRecord r;
  std::vector<uint8_t> ok = BlurRecord(1.0f, 1.0f, 2);
  EXPECT_TRUE(ParseSensorBlurRecord(ok.data(), ok.size(), &r));
  EXPECT_EQ(r.curves[2].keyCount, 2u);
  EXPECT_FALSE(ParseSensorBlurRecord(ok.data(), ok.size() - 1, &r));
  std::vector<uint8_t> many = BlurRecord(1.0f, 1.0f, 17);
  EXPECT_FALSE(ParseSensorBlurRecord(many.data(), many.size(), &r));
  std::vector<uint8_t> inf = BlurRecord(INFINITY, 1.0f, 0);
  EXPECT_FALSE(ParseSensorBlurRecord(inf.data(), inf.size(), &r));
}

// Follows the effect block through entering a sight, changing to a second sight and leaving. The
// block is saved on entry to the first sight, and the fill bytes 0xA1, 0xB2 and 0xC3 tell which
// state is in it at each stage.
TEST_F(SequenceTest, LeavingGunshipSightFor71RestoresSavedBlockExactlyOnce) {
  world.nPlayType = 5;
  world.nRand = 4;  // curve 1
  world.records[32] = BlurRecord(0.0f, 1.5f, 3);
  world.records[31] = {9, 0, 0, 0};
  // The look from before any sight, with 11 as its first word. This is what must come back at the
  // end.
  std::memset(world.effect.parameterBlock, 0xA1, sizeof(world.effect.parameterBlock));
  world.effect.words[0] = 11;
  d.SwitchCamera(32, 0, true);
  d.UpdatePostEffects();
  EXPECT_EQ(world.effect.fadeTimerCount, 1);
  EXPECT_EQ(world.effect.lastFadeTimer.colour, 0xFFFFFF00u);

  d.SwitchCamera(72, 0, true);
  d.UpdatePostEffects();
  EXPECT_NE(world.effect.flags & ViewEffectObject::kSensorFlag, 0u);
  EXPECT_EQ(world.effect.modeWord, 9u);
  EXPECT_FLOAT_EQ(world.effect.blurNear, 2.0f);
  // The record's sigma is 0, so the kernel is its gain of 1.5 in tap 0 alone.
  EXPECT_FLOAT_EQ(world.effect.kernel[0], 1.5f);
  EXPECT_EQ(world.effect.lastNoiseTimer.keyCount, 3);
  // The second number of a key is its curve's index, so 1 confirms that curve 1 was chosen.
  EXPECT_FLOAT_EQ(world.effect.lastNoiseTimer.keys[0][1], 1.0f);
  EXPECT_FLOAT_EQ(world.effectSettings.sizeFactor, 0.1f);
  EXPECT_FLOAT_EQ(world.effectSettings.distanceValue, 10.0f);
  d.UpdatePostEffects();  // same camera: nothing
  EXPECT_EQ(world.effect.noiseTimerCount, 1);

  // A second sight does not save the sensor block over the saved one.
  std::memset(world.effect.parameterBlock, 0xB2, sizeof(world.effect.parameterBlock));
  // Together with the 0xB2 fill this marks the block as altered during the sight. Had camera 73
  // saved again, 22 and 0xB2 would come back below in place of 11 and 0xA1.
  world.effect.words[0] = 22;
  d.SwitchCamera(73, 0, true);
  d.UpdatePostEffects();

  d.SwitchCamera(71, 0, true);
  d.UpdatePostEffects();
  EXPECT_EQ(world.effect.flags & ViewEffectObject::kSensorFlag, 0u);
  EXPECT_EQ(world.effect.parameterBlock[75], 0xA1);
  EXPECT_EQ(world.effect.words[0], 11u);
  EXPECT_FLOAT_EQ(world.effectSettings.sizeFactor, 1.0f);
  EXPECT_FLOAT_EQ(world.effectSettings.distanceValue, 0.1f);
  EXPECT_EQ(d.m_bPostEffectOverride, 0);

  // The saved block has been used up by now. A further restore and another camera must leave the
  // 0xC3 bytes alone.
  std::memset(world.effect.parameterBlock, 0xC3, sizeof(world.effect.parameterBlock));
  d.RestorePostEffects();
  d.SwitchCamera(32, 0, true);
  d.UpdatePostEffects();
  EXPECT_EQ(world.effect.parameterBlock[0], 0xC3);
}

// Camera 72 switches the sensor on in play type 5. Here the type keeps its default of 0, so
// neither a flag nor the override may be set.
TEST_F(SequenceTest, PostEffectsOnlyInPlayType5) {
  d.SwitchCamera(72, 0, true);
  d.UpdatePostEffects();
  EXPECT_EQ(world.effect.flags, 0u);
  EXPECT_EQ(d.m_bPostEffectOverride, 0);
}

// In state 2 the label picks the passes, and in state 0 the sequence word does, with label 3
// ignored. The effective view matters too: label 6 gives 239 and 240 in view 0 but 206 and 207 in
// view 1. Labels -1, 29 and 121 have no pass, and some labels have just a first one.
TEST_F(SequenceTest, FocusPassTable) {
  const struct {
    int32_t nState;
    int32_t nLabel;
    int32_t nSequenceWord;
    int32_t nEffectiveView;
    int32_t nFirst, nSecond;
  } cases[] = {
      {2, 0, 0, 0, 66, -1},     {2, 6, 0, 0, 239, 240},   {2, 6, 0, 1, 206, 207}, {2, 24, 0, 0, 430, 431},
      {2, 28, 0, 0, 277, 278},  {2, 29, 0, 0, -1, -1},    {2, 100, 0, 0, 440, -1}, {2, 120, 0, 0, 463, -1},
      {2, 121, 0, 0, -1, -1},   {2, -1, 0, 0, -1, -1},    {0, 3, 5, 0, 432, 433}, {0, 3, 8, 0, 438, 439},
      {0, 3, 9, 0, -1, -1},
  };
  for (const auto& c : cases) {
    d.m_focus.state = c.nState;
    d.m_focus.passLabel = c.nLabel;
    d.m_eventContext.sequenceWord = c.nSequenceWord;
    d.m_nEffectiveView = c.nEffectiveView;
    // Starting from 0 shows that the lookup itself writes -1 where there is no pass.
    int32_t nFirst = 0, nSecond = 0;
    GetFocusPasses(d, &nFirst, &nSecond);
    EXPECT_EQ(nFirst, c.nFirst) << c.nLabel;
    EXPECT_EQ(nSecond, c.nSecond) << c.nLabel;
  }
  // Label 24 leads to pass 430. The answer turns true only when the world reports type 24 for that
  // pass, so the label having the same number plays no part.
  d.m_focus.state = 2;
  d.m_focus.passLabel = 24;
  EXPECT_FALSE(IsFocusPassKind24(d));
  world.passTypes[430] = 24;
  EXPECT_TRUE(IsFocusPassKind24(d));
}

}  // namespace
