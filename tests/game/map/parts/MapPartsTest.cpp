// Map parts: load and layouts, GPU buffers across a device reset, clip tasks and draw lists, the
// two draw passes, and the collision broad phase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MapPartsFixtures.h"
#include "core/FrameParity.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MPR.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/map/parts/MapParts.h"
#include "game/map/parts/MapPartsState.h"
#include "physics/collision/CollisionFixtures.h"
#include "physics/collision/CollisionWorld.h"
#include "render/RenderTexturePool.h"

using namespace partstest;
using namespace MapPartData;

namespace {

// Tests the map parts from the bottom up: first the pure helpers that classify and measure an
// item, then loading, clipping, drawing and collision through one object on a simulated device. A
// fixture sets up the device, camera and view distances, and a test loads a list, runs a frame and
// reads the object's state, its buffers or the recorded device calls. View distances, geometry
// state and the collision tree are shared by the whole process, so teardown has to put them back
// or clear them. The row builder is declared ahead of its body because the early tests need it,
// and its default start lives in this declaration.
std::vector<std::array<float, 4>> Row(int n, float fStep, float x0 = 0.0f);

TEST(MapPartDataTest, DistanceCodesGiveTheirClasses) {
  // Tens from 10 to 80 give classes 0 to 7, the small codes 0, 1 and 2 give 2, 4 and 6, and the
  // remaining codes tried give -1. Later tests rely on this: code 10 is class 0, codes 1 and 50
  // are class 4, and code 5 is class -1.
  const std::pair<uint32_t, int32_t> cases[] = {{10, 0}, {20, 1}, {30, 2}, {40, 3}, {50, 4}, {60, 5}, {70, 6},
                                                {80, 7}, {0, 2},  {1, 4},  {2, 6},  {5, -1}, {90, -1}, {255, -1}};
  for (const auto& c : cases) EXPECT_EQ(DistanceClassFromCode(c.first), c.second) << c.first;
}

TEST(MapPartDataTest, DrawKindIsInstancedOnlyForTenPlainColourlessInstances) {
  struct Case {
    uint32_t uFlags, uInstances;
    int32_t nKind;
  };
  // Ten is the lowest instanced count. With enough instances, the extra bit (0x4) or a clear 0x10
  // still forces kind 3, while 0x400000 changes nothing.
  const Case cases[] = {{0x10, 10, 2}, {0x10, 9, 3}, {0x14, 10, 3}, {0x00, 10, 3}, {0x10 | 0x400000, 50, 2}};
  for (const Case& c : cases) EXPECT_EQ(ChooseDrawKind(c.uFlags, c.uInstances), c.nKind) << c.uFlags << " " << c.uInstances;
}

TEST(MapPartDataTest, LayoutComesFromTheFirstItemAndThePartList) {
  const uint8_t ab2[8] = {0, 0, 0, 0, '2', 0, 0, 0}, abX[8] = {0, 0, 0, 0, 'x', 0, 0, 0};
  struct Case {
    int32_t nFirst;
    uint32_t uItems;
    const uint8_t* p;
    int32_t nLayout;
  };
  // A negative first count gives layout 0 whatever the bytes are. With 3, the character '2' at
  // byte 4 selects layout 0, but not when the list has a single item, which can't hold a pair.
  const Case cases[] = {{-1, 4, ab2, 0}, {-1, 4, abX, 0}, {5, 4, ab2, 2}, {3, 4, abX, 1}, {3, 4, ab2, 0}, {3, 1, ab2, 1}};
  for (const Case& c : cases) EXPECT_EQ(ChooseLayout(c.nFirst, c.uItems, c.p, 8), c.nLayout);
}

TEST(MapPartDataTest, ArraysBeyondTheItemOrBeyond64BitsDoNotMeasure) {
  Part p;
  p.uFlags = 0x4;  // colours and extra data
  p.instances = Row(2, 1.0f);
  const std::vector<uint8_t> item = Item(p);
  ItemLayout l;
  EXPECT_TRUE(MeasureItem(item.data(), static_cast<uint32_t>(item.size()), &l));
  EXPECT_EQ(l.uEnd, item.size());
  // The measured end must lie within the given size, so one missing byte is enough to refuse the
  // item.
  EXPECT_FALSE(MeasureItem(item.data(), static_cast<uint32_t>(item.size() - 1), &l));
  // Counts whose products wrap 64 bits.
  std::vector<uint8_t> big = item;
  // 2^31 vertices times 2^31 instances is 2^62; four colour bytes for each make 2^64, which wraps
  // to 0 in 64 bits and would look as if the array took no room.
  PutU32(big, 120, 0x80000000u);
  PutU32(big, 128, 0x80000000u);
  EXPECT_FALSE(MeasureItem(big.data(), static_cast<uint32_t>(big.size()), &l));
  // The radius takes bytes 144 to 147, so a size of 147 cuts off its last byte and the header
  // can't be read whole.
  EXPECT_FALSE(MeasureItem(item.data(), 147, &l));
}

TEST(MapPartDataTest, SphereAndMatrixFollowTheYaw) {
  Part p;
  p.afCentre[0] = 1.0f;
  p.afCentre[1] = 2.0f;
  p.fRadius = 7.0f;
  const std::vector<uint8_t> h = Header(p);
  // A quarter turn takes the local centre (1, 2, 0) to (0, 2, -1). Adding the instance position
  // (10, 20, 30) gives (10, 22, 29), while the radius stays as it is.
  const float afInst[4] = {10.0f, 20.0f, 30.0f, 1.5707964f};
  uint8_t abInst[16];
  std::memcpy(abInst, afInst, 16);
  float s[4], m[16];
  BuildSphere(h.data(), abInst, s);
  EXPECT_NEAR(s[0], 10.0f, 1e-5f);
  EXPECT_NEAR(s[1], 22.0f, 1e-5f);
  EXPECT_NEAR(s[2], 29.0f, 1e-5f);
  EXPECT_EQ(s[3], 7.0f);
  BuildMatrix(abInst, m);
  // Element 0 is the cosine, element 2 the negated sine and element 8 the sine. Swapping the signs
  // would turn parts the other way from their spheres.
  EXPECT_NEAR(m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(m[2], -1.0f, 1e-6f);
  EXPECT_NEAR(m[8], 1.0f, 1e-6f);
  EXPECT_EQ(m[5], 1.0f);
  EXPECT_EQ(m[12], 10.0f);
  EXPECT_EQ(m[14], 30.0f);
  EXPECT_EQ(m[15], 1.0f);
  // The row-vector matrix moves the local centre where the sphere is.
  const float x = 1.0f * m[0] + 2.0f * m[4] + m[12], z = 1.0f * m[2] + 2.0f * m[6] + m[14];
  EXPECT_NEAR(x, s[0], 1e-5f);
  EXPECT_NEAR(z, s[2], 1e-5f);
}

// Gives each test a fresh device and parts object, with the camera at the origin and view ranges
// long enough that instances stay opaque unless the test shortens them.
class MapPartsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    VirtualGPU::SetCurrentDevice(QxSystemGetDevice());
    COrv7MapSet::Create();
    COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    // With the frustum planes zeroed, the tests here see instances kept or dropped by distance
    // alone. With the camera at the origin, an instance's x is also its distance.
    std::memset(cams.m_aafFrustum, 0, sizeof(cams.m_aafFrustum));
    cams.m_vCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
    // Element k is the far limit of distance class k, and element 9 is the width of the fade zone
    // before it. Tests that need a cut change element 0, since a default part is class 0.
    for (int k = 0; k < 8; ++k) o[k] = 100000.0f;
    o[9] = 10.0f;
    // The tests read slot 0 of the frame lists, the draw context and the fade ring, so the parity
    // has to be 0 when a frame is built.
    g_nFrameParity = 0;
    m_parts = std::make_unique<COrv7MapParts>();
    // Clipping then finishes within the call, which makes block contents and counts repeatable.
    // One test turns this off to compare with the task threads.
    m_parts->GetState()->bRunInPlace = true;
  }
  void TearDown() override {
    // A test whose load failed has no parts to release. The present and the wait come between the
    // release and the destruction, so queued draw work is done before the object goes.
    if (m_parts->GetPartCount() > 0) m_parts->Release();
    Flush();
    m_parts.reset();
    // The tree and the geometry state are global; left alone, they would carry over into the next
    // test.
    ORV::GetMapMpr().Reset();
    SetMapPartsGeometryState(0);
    VirtualGPU::SetCurrentDevice(nullptr);
    QxSystemFinalize();
    // The host is detached before it is deleted, so the render system isn't left with a dangling
    // pointer.
    QxSystemSetRenderHost(nullptr);
    delete m_pHost;
  }
  static void Flush() {
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  bool LoadPaired(const std::vector<Part>& parts, const std::vector<uint8_t>* pMpr = nullptr,
                  const std::vector<std::vector<uint8_t>>& models = {}) {
    // The package is kept in the fixture because it must outlive this call: the reset test fills
    // the buffers again long after loading. A second load in the same test replaces the previous
    // package.
    m_list = std::make_unique<Held>(PairedList(parts, models));
    return m_parts->Load(m_list->Get(), nullptr, pMpr ? pMpr->data() : nullptr,
                         pMpr ? static_cast<uint32_t>(pMpr->size()) : 0, nullptr, 0);
  }
  static std::vector<uint8_t> Read(VirtualGPU::CVertexBuffer* b, uint64_t uSize) {
    std::vector<uint8_t> v(uSize);
    // A missing buffer reads as zeros of the requested size, a failed lock as an empty vector. A
    // comparison with real data fails in both cases.
    if (!b || uSize == 0) return v;
    const void* p = b->Lock(0, 0, static_cast<uint32_t>(uSize));
    if (!p) return {};
    std::memcpy(v.data(), p, uSize);
    b->Unlock();
    return v;
  }
  MapPartsState& S() { return *m_parts->GetState(); }
  // One pass inside a scene; the calls it made are then in d3d9sim::Calls().
  void Draw(int32_t nPass) {
    IDirect3DDevice9* d = QxSystemGetDevice();
    d->BeginScene();
    // Cleared after the scene begins, so the record starts with what the pass itself does.
    d3d9sim::ClearCalls();
    COrv7MapParts::DrawPass(nullptr, &S().aContext[0], nPass);
    d->EndScene();
  }
  void Frame() {
    // Clipping has to come first, because the draw lists are built from its counts and visible
    // entries.
    m_parts->KickClipTasks();
    m_parts->BuildDrawLists();
  }

  enginetest::TestHost* m_pHost = nullptr;
  std::unique_ptr<Held> m_list;
  // Declared after the list, so it would be destroyed before the package it was loaded from;
  // TearDown resets it earlier still.
  std::unique_ptr<COrv7MapParts> m_parts;
};

// Instances along x with no height, depth or yaw: Row(3, 2.0f) gives x = 0, 2 and 4. A step of 0
// stacks them on one point.
std::vector<std::array<float, 4>> Row(int n, float fStep, float x0) {
  std::vector<std::array<float, 4>> v;
  for (int i = 0; i < n; ++i) v.push_back({x0 + fStep * static_cast<float>(i), 0.0f, 0.0f, 0.0f});
  return v;
}

TEST_F(MapPartsTest, AMissingOrEmptyPartListLoadsNothing) {
  EXPECT_FALSE(m_parts->Load(nullptr, nullptr, nullptr, 0, nullptr, 0));
  Held empty(Package({}));
  EXPECT_FALSE(m_parts->Load(empty.Get(), nullptr, nullptr, 0, nullptr, 0));
  // Neither refused load may leave the geometry state changed.
  EXPECT_EQ(GetMapPartsGeometryState(), 0);
}

TEST_F(MapPartsTest, PairedItemsGiveRecordsSumsAndCategories) {
  Part a;
  a.instances = Row(12, 5.0f);
  a.uCategory = 0;
  Part b;
  b.uFlags = 0x4;  // colours and extra data
  b.uVertices = 6;
  b.instances = Row(2, 3.0f);
  b.uCategory = 3;
  b.uDistanceCode = 1;
  // Two unlike parts show the running sums: the first is instanced and has neither colours nor
  // extra data, the second is drawn singly and has both.
  ASSERT_TRUE(LoadPaired({a, b}));
  EXPECT_EQ(m_parts->GetLayout(), 0);
  ASSERT_EQ(m_parts->GetPartCount(), 2);
  EXPECT_EQ(GetMapPartsGeometryState(), 2);
  const MapPartRecord& ra = *m_parts->GetRecord(0);
  const MapPartRecord& rb = *m_parts->GetRecord(1);
  EXPECT_EQ(ra.nDrawKind, 2);
  EXPECT_EQ(ra.nDrawBatchSize, 12);
  EXPECT_EQ(rb.nDrawKind, 3);
  EXPECT_EQ(rb.nDistanceClass, 4);
  EXPECT_EQ(ra.nInstanceBase, 0);
  EXPECT_EQ(rb.nInstanceBase, 12);
  EXPECT_EQ(rb.nMatrixBase, 12);
  // The offsets of the second part are what the first one used: 3 vertices of 32 bytes, and 12
  // instances of 16 bytes.
  EXPECT_EQ(rb.uVertexOffset, 3u * 32);
  EXPECT_EQ(rb.auInstanceOffset[0], 12u * 16);
  EXPECT_EQ(rb.auFirstInstance[0], 12u);
  EXPECT_EQ(rb.nRoundedVertices, 8);
  EXPECT_EQ(S().uVertexSum, 9u * 32);
  EXPECT_EQ(S().uInstanceSum, 14u * 16);
  // Just the instanced part counts towards the ring, 12 * 16 = 192 bytes. The colour and extra
  // sums below come from the second part alone, 48 and 96 bytes.
  EXPECT_EQ(S().uRingSum, 12u * 16);
  EXPECT_EQ(S().uColourSum, 6u * 2 * 4);
  EXPECT_EQ(S().uExtraSum, 6u * 2 * 8);
  EXPECT_EQ(S().aanCategory[0], std::vector<int32_t>{0});
  EXPECT_EQ(S().aanCategory[3], std::vector<int32_t>{1});
  // Candidates are kept as one bit per instance, so 12 instances fit in one word.
  EXPECT_EQ(S().aCandidates[0].nWords, 1);
  // Each sphere takes four floats, and this is the x of instance 3: 3 * 5.0 with the part's centre
  // at 0.
  EXPECT_EQ(ra.pSpheres[4 * 3], 15.0f);
  // The buffers hold the items' data in the 32-byte layout.
  std::vector<uint8_t> expect = PackedVertices(a);
  const std::vector<uint8_t> vb = PackedVertices(b);
  expect.insert(expect.end(), vb.begin(), vb.end());
  EXPECT_EQ(Read(S().gpu.pVertices, S().uVertexSum), expect);
  EXPECT_EQ(Read(S().gpu.pColours, S().uColourSum), Colours(b));
  EXPECT_EQ(Read(S().gpu.pExtra, S().uExtraSum), Extra(b));
  std::vector<uint8_t> inst = Instances(a);
  const std::vector<uint8_t> ib = Instances(b);
  inst.insert(inst.end(), ib.begin(), ib.end());
  EXPECT_EQ(Read(S().gpu.pInstanceSource, S().uInstanceSum), inst);
}

TEST_F(MapPartsTest, AfterADeviceLossAndResetTheBuffersEqualTheLoad) {
  Part a;
  a.uFlags = 0x6;
  a.uVertices = 126;
  // This texture with 126 vertices meets the height fixup, and heights 0 to 29 include the 24 and
  // 27 it changes. Refilling must therefore repeat the fixup as well as the copy.
  a.auTexture[0] = 0x20003F2B;
  a.pfnY = [](uint32_t i) { return static_cast<float>(i % 30); };
  a.instances = Row(3, 2.0f);
  Part b;
  b.instances = Row(20, 1.0f);
  ASSERT_TRUE(LoadPaired({a, b}));
  const std::vector<uint8_t> v0 = Read(S().gpu.pVertices, S().uVertexSum);
  const std::vector<uint8_t> c0 = Read(S().gpu.pColours, S().uColourSum);
  const std::vector<uint8_t> e0 = Read(S().gpu.pExtra, S().uExtraSum);
  const std::vector<uint8_t> i0 = Read(S().gpu.pInstanceSource, S().uInstanceSum);
  // An empty result means a failed lock, and two failed locks would compare equal below.
  ASSERT_FALSE(v0.empty());
  // The order is release, create, fill. Releasing leaves the state at 2, and creating sets it to 1
  // while the new buffers still have to be filled from the items.
  m_parts->ReleaseGpuBuffers();
  EXPECT_EQ(S().gpu.pVertices, nullptr);
  EXPECT_EQ(GetMapPartsGeometryState(), 2);
  m_parts->CreateGpuBuffers();
  EXPECT_EQ(GetMapPartsGeometryState(), 1);
  m_parts->FillGpuBuffers();
  EXPECT_EQ(Read(S().gpu.pVertices, S().uVertexSum), v0);
  EXPECT_EQ(Read(S().gpu.pColours, S().uColourSum), c0);
  EXPECT_EQ(Read(S().gpu.pExtra, S().uExtraSum), e0);
  EXPECT_EQ(Read(S().gpu.pInstanceSource, S().uInstanceSum), i0);
}

TEST_F(MapPartsTest, FixupsApplyOnlyOnTheExactVertexCountAndTexture) {
  // Heights repeat as 27, 24, 20. The fixup makes them 31, 25 and 20, so the third value shows
  // that other heights are left alone.
  auto y = [](uint32_t i) { return i % 3 == 0 ? 27.0f : i % 3 == 1 ? 24.0f : 20.0f; };
  Part hit;
  hit.uVertices = 126;
  hit.auTexture[0] = 0x20003F2B;
  hit.pfnY = y;
  Part otherTexture = hit;
  // This part and the next each miss one of the two conditions by a single step, so a fixup that
  // tested the texture or the count alone would change them.
  otherTexture.auTexture[0] = 0x20003F2C;
  Part otherCount = hit;
  otherCount.uVertices = 127;
  Part cull;
  cull.uVertices = 456;
  cull.auTexture[0] = 0x20002200;
  cull.uCull = 1;
  ASSERT_TRUE(LoadPaired({hit, otherTexture, otherCount, cull}));
  const std::vector<uint8_t> v = Read(S().gpu.pVertices, S().uVertexSum);
  ASSERT_EQ(v.size(), (126u + 126 + 127 + 456) * 32);
  EXPECT_EQ(GetF(&v[4]), 31.0f);
  EXPECT_EQ(GetF(&v[32 + 4]), 25.0f);
  EXPECT_EQ(GetF(&v[64 + 4]), 20.0f);
  // Parts 1 and 2 start at vertices 126 and 252, and their first height must still be 27.
  EXPECT_EQ(GetF(&v[126 * 32 + 4]), 27.0f);
  EXPECT_EQ(GetF(&v[252 * 32 + 4]), 27.0f);
  uint16_t u = 0;
  std::memcpy(&u, m_parts->GetRecord(3)->abHeader + 26, 2);
  // The cull fixup changes the header kept in the record from 1 to 2. Part 0, whose fixup is about
  // heights, keeps its 1.
  EXPECT_EQ(u, 2);
  std::memcpy(&u, m_parts->GetRecord(0)->abHeader + 26, 2);
  EXPECT_EQ(u, 1);
}

TEST_F(MapPartsTest, APartWhoseArraysOverrunItsItemIsSkipped) {
  Part good;
  good.instances = Row(2, 1.0f);
  Part bad = good;
  bad.uFlags = 0;  // colours expected
  std::vector<ORV::DplBuildItem> items;
  items.push_back(Data({0}));
  items.push_back(Data(Item(good)));
  items.push_back(Data({0}));
  std::vector<uint8_t> cut = Item(bad);
  // Three vertices and two instances need 24 bytes of colours; 20 are left, so the last colour
  // lies beyond the item.
  cut.resize(cut.size() - 4);
  items.push_back(Data(cut));
  items.push_back(Data({0}));
  items.push_back(Data(Item(good)));
  Held list(Package(std::move(items)));
  ASSERT_TRUE(m_parts->Load(list.Get(), nullptr, nullptr, 0, nullptr, 0));
  ASSERT_EQ(m_parts->GetPartCount(), 3);
  EXPECT_TRUE(m_parts->GetRecord(1)->bSkipped);
  EXPECT_EQ(m_parts->GetRecord(1)->uInstances, 0u);
  EXPECT_EQ(m_parts->GetRecord(1)->nDistanceClass, -1);
  // The skipped part still takes its two places in the instance numbering, although its own count
  // is set to 0: the third part starts at 2 + 2 = 4.
  EXPECT_EQ(m_parts->GetRecord(2)->nInstanceBase, 4);
  // A skipped part adds nothing to the colour sum, and with a sum of 0 no colour buffer is made.
  EXPECT_EQ(S().uColourSum, 0u);
  EXPECT_EQ(S().gpu.pColours, nullptr);
}

TEST_F(MapPartsTest, PrebuiltBuffersAreWrappedAndACountBeyondThemIsSkipped) {
  Part a;
  a.instances = Row(3, 1.0f);
  Part b;
  b.instances = Row(4, 1.0f);
  std::vector<uint8_t> headers = Header(a);
  std::vector<uint8_t> hb = Header(b);
  headers.insert(headers.end(), hb.begin(), hb.end());
  std::vector<uint8_t> inst = Instances(a);
  const std::vector<uint8_t> ib = Instances(b);
  inst.insert(inst.end(), ib.begin(), ib.end());
  inst.resize(inst.size() - 16);  // one instance short for part 1
  std::vector<uint8_t> verts = PackedVertices(a);
  const std::vector<uint8_t> vb = PackedVertices(b);
  verts.insert(verts.end(), vb.begin(), vb.end());
  // Five items in this package select layout 2: all headers, all instances, then the vertices
  // already in buffer form. The last two items are fillers.
  Held first(Package({Data(headers), Data(inst), Data(verts), Data({0}), Data({0})}));
  Held list(Package({Data({0}), Data({0})}));
  ASSERT_TRUE(m_parts->Load(list.Get(), nullptr, nullptr, 0, first.Get(), 0));
  EXPECT_EQ(m_parts->GetLayout(), 2);
  ASSERT_EQ(m_parts->GetPartCount(), 2);
  EXPECT_FALSE(m_parts->GetRecord(0)->bSkipped);
  // Seven instances need 112 bytes and 96 are present. Part 0 has its three, while part 1 finds
  // three of its four and is skipped whole, not shortened.
  EXPECT_TRUE(m_parts->GetRecord(1)->bSkipped);
  EXPECT_EQ(Read(S().gpu.pVertices, verts.size()), verts);
}

// --- clipping ---

TEST_F(MapPartsTest, TenTwentyFourInstancesGiveTwoBatchesTheSecondEmpty) {
  Part p;
  p.instances = Row(1024, 0.01f);
  ASSERT_TRUE(LoadPaired({p}));
  const MapPartRecord& r = *m_parts->GetRecord(0);
  // A count that is an exact multiple of 1024 still gets a closing batch, which starts at 1024 and
  // holds nothing.
  EXPECT_EQ(r.nClipBatchCount, 2);
  ASSERT_EQ(S().aBatches.size(), 2u);
  EXPECT_EQ(S().aBatches[1].nFirst, 1024);
  // Stale counts are planted in the empty batch, so the zeros below prove that clipping writes its
  // result even when there is nothing to clip.
  S().aCounts[1] = {9, 9, {}};
  Frame();
  EXPECT_EQ(S().aCounts[0].nOpaque, 1024);
  EXPECT_EQ(S().aCounts[1].nOpaque, 0);
  EXPECT_EQ(S().aCounts[1].nFading, 0);
  // The two batches went to two blocks, one after the other.
  EXPECT_EQ(S().aClipInput[0].nInstanceTotal, 1024);
  EXPECT_EQ(S().aClipInput[1].nInstanceTotal, 0);
  EXPECT_EQ(S().aClipInput[1].aStream[0].GetCount(), 1);
}

TEST_F(MapPartsTest, FadeBoundsCullAtTheUpperAndKeepOpaqueAtTheLower) {
  float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  o[0] = 100.0f;
  o[9] = 50.0f;
  Part p;
  // The far limit is 100 and the fade starts at 100 - 50 = 50. Distance 50 is still opaque and 100
  // is already gone, so both edges are tested exactly, with 99.99 just inside.
  p.instances = {{50, 0, 0, 0}, {75, 0, 0, 0}, {100, 0, 0, 0}, {20, 0, 0, 0}, {99.99f, 0, 0, 0}};
  ASSERT_TRUE(LoadPaired({p}));
  Frame();
  const MapPartClipCount& c = S().aCounts[0];
  EXPECT_EQ(c.nOpaque, 2);
  EXPECT_EQ(c.nFading, 2);
  // Opaque entries come before fading ones, each group in instance order: 0 and 3, then 1 and 4.
  // The fade is (100 - 75) / 50 = 0.5 at distance 75.
  const MapPartVisibleEntry* e = S().aOutput.data();
  EXPECT_EQ(e[0].nIndex, 0);
  EXPECT_EQ(e[1].nIndex, 3);
  EXPECT_EQ(e[2].nIndex, 1);
  EXPECT_FLOAT_EQ(e[2].fFade, 0.5f);
  EXPECT_FLOAT_EQ(e[2].fDistance, 75.0f);
  EXPECT_EQ(e[3].nIndex, 4);
}

TEST_F(MapPartsTest, ClassMinusOneIsAllOrNothingAndZeroFadeWidthKeepsAll) {
  float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  Part none;
  // Code 5 belongs to no class, so the part has no limits of its own and depends on whether the
  // class limits as a whole are above 0.
  none.uDistanceCode = 5;
  none.instances = Row(3, 1000.0f);
  Part near;
  near.instances = Row(3, 1000.0f);
  // Some lower bound above 0: class -1 is shown whole.
  ASSERT_TRUE(LoadPaired({none, near}));
  Frame();
  EXPECT_EQ(S().aCounts[0].nOpaque, 3);
  EXPECT_EQ(S().aCounts[0].nFading, 0);
  // No lower bound above 0: class -1 is never shown; fade width 0 (hi - lo = 0) keeps the others.
  for (int k = 0; k < 8; ++k) o[k] = 0.0f;
  o[9] = 0.0f;
  Frame();
  EXPECT_EQ(S().aCounts[0].nOpaque + S().aCounts[0].nFading, 0);
  EXPECT_EQ(S().aCounts[1].nOpaque, 3);
  EXPECT_EQ(S().aCounts[1].nFading, 0);
}

TEST_F(MapPartsTest, ABatchNoBlockCanTakeGoesToTheLeastLoadedBlock) {
  // 33 parts of 1000 instances fill the 32 blocks (two of them can't share one), the 33rd part
  // must still be clipped.
  std::vector<Part> parts(33);
  for (Part& p : parts) p.instances = Row(1000, 0.0f);
  // Part 5 is smaller so that its block is the least loaded one once the first 32 parts have been
  // placed. The last part then joins it, giving 900 + 1000 = 1900.
  parts[5].instances = Row(900, 0.0f);
  ASSERT_TRUE(LoadPaired(parts));
  EXPECT_EQ(S().nDroppedBatches, 0);
  Frame();
  int32_t nTotal = 0;
  for (const MapPartClipCount& c : S().aCounts) nTotal += c.nOpaque;
  EXPECT_EQ(nTotal, 32 * 1000 + 900);
  EXPECT_EQ(S().aClipInput[5].nInstanceTotal, 1900);
}

TEST_F(MapPartsTest, ListsFromTheTaskThreadsEqualTheListsRunInPlace) {
  float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  o[0] = 300.0f;
  o[9] = 200.0f;
  std::vector<Part> parts(6);
  for (size_t k = 0; k < parts.size(); ++k) {
    // Sizes run from 700 to 2200, so some parts need several batches. At 0.37 apart the longest
    // row reaches past 800, which gives opaque, fading and culled instances around the limits 100
    // and 300. The flags alternate between the two draw kinds.
    parts[k].instances = Row(700 + 300 * static_cast<int>(k), 0.37f, static_cast<float>(k));
    parts[k].uCategory = static_cast<uint8_t>(k % 3);
    parts[k].uFlags = k % 2 ? 0x10 : 0x14;
  }
  ASSERT_TRUE(LoadPaired(parts));
  Frame();
  // Copied, because the second frame writes into the same slot.
  const MapPartsFrameLists inPlace = S().aFrame[0];
  const std::vector<MapPartClipCount> counts = S().aCounts;
  S().bRunInPlace = false;
  // The counts of the first run are wiped, or the comparison would pass even if the tasks wrote
  // nothing.
  for (auto& c : S().aCounts) c = {};
  Frame();
  EXPECT_EQ(S().aFrame[0].anOpaque, inPlace.anOpaque);
  EXPECT_EQ(S().aFrame[0].anSecond, inPlace.anSecond);
  EXPECT_EQ(S().aFrame[0].anFirstList, inPlace.anFirstList);
  EXPECT_EQ(S().aFrame[0].anSecondList, inPlace.anSecondList);
  EXPECT_EQ(S().aFrame[0].anSecondStart, inPlace.anSecondStart);
  for (size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(S().aCounts[i].nOpaque, counts[i].nOpaque);
    EXPECT_EQ(S().aCounts[i].nFading, counts[i].nFading);
  }
  EXPECT_GT(S().nSubmitted, 4);
}

TEST_F(MapPartsTest, AFadingCategoryZeroInstanceGoesToTheSecondPassOnly) {
  float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  o[0] = 100.0f;
  o[9] = 50.0f;
  Part p;
  p.uCategory = 0;
  // With the fade running from 50 to 100, distances 10 and 20 are opaque and 60 fades at (100 -
  // 60) / 50 = 0.8.
  p.instances = {{10, 0, 0, 0}, {60, 0, 0, 0}, {20, 0, 0, 0}};
  ASSERT_TRUE(LoadPaired({p}));
  Frame();
  const MapPartsFrameLists& L = S().aFrame[0];
  EXPECT_EQ(L.anOpaque[0], 2);
  EXPECT_EQ(L.anSecond[0], 1);
  // The lists hold instance indices, so the opaque list skips from 0 to 2 and instance 1 appears
  // in the second list.
  EXPECT_EQ(L.anFirstList[0], 0);
  EXPECT_EQ(L.anFirstList[1], 2);
  EXPECT_EQ(L.anSecondList[0], 1);
  EXPECT_EQ(L.nFirstParts, 1);
  // The all-instance fade ring holds each instance's fade.
  const std::vector<uint8_t> fade = Read(S().gpu.apAllFadeRing[0], S().uInstanceSum);
  // Entries are 16 bytes apart with the fade in the first float, and stand in instance order, not
  // in list order.
  EXPECT_FLOAT_EQ(GetF(&fade[0]), 1.0f);
  EXPECT_FLOAT_EQ(GetF(&fade[16]), 0.8f);
}

// --- draw ---

size_t CountDraws(const std::vector<std::string>& calls) {
  size_t n = 0;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const std::string& s : calls) n += s.rfind("DrawIndexedPrimitive", 0) == 0;
  return n;
}

