// The present step over the Direct3D stand-in: every frame's list ends with the geometry wait,
// trouble is handled on every second troubled frame, resources go only once the device can be
// reset, listeners are told in order, a minimised window never resets, and the engine's start
// and stop run both threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/draw/DeviceLostAware.h"
#include "engine/draw/GeometryRequestManager.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/draw/RequestWaitGeometryRequest.h"
#include "engine/system/DeviceLoss.h"
#include "engine/system/VSync.h"
#include "win32/window.h"

namespace {

using QX::Draw::Geometry::RequestWaitGeometryRequest;

// Drives whole frames through QxSystemPresent while the simulated device reports chosen states,
// then checks debugger text, reset counts and listener events. The fixture installs a test host,
// starts the engine and takes it all down again, so each test begins with both threads running.
// Listeners append to one shared event log, which SetUp clears. Trouble is acted on in every
// second troubled frame only, so the tests present in pairs when they need exactly one handled
// frame.
std::vector<std::string> g_events;

// Logs its name with each notice. Constructing one is enough to be told, and the order of
// construction is the order of the notices.
class Listener final : public QX::System::DeviceLostAware {
public:
  explicit Listener(const char* pszName) : m_name(pszName) {}
  ~Listener() = default;
  void OnDeviceLost() override { g_events.push_back(m_name + " lost"); }
  void OnDeviceReset() override { g_events.push_back(m_name + " reset"); }
  std::string m_name;
};

class DeviceLossTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_events.clear();
    m_host = enginetest::InstallTestHost();
    // The host is installed before the engine starts, and the request arena is set up after it.
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x1000000);
  }
  void TearDown() override {
    QxSystemFinalize();
    // The system lets go of the host before it is deleted, and the engine has to stop first
    // because it works with that host.
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    // Anything the engine created on the device and did not release shows up here.
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  // One present; what it wrote to the debugger output.
  static std::string Present() {
    // Googletest allows one stderr capture at a time, so each capture is closed again before this
    // returns.
    testing::internal::CaptureStderr();
    QxSystemPresent();
    return testing::internal::GetCapturedStderr();
  }
  static bool Has(const std::string& s, const char* pszText) { return s.find(pszText) != std::string::npos; }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(DeviceLossTest, EveryListEndsWithTheGeometryWaitForItsFrame) {
  QX::Draw::Geometry::RequestManager& worker = QX::Draw::Geometry::RequestManager::Get();
  ASSERT_TRUE(worker.IsRunning());
  for (int nFrame = 0; nFrame < 3; ++nFrame) {
    // Read before the present, which raises the count by one. The frame's mark is the old value.
    const uint64_t nStamp = QxSystemGetFrameCount();
    if (nFrame == 1) QxDrawClear(1);  // the others are empty frames
    QxSystemPresent();
    QxDrawWaitIdle();
    // The frame sync drained the worker before the hand-off: the update ran, its slot is back.
    EXPECT_EQ(worker.GetCompletedMark(), nStamp);
    EXPECT_EQ(worker.GetFreeSlotCount(), QX::Draw::Geometry::RequestManager::kSlotCount);
    int nWaits = 0;
    QX::Draw::IRequestBase* pLast = nullptr;
    for (auto* p = const_cast<QX::Draw::IRequestBase*>(QX::Draw::RequestManager::Get().Pending()); p;
         p = p->GetNext()) {
      pLast = p;
      // Adds 1 for each geometry wait in the list. The loop also leaves pLast on the tail, so one
      // wait in total and a wait at the tail together mean that it is the last request and the
      // only one of its kind.
      nWaits += dynamic_cast<RequestWaitGeometryRequest*>(p) != nullptr;
    }
    auto* pWait = dynamic_cast<RequestWaitGeometryRequest*>(pLast);
    ASSERT_NE(pWait, nullptr) << nFrame;
    EXPECT_EQ(nWaits, 1);
    EXPECT_EQ(pWait->m_nMarkLow, static_cast<uint32_t>(nStamp));
    EXPECT_EQ(pWait->m_nMarkHigh, 0u);
    EXPECT_EQ(QxSystemGetFrameCount(), nStamp + 1);
  }
}

TEST_F(DeviceLossTest, TroubleIsHandledOnEverySecondTroubledFrame) {
  QxSystemPresent();
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICELOST);
  std::vector<bool> handled;
  for (int i = 0; i < 5; ++i) handled.push_back(Has(Present(), "Device lost! -----------------------\n"));
  // The first troubled frame passes without action and the second is handled. Five frames end on
  // an unhandled one, so the next troubled frame is due.
  EXPECT_EQ(handled, (std::vector<bool>{false, true, false, true, false}));
  // The alternation runs across the whole run: a good frame in between does not restart it.
  d3d9sim::SetCooperativeLevel(D3D_OK);
  Present();
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICELOST);
  // The sixth troubled frame is handled although a good frame came before it. Had the good frame
  // restarted the count, this one would be skipped.
  EXPECT_TRUE(Has(Present(), "Device lost!"));
  EXPECT_FALSE(Has(Present(), "Device lost!"));
}

