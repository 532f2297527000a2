// The render pass: its 82 slot cells, the render modes and the fixed sequence of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "render/RenderPass.h"
#include "render/ShadowMap.h"

namespace {

// Records the slots it is called for, with the argument of the form-1 calls.
struct Recorder {
  std::vector<std::string>* pLog;
  int nSlot;
  void Call() { pLog->push_back(std::to_string(nSlot)); }
  void CallWith(void* pArg) { pLog->push_back(std::to_string(nSlot) + "(" + std::to_string(*static_cast<int32_t*>(pArg)) + ")"); }
};

// Form 1 for the slots the frame passes an argument, form 0 for the rest.
bool TakesArgument(int n) { return n == 16 || n == 18 || n == 19 || n == 25 || n == 30 || n == 32 || n == 34 || n == 39; }

struct AllSlots {
  std::vector<std::string> log;
  std::vector<Recorder> recorders;
  explicit AllSlots(COrv7RenderPass& pass) {
    recorders.reserve(COrv7RenderPass::kRenderEventSlotCount);
    for (uint32_t n = 0; n < COrv7RenderPass::kRenderEventSlotCount; ++n) {
      recorders.push_back(Recorder{&log, static_cast<int>(n)});
      if (TakesArgument(static_cast<int>(n)))
        pass.InstallEventWithArgument(n, &recorders.back(), &Recorder::CallWith);
      else
        pass.InstallEvent(n, &recorders.back(), &Recorder::Call);
    }
  }
};

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

class RenderPassTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7ShadowMap* p = COrv7ShadowMap::GetInstance();
    bShadow = p->m_settings.bEnabled;
    p->m_settings.bEnabled = 0;
    COrv7StereoScopic3D::s_bEnabled = 0;
  }
  void TearDown() override {
    COrv7ShadowMap::GetInstance()->m_settings.bEnabled = bShadow;
    COrv7StereoScopic3D::s_bEnabled = 0;
    COrv7StereoScopic3D::Destroy();
    COrv7RenderPass::SetWorld(SRenderPassWorld{});
  }
  int32_t bShadow = 0;
};

