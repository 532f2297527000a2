// The Qxd20 palette and morph walks with their skin builders: skinned output in the dynamic
// vertex buffer, the skin cursor's record and replay, palette reuse, bones outside the palette,
// morph weights; and the Qxd10 walks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "d3d9/sim.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/draw/GeometryRequestManager.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/OrderProbe.h"
#include "engine/frontend/ModelDrawRequests.h"
#include "engine/model/ModelImages.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/system/RenderContext.h"

namespace {

using namespace QX::Model;
using QX::Draw::DynamicVertexBuffer;

// Requests in the order the walks hand them to the callback. The tests look at entries by index,
// so they clear the list before each walk they want to judge alone. The pointers are not owned
// here.
std::vector<QX::Draw::IRequestBase*> g_requests;
// Keeps the first request of the pair and ignores the second and the float. Work that never
// reaches the callback leaves no entry, so an empty list alone does not prove that nothing was
// skinned.
void Hook(QX::Draw::IRequestBase* a, QX::Draw::IRequestBase*, float) { g_requests.push_back(a); }

// Runs on the worker after everything queued before it.
class Drained final : public QX::Draw::Geometry::RequestContext {
public:
  // The flag belongs to the poster and must outlive Execute, which writes through this pointer on
  // the worker thread.
  explicit Drained(std::atomic<int>* p) : m_p(p) {}
  void Execute() override { m_p->store(1); }
  std::atomic<int>* m_p;
};

// Posts a marker job and spins until it has run, so the skinning posted earlier is finished. Tests
// call it before reading output, and also before planting a value there, since a job still in
// flight could overwrite it. The flag is on this stack, which is why the function must wait before
// returning. There is no timeout.
void DrainWorker() {
  std::atomic<int> done{0};
  ASSERT_NE(QX::Draw::Geometry::RequestManager::Get().Post<Drained>(&done), nullptr);
  while (!done.load()) std::this_thread::yield();
}

class ModelDrawPaletteTest : public modeltest::ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(QxModelInitialize(0x40000, 16), 1);
    // DrainWorker spins without a timeout, so a worker that is not running has to stop the test
    // here.
    ASSERT_TRUE(QX::Draw::Geometry::RequestManager::Get().IsRunning());
    // An instance that already exists is used as it is. The fixture's own 65536-byte buffer is
    // installed only when there is none, and TearDown uses the same pointer to decide whether to
    // remove it.
    m_pPrevious = DynamicVertexBuffer::GetInstance();
    if (!m_pPrevious) {
      ASSERT_EQ(m_buffer.Create(QX::System::DeviceState::Get().GetDevice(), 1u << 16), 1);
      DynamicVertexBuffer::SetInstance(&m_buffer);
    }
    // Where offsets of the current half lie in memory.
    QX::Draw::DynamicAllocation a;
    // Pairs a CPU address with its buffer offset. Output turns other offsets into addresses from
    // this pair, without allocating or locking again.
    m_pProbe = static_cast<uint8_t*>(DynamicVertexBuffer::GetInstance()->Allocate(128, &a));
    ASSERT_NE(m_pProbe, nullptr);
    m_nProbe = a.nOffset;
    QX::QxMatrix view;
    D3DXMatrixIdentity(&view);
    QX::QxViewStateSetView(view);
    QxMatrixSetPerspectiveRad(1.5707964f, 1.0f, 1.0f, 1000.0f);
    QX::QxMatrixIdentity();
    g_requests.clear();
    QxModelSetOrderCallback(&Hook);
    // Set again for each test because the flags outlive a model: the rigid request test leaves an
    // extra bit in them.
    QxModelSetDrawFlags(0x40000);
    for (int i = 0; i < 4; ++i) orv_identity(m_aPalette[i]);
    m_aPalette[2][12] = 10.0f;  // bone 2 moves by (10, 0, 0)
  }
  // The callback goes first so that nothing is recorded during cleanup. Models are released while
  // m_images still holds their bytes, and the instance pointer is cleared before the buffer behind
  // it is released.
  void TearDown() override {
    QxModelSetOrderCallback(nullptr);
    for (uint32_t id : m_ids) QxModelRelease(id);
    if (!m_pPrevious) {
      DynamicVertexBuffer::SetInstance(nullptr);
      m_buffer.Release();
    }
    ModelTest::TearDown();
  }
  static void orv_identity(float* m) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
  }
  // The test image with group 0 hidden and group 1 a never-culled skinned group whose one
  // submesh (layout 0x10) has two vertices at x0 and x0 + 1 on bone nBone.
  ModelInfo20* Load(uint32_t nId, float x0 = 0.0f, int32_t nBone = 2) {
    modelimages::Qxd20Layout l;
    std::vector<uint8_t> img = modelimages::Qxd20(&l, 0x30000001u, 0x10000077u, 96);
    modelimages::Put16(img, 48 + 38, 0x0001);
    modelimages::Put16(img, 96 + 38, 0x0014);
    const size_t sm = l.nSubmeshes + 2 * 48;
    modelimages::Put32(img, sm + 8, 0);
    // Each 48-byte source vertex has its position at 0, four bone indices at 16 and weights at 32.
    // All four indices name nBone and only the first weight is 1, so the result is the position
    // moved by that one bone: x0 = 0 on bone 2 gives 0 + 10 = 10.
    for (int v = 0; v < 2; ++v) {
      const size_t at = l.nSkin + 48 * v;
      std::memset(&img[at], 0, 48);
      modelimages::PutF(img, at, x0 + static_cast<float>(v));
      modelimages::PutF(img, at + 12, 1.0f);
      for (int k = 0; k < 4; ++k) modelimages::Put32(img, at + 16 + 4 * k, static_cast<uint32_t>(nBone));
      modelimages::PutF(img, at + 32, 1.0f);
    }
    // The image is kept until the fixture is destroyed, after TearDown has released the model.
    // Growing the outer vector moves the inner ones without moving their bytes, so addresses given
    // out by earlier loads stay good.
    m_images.push_back(img);
    EXPECT_EQ(QxModelCreate(m_images.back().data(), img.size(), nId, 1), 1);
    m_ids.push_back(nId);
    IModelInfo* p = nullptr;
    return QxModelGetModule()->Find(nId, &p) == 0 ? dynamic_cast<ModelInfo20*>(p) : nullptr;
  }
  // Returns the first submesh record of group 1 inside the model's live image, so a write through
  // it changes what the next walk sees.
  static Qxd20SubmeshRecord* Skinned(ModelInfo20* p) {
    const auto* h = static_cast<const Qxd20Header*>(p->GetHeader());
    const Qxd20Block b{static_cast<uint8_t*>(p->GetHeader()), p->BlockBytes(), 0, 0, h->nIndexSize,
                       h->nVertexSize, h->nSkinSize};
    return Qxd20Submeshes(Qxd20GroupAt(b, 1));
  }
  // The difference is taken in 64 bits with a sign because the offset may lie below the probe's.
  // With a probe at 256, offset 128 gives -128 bytes. Valid only for offsets in the same mapped
  // half as the probe.
  const float* Output(uint32_t nOffset) const {
    return reinterpret_cast<const float*>(m_pProbe + (static_cast<int64_t>(nOffset) - m_nProbe));
  }
  // Null when the index is past the list or the request is of another type, so a test can assert
  // on one result.
  static RequestQxd20DrawSkin* Skin(size_t i) {
    return i < g_requests.size() ? dynamic_cast<RequestQxd20DrawSkin*>(g_requests[i]) : nullptr;
  }

  // Null means this fixture installed m_buffer itself and has to take it out again.
  DynamicVertexBuffer* m_pPrevious = nullptr;
  DynamicVertexBuffer m_buffer;
  uint8_t* m_pProbe = nullptr;
  uint32_t m_nProbe = 0;
  float m_aPalette[4][16] = {};
  std::vector<std::vector<uint8_t>> m_images;
  std::vector<uint32_t> m_ids;
};

