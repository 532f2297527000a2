// The texture front end over the texture store and the Direct3D 9 contexts, on the Direct3D
// stand-in: built-in slots, groups, pack creation and relocation, pixel textures, locks and
// sampler states, and the store's own failures.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "d3d9/d3dx9tex.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/QtxrBuilder.h"
#include "engine/system/QtxrPack.h"
#include "engine/system/TextureContextXenon.h"
#include "engine/system/TextureStore.h"

namespace {

using namespace qtxrtest;
using QX::Texture::ITextureContext;

class TextureTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x1000000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    QxTextureSetRelocatableIdRange(0x20000000, 0x30000000);
    QxTextureSetIdBase(0);
    QxTextureSetThreadIdOffset(0);
  }
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  static ITextureContext* Ctx(uint32_t id) { return QxTextureGetContext(id); }
  // A 4 x 4 render-target context with its default-pool texture, held once.
  static QX::Texture::TextureContextCommonXenon* MakeTarget(uint32_t id) {
    QX::Texture::TextureContextCommonXenon* c = QxTextureGetManager()->CreateContext(id, D3DFMT_A8R8G8B8, 4, 4, 1, 0);
    if (!c) return nullptr;
    c->AddRef();
    c->SetRenderTarget(1);
    EXPECT_EQ(c->CreateRenderTarget(1), 0);
    return c;
  }
  static int32_t Refs(uint32_t id) {
    auto* p = dynamic_cast<QX::Texture::TextureContext*>(Ctx(id));
    return p ? p->GetRefCount() : -1;
  }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(TextureTest, BuiltInSlotAnswersEvenWhenEmpty) {
  ITextureContext* p = nullptr;
  ASSERT_EQ(QxTextureLookup(0xFFFFFFF5u, &p), 0);
  ASSERT_NE(p, nullptr);
  uint32_t id = 0, w = 1, h = 1;
  p->GetId(&id);
  p->GetSize(&w, &h);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 0u);
  IDirect3DBaseTexture9* pNative = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  QxTextureGetNative(0xFFFFFFF5u, &pNative);
  EXPECT_EQ(pNative, nullptr);  // an empty slot has no device texture
  EXPECT_EQ(QxTextureLookup(0x10000000u, &p), 1);
  EXPECT_EQ(p, nullptr);
}

TEST_F(TextureTest, MemorySizeAndReleaseOfAnEmptyGroup) {
  uint32_t n = 0;
  QxTextureGetModule()->GetMemorySize(0, 2048, &n);
  EXPECT_EQ(n, 753664u);
  EXPECT_EQ(QxTextureReleaseGroup(7), E_INVALIDARG);
  uint32_t info[3] = {0, 0, 0};
  EXPECT_EQ(QxTextureGetMemoryInfo(info), 1);
  EXPECT_EQ(info[0], 753664u);
  EXPECT_EQ(info[2], 753664u);
}

TEST_F(TextureTest, PackInTwoGroupsIsCreatedOnceAndOutlivesEitherRelease) {
  std::vector<Entry> e(2);
  const std::vector<uint8_t> pack = MakePackKind1(e);
  const size_t nBefore = d3d9sim::CountCalls("CreateTexture");
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000100, 1, 48), 2);
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000100, 1, 49), 2);
  EXPECT_EQ(d3d9sim::CountCalls("CreateTexture") - nBefore, 2u);  // each texture once
  EXPECT_EQ(Refs(0x10000100), 2);
  EXPECT_EQ(QxTextureGetGroupCount(48), 2u);
  EXPECT_EQ(QxTextureGetGroupMember(48, 0), 0x10000100u);  // oldest first
  EXPECT_EQ(QxTextureGetGroupMember(48, 1), 0x10000101u);
  EXPECT_EQ(QxTextureReleaseGroup(48), 0);
  EXPECT_EQ(QxTextureGetGroupCount(48), 0u);
  EXPECT_NE(Ctx(0x10000100), nullptr);
  EXPECT_EQ(Refs(0x10000101), 1);
  EXPECT_EQ(QxTextureReleaseGroup(49), 0);
  EXPECT_EQ(Ctx(0x10000100), nullptr);  // last reference gone: absent
  EXPECT_EQ(Ctx(0x10000101), nullptr);
  EXPECT_EQ(QxTextureGetManager()->GetTakenCount(), 0u);
}

