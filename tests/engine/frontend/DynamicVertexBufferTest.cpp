// The dynamic vertex buffer through the front end over the Direct3D stand-in: half sizes,
// 128-byte steps, a full half, rewind at a dropped frame, the upload at hand-off, a failed
// creation, and its device buffers across a device loss.
#include <gtest/gtest.h>

#include <cstring>

#include "d3d9/sim.h"
#include "engine/draw/DeviceLostAware.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/DeviceLoss.h"

namespace {

using QX::Draw::DynamicAllocation;
using QX::Draw::DynamicVertexBuffer;

class DynamicVertexBufferTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = new enginetest::TestHost();
    m_host->m_requested.nWindowWidth = 1280;
    m_host->m_requested.nWindowHeight = 720;
    QxMemSetAllocator(0, nullptr);
    // Word 2 is the dynamic vertex buffer's size at engine start: 10 MiB, which gives two halves
    // of 5 MiB.
    QxMemoryConfig config{{0x3000000, 0, 10u << 20, 0, 0, 0}};
    QxMemConfigure(&config);
    QxSystemSetRenderHost(m_host);
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x1000000);
    ASSERT_NE(B(), nullptr);
  }
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  static DynamicVertexBuffer* B() { return DynamicVertexBuffer::GetInstance(); }
  // The first word is what is left in the current half and the second is the size of a half; they
  // are equal while nothing has been handed out.
  static uint32_t Remaining() {
    uint32_t an[2] = {};
    QxSystemGetDynamicVertexBufferState(an);
    return an[0];
  }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(DynamicVertexBufferTest, HalvesAreHalfTheSizeRoundedDownTo128) {
  uint32_t an[2] = {};
  ASSERT_EQ(QxSystemGetDynamicVertexBufferState(an), 1);
  EXPECT_EQ(an[0], 5u << 20);
  EXPECT_EQ(an[1], 5u << 20);
  EXPECT_EQ(QxSystemGetDynamicVertexBufferState(nullptr), 0);
  ASSERT_EQ(QxDrawRecreateDynamicVertexBuffer(1000), 1);
  // 1000 / 2 = 500, rounded down to a multiple of 128, is 384, or three steps.
  EXPECT_EQ(B()->GetHalfSize(), 384u);
  // Size 0 is accepted and succeeds, but leaves halves of no size: allocations return null and the
  // earlier device buffers are gone.
  EXPECT_EQ(QxDrawRecreateDynamicVertexBuffer(0), 1);
  EXPECT_EQ(B()->GetHalfSize(), 0u);
  EXPECT_EQ(B()->Allocate(1, nullptr), nullptr);
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_DEFAULT), 0u);
}

TEST_F(DynamicVertexBufferTest, AllocationsStepBy128AndAFullHalfAnswersNull) {
  ASSERT_EQ(QxDrawRecreateDynamicVertexBuffer(1000), 1);
  DynamicAllocation a, b, c;
  unsigned char* p1 = static_cast<unsigned char*>(B()->Allocate(1, &a));
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(a.nOffset, 0u);
  EXPECT_NE(a.pVertexBuffer, nullptr);
  // A request for one byte uses a full step: 384 - 128 = 256.
  EXPECT_EQ(Remaining(), 256u);
  // 257 rounds up to 384, more than the 256 left. The refusal takes nothing, as the next block
  // still starts at 128.
  EXPECT_EQ(B()->Allocate(257, &b), nullptr);
  EXPECT_EQ(b.nOffset, 0u);
  // Index blocks come from the same memory and the same cursor as vertex blocks, so this one
  // directly follows the first.
  unsigned char* p2 = static_cast<unsigned char*>(B()->AllocateIndices(128, &c));
  ASSERT_EQ(p2, p1 + 128);
  EXPECT_EQ(c.nOffset, 128u);
  EXPECT_NE(c.pIndexBuffer, nullptr);
  EXPECT_NE(B()->Allocate(128, nullptr), nullptr);  // ends exactly at the end of the half
  EXPECT_EQ(Remaining(), 0u);
  EXPECT_EQ(B()->Allocate(1, nullptr), nullptr);
  // Starts the same half again from its beginning without uploading, so the first address is
  // handed out once more.
  B()->Rewind();
  ASSERT_EQ(B()->Allocate(256, &a), p1);
  EXPECT_EQ(a.nOffset, 0u);
}

TEST_F(DynamicVertexBufferTest, HandOffUploadsTheWholeHalfAndSwitches) {
  ASSERT_EQ(QxDrawRecreateDynamicVertexBuffer(1000), 1);
  DynamicAllocation a;
  unsigned char* p = static_cast<unsigned char*>(B()->Allocate(4, &a));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcd", 4);
  IDirect3DVertexBuffer9* pVertex = a.pVertexBuffer;
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_EQ(B()->GetCurrentHalf(), 1u);
  EXPECT_EQ(Remaining(), 384u);
  void* pData = nullptr;
  // Locks the device buffer itself to see what the upload left there, not the memory the caller
  // wrote to.
  ASSERT_EQ(pVertex->Lock(0, 0, &pData, 0), D3D_OK);
  EXPECT_EQ(std::memcmp(pData, "abcd", 4), 0);
  pVertex->Unlock();
  DynamicAllocation b;
  B()->Allocate(4, &b);
  // Each half has its own vertex buffer, so the pointer from an earlier allocation must not be
  // reused after a hand-off.
  EXPECT_NE(b.pVertexBuffer, pVertex);
}