TEST_F(ModelDrawPaletteTest, ASkinnedGroupIsSkinnedIntoTheDynamicBufferAndDrawnFromIt) {
  ModelInfo20* p = Load(81);
  ASSERT_NE(p, nullptr);
  ModelDrawKey k{0, 0, 0};
  p->DrawPalette(&m_aPalette[0][0], 0, &k);
  ASSERT_EQ(g_requests.size(), 1u);
  RequestQxd20DrawSkin* r = Skin(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_nOutputOffset, Skinned(p)->nSkinnedOutput);
  EXPECT_EQ(r->m_nSecondOffset, r->m_nOutputOffset);
  EXPECT_EQ(r->m_nOutputOffset % 128, 0u);
  DrainWorker();
  const float* o = Output(r->m_nOutputOffset);
  // Output vertices are four floats apart, so o[0] and o[4] are the x of vertices 0 and 1: 0 + 10
  // and 1 + 10. o[3] is the w of vertex 0.
  EXPECT_FLOAT_EQ(o[0], 10.0f);
  EXPECT_FLOAT_EQ(o[3], 1.0f);
  EXPECT_FLOAT_EQ(o[4], 11.0f);
}

TEST_F(ModelDrawPaletteTest, ARecordingSetsTheCursorAndItsReplayPlacesTheSameOutputWithoutSkinning) {
  ModelInfo20* p = Load(82);
  ASSERT_NE(p, nullptr);
  // Bit 0 of nLow asks the walk to record.
  ModelDrawKey k{1, 0, 0};
  p->DrawPalette(&m_aPalette[0][0], 0, &k);
  ASSERT_EQ(g_requests.size(), 1u);
  const uint32_t nOffset = Skin(0)->m_nOutputOffset;
  // Offsets are multiples of 128, which leaves the low bits of nLow free for the state: a finished
  // recording holds the offset with both low bits set. nRunning grows by 128 although the two
  // positions fill only 32 bytes.
  EXPECT_EQ(k.nLow, nOffset | 3u);
  EXPECT_EQ(k.nHigh, DynamicVertexBuffer::GetInstance()->GetCurrentHalf());
  EXPECT_EQ(k.nRunning, 128u);
  DrainWorker();
  float* o = const_cast<float*>(Output(nOffset));
  // A value skinning would not produce. If the replay skinned again, x would return to 10.
  o[0] = -7.0f;

  g_requests.clear();
  // Clearing the low two bits and setting only bit 1 turns the recording into a replay: an offset
  // of 256 is recorded as 259 and replayed as 258. nRunning starts again from 0, as it did for the
  // recording.
  ModelDrawKey replay{(k.nLow & ~3u) | 2u, k.nHigh, 0};
  p->DrawPalette(&m_aPalette[0][0], 0, &replay);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(Skin(0)->m_nOutputOffset, nOffset);
  EXPECT_EQ(replay.nRunning, 128u);
  DrainWorker();
  EXPECT_FLOAT_EQ(o[0], -7.0f);
}

