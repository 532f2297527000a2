/*
 * Plays camera passes through a minimal subclass of the base view and checks what reaches the
 * owning camera: pose, field of view, lens block and target. A record is built in memory, bound
 * and fixed up, then handed over with SetPassData; PlayPass advances the pass time by the delta,
 * samples the record, places the sample according to the record's kind and commits the result.
 * Player and followed object are looked up among the registered objects, so tests that need them
 * add them to an ObjectScope first. The followed object has to be set before SetPassData, which
 * already reads its frame and heading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraPassTestData.h"

namespace {

// Supplies just enough overrides to create the base view, so the tests exercise the shared pass
// code alone. Most call PlayPass directly; Update only turns its result round, 0 while a pass
// plays and 1 when it does not.
class TestView : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;
  bool Start(const CameraView&, int32_t, bool) override { return true; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float fDelta) override { return PlayPass(fDelta, 0, nullptr, nullptr, false) ? 0 : 1; }
  COrv7CameraIF* Clone() const override { return new TestView(*this); }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};

// A bound, fixed-up record of the kind: keys at 0.5 s carry position (i, 2i, 3i) and 40 + i degrees.
struct Pass {
  // The checks use EXPECT because ASSERT returns a value-less return, which gtest does not allow
  // in a constructor. Bind receives the address of the buffer, so bytes is declared before record
  // and is destroyed after it. With the defaults the four keys lie at 0, 0.5, 1.0 and 1.5 s.
  explicit Pass(int32_t nKind, int32_t nKeys = 4, float fInterval = 0.5f, bool bLens = false) {
    passdata::Options o;
    o.nKind = nKind;
    o.fInterval = fInterval;
    o.bLens = bLens;
    bytes = passdata::MakeRecord(nKeys, o);
    EXPECT_TRUE(record.Bind(bytes.data(), bytes.size()));
    EXPECT_TRUE(record.Fixup());
  }
  std::vector<uint8_t> bytes;
  CameraPassRecord record;
};

// A number of -1 marks an empty slot, so slot 1 wins over the later but empty slot 2, and clearing
// it leaves no active pass. Slot 3 is out of range and reads as empty too. The label belongs to
// the latest SetPass call, even one that clears a slot.
TEST(CameraImplTest, ActivePassIsTheLastSlotThatHoldsANumber) {
  TestView view;
  view.SetPass(0, -1, "a");
  view.SetPass(1, 7, "b");
  view.SetPass(2, -1, "c");
  EXPECT_EQ(view.GetActivePassNumber(), 7);
  view.SetPass(1, -1, "d");
  EXPECT_EQ(view.GetActivePassNumber(), -1);
  EXPECT_EQ(view.GetPassNumber(3), -1);
  EXPECT_STREQ(view.GetPassLabel(), "d");
}

// Ten keys at 0.1 s count as a length of 1.0 s, one interval per key, so five steps of 0.1 s give
// 0.5. Counting only the nine gaps would give about 0.56. Without a pass the progress is 0 instead
// of a division by zero.
TEST(CameraImplTest, ProgressIsPassTimeOverThePassLength) {
  COrv7CameraGame owner(0, nullptr);
  TestView view(&owner, nullptr);
  EXPECT_EQ(view.GetPassProgress(), 0.0f);
  Pass pass(26, 10, 0.1f);
  view.SetPassData(0, &pass.record, "ten keys");
  // Handing over a record directly fills the slot's data but gives it no number.
  EXPECT_EQ(view.GetPassNumber(0), -1);
  for (int i = 0; i < 5; ++i) view.PlayPass(0.1f, 0, nullptr, nullptr, false);
  EXPECT_NEAR(view.GetPassProgress(), 0.5f, 1e-5f);
}

// Label n names pass 281 + n, so 3 gives 284, while 0 is a special case that gives 17 and not 281.
// The number goes into slot 2, and slot 0 stays empty.
TEST(CameraImplTest, PassLabelNumbersNamePassesFrom281AndZeroNames17) {
  TestView view;
  view.SetPassByLabelNumber(0);
  EXPECT_EQ(view.GetPassNumber(2), 17);
  EXPECT_STREQ(view.GetPassLabel(), "PassLabelNo. 17");
  view.SetPassByLabelNumber(3);
  EXPECT_EQ(view.GetPassNumber(2), 284);
  EXPECT_STREQ(view.GetPassLabel(), "PassLabelNo. 284");
  EXPECT_EQ(view.GetPassNumber(0), -1);
}

// Each run gets a fresh owner and view, so both start at pass time zero and differ only in the
// mirror flag. Player and followed object are both present, so no kind is left unchanged merely
// for want of an object to attach to. The comparison is made at key 2 because key 0 sits at the
// origin, where a flipped x would not show.
TEST(CameraImplTest, MirrorChangesOnlyKindsZeroAndOne) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  player.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  scope.Add(&player);
  ORV::COrv7ObjBase followed;
  followed.m_current.m_mtxRotation.SetIdentity();
  followed.m_current.m_vPosition = {0.0f, 50.0f, 0.0f, 1.0f};
  scope.Add(&followed);
  const struct {
    int32_t nKind;
    bool bChanges;
  } cases[] = {{0, true}, {1, true}, {2, false}, {7, false}, {15, false}, {16, false}, {26, false}};
  for (const auto& c : cases) {
    Pass pass(c.nKind);
    float afX[2];
    for (int m = 0; m < 2; ++m) {
      COrv7CameraGame owner(0, nullptr);
      TestView view(&owner, nullptr);
      view.SetFollowedObject(&followed);
      view.SetPassData(0, &pass.record, "mirror");
      view.SetMirror(m == 1);
      view.PlayPass(1.0f, 0, nullptr, nullptr, false);  // key 2: position (2, 4, 6)
      afX[m] = owner.m_locator.m_vPosition.x;
    }
    if (c.bChanges) {
      EXPECT_NE(afX[0], afX[1]) << "kind " << c.nKind;
    } else {
      EXPECT_EQ(afX[0], afX[1]) << "kind " << c.nKind;
    }
  }
}

// One second reaches key 2, whose position (2, 4, 6) is added to the player's (100, 10, -5) and
// gives (102, 14, 1).
TEST(CameraImplTest, KindZeroPlacesTheSampleOnThePlayer) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  player.m_current.m_vPosition = {100.0f, 10.0f, -5.0f, 1.0f};
  scope.Add(&player);
  COrv7CameraGame owner(0, nullptr);
  TestView view(&owner, nullptr);
  Pass pass(0);
  view.SetPassData(0, &pass.record, "kind 0");
  EXPECT_TRUE(view.PlayPass(1.0f, 0, nullptr, nullptr, false));
  EXPECT_FLOAT_EQ(owner.m_locator.m_vPosition.x, 102.0f);
  EXPECT_FLOAT_EQ(owner.m_locator.m_vPosition.y, 14.0f);
  EXPECT_FLOAT_EQ(owner.m_locator.m_vPosition.z, 1.0f);
  // Records and the view hold the angle in degrees and the owner in radians: 42 degrees become
  // about 0.733.
  EXPECT_NEAR(owner.m_fFieldOfView, 42.0f * 0.017453292f, 1e-5f);
  // The last lens value is the distance from the player.
  EXPECT_NEAR(owner.m_lens.afValue[3], std::sqrt(4.0f + 16.0f + 36.0f), 1e-4f);
}

TEST(CameraImplTest, KindTwentySixAimsAtTheOriginWithLastLensValueTwenty) {
  COrv7CameraGame owner(0, nullptr);
  // Start values unlike the expected ones, w included, so the checks below prove that the pass
  // writes all four components.
  owner.m_vTarget = {5.0f, 5.0f, 5.0f, 0.0f};
  TestView view(&owner, nullptr);
  Pass pass(26);
  view.SetPassData(0, &pass.record, "kind 26");
  view.PlayPass(0.5f, 0, nullptr, nullptr, false);
  EXPECT_EQ(owner.m_vTarget.x, 0.0f);
  EXPECT_EQ(owner.m_vTarget.y, 0.0f);
  EXPECT_EQ(owner.m_vTarget.z, 0.0f);
  EXPECT_EQ(owner.m_vTarget.w, 1.0f);
  EXPECT_EQ(owner.m_lens.afValue[3], 20.0f);
  // Placed in the world: key 1 at (1, 2, 3).
  EXPECT_FLOAT_EQ(owner.m_locator.m_vPosition.z, 3.0f);
}

// With no player to attach to, the view commits the pose and the 30 degrees it already had, not
// the sample's 42. The lens block is still taken from the sample, and the whole block is compared,
// so its last value is not replaced by a distance as it is when a player exists.
TEST(CameraImplTest, WithoutAPlayerKindZeroKeepsPoseAndFovButCopiesTheLens) {
  camerafakes::ObjectScope scope;
  COrv7CameraGame owner(0, nullptr);
  TestView view(&owner, nullptr);
  view.m_mtxPose.SetIdentity();
  view.m_mtxPose.row[3] = {5.0f, 6.0f, 7.0f, 1.0f};
  view.m_fFieldOfView = 30.0f;
  Pass pass(0, 4, 0.5f, true);
  view.SetPassData(0, &pass.record, "no player");
  view.PlayPass(1.0f, 0, nullptr, nullptr, false);
  CameraPassSample expected;
  ASSERT_TRUE(ORV::COrv7CameraPassDataBase::Sample(&pass.record, 1.0f, false, &expected));
  EXPECT_EQ(owner.m_locator.m_vPosition.x, 5.0f);
  EXPECT_EQ(owner.m_locator.m_vPosition.z, 7.0f);
  EXPECT_NEAR(owner.m_fFieldOfView, 30.0f * 0.017453292f, 1e-6f);
  EXPECT_EQ(std::memcmp(&owner.m_lens, &expected.lens, sizeof(LensBlock)), 0);
  // Shows that the record really carried a lens; two blank blocks would also compare equal.
  EXPECT_EQ(owner.m_lens.nEnable, 2);
}

// PlayPass returns false yet still writes to the owner: the old position (9, 9, 9) gives way to
// the identity pose and a field of view of 45 degrees. A caller cannot take false to mean that the
// owner was left alone.
TEST(CameraImplTest, WithoutAPassTheIdentityPoseIsCommitted) {
  COrv7CameraGame owner(0, nullptr);
  owner.m_locator.m_vPosition = {9.0f, 9.0f, 9.0f, 1.0f};
  TestView view(&owner, nullptr);
  EXPECT_FALSE(view.PlayPass(0.1f, 0, nullptr, nullptr, false));
  EXPECT_EQ(owner.m_locator.m_vPosition.x, 0.0f);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].x, 1.0f);
  EXPECT_NEAR(owner.m_fFieldOfView, 45.0f * 0.017453292f, 1e-6f);
}

// The subject still exists on the stack after Remove, so it is the registration that decides
// whether the view finds it. GetFollowedPosition then leaves the caller's vector untouched, and
// callers need to fill it beforehand.
TEST(CameraImplTest, AFreedFollowedObjectReadsAsNone) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase subject;
  scope.Add(&subject);
  TestView view;
  view.SetFollowedObject(&subject);
  EXPECT_EQ(view.GetFollowedObject(), &subject);
  scope.Remove(&subject);
  EXPECT_EQ(view.GetFollowedObject(), nullptr);
  zylib::Vector4 v = {1.0f, 2.0f, 3.0f, 4.0f};
  view.GetFollowedPosition(&v);
  EXPECT_EQ(v.x, 1.0f);
}

// A missing attach point yields zero for x, y and z, neither the subject's own position nor the
// old values, and w keeps its 4. The matrix query behaves differently: it returns false and leaves
// the matrix as it was.
TEST(CameraImplTest, AnAttachPointThatIsNotFoundGivesTheOrigin) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase subject;
  subject.m_current.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  scope.Add(&subject);
  TestView view;
  view.SetFollowedObject(&subject);
  view.SetAttachPointKey(220);
  zylib::Vector4 v = {1.0f, 2.0f, 3.0f, 4.0f};
  view.GetFollowedPosition(&v);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.w, 4.0f);
  zylib::Matrix44 m;
  m.SetIdentity();
  EXPECT_FALSE(COrv7CameraImpl::GetAttachPointMatrix(&subject, 220, &m));
  EXPECT_EQ(m.row[0].x, 1.0f);
}

// SetPassData stores the heading at that moment, 0.5 here. A fixed heading takes precedence in
// AdjustViewMatrix: the third row's x becomes sin 1.0, about 0.84, instead of sin 0.5, about 0.48.
TEST(CameraImplTest, PassStartCapturesTheFollowedHeading) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase subject;
  subject.m_current.m_mtxRotation.SetRotationY(0.5f);
  scope.Add(&subject);
  TestView view;
  view.SetFollowedObject(&subject);
  Pass pass(15);
  view.SetPassData(0, &pass.record, "heading");
  EXPECT_NEAR(view.m_fCapturedHeading, 0.5f, 1e-5f);
  view.SetFixedHeading(1.0f);
  zylib::Matrix44 m;
  view.AdjustViewMatrix(&m);
  EXPECT_NEAR(m.row[2].x, std::sin(1.0f), 1e-5f);
}

TEST(CameraImplTest, LookAtKindsFaceTheirTarget) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  ORV::COrv7ObjBase followed;
  followed.m_nCategory = ORV::kObjCategoryAircraft;  // its aim point is its position
  followed.m_current.m_mtxRotation.SetIdentity();
  followed.m_current.m_vPosition = {0.0f, 50.0f, 0.0f, 1.0f};
  scope.Add(&followed);
  COrv7CameraGame owner(0, nullptr);
  TestView view(&owner, nullptr);
  view.SetFollowedObject(&followed);
  Pass pass(7);
  view.SetPassData(0, &pass.record, "look");  // reference := the followed frame
  view.PlayPass(1.0f, 0, nullptr, nullptr, false);
  const zylib::Vector4& p = owner.m_locator.m_vPosition;
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(p.y, 54.0f);
  EXPECT_FLOAT_EQ(p.z, 6.0f);
  // The camera looks down -Z: its Z row points away from the target.
  const zylib::Vector4& z = owner.m_locator.m_mtxRotation.row[2];
  // The camera stands (2, 4, 6) away from the followed object, at a distance of sqrt(56), about
  // 7.48. Its Z row is that offset at unit length, roughly (0.27, 0.53, 0.80).
  const float n = std::sqrt(4.0f + 16.0f + 36.0f);
  EXPECT_NEAR(z.x, 2.0f / n, 1e-4f);
  EXPECT_NEAR(z.y, 4.0f / n, 1e-4f);
  EXPECT_NEAR(z.z, 6.0f / n, 1e-4f);
  EXPECT_EQ(owner.m_vTarget.y, 50.0f);
  EXPECT_EQ(owner.m_vTarget.w, 1.0f);
}

TEST(CameraImplTest, HeldOrientationIsCapturedOnTheFirstFrame) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase followed;
  followed.m_current.m_mtxRotation.SetRotationY(0.3f);
  scope.Add(&followed);
  COrv7CameraGame owner(0, nullptr);
  TestView view(&owner, nullptr);
  view.SetFollowedObject(&followed);
  view.SetHoldOrientation(true);
  Pass pass(15);
  view.SetPassData(0, &pass.record, "hold");
  view.PlayPass(0.5f, 0, nullptr, nullptr, false);
  const float fFirst = owner.m_locator.m_mtxRotation.row[2].x;
  EXPECT_NEAR(fFirst, std::sin(0.3f), 1e-5f);
  followed.m_current.m_mtxRotation.SetRotationY(1.2f);
  // A delta of zero holds the pass time still, so a different row could only come from the
  // followed object's turn to 1.2. Following it would give sin 1.2, about 0.93, instead of the
  // captured sin 0.3, about 0.30.
  view.PlayPass(0.0f, 0, nullptr, nullptr, false);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[2].x, fFirst);
  // The identity flag overrides it.
  view.PlayPass(0.0f, 0, nullptr, nullptr, true);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[2].x, 0.0f);
}

// Player and followed object are both registered, so the pose is kept because of the kind and not
// for want of an object. The field of view tells the two situations apart: here the sample's 42
// degrees arrive, whereas a missing player keeps the old angle.
TEST(CameraImplTest, UnplacedKindsKeepThePoseButPassTheFieldOfView) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  ORV::COrv7ObjBase followed;
  scope.Add(&followed);
  for (int32_t nKind : {21, 22, 4, 24}) {
    COrv7CameraGame owner(0, nullptr);
    TestView view(&owner, nullptr);
    view.SetFollowedObject(&followed);
    view.m_mtxPose.row[3] = {1.0f, 1.0f, 1.0f, 1.0f};
    Pass pass(nKind);
    view.SetPassData(0, &pass.record, "unplaced");
    view.PlayPass(1.0f, 0, nullptr, nullptr, false);
    EXPECT_EQ(owner.m_locator.m_vPosition.x, 1.0f) << nKind;
    EXPECT_NEAR(owner.m_fFieldOfView, 42.0f * 0.017453292f, 1e-5f) << nKind;
  }
}

}  // namespace
