// The post-process scene, its screen-effect timers, the settings record and the chain's recorded
// "PostProcess" and "FinalScene" buffers, on the Direct3D 9 stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/FrameParity.h"
#include "d3d9/sim.h"
#include "render/DrawList2D.h"
#include "render/Light.h"
#include "render/PostEffects.h"
#include "engine/vgpu/VirtualGPU.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/TestHost.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/PostProcessTimer.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/ScreenEffectTimers.h"

namespace {

// A timer that never finishes by itself.
class HoldTimer : public COrv7PostProcessTimer {
public:
  explicit HoldTimer(float f, int* pDeleted = nullptr) : COrv7PostProcessTimer(f), m_pDeleted(pDeleted) {}
  // The destructor bumps the caller's counter, which is how the tests tell a timer that was
  // deleted from one that was merely unlinked. With no pointer given, the deletion goes uncounted.
  ~HoldTimer() override {
    if (m_pDeleted) ++*m_pDeleted;
  }
  // False means "not done yet", so a HoldTimer can leave the scene's list by its duration running
  // out or by an outside call, not by its own answer.
  bool Update(float) override { return false; }
  int* m_pDeleted;
};

// Answers true to IsFade, which is what RemoveFadeTimers selects by. The inherited constructor
// leaves the counter pointer null unless one is passed.
class FadeLike : public HoldTimer {
public:
  using HoldTimer::HoldTimer;
  bool IsFade() const override { return true; }
};

TEST(PostProcessTimerTest, ATimerOfDurationAFrameGoesWithThatFrame) {
  PostProcessScene scene;
  int nDeleted = 0;
  scene.AddTimer(new HoldTimer(0.05f, &nDeleted));
  scene.AddTimer(new HoldTimer(0.2f, &nDeleted));
  // The tick takes its delta off the remaining duration of the timers. The 0.05 s timer is used up
  // and deleted in this same tick, although its Update returned false.
  scene.TickTimers(0.05f);
  EXPECT_EQ(nDeleted, 1);
  ASSERT_EQ(scene.GetTimerCount(), 1);
  // 0.2 - 0.05 = 0.15: m_fDuration holds the time left, not the original length. The survivor is
  // now the head of the list.
  EXPECT_FLOAT_EQ(scene.m_pTimers->m_fDuration, 0.15f);
  FadeLike* pFade = new FadeLike(1.0f);
  scene.AddTimer(pFade);
  scene.RemoveFadeTimers();  // unlinked, not deleted
  EXPECT_EQ(scene.GetTimerCount(), 1);
  // Once unlinked, the timer belongs to the caller again, so the test has to delete it;
  // DeleteTimers below no longer reaches it.
  delete pFade;
  scene.DeleteTimers();
  // Two, not three: the fade timer was built without a counter, so this counts the two HoldTimers
  // alone.
  EXPECT_EQ(nDeleted, 2);
}

TEST(PostProcessTimerTest, GunshipFailureEasesItsTwoValues) {
  PostProcessScene scene;
  // Two keys over 1 s put key 1 at 500000 microseconds. The tick of 0.25 s below therefore lands
  // halfway between the keys, at u = 0.5.
  auto* p = new COrv7GunshipFailureTimer(&scene, 2, 1.0f);
  EXPECT_EQ(p->m_pKeys[1].uTimeUs, 500000u);
  EXPECT_EQ(p->m_pKeys[0].fCurve, 3.0f);
  p->m_pKeys[1].fValueA = 1.0f;
  p->m_pKeys[0].fValueB = 2.0f;
  scene.AddTimer(p);
  scene.TickTimers(0.25f);
  // u = 0.5, s = 3.1: (1 - 1 / 2.05) / (1 - 1 / 3.1).
  const float h = (1.0f - 1.0f / 2.05f) / (1.0f - 1.0f / 3.1f);
  // Worked through: 2.05 is 1 + 0.5 * (3.1 - 1), the numerator is 0.5122 and the denominator
  // 0.6774, which gives 0.7561. The curve starts fast: half the time covers three quarters of the
  // way.
  EXPECT_NEAR(h, 0.7561f, 1e-4f);
  // Value A runs from 0 to 1 and lands in composition value 3 as h itself. Value B runs from 2 to
  // 0 and lands in composition value 1 as 2 * (1 - h), about 0.488.
  EXPECT_NEAR(scene.m_afCompositionValue[3], h, 1e-5f);
  EXPECT_NEAR(scene.m_afCompositionValue[1], 2.0f * (1.0f - h), 1e-5f);
  // Past the last key the cursor is at the end: the next update is done.
  EXPECT_FALSE(p->Update(0.5f));
  EXPECT_TRUE(p->Update(0.01f));
}

TEST(PostProcessTimerTest, OneKeyIsDoneOnTheSecondUpdateAndZeroDurationsBecomeTiny) {
  // These timers live on the stack because they are not added to a scene, which would delete them.
  // With a single key and a null scene the updates still have to run through.
  COrv7GunshipFailureTimer t(nullptr, 1, 0.0f);
  // A duration of zero is replaced by 1e-8, so the stored duration stays positive.
  EXPECT_EQ(t.m_fDuration, 1e-8f);
  EXPECT_FALSE(t.Update(0.0f));
  EXPECT_TRUE(t.Update(0.0f));
  // With no keys there is nothing to play, and the very first update already reports done.
  COrv7GunshipFailureTimer none(nullptr, 0, 1.0f);
  EXPECT_TRUE(none.Update(0.1f));
}

TEST(PostProcessTimerTest, VideoNoiseSelectsTwoChannelsPerMaskAndClearsThemWhenDestroyed) {
  PostProcessScene scene;
  // The scene pointer given here is also used by the timer's destructor, which writes the
  // composition vectors back, so the scene has to outlive the timer.
  auto* p = new COrv7VideoNoiseTimer(&scene, 3, 2.0f);
  p->m_pKeys[0].fValue = 0.0f;
  p->m_pKeys[1].fValue = 1.0f;
  p->m_pKeys[2].fValue = 0.25f;
  // The channel order is random, so the test sorts a copy. Equality with 0, 1, 2, 3 then proves
  // that no channel is missing or doubled, whatever the shuffle gave.
  std::vector<int32_t> perm(p->m_anChannel, p->m_anChannel + 4);
  std::sort(perm.begin(), perm.end());
  EXPECT_EQ(perm, (std::vector<int32_t>{0, 1, 2, 3})) << "a shuffle of 0..3";
  scene.AddTimer(p);
  scene.TickTimers(0.25f);
  const float h = (1.0f - 1.0f / 2.05f) / (1.0f - 1.0f / 3.1f);
  for (int m = 0; m < 2; ++m) {
    // Mask m takes its channels from entries 2m and 2m + 1 of m_anChannel. The first fades out
    // with weight 1 - h, and the total stays 1, which leaves h for the rest of the vector.
    const float* v = scene.m_afCompositionVector[m];
    EXPECT_NEAR(v[0] + v[1] + v[2] + v[3], 1.0f, 1e-5f) << m;
    EXPECT_NEAR(v[p->m_anChannel[2 * m]], 1.0f - h, 1e-5f);
  }
  // The key values run from 0 to 1 in this segment, so the eased value equals h. It shares
  // composition value 3 with the gunship timer.
  EXPECT_NEAR(scene.m_afCompositionValue[3], h, 1e-5f);
  // Into the last segment: channels (x, 3, y, 3) with x, y two of 0..2.
  scene.TickTimers(0.5f);
  // Entering the last segment replaces the shuffled channels: both masks now end on channel 3,
  // which matches the vector (0, 0, 0, 1) that the destructor leaves behind.
  EXPECT_EQ(p->m_anChannel[1], 3);
  EXPECT_EQ(p->m_anChannel[3], 3);
  EXPECT_NE(p->m_anChannel[0], p->m_anChannel[2]);
  scene.DeleteTimers();  // destroyed mid-way
  for (int m = 0; m < 2; ++m) {
    const float* v = scene.m_afCompositionVector[m];
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[3], 1.0f);
  }
  // The last key's value, 0.25, is left in the scene even though the timer was destroyed before
  // reaching that key. An interrupted effect thus ends in the same state as one that played out.
  EXPECT_EQ(scene.m_afCompositionValue[3], 0.25f);
}

