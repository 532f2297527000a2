/*
 * Drives the recolouring of one block-compressed texture through two mask textures, from the
 * planning of levels and items to the decoded pixels. The fixture brings up a test render host,
 * the system, the request arena and the texture manager, and the textures live in that global
 * state under their ids. BeginRecolour takes textures that already exist, while StartBlend first
 * creates them from packages; both submit a first batch, and RunToEnd then polls Update until it
 * returns 1. Pixels are decoded after that point, since the blocks are rewritten in place. The
 * per-pixel blend and the colour conversion are also checked directly, without textures.
 */
#include "engine/model/PlayerTextureBlender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/math/DxtDecoder.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/QtxrBuilder.h"
#include "ModelPackages.h"
#include "render/CompressBlocks.h"

namespace {

using ORV::COrv7BlendColorEditTextureJob;
using ORV::COrv7PlayerTextureBlender;

// These ids lie below the relocatable range that SetUp installs, unlike the 0x2000000x ids in the
// packages further down, which move with a player's id base.
constexpr uint32_t kDest = 0x10000001;
constexpr uint32_t kMask1 = 0x10000002;
constexpr uint32_t kMask2 = 0x10000003;

// One texture of the format ('3' or '5'), size and levels, made from a one-entry pack.
void MakeTexture(uint32_t uId, char kind, uint16_t w, uint16_t h, uint8_t levels, uint32_t uGroup) {
  std::vector<qtxrtest::Entry> e(1);
  e[0].nId = uId;
  e[0].nFormat = 3;  // from the image
  e[0].nWidth = w;
  e[0].nHeight = h;
  e[0].nLevels = levels;
  e[0].image = qtxrtest::MakeDds(w, h, kind, levels, false, 0);
  const std::vector<uint8_t> pack = qtxrtest::MakePackKind1(e);
  ASSERT_EQ(QxTextureCreateFromPack(pack.data(), pack.size(), 0, 0, uGroup), 1);
}

// Writes nBlocks copies of the block into level 0.
void FillLevel(uint32_t uId, uint32_t uLevel, const uint8_t* pBlock, uint32_t nBlocks) {
  void* p = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  // A failed ASSERT in a void helper leaves that helper but not the calling test, which goes on
  // with the level unfilled. The blocks are written back to back at 16 bytes each without using
  // the pitch, so nBlocks must not exceed what the level holds.
  ASSERT_EQ(QxTextureLock(uId, 0, uLevel, &p, &nPitch, &nSize), 1);
  for (uint32_t i = 0; i < nBlocks; ++i) std::memcpy(static_cast<uint8_t*>(p) + 16 * i, pBlock, 16);
  QxTextureUnlock(uId, 0, uLevel);
}

// An interpolated-alpha block decoding to one alpha and one 5:6:5 colour everywhere.
std::vector<uint8_t> MaskBlock(uint8_t a, uint16_t c565) {
  // Both alpha endpoints and both colour endpoints are equal and all index bits are 0, so each
  // pixel selects the first endpoint.
  std::vector<uint8_t> b(16, 0);
  b[0] = a;
  b[1] = a;
  std::memcpy(b.data() + 8, &c565, 2);
  std::memcpy(b.data() + 10, &c565, 2);
  return b;
}

// An explicit-alpha block of 16 pixels (alpha, red, green, blue), through the block encoder.
std::vector<uint8_t> DestBlock(const uint8_t* pPixels) {
  std::vector<uint8_t> b(16, 0);
  CompressBlocks(b.data(), pPixels, 16, 1);
  return b;
}

class PlayerTextureBlenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x1000000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    // StartBlend depends on this range: ids from 0x20000000 up are shifted by the id base at
    // creation, which lets several players load the same package. The base starts at 0, so ids are
    // unshifted until a start changes it.
    QxTextureSetRelocatableIdRange(0x20000000, 0x30000000);
    QxTextureSetIdBase(0);
    m_blender = new COrv7PlayerTextureBlender();
  }
  void TearDown() override {
    // Teardown reverses SetUp: the blender goes while the textures and the system still exist, and
    // the host is detached before it is deleted, so the system is not left with a dangling
    // pointer.
    delete m_blender;
    QxTextureReleaseAll();
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
  }
  // Polls Update until it reports completion; the item index after each call that submitted.
  std::vector<int32_t> RunToEnd() {
    // The first entry is what the start itself submitted, because the item index has already moved
    // by then. Later entries are differences of that index, so the entries add up to the item
    // count.
    std::vector<int32_t> batches{m_blender->GetNextItem()};
    for (;;) {
      const int32_t nBefore = m_blender->GetNextItem();
      if (m_blender->Update() == 1) return batches;
      // Polls that find the batch still running leave the index alone and are not recorded, which
      // keeps the result independent of timing.
      if (m_blender->GetNextItem() != nBefore) batches.push_back(m_blender->GetNextItem() - nBefore);
      std::this_thread::yield();
    }
  }
  void Colours(uint32_t c5) {
    const uint32_t c[6] = {0x10101000, 0x20202000, 0x30303000, 0x40404000, 0x50505000, c5};
    m_blender->SetColours(c);
  }

  enginetest::TestHost* m_host = nullptr;
  COrv7PlayerTextureBlender* m_blender = nullptr;
};