// Two loader threads load the same pack into their own groups and release them again, 100
// rounds: a texture that one thread's last release takes away is never the one the other thread
// has just found, and every device texture goes with its last reference.
TEST_F(TextureTest, TwoLoaderThreadsOnOnePackLeaveNothingBehind) {
  std::vector<Entry> e(4);
  const std::vector<uint8_t> pack = MakePackKind1(e);
  const size_t nLive = d3d9sim::LiveObjects();
  for (int nRound = 0; nRound < 100; ++nRound) {
    std::atomic<int> nReady{0};
    auto load = [&](uint32_t nGroup) {
      ++nReady;
      while (nReady.load() < 2) {
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000300, 1, nGroup), 4);
        EXPECT_EQ(QxTextureReleaseGroup(nGroup), 0);
      }
    };
    std::thread a(load, 80), b(load, 81);
    a.join();
    b.join();
    for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(Ctx(0x10000300 + i), nullptr) << nRound;
    ASSERT_EQ(QxTextureGetManager()->GetTakenCount(), 0u) << nRound;
    ASSERT_EQ(d3d9sim::LiveObjects(), nLive) << nRound;
  }
  EXPECT_EQ(QxTextureGetModule()->GetRegisteredCount(), 0);
}

TEST_F(TextureTest, FormatCodesAndLevelCountZero) {
  std::vector<Entry> e(3);
  e[0].nFormat = 5;  // A8
  e[0].image = MakeDds(4, 4, 'a');
  e[1].nFormat = 3;  // no format: taken from the image
  e[2].nLevels = 0;  // nothing created, still filed
  const std::vector<uint8_t> pack = MakePackKind1(e);
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000200, 1, 50), 3);
  uint32_t f = 0;
  Ctx(0x10000200)->GetFormat(&f);
  EXPECT_EQ(f, 28u);
  Ctx(0x10000201)->GetFormat(&f);
  EXPECT_EQ(f, 0u);
  IDirect3DBaseTexture9* pNative = nullptr;
  QxTextureGetNative(0x10000201, &pNative);
  EXPECT_NE(pNative, nullptr);
  EXPECT_EQ(Ctx(0x10000202), nullptr);
  EXPECT_EQ(QxTextureGetGroupCount(50), 3u);
  EXPECT_EQ(QxTextureReleaseGroup(50), 0);
}

TEST_F(TextureTest, ImageTexelsReachTheTextureAndLockReportsTheDataSize) {
  std::vector<Entry> e(1);
  e[0].image = MakeDds(4, 4, 'A', 1, false, 0x7E);
  const std::vector<uint8_t> pack = MakePackKind1(e);
  ASSERT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000300, 1, 51), 1);
  void* pBits = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  ASSERT_EQ(QxTextureLock(0x10000300, 0, 0, &pBits, &nPitch, &nSize), 1);
  EXPECT_EQ(nPitch, 16u);
  EXPECT_EQ(nSize, e[0].image.size());
  EXPECT_EQ(static_cast<uint8_t*>(pBits)[0], 0x7E);
  EXPECT_EQ(QxTextureUnlock(0x10000300, 0, 0), 1);
  // One level: level 1 is refused with a null pointer.
  pBits = &nPitch;
  EXPECT_EQ(Ctx(0x10000300)->LockLevel(0, 1, &pBits, &nPitch, &nSize), E_INVALIDARG);
  EXPECT_EQ(pBits, nullptr);
  EXPECT_EQ(Ctx(0x10000300)->LockLevel(0, 0, nullptr, &nPitch, &nSize), E_INVALIDARG);
  EXPECT_EQ(QxTextureLock(0x10009999, 0, 0, &pBits, &nPitch, &nSize), 0);
  EXPECT_EQ(QxTextureReleaseGroup(51), 0);
}