TEST_F(ModelDrawPaletteTest, AReplayOfADroppedSubmeshDrawsNothingAndTakesNoRoom) {
  ModelInfo20* p = Load(83);
  ASSERT_NE(p, nullptr);
  // 0xFFFFFFFF marks a submesh without skinned output. The replay has to honour it even though its
  // key holds a plausible offset, 256, and must leave that key as it was.
  Skinned(p)->nSkinnedOutput = 0xFFFFFFFFu;
  ModelDrawKey replay{256u | 2u, 0, 0};
  p->DrawPalette(&m_aPalette[0][0], 0, &replay);
  EXPECT_TRUE(g_requests.empty());
  EXPECT_EQ(replay.nRunning, 0u);
  EXPECT_EQ(replay.nLow, 256u | 2u);
}

TEST_F(ModelDrawPaletteTest, ASecondWalkOfTheFrameWithoutMatricesReusesTheOutput) {
  ModelInfo20* p = Load(84);
  ASSERT_NE(p, nullptr);
  ModelDrawKey k{0, 0, 0};
  p->DrawPalette(&m_aPalette[0][0], 0, &k);
  ASSERT_EQ(g_requests.size(), 1u);
  const uint32_t nOffset = Skin(0)->m_nOutputOffset;
  DrainWorker();
  float* o = const_cast<float*>(Output(nOffset));
  o[0] = -7.0f;
  g_requests.clear();
  ModelDrawKey k2{0, 0, 0};
  // Null matrices ask for the output of the earlier walk. The planted -7 survives only if no new
  // skinning job wrote to the same place.
  p->DrawPalette(nullptr, 0, &k2);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(Skin(0)->m_nOutputOffset, nOffset);
  DrainWorker();
  EXPECT_FLOAT_EQ(o[0], -7.0f);
}