TEST_F(PlayerTextureBlenderTest, UpdateWithNothingRunningIsDone) {
  EXPECT_EQ(m_blender->Update(), 1);
  EXPECT_FALSE(m_blender->IsRunning());
}

TEST_F(PlayerTextureBlenderTest, GroupsAndColourParameters) {
  // Players 0 to 15 map to group 32 + player, for example 3 to 35. Numbers outside that range fall
  // back to 32, and for -1 the second argument is added instead, so 5 gives 37.
  const struct {
    int32_t nPlayer, nGroup;
  } kCases[] = {{3, 35}, {0, 32}, {15, 47}, {16, 32}, {-1, 32}, {-2, 32}};
  for (const auto& c : kCases) EXPECT_EQ(COrv7PlayerTextureBlender::TextureGroupForPlayer(c.nPlayer), c.nGroup);
  EXPECT_EQ(COrv7PlayerTextureBlender::TextureGroupForPlayer(-1, 5), 37);
  // Red, green and blue come from the top three bytes and are scaled by about 1/255: 0xFF804011
  // gives 255, 128 and 64 before scaling. The low byte 0x11 is dropped and the fourth lane is 0.
  // Colour 5 starts at p[20], four floats a colour.
  const uint32_t c[6] = {0xFF804011, 0, 0, 0, 0, 0x01020304};
  float p[24];
  COrv7PlayerTextureBlender::MakeColourParameters(c, p);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], 128 * 0.003921569f);
  EXPECT_FLOAT_EQ(p[2], 64 * 0.003921569f);
  EXPECT_FLOAT_EQ(p[3], 0.0f);
  EXPECT_FLOAT_EQ(p[20], 1 * 0.003921569f);
  EXPECT_FLOAT_EQ(p[22], 3 * 0.003921569f);
  EXPECT_FLOAT_EQ(p[23], 0.0f);
}