TEST_F(TextureTest, LockingALevelBeyondTheMipChainIsRefused) {
  std::vector<Entry> e(1);
  e[0].nLevels = 3;
  e[0].image = MakeDds(16, 16, 'A', 3);
  e[0].nWidth = 16;
  e[0].nHeight = 16;
  const std::vector<uint8_t> pack = MakePackKind1(e);
  ASSERT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000310, 1, 51), 1);
  void* pBits = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  ASSERT_EQ(Ctx(0x10000310)->LockLevel(0, 2, &pBits, &nPitch, &nSize), 0);
  EXPECT_NE(pBits, nullptr);
  EXPECT_EQ(Ctx(0x10000310)->UnlockLevel(0, 2), 0);
  pBits = &nPitch;
  EXPECT_EQ(Ctx(0x10000310)->LockLevel(0, 5, &pBits, &nPitch, &nSize), E_INVALIDARG);
  EXPECT_EQ(pBits, nullptr);
  EXPECT_EQ(Ctx(0x10000310)->UnlockLevel(0, 5), E_INVALIDARG);
  EXPECT_EQ(QxTextureReleaseGroup(51), 0);
}

TEST_F(TextureTest, PixelTexturesFromNullAreClearedAndSizedByFormat) {
  ASSERT_EQ(QxTextureCreateFromData(nullptr, 0x10000400, 4, 2, 128, 4, 52), 1);
  void* pBits = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  ASSERT_EQ(QxTextureLock(0x10000400, 0, 0, &pBits, &nPitch, &nSize), 1);
  EXPECT_EQ(nSize, 8u);
  const std::vector<uint8_t> zero(8, 0);
  EXPECT_EQ(std::memcmp(pBits, zero.data(), 8), 0);
  QxTextureUnlock(0x10000400, 0, 0);
  uint32_t f = 0;
  Ctx(0x10000400)->GetFormat(&f);
  EXPECT_EQ(f, 128u);  // the caller's code is kept
  // Level count 4 still makes one plain level.
  IDirect3DBaseTexture9* pNative = nullptr;
  QxTextureGetNative(0x10000400, &pNative);
  ASSERT_NE(pNative, nullptr);
  EXPECT_EQ(pNative->GetLevelCount(), 1u);
  ASSERT_EQ(QxTextureCreateFromData(nullptr, 0x10000401, 3, 5, 115, 1, 52), 1);
  ASSERT_EQ(QxTextureLock(0x10000401, 0, 0, &pBits, &nPitch, &nSize), 1);
  EXPECT_EQ(nSize, 3u * 5u * 8u);
  QxTextureUnlock(0x10000401, 0, 0);
  // A device failure is a failure, not a success.
  d3d9sim::InjectFailure("CreateTexture", E_OUTOFMEMORY);
  EXPECT_EQ(QxTextureCreateFromData(nullptr, 0x10000402, 4, 4, 129, 1, 52), -1);
  EXPECT_EQ(Ctx(0x10000402), nullptr);
  EXPECT_EQ(QxTextureReleaseGroup(52), 0);
}

TEST_F(TextureTest, MipContextsAloneSetAnisotropy) {
  std::vector<Entry> e(2);
  e[1].nLevels = 3;
  e[1].image = MakeDds(4, 4, 'A', 3);
  const std::vector<uint8_t> pack = MakePackKind1(e);
  ASSERT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000500, 1, 53), 2);
  IDirect3DDevice9* d = QxSystemGetDevice();
  d->SetSamplerState(2, D3DSAMP_MAXANISOTROPY, 1);
  EXPECT_EQ(QxTextureBindWithStates(2, 0x10000500, 2, 2, 2, 3, 0.0f), 0);
  EXPECT_EQ(d3d9sim::SamplerState(d, 2, D3DSAMP_MAXANISOTROPY), 1u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 2, D3DSAMP_MIPFILTER), 0u);
  EXPECT_EQ(QxTextureBindWithStates(2, 0x10000501, 2, 2, 2, 3, 0.0f), 0);
  EXPECT_EQ(d3d9sim::SamplerState(d, 2, D3DSAMP_MAXANISOTROPY), 4u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 2, D3DSAMP_MIPFILTER), 2u);
  EXPECT_NE(d3d9sim::BoundTexture(d, 2), nullptr);
  EXPECT_EQ(QxTextureBindChecked(2, 0x10009999), E_FAIL);
  d->SetTexture(2, nullptr);
  EXPECT_EQ(QxTextureReleaseGroup(53), 0);
}