TEST_F(ModelDrawPaletteTest, BonesOutsideThePaletteAreNeitherSkinnedNorDrawn) {
  // Bone 0 is refused as well as 4 and -1, although the palette array has a matrix at index 0. The
  // ids become 91, 95 and 90, so the three models can be loaded side by side until TearDown.
  for (int32_t nBone : {0, 4, -1}) {
    SCOPED_TRACE(nBone);
    g_requests.clear();
    ModelInfo20* p = Load(90 + static_cast<uint32_t>(nBone + 1), 0.0f, nBone);
    ASSERT_NE(p, nullptr);
    ModelDrawKey k{0, 0, 0};
    p->DrawPalette(&m_aPalette[0][0], 0, &k);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(Skinned(p)->nSkinnedOutput, 0xFFFFFFFFu);
  }
}

// Drawing writes the bone verdict and the skinned output into the borrowed image; releasing it
// puts back the bytes it arrived with, so a second load checks the bones again.
TEST_F(ModelDrawPaletteTest, AnInPlaceImageDrawnAndReleasedIsByteIdenticalAndCheckedAgain) {
  modelimages::Qxd20Layout l;
  modelimages::Qxd20(&l, 0x30000001u, 0x10000077u, 96);
  const size_t sm = l.nSubmeshes + 2 * 48;
  // Two starting values for the output field at +44 show that release restores the image's own
  // bytes and not a fixed marker.
  for (uint32_t nFileOutput : {0xFFFFFFFFu, 0u}) {
    SCOPED_TRACE(nFileOutput);
    g_requests.clear();
    // This load only builds the patched image in m_images. Its id is taken off m_ids because the
    // model is released here and the id is used again below.
    ASSERT_NE(Load(97), nullptr);
    EXPECT_EQ(QxModelRelease(97), 0);
    m_ids.pop_back();
    std::vector<uint8_t> file = m_images.back();
    modelimages::Put32(file, sm + 44, nFileOutput);
    // Borrowed in place with the skin-source section 16-byte aligned.
    std::vector<uint8_t> store(file.size() + 16);
    // The 16 spare bytes leave room for the shift. Steps of 4 from a 4-byte aligned address reach
    // alignment after at most 12 bytes.
    uint8_t* img = store.data();
    while ((reinterpret_cast<uintptr_t>(img + l.nSkin) & 15) != 0) img += 4;
    std::memcpy(img, file.data(), file.size());

    ASSERT_EQ(QxModelCreate(img, file.size(), 97, 5), 1);
    IModelInfo* q = nullptr;
    ASSERT_EQ(QxModelGetModule()->Find(97, &q), 0);
    ModelDrawKey k{0, 0, 0};
    dynamic_cast<ModelInfo20*>(q)->DrawPalette(&m_aPalette[0][0], 0, &k);
    ASSERT_EQ(g_requests.size(), 1u);
    DrainWorker();
    // The images must differ while the model is loaded, or the equality after release would prove
    // nothing about restoring.
    EXPECT_NE(std::memcmp(img, file.data(), file.size()), 0);
    EXPECT_EQ(QxModelRelease(97), 0);
    EXPECT_EQ(std::memcmp(img, file.data(), file.size()), 0);

    // Loaded again with bone 4, past the palette's last bone 3: checked afresh, not drawn.
    for (int v = 0; v < 2; ++v)
      for (int b = 0; b < 4; ++b) modelimages::Put32(file, l.nSkin + 48 * v + 16 + 4 * b, 4);
    std::memcpy(img, file.data(), file.size());
    ASSERT_EQ(QxModelCreate(img, file.size(), 97, 5), 1);
    ASSERT_EQ(QxModelGetModule()->Find(97, &q), 0);
    g_requests.clear();
    dynamic_cast<ModelInfo20*>(q)->DrawPalette(&m_aPalette[0][0], 0, &k);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(QxModelRelease(97), 0);
  }
}