TEST_F(MapPartsTest, PassOneDrawsCategoriesOneToSevenThenZeroWithoutAlphaTest) {
  std::vector<Part> parts(3);
  parts[0].uCategory = 0;
  // The vertex counts differ so that the primitive count of a draw tells which part it was.
  parts[0].uVertices = 30;
  parts[1].uCategory = 2;
  parts[1].uVertices = 60;
  parts[2].uCategory = 7;
  parts[2].uVertices = 90;
  for (Part& p : parts) p.instances = Row(12, 1.0f);
  ASSERT_TRUE(LoadPaired(parts));
  Frame();
  for (auto& p : S().aFrame[0].anSecond) p = 12;  // every part fades in pass 1
  Draw(1);
  std::vector<std::string> draws;
  std::vector<std::string> alphaAtDraw;
  std::string alpha = "?";
  for (const std::string& c : d3d9sim::Calls()) {
    // Render state 15 is the Direct3D alpha test switch, and its value starts at character 18. The
    // last value seen is noted at each draw, because the setting stays in force until it is
    // changed.
    if (c.rfind("SetRenderState 15 ", 0) == 0) alpha = c.substr(18);
    if (c.rfind("DrawIndexedPrimitive", 0) == 0) {
      draws.push_back(c);
      alphaAtDraw.push_back(alpha);
    }
  }
  // Primitive counts V / 3: categories 2 and 7, then category 0.
  ASSERT_EQ(draws.size(), 3u);
  // The primitive count is the last word of the recorded call; the space before it is kept, so "
  // 20" can't match a longer number such as 120.
  EXPECT_EQ(draws[0].substr(draws[0].rfind(' ')), " 20");
  EXPECT_EQ(draws[1].substr(draws[1].rfind(' ')), " 30");
  EXPECT_EQ(draws[2].substr(draws[2].rfind(' ')), " 10");
  EXPECT_EQ(alphaAtDraw[0], "0x00000001");
  EXPECT_EQ(alphaAtDraw[1], "0x00000001");
  EXPECT_EQ(alphaAtDraw[2], "0x00000000");
  // Pass 0 draws only category 0's opaque instances.
  Draw(0);
  EXPECT_EQ(CountDraws(d3d9sim::Calls()), 1u);
}

