// Resources on the engine's device: declarations from element lists, index formats, vertex
// buffers and textures in their pools, and the dynamic-buffer list across a device reset.
#include <cstring>

#include "engine/vgpu/DeviceFixture.h"
#include "engine/vgpu/DynamicVertexBuffers.h"

namespace {

using vgputest::EngineTest;
using namespace VirtualGPU;

// One element as the engine reads it: w[0] is the stream, with -1 ending the list, w[1] the kind,
// w[2] the vertices per instance and w[4] the size in bytes.
struct Desc {
  int32_t w[6];
};

TEST_F(EngineTest, DeclarationOffsetsTypesAndUsages) {
  const Desc list[] = {{{0, 0, 0, 1, 12, 0}},  // kind 0 of 12 bytes: four floats
                       {{0, 9, 0, 1, 8, 0}},   // two floats
                       {{1, 1, 4, 1, 4, 0}},   // colour, on stream 1
                       {{1, 2, 0, 1, 8, 0}},   // four halves
                       {{0, 3, 0, 1, 4, 0}},   // stream 0 again: offset 0 again
                       {{-1, 0, 0, 0, 0, 0}}};
  CDeclaration* d = CreateVertexDeclaration(&list[0].w[0]);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->m_pDeclaration, nullptr);
  const std::vector<D3DVERTEXELEMENT9> e = d3d9sim::DeclarationElements(d->m_pDeclaration);
  ASSERT_EQ(e.size(), 5u);
  // The offset grows by the size given in the list, so the second element sits at 12 although the
  // first is declared as four floats. It starts again at 0 whenever the stream changes, even on a
  // return to stream 0. Usage 0 is the position; the rest become texture coordinates (usage 5),
  // numbered 0 to 3 in list order across both streams.
  const struct {
    WORD nStream, nOffset;
    BYTE nType, nUsage, nIndex;
  } expect[] = {{0, 0, 3, 0, 0}, {0, 12, 1, 5, 0}, {1, 0, 4, 5, 1}, {1, 4, 16, 5, 2}, {0, 0, 0, 5, 3}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(e[i].Stream, expect[i].nStream) << i;
    EXPECT_EQ(e[i].Offset, expect[i].nOffset) << i;
    EXPECT_EQ(e[i].Type, expect[i].nType) << i;
    EXPECT_EQ(e[i].Usage, expect[i].nUsage) << i;
    EXPECT_EQ(e[i].UsageIndex, expect[i].nIndex) << i;
  }
  // Stream 0xFF is the Direct3D 9 end marker; it directly follows the five elements.
  EXPECT_EQ(d->m_aElement[5].Stream, 0xFF);
  EXPECT_EQ(d->m_aRecord[2].nVerticesPerInstance, 4u);
  EXPECT_EQ(d->m_aRecord[2].nSize, 4u);
  DestroyVertexDeclaration(d);
  DestroyVertexDeclaration(nullptr);
}

TEST_F(EngineTest, EmptyAndFullElementLists) {
  const Desc empty[] = {{{-1, 0, 0, 0, 0, 0}}};
  CDeclaration* d = CreateVertexDeclaration(&empty[0].w[0]);
  EXPECT_EQ(d->m_aElement[0].Stream, 0xFF);
  EXPECT_TRUE(d3d9sim::DeclarationElements(d->m_pDeclaration).empty());
  DestroyVertexDeclaration(d);

  // Sixteen elements and no end: the 16th is not read, so the end marker still fits.
  Desc full[16];
  for (Desc& x : full) x = Desc{{0, 3, 0, 1, 4, 0}};
  d = CreateVertexDeclaration(&full[0].w[0]);
  EXPECT_EQ(d3d9sim::DeclarationElements(d->m_pDeclaration).size(), 15u);
  EXPECT_EQ(d->m_aElement[15].Stream, 0xFF);
  // Fifteen elements of 4 bytes are kept, so the last one starts at 14 * 4 = 56.
  EXPECT_EQ(d->m_aElement[14].Offset, 56);
  DestroyVertexDeclaration(d);
}