TEST_F(ModelDrawPaletteTest, ACulledSkinnedGroupDropsItsOutputUnlessThePaletteWasReused) {
  ModelInfo20* p = Load(85);
  ASSERT_NE(p, nullptr);
  ModelDrawKey k{0, 0, 0};
  p->DrawPalette(&m_aPalette[0][0], 0, &k);
  ASSERT_EQ(g_requests.size(), 1u);
  // The group is no longer never culled and lies behind the camera.
  const auto* h = static_cast<const Qxd20Header*>(p->GetHeader());
  auto* gr = Qxd20GroupAt(Qxd20Block{static_cast<uint8_t*>(p->GetHeader()), p->BlockBytes(), 0, 0, h->nIndexSize,
                                     h->nVertexSize, h->nSkinSize},
                          1);
  // Clears 0x0010, which kept the group from being culled, and keeps 0x8000 as the earlier walk
  // left it: 0x8014 becomes 0x8004. The sphere's z of 50 is behind a camera that looks down -z.
  gr->nFlags = static_cast<uint16_t>((gr->nFlags & 0x8000) | 0x0004);
  gr->afSphere[2] = 50.0f;
  g_requests.clear();
  // With null matrices the group is culled but its output offset stays, since it still belongs to
  // the palette in use. The next walk brings new matrices, so the old output is stale and the
  // offset is dropped.
  p->DrawPalette(nullptr, 0, &k);
  EXPECT_TRUE(g_requests.empty());
  EXPECT_NE(Skinned(p)->nSkinnedOutput, 0xFFFFFFFFu);
  p->DrawPalette(&m_aPalette[0][0], 0, &k);
  EXPECT_EQ(Skinned(p)->nSkinnedOutput, 0xFFFFFFFFu);
}

TEST_F(ModelDrawPaletteTest, TheMorphWalkBlendsTheTargetsByTheirWeights) {
  ModelInfo20* base = Load(86, 0.0f);
  ModelInfo20* target = Load(87, 4.0f);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(target, nullptr);
  IModelInfo* targets[1] = {target};
  // One weight more than there are targets: the first is the base's own. No palette is passed, so
  // bone 2's shift of 10 must not appear in the result.
  const float weights[2] = {0.25f, 0.75f};
  base->DrawInstancesWeighted(targets, 1, weights, 0);
  // One request, queued in the orders (the dual hook takes pairs only).
  EXPECT_TRUE(g_requests.empty());
  ASSERT_NE(Skinned(base)->nSkinnedOutput, 0xFFFFFFFFu);
  DrainWorker();
  const float* o = Output(Skinned(base)->nSkinnedOutput);
  // Vertex 0: 0.25 * 0 + 0.75 * 4; vertex 1: 0.25 * 1 + 0.75 * 5.
  EXPECT_FLOAT_EQ(o[0], 3.0f);
  EXPECT_FLOAT_EQ(o[3], 1.0f);
  EXPECT_FLOAT_EQ(o[4], 4.0f);
}