TEST_F(DeviceLossTest, ResourcesGoOnlyOnceTheDeviceCanBeReset) {
  Listener a("A");
  QxSystemPresent();
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICELOST);
  std::string out;
  // Ten frames hold five handled ones, and none of them releases anything while the device still
  // reports D3DERR_DEVICELOST.
  for (int i = 0; i < 10; ++i) out += Present();
  EXPECT_TRUE(Has(out, "Device lost! -----------------------\n"));
  EXPECT_FALSE(Has(out, "Releasing resources"));
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(m_host->m_nResets, 0);
  // Still false although the device is gone: the flag turns true once resources have been released
  // and no reset has succeeded yet.
  EXPECT_FALSE(QX::System::IsDeviceLost());
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
  out.clear();
  // Two presents contain exactly one handled frame, whichever half of the alternation comes first.
  // That one frame releases, resets and tells the listeners.
  for (int i = 0; i < 2; ++i) out += Present();
  EXPECT_TRUE(Has(out, "Releasing resources ***********************\n"));
  EXPECT_TRUE(Has(out, "Device reset success -----------------------\n"));
  EXPECT_EQ(m_host->m_nResets, 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A lost", "A reset"}));
  EXPECT_FALSE(QX::System::IsDeviceLost());
  EXPECT_EQ(QxSystemTestDevice(), 0);
}

TEST_F(DeviceLossTest, ListenersAreToldInOrderAndARemovedOneMissesTheReset) {
  Listener a("A");
  auto* b = new Listener("B");
  Listener c("C");
  QX::System::RegisterDeviceLostAware(&a);  // already there: stays once
  QxSystemPresent();
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
  // Fails one Reset call only, so the first attempt fails and the next one succeeds.
  d3d9sim::InjectFailure("Reset", E_FAIL, 1);
  std::string out;
  for (int i = 0; i < 2; ++i) out += Present();
  EXPECT_TRUE(Has(out, "Device reset failed! -----------------------\n"));
  // All three hear of the loss before the reset is tried. As it fails, no reset notice follows.
  EXPECT_EQ(g_events, (std::vector<std::string>{"A lost", "B lost", "C lost"}));
  EXPECT_TRUE(QX::System::IsDeviceLost());
  // Taken out between the two attempts, so B has heard of the loss but must not be told of the
  // reset.
  QX::System::UnregisterDeviceLostAware(b);
  QX::System::UnregisterDeviceLostAware(b);  // no longer registered: nothing happens
  out.clear();
  for (int i = 0; i < 2; ++i) out += Present();
  EXPECT_TRUE(Has(out, "Device reset success"));
  EXPECT_FALSE(Has(out, "Releasing resources"));  // released once
  // The second attempt adds no further loss notices, only the resets for A and C.
  EXPECT_EQ(g_events, (std::vector<std::string>{"A lost", "B lost", "C lost", "A reset", "C reset"}));
  EXPECT_FALSE(QX::System::IsDeviceLost());
  delete b;
}

TEST_F(DeviceLossTest, AMinimisedWindowDropsEveryFrameAndNeverResets) {
  Listener a("A");
  QxSystemPresent();
  ShowWindow(m_host->m_hWnd, SW_MINIMIZE);
  // The device could be reset now, so the minimised window alone is what holds the reset back.
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
  const uint32_t nPresents = d3d9sim::PresentCount();
  std::string out;
  for (int i = 0; i < 8; ++i) out += Present();
  EXPECT_FALSE(Has(out, "Device lost!"));
  EXPECT_EQ(m_host->m_nResets, 0);
  EXPECT_TRUE(g_events.empty());
  // The count is unchanged after eight calls: the frames were dropped before they reached the
  // device.
  EXPECT_EQ(d3d9sim::PresentCount(), nPresents);
  ShowWindow(m_host->m_hWnd, SW_RESTORE);
  // The device has asked for a reset all along, so the first handled frame after the restore
  // performs it.
  for (int i = 0; i < 2; ++i) QxSystemPresent();
  EXPECT_EQ(m_host->m_nResets, 1);
}

TEST_F(DeviceLossTest, TheEngineRunsBothThreadsAndItsStopNeedsNoTick) {
  EXPECT_TRUE(QX::System::GetVSync().IsRunning());
  EXPECT_TRUE(QX::Draw::Geometry::RequestManager::Get().IsRunning());
  EXPECT_EQ(QX::System::GetVSync().GetRefreshRate(), 60.0f);
  // TearDown calls this again, so a second stop has to be harmless.
  QxSystemFinalize();
  EXPECT_FALSE(QX::System::GetVSync().IsRunning());
  EXPECT_FALSE(QX::Draw::Geometry::RequestManager::Get().IsRunning());
}

}  // namespace