TEST_F(MapPartsTest, AllFadingCategoryZeroPartIsDrawnOnlyInPassOne) {
  float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  o[0] = 100.0f;
  o[9] = 50.0f;
  Part p;
  p.uCategory = 0;
  // The row runs from 60 to 61.1, wholly between the fade start at 50 and the limit at 100, so no
  // opaque instance is left for pass 0.
  p.instances = Row(12, 0.1f, 60.0f);
  ASSERT_TRUE(LoadPaired({p}));
  Frame();
  Draw(0);
  EXPECT_EQ(CountDraws(d3d9sim::Calls()), 0u);
  Draw(1);
  EXPECT_EQ(CountDraws(d3d9sim::Calls()), 1u);
  // Any other pass sets the constants only.
  Draw(2);
  EXPECT_EQ(CountDraws(d3d9sim::Calls()), 0u);
  EXPECT_GT(d3d9sim::CountCalls("SetVertexShaderConstantF"), 0u);
}

TEST_F(MapPartsTest, OnMap20ASinglePartOf1038VerticesDrawsWithDepthFunction2) {
  COrv7Map::Create();
  ASSERT_NE(g_pMap, nullptr);
  g_pMap->m_nMapNumber = 20;
  Part p;
  p.uVertices = 1038;
  p.instances = Row(2, 1.0f);
  ASSERT_TRUE(LoadPaired({p}));
  Frame();
  Draw(1);
  size_t nGreater = 0, nBack = 0;
  for (const std::string& s : d3d9sim::Calls()) {
    // State 23 is the Direct3D depth function: 5 is "greater" and 7 is "greater or equal". Both
    // values are expected twice for the two instances, so the special function is put back as
    // often as it is set.
    nGreater += s == "SetRenderState 23 0x00000005";
    nBack += s == "SetRenderState 23 0x00000007";
  }
  EXPECT_EQ(nGreater, 2u);
  EXPECT_EQ(nBack, 2u);
  // The map is global, and its number must not reach later tests.
  COrv7Map::Destroy();
}