TEST_F(TextureTest, GidxIdsInsideTheRelocatableRangeTakeTheIdBase) {
  // Table of "GIDX" values and the id each is created under with base 0x10000.
  const struct {
    uint32_t nGidx, nExpected;
  } kCases[] = {{0x20000000, 0x20000000}, {0x20000001, 0x20010001}, {0x2FFFFFFF, 0x3000FFFF}, {0x30000000, 0x30000000}};
  std::vector<Entry> e(4);
  for (size_t i = 0; i < 4; ++i) e[i].nId = kCases[i].nGidx;
  e[1].bOtherRecordFirst = true;  // "GIDX" as the second record
  const std::vector<uint8_t> pack = MakePackKind1(e);
  QxTextureSetIdBase(0x10000);
  ASSERT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0, 0, 54), 4);
  for (const auto& c : kCases) EXPECT_NE(Ctx(c.nExpected), nullptr) << std::hex << c.nGidx;
  EXPECT_EQ(Ctx(0x20000001), nullptr);
  // The pack itself is not rewritten, so a second creation finds the same ids.
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0, 0, 55), 4);
  EXPECT_EQ(Refs(0x20010001), 2);
  QxTextureSetIdBase(0);
  QxTextureReleaseAll();
  EXPECT_EQ(QxTextureGetGroupCount(54), 0u);
  EXPECT_EQ(Ctx(0x20010001), nullptr);
}

TEST_F(TextureTest, ThreadRelativeIdsAndTheThreadGroup) {
  std::vector<Entry> e(1);
  const std::vector<uint8_t> pack = MakePackKind1(e);
  std::thread t([&] {
    QxTextureSetThreadIdOffset(0x40000000);
    QxTextureSetThreadGroup(60);
    EXPECT_EQ(QxTextureCreateFromPackInThreadGroup(pack.data(), pack.size(), 0x123, 1), 1);
  });
  t.join();
  EXPECT_NE(Ctx(0x40000123), nullptr);
  EXPECT_EQ(QxTextureGetGroupCount(60), 1u);
  EXPECT_EQ(QxTextureReleaseGroup(60), 0);
}

TEST_F(TextureTest, EntriesWithoutIdsAndBadPacks) {
  std::vector<Entry> e(2);
  e[1].bHasId = false;  // header size exactly 48: no extension block
  e[1].nId = 0;
  std::vector<uint8_t> pack = MakePackKind1(e);
  EXPECT_EQ(Get32(pack, 16 + Get32(pack, 16) + 0x0C) & 0xFFFF, 48u);
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0, 0, 56), -3);
  EXPECT_NE(Ctx(0x10000001), nullptr);  // the entry before stays created and filed
  EXPECT_EQ(QxTextureGetGroupCount(56), 1u);
  EXPECT_EQ(QxTextureReleaseGroup(56), 0);
  EXPECT_EQ(QxTextureCreateFromPack(nullptr, 0, 0, 0, 56), -2);
  std::vector<uint8_t> bad = pack;
  bad[4] = 1;
  bad[5] = 12;  // kind 1 allows layout 0 only
  EXPECT_EQ(QxTextureCreateFromPack(bad.data(), bad.size(), 0, 1, 56), -2);
  // Cut short: the second entry's image runs past the size given; nothing is created.
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size() - 1, 0x10000600, 1, 56), -3);
  EXPECT_EQ(Ctx(0x10000600), nullptr);
  // A format code above 46 fails the creation.
  e[1].bHasId = true;
  e[1].nFormat = 47;
  pack = MakePackKind1(e);
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000610, 1, 56), -1);
  EXPECT_NE(Ctx(0x10000610), nullptr);
  EXPECT_EQ(QxTextureReleaseGroup(56), 0);
}

