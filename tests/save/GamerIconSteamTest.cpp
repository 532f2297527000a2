/*
 * Runs the Steam icon manager against a simulated Steam and a texture recorder, and checks the
 * copied pixels, the error a failed request leaves and how the worker stops. The fixture installs
 * the texture and id callbacks before it builds the manager and clears them after deleting it.
 * Requests are served by a worker thread, so a test polls the slot with Settle before it reads
 * errors, ids or pixels; the last test serves its queue by hand instead. The recorder's globals
 * are shared with the worker and guarded by g_texLock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "save/platform/GamerIconManagerSteam.h"
#include "steam/sim.h"
#include "steam/steam_api.h"
#include "steam/sim_friends.h"

namespace {

using Icons = COrv7GamerIconManager;

constexpr uint64_t kSelfId = 0x0110000100000701ull;
constexpr uint64_t kPlayerId = 0x0110000100000702ull;

// An engine texture recorder: textures by id with a pitch wider than a row, so a copy that
// ignores the pitch shows.
struct Texture {
  uint32_t uSize = 0;
  uint32_t uPitch = 0;
  std::vector<uint8_t> bits;
  // Locks minus unlocks, so 0 means they are balanced.
  int nLocks = 0;
};
std::mutex g_texLock;
std::map<uint32_t, Texture> g_textures;
bool g_bCreateFails = false;
uint32_t g_uLockBytesCut = 0;  // bytes the lock reports short of the level

// Stores the width as the edge of a square texture and ignores the height. A width of 64 gives a
// pitch of 64 * 4 + 16 = 272 bytes, and the 0xEE fill makes any byte the copy did not touch
// recognisable.
int32_t Create(const void*, uint32_t uId, uint32_t uWidth, uint32_t, uint32_t, uint32_t, uint32_t) {
  std::lock_guard<std::mutex> lock(g_texLock);
  if (g_bCreateFails) return -1;
  Texture& t = g_textures[uId];
  t.uSize = uWidth;
  t.uPitch = uWidth * 4 + 16;
  t.bits.assign(size_t(t.uPitch) * uWidth, 0xEE);
  return 1;
}
// The pointer handed out stays in use after g_texLock is released. It holds until the same id is
// created again or the group is released, because map nodes do not move when other ids are added.
int32_t Lock(uint32_t uId, uint32_t, uint32_t, void** ppBits, uint32_t* pPitch, uint32_t* pSize) {
  std::lock_guard<std::mutex> lock(g_texLock);
  auto it = g_textures.find(uId);
  if (it == g_textures.end()) return 0;
  ++it->second.nLocks;
  *ppBits = it->second.bits.data();
  *pPitch = it->second.uPitch;
  *pSize = uint32_t(it->second.bits.size()) - g_uLockBytesCut;
  return 1;
}
int32_t Unlock(uint32_t uId, uint32_t, uint32_t) {
  std::lock_guard<std::mutex> lock(g_texLock);
  auto it = g_textures.find(uId);
  if (it == g_textures.end()) return 0;
  --it->second.nLocks;
  return 1;
}
int32_t ReleaseGroup(uint32_t) {
  std::lock_guard<std::mutex> lock(g_texLock);
  g_textures.clear();
  return 0;
}
const SGamerIconTextureCalls kCalls{Create, Lock, Unlock, ReleaseGroup};

uint64_t SelfId() { return kSelfId; }
// Slot 2 holds a player; every other slot's player has left the room.
uint64_t PlayerId(int32_t nSlot, int32_t) { return nSlot == 2 ? kPlayerId : 0; }

// Byte i is the seed plus 7 * i, modulo 256, so the four bytes of a pixel all differ and a swapped
// channel shows. Image(64, 1) starts 1, 8, 15, 22.
std::vector<uint8_t> Image(uint32_t uSize, uint8_t uSeed) {
  std::vector<uint8_t> v(size_t(uSize) * uSize * 4);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(uSeed + i * 7);
  return v;
}

class GamerIconSteamTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::Reset();
    ASSERT_TRUE(SteamAPI_Init());
    steamsim::ResetAvatars();
    {
      std::lock_guard<std::mutex> lock(g_texLock);
      g_textures.clear();
      g_bCreateFails = false;
      g_uLockBytesCut = 0;
    }
    CGamerIconManagerSteam::SetTextureCalls(&kCalls);
    CGamerIconManagerSteam::SetSelfIdSource(SelfId);
    CGamerIconManagerSteam::SetPlayerIdSource(PlayerId);
    // Each user and size has its own seed, so pixels taken from the wrong avatar do not match.
    steamsim::SetAvatars(kSelfId, 64, Image(64, 1), 32, Image(32, 2));
    steamsim::SetAvatars(kPlayerId, 64, Image(64, 3), 32, Image(32, 4));
    icons = new CGamerIconManagerSteam();
  }
  // The manager goes first, while its callbacks and the simulated Steam are still in place for its
  // worker.
  void TearDown() override {
    delete icons;
    CGamerIconManagerSteam::SetTextureCalls(nullptr);
    CGamerIconManagerSteam::SetSelfIdSource(nullptr);
    CGamerIconManagerSteam::SetPlayerIdSource(nullptr);
    steamsim::ResetAvatars();
    SteamAPI_Shutdown();
  }
  // Waits until the worker has moved the slot out of queued and loading.
  int32_t Settle(int32_t nSlot) {
    // However long that takes: a worker that never settles hangs until the test's time limit.
    int32_t n = icons->GetState(nSlot);
    while (n == Icons::kQueued || n == Icons::kLoading) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      n = icons->GetState(nSlot);
    }
    return n;
  }
  CGamerIconManagerSteam* icons = nullptr;
};

TEST_F(GamerIconSteamTest, TheSelfIconIsCopiedRowByRowAtThePitchAndTheSameUserCompletesWithoutSteam) {
  EXPECT_EQ(icons->GetIconSize(0), 64);
  EXPECT_EQ(icons->GetIconSize(1), 32);
  ASSERT_EQ(icons->RequestSelfIcon(), 1);
  ASSERT_EQ(Settle(Icons::kSelf), Icons::kDone);
  EXPECT_EQ(icons->GetError(Icons::kSelf), 0);
  EXPECT_EQ(icons->GetLoadedId(Icons::kSelf), kSelfId);
  {
    std::lock_guard<std::mutex> lock(g_texLock);
    for (uint32_t uId : {0xE060u, 0xE061u}) {
      const Texture& t = g_textures.at(uId);
      const std::vector<uint8_t> src = Image(t.uSize, uId == 0xE060u ? 1 : 2);
      EXPECT_EQ(t.nLocks, 0) << "every lock is undone";
      // The step of uSize - 1 visits just the first and the last row: 0 and 63 for the large icon,
      // 0 and 31 for the small one.
      for (uint32_t y = 0; y < t.uSize; y += t.uSize - 1) {
        const uint8_t* d = &t.bits[size_t(y) * t.uPitch];
        const uint8_t* s = &src[size_t(y) * t.uSize * 4];
        // The source bytes 0, 1, 2, 3 land as 2, 1, 3, 0. The first pixel of the large icon, 1, 8,
        // 15, 22, becomes 15, 8, 22, 1.
        EXPECT_EQ(d[0], s[2]);
        EXPECT_EQ(d[1], s[1]);
        EXPECT_EQ(d[2], s[3]);
        EXPECT_EQ(d[3], s[0]);
        EXPECT_EQ(d[t.uSize * 4], 0xEE) << "the bytes past a row are left alone";
      }
    }
  }
  // Both call counts are taken after the first load, so any further avatar or user information
  // call made by the repeated request would show.
  const int nAvatars = steamsim::AvatarCalls();
  const int nInfo = steamsim::RequestUserInformationCalls();
  ASSERT_EQ(icons->RequestSelfIcon(), 1);
  EXPECT_EQ(Settle(Icons::kSelf), Icons::kDone);
  EXPECT_EQ(steamsim::AvatarCalls(), nAvatars);
  EXPECT_EQ(steamsim::RequestUserInformationCalls(), nInfo);
}

TEST_F(GamerIconSteamTest, FailuresEndIdleWithTheirError) {
  struct Case {
    const char* pszRow;
    int32_t nSlot;
    void (*pfnArrange)();
    int32_t nError;
  };
  // Slot 5 gets id 0 from PlayerId. The other rows use slot 2, which has a valid id, so they get
  // past that check and end at a later step.
  const Case cases[] = {
      {"the player left the room", 5, [] {}, CGamerIconManagerSteam::kErrNoId},
      {"an avatar of another size", 2,
       [] { steamsim::SetAvatars(kPlayerId, 48, Image(48, 3), 32, Image(32, 4)); }, CGamerIconManagerSteam::kErrCopy},
      {"a lock too short for its rows", 2,
       [] {
         std::lock_guard<std::mutex> lock(g_texLock);
         // 32 bytes are more than the 16 of padding, so the last row no longer fits. At size 64
         // the lock reports 17408 - 32 = 17376 bytes, while the last row ends at 63 * 272 + 256 =
         // 17392.
         g_uLockBytesCut = 32;
       },
       CGamerIconManagerSteam::kErrCopy},
      {"the image copy fails", 2, [] { steamsim::SetImageCopyFails(true); }, CGamerIconManagerSteam::kErrCopy},
      {"no texture can be made", 2,
       [] {
         std::lock_guard<std::mutex> lock(g_texLock);
         g_bCreateFails = true;
       },
       CGamerIconManagerSteam::kErrTexture},
  };
  for (const Case& c : cases) {
    // Every row needs a fresh manager and simulator, so the fixture is taken down and set up by
    // hand. The framework's own TearDown then clears up after the last row.
    TearDown();
    SetUp();
    c.pfnArrange();
    // The request itself is accepted with 1 in each case; the failure appears later, as an idle
    // slot with an error and no loaded id.
    ASSERT_EQ(icons->RequestIcon(c.nSlot, 0), 1) << c.pszRow;
    EXPECT_EQ(Settle(c.nSlot), Icons::kIdle) << c.pszRow;
    EXPECT_EQ(icons->GetError(c.nSlot), c.nError) << c.pszRow;
    EXPECT_EQ(icons->GetLoadedId(c.nSlot), 0u) << c.pszRow;
  }
}

TEST_F(GamerIconSteamTest, StopEndsAWaitForUserInformationThatNeverComes) {
  steamsim::SetUserInformationPending(kPlayerId, -1);
  ASSERT_EQ(icons->RequestIcon(2, 0), 1);
  // A second call shows that the worker has asked once, got no answer and asked again.
  while (steamsim::RequestUserInformationCalls() < 2)  // until the worker waits, however long that takes
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GE(steamsim::RequestUserInformationCalls(), 2) << "the worker is waiting";
  EXPECT_EQ(icons->Stop(), 1);
  // The state is read without Settle, so Stop has to leave the slot idle before it returns.
  EXPECT_EQ(icons->GetState(2), Icons::kIdle);
  EXPECT_EQ(icons->GetError(2), CGamerIconManagerSteam::kErrNoInfo);
  // A later request starts a fresh worker.
  steamsim::SetUserInformationPending(kPlayerId, 0);
  ASSERT_EQ(icons->RequestIcon(2, 0), 1);
  EXPECT_EQ(Settle(2), Icons::kDone);
}

TEST_F(GamerIconSteamTest, CreateTexturesMakesAllThirtyFour) {
  // No request and no Settle here: the textures must exist when the call returns.
  EXPECT_EQ(icons->CreateTextures(), 1);
  std::lock_guard<std::mutex> lock(g_texLock);
  EXPECT_EQ(g_textures.size(), 34u);
  EXPECT_EQ(g_textures.at(0xE08F).uSize, 32u);
  EXPECT_EQ(g_textures.at(0xE07F).uSize, 64u);
}

TEST_F(GamerIconSteamTest, AnEmptyQueueReturnsStrandedRecordsToIdle) {
  CGamerIconManagerSteam inline_icons;
  inline_icons.ServeInline();
  // These states are written straight into the records with nothing queued behind them, which is
  // what makes them stranded.
  for (int32_t nSlot : {0, 7, Icons::kSelf}) inline_icons.GetRecord(nSlot)->nState = Icons::kLoading;
  inline_icons.GetRecord(9)->nState = Icons::kCancelled;
  inline_icons.GetRecord(4)->nState = Icons::kDone;
  // False means that nothing was queued. The same call returns the loading and cancelled records
  // to idle and leaves the finished slot 4 as it is.
  EXPECT_FALSE(inline_icons.ServeOne());
  for (int32_t nSlot : {0, 7, 9, Icons::kSelf}) EXPECT_EQ(inline_icons.GetState(nSlot), Icons::kIdle) << nSlot;
  EXPECT_EQ(inline_icons.GetState(4), Icons::kDone);
  // A queued request is served in one step.
  ASSERT_EQ(inline_icons.RequestIcon(2, 0), 1);
  EXPECT_TRUE(inline_icons.ServeOne());
  EXPECT_EQ(inline_icons.GetState(2), Icons::kDone);
}

}  // namespace
