// The loop limiter over task list 0: the nearest three offered loops of a class play.
#include <gtest/gtest.h>

#include <vector>

#include "sound/ObjSound.h"
#include "sound/TaskObject.h"

namespace {

// The phase drives it: an update in the starting phase joins the limiter of its class, a running
// one offers the loop, a finished one releases the object. StartLoop and StopLoop just set flags,
// so the tests can read which loops were picked without any audio.
class CLoop : public COrv7ObjLoopSoundBase {
public:
  explicit CLoop(float fDistance, int32_t nClass = kLoopClassAircraft) : m_fDistance(fDistance), m_nClass(nClass) {}
  void Update() override {
    switch (GetPhase()) {
      case kTaskFinished:
        Release();
        return;
      case kTaskStarting:
        JoinLimiter(m_nClass);
        SetPhase(kTaskRunning);
        return;
      default:
        // Cleared before the offer, not after it, so that a start which the offer brings about
        // within this sweep still shows when the test looks.
        m_bStartedThisFrame = false;
        OfferLoop();
    }
  }
  void StartLoop() override {
    m_bPlaying = true;
    m_bStartedThisFrame = true;
  }
  void StopLoop() override { m_bPlaying = false; }
  float GetDistance() const override { return m_fDistance; }

  float m_fDistance;
  int32_t m_nClass;
  bool m_bPlaying = false;
  bool m_bStartedThisFrame = false;
};

class ObjSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetObjSoundGlobals();
    ASSERT_TRUE(COrv7TaskList::Create(0, 64, 64, 64, 64, 0, 0, 0));
    m_pList = COrv7TaskList::Get(0);
  }
  void TearDown() override {
    COrv7TaskList::Destroy(0);
    ResetObjSoundGlobals();
  }
  CLoop* Make(float d, int32_t nClass = kLoopClassAircraft) {
    return new (0, COrv7TaskObject::kAnyClass) CLoop(d, nClass);
  }
  COrv7TaskList* m_pList = nullptr;
};

}  // namespace

TEST_F(ObjSoundTest, TheThreeNearestOfFourLoopsPlay) {
  std::vector<CLoop*> loops;
  for (float d : {400.0f, 100.0f, 300.0f, 200.0f}) loops.push_back(Make(d));
  m_pList->Sweep();  // start: all join one limiter
  COrv7LoopSoundLimitCtrl* pLimiter = COrv7LoopSoundLimitCtrl::Find(kLoopClassAircraft);
  ASSERT_NE(pLimiter, nullptr);
  EXPECT_EQ(pLimiter->GetUserCount(), 4);
  EXPECT_EQ(pLimiter->GetPriority(), 30200);
  EXPECT_EQ(loops[0]->GetPriority(), 30001);
  EXPECT_EQ(loops[0]->GetKey(), 3);
  // The first sweep ran the starting phase, which returns before OfferLoop. Offers begin here:
  // 100, 200 and 300 take the three places and 400, at index 0, is left out.
  m_pList->Sweep();
  EXPECT_FALSE(loops[0]->m_bPlaying);  // the farthest
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(loops[i]->m_bPlaying) << i;
  EXPECT_TRUE(pLimiter->GetOffers().empty());

  // The nearest goes: the fourth starts at the next frame.
  loops[1]->SetPhase(kTaskFinished);
  // In the first sweep loops[1] releases itself, so its pointer must not be used from here on. A
  // running update clears the started flag, so finding it set after the second sweep means the
  // start fell in that sweep.
  m_pList->Sweep();
  m_pList->Sweep();
  EXPECT_TRUE(loops[0]->m_bStartedThisFrame);
  EXPECT_EQ(pLimiter->GetUserCount(), 3);
}

TEST_F(ObjSoundTest, ClassesHaveTheirOwnLimiterWhichEndsWithItsLastUser) {
  CLoop* a = Make(10.0f, kLoopClassCar18);
  CLoop* b = Make(10.0f, kLoopClassCar22);
  m_pList->Sweep();
  COrv7LoopSoundLimitCtrl* p18 = COrv7LoopSoundLimitCtrl::Find(kLoopClassCar18);
  COrv7LoopSoundLimitCtrl* p22 = COrv7LoopSoundLimitCtrl::Find(kLoopClassCar22);
  ASSERT_TRUE(p18 && p22);
  EXPECT_NE(p18, p22);
  m_pList->Sweep();
  EXPECT_TRUE(a->m_bPlaying && b->m_bPlaying);
  a->SetPhase(kTaskFinished);  // the limiter made by it outlives it
  m_pList->Sweep();
  // One sweep for a to release itself, one more for the limiter left without users to go. p18 may
  // dangle afterwards, so the test asks Find and does not touch the object.
  m_pList->Sweep();
  EXPECT_EQ(COrv7LoopSoundLimitCtrl::Find(kLoopClassCar18), nullptr);
  EXPECT_EQ(COrv7LoopSoundLimitCtrl::Find(kLoopClassCar22), p22);
  CLoop* c = Make(5.0f, kLoopClassCar18);  // a new user makes a new limiter
  m_pList->Sweep();
  EXPECT_NE(COrv7LoopSoundLimitCtrl::Find(kLoopClassCar18), nullptr);
  m_pList->Sweep();
  EXPECT_TRUE(c->m_bPlaying);
}

TEST_F(ObjSoundTest, WithoutAFreeEntryForALimiterTheLoopPlaysUnlimited) {
  COrv7TaskList::Destroy(0);
  ASSERT_TRUE(COrv7TaskList::Create(0, 0, 0, 1, 0, 0, 0, 0));  // room for the loop sound only
  m_pList = COrv7TaskList::Get(0);
  CLoop* a = Make(10.0f);
  ASSERT_NE(a, nullptr);
  m_pList->Sweep();
  // The single entry is taken by the loop, so its join finds no room for a limiter. The loop has
  // to start all the same once it is offered.
  EXPECT_EQ(COrv7LoopSoundLimitCtrl::Find(kLoopClassAircraft), nullptr);
  m_pList->Sweep();
  EXPECT_TRUE(a->m_bPlaying);
}