TEST_F(TextureTest, BadImageGivesTheLoaderCodeAndCreatesNothing) {
  std::vector<Entry> e(1);
  e[0].image.resize(100);  // shorter than a "DDS " header
  const std::vector<uint8_t> pack = MakePackKind1(e);
  const size_t nLive = d3d9sim::LiveObjects();
  QX::Texture::QtxrEntry entry;
  QX::Texture::QtxrWalker w;
  ASSERT_EQ(w.Begin(pack.data(), pack.size()), 0);
  ASSERT_EQ(w.Next(&entry), 1);
  QX::Texture::TextureContextXenon c(0x10000700, 21, 4, 4);
  EXPECT_EQ(c.Create(1, &entry, 1, 0), D3DXERR_INVALIDDATA);
  EXPECT_EQ(c.GetTexture(), nullptr);
  EXPECT_EQ(d3d9sim::LiveObjects(), nLive);
  // Through the module the context goes back to the pool.
  QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000700, 1, 57);
  EXPECT_EQ(Ctx(0x10000700), nullptr);
  EXPECT_EQ(QxTextureGetManager()->GetTakenCount(), 0u);
}

TEST_F(TextureTest, AnIdTheMapCannotTakeFailsTheCreation) {
  // Two pixel textures under one id: the second would be found by no lookup.
  ASSERT_EQ(QxTextureCreateFromData(nullptr, 0x10000800, 4, 4, 129, 1, 58), 1);
  QX::Texture::TextureContextManager* m = QxTextureGetManager();
  const uint32_t nTaken = m->GetTakenCount();
  EXPECT_EQ(QxTextureCreateFromData(nullptr, 0x10000800, 4, 4, 129, 1, 58), -1);
  EXPECT_EQ(m->GetTakenCount(), nTaken);  // the block went back to the pool
  EXPECT_EQ(QxTextureGetGroupCount(58), 1u);
  EXPECT_EQ(QxTextureReleaseGroup(58), 0);
  EXPECT_EQ(m->GetTakenCount(), 0u);
}