TEST_F(PlayerTextureBlenderTest, A512TextureGives8LevelsAnd1367ItemsInBatchesOf256) {
  MakeTexture(kDest, '3', 512, 512, 10, 40);
  MakeTexture(kMask1, '5', 512, 512, 10, 40);
  MakeTexture(kMask2, '5', 512, 512, 10, 40);
  Colours(0xFFFFFF00);
  ASSERT_EQ(m_blender->BeginRecolour(kDest, kMask1, kMask2), 1);
  // The texture has ten levels, but the plan ends at 4 x 4, the last level that fills a whole
  // block: 512, 256, 128, 64, 32, 16, 8, 4. At up to 16 blocks an item that makes 1024 + 256 + 64
  // + 16 + 4 + 1 + 1 + 1 = 1367 items.
  EXPECT_EQ(m_blender->GetLevelCount(), 8);
  EXPECT_EQ(m_blender->GetItemCount(), 1367);
  EXPECT_EQ(m_blender->GetJobCount(), 256);
  EXPECT_EQ(m_blender->GetItems()[1023].nBlocks, 16u);
  EXPECT_EQ(m_blender->GetItems()[1364].nBlocks, 16u);  // 16 x 16: one item of 16 blocks
  EXPECT_EQ(m_blender->GetItems()[1365].nBlocks, 4u);   // 8 x 8: one item of 4 blocks
  EXPECT_EQ(m_blender->GetItems()[1366].nBlocks, 1u);
  // Five full batches cover 1280 items and the last one takes the remaining 87.
  EXPECT_EQ(RunToEnd(), (std::vector<int32_t>{256, 256, 256, 256, 256, 87}));
  EXPECT_FALSE(m_blender->IsRunning());
  // Every level was unlocked again.
  void* p = nullptr;
  uint32_t nPitch = 0, nSize = 0;
  EXPECT_EQ(QxTextureLock(kDest, 0, 7, &p, &nPitch, &nSize), 1);
  QxTextureUnlock(kDest, 0, 7);
}

// 16 x 16 pixels: levels of 16, 4 and 1 blocks.
class PlayerTextureBlenderPixelsTest : public PlayerTextureBlenderTest {
protected:
  void Make(uint8_t a1, uint16_t c1, uint8_t a2, uint16_t c2) {
    MakeTexture(kDest, '3', 16, 16, 3, 41);
    MakeTexture(kMask1, '5', 16, 16, 3, 41);
    MakeTexture(kMask2, '5', 16, 16, 3, 41);
    for (int i = 0; i < 16; ++i) {
      const uint8_t v = static_cast<uint8_t>(i * 16);
      // Alpha alternates between 0xF0 and 0x70, red climbs from 0 to 240 while green falls from
      // 255 to 15, and blue stays at 0x40. The varied alpha lets a test notice when a recolour
      // disturbs it.
      const uint8_t px[4] = {static_cast<uint8_t>(0xF0 - (i & 1) * 0x80), v, static_cast<uint8_t>(255 - v), 0x40};
      std::memcpy(m_pixels + 4 * i, px, 4);
    }
    m_dest = DestBlock(m_pixels);
    const std::vector<uint8_t> m1 = MaskBlock(a1, c1), m2 = MaskBlock(a2, c2);
    const uint32_t blocks[3] = {16, 4, 1};
    for (uint32_t j = 0; j < 3; ++j) {
      FillLevel(kDest, j, m_dest.data(), blocks[j]);
      FillLevel(kMask1, j, m1.data(), blocks[j]);
      FillLevel(kMask2, j, m2.data(), blocks[j]);
    }
  }
  // The decoded pixels of block i of the level.
  std::vector<uint8_t> Decoded(uint32_t uLevel, uint32_t i) {
    void* p = nullptr;
    uint32_t nPitch = 0, nSize = 0;
    std::vector<uint8_t> px(64, 0);
    // A failed lock returns 64 zero bytes, so the caller's pixel comparisons fail instead of
    // reading a null pointer.
    if (QxTextureLock(kDest, 0, uLevel, &p, &nPitch, &nSize) != 1) return px;
    CDxtDecoder::DecodeBlocksDxt3(px.data(), static_cast<uint8_t*>(p) + 16 * i, 16, 1, 0);
    QxTextureUnlock(kDest, 0, uLevel);
    return px;
  }
  uint8_t m_pixels[64];
  std::vector<uint8_t> m_dest;
};