// Builds a settings record by byte offset, with the bytes not named here left at zero. The values
// mostly differ from each other so that a field read from the wrong offset shows up. The last
// write covers bytes 240 to 243, so the record size must be at least 244.
std::vector<uint8_t> SettingsRecord() {
  std::vector<uint8_t> r(kPostProcessSettingsSize, 0);
  // memcpy writes the raw four bytes, so no float or integer pointer is formed into the byte
  // buffer.
  auto F = [&](size_t o, float f) { std::memcpy(r.data() + o, &f, 4); };
  auto U = [&](size_t o, uint32_t u) { std::memcpy(r.data() + o, &u, 4); };
  F(0, 0.25f);
  F(4, 0.5f);
  U(8, 0x102030);
  F(192, 3.0f);
  U(196, 0xFF8000);
  F(200, 5.0f);
  U(204, 0x0000FF);
  F(208, 7.0f);
  F(212, 8.0f);
  F(216, 4.0f);
  F(220, 16.0f);  // the range comes high first
  F(224, 2.0f);
  F(228, 50.0f);
  F(232, 90.0f);
  F(236, 60.0f);
  F(240, 200.0f);
  return r;
}

class PostProcessParametersTest : public ::testing::Test {
protected:
  // The parameters are global and outlive the test. Without the reset, a loaded record would leak
  // into later tests, since new scenes copy the block.
  void TearDown() override { ResetPostProcessParameters(); }
};

