/*
 * Checks a constant allocator that splits one arena into two halves, and a damage frame that turns
 * a definition into eight floats in the render pass. The frame tests set a source, advance its
 * time and call Apply, then read the result through the pass's own pointer. A fixture supplies
 * that pass and a switchable permission query.
 */
#include "effector/EffectFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/RenderPass.h"

namespace {

using Effector::CConstantDatabase;
using Effector::CDamageFrame;

TEST(ConstantDatabase, RoundsToSixteenAndNeverFillsTheLastSlot) {
  std::vector<uint8_t> arena(2 * 0xC0000);
  CConstantDatabase db(arena.data(), 0xC0000);
  uint8_t* a = static_cast<uint8_t*>(db.Allocate(0, 1));
  EXPECT_EQ(a, arena.data());
  EXPECT_EQ(db.GetUsed(0), 16);
  EXPECT_EQ(db.Allocate(1, 32), arena.data() + 0xC0000);
  // used 16: a request taking used to size - 16 succeeds; one reaching size - 1 fails.
  EXPECT_EQ(db.Allocate(0, 0xC0000 - 32), a + 16);
  EXPECT_EQ(db.GetUsed(0), 0xC0000 - 16);
  // One byte rounds up to 16, which would bring the used count to exactly 0xC0000.
  EXPECT_EQ(db.Allocate(0, 1), nullptr);
  EXPECT_EQ(db.GetUsed(0), 0xC0000 - 16);
  // Rounded up to 16 in 32 bits, 0xFFFFFFFF would become 0 and seem to fit.
  EXPECT_EQ(db.Allocate(1, 0xFFFFFFFFu), nullptr);  // never wraps
  db.Clear(0);
  EXPECT_EQ(db.GetUsed(0), 0);
  EXPECT_EQ(db.GetUsed(1), 32);
}

// A type-31 definition: constant intensity curve, black to white tint, frame parameters 1..4.
std::vector<uint8_t> Definition(float fPeriod) {
  std::vector<uint8_t> d(CDamageFrame::kDefinitionSize, 0);
  for (int i = 0; i < 16; ++i) {
    d[32 + i] = 255;
    // 15 * 17 = 255, so the sixteen entries span the full byte range evenly.
    d[48 + i] = static_cast<uint8_t>(i * 17);
  }
  d[100] = d[101] = d[102] = 255;
  std::memcpy(&d[104], &fPeriod, 4);
  const float params[4] = {1, 2, 3, 4};
  std::memcpy(&d[108], params, 16);
  return d;
}

class DamageFrame : public ::testing::Test {
protected:
  void SetUp() override {
    m_pfnSaved = CDamageFrame::GetPermissionQuery();
    // Must be asked before Create, so that TearDown destroys only a pass this test brought in.
    m_bHadPass = COrv7RenderPass::GetInstance() != nullptr;
    m_pPass = COrv7RenderPass::Create();
    ASSERT_NE(m_pPass, nullptr);
    s_bAllowed = true;
    CDamageFrame::SetPermissionQuery([] { return s_bAllowed; });
  }
  void TearDown() override {
    CDamageFrame::SetPermissionQuery(m_pfnSaved);
    // A pass that was there before outlives the test, so its floats are zeroed for whoever reads
    // them next.
    std::memset(m_pPass->GetScreenFrame(), 0, 8 * sizeof(float));
    if (!m_bHadPass) COrv7RenderPass::Destroy();
  }
  // Static so that the captureless lambda can read it; SetUp sets it again for each test.
  static inline bool s_bAllowed = true;
  CDamageFrame::PermissionQuery m_pfnSaved = nullptr;
  bool m_bHadPass = false;
  COrv7RenderPass* m_pPass = nullptr;
};

TEST_F(DamageFrame, WritesParametersTintAndIntensityAndZeroesWhileRefused) {
  const std::vector<uint8_t> def = Definition(2.0f);
  CDamageFrame f;
  f.SetSource(def.data());
  // Time 2.5 wraps past the period of 2 to 0.5, and 0.5 / 2 gives the tint 0.25.
  f.Advance(2.5f);  // e = 0.5: a quarter of the way
  f.Apply();
  const float* r = m_pPass->GetScreenFrame();
  EXPECT_FLOAT_EQ(r[0], 1.0f);
  EXPECT_FLOAT_EQ(r[3], 4.0f);
  EXPECT_NEAR(r[4], 0.25f, 1e-5f);
  EXPECT_NEAR(r[6], 0.25f, 1e-5f);
  EXPECT_GT(r[7], 0.0f);
  s_bAllowed = false;
  for (int frame = 0; frame < 3; ++frame) {
    f.Advance(1.0f / 60.0f);
    f.Apply();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r[i], 0.0f) << frame << ' ' << i;
  }
  EXPECT_EQ(f.GetSource(), def.data());
  s_bAllowed = true;
  // Refusal zeroes only the output: source and time remain, so Apply alone brings the parameters
  // back.
  f.Apply();
  EXPECT_FLOAT_EQ(r[1], 2.0f);
  f.Clear();
  EXPECT_EQ(f.GetSource(), nullptr);
  EXPECT_EQ(f.GetTime(), 0.0f);
  // Clear zeroes the pass itself, without waiting for an Apply.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r[i], 0.0f);
  f.Apply();  // no source: zero
  EXPECT_EQ(r[0], 0.0f);
}

TEST_F(DamageFrame, PeriodZeroHoldsTheFirstValue) {
  const std::vector<uint8_t> def = Definition(0.0f);
  CDamageFrame f;
  f.SetSource(def.data());
  f.Advance(3.7f);
  f.Apply();
  const float* r = m_pPass->GetScreenFrame();
  EXPECT_EQ(r[4], 0.0f);  // the first colour
  EXPECT_FLOAT_EQ(r[7], 1.0f);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(std::isnan(r[i])) << i;
}

}  // namespace