// --- collision ---

class MapPartsCollisionTest : public MapPartsTest {
protected:
  void SetUp() override {
    // The base setup comes first because it creates the parts object whose state is changed below.
    // TearDown goes the other way and destroys the collision world before the parts.
    MapPartsTest::SetUp();
    COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
    w->Init();
    w->SetRunInPlace(true);
    // The source captures nothing and reads a static, so a test can change the set of bands after
    // setup. It is back at 0 at the start of each test.
    S().pBandSource = [](float*) { return g_nBands; };
    g_nBands = 0;
  }
  void TearDown() override {
    COrv7CollisionWorld::GetInstance()->Destroy();
    MapPartsTest::TearDown();
  }
  // A model whose squared bounding radius is nR2.
  static std::vector<uint8_t> Model(int32_t nR2) {
    coltest::ModelBuilder mb("COLF", 0, 1, 1);
    mb.AddBoxPart(0, {0, 0, 0}, {1, 1, 1}, 0);
    std::vector<uint8_t> b = mb.Finish();
    // The squared radius is overwritten after the model is finished, so it no longer depends on
    // the box and the distance limits can be worked out exactly.
    std::memcpy(&b[48], &nR2, 4);
    return b;
  }
  // One leaf over every instance of part 0 (n instances).
  static std::vector<uint8_t> OneLeaf(int n) {
    Mpr m(3);
    m.Node3(0, 0, 0, 0, 0, 0.0f);
    std::vector<std::pair<int32_t, int32_t>> l;
    for (int i = 0; i < n; ++i) l.push_back({0, i});
    m.leaves = {l};
    return m.Build();
  }
  static int32_t g_nBands;
};
int32_t MapPartsCollisionTest::g_nBands = 0;