TEST_F(PostProcessParametersTest, TheRecordFillsTheBlockTheFocalFactorsAndTheFlare) {
  const std::vector<uint8_t> r = SettingsRecord();
  ASSERT_TRUE(SetPostProcessParameters(r.data(), r.size()));
  SPostProcessParameterBlock b;
  CopyPostProcessParameterBlock(&b);
  EXPECT_EQ(b.af[0], 7.0f);
  EXPECT_EQ(b.af[1], 8.0f);
  // This is the reciprocal of the 4.0 at offset 216, not the 0.25 at offset 0, which goes to the
  // first flare element instead.
  EXPECT_EQ(b.af[8], 0.25f);
  EXPECT_EQ(b.af[9], 3.0f);
  EXPECT_EQ(b.af[10], 5.0f);
  // The packed colour 0xFF8000 is split with red in the high byte: 0xFF gives 1.0 here and 0x80
  // gives 128 / 255 in the next entry. The blue colour 0x0000FF likewise puts its 1.0 in the third
  // component, entry 18.
  EXPECT_EQ(b.af[12], 1.0f);
  EXPECT_NEAR(b.af[13], 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(b.af[18], 1.0f);
  EXPECT_EQ(b.af[20], 0.5f);
  // The record stores the range as 16 then 2, and the block holds it the other way round, low end
  // first.
  EXPECT_EQ(b.af[21], 2.0f);
  EXPECT_EQ(b.af[22], 16.0f);
  EXPECT_EQ(b.uChanged, 1);
  float f1, f2, rr;
  GetPostProcessFocalFactors(&f1, &f2, &rr);
  // The record's angles are full angles in degrees, hence the division by 360 for the half angle
  // in radians. Offset 236 (60 degrees) gives 1.732 as the first factor and offset 232 (90
  // degrees) gives 1 as the second.
  EXPECT_NEAR(f1, 1.0f / std::tan(60.0f * 3.14159265f / 360.0f), 1e-5f);
  EXPECT_NEAR(f2, 1.0f, 1e-5f);
  // The distance at offset 240 is kept as its reciprocal: 1 / 200 = 0.005.
  EXPECT_NEAR(rr, 0.005f, 1e-7f);
  EXPECT_EQ(GetFlareElements()[0].x, 0.25f);
  // The record's 24-bit colour moves up one byte and gets a full alpha in the low byte: 0x102030
  // becomes 0x102030FF.
  EXPECT_EQ(GetFlareElements()[0].uColour, 0x102030u * 256u + 255u);
  PostProcessScene scene;  // a new scene takes the block
  EXPECT_EQ(scene.m_block.af[9], 3.0f);
  EXPECT_EQ(scene.m_fReciprocalDistance, rr);
}

TEST_F(PostProcessParametersTest, AShortRecordKeepsTheDefaultsAndBadValuesReadZero) {
  std::vector<uint8_t> r = SettingsRecord();
  // One missing byte is enough for a refusal, and so is a null pointer. Neither call may change
  // anything, so the change mark stays 0 and the flare elements keep their defaults, for element 3
  // a position of 0.8 + 0.36 = 1.16.
  EXPECT_FALSE(SetPostProcessParameters(r.data(), r.size() - 1));
  EXPECT_FALSE(SetPostProcessParameters(nullptr, 244));
  SPostProcessParameterBlock b;
  CopyPostProcessParameterBlock(&b);
  EXPECT_EQ(b.uChanged, 0);
  EXPECT_EQ(GetFlareElements()[3].x, 0.8f + 0.12f * 3);
  EXPECT_EQ(GetFlareElements()[3].uColour, 0x0F0F0FFFu);
  const float fNan = std::nanf(""), fZero = 0.0f;
  // A NaN is read as zero in a plain field (208) and in one stored as a reciprocal (216), where
  // the result is zero as well.
  for (size_t o : {208u, 216u}) std::memcpy(r.data() + o, &fNan, 4);
  // Zero angles and a zero distance would divide by zero in the cotangent and the reciprocal. The
  // factors must come out finite and the reciprocal distance 0.
  for (size_t o : {232u, 236u, 240u}) std::memcpy(r.data() + o, &fZero, 4);
  ASSERT_TRUE(SetPostProcessParameters(r.data(), r.size()));
  CopyPostProcessParameterBlock(&b);
  EXPECT_EQ(b.af[0], 0.0f);
  EXPECT_EQ(b.af[8], 0.0f);
  float f1, f2, rr;
  GetPostProcessFocalFactors(&f1, &f2, &rr);
  EXPECT_EQ(rr, 0.0f);
  EXPECT_TRUE(std::isfinite(f1) && std::isfinite(f2));
}

SPostProcessSunView g_sun;
// Ignores the object pointer and hands out g_sun, so a scene's m_pSunData can point at anything
// that is not null. Tests steer the sun by editing g_sun between updates.
bool TestSun(const void*, SPostProcessSunView* p) {
  *p = g_sun;
  return true;
}

zylib::Matrix44 Identity() {
  zylib::Matrix44 m;
  m.SetIdentity();
  return m;
}

TEST(PostProcessSceneTest, ResetGivesTheDefaults) {
  PostProcessScene s;
  EXPECT_EQ(s.m_fFNumber, 4.0f);
  EXPECT_EQ(s.m_fFocusDistance, 18.0f);
  EXPECT_EQ(s.m_afSettings[1], 2.0f);
  EXPECT_EQ(s.m_afSettings[6], 0.6f);
  // The weights follow a Gaussian falloff: weight 0 is 0.18997252 * 2.3 = 0.4369, and weight 1 is
  // that times exp(-0.1134), about 0.3901.
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(s.m_afBlurWeights[i], std::exp(-0.113378696 * i * i) * 0.18997252 * 2.3, 1e-6) << i;
  EXPECT_EQ(s.m_afCompositionValue[2], 0.5f);
  EXPECT_EQ(s.m_afSunScreen[1], 1.0f);
  // All four low bits are set first to show that Reset is selective: 0xF loses 1 and 8 and keeps 2
  // and 4, so some flags survive a reset.
  s.m_uFlags = 0xF;
  s.Reset();
  EXPECT_EQ(s.m_uFlags, 6u) << "bits 0 and 3 cleared";
}

// A copy takes every value and no timer: its own are deleted, the source keeps its list.
TEST(PostProcessSceneTest, ACopyTakesTheValuesAndNoTimers) {
  PostProcessScene a, b;
  int nDeleted = 0;
  a.AddTimer(new HoldTimer(1.0f, &nDeleted));
  b.AddTimer(new HoldTimer(1.0f, &nDeleted));
  a.m_fFocusDistance = 42.0f;
  a.m_afBlurWeights[7] = 0.25f;
  a.m_uFadeColour = 0x11223344u;
  a.m_mtxProjection.At(2, 3) = 1.0f;
  b.CopyFrom(a);
  EXPECT_EQ(nDeleted, 1) << "the copy's own timer";
  EXPECT_EQ(b.GetTimerCount(), 0);
  EXPECT_EQ(a.GetTimerCount(), 1);
  EXPECT_EQ(b.m_fFocusDistance, 42.0f);
  EXPECT_EQ(b.m_afBlurWeights[7], 0.25f);
  EXPECT_EQ(b.m_uFadeColour, 0x11223344u);
  EXPECT_EQ(b.m_mtxProjection.At(2, 3), 1.0f);
  // Copying a scene onto itself must leave the values as they were.
  b.CopyFrom(b);
  EXPECT_EQ(b.m_fFocusDistance, 42.0f);
  // The source still owns its timer after the copy, so its deletion brings the count from 1 to 2.
  a.DeleteTimers();
  EXPECT_EQ(nDeleted, 2);
}

TEST(PostProcessSceneTest, AZeroSunVectorLooksDownTheViewAndAZeroFocusSkipsTheLens) {
  SetPostProcessSunReader(&TestSun);
  // The default view has a zero sun vector, which cannot be normalised. The update then stores (0,
  // 0, -1) in block entries 4 to 6, straight down the view.
  g_sun = SPostProcessSunView();
  g_sun.uFlags = 1;
  g_sun.fIntensity = 1.0f;
  g_sun.afPosition[2] = -1.0f;  // ahead of an identity view (w from -z)
  PostProcessScene s;
  int nSun = 0;
  s.m_pSunData = &nSun;
  zylib::Matrix44 proj = Identity();
  // With these two entries w becomes -z, so the sun at z = -1 gets w = 1 and counts as in front of
  // the camera.
  proj.At(2, 3) = -1.0f;
  proj.At(3, 3) = 0.0f;
  s.UpdateWithDelta(1.0f / 60.0f, Identity(), proj, proj);
  EXPECT_EQ(s.m_block.af[4], 0.0f);
  EXPECT_EQ(s.m_block.af[5], 0.0f);
  EXPECT_EQ(s.m_block.af[6], -1.0f);
  EXPECT_EQ(s.m_afSunScreen[3], 1.0f) << "projected";
  // With the flag cleared, the next update has to take back the projected mark; a mark left from
  // the frame before would keep the sun on screen.
  g_sun.uFlags = 0;
  s.UpdateWithDelta(0.0f, Identity(), proj, proj);
  EXPECT_EQ(s.m_afSunScreen[3], 0.0f);
  s.m_uFlags |= 1;
  // A focus distance of zero has no usable lens solution. The update marks the lens invalid, and
  // the slope and offset must still be finite numbers.
  s.m_fFocusDistance = 0.0f;
  s.UpdateWithDelta(0.0f, Identity(), proj, proj);
  EXPECT_EQ(s.m_bLensValid, 0);
  EXPECT_TRUE(std::isfinite(s.m_fDofSlope) && std::isfinite(s.m_fDofOffset));
  // The reader is global, so it is taken out again for the tests that follow.
  SetPostProcessSunReader(nullptr);
}

TEST(PostProcessSceneTest, LerpByteClampsAndTruncates) {
  // The midpoint 127.5 is cut to 127, not rounded to 128. The factor is held to 0..1, and a NaN
  // factor gives the first value.
  EXPECT_EQ(LerpByte(0, 255, 0.5f), 127);
  EXPECT_EQ(LerpByte(10, 20, -1.0f), 10);
  EXPECT_EQ(LerpByte(10, 20, 7.0f), 20);
  EXPECT_EQ(LerpByte(10, 20, std::nanf("")), 10);
}

// --- the chain over the render core ---

uint32_t g_uWidth = 1280, g_uHeight = 720;
// Reads the two globals at call time, so a test can change the render size between recordings
// without installing a new source.
void TestRenderSize(uint32_t* pWidth, uint32_t* pHeight) {
  *pWidth = g_uWidth;
  *pHeight = g_uHeight;
}

}  // namespace

// The demo data's post-process shader pack and post-effect shader pack (compiled in from
// data/demo/post_shaders.qsxr.txt and post_effect_shaders.qsxr.txt).
namespace DemoPostShaders {
// Entry 0 is the chain's own pack, used by DemoPackages. Entry 1 is the post-effect pack, which
// one frame test loads by hand.
extern const uint8_t* const kEmbeddedPacks[];
extern const size_t kEmbeddedPackSizes[];
}  // namespace DemoPostShaders