TEST_F(TextureTest, ADrawsHoldKeepsATextureItsGroupReleasesUntilTheDrawLetsGo) {
  // The render thread's look-up for a draw holds a store context: when the window thread releases
  // its group meanwhile, the context lives on until the draw lets go, and only then leaves the id
  // map and goes back to the pool (before, the draw could bind a context already returned).
  ASSERT_EQ(QxTextureCreateFromData(nullptr, 0x10000a00, 4, 4, 129, 1, 60), 1);
  QX::Texture::TextureContextManager* m = QxTextureGetManager();
  const uint32_t nTaken = m->GetTakenCount();
  ITextureContext* p = nullptr;
  bool bHeld = false;
  ASSERT_EQ(m->LookupForDraw(0x10000a00, &p, &bHeld), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(bHeld);
  EXPECT_EQ(Refs(0x10000a00), 2);
  EXPECT_EQ(QxTextureReleaseGroup(60), 0);
  EXPECT_EQ(Refs(0x10000a00), 1);  // the draw's alone
  EXPECT_EQ(m->GetTakenCount(), nTaken);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(p->GetSize(&w, &h), 0);
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(p->Release(), 0);
  EXPECT_EQ(Ctx(0x10000a00), nullptr);
  EXPECT_EQ(m->GetTakenCount(), nTaken - 1);
  // A built-in slot is never returned to the pool: it is looked up without a hold, and an id
  // nothing names is refused.
  ASSERT_EQ(m->LookupForDraw(0xFFFFFFF2u, &p, &bHeld), 0);
  EXPECT_FALSE(bHeld);
  EXPECT_EQ(m->LookupForDraw(0x10000a01, &p, &bHeld), 1);
  EXPECT_FALSE(bHeld);
  EXPECT_EQ(p, nullptr);
}

TEST_F(TextureTest, InfoObjectAnswersWithoutAReference) {
  ASSERT_EQ(QxTextureCreateFromData(nullptr, 0x10000900, 8, 2, 129, 1, 59), 1);
  QX::Texture::ITextureInfoUser* p = nullptr;
  ASSERT_EQ(QxTextureGetInfo(0x10000900, &p), 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetWidth(), 8);
  EXPECT_EQ(p->GetHeight(), 2);
  EXPECT_EQ(p->GetFormat(), 129);
  EXPECT_EQ(p->GetLevelCount(), 1);
  EXPECT_EQ(p->GetReserved(), -2);
  void* pAddress = &pAddress;
  EXPECT_EQ(p->GetLevelAddress(&pAddress), -1);
  EXPECT_EQ(pAddress, nullptr);
  EXPECT_EQ(Refs(0x10000900), 1);
  QxTextureFreeInfo(p);
  // An unknown id: 0, and the object is set to null.
  p = reinterpret_cast<QX::Texture::ITextureInfoUser*>(&pAddress);
  EXPECT_EQ(QxTextureGetInfo(0x10009999, &p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(QxTextureReleaseGroup(59), 0);
}

TEST_F(TextureTest, SeparateBlockRelocationIsIdempotent) {
  std::vector<Entry> e(3);
  e[1].image = MakeDds(8, 8);
  e[1].nWidth = e[1].nHeight = 8;
  std::vector<uint8_t> data;
  std::vector<uint8_t> pack = MakePackKind2(e, 12, &data);
  // The images as an item right after the pack, as in a package.
  std::vector<uint8_t> block(pack.size() + 64 + data.size());
  std::memcpy(block.data(), pack.data(), pack.size());
  uint8_t* pPack = block.data();
  uint8_t* pData = block.data() + pack.size() + 64;
  std::memcpy(pData, data.data(), data.size());
  EXPECT_EQ(QxTextureCreateFromPack(pPack, pack.size(), 0, 1, 61), -3);  // not relocated yet
  ASSERT_EQ(QxTextureRelocatePack(pPack, pack.size(), pData, data.size()), 1);
  const uint32_t nEntry0 = 16;
  EXPECT_EQ(pPack + nEntry0 + Get32(block, nEntry0 + 0x20), pData);
  EXPECT_EQ(Get32(block, nEntry0 + 4), 0x7C1Du);
  const std::vector<uint8_t> once(block.begin(), block.begin() + static_cast<ptrdiff_t>(pack.size()));
  ASSERT_EQ(QxTextureRelocatePack(pPack, pack.size(), pData, data.size()), 1);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + static_cast<ptrdiff_t>(pack.size())), once);
  EXPECT_EQ(QxTextureCreateFromPack(pPack, pack.size(), 0x10000A00, 1, 61, pData, data.size()), 3);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(QxTextureGetSize(0x10000A01, &w, &h), 1);
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(QxTextureReleaseGroup(61), 0);
}

TEST_F(TextureTest, RelocationThatWouldLeaveTheBlockChangesNothing) {
  std::vector<Entry> e(2);
  std::vector<uint8_t> data;
  std::vector<uint8_t> pack = MakePackKind2(e, 12, &data);
  const std::vector<uint8_t> before = pack;
  // A block too small for the second image.
  EXPECT_EQ(QxTextureRelocatePack(pack.data(), pack.size(), data.data(), data.size() - 1), 0);
  EXPECT_EQ(pack, before);
  EXPECT_EQ(QxTextureRelocatePack(pack.data(), pack.size(), nullptr, 0), 0);
  EXPECT_EQ(QxTextureRelocatePack(nullptr, 0, data.data(), data.size()), 0);
  // A walk outside the pack.
  EXPECT_EQ(QxTextureRelocatePack(pack.data(), 40, data.data(), data.size()), 0);
  EXPECT_EQ(pack, before);
  // Layout 0 is not relocated.
  std::vector<uint8_t> self = MakePackKind2(e, 0);
  EXPECT_EQ(QxTextureRelocatePack(self.data(), self.size(), self.data(), self.size()), 0);
}

TEST_F(TextureTest, PackGivenAsItsOwnBlockIsOnlyMarked) {
  std::vector<Entry> e(2);
  std::vector<uint8_t> pack = MakePackKind2(e, 0);
  pack[5] = 12;  // images inside the pack, addressed by offsets
  const std::vector<uint8_t> before = pack;
  ASSERT_EQ(QxTextureRelocatePack(pack.data(), pack.size(), pack.data(), pack.size()), 1);
  const uint32_t nSecond = 16 + (Get32(pack, 16 + 0x0C) & 0xFFFF);
  EXPECT_EQ(Get32(pack, 16 + 0x20), Get32(before, 16 + 0x20));
  EXPECT_EQ(Get32(pack, nSecond + 0x20), Get32(before, nSecond + 0x20));
  EXPECT_EQ(Get32(pack, 16 + 4), 0x7C1Du);
  EXPECT_EQ(Get32(pack, nSecond + 4), 0x7C1Du);
  EXPECT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000B00, 1, 62), 2);
  EXPECT_EQ(QxTextureReleaseGroup(62), 0);
}

