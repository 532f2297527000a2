/*
 * Checks how the interface is fitted to a screen and what the manager draws, by reading back
 * recorded draw lists instead of pixels. The main draw leaves its records in the list's current
 * buffer, while DrawTargets submits its lists, so those records are read from the other buffer.
 * The fixture joins a manager to an object list, and the tests feed it screens, render target
 * blocks built byte by byte, and event slots. The last part covers sizes that are not finite and
 * scissors at the integer limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <vector>

#include "render/RenderPass.h"
#include "ui/UIMemory.h"
#include "ui/UIRenderManager.h"
#include "ui/UiTestPackages.h"

namespace {

using Rec = SDrawListRecord;

class UIRenderManagerTest : public ::testing::Test {
protected:
  // The interface memory comes up before the manager and goes down after it; TearDown runs these
  // steps in reverse and finalizes the manager before its object list is emptied.
  void SetUp() override {
    COrv7UIMemory::Initialize();
    m.Initialize();
    m.SetRenderObjList(&objs);
  }
  void TearDown() override {
    m.Finalize();
    objs.Clear();
    COrv7UIMemory::Release();
  }
  // Reads the buffer being written now, so it must run before the list is submitted; after a
  // submit the records are behind m_uBuffer ^ 1.
  std::vector<Rec> Of(const DrawList2D& l, int32_t nKind) const {
    std::vector<Rec> v;
    for (const Rec& r : l.GetRecords(l.m_uBuffer))
      if (r.nKind == nKind) v.push_back(r);
    return v;
  }
  // The x (or y) extent of the bar drawn by vertex record r.
  std::pair<float, float> Extent(const DrawList2D& l, const Rec& r, int axis) const {
    // an[2] is an offset in floats, not in vertices, and an[1] is the vertex count at three floats
    // each. The first vertex seeds both limits, so the record needs at least one.
    const float* v = l.GetVertices(l.m_uBuffer).data() + r.an[2];
    float lo = v[axis], hi = v[axis];
    for (int i = 0; i < r.an[1]; ++i) {
      lo = std::min(lo, v[i * 3 + axis]);
      hi = std::max(hi, v[i * 3 + axis]);
    }
    return {lo, hi};
  }
  COrv7UIRenderObjList objs;
  COrv7UIRenderManager m;
};

TEST_F(UIRenderManagerTest, LetterBoxAtAspectOnePointSix) {
  // 1280 / 1.6 = 800 units of height, 80 more than 720, which gives -40 and 760. In pixels 1920 x
  // 9 / 16 = 1080, leaving 60 lines above and below.
  const SUIScreen s{1920, 1200, 1, 1.6f};
  const SUICanvas c = COrv7UIRenderManager::FitCanvas(s);
  EXPECT_EQ(c.nFit, SUICanvas::kLetterBox);
  EXPECT_EQ(c.nAreaW, 1920);
  EXPECT_EQ(c.nAreaH, 1080);
  EXPECT_EQ(c.nAreaY, 60);
  EXPECT_FLOAT_EQ(c.fTop, -40.0f);
  EXPECT_FLOAT_EQ(c.fBottom, 760.0f);
  m.DrawMain(s, true);
  const DrawList2D& l = *m.GetMovieList();
  const auto scissors = Of(l, Rec::kScissor);
  ASSERT_EQ(scissors.size(), 2u);
  EXPECT_EQ(scissors[0].an[2], 60);
  // The end of a scissor is inclusive, hence 60 + 1080 - 1 = 1139.
  EXPECT_EQ(scissors[0].an[4], 60 + 1080 - 1);
  EXPECT_EQ(scissors[1].an[3], 1920);  // the whole back buffer for the bars
  const auto bars = Of(l, Rec::kVertices);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].an[3], DrawList2D::kDefaultShader);
  // A bar runs from the picture's edge to one unit past the canvas: -40 - 1 = -41 above and 760 +
  // 1 = 761 below.
  EXPECT_FLOAT_EQ(Extent(l, bars[0], 1).first, -41.0f);
  EXPECT_FLOAT_EQ(Extent(l, bars[0], 1).second, 0.0f);
  EXPECT_FLOAT_EQ(Extent(l, bars[1], 1).first, 720.0f);
  EXPECT_FLOAT_EQ(Extent(l, bars[1], 1).second, 761.0f);
  EXPECT_FLOAT_EQ(Extent(l, bars[1], 0).second, 1280.0f);
}

TEST_F(UIRenderManagerTest, PillarBoxAtAspectTwoPointThree) {
  // The area follows the pixel sizes: 1080 x 16 / 9 = 1920, with 320 left on each side. The canvas
  // follows the aspect given: 720 x 2.3333 is about 1680 units, 200 more on each side than 1280.
  const SUIScreen s{2560, 1080, 1, 2.3333f};
  const SUICanvas c = COrv7UIRenderManager::FitCanvas(s);
  EXPECT_EQ(c.nFit, SUICanvas::kPillarBox);
  EXPECT_EQ(c.nAreaX, 320);
  EXPECT_EQ(c.nAreaW, 1920);
  // 2.3333 is rounded, so the edges miss the whole numbers by about 0.01 and need a tolerance.
  EXPECT_NEAR(c.fLeft, -200.0f, 0.05f);
  EXPECT_NEAR(c.fRight, 1480.0f, 0.05f);
  m.DrawMain(s, true);
  const DrawList2D& l = *m.GetMovieList();
  const auto bars = Of(l, Rec::kVertices);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(Extent(l, bars[0], 0).first, -201.0f, 0.05f);
  EXPECT_FLOAT_EQ(Extent(l, bars[0], 0).second, 0.0f);
  EXPECT_FLOAT_EQ(Extent(l, bars[1], 0).first, 1280.0f);
  EXPECT_NEAR(Extent(l, bars[1], 0).second, 1481.0f, 0.05f);
  EXPECT_FLOAT_EQ(Extent(l, bars[1], 1).second, 721.0f);
}

TEST_F(UIRenderManagerTest, BarsOnlyInFrontEndModeAndNotAtSixteenNine) {
  // The first and last rows share a screen and differ in the flag alone, so the bars there depend
  // on the flag and not on the shape.
  struct { SUIScreen s; bool bFrontEnd; size_t uBars; } const cases[] = {
      {{1920, 1200, 1, 1.6f}, false, 0}, {{2560, 1080, 1, 2.3333f}, false, 0},
      {{1920, 1080, 1, 16.0f / 9.0f}, true, 0}, {{1920, 1200, 1, 1.6f}, true, 2}};
  for (const auto& c : cases) {
    // Submit turns to the other buffer, so the count below covers this draw alone.
    m.GetMovieList()->Submit();
    m.DrawMain(c.s, c.bFrontEnd);
    EXPECT_EQ(Of(*m.GetMovieList(), Rec::kVertices).size(), c.uBars) << c.s.fAspect << " " << c.bFrontEnd;
  }
}

TEST_F(UIRenderManagerTest, DrawLeavesTheRandomSequence) {
  // The draw takes one value and re-seeds with it, whatever else it consumes.
  std::srand(77);
  // Repeats by hand what the draw is expected to do to the generator: take one value, seed with
  // it, and leave the next value to the caller.
  std::srand(static_cast<unsigned>(std::rand()));
  const int nExpected = std::rand();
  std::srand(77);
  m.DrawMain({1920, 1200, 1, 1.6f}, true);
  EXPECT_EQ(std::rand(), nExpected);
}

// Builds a block of a 4-byte tag, a zero word, the entry count at byte 8 and then 20 bytes for
// each entry, so one entry makes 32 bytes. cLast changes the tag's last byte to make a block that
// must be refused.
uitest::Bytes RtpBlock(const std::vector<SUIRenderTargetEntry>& entries, char cLast = ' ') {
  uitest::Bytes b{'R', 'T', 'P', static_cast<uint8_t>(cLast)};
  uitest::Put32(b, 0);
  uitest::Put32(b, static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) {
    uitest::Put32(b, e.uId);
    uitest::Put32(b, e.uPass);
    uitest::Put32(b, e.uTexture);
    uitest::Put16(b, e.x);
    uitest::Put16(b, e.y);
    uitest::Put16(b, e.w);
    uitest::Put16(b, e.h);
  }
  return b;
}

TEST_F(UIRenderManagerTest, TargetsDrawInTextureOrderWithOneClearEach) {
  // Textures 5, 3, 5 must come out as ids 2, 1, 3: sorted by texture, with equal textures in block
  // order. The different x values identify the targets in the viewport records.
  const uitest::Bytes b = RtpBlock({{1, 0, 5, 10, 0, 8, 8}, {2, 0, 3, 20, 0, 8, 8}, {3, 0, 5, 30, 0, 8, 8}});
  ASSERT_EQ(m.AddRenderTargets(b.data(), static_cast<uint32_t>(b.size())), 1);
  ASSERT_EQ(m.GetTargetCount(), 3u);
  EXPECT_EQ(m.GetTarget(0).m_entry.uTexture, 3u);
  EXPECT_EQ(m.GetTarget(1).m_entry.uId, 1u);
  EXPECT_EQ(m.GetTarget(2).m_entry.uId, 3u);
  m.DrawTargets();
  // Each list was submitted once: its records are in the other buffer.
  ASSERT_EQ(m.GetTextureListCount(), 2u);
  std::vector<std::pair<int32_t, std::vector<int32_t>>> drawn;  // texture, viewport x of each target
  int nClears = 0;
  for (uint32_t i = 0; i < 2; ++i) {
    const DrawList2D& l = *m.GetTextureList(i);
    EXPECT_EQ(l.m_nSubmits, 1);
    for (const Rec& r : l.GetRecords(l.m_uBuffer ^ 1)) {
      if (r.nKind == Rec::kBegin) drawn.push_back({r.an[0], {}});
      if (r.nKind == Rec::kClear) ++nClears;
      // Relies on a begin record coming before the first viewport; otherwise drawn would still be
      // empty here.
      if (r.nKind == Rec::kViewport) drawn.back().second.push_back(r.an[0]);
    }
  }
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].first, 3);
  EXPECT_EQ(drawn[0].second, (std::vector<int32_t>{20}));
  EXPECT_EQ(drawn[1].first, 5);
  EXPECT_EQ(drawn[1].second, (std::vector<int32_t>{10, 30}));
  // Targets 1 and 3 share texture 5, and a second clear there would wipe what target 1 drew.
  EXPECT_EQ(nClears, 2);  // one per texture
}

TEST_F(UIRenderManagerTest, OnlyTheLatestBlockAndItsPassAreDrawn) {
  const uitest::Bytes a = RtpBlock({{1, 0, 5, 0, 0, 8, 8}});
  const uitest::Bytes b = RtpBlock({{2, 1, 6, 0, 0, 8, 8}, {3, 0, 7, 0, 0, 8, 8}});
  m.AddRenderTargets(a.data(), static_cast<uint32_t>(a.size()));
  m.AddRenderTargets(b.data(), static_cast<uint32_t>(b.size()));
  // The second block replaces the first: 2 targets, not 3.
  ASSERT_EQ(m.GetTargetCount(), 2u);
  m.SetRenderTargetPass(1);
  m.DrawTargets();
  const DrawList2D& l = *m.GetTextureList(0);
  ASSERT_FALSE(l.GetRecords(l.m_uBuffer ^ 1).empty());
  EXPECT_EQ(l.GetRecords(l.m_uBuffer ^ 1)[0].an[0], 6);
  // Texture 7 has a target in pass 0 alone, so its list is not submitted while pass 1 is set.
  EXPECT_EQ(m.GetTextureList(1)->m_nSubmits, 0);
  m.RemoveRenderTargets(b.data());
  EXPECT_EQ(m.GetTargetCount(), 0u);
}

TEST_F(UIRenderManagerTest, DamagedBlocksAreRefused) {
  uitest::Bytes b = RtpBlock({{1, 0, 5, 0, 0, 8, 8}});
  const uitest::Bytes wrongTag = RtpBlock({{1, 0, 5, 0, 0, 8, 8}}, 'X');
  EXPECT_EQ(m.AddRenderTargets(wrongTag.data(), static_cast<uint32_t>(wrongTag.size())), 0);
  // One byte short of the 32 that the count of 1 calls for.
  EXPECT_EQ(m.AddRenderTargets(b.data(), static_cast<uint32_t>(b.size()) - 1), 0);
  // Setting the outer bytes of the count makes it 0xFF0000FF entries, far more than the block
  // holds.
  b[8] = 0xFF;
  b[11] = 0xFF;
  EXPECT_EQ(m.AddRenderTargets(b.data(), static_cast<uint32_t>(b.size())), 0);
  EXPECT_EQ(m.AddRenderTargets(nullptr, 100), 0);
  EXPECT_EQ(m.GetTargetCount(), 0u);
}

TEST_F(UIRenderManagerTest, RenderObjectIdsWrap) {
  // The last id is shared by the class, so it is set here to make the numbers independent of
  // earlier tests.
  COrv7UIRenderObjList::SetLastId(0);
  EXPECT_EQ(objs.Create(nullptr, nullptr), 1);
  EXPECT_EQ(objs.Create(nullptr, nullptr), 2);
  COrv7UIRenderObjList::SetLastId(0x7FFFFFFD);
  EXPECT_EQ(objs.Create(nullptr, nullptr), 0x7FFFFFFE);
  // After 0x7FFFFFFE the ids start again at 1; 0 and 0x7FFFFFFF are not handed out.
  EXPECT_EQ(objs.Create(nullptr, nullptr), 1);
  EXPECT_EQ(objs.GetCount(), 4u);
  // The wrap gave id 1 to two objects, and Release removes both: 4 - 2 = 2.
  objs.Release(1);
  EXPECT_EQ(objs.GetCount(), 2u);
  objs.Clear();
  EXPECT_EQ(objs.GetCount(), 0u);
}

TEST_F(UIRenderManagerTest, SlotsAreBoundAndReset) {
  COrv7RenderPass* pPass = COrv7RenderPass::Create();
  ASSERT_NE(pPass, nullptr);
  ASSERT_EQ(m.BindEvents(), 1);
  for (uint32_t u : COrv7UIRenderManager::kSlots) EXPECT_TRUE(pPass->PeekEvent(u)->IsActive()) << u;
  // Running one bound slot by hand shows that it reaches the manager: the movie list is submitted
  // once.
  pPass->PeekEvent(66)->Execute(0);
  EXPECT_EQ(m.GetMovieList()->m_nSubmits, 1);
  // Unbinding comes before the pass is destroyed, because the check below still looks at the
  // pass's slots.
  m.UnbindEvents();
  for (uint32_t u : COrv7UIRenderManager::kSlots) EXPECT_FALSE(pPass->PeekEvent(u)->IsActive()) << u;
  COrv7RenderPass::Destroy();
}

}  // namespace

namespace {

// A screen not yet set up (sizes that are not finite numbers) draws over the default screen,
// and a scissor at the ends of the integer range saturates.
TEST_F(UIRenderManagerTest, AScreenThatIsNotSetUpDrawsOverTheDefaultScreen) {
  const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  const SUIScreen cases[] = {{kNan, 720, 1, 16.0f / 9.0f}, {1280, kInf, 1, 16.0f / 9.0f}, {kInf, kInf, kNan, kNan},
                             {0, 0, 0, 0}};
  for (const SUIScreen& s : cases) {
    SCOPED_TRACE(s.fWidth);
    const SUICanvas c = COrv7UIRenderManager::FitCanvas(s);
    EXPECT_EQ(c.nFit, SUICanvas::kExact);
    EXPECT_EQ(c.nAreaW, 1280);
    EXPECT_EQ(c.nAreaH, 720);
    m.GetMovieList()->Submit();
    m.DrawMain(s, true);
    const auto scissors = Of(*m.GetMovieList(), Rec::kScissor);
    // An exact fit needs no bars, so there is no second scissor for the whole buffer.
    ASSERT_EQ(scissors.size(), 1u);
    EXPECT_EQ(scissors[0].an[3], 1279);
    EXPECT_EQ(scissors[0].an[4], 719);
  }
  DrawList2D l("", 4096);
  l.BeginDraw(0);
  // Start + size - 1 leaves the 32-bit range on both axes; the ends must stop at the limits
  // instead of wrapping round.
  l.SetScissor(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN);
  ASSERT_FALSE(l.GetRecords(l.m_uBuffer).empty());
  const Rec& r = l.GetRecords(l.m_uBuffer).back();
  EXPECT_EQ(r.an[3], INT32_MAX);
  EXPECT_EQ(r.an[4], INT32_MIN);
}

}  // namespace