namespace {

// The chain's packages with the demo shader pack.
SPostProcessPackages DemoPackages() {
  SPostProcessPackages k;
  k.apShaderPacks = reinterpret_cast<const void* const*>(DemoPostShaders::kEmbeddedPacks);
  k.anShaderPackSizes = DemoPostShaders::kEmbeddedPackSizes;
  // A count of 1 hands over the first pack alone. The post effects thus start without their
  // shaders, which ThePostEffectsDrawOnlyWithTheirShaders relies on.
  k.nShaderPacks = 1;
  return k;
}

class PostProcessChainTest : public ::testing::Test {
protected:
  // Brings the core up from the bottom: the size source and the host, then the system, textures
  // and shaders, then the pooled render textures, and the chain on top of them. The device can be
  // fetched once the system is initialised. The size and g_sun are set anew because tests change
  // these globals.
  void SetUp() override {
    g_uWidth = 1280;
    g_uHeight = 720;
    SetRenderSizeSource(&TestRenderSize);
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    ASSERT_EQ(QxShaderInitialize(0xB43800, 2560), 1);
    GetRenderTexturePool().CreateTextures();
    slot = new PostProcessSceneSlot(&state);
    slot->Init(DemoPackages());
    device = QxSystemGetDevice();
    SetPostProcessSunReader(&TestSun);
    g_sun = SPostProcessSunView();
    g_sun.uFlags = 1;
    g_sun.fIntensity = 2.0f;
    g_sun.fSize = 10.0f;
  }
  void TearDown() override {
    // The scene is set through a static call but is a member of this fixture, so it is unset
    // before anything else. The rest comes down in roughly the reverse order of SetUp, and the
    // host is unregistered before it is deleted.
    PostProcessSceneSlot::SetScene(nullptr);
    SetPostProcessSunReader(nullptr);
    slot->Release();
    delete slot;
    GetRenderTexturePool().ReleaseTextures();
    QxShaderFinalize();
    QxTextureFinalize();
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    SetRenderSizeSource(nullptr);
  }
  std::vector<PostProcessSceneSlot::SPass> Passes() const {
    return std::vector<PostProcessSceneSlot::SPass>(slot->m_aPass, slot->m_aPass + slot->m_nPasses);
  }
  // Gives the position of the first recorded pass with this shader and target, or -1. Comparing
  // two positions thus compares the recording order.
  int Index(uint32_t uShader, int32_t nTarget) const {
    for (int i = 0; i < slot->m_nPasses; ++i)
      if (slot->m_aPass[i].uShader == uShader && slot->m_aPass[i].nTarget == nTarget) return i;
    return -1;
  }
  // Runs the recorded buffer straight on the device and reads the register afterwards, so the
  // result is the last value the recording left there, not the value at some earlier pass. Other
  // registers can then be read without a second replay.
  std::array<float, 4> ReplayPixel(VirtualGPU::CD3DCommandBuffer* b, UINT uRegister) {
    b->m_pBuffer->Execute(device);
    return d3d9sim::PixelConstant(device, uRegister);
  }
  std::array<float, 4> ReplayVertex(VirtualGPU::CD3DCommandBuffer* b, UINT uRegister) {
    b->m_pBuffer->Execute(device);
    return d3d9sim::VertexConstant(device, uRegister);
  }
  // Reads the first four bytes of a texture as a float. A failed lock gives -1, which the tests
  // cannot mistake for the 0.4 they expect.
  static float Texel(uint32_t uId) {
    void* pBits = nullptr;
    uint32_t uPitch = 0, uSize = 0;
    if (!QxTextureLock(uId, 0, 0, &pBits, &uPitch, &uSize) || !pBits) return -1.0f;
    float f;
    std::memcpy(&f, pBits, 4);
    QxTextureUnlock(uId, 0, 0);
    return f;
  }
  // Writes the projected sun position by hand. Call it after UpdateWithDelta, which sets the
  // projected mark in entry 3 itself and would overwrite it.
  void SunAhead() {
    scene.m_pSunData = &g_sun;
    scene.m_afSunScreen[0] = 0.2f;
    scene.m_afSunScreen[1] = -0.1f;
    scene.m_afSunScreen[3] = 1.0f;
  }
  enginetest::TestHost* m_host = nullptr;
  SRenderPassPostProcessState state;
  PostProcessSceneSlot* slot = nullptr;
  PostProcessScene scene;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(PostProcessChainTest, NothingIsRecordedWithoutASceneOrWhileSuspended) {
  EXPECT_EQ(slot->Record(), nullptr);
  PostProcessSceneSlot::SetScene(&scene);
  slot->SetDisabled(true);
  EXPECT_EQ(slot->Record(), nullptr);
  slot->SetDisabled(false);
  EXPECT_NE(slot->Record(), nullptr);
  // State 2 marks a buffer whose recording has been finished; the 2D draw list's buffer shows the
  // same value after EndDraw.
  EXPECT_EQ(slot->GetPostProcessBuffer(0)->m_nState, 2);
}

TEST_F(PostProcessChainTest, TheChainRecordsTheSunMeasuresDepthOfFieldHdrAndFlareInOrder) {
  PostProcessSceneSlot::SetScene(&scene);
  // With these bits the recording gains the depth of field pass into 25 and the HDR pass into 41,
  // neither of which a default scene records.
  scene.m_uFlags = 1 | 2;
  scene.m_fSunLuminanceScale = 4.0f;
  zylib::Matrix44 p;
  p.SetIdentity();
  // An identity matrix with one depth term is enough for a valid lens. The assertion below stops
  // the test early if it is not, before the depth of field pass is looked for.
  p.At(3, 2) = 0.1f;
  scene.UpdateWithDelta(0.0f, p, p, p);
  ASSERT_EQ(scene.m_bLensValid, 1);
  SunAhead();
  scene.m_block.uChanged = 1;  // the flare mode of a loaded settings record
  VirtualGPU::CD3DCommandBuffer* b = slot->Record();
  ASSERT_NE(b, nullptr);
  const int n39 = Index(0x9003200, 39), n40 = Index(0x9003200, 40), nDof = Index(0x900250, 25);
  const int nHdr = Index(0x9000200, 41), nFinal = Index(0x9001900, 52), nFlare = Index(0x9003000, 53);
  // This check carries the chain of comparisons below: Index gives -1 for a missing pass, so once
  // the first position is known to be at least 0, each larger one is a real pass too.
  ASSERT_GE(n39, 0);
  EXPECT_LT(n39, n40);
  EXPECT_LT(n40, nDof) << "depth of field after both measures";
  EXPECT_EQ(Index(0x9002250, 25), -1) << "the composite's id is 0x900250";
  EXPECT_LT(nDof, nHdr);
  EXPECT_LT(nHdr, nFinal);
  EXPECT_LT(nFinal, nFlare);
  EXPECT_GE(Index(0x9003400, 53), 0) << "sprites with the sun projected and flare mode 1";
  EXPECT_GE(Index(0x9001200, 50), 0) << "frame half 0 adapts into 50";
  // 40 is measured with sqrt(4) (the last pixel c10 written).
  EXPECT_EQ(ReplayPixel(b, 10)[0], 2.0f);
}

TEST_F(PostProcessChainTest, WithoutDepthOfFieldOrHdrOnlyTheFinalPassWrites52) {
  // The fixture's scene is used as constructed, with no sun data and no flags added, so what is
  // recorded here is the minimum for a scene.
  PostProcessSceneSlot::SetScene(&scene);
  ASSERT_NE(slot->Record(), nullptr);
  EXPECT_EQ(Index(0x900250, 25), -1);
  EXPECT_EQ(Index(0x9000200, 41), -1);
  EXPECT_GE(Index(0x9001900, 52), 0);
  // No sun object: 39 and 40 black, without the measure.
  EXPECT_EQ(Index(0x9003100, 38), -1);
  EXPECT_GE(Index(0x9000101, 39), 0);
  EXPECT_GE(Index(0x9000101, 40), 0);
}

TEST_F(PostProcessChainTest, AnAlwaysVisibleSunFills39With80AndANotProjectedSunSkipsTheSprites) {
  PostProcessSceneSlot::SetScene(&scene);
  scene.m_bSunAlwaysVisible = 1;
  SunAhead();
  // SunAhead marks the sun as projected, and this takes the mark back while keeping the sun data.
  // The always-visible switch is then the one thing that lights 39.
  scene.m_afSunScreen[3] = 0.0f;
  ASSERT_NE(slot->Record(), nullptr);
  ASSERT_GE(Index(0x9000101, 39), 0);
  EXPECT_EQ(slot->m_aPass[0].uShader, 0x9000101u);
  EXPECT_EQ(Index(0x9003100, 38), -1) << "40 sees a sun not projected: black";
  EXPECT_GE(Index(0x9003000, 53), 0) << "the first flare pass still draws";
  // The sprites need the projected position, so both sprite passes are absent. The passes around
  // them, into 53 before and into 54 after, remain.
  EXPECT_EQ(Index(0x9003400, 53), -1);
  EXPECT_EQ(Index(0x9003300, 54), -1);
  EXPECT_GE(Index(0x9003500, 54), 0);
}

TEST_F(PostProcessChainTest, AdaptationStartsAt04InBothHalves) {
  // 50 and 51 are the adaptation textures of the two frame halves. Both are filled during Init, so
  // the first frame of either half has a defined value to adapt from.
  EXPECT_EQ(Texel(50), 0.4f);
  EXPECT_EQ(Texel(51), 0.4f);
}

TEST_F(PostProcessChainTest, FinalCompositionWithoutASceneIsNeutral) {
  VirtualGPU::CD3DCommandBuffer* b = slot->RecordFinalScene(-16);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(slot->m_nPasses, 1);
  EXPECT_EQ(slot->m_aPass[0].uShader, 0x9004000u);
  EXPECT_EQ(slot->m_aPass[0].nTarget, -16);
  const auto c0 = ReplayVertex(b, 0);
  // The horizontal scale is the vertical one times the aspect ratio: 1.7778 * 0.4761905 = 0.8466.
  EXPECT_NEAR(c0[0], 1280.0f / 720.0f * 0.4761905f, 1e-6f);
  EXPECT_NEAR(c0[1], 0.4761905f, 1e-7f);
  // The factor 1 is the same value the zoom takes when the focal factors span no range. The buffer
  // was already replayed by ReplayVertex, so the register can be read directly.
  EXPECT_EQ(d3d9sim::PixelConstant(device, 4)[0], 1.0f);
}

// Whatever the draw before left bound, the composition draws its quad with the quad's own
// declaration and stream and with its shader's programs.
TEST_F(PostProcessChainTest, TheCompositionBindsItsQuadsDeclarationStreamAndShader) {
  VirtualGPU::CD3DCommandBuffer* b = slot->RecordFinalScene(-16);
  ASSERT_NE(b, nullptr);
  // A declaration unlike the quad's in every respect that matters: a float4 position and a texture
  // coordinate against the quad's single float2. Leftover state would show in the element count
  // and the type.
  const D3DVERTEXELEMENT9 aOther[] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* pOther = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(aOther, &pOther), D3D_OK);
  // The foreign state is bound after the recording and before the replay, so the buffer itself has
  // to carry the bindings.
  device->SetVertexDeclaration(pOther);
  device->SetStreamSource(0, nullptr, 0, 24);
  b->m_pBuffer->Execute(device);
  const std::vector<D3DVERTEXELEMENT9> e = d3d9sim::DeclarationElements(d3d9sim::BoundDeclaration(device));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Stream, 0);
  EXPECT_EQ(e[0].Offset, 0);
  EXPECT_EQ(e[0].Type, 1) << "float2";
  EXPECT_EQ(e[0].Usage, 0) << "position";
  const d3d9sim::StreamBinding quad = d3d9sim::BoundStreamSource(device, 0);
  EXPECT_EQ(quad.pBuffer, postfx::GetQuadBuffer());
  // Two floats per vertex, 8 bytes, replace the stride of 24 set above.
  EXPECT_EQ(quad.uStride, 8u);
  EXPECT_NE(d3d9sim::BoundVertexShader(device), nullptr);
  EXPECT_EQ(d3d9sim::BoundPixelShader(device), QxShaderGetPixelShader(0x9004000));
  device->SetVertexDeclaration(nullptr);
  pOther->Release();
}