TEST_F(MapPartsCollisionTest, OneQueryRunsOneTaskAndFiveRunFour) {
  Part p;
  const std::vector<uint8_t> mpr = OneLeaf(1);
  ASSERT_TRUE(LoadPaired({p}, &mpr, {Model(100)}));
  const float c[3] = {0, 0, 0};
  m_parts->BeginStep();
  m_parts->AddSphereQuery(c, 1.0f);
  m_parts->UpdateCollision();
  EXPECT_EQ(S().nCollisionTasksRun, 1);
  // A new step drops the earlier query; otherwise the first list would count 3 below.
  m_parts->BeginStep();
  for (int i = 0; i < 5; ++i) m_parts->AddSphereQuery(c, 1.0f);
  // Queries are dealt out in turn over four lists, so the fifth goes back to the first list. One
  // query leaves three lists empty and runs one task; five leave none empty and run four.
  EXPECT_EQ(m_parts->m_anQueryCounts[0], 2);
  EXPECT_EQ(m_parts->m_anQueryCounts[1], 1);
  m_parts->UpdateCollision();
  EXPECT_EQ(S().nCollisionTasksRun, 4);
  EXPECT_EQ(S().aResults[0].nCount, 2);
}

TEST_F(MapPartsCollisionTest, AQueryListTakes256AndDropsTheRest) {
  Part p;
  const std::vector<uint8_t> mpr = OneLeaf(1);
  ASSERT_TRUE(LoadPaired({p}, &mpr, {Model(100)}));
  const float c[3] = {0, 0, 0};
  m_parts->BeginStep();
  // Four lists of 256 hold 1024 queries, so the last 6 of the 1030 are dropped and the total stops
  // at 1024 too.
  for (int i = 0; i < 1030; ++i) m_parts->AddSphereQuery(c, 1.0f);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(m_parts->m_anQueryCounts[k], 256);
  EXPECT_EQ(m_parts->m_nQueries, 1024);
}