TEST_F(PlayerTextureBlenderPixelsTest, Mask1AlphaFullKeepsTheColours) {
  Make(255, 0x1234, 0, 0);
  Colours(0xFF000000);
  ASSERT_EQ(m_blender->BeginRecolour(kDest, kMask1, kMask2), 1);
  EXPECT_EQ(m_blender->GetItemCount(), 3);
  RunToEnd();
  std::vector<uint8_t> before(64);
  // The reference is the encoded block decoded again, not m_pixels, so the loss of the first
  // encoding does not count against the recolour. What remains is the second encoding, for which
  // the colours get a tolerance of 8.
  CDxtDecoder::DecodeBlocksDxt3(before.data(), m_dest.data(), 16, 1, 0);
  for (uint32_t level = 0; level < 3; ++level) {
    // Block 15 is the last of level 0's sixteen, which shows that the item was worked through to
    // its end.
    const std::vector<uint8_t> after = Decoded(level, level == 0 ? 15 : 0);
    for (int i = 0; i < 64; ++i) {
      if (i % 4 == 0) {
        EXPECT_EQ(after[i], before[i]) << level << ":" << i;  // alpha kept as it was
      } else {
        EXPECT_NEAR(after[i], before[i], 8) << level << ":" << i;
      }
    }
  }
}

TEST_F(PlayerTextureBlenderPixelsTest, AllMasksZeroGiveTheLastColour) {
  Make(0, 0, 0, 0);
  Colours(0x20C0F000);
  ASSERT_EQ(m_blender->BeginRecolour(kDest, kMask1, kMask2), 1);
  RunToEnd();
  // With all mask channels at 0 the last colour covers the others, so 0x20C0F000 must come back as
  // red 0x20, green 0xC0 and blue 0xF0 on each of the three levels.
  for (uint32_t level = 0; level < 3; ++level) {
    const std::vector<uint8_t> after = Decoded(level, 0);
    for (int p = 0; p < 16; ++p) {
      EXPECT_NEAR(after[4 * p + 1], 0x20, 8) << level << ":" << p;
      EXPECT_NEAR(after[4 * p + 2], 0xC0, 8) << level << ":" << p;
      EXPECT_NEAR(after[4 * p + 3], 0xF0, 8) << level << ":" << p;
    }
  }
}

TEST(BlendColorEditJob, EachMaskChannelPicksItsLayer) {
  float c[24] = {};
  // The layers get reds of 0.1 to 0.6, so the result tells which one was picked. Scaled to bytes
  // and rounded, 0.1 * 255 = 25.5 becomes 26 and 0.3 * 255 = 76.5 becomes 77.
  for (int i = 0; i < 6; ++i) c[4 * i] = static_cast<float>(i + 1) * 0.1f;  // red of C0..C5
  // Mask bytes (alpha, red, green, blue); mask 1 alpha 0: the palette colour alone.
  const struct {
    uint8_t m1[4], m2[4];
    uint8_t nRed;
  } kCases[] = {
      {{0, 255, 255, 255}, {255, 0, 255, 0}, 26},    // only C0
      {{0, 255, 255, 255}, {255, 0, 0, 0}, 51},      // mask 2 green 0: C1
      {{0, 255, 255, 255}, {0, 0, 255, 0}, 77},      // mask 2 alpha 0: C2
      {{0, 255, 0, 255}, {255, 0, 255, 0}, 102},     // mask 1 green 0: C3
      {{0, 255, 255, 0}, {255, 0, 255, 0}, 128},     // mask 1 blue 0: C4
      {{0, 0, 255, 255}, {255, 0, 255, 0}, 153},     // mask 1 red 0: C5
      {{255, 0, 0, 0}, {0, 0, 0, 0}, 200},           // mask 1 alpha full: the pixel's own
  };
  for (const auto& k : kCases) {
    uint8_t d[4] = {0x77, 200, 0, 0};
    COrv7BlendColorEditTextureJob::BlendPixel(d, k.m1, k.m2, c);
    EXPECT_EQ(d[0], 0x77);
    EXPECT_EQ(d[1], k.nRed);
  }
}