// Without the chain's shaders no pass is drawn, and each missing shader is named once.
TEST_F(PostProcessChainTest, APassWithoutItsShaderIsSkippedWithOneLogLine) {
  // The chain starts again with empty packages, so it has no shaders while the rest of the core
  // keeps running.
  slot->Release();
  slot->Init(SPostProcessPackages());
  PostProcessSceneSlot::SetScene(&scene);
  testing::internal::CaptureStderr();
  // Two rounds, because the log line must appear for the first and stay away for the second.
  for (int i = 0; i < 2; ++i) {
    VirtualGPU::CD3DCommandBuffer* b = slot->RecordFinalScene(-16);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(slot->m_nPasses, 0);
    // Clears the call log so that the count covers this replay alone.
    d3d9sim::ClearCalls();
    b->m_pBuffer->Execute(device);
    EXPECT_EQ(d3d9sim::CountCalls("DrawPrimitive"), 0u);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string line = "PostProcess: no shader 0x9004000; its passes are skipped\n";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // Searches again from one character past the first hit; finding nothing proves that the line
  // came once. The assertion before it makes that first position valid.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "named once: " << log;
  // The fade overlay without its fill shader draws nothing either.
  d3d9sim::ClearCalls();
  // The pointer argument carries the packed colour itself, not an address: red in the high byte,
  // alpha in the low byte.
  DrawFadeOverlay(device, reinterpret_cast<void*>(uintptr_t{0xFF000080u}));
  EXPECT_EQ(d3d9sim::CountCalls("DrawPrimitive"), 0u);
}

TEST_F(PostProcessChainTest, FinalCompositionPlacesTheZoomBetweenTheFocalFactors) {
  PostProcessSceneSlot::SetScene(&scene);
  // The expected factor is the place of this 2.0 between the two focal factors: (2 - 1) / (3 - 1)
  // = 0.5. At 4:3 it is first scaled by (16 / 9) / (4 / 3), which gives 2.667 and a factor of
  // 0.833.
  scene.m_mtxProjection.At(1, 1) = 2.0f;
  struct Case {
    uint32_t w, h;
    float f1, f2, t;
  } cases[] = {
      {1920, 1080, 1.0f, 3.0f, 0.5f},               // 16:9: m11 as it is
      {2560, 1080, 1.0f, 3.0f, 0.5f},               // wider: unscaled
      {1440, 1080, 1.0f, 3.0f, (2.0f * (16.0f / 9.0f) / (4.0f / 3.0f) - 1.0f) / 2.0f},  // narrower
      {1920, 1080, 3.0f, 1.0f, 1.0f},               // f1 > f2
      {1920, 1080, 1.0f, 1.0f, 1.0f},               // no range
  };
  for (const Case& c : cases) {
    // The size changes between recordings, and each recording asks the source again. SetUp puts
    // 1280 x 720 back for the next test.
    g_uWidth = c.w;
    g_uHeight = c.h;
    scene.m_fFocal1 = c.f1;
    scene.m_fFocal2 = c.f2;
    VirtualGPU::CD3DCommandBuffer* b = slot->RecordFinalScene(-16);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(ReplayPixel(b, 4)[0], c.t, 1e-5f) << c.w << "x" << c.h << " " << c.f1 << " " << c.f2;
  }
}

TEST_F(PostProcessChainTest, GrainTakesNewOffsetsEveryFrame) {
  PostProcessSceneSlot::SetScene(&scene);
  // Flag 8 turns the grain on and selects the shader variant 0x9004001 in place of 0x9004000.
  scene.m_uFlags |= 8;
  VirtualGPU::CD3DCommandBuffer* b = slot->RecordFinalScene(-16);
  EXPECT_EQ(slot->m_aPass[0].uShader, 0x9004001u);
  // The offsets are read out before the second recording, so the comparison holds even if both
  // calls return the same buffer.
  const auto first = ReplayPixel(b, 3);
  EXPECT_EQ(d3d9sim::PixelConstant(device, 2)[0], 10.0f);
  b = slot->RecordFinalScene(-16);
  const auto second = ReplayPixel(b, 3);
  // One differing component is enough, since two random offsets may agree in the other.
  EXPECT_TRUE(first[0] != second[0] || first[1] != second[1]);
  for (float f : {first[0], first[1], second[0], second[1]}) EXPECT_TRUE(f >= 0.0f && f < 1.0f);
}

TEST_F(PostProcessChainTest, CurvesUploadPerHalfAndBlendOncePerFrame) {
  // 768 bytes are three curves of 256 entries. The scene takes a plain pointer to them, so the
  // vector has to live as long as the scene is in use.
  std::vector<uint8_t> curves(768, 200);
  scene.m_pColourCurves = curves.data();
  scene.m_uColourCurveSize = 768;
  PostProcessSceneSlot::SetScene(&scene);
  // Returns one byte of a curve texture as an int, so that -1 for a failed lock stays apart from
  // the values 0 to 255.
  auto Byte = [](uint32_t uId, int i) {
    void* pBits = nullptr;
    uint32_t uPitch = 0, uSize = 0;
    if (!QxTextureLock(uId, 0, 0, &pBits, &uPitch, &uSize) || !pBits) return -1;
    const int v = static_cast<const uint8_t*>(pBits)[i];
    QxTextureUnlock(uId, 0, 0);
    return v;
  };
  // SetScene alone has uploaded the curves, and into the current half's textures alone.
  EXPECT_EQ(Byte(0x4010121, 5), 200);
  EXPECT_EQ(Byte(0x4010124, 5), 5) << "half 1 keeps the identity";
  std::vector<uint8_t> target(768, 100);
  slot->BlendCurves(target.data(), 0.5f);
  // Halfway from the scene's 200 to the target's 100 is 150. A second blend in the same frame with
  // factor 1 would give 100, so the unchanged 150 below proves that it was ignored.
  EXPECT_EQ(Byte(0x4010122, 7), 150);
  slot->BlendCurves(target.data(), 1.0f);  // once a frame
  EXPECT_EQ(Byte(0x4010122, 7), 150);
  // The blend leaves a mark that makes the next upload do nothing but clear it, which protects the
  // blended curves for one frame. The upload after that brings back the scene's 200.
  slot->UploadFrameCurves();  // skipped after the blend, the byte cleared
  EXPECT_EQ(Byte(0x4010122, 7), 150);
  slot->UploadFrameCurves();
  EXPECT_EQ(Byte(0x4010122, 7), 200);
  PostProcessSceneSlot::SetScene(nullptr);
  EXPECT_EQ(Byte(0x4010123, 9), 9) << "identity without a scene";
}

TEST_F(PostProcessChainTest, TheFadeOverlayBlendsItsColourOverTheFrame) {
  d3d9sim::ClearCalls();
  // Direct3D 9 accepts draws between BeginScene and EndScene, so the test opens a scene around the
  // overlay itself.
  device->BeginScene();
  DrawFadeOverlay(device, reinterpret_cast<void*>(uintptr_t{0xFF000080u}));
  device->EndScene();
  const auto c0 = d3d9sim::PixelConstant(device, 0);
  EXPECT_EQ(c0[0], 1.0f);
  EXPECT_NEAR(c0[3], 128.0f / 255.0f, 1e-6f);
  // Primitive type 4 is a triangle list, from vertex 0 with two triangles: one quad over the
  // frame.
  EXPECT_EQ(d3d9sim::CountCalls("DrawPrimitive 4 0 2"), 1u);
  EXPECT_EQ(d3d9sim::RenderState(device, D3DRS_SRCBLEND), 2u) << "back to one + zero";
}

// The 2D draw list's presets and flags, set on the device and recorded.
TEST_F(PostProcessChainTest, BlendPresetOneWithLinearFilteringIsClampedWithoutDepth) {
  DrawList2D list("test", 0x1000);
  list.Init(device, "test", 0x1000);
  // The low digit picks preset 1 and 0x10 asks for linear filtering. Outside BeginDraw and EndDraw
  // the states go straight to the device, so they can be read back at once.
  list.SetBlendPreset(0x11);
  auto R = [&](D3DRENDERSTATETYPE e) { return d3d9sim::RenderState(device, e); };
  EXPECT_EQ(R(D3DRS_SRCBLEND), 5u);   // source alpha
  EXPECT_EQ(R(D3DRS_DESTBLEND), 6u);  // inverse source alpha
  EXPECT_EQ(R(D3DRS_BLENDOP), 1u);
  EXPECT_EQ(R(D3DRS_SRCBLENDALPHA), 2u);
  EXPECT_EQ(R(D3DRS_DESTBLENDALPHA), 2u);
  EXPECT_EQ(d3d9sim::SamplerState(device, 0, D3DSAMP_MINFILTER), 2u);
  EXPECT_EQ(d3d9sim::SamplerState(device, 0, D3DSAMP_MAGFILTER), 2u);
  // Address mode 3 is clamp, and filter value 2 above is linear.
  EXPECT_EQ(d3d9sim::SamplerState(device, 0, D3DSAMP_ADDRESSU), 3u);
  EXPECT_EQ(d3d9sim::SamplerState(device, 0, D3DSAMP_ADDRESSV), 3u);
  EXPECT_EQ(R(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(R(D3DRS_ZFUNC), 8u);  // always
  EXPECT_EQ(R(D3DRS_STENCILENABLE), 0u);
  EXPECT_EQ(R(D3DRS_ALPHATESTENABLE), 0u);
  EXPECT_EQ(R(D3DRS_FILLMODE), 3u);
  // The stencil write, then the not-equal test with colour writes on.
  d3d9sim::ClearCalls();
  list.SetBlendPreset(0x200 | 0x400 | 0x1000 | 0x40000 | 0x60 | 0x180);
  const std::vector<std::string> calls = d3d9sim::Calls();
  const auto At = [&](const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) - calls.begin();
  };
  // Render state 168 is the colour write mask. It goes to 0 while the stencil is written and back
  // to 0xF for the test; a reversed order would leave the colours switched off.
  EXPECT_LT(At("SetRenderState 168 0x00000000"), At("SetRenderState 168 0x0000000F"));  // colour writes
  // Compare function 6 is not-equal and stencil operation 1 is keep: pixels pass where the stencil
  // differs from 0, and the test leaves the stencil as it is.
  EXPECT_EQ(R(D3DRS_STENCILFUNC), 6u);
  EXPECT_EQ(R(D3DRS_STENCILREF), 0u);
  EXPECT_EQ(R(D3DRS_STENCILPASS), 1u);
  EXPECT_EQ(R(D3DRS_ALPHAFUNC), 6u);
  // Fill mode 2 is wireframe. Further down, depth function 7 is greater-or-equal and address mode
  // 1 is wrap, each differing from what the first preset set.
  EXPECT_EQ(R(D3DRS_FILLMODE), 2u);
  EXPECT_EQ(R(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(R(D3DRS_ZFUNC), 7u);
  EXPECT_EQ(d3d9sim::SamplerState(device, 0, D3DSAMP_ADDRESSU), 1u);
}

TEST_F(PostProcessChainTest, ADrawListRecordsItsStatesIntoTheFramesBuffer) {
  DrawList2D list("test", 0x1000);
  list.Init(device, "2D", 0x1000);
  list.BeginDraw(-16);
  list.SetBlendPreset(0x9);  // preset 9: destination alpha + zero, alpha zero + one
  EXPECT_NE(d3d9sim::RenderState(device, D3DRS_SRCBLEND), 7u) << "recorded, not set";
  list.EndDraw();
  VirtualGPU::CD3DCommandBuffer* b = list.GetCommandBuffer(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_nState, 2);
  // The replay is what brings the recorded states to the device: 7 is destination alpha, 1 zero
  // and 2 one.
  b->m_pBuffer->Execute(device);
  EXPECT_EQ(d3d9sim::RenderState(device, D3DRS_SRCBLEND), 7u);
  EXPECT_EQ(d3d9sim::RenderState(device, D3DRS_DESTBLEND), 1u);
  EXPECT_EQ(d3d9sim::RenderState(device, D3DRS_SRCBLENDALPHA), 1u);
  EXPECT_EQ(d3d9sim::RenderState(device, D3DRS_DESTBLENDALPHA), 2u);
  EXPECT_EQ(d3d9sim::RenderState(device, D3DRS_CULLMODE), 2u) << "clockwise after the list";
  list.Submit();
  // Submit moves the list on to its other buffer, so the one just recorded stays untouched by the
  // next recording.
  EXPECT_EQ(list.m_uBuffer, 1u);
  EXPECT_NE(list.GetCommandBuffer(1), b);
}

// The post effects' records.
TEST(PostEffectsTest, TheFocusEdgesAndTheDepthOfADistance) {
  // A far distance gives a depth close to 0: 0.2 / 23999.9 is about 8.3e-6, which is why the
  // tolerance is as small as 1e-9.
  EXPECT_NEAR(postfx::DepthOfDistance(24000.0f), 2.0f * 0.1f / 23999.9f, 1e-9f);
  CreateMotionBlur();
  CreatePostEffect();
  COrv7PostEffect::GetInstance()->OnFrame();
  // The records are chosen by frame parity, so the one OnFrame has just filled is read with the
  // current parity.
  const COrv7PostEffect::SRecord& r = COrv7PostEffect::GetInstance()->GetRecord(g_nFrameParity.load());
  EXPECT_FLOAT_EQ(r.afFocus[0], postfx::DepthOfDistance(4500.0f));
  EXPECT_FLOAT_EQ(r.afFocus[1], postfx::DepthOfDistance(1500.0f));
  EXPECT_EQ(r.afActive[0], 0.0f) << "no player: no target";
  COrv7MotionBlur* m = COrv7MotionBlur::GetInstance();
  m->m_afPending[4] = 0.7f;
  // Values set in the pending array take effect when they are committed into m_afParam.
  m->CommitParameters();
  EXPECT_EQ(m->m_afParam[4], 0.7f);
  m->m_afPending[4] = 0.3f;
  m->CommitParameters();
  DeletePostEffect();
  DeleteMotionBlur();
}

// A whole frame of the render pass with the post effects and the chain, on the engine's render
// thread: the replays and draws reach the device, in the frame's order.
class PostProcessFrameTest : public PostProcessChainTest {
protected:
  void SetUp() override {
    PostProcessChainTest::SetUp();
    // The base fixture's slot is released and deleted because the render pass brings its own. From
    // here on slot points into the pass, which owns it, so this fixture must not delete it.
    slot->Release();
    delete slot;
    VirtualGPU::Initialize();
    surface = COrv7GameSurface::Create();
    pass = COrv7RenderPass::Create();
    slot = pass->GetPostProcess();
    slot->Init(DemoPackages());
    CreatePostEffect();
    CreateReductionBuffer();
    CreateSandFilter();
    CreateMotionBlur();
    pass->SetRenderMode(0);
  }
  void TearDown() override {
    DeleteMotionBlur();
    DeletePostEffect();
    PostProcessSceneSlot::SetScene(nullptr);
    slot->Release();
    COrv7RenderPass::Destroy();
    COrv7GameSurface::Destroy();
    // The pass and its slot are gone by now, while the base TearDown releases and deletes slot. A
    // fresh one that was not initialised gives it something of its own to delete.
    slot = new PostProcessSceneSlot(&state);  // the base fixture's own
    PostProcessChainTest::TearDown();
  }
  size_t Count(const std::string& event) { return d3d9sim::CountCalls("D3DPERF_BeginEvent 0x00000000 " + event); }
  void Frame() {
    d3d9sim::ClearCalls();
    pass->Render();
    QxSystemPresent();
    // The draws run on the render thread, so the call log is complete only after this wait.
    // Reading it earlier would race with the replay.
    QxDrawWaitIdle();
  }
  COrv7GameSurface* surface = nullptr;
  COrv7RenderPass* pass = nullptr;
};

TEST_F(PostProcessFrameTest, EachFrameReplaysOnePostProcessAndOneFinalSceneBuffer) {
  PostProcessSceneSlot::SetScene(&scene);
  COrv7MotionBlur::GetInstance()->m_bReflection = 0;
  // Two frames in a row cover both halves, as the half changes with each frame.
  for (int32_t nHalf : {0, 1}) {
    EXPECT_EQ(slot->GetHalf(), nHalf);
    Frame();
    EXPECT_EQ(Count("PostProcess"), 1u) << nHalf;
    EXPECT_EQ(Count("FinalScene"), 1u) << nHalf;
    EXPECT_EQ(slot->GetPostProcessBuffer(nHalf)->m_nState, 2);
    EXPECT_EQ(Count("VelocityVector"), 1u);
    EXPECT_EQ(Count("MotionBlur"), 1u);
    EXPECT_EQ(Count("PrepareReductionBuffer"), 1u);
    EXPECT_EQ(Count("SobelFilter"), 1u);
    EXPECT_EQ(Count("SandFilter"), 0u) << "the sand effect is not active";
    EXPECT_EQ(Count("MSAA Reflection"), 0u) << "slot 40 is not in the frame";
    // The reflection byte cleared: the velocity pass's c42 is 0.
    EXPECT_EQ(d3d9sim::PixelConstant(device, 42)[0], 0.0f);
    // No player: the velocity record's blend value is 0 whatever the parameter.
    const COrv7MotionBlur* m = COrv7MotionBlur::GetInstance();
    // There are two records and the test does not know which one this frame wrote, so it takes the
    // first if its second blend value is set and the other one otherwise.
    const COrv7MotionBlur::SRecord& v = m->GetRecord(0).afBlend[1] != 0.0f ? m->GetRecord(0) : m->GetRecord(1);
    EXPECT_EQ(v.afBlend[1], m->m_afParam[1]) << "the record of this frame";
    EXPECT_EQ(v.afBlend[0], 0.0f) << nHalf;
    EXPECT_GT(m->m_afParam[0], 0.0f);
    const std::vector<std::string> calls = d3d9sim::Calls();
    const auto At = [&](const std::string& e) {
      return std::find(calls.begin(), calls.end(), "D3DPERF_BeginEvent 0x00000000 " + e) - calls.begin();
    };
    // Each of these events was counted once above, so the positions are real ones and not the end
    // of the list that a failed search gives.
    EXPECT_LT(At("SobelFilter"), At("PostProcess"));
    EXPECT_LT(At("PostProcess"), At("VelocityVector"));
    EXPECT_LT(At("VelocityVector"), At("FinalScene"));
  }
  // Without a scene only the final composition is recorded.
  PostProcessSceneSlot::SetScene(nullptr);
  Frame();
  EXPECT_EQ(Count("PostProcess"), 0u);
  EXPECT_EQ(Count("FinalScene"), 1u);
}

// The post effects' passes draw their quads only with their shaders: none without the demo's
// post-effect pack (each event stays, empty), one each with it.
TEST_F(PostProcessFrameTest, ThePostEffectsDrawOnlyWithTheirShaders) {
  PostProcessSceneSlot::SetScene(&scene);
  const char* const kEvents[] = {"PrepareReductionBuffer", "SobelFilter", "PrepareSecondEffect", "Render Sobel Result",
                                 "Render Background Z", "VelocityVector", "MotionBlur"};
  // The draws inside each GPU event of the name.
  const auto Draws = [](const std::string& event) {
    // Counts draws from the named begin event up to the next end event. Any end event closes the
    // range, so an event nested inside would cut the count short.
    size_t n = 0;
    bool bIn = false;
    for (const std::string& c : d3d9sim::Calls()) {
      if (c == "D3DPERF_BeginEvent 0x00000000 " + event) bIn = true;
      else if (c == "D3DPERF_EndEvent") bIn = false;
      else if (bIn && c.rfind("DrawPrimitive ", 0) == 0) ++n;
    }
    return n;
  };
  // This first frame runs with the chain's pack alone. The events must still appear, which shows
  // that the passes run and leave out just their draws.
  Frame();
  for (const char* e : kEvents) {
    EXPECT_EQ(Count(e), 1u) << e;
    EXPECT_EQ(Draws(e), 0u) << e;
  }
  // Loads the second pack into group 16 and expects 9 from it. The group is released at the end of
  // the test so that its shaders do not stay behind.
  ASSERT_EQ(QxShaderCreateFromPack(DemoPostShaders::kEmbeddedPacks[1], DemoPostShaders::kEmbeddedPackSizes[1], 0, 0, 16), 9);
  Frame();
  for (const char* e : kEvents) EXPECT_EQ(Draws(e), 1u) << e;
  QxShaderReleaseGroup(16);
}

TEST_F(PostProcessFrameTest, AFadeColourWithAlphaDrawsTheOverlay) {
  PostProcessSceneSlot::SetScene(&scene);
  // Black with alpha 0x80 in the low byte. A nonzero alpha is what makes the frame draw the
  // overlay after the composition.
  scene.m_uFadeColour = 0x00000080u;
  Frame();
  EXPECT_NEAR(d3d9sim::PixelConstant(device, 0)[3], 128.0f / 255.0f, 1e-6f) << "the overlay's colour is the last c0";
}

// The scene light's slot 22 runs twice a scene frame (the second time as the second pass), each
// time with camera 3's parameters; after DestroyLight the slot is empty.
TEST_F(PostProcessFrameTest, TheSceneLightRunsInSlot22) {
  PostProcessSceneSlot::SetScene(&scene);
  COrv7Light* pLight = CreateLight();
  ASSERT_NE(pLight, nullptr);
  // A second call returns the existing light instead of making another.
  EXPECT_EQ(CreateLight(), pLight);
  // The count is static and carries over from earlier tests, so the test compares against this
  // starting value.
  const int32_t nApplied = COrv7Light::GetApplyCount();
  Frame();
  EXPECT_EQ(pLight->m_nRenderCount, 2);
  EXPECT_EQ(COrv7Light::GetApplyCount(), nApplied + 2);
  EXPECT_EQ(COrv7Light::GetLastAppliedView(), 3);
  // The second-pass mark is raised for the second run alone and must be down again once the frame
  // is over.
  EXPECT_EQ(COrv7Light::s_nSecondPass, 0);
  DestroyLight();
  EXPECT_EQ(COrv7Light::GetInstance(), nullptr);
  // A frame after the deletion shows that the slot no longer calls into the deleted light: the
  // apply count stands still.
  Frame();
  EXPECT_EQ(COrv7Light::GetApplyCount(), nApplied + 2);
}

// A deferred texture bind queued from a slot: one bind per order flag, the opaque order alone
// for flags 2; each reaches the device as a SetTexture of its sampler on the render thread.
struct DeferredBinder {
  uint32_t uFlags = 0;
  // Reads uFlags at each call, so a test changes the behaviour from frame to frame without
  // installing the event again.
  void OnRender() { BindTextureDeferred(11, PostProcessSceneSlot::kCurveTexture, uFlags, 5.0f); }
};

TEST_F(PostProcessFrameTest, DeferredBindsQueueOncePerOrderFlag) {
  DeferredBinder binder;
  // The slot keeps the address of a local object, so the event has to be reset before the test
  // returns.
  pass->InstallEvent(COrv7Light::kRenderSlot, &binder, &DeferredBinder::OnRender);
  // The frame binds sampler 11 itself too (the final composition's curves).
  binder.uFlags = 0;
  Frame();
  // With no flags set the binder queues nothing, so this is the number of binds the frame makes by
  // itself. Binds subtracts it from later frames.
  const size_t nBase = d3d9sim::CountCalls("SetTexture 11 texture");
  const auto Binds = [nBase] { return d3d9sim::CountCalls("SetTexture 11 texture") - nBase; };
  binder.uFlags = 2;
  Frame();
  const size_t nOpaque = Binds();
  EXPECT_EQ(nOpaque, 2u) << "slot 22 runs twice a frame";
  binder.uFlags = 1 | 2 | 4 | 8 | 16;
  Frame();
  // Five flags at two runs a frame give 10 binds, and the two flags below give 4.
  EXPECT_EQ(Binds(), 5 * nOpaque);
  binder.uFlags = 8 | 16;
  Frame();
  EXPECT_EQ(Binds(), 2 * nOpaque);
  pass->ResetEvent(COrv7Light::kRenderSlot);
}

}  // namespace