TEST_F(MapPartsCollisionTest, DefaultBandsTakeTInsideTheClassBand) {
  // R2 = 100: 500 units away gives t = 249900, a candidate; t = 250000 is not.
  Part p;
  p.uDistanceCode = 10;
  // The value tested is the squared distance from the camera less the squared radius: 250000 - 100
  // = 249900, and 250100 - 100 = 250000. The limit itself is already outside.
  p.instances = {{500, 0, 0, 0}, {std::sqrt(250100.0f), 0, 0, 0}};
  const std::vector<uint8_t> mpr = OneLeaf(2);
  ASSERT_TRUE(LoadPaired({p}, &mpr, {Model(100)}));
  const MapPartsCollisionBands b = GetMapPartsCollisionBands(0, 1.0f);
  EXPECT_TRUE(IsMapPartsCollisionCandidate(b, 0, 249900.0f, 100.0f));
  EXPECT_FALSE(IsMapPartsCollisionCandidate(b, 0, 250000.0f, 100.0f));
  EXPECT_FALSE(IsMapPartsCollisionCandidate(b, -1, 0.0f, 100.0f));
  // The query lies at the first instance and the second is only about 0.1 away, so it is the band,
  // not the query's reach, that leaves one of them out.
  const float c[3] = {500, 0, 0};
  m_parts->BeginStep();
  m_parts->AddSphereQuery(c, 1.0f);
  m_parts->UpdateCollision();
  EXPECT_EQ(COrv7CollisionWorld::GetInstance()->GetOneFrameCount(), 1);
}