TEST_F(RenderPassTest, SlotsHoldTheirEventsAndSlotNumbersAreChecked) {
  COrv7RenderPass pass;
  std::vector<std::string> log;
  Recorder a{&log, 1}, b{&log, 2};
  // A new pass holds disabled dummies.
  for (uint32_t i = 0; i < COrv7RenderPass::kRenderEventSlotCount; ++i) {
    EXPECT_FALSE(pass.PeekEvent(i)->IsActive());
    EXPECT_FALSE(pass.IsEventEnabled(i));
  }
  ASSERT_NE(pass.InstallEvent(10, &a, &Recorder::Call), nullptr);
  EXPECT_TRUE(pass.IsEventEnabled(10));
  // Installing twice leaves the second owner's callback.
  pass.InstallEventWithArgument(10, &b, &Recorder::CallWith);
  pass.ExecuteEvent(10, 42);
  EXPECT_EQ(log, std::vector<std::string>{"2(42)"});
  pass.DisableEvent(10);
  pass.ExecuteEvent(10, 1);
  EXPECT_EQ(log.size(), 1u);
  pass.EnableEvent(10);
  pass.ResetEvent(10);
  EXPECT_FALSE(pass.IsEventEnabled(10));
  pass.ExecuteEvent(10, 1);
  EXPECT_EQ(log.size(), 1u);
  // Outside 0..81: null events and nothing done.
  for (uint32_t n : {82u, 127u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(pass.GetEvent(n), nullptr);
    EXPECT_EQ(pass.PeekEvent(n), nullptr);
    EXPECT_EQ(pass.InstallEvent(n, &a, &Recorder::Call), nullptr);
    pass.ResetEvent(n);
    pass.EnableEvent(n);
    pass.DisableEvent(n);
    pass.ExecuteEvent(n, 0);
    EXPECT_FALSE(pass.IsEventEnabled(n));
  }
  pass.InstallEvent(81, &a, &Recorder::Call);
  pass.InstallEvent(0, &a, &Recorder::Call);
  pass.DisableAllEvents();
  EXPECT_FALSE(pass.IsEventEnabled(81));
  EXPECT_TRUE(pass.PeekEvent(81)->IsActive());
  pass.ResetAllEvents();
  EXPECT_FALSE(pass.PeekEvent(0)->IsActive());
}

TEST_F(RenderPassTest, InterfaceAndBlankModesSwitchTheModeSlots) {
  COrv7RenderPass pass;
  AllSlots all(pass);
  // The owner installed them disabled: scene mode switches them on all the same.
  for (uint32_t n : COrv7RenderPass::kModeSlots) pass.DisableEvent(n);
  pass.SetRenderMode(0);
  for (uint32_t n : COrv7RenderPass::kModeSlots) EXPECT_TRUE(pass.IsEventEnabled(n)) << n;
  EXPECT_EQ(pass.m_postProcessState.bSuspended, 0);
  for (int32_t nMode : {2, 1}) {
    pass.SetRenderMode(nMode);
    for (uint32_t n : COrv7RenderPass::kModeSlots) EXPECT_FALSE(pass.IsEventEnabled(n)) << n;
    EXPECT_TRUE(pass.IsEventEnabled(40));
    EXPECT_EQ(pass.m_postProcessState.bSuspended, 1);
    pass.SetRenderMode(0);
  }
  // Interface only: the movie manager, then the 2D slots.
  pass.SetRenderMode(2);
  pass.Render();
  EXPECT_EQ(all.log, (std::vector<std::string>{"15", "78", "60", "62", "63", "64", "65", "66"}));
  all.log.clear();
  pass.SetRenderMode(1);
  pass.Render();
  EXPECT_TRUE(all.log.empty());
}

// The scene frame's fixed sequence, one eye, no object manager (A = 0) and no game surface
// (H = 0): slots 40, 67 and 79 are never executed.
TEST_F(RenderPassTest, TheSceneRunsTheFixedSequence) {
  COrv7RenderPass pass;
  AllSlots all(pass);
  pass.Render();
  const std::vector<std::string> kWant = Split(
      "4 1 0 16(0) 16(1) 16(2) 23 3 2 13 14 5 21 15 22 23 24 25(-1) 6 29 7 39(0) 26 28 30(0) 31 34(0) 32(0) "
      "33 9 38 36 75 77 37 54 22 41 16(0) 16(1) 16(2) 23 42 43 52 55 47 48 49 50 43 51 53 44 45 46 57 56 59 "
      "62 63 65 64 66");
  EXPECT_EQ(all.log, kWant);
  for (const std::string& s : all.log) EXPECT_TRUE(s != "40" && s != "67" && s != "79") << s;
  // With an object manager: A = 3 and slot 81 after the eyes; the object renderer's camera 3.
  static int32_t s_nCamera = -1;
  SRenderPassWorld world;
  world.pfnHasObjectManager = [] { return true; };
  world.pfnSetObjectCamera = [](int32_t n) { s_nCamera = n; };
  COrv7RenderPass::SetWorld(world);
  all.log.clear();
  pass.Render();
  EXPECT_EQ(all.log.back(), "81");
  EXPECT_NE(std::find(all.log.begin(), all.log.end(), "39(3)"), all.log.end());
  EXPECT_EQ(s_nCamera, 3);
  // A disabled slot 3 drops the early shadow casters and 23.
  all.log.clear();
  pass.DisableEvent(3);
  pass.Render();
  EXPECT_EQ(std::vector<std::string>(all.log.begin(), all.log.begin() + 5),
            (std::vector<std::string>{"4", "1", "0", "2", "13"}));
}

TEST_F(RenderPassTest, StereoRunsTwoEyes) {
  COrv7RenderPass pass;
  AllSlots all(pass);
  COrv7StereoScopic3D* pStereo = COrv7StereoScopic3D::Create();
  EXPECT_EQ(pStereo->GetEyeCount(), 1);
  COrv7StereoScopic3D::s_bEnabled = 1;
  EXPECT_EQ(pStereo->GetEyeCount(), 2);
  pass.Render();
  auto count = [&](const char* psz) { return std::count(all.log.begin(), all.log.end(), std::string(psz)); };
  EXPECT_EQ(count("21"), 2);
  EXPECT_EQ(count("3"), 2) << "once per eye, not before the shadow maps";
  for (const char* psz : {"5", "7", "28"}) EXPECT_EQ(count(psz), 1) << psz;
  EXPECT_EQ(count("8"), 1);
  // Slot 5 and 7 run in the first eye, 8 in the second, after the second 21.
  const auto second = std::find(std::find(all.log.begin(), all.log.end(), "21") + 1, all.log.end(), "21");
  EXPECT_LT(std::find(all.log.begin(), all.log.end(), "5"), second);
  EXPECT_LT(std::find(all.log.begin(), all.log.end(), "7"), second);
  EXPECT_GT(std::find(all.log.begin(), all.log.end(), "8"), second);
  // Interface only without stereo runs slot 78; with stereo it does not, twice over.
  all.log.clear();
  pass.SetRenderMode(2);
  pass.Render();
  EXPECT_EQ(count("78"), 0);
  EXPECT_EQ(count("62"), 2);
}

// The one-shot blank request renders one blank frame and is consumed; the blank-frame flag
// holds every frame blank.
TEST_F(RenderPassTest, ABlankRequestIsConsumedByOneFrame) {
  COrv7RenderPass pass;
  AllSlots all(pass);
  pass.RequestBlankFrame(1.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(pass.IsBlankRequested());
  pass.Render();
  EXPECT_TRUE(all.log.empty());
  EXPECT_FALSE(pass.IsBlankRequested());
  pass.Render();
  EXPECT_FALSE(all.log.empty());
  EXPECT_FLOAT_EQ(pass.m_afBlankColour[0], 0.0f) << "the scene frame resets the blank colour";
  all.log.clear();
  pass.m_nBlankFrame = 1;
  pass.Render();
  pass.Render();
  EXPECT_TRUE(all.log.empty());
}

}  // namespace

namespace {

// Slots installed on another thread (as the Init worker installs the light's and the post
// effects') reach the window thread's frame through the publication.
TEST_F(RenderPassTest, EventsInstalledOnAWorkerArePublishedToTheFrame) {
  COrv7RenderPass pass;
  std::vector<std::string> log;
  Recorder a{&log, 22}, b{&log, 13};
  std::thread worker([&] {
    pass.InstallEvent(22, &a, &Recorder::Call);
    pass.InstallEvent(13, &b, &Recorder::Call);
    pass.PublishEvents();
  });
  while (pass.GetPublishedCount() == 0) std::this_thread::yield();
  pass.Render();
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"13", "22", "22"}));
}

}  // namespace