TEST_F(DynamicVertexBufferTest, FailedLockKeepsFillingTheSameHalf) {
  ASSERT_EQ(QxDrawRecreateDynamicVertexBuffer(1000), 1);
  B()->Allocate(128, nullptr);
  // Makes the next Lock fail, once.
  d3d9sim::InjectFailure("Lock", E_FAIL, 1);
  B()->UploadAndSwitch();
  EXPECT_EQ(B()->GetCurrentHalf(), 0u);
  DynamicAllocation a;
  ASSERT_NE(B()->Allocate(1, &a), nullptr);
  // The fill level stays at 128 as well, so blocks written before the failed upload are not
  // overwritten and go out with the next one.
  EXPECT_EQ(a.nOffset, 128u);
}

TEST_F(DynamicVertexBufferTest, FailedCreationHandsOutNoMemory) {
  d3d9sim::InjectFailure("CreateVertexBuffer", E_OUTOFMEMORY, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QxDrawRecreateDynamicVertexBuffer(1000), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be created"), std::string::npos);
  DynamicAllocation a;
  // A value other than 0, to show that a refused allocation still clears the offset.
  a.nOffset = 7;
  EXPECT_EQ(B()->Allocate(1, &a), nullptr);
  EXPECT_EQ(a.nOffset, 0u);
  EXPECT_EQ(B()->AllocateIndices(1, nullptr), nullptr);
  EXPECT_EQ(Remaining(), 0u);
  // Nothing stays behind from the creation that failed part-way.
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_DEFAULT), 0u);
  B()->UploadAndSwitch();  // nothing to upload
  // The injected failure is used up, so the same call succeeds and the buffer recovers without an
  // engine restart.
  EXPECT_EQ(QxDrawRecreateDynamicVertexBuffer(1000), 1);
}

TEST_F(DynamicVertexBufferTest, DeviceBuffersGoAndComeBackAcrossALoss) {
  // A vertex buffer and an index buffer for each of the two halves. Direct3D 9 cannot reset a
  // device while default-pool resources exist, so all four must be released on a loss and created
  // again afterwards.
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_DEFAULT), 4u);
  QxSystemPresent();
  d3d9sim::LoseDevice(3);
  // Presents drive the recovery. The limit of 12 turns a reset that does not come into a failed
  // check instead of an endless loop.
  for (int i = 0; i < 12 && m_host->m_nResets == 0; ++i) QxSystemPresent();
  EXPECT_EQ(m_host->m_nResets, 1);
  EXPECT_EQ(QxSystemTestDevice(), 0);
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_DEFAULT), 4u);
  DynamicAllocation a;
  ASSERT_NE(B()->Allocate(16, &a), nullptr);
  EXPECT_NE(a.pVertexBuffer, nullptr);
  // A reset told with no loss before it replaces the buffers, it does not add to them.
  QX::System::TellDeviceLostAwareReset();
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_DEFAULT), 4u);
}

// What the render thread reads: every block handed out since the half's last upload, vertex and
// index blocks alike, also across a failed upload and after the halves went round.
TEST_F(DynamicVertexBufferTest, HandOffCopiesEveryBlockHandedOutSinceTheLastUpload) {
  ASSERT_EQ(QxDrawRecreateDynamicVertexBuffer(4096), 1);
  // Writes four bytes even for a two-byte request, which fits because each block occupies at least
  // 128 bytes.
  auto put = [](void* p, const char* s) {
    ASSERT_NE(p, nullptr);
    std::memcpy(p, s, 4);
  };
  // A generic lambda, since vertex and index buffers are different interfaces with the same Lock
  // and Unlock calls.
  auto read = [](auto* pBuffer, uint32_t nOffset, const char* s) {
    void* pData = nullptr;
    ASSERT_EQ(pBuffer->Lock(0, 0, &pData, 0), D3D_OK);
    EXPECT_EQ(std::memcmp(static_cast<unsigned char*>(pData) + nOffset, s, 4), 0) << s;
    pBuffer->Unlock();
  };
  DynamicAllocation a, b, c, d;
  put(B()->Allocate(100, &a), "abcd");
  put(B()->AllocateIndices(8, &b), "ijkl");
  put(B()->Allocate(4, &c), "wxyz");
  d3d9sim::InjectFailure("Lock", E_FAIL, 1);
  B()->UploadAndSwitch();  // fails: the next frame goes on in the same half
  put(B()->Allocate(300, &d), "mnop");
  // The three earlier blocks take one step each, 3 * 128 = 384, and the failed upload did not move
  // the cursor back.
  EXPECT_EQ(d.nOffset, 384u);
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_EQ(B()->GetCurrentHalf(), 1u);
  read(a.pVertexBuffer, 0, "abcd");
  // The vertex buffer also receives the index block, at the same offset: a half is copied as a
  // whole, not sorted by kind of block.
  read(a.pVertexBuffer, 128, "ijkl");
  read(b.pIndexBuffer, 128, "ijkl");
  read(a.pVertexBuffer, 256, "wxyz");
  read(a.pVertexBuffer, 384, "mnop");
  // Round the halves: half 0 again, with less in it; the new block replaces the old.
  QxSystemPresent();
  QxDrawWaitIdle();
  DynamicAllocation e, f;
  put(B()->AllocateIndices(2, &e), "qrst");
  put(B()->Allocate(2, &f), "uvwx");
  // The same index buffer as before shows that half 0 is current again, after half 1 was handed
  // off empty.
  EXPECT_EQ(e.pIndexBuffer, b.pIndexBuffer);
  QxSystemPresent();
  QxDrawWaitIdle();
  // The new block starts at offset 0 and replaces the "abcd" left there by the first round.
  read(b.pIndexBuffer, 0, "qrst");
  read(f.pVertexBuffer, 0, "qrst");
  read(f.pVertexBuffer, 128, "uvwx");
}

}  // namespace