TEST_F(PlayerTextureBlenderTest, LevelsArePlannedByWidthAndHeight) {
  MakeTexture(kDest, '3', 16, 8, 2, 42);
  MakeTexture(kMask1, '5', 16, 8, 2, 42);
  MakeTexture(kMask2, '5', 16, 8, 2, 42);
  Colours(0);
  ASSERT_EQ(m_blender->BeginRecolour(kDest, kMask1, kMask2), 1);
  EXPECT_EQ(m_blender->GetLevelCount(), 2);
  ASSERT_EQ(m_blender->GetItemCount(), 2);
  // 16 x 8 pixels are 4 x 2 = 8 blocks and 8 x 4 pixels are 2 x 1 = 2. A plan made from the width
  // alone would give 16 and 4.
  EXPECT_EQ(m_blender->GetItems()[0].nBlocks, 8u);
  EXPECT_EQ(m_blender->GetItems()[1].nBlocks, 2u);
  RunToEnd();
}

TEST_F(PlayerTextureBlenderTest, SmallerOrHalfBlockMasksAreRefused) {
  MakeTexture(kDest, '3', 16, 16, 1, 43);
  MakeTexture(kMask1, '5', 16, 8, 1, 43);
  MakeTexture(kMask2, '5', 16, 16, 1, 43);
  MakeTexture(0x10000004, '1', 16, 16, 1, 43);
  Colours(0);
  // The first mask has half the destination's height. The next call passes a mask of kind '1',
  // whose blocks take 8 bytes instead of 16. Neither refusal may leave the blender running, and
  // the accepted call after them shows it can still start.
  EXPECT_EQ(m_blender->BeginRecolour(kDest, kMask1, kMask2), 0);
  EXPECT_EQ(m_blender->BeginRecolour(kDest, kMask2, 0x10000004), 0);
  EXPECT_FALSE(m_blender->IsRunning());
  EXPECT_EQ(m_blender->BeginRecolour(kDest, kMask2, kMask2), 1);
  RunToEnd();
}

// ---- StartBlend from packages ----

// A model item of 64 bytes whose last 8 bytes start with the texture id.
ORV::DplBuildItem Model(uint32_t uTextureId) {
  std::vector<uint8_t> b(64, 0);
  std::memcpy(b.data() + 56, &uTextureId, 4);
  return DataItem(b);
}

std::vector<uint8_t> Pack(const std::vector<std::pair<uint32_t, char>>& textures) {
  std::vector<qtxrtest::Entry> e(textures.size());
  for (size_t i = 0; i < textures.size(); ++i) {
    e[i].nId = textures[i].first;
    e[i].nFormat = 3;
    e[i].nWidth = 8;
    e[i].nHeight = 8;
    e[i].nLevels = 2;
    e[i].image = qtxrtest::MakeDds(8, 8, textures[i].second, 2, false, 0);
  }
  return qtxrtest::MakePackKind1(e);
}

// The part table: header, then one record per item with its kind.
std::vector<uint8_t> PartTable(const std::vector<uint8_t>& kinds) {
  std::vector<uint8_t> t(16 + 16 * kinds.size(), 0);
  for (size_t i = 0; i < kinds.size(); ++i) t[16 + 16 * i] = kinds[i];
  return t;
}

// The inner package holds the textured model first and the part package second. An empty part list
// leaves the second entry out altogether, which is how the case without a part package is made.
ORV::DplBuildItem BasePackage(std::vector<ORV::DplBuildItem> parts) {
  ORV::DplBuildItem textured = PackageItem({DataItem(Pack({{0x20000001, '3'}})), Model(0x20000001), DataItem({1})});
  std::vector<ORV::DplBuildItem> base{textured};
  if (!parts.empty()) base.push_back(PackageItem(std::move(parts)));
  return PackageItem({PackageItem(std::move(base))});
}