TEST_F(ModelDrawPaletteTest, MoreMorphTargetsThanARecordHoldsDrawTheBaseAlone) {
  ModelInfo20* base = Load(88, 2.0f);
  ModelInfo20* target = Load(89, 4.0f);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(target, nullptr);
  IModelInfo* targets[9] = {target, target, target, target, target, target, target, target, target};
  const float weights[10] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  base->DrawInstancesWeighted(targets, 9, weights, 0);
  ASSERT_NE(Skinned(base)->nSkinnedOutput, 0xFFFFFFFFu);
  DrainWorker();
  // The base's x is 2 with weight 1. Blending in all nine targets would give 2 + 9 * 4 = 38.
  EXPECT_FLOAT_EQ(Output(Skinned(base)->nSkinnedOutput)[0], 2.0f);
}

TEST_F(ModelDrawPaletteTest, TheSkinAndMorphWalkSkinsEveryTerm) {
  ModelInfo20* base = Load(94, 0.0f);
  ModelInfo20* target = Load(95, 4.0f);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(target, nullptr);
  IModelInfo* targets[1] = {target};
  const float weights[2] = {0.5f, 0.5f};
  base->DrawPaletteMorphWeighted(&m_aPalette[0][0], targets, 1, weights, 0);
  ASSERT_NE(Skinned(base)->nSkinnedOutput, 0xFFFFFFFFu);
  DrainWorker();
  // 0.5 * (0 + 10) + 0.5 * (4 + 10).
  EXPECT_FLOAT_EQ(Output(Skinned(base)->nSkinnedOutput)[0], 12.0f);
}