TEST_F(MapPartsCollisionTest, OnMap18AClassFourPartIsACandidateOnlyBelow700000) {
  // The results are the band set numbers: map 18 gives 1 and map 5 gives 2, but with either flag
  // false, as tried here, the default set 0 comes back.
  EXPECT_EQ(ChooseMapPartsCollisionBands(true, 18, true), 1);
  EXPECT_EQ(ChooseMapPartsCollisionBands(true, 5, true), 2);
  EXPECT_EQ(ChooseMapPartsCollisionBands(true, 5, false), 0);
  EXPECT_EQ(ChooseMapPartsCollisionBands(false, 18, true), 0);
  const MapPartsCollisionBands b = GetMapPartsCollisionBands(1, 1.0f);
  EXPECT_TRUE(IsMapPartsCollisionCandidate(b, 4, 699999.0f, 100.0f));
  EXPECT_FALSE(IsMapPartsCollisionCandidate(b, 4, 700000.0f, 100.0f));
  EXPECT_TRUE(IsMapPartsCollisionCandidate(b, 5, 700000.0f, 100.0f));
  // Set 1 now reaches UpdateCollision through the replaced source, so the loaded parts are tested
  // with the same bands as the direct calls above.
  g_nBands = 1;
  Part p;
  p.uDistanceCode = 50;
  // Code 50 is class 4. Less the squared radius of 100, the values are 690000 and 710000, one on
  // each side of the 700000 limit.
  p.instances = {{std::sqrt(690100.0f), 0, 0, 0}, {std::sqrt(710100.0f), 0, 0, 0}};
  const std::vector<uint8_t> mpr = OneLeaf(2);
  ASSERT_TRUE(LoadPaired({p}, &mpr, {Model(100)}));
  const float c[3] = {0, 0, 0};
  m_parts->BeginStep();
  m_parts->AddSegmentQuery(c, c);
  m_parts->UpdateCollision();
  EXPECT_EQ(COrv7CollisionWorld::GetInstance()->GetOneFrameCount(), 1);
}

TEST_F(MapPartsCollisionTest, PairsNamingMissingPartsOrInstancesAreIgnored) {
  Part p;
  p.instances = Row(2, 1.0f);
  Mpr m(3);
  m.Node3(0, 0, 0, 0, 0, 0.0f);
  // Part 0 has two instances, so (0, 5) and (0, -2) name no instance, and 3 and -1 name no part.
  // The good pair comes last, to show that the bad ones don't end the walk through the leaf.
  m.leaves = {{{0, 5}, {3, 0}, {-1, 0}, {0, -2}, {0, 1}}};
  const std::vector<uint8_t> mpr = m.Build();
  ASSERT_TRUE(LoadPaired({p}, &mpr, {Model(100)}));
  const float c[3] = {0, 0, 0};
  m_parts->BeginStep();
  m_parts->AddSphereQuery(c, 1.0f);
  m_parts->UpdateCollision();
  // Bit 1 alone is set, for instance 1, so the ignored pairs have left no mark in the word.
  EXPECT_EQ(S().aCandidates[0].pWords[0], 2u);
  EXPECT_EQ(COrv7CollisionWorld::GetInstance()->GetOneFrameCount(), 1);
}

}  // namespace