TEST_F(EngineTest, IndexBufferFormatByFlag) {
  // The flag is compared with 1 as a whole: 1 alone gives 32-bit indices, while 2 and 0xFFFFFFFF
  // fall back to 16-bit, so it is neither a bit mask nor a "non-zero" test.
  const struct {
    uint32_t nFlag;
    D3DFORMAT eFormat;
  } cases[] = {{0, D3DFMT_INDEX16}, {1, D3DFMT_INDEX32}, {2, D3DFMT_INDEX16}, {0xFFFFFFFF, D3DFMT_INDEX16}};
  for (const auto& c : cases) {
    CIndexBuffer* b = CreateIndexBuffer(c.nFlag, 64);
    IDirect3DIndexBuffer9* p = static_cast<CIndexBufferX360*>(b)->GetD3D();
    ASSERT_NE(p, nullptr);
    D3DINDEXBUFFER_DESC desc{};
    p->GetDesc(&desc);
    EXPECT_EQ(desc.Format, c.eFormat) << c.nFlag;
    EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    void* pData = b->Lock();
    ASSERT_NE(pData, nullptr);
    std::memset(pData, 0, 64);
    b->Unlock();
    DestroyIndexBuffer(b);
  }
  DestroyIndexBuffer(nullptr);
  // Releasing a null buffer counts as success and answers 1; the vertex buffer and texture
  // versions below do the same.
  EXPECT_EQ(ReleaseD3DIndexBuffer(nullptr), 1);
}

TEST_F(EngineTest, VertexBuffersFromDataAndTheirPools) {
  const uint8_t data[32] = {1, 2, 3, 4};
  CVertexBuffer* s = CreateVertexBufferFromData(data, sizeof(data));
  auto* x = static_cast<CVertexBufferX360*>(s);
  EXPECT_EQ(x->m_bOrigin, 0);
  D3DVERTEXBUFFER_DESC desc{};
  x->GetD3D()->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  // Unlike the dynamic buffer further down, this one is not write-only, because its content is
  // read back through a read-only lock.
  EXPECT_EQ(desc.Usage, 0u);
  const uint8_t* p = static_cast<const uint8_t*>(s->Lock(D3DLOCK_READONLY, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, data, sizeof(data)), 0);
  s->Unlock();

  CVertexBuffer* dyn = CreateVertexBuffer(256, 7);  // any non-zero flag is dynamic
  static_cast<CVertexBufferX360*>(dyn)->GetD3D()->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  // Two buffers are alive but one is counted. The list holds those in the default pool, which
  // Direct3D 9 requires to be released before a device reset; managed ones are restored by the
  // runtime.
  EXPECT_EQ(GetDynamicVertexBufferCount(), 1u);
  DestroyVertexBuffer(dyn);
  EXPECT_EQ(GetDynamicVertexBufferCount(), 0u);
  DestroyVertexBuffer(s);
  DestroyVertexBuffer(nullptr);
  EXPECT_EQ(ReleaseD3DVertexBuffer(nullptr), 1);
  EXPECT_EQ(FillVertexBuffer(nullptr, data, 4), 1);
}

