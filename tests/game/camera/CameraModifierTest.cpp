/*
 * Runs camera modifiers against a small pass database and checks how they move a view, how one
 * suppresses another, and how their starts and stops pass through the replay store. A test starts
 * a modifier with Play, then steps it with Apply or ApplyCameraModifiers, one call per simulated
 * frame, and reads its state, its weights and the shared m_view, which is not reset between
 * frames. The pass database, play mode and replay store are process-wide, so the fixture prepares
 * them before each test. Playback is tested by handing hand-built records to
 * DispatchCameraModifierRecord.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CameraPassTestData.h"
#include "core/math/Rotation.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayStore.h"

namespace {

// Special pass slots 0, 1 and 2 answer pass numbers 406, 407 and 415.
constexpr int32_t kMoving = 406;  // keys at (i, 2i, 3i) every 0.5 s
constexpr int32_t kStill = 407;   // the same keys all at (4, 5, 6)
constexpr int32_t kLong = 415;    // 40 moving keys

class ModifierTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pBase = ORV::COrv7CameraPassDataBase::Create();
    passdata::Options o;
    m_moving = passdata::MakeRecord(4, o);
    m_still = passdata::MakeRecord(4, o);
    for (int32_t i = 0; i < 4; ++i) {
      // Keys begin at byte 40 and are 32 bytes apart, with x, y and z first, so key 2 has its x at
      // 40 + 64 = 104. Giving every key one position leaves no displacement from the first key.
      passdata::PutF(m_still, 40 + 32 * i, 4.0f);
      passdata::PutF(m_still, 44 + 32 * i, 5.0f);
      passdata::PutF(m_still, 48 + 32 * i, 6.0f);
    }
    m_long = passdata::MakeRecord(40, o);
    // The base refers to these bytes afterwards, so the vectors are members and outlive it:
    // TearDown destroys the base before the fixture's members go.
    m_pBase->SetSpecialPass(0, m_moving.data(), m_moving.size());
    m_pBase->SetSpecialPass(1, m_still.data(), m_still.size());
    m_pBase->SetSpecialPass(2, m_long.data(), m_long.size());
    // Modifiers record only outside playback, and the event list is shared by all tests, so both
    // must start from a known state for the nCount checks to hold.
    COrv7PlayMode::SetReplay(false);
    COrv7ReplayStore::GetCameraEvents() = COrv7ReplayStore::CameraEvents();
    // With an identity rotation and a zero position, the displacement of a pass can be read
    // directly from the view's position.
    m_view.m_locator.m_mtxRotation.SetIdentity();
    m_view.m_locator.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  void TearDown() override {
    ORV::COrv7CameraPassDataBase::Destroy();
    COrv7PlayMode::SetReplay(false);
  }
  // The three numbers are the passes for view kinds 0, 1 and 2, and -1 means that the kind has no
  // pass.
  static CameraShakeRequest Request(int32_t n0, int32_t n1, int32_t n2, bool bWeak = false) {
    CameraShakeRequest r;
    r.Set(nullptr, n0, "a", n1, "b", n2, "c", bWeak, false);
    return r;
  }

  ORV::COrv7CameraPassDataBase* m_pBase = nullptr;
  std::vector<uint8_t> m_moving, m_still, m_long;
  ORV::COrv7CameraGameDirector m_director;
  CameraView m_view;
};

// A kind that has its start recorded with its own values.
class RecordingModifier : public COrv7CameraModifier {
public:
  explicit RecordingModifier(ORV::COrv7CameraGameDirector* p) : COrv7CameraModifier(5, "rec", 0, 0, p) {}
  // Returning true makes Play store a record. The values all differ, so the byte comparison would
  // show two fields that changed places.
  bool SaveState(const CameraShakeRequest&, CameraModifierRecord* e) override {
    e->valueA = 7;
    e->valueB = 8;
    e->valueC = 9;
    e->position[0] = 1.0f;
    e->position[1] = 2.0f;
    e->position[2] = 3.0f;
    return true;
  }
  // Counts the call and keeps the record but starts no pass, so a test that needs a running
  // modifier must also call Play.
  void LoadState(const CameraModifierRecord& e) override {
    ++nLoads;
    last = e;
  }
  int32_t nLoads = 0;
  CameraModifierRecord last{};
};

TEST_F(ModifierTest, ConstructionAndRequestDefaults) {
  CameraShakeRequest r;
  EXPECT_EQ(r.object, nullptr);
  EXPECT_EQ(r.passNumbers[0], -1);
  EXPECT_EQ(r.passNumbers[2], -1);
  EXPECT_EQ(r.weakElsewhere, 0);
  std::string sLong(100, 'x');
  // A name of 100 characters is cut to 63, leaving room for the terminator, and a null name is
  // stored as an empty string.
  r.Set(nullptr, 1, sLong.c_str(), 2, nullptr, 3, "z", true, true);
  EXPECT_EQ(std::strlen(r.passNames[0]), 63u);
  EXPECT_STREQ(r.passNames[1], "");
  COrv7CameraModifier m(4, "mod", 1, 0, &m_director);
  EXPECT_EQ(m.state, 0);
  EXPECT_FLOAT_EQ(m.weight, 1.0f);
  // The label is "no data" until the first Play; after it, a number without a pass leaves an empty
  // label, as the next test checks.
  EXPECT_STREQ(m.passNames[1], "no data");
}

TEST_F(ModifierTest, ZeroFadeInGivesNothingFirstThenFullStrength) {
  COrv7CameraModifier m(4, "mod", 1, 0, &m_director);
  // A fade-in of 0 still spends one frame in kFadingIn: the first Apply adds nothing and moves on
  // to kFull, and the second adds the whole displacement.
  m.Play(Request(kMoving, -1, -1), 0.0f);
  EXPECT_EQ(m.state, COrv7CameraModifier::kFadingIn);
  EXPECT_NE(m.passes[0], nullptr);
  EXPECT_STREQ(m.passNames[1], "");
  m.passTime = 0.5f;  // a displaced first frame: (1, 2, 3) from the first key
  m.Apply(0.1f, false, &m_view);
  EXPECT_EQ(m.state, COrv7CameraModifier::kFull);
  EXPECT_FLOAT_EQ(m_view.m_locator.m_vPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(m_view.m_locator.m_vPosition.z, 0.0f);
  // Next frame at 0.6 s: the displacement (-1.2, -2.4, -3.6) in full.
  m.Apply(0.1f, false, &m_view);
  // At 0.6 s the pass is a fifth of the way from key 1 to key 2, so x is 1.2. The view moves by
  // the negated offset from key 0, while the field of view grows by 1.2 degrees, converted to
  // radians.
  EXPECT_NEAR(m_view.m_locator.m_vPosition.x, -1.2f, 1e-5f);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.y, -2.4f, 1e-5f);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.z, -3.6f, 1e-5f);
  EXPECT_NEAR(m_view.m_fFieldOfView, 1.2f * 0.017453292f, 1e-6f);
}

TEST_F(ModifierTest, PassEndingWhileFadingInFadesOutFromItsWeight) {
  COrv7CameraModifier m(4, "mod", 1, 0, &m_director);
  // The pass has its last key at 1.5 s, long before the 10 s fade-in is over, so the modifier must
  // start fading out from a partial weight.
  m.Play(Request(kMoving, -1, -1), 10.0f);
  float fReached = 0.0f;
  // The limit of 40 frames, or 4 s, keeps the loop from running forever if the state never
  // changes.
  for (int32_t i = 0; i < 40 && m.state == COrv7CameraModifier::kFadingIn; ++i) {
    // The weight is read before Apply, because the Apply that reaches the end of the pass also
    // changes the state and with it the meaning of the weight.
    fReached = m.GetFadeWeight();
    m.Apply(0.1f, false, &m_view);
  }
  ASSERT_EQ(m.state, COrv7CameraModifier::kFadingOut);
  EXPECT_GT(fReached, 0.0f);
  EXPECT_LT(fReached, 0.5f);
  EXPECT_FLOAT_EQ(m.fadeDuration, 0.2f);
  EXPECT_NEAR(m.fadeOutScale, fReached, 1e-6f);
  // Never above the weight it had reached, gone after 0.2 s.
  EXPECT_LE(m.GetFadeWeight(), fReached + 1e-6f);
  // Half of the 0.2 s fade leaves at most half the reached weight. The next 0.11 s brings the
  // total to 0.21 s, just past the end, so rounding cannot leave the modifier active.
  m.Apply(0.1f, false, &m_view);
  EXPECT_LE(m.GetFadeWeight(), fReached * 0.5f + 1e-6f);
  m.Apply(0.11f, false, &m_view);
  EXPECT_EQ(m.state, COrv7CameraModifier::kIdle);
}

TEST_F(ModifierTest, WeakElsewherePlaysAtFivePercentInCockpitViews) {
  // View kind 1 selects the second number of the request, which is why kMoving stands there.
  m_director.m_nClassifiedKind = 1;
  COrv7CameraModifier m(4, "mod", 1, 0, &m_director);
  m.Play(Request(-1, kMoving, -1, true), 0.0f);
  EXPECT_FLOAT_EQ(m.GetLaterViewScale(), 0.05f);
  m.passTime = 0.5f;
  m.Apply(0.1f, false, &m_view);
  m.Apply(0.1f, false, &m_view);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.x, -1.2f * 0.05f, 1e-6f);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.z, -3.6f * 0.05f, 1e-6f);
  // The scale follows the current view kind rather than the one at Play, so changing the kind
  // alone restores 1.
  m_director.m_nClassifiedKind = 0;
  EXPECT_FLOAT_EQ(m.GetLaterViewScale(), 1.0f);
}

TEST_F(ModifierTest, ViewKindWithoutPassFadesOutAtOnce) {
  m_director.m_nClassifiedKind = 2;
  COrv7CameraModifier m(4, "mod", 1, 0, &m_director);
  // Kind 2 selects the third number, which is -1. Even with a 0.5 s fade-in requested, a single
  // frame is enough to reach kIdle.
  m.Play(Request(kMoving, kMoving, -1), 0.5f);
  m.Apply(0.1f, false, &m_view);
  EXPECT_EQ(m.state, COrv7CameraModifier::kIdle);
}

TEST_F(ModifierTest, ExclusiveModifierSuppressesLaterOnesWithinATenth) {
  COrv7CameraModifier exclusive(4, "pause", 0, 0, &m_director);
  COrv7CameraModifier later(15, "basic", 1, 0, &m_director);
  later.loopMode = 1;
  // The long pass has keys up to 19.5 s, so it cannot run out during the test and be mistaken for
  // a suppressed one.
  later.Play(Request(kLong, -1, -1), 0.0f);
  later.passTime = 1.0f;  // past the first key: a displaced pose
  exclusive.loopMode = 1;
  // The exclusive modifier plays the still pass so that it adds no movement of its own, and a
  // change of position can come only from the later one.
  exclusive.Play(Request(kStill, -1, -1), 0.0f);
  COrv7CameraModifier* list[2] = {&exclusive, &later};
  // Suppression builds up with frame time: two frames of 0.05 s reach the full 0.1.
  for (int32_t i = 0; i < 2; ++i) ApplyCameraModifiers(list, 2, 0.05f, &m_view);
  EXPECT_FLOAT_EQ(later.suppression, 0.1f);
  // Fully suppressed: the later pass leaves the view where it is.
  const zylib::Vector4 before = m_view.m_locator.m_vPosition;
  ApplyCameraModifiers(list, 2, 0.05f, &m_view);
  EXPECT_FLOAT_EQ(m_view.m_locator.m_vPosition.x, before.x);
  EXPECT_FLOAT_EQ(m_view.m_locator.m_vPosition.z, before.z);
  exclusive.FadeOut(0.0f);
  ApplyCameraModifiers(list, 2, 0.05f, &m_view);  // the exclusive one stops this frame
  EXPECT_EQ(exclusive.state, COrv7CameraModifier::kIdle);
  // This is the second 0.05 s frame after the fade-out call, and by now suppression is back at 0.
  // The frame after it shows the later pass moving the view again.
  ApplyCameraModifiers(list, 2, 0.05f, &m_view);
  EXPECT_FLOAT_EQ(later.suppression, 0.0f);
  ApplyCameraModifiers(list, 2, 0.05f, &m_view);
  EXPECT_NE(m_view.m_locator.m_vPosition.x, before.x);
}

TEST_F(ModifierTest, StillPassLeavesThePosition) {
  m_view.m_locator.m_vPosition = {5.0f, -2.0f, 7.0f, 1.0f};
  // This quaternion is a turn of 45 degrees about y. With the view turned and moved, using the
  // absolute key position (4, 5, 6) instead of its zero offset from key 0 would show up.
  zylib::QuaternionToMatrix34(&m_view.m_locator.m_mtxRotation, {0.0f, 0.38268343f, 0.0f, 0.92387953f});
  COrv7CameraModifier m(4, "mod", 1, 0, &m_director);
  m.Play(Request(kStill, -1, -1), 0.0f);
  for (int32_t i = 0; i < 5; ++i) m.Apply(0.3f, false, &m_view);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.x, 5.0f, 1e-5f);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.y, -2.0f, 1e-5f);
  EXPECT_NEAR(m_view.m_locator.m_vPosition.z, 7.0f, 1e-5f);
}

TEST_F(ModifierTest, StartRecordMatchesTheGoldenBytes) {
  RecordingModifier m(&m_director);
  // Fade time 0.25 and the weak flag have to turn up in the bytes below; the kind values and the
  // position come from SaveState.
  m.Play(Request(kMoving, -1, -1, true), 0.25f);
  const COrv7ReplayStore::CameraEvents& e = COrv7ReplayStore::GetCameraEvents();
  ASSERT_EQ(e.nCount, 1);
  EXPECT_EQ(m.recorded, 1);
  const uint8_t golden[44] = {
      0xFF, 0xFF, 0xFF, 0x00,  // handle none
      1,    0,    0,    0,     // start
      5,    0,    0,    0,     // kind id
      7,    0,    0,    0,    8, 0, 0, 0, 9, 0, 0, 0,  // kind values
      1,    0,    0,    0,     // weak elsewhere
      0x00, 0x00, 0x80, 0x3E,  // 0.25
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // 1, 2, 3
  };
  EXPECT_EQ(std::memcmp(e.abLast, golden, 44), 0);
  // The stop is appended as a second event, and abLast then holds it in place of the start.
  m.FadeOut(0.5f);
  ASSERT_EQ(e.nCount, 2);
  CameraModifierRecord stop;
  std::memcpy(&stop, e.abLast, 44);
  EXPECT_EQ(stop.start, 0);
  EXPECT_EQ(stop.kindId, 5);
  EXPECT_FLOAT_EQ(stop.fadeTime, 0.5f);
}

TEST_F(ModifierTest, NothingIsRecordedDuringPlayback) {
  RecordingModifier m(&m_director);
  // Playback must be on before Play, since the start would otherwise be stored as a new event
  // while old ones are being replayed.
  COrv7PlayMode::SetReplay(true);
  m.Play(Request(kMoving, -1, -1), 0.25f);
  m.FadeOut(0.5f);
  EXPECT_EQ(COrv7ReplayStore::GetCameraEvents().nCount, 0);
  EXPECT_EQ(m.recorded, 0);
  // The base kind records nothing either.
  COrv7PlayMode::SetReplay(false);
  COrv7CameraModifier plain(6, "plain", 1, 0, &m_director);
  plain.Play(Request(kMoving, -1, -1), 0.25f);
  EXPECT_EQ(COrv7ReplayStore::GetCameraEvents().nCount, 0);
}

TEST_F(ModifierTest, PlaybackDispatchesToTheSlotOfTheKind) {
  RecordingModifier m(&m_director);
  COrv7CameraModifier* slots[kCameraModifierSlotCount] = {};
  // The kind id of a record is the index into the slot array, so kind 5 reaches slots[5].
  slots[5] = &m;
  CameraModifierRecord r{};
  r.object = ORV::COrv7ObjHandle();
  r.start = 1;
  r.kindId = 5;
  r.fadeTime = 0.3f;
  EXPECT_TRUE(DispatchCameraModifierRecord(slots, kCameraModifierSlotCount, &r, sizeof(r)));
  EXPECT_EQ(m.nLoads, 1);
  // A start goes to LoadState, which only counts here, so Play supplies the running pass that the
  // stop record then fades out over its own 0.3 s.
  m.Play(Request(kMoving, -1, -1), 0.0f);
  r.start = 0;
  EXPECT_TRUE(DispatchCameraModifierRecord(slots, kCameraModifierSlotCount, &r, sizeof(r)));
  EXPECT_EQ(m.state, COrv7CameraModifier::kFadingOut);
  EXPECT_FLOAT_EQ(m.fadeDuration, 0.3f);
}

TEST_F(ModifierTest, BadRecordsAreDroppedAndChangeNothing) {
  RecordingModifier m(&m_director);
  COrv7CameraModifier* slots[kCameraModifierSlotCount] = {};
  slots[5] = &m;
  struct Case {
    const char* what;
    int32_t kind, start;
    float fade;
    int16_t id;
  };
  // Kinds 0 to 15 have a slot and start is 0 or 1. Handle id -1 means no object and is accepted,
  // while id 12 names an object that was never registered.
  const Case cases[] = {
      {"kind below", -1, 1, 0.1f, -1}, {"kind above", 16, 1, 0.1f, -1}, {"empty slot", 4, 1, 0.1f, -1},
      {"start 2", 5, 2, 0.1f, -1},     {"negative fade", 5, 0, -0.1f, -1}, {"nan fade", 5, 0, NAN, -1},
      {"inf fade", 5, 1, INFINITY, -1}, {"unresolved handle", 5, 1, 0.1f, 12},
  };
  // No Apply follows, so the modifier stays in kFadingIn. A start that slipped through would raise
  // nLoads and a stop would change the state, so the two checks cover both.
  m.Play(Request(kMoving, -1, -1), 0.0f);
  for (const Case& c : cases) {
    CameraModifierRecord r{};
    r.object = ORV::COrv7ObjHandle();
    r.object.m_nId = c.id;
    if (c.id >= 0) r.object.m_uGeneration = 0;
    r.kindId = c.kind;
    r.start = c.start;
    r.fadeTime = c.fade;
    EXPECT_FALSE(DispatchCameraModifierRecord(slots, kCameraModifierSlotCount, &r, sizeof(r))) << c.what;
    EXPECT_EQ(m.nLoads, 0) << c.what;
    EXPECT_EQ(m.state, COrv7CameraModifier::kFadingIn) << c.what;
  }
  CameraModifierRecord r{};
  EXPECT_FALSE(DispatchCameraModifierRecord(slots, kCameraModifierSlotCount, &r, 43));
}

}  // namespace