TEST_F(TextureTest, RenderTargetContextLocksThroughAReadBackCopy) {
  QX::Texture::TextureContextCommonXenon* c = MakeTarget(0x10000C00);
  ASSERT_NE(c, nullptr);
  void* pBits = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  d3d9sim::ClearCalls();
  ASSERT_EQ(c->LockLevel(0, 0, &pBits, &nPitch, &nSize), 0);
  EXPECT_NE(pBits, nullptr);
  EXPECT_EQ(d3d9sim::CountCalls("GetRenderTargetData"), 1u);
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_SYSTEMMEM), 1u);
  EXPECT_EQ(c->UnlockLevel(0, 0), 0);
  EXPECT_EQ(d3d9sim::CountCalls("UpdateSurface"), 1u);
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_SYSTEMMEM), 0u);
  // Level 1 of a render target is never read back, and the copy does not stay.
  EXPECT_EQ(c->LockLevel(0, 1, &pBits, &nPitch, &nSize), E_INVALIDARG);
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_SYSTEMMEM), 0u);
  c->Release();
  EXPECT_EQ(QxTextureGetContext(0x10000C00), nullptr);
}

// What is written through a render target's read-back copy reaches the target; a lock and
// unlock without writing leaves it as it was.
TEST_F(TextureTest, RenderTargetLockWithoutWritingKeepsItsContents) {
  QX::Texture::TextureContextCommonXenon* c = MakeTarget(0x10000C10);
  ASSERT_NE(c, nullptr);
  void* pBits = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  ASSERT_EQ(c->LockLevel(0, 0, &pBits, &nPitch, &nSize), 0);
  ASSERT_GE(nPitch, 16u);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 16; ++x) static_cast<uint8_t*>(pBits)[y * nPitch + x] = static_cast<uint8_t>(y * 16 + x + 1);
  ASSERT_EQ(c->UnlockLevel(0, 0), 0);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(c->LockLevel(0, 0, &pBits, &nPitch, &nSize), 0);
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 16; ++x)
        ASSERT_EQ(static_cast<uint8_t*>(pBits)[y * nPitch + x], y * 16 + x + 1) << round << " " << x << "," << y;
    ASSERT_EQ(c->UnlockLevel(0, 0), 0);
    EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_SYSTEMMEM), 0u);
  }
  c->Release();
}

TEST_F(TextureTest, MipAndCubeContextsRefusePixelsAndLocks) {
  QX::Texture::TextureContextMipMapXenon mip(0x10000D00, 21, 4, 4);
  EXPECT_EQ(mip.CreateFromPixels(nullptr, 1, 1), E_NOTIMPL);
  std::vector<Entry> e(1);
  e[0].bCube = true;
  e[0].image = MakeDds(4, 4, 'A', 1, true);
  const std::vector<uint8_t> pack = MakePackKind1(e);
  ASSERT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0x10000D01, 1, 63), 1);
  IDirect3DBaseTexture9* pNative = nullptr;
  QxTextureGetNative(0x10000D01, &pNative);
  ASSERT_NE(pNative, nullptr);
  EXPECT_EQ(pNative->GetType(), D3DRTYPE_CUBETEXTURE);
  void* pBits = &pBits;
  uint32_t nPitch = 0, nSize = 0;
  EXPECT_EQ(Ctx(0x10000D01)->LockLevel(0, 0, &pBits, &nPitch, &nSize), E_FAIL);
  EXPECT_EQ(pBits, nullptr);
  EXPECT_EQ(Ctx(0x10000D01)->UnlockLevel(0, 0), E_FAIL);
  EXPECT_EQ(QxTextureReleaseGroup(63), 0);
}