TEST_F(EngineTest, ADestroyedDynamicBufferIsNotMadeAgainAfterAReset) {
  CVertexBuffer* a = CreateVertexBuffer(1024, 1);
  CVertexBuffer* b = CreateVertexBuffer(2048, 1);
  // The cell is the fixed place that holds the current Direct3D pointer. The test keeps its
  // address to show that a reset changes the content of the cell and not the cell itself.
  SVertexCell* pCellA = static_cast<CVertexBufferX360*>(a)->m_pCell;
  // Destroyed before the release, so that its entry has left the list; otherwise a second
  // creation, of 2048 bytes, would show up in the call log below.
  DestroyVertexBuffer(b);
  ASSERT_EQ(GetDynamicVertexBufferCount(), 1u);

  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  ReleaseDynamicVertexBuffers();
  EXPECT_EQ(pCellA->pBuffer, nullptr);
  EXPECT_EQ(GetDynamicVertexBufferCount(), 1u);  // the entry stays
  d3d9sim::ClearCalls();
  RecreateDynamicVertexBuffers(pDevice);
  // Usage 0x208 is D3DUSAGE_DYNAMIC (0x200) with D3DUSAGE_WRITEONLY (0x8), and pool 0 is
  // D3DPOOL_DEFAULT: the buffer comes back with the size and flags it was first made with.
  EXPECT_EQ(d3d9sim::Calls(), std::vector<std::string>{"CreateVertexBuffer 1024 usage=0x208 pool=0"});
  ASSERT_NE(pCellA->pBuffer, nullptr);
  EXPECT_EQ(static_cast<CVertexBufferX360*>(a)->GetD3D(), pCellA->pBuffer);  // the cell stayed
  DestroyVertexBuffer(a);
  EXPECT_EQ(GetDynamicVertexBufferCount(), 0u);
}

TEST_F(EngineTest, DynamicBuffersAreReleasedAndMadeAgainAcrossADeviceLoss) {
  CVertexBuffer* a = CreateVertexBuffer(512, 1);
  d3d9sim::ClearCalls();
  d3d9sim::LoseDevice(1);
  // Recovery may take several passes of the render thread, so up to six flushes are allowed and
  // the loop ends at the first Reset in the log.
  for (int i = 0; i < 6 && d3d9sim::CountCalls("Reset ") == 0; ++i) Flush();
  ASSERT_GE(d3d9sim::CountCalls("Reset "), 1u);
  // The first creation was cleared from the log, so this one belongs to the reset.
  EXPECT_EQ(d3d9sim::CountCalls("CreateVertexBuffer 512 usage=0x208 pool=0"), 1u);
  EXPECT_NE(static_cast<CVertexBufferX360*>(a)->GetD3D(), nullptr);
  DestroyVertexBuffer(a);
}

TEST_F(EngineTest, VertexTexturesByChannelsAndTheirSampler) {
  // The third argument picks the format: 1 gives four float channels of 16 bytes per texel, 0 a
  // single float of 4 bytes.
  CVertexTexture* t4 = CreateVertexTexture(8, 4, 1, 0);
  CVertexTexture* t1 = CreateVertexTexture(8, 4, 0, 0);
  auto* x4 = static_cast<CVertexTextureX360*>(t4);
  auto* x1 = static_cast<CVertexTextureX360*>(t1);
  EXPECT_EQ(x4->m_nBytesPerTexel, 16u);
  EXPECT_EQ(x1->m_nBytesPerTexel, 4u);
  D3DSURFACE_DESC d{};
  x4->GetD3D()->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_A32B32G32R32F);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  x1->GetD3D()->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_R32F);
  EXPECT_EQ(x4->GetD3D()->GetLevelCount(), 1u);
  void* p = t4->Lock(1, 2, 3);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0, 8 * 4 * 16);
  t4->Unlock();

  SetVertexTexture(1, t4);
  // Vertex texture slots are counted from D3DVERTEXTEXTURESAMPLER0, so slot 1 does not disturb
  // pixel sampler 1.
  EXPECT_EQ(d3d9sim::BoundTexture(QxSystemGetDevice(), D3DVERTEXTEXTURESAMPLER0 + 1), x4->GetD3D());
  // Unbound before it is destroyed, since a Direct3D 9 device keeps a reference to a texture that
  // is still bound.
  SetVertexTexture(1, nullptr);
  DestroyVertexTexture(t4);
  DestroyVertexTexture(t1);
  DestroyVertexTexture(nullptr);
  EXPECT_EQ(ReleaseD3DTexture(nullptr), 1);
}

}  // namespace