TEST_F(ModelDrawPaletteTest, ARigidRequestCarriesTheThreadTextureIdOffsetAndItsShaderValues) {
  const float sphere[4] = {0, 0, -10, 1000};
  std::vector<uint8_t> img = modelimages::Qxd20();
  for (int i = 0; i < 4; ++i) modelimages::PutF(img, 32 + 4 * i, sphere[i]);
  modelimages::Put16(img, 96 + 38, 0x0010);
  m_images.push_back(img);
  ASSERT_EQ(QxModelCreate(m_images.back().data(), img.size(), 96, 5), 1);
  m_ids.push_back(96);
  IModelInfo* p = nullptr;
  ASSERT_EQ(QxModelGetModule()->Find(96, &p), 0);
  QX::QxThreadSetTextureIdOffset(0x300);
  p->Draw(0);
  // Reset before the assertions, so a failing one cannot leave the offset set on this thread. The
  // request must have taken the value during Draw, as it still holds 0x300 afterwards.
  QX::QxThreadSetTextureIdOffset(0);
  ASSERT_EQ(g_requests.size(), 1u);
  auto* r = dynamic_cast<RequestQxd20DrawRigid*>(g_requests[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_nTextureOffset, 0x300u);
  // Draw flag 0x1 passes only materials with flag bit 0 clear: material A (0x0123) is refused.
  g_requests.clear();
  QxModelSetDrawFlags(0x40000 | 0x1);
  p->Draw(0);
  EXPECT_TRUE(g_requests.empty());
}

// The Qxd10 walks draw each mesh of a drawn group; a skinned group's meshes are not drawn.
class Qxd10WalkTest : public modeltest::ModelTest {
protected:
  // No order callback is installed here: these tests count the draw calls that reach the simulated
  // device. The shader pack is a member, so its bytes last as long as the fixture.
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(QxModelInitialize(0x40000, 4), 1);
    std::vector<qsxr::Shader> shaders;
    std::string error;
    ASSERT_TRUE(qsxr::ParseDescription("shader 0x10000020\nshader 0x10000021\n", &shaders, &error)) << error;
    m_pack = qsxr::BuildPack(shaders);
    ASSERT_EQ(QxShaderCreateFromPack(m_pack.data(), m_pack.size(), 0, 0, 16), 2);
    QX::QxMatrix view;
    D3DXMatrixIdentity(&view);
    QX::QxViewStateSetView(view);
    QxMatrixSetPerspectiveRad(1.5707964f, 1.0f, 1.0f, 1000.0f);
    QX::QxMatrixIdentity();
  }
  void TearDown() override {
    // Also covers a test that stops at an assertion before its own release.
    QxModelRelease(m_nId);
    ModelTest::TearDown();
  }
  // Places both bounding spheres at fModelZ, the model's with radius 5 and the group's with radius
  // 1, so they are in view or behind the camera together. m_image is overwritten by each call, so
  // the previous model must be released first.
  IModelInfo* Load(uint8_t nFormat, float fModelZ, uint8_t nGroupFlags) {
    m_image = modelimages::Qxd10(nFormat);
    modelimages::PutF(m_image, 16 + 8, fModelZ);
    modelimages::PutF(m_image, 16 + 12, 5.0f);
    modelimages::PutF(m_image, 32 + 16 + 8, fModelZ);
    modelimages::PutF(m_image, 32 + 16 + 12, 1.0f);
    m_image[32] = nGroupFlags;
    EXPECT_EQ(QxModelCreate(m_image.data(), m_image.size(), m_nId, 1), 1);
    IModelInfo* p = nullptr;
    return QxModelGetModule()->Find(m_nId, &p) == 0 ? p : nullptr;
  }
  static size_t Draws() {
    size_t n = 0;
    for (const std::string& c : d3d9sim::Calls())
      if (c.rfind("DrawIndexedPrimitive", 0) == 0) ++n;
    return n;
  }
  std::vector<uint8_t> m_pack, m_image;
  uint32_t m_nId = 99;
};

TEST_F(Qxd10WalkTest, ImageWalkDrawsTheMeshesOfAVisibleGroupOnly) {
  for (float z : {-10.0f, 50.0f}) {
    SCOPED_TRACE(z);
    IModelInfo* p = Load(0x80, z, 0);
    ASSERT_NE(p, nullptr);
    orderprobe::OpenScene();
    // Cleared after the scene opens so that only later calls are logged, and counted after it
    // closes so that draws issued at the close are included.
    d3d9sim::ClearCalls();
    p->Draw(0);
    orderprobe::CloseScene();
    // At z = -10 the group is ahead and its two meshes give two draws. At z = 50 it is behind the
    // camera and gives none.
    EXPECT_EQ(Draws(), z < 0 ? 2u : 0u);
    QxModelRelease(m_nId);
  }
}

TEST_F(Qxd10WalkTest, PaletteWalkSkipsASkinnedGroup) {
  float m[21][16] = {};
  for (auto& x : m) x[0] = x[5] = x[10] = x[15] = 1.0f;
  for (uint8_t nFormat : {uint8_t{0x80}, uint8_t{0xC0}}) {
    SCOPED_TRACE(nFormat);
    IModelInfo* p = Load(nFormat, -10.0f, 0x08);
    ASSERT_NE(p, nullptr);
    orderprobe::OpenScene();
    d3d9sim::ClearCalls();
    p->DrawPalette(&m[0][0], 0, nullptr);
    orderprobe::CloseScene();
    // The group flag 0x08 is the same in both passes, but it suppresses the meshes only with
    // format 0xC0. With 0x80 both are still drawn.
    EXPECT_EQ(Draws(), nFormat == 0x80 ? 2u : 0u);
    QxModelRelease(m_nId);
  }
}

}  // namespace