// Render-target contexts lose their device textures with the device and get them back, empty,
// after the reset (a mip-map context with 3 levels whatever it had); managed textures stay as
// they are. The stand-in refuses a reset while any default-pool texture is alive.
TEST_F(TextureTest, DeviceLossReleasesAndRecreatesRenderTargetContexts) {
  using QX::Texture::TextureContextCommonXenon;
  auto& m = *QxTextureGetManager();
  auto make = [&](uint32_t id, uint32_t fmt, uint32_t levels, int32_t bTarget) {
    TextureContextCommonXenon* c = m.CreateContext(id, fmt, 8, 8, levels, 0);
    EXPECT_NE(c, nullptr);
    c->AddRef();
    c->SetRenderTarget(bTarget);
    EXPECT_EQ(c->CreateRenderTarget(levels), 0);
    return c;
  };
  EXPECT_EQ(QX::Texture::CountDeviceTextures(), 0u);
  TextureContextCommonXenon* pColour = make(0x10000E00, D3DFMT_A8R8G8B8, 1, 1);
  TextureContextCommonXenon* pMip = make(0x10000E01, D3DFMT_A8R8G8B8, 2, 1);
  TextureContextCommonXenon* pDepth = make(0x10000E02, D3DFMT_D24S8, 1, 1);
  TextureContextCommonXenon* pPlain = make(0x10000E03, D3DFMT_A8R8G8B8, 1, 0);  // managed pool
  ASSERT_EQ(pMip->GetTexture()->GetLevelCount(), 2u);
  EXPECT_EQ(QX::Texture::CountDeviceTextures(), 3u);
  EXPECT_FALSE(pPlain->IsListed());
  IDirect3DTexture9* pManaged = pPlain->GetTexture();

  QxSystemPresent();
  d3d9sim::LoseDevice(2);
  d3d9sim::ClearCalls();
  for (int i = 0; i < 12 && m_host->m_nResets == 0; ++i) QxSystemPresent();
  ASSERT_EQ(m_host->m_nResets, 1);
  EXPECT_EQ(QxSystemTestDevice(), 0);
  const std::vector<std::string> calls = d3d9sim::Calls();
  auto has = [&](const std::string& s) {
    for (const std::string& c : calls)
      if (c.rfind(s, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("CreateTexture 8x8 levels=1 usage=0x1 format=21 pool=0"));
  EXPECT_TRUE(has("CreateTexture 8x8 levels=3 usage=0x1 format=21 pool=0"));
  EXPECT_TRUE(has("CreateTexture 8x8 levels=1 usage=0x2 format=75 pool=0"));
  ASSERT_NE(pColour->GetTexture(), nullptr);
  ASSERT_NE(pMip->GetTexture(), nullptr);
  ASSERT_NE(pDepth->GetTexture(), nullptr);
  EXPECT_EQ(pMip->GetTexture()->GetLevelCount(), 3u);
  EXPECT_EQ(pPlain->GetTexture(), pManaged);
  EXPECT_EQ(d3d9sim::LiveResources(QxSystemGetDevice(), D3DPOOL_DEFAULT) >= 3u, true);

  // A released context leaves the list; the others go with the store's teardown.
  pColour->Release();
  EXPECT_EQ(QX::Texture::CountDeviceTextures(), 2u);
  pMip->Release();
  pDepth->Release();
  pPlain->Release();
  EXPECT_EQ(QX::Texture::CountDeviceTextures(), 0u);
}

}  // namespace