ORV::DplBuildItem MaskPackage() {
  ORV::DplBuildItem models =
      PackageItem({DataItem(Pack({{0x20000002, '5'}, {0x20000003, '5'}})), Model(0x20000002), Model(0x20000003),
                   DataItem({1}), DataItem({2})});
  return PackageItem({PackageItem({models})});
}

TEST_F(PlayerTextureBlenderTest, StartBlendCreatesThePlayersTexturesAndRecolours) {
  // The part package is a 96-byte item followed by its table, whose two records give kind 20 to
  // the first item and 0 to the table itself.
  LoadedPackage base(BasePackage({DataItem(std::vector<uint8_t>(96, 7)), DataItem(PartTable({20, 0}))}));
  LoadedPackage masks(MaskPackage());
  ASSERT_TRUE(base.Ok());
  ASSERT_TRUE(masks.Ok());
  const uint32_t colours[6] = {};
  ASSERT_EQ(m_blender->StartBlend(base.Node(), masks.Node(), colours, 3), 1);
  EXPECT_EQ(m_blender->GetTextureGroup(), 35);
  // The base is 3 * 65536 = 0x30000, so package id 0x20000001 is created as 0x20030001. The global
  // id base has to be back at 0 afterwards, or later loads would be shifted too.
  EXPECT_EQ(m_blender->GetTextureIdBase(), 196608u);
  EXPECT_EQ(QxTextureGetIdBase(), 0u);
  EXPECT_NE(QxTextureGetContext(0x20030001), nullptr);
  EXPECT_NE(QxTextureGetContext(0x20030003), nullptr);
  EXPECT_EQ(m_blender->GetItemCount(), 2);  // 8 x 8 and 4 x 4
  RunToEnd();
  EXPECT_EQ(QxTextureGetGroupCount(35), 3u);
}

TEST_F(PlayerTextureBlenderTest, StartBlendForTheLocalPlayerUsesIdBaseZero) {
  LoadedPackage base(BasePackage({DataItem(std::vector<uint8_t>(96, 7)), DataItem(PartTable({20, 0}))}));
  LoadedPackage masks(MaskPackage());
  const uint32_t colours[6] = {};
  ASSERT_EQ(m_blender->StartBlend(base.Node(), masks.Node(), colours, -1), 1);
  EXPECT_EQ(m_blender->GetTextureGroup(), 32);
  EXPECT_EQ(m_blender->GetTextureIdBase(), 0u);
  EXPECT_NE(QxTextureGetContext(0x20000001), nullptr);
  // Aborting also releases the textures the start created, so the destination id no longer
  // resolves.
  m_blender->Abort();
  EXPECT_FALSE(m_blender->IsRunning());
  EXPECT_EQ(QxTextureGetContext(0x20000001), nullptr);
}

TEST_F(PlayerTextureBlenderTest, BadPartPackagesStopTheStart) {
  const uint32_t colours[6] = {};
  LoadedPackage masks(MaskPackage());
  // No part package, a short part table, a kind-20 item under 96 bytes.
  LoadedPackage none(BasePackage({}));
  LoadedPackage shortTable(BasePackage({DataItem(std::vector<uint8_t>(96, 7)), DataItem(std::vector<uint8_t>(8))}));
  // 95 bytes is one short of the accepted 96.
  LoadedPackage shortItem(BasePackage({DataItem(std::vector<uint8_t>(95, 7)), DataItem(PartTable({20, 0}))}));
  for (LoadedPackage* p : {&none, &shortTable, &shortItem}) {
    ASSERT_TRUE(p->Ok());
    EXPECT_EQ(m_blender->StartBlend(p->Node(), masks.Node(), colours, 1), 0);
    EXPECT_FALSE(m_blender->IsRunning());
    // Player 1 uses group 33. It is emptied after each refusal so that textures a stopped start
    // may have created do not meet the same ids in the next case.
    QxTextureReleaseGroup(33);
  }
  EXPECT_EQ(m_blender->StartBlend(nullptr, masks.Node(), colours, 1), 0);
}

}  // namespace
