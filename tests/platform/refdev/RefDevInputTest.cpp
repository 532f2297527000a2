// Bad input to the reference rasterizer is refused or bounded with a line in the call log;
// frames are the same whatever the thread count; with the rasterizer off nothing is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RefDevFixture.h"
#include "core/math/DxtDecoder.h"
#include "d3d9/refdev.h"
#include "qsxr/QsxrAsm.h"
#include "qsxr/QsxrWriter.h"

namespace refdevtest {
namespace {

// Four transformed vertices (x, y, z, rhw), 16 bytes each, in triangle strip order. Direct3D 9
// puts pixel centres on whole numbers, so the corners at -0.5 and 63.5 cover pixels 0 to 63 and no
// edge passes through a centre.
const float kQuad[4][4] = {{-0.5f, -0.5f, 0.5f, 1}, {63.5f, -0.5f, 0.5f, 1}, {-0.5f, 63.5f, 0.5f, 1}, {63.5f, 63.5f, 0.5f, 1}};

// Searches every logged call for the text as a substring and does not clear the log. A test that
// expects the same line from several draws has to call ClearCalls before each of them, or a line
// from an earlier draw would satisfy the later check.
bool LogHas(const std::string& text) {
  for (const std::string& line : d3d9sim::Calls())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// One rejected pixel program: its assembly lines, and in pszWhy the reason expected after
// "CreatePixelShader no program: " in the log.
struct BadProgram {
  const char* pszName;
  std::vector<std::string> lines;
  const char* pszWhy;
};

// A stream that assembles but breaks a rule of the rasterizer still gives a shader object; the
// error shows in the log at creation and as a failed draw later. A truncated stream is different:
// creation itself fails and the out pointer stays null.
TEST_F(RefDevTest, ShaderStreamsWithoutAProgramAreRefusedAtDraw) {
  MakeDevice(64, 64);
  const BadProgram cases[] = {
      {"undeclared input", {"texld r0, v3, s0", "mov oC0, r0"}, "input v3 not declared"},
      {"undeclared sampler", {"dcl_texcoord0 v0", "texld r0, v0, s2", "mov oC0, r0"}, "sampler s2 not declared"},
      {"call out of the code", {"call l7", "mov oC0, c0"}, "call of a missing label"},
      {"loop without its end", {"defi i0, 2, 0, 1, 0", "rep i0", "mov oC0, c0"}, "block not closed"},
      {"register out of its file", {"mov oC0, r40"}, "source register 0:40 out of range"},
      {"else without if", {"else", "mov oC0, c0"}, "else without its if"},
      // Samplers and labels are no values: only the operand of a texture read or a call takes one.
      {"sampler as a value", {"dcl_texcoord0 v0", "dcl_2d s0", "add r0, v0, s0", "mov oC0, r0"},
       "sampler read as a value"},
      {"sampler as a texture coordinate", {"dcl_2d s0", "texld r0, s0, s0", "mov oC0, r0"}, "sampler read as a value"},
  };
  // Type 3 is four floats and usage 9 an already transformed position, so kQuad's numbers are
  // taken as pixels and no vertex shader has to be set.
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}});
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetVertexDeclaration(pDecl);
  for (const BadProgram& c : cases) {
    // Each case ends in the same "refused" line, so the log must be empty here for the checks
    // below to speak of this case alone.
    d3d9sim::ClearCalls();
    IDirect3DPixelShader9* pPs = PixelShader(c.lines);
    ASSERT_NE(pPs, nullptr) << c.pszName;
    EXPECT_TRUE(LogHas(std::string("CreatePixelShader no program: ") + c.pszWhy)) << c.pszName;
    m_pDevice->SetPixelShader(pPs);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 16), D3DERR_INVALIDCALL) << c.pszName;
    EXPECT_TRUE(LogHas("DrawPrimitiveUP refused: pixel shader without a program")) << c.pszName;
  }
  m_pDevice->SetPixelShader(nullptr);
  // A stream cut short never gets that far: the device refuses it.
  std::vector<uint32_t> body;
  ASSERT_TRUE(qsxr::Assemble(true, {"def c0, 1, 0, 0, 1", "mov oC0, c0"}, &body, nullptr));
  std::vector<uint8_t> code = qsxr::BuildCode(true, {}, &body);
  // Takes the last two 32-bit tokens off the stream.
  code.resize(code.size() - 8);
  // CreatePixelShader gets a pointer and no length, so whatever scans for the end runs on past the
  // cut. The 64 spare words keep such a scan inside the vector for that far, and as none of them
  // is an end token the stream does not look complete by chance.
  std::vector<DWORD> words(code.size() / 4 + 64, 0x80000000u);  // operand tokens after the cut
  std::memcpy(words.data(), code.data(), code.size());
  IDirect3DPixelShader9* pCut = nullptr;
  EXPECT_EQ(m_pDevice->CreatePixelShader(words.data(), &pCut), D3DERR_INVALIDCALL);
  EXPECT_EQ(pCut, nullptr);
  EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
}

// Three nested loops of 255 turns ask for 255 * 255 * 255 = 16,581,375 additions, far over the
// limit of 65536 instructions. Unlike a refused draw, a bounded one still returns D3D_OK; only the
// log tells that the shader was stopped.
TEST_F(RefDevTest, ShaderThatRunsTooLongIsStoppedAtItsBudget) {
  MakeDevice(64, 64);
  IDirect3DPixelShader9* pPs = PixelShader({"defi i0, 255, 0, 0, 0", "def c0, 0.001, 0, 0, 1", "mov r0, c0.yyyw",
                                            "rep i0", "rep i0", "rep i0", "add r0.x, r0.x, c0.x", "endrep", "endrep",
                                            "endrep", "mov oC0, r0"});
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}});
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetVertexDeclaration(pDecl);
  m_pDevice->SetPixelShader(pPs);
  // Covers pixels 0 to 3 on both axes, so just 16 pixels run the shader up to its limit.
  const float small[4][4] = {{-0.5f, -0.5f, 0.5f, 1}, {3.5f, -0.5f, 0.5f, 1}, {-0.5f, 3.5f, 0.5f, 1}, {3.5f, 3.5f, 0.5f, 1}};
  EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, small, 16), D3D_OK);
  EXPECT_TRUE(LogHas("DrawPrimitiveUP bounded: shader stopped after 65536 instructions"));
  EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
}

// Every quad starts from zeroed colour outputs and temporaries, whatever the quads before it
// left: the left half writes r7 and oC0 white; on the right the top writes no colour and the
// bottom adds blue to an r7 it never wrote.
TEST_F(RefDevTest, EveryQuadStartsFromZeroedOutputsAndTemporaries) {
  MakeDevice(64, 64);
  // p0.x is true for x < 32 and p0.y for y < 32. The top right quarter takes neither write, so its
  // output must be the zero it started with. The bottom right adds (0, 0, 0.5, 1) to an r7 that
  // must also be zero, which gives blue 0.5 * 255 = 127.5, stored as 0x80.
  IDirect3DPixelShader9* pPs = PixelShader({
      "dcl vPos.xy",
      "def c0, 32, 32, 0, 0",
      "def c1, 1, 1, 1, 1",
      "def c2, 0, 0, 0.5, 1",
      "setp_lt p0.xy, vPos.xy, c0.xy",
      "if p0.x",
      "  mov r7, c1",
      "  mov oC0, r7",
      "endif",
      "if !p0.x",
      "  if !p0.y",
      "    add oC0, r7, c2",
      "  endif",
      "endif",
  });
  // The clear colour differs from all three expected colours, so a pixel that kept it, or a white
  // left over from another quad, fails the comparison.
  DrawWholeTarget(pPs, 0xFF203040u);
  const std::vector<uint32_t> px = BackBuffer();
  // The odd steps of 7 and 5 land on even and odd rows and columns, so different positions within
  // the 2 x 2 quads are sampled.
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 5) {
      const uint32_t want = x < 32 ? 0xFFFFFFu : y < 32 ? 0x000000u : 0x000080u;
      EXPECT_EQ(px[y * 64 + x] & 0xFFFFFFu, want) << "pixel " << x << ", " << y;
    }
}

// The vertex buffer holds 6 vertices of 16 bytes (96 bytes) and the index buffer 6 indices of 2
// bytes (12 bytes). Each case steps over one of these limits and must fail with the exact vertex
// or range in the log. The vertices are never filled in, as only return codes and log lines are
// checked.
TEST_F(RefDevTest, DrawsPastTheirBuffersAreRefused) {
  MakeDevice(64, 64);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}});
  IDirect3DVertexBuffer9* pVb = nullptr;
  ASSERT_EQ(m_pDevice->CreateVertexBuffer(6 * 16, 0, 0, D3DPOOL_MANAGED, &pVb, nullptr), D3D_OK);
  m_resources.push_back(pVb);
  IDirect3DIndexBuffer9* pIb = nullptr;
  ASSERT_EQ(m_pDevice->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIb, nullptr), D3D_OK);
  m_resources.push_back(pIb);
  void* p = nullptr;
  pIb->Lock(0, 0, &p, 0);
  const uint16_t idx[6] = {0, 1, 2, 3, 4, 9};  // 9 is past the six vertices
  std::memcpy(p, idx, sizeof(idx));
  pIb->Unlock();
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetVertexDeclaration(pDecl);
  m_pDevice->SetStreamSource(0, pVb, 0, 16);
  m_pDevice->SetIndices(pIb);
  struct Case {
    const char* pszName;
    // A plain function pointer is enough because the lambdas below capture nothing; the device
    // comes in as the argument.
    HRESULT (*draw)(IDirect3DDevice9*);
    const char* pszLog;
  };
  // How each case goes over: vertices 4, 5 and 6 are read and 6 is the first missing; two
  // triangles from index 3 need indices up to 8 of 6; the triangle from index 3 uses 3, 4 and 9;
  // base vertex -2 turns index 0 into vertex -2.
  const Case cases[] = {
      {"vertex range", [](IDirect3DDevice9* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 1); },
       "DrawPrimitive refused: vertex 6 of stream 0 past its buffer (96 bytes)"},
      {"index range", [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 3, 2); },
       "DrawIndexedPrimitive refused: index range 3+6 past its buffer (12 bytes)"},
      {"index past the vertices", [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 3, 1); },
       "DrawIndexedPrimitive refused: vertex 9 of stream 0 past its buffer (96 bytes)"},
      {"negative base vertex", [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -2, 0, 6, 0, 1); },
       "DrawIndexedPrimitive refused: vertex -2 of stream 0 past its buffer (96 bytes)"},
  };
  for (const Case& c : cases) {
    d3d9sim::ClearCalls();
    EXPECT_EQ(c.draw(m_pDevice), D3DERR_INVALIDCALL) << c.pszName;
    EXPECT_TRUE(LogHas(c.pszLog)) << c.pszName;
  }
  // Indices 0, 1 and 2 are all within the buffer. The same bindings draw normally, so the refusals
  // above came from the ranges and not from the setup.
  EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 1), D3D_OK);
  EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
}

// A vertex program over many vertices runs on the workers; a vertex past its buffer still
// refuses the draw with the first such vertex in order, on one thread and on four.
TEST_F(RefDevTest, VertexRunsOnTheWorkersRefuseAsOneThreadDoes) {
  MakeDevice(64, 64);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 2, 0, 0, 0}});
  IDirect3DVertexShader9* pVs = VertexShader({"dcl_position v0", "dcl_position o0", "mov o0, v0"});
  IDirect3DPixelShader9* pPs = PixelShader({"mov oC0, c0"});
  constexpr UINT kVerts = 600, kIndices = 3000;
  IDirect3DVertexBuffer9* pVb = nullptr;
  ASSERT_EQ(m_pDevice->CreateVertexBuffer(kVerts * 12, 0, 0, D3DPOOL_MANAGED, &pVb, nullptr), D3D_OK);
  m_resources.push_back(pVb);
  IDirect3DIndexBuffer9* pIb = nullptr;
  ASSERT_EQ(m_pDevice->CreateIndexBuffer(kIndices * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIb, nullptr), D3D_OK);
  m_resources.push_back(pIb);
  void* p = nullptr;
  pVb->Lock(0, 0, &p, 0);
  // All positions are the origin, so the triangles have no area and the test is about fetching
  // vertices, not about pixels.
  std::memset(p, 0, kVerts * 12);
  pVb->Unlock();
  pIb->Lock(0, 0, &p, 0);
  std::vector<uint16_t> idx(kIndices);
  for (UINT i = 0; i < kIndices; ++i) idx[i] = static_cast<uint16_t>(i % kVerts);
  // The lowest bad vertex is 640, but 650 stands earlier in the index buffer. The expected message
  // therefore tells the first in draw order from both the smallest number and whichever worker
  // finishes first.
  idx[100] = 650, idx[400] = 640, idx[2600] = 700;  // past the 600 vertices, in three jobs; 650 is met first
  std::memcpy(p, idx.data(), idx.size() * 2);
  pIb->Unlock();
  // The thread count outlives the device calls here, so it is saved and put back after the loop.
  const unsigned nBefore = refdev::Threads();
  for (unsigned nThreads : {1u, 4u}) {
    refdev::SetThreads(nThreads);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetVertexShader(pVs);
    m_pDevice->SetPixelShader(pPs);
    m_pDevice->SetStreamSource(0, pVb, 0, 12);
    m_pDevice->SetIndices(pIb);
    d3d9sim::ClearCalls();
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kVerts, 0, kIndices / 3), D3DERR_INVALIDCALL);
    EXPECT_TRUE(LogHas("DrawIndexedPrimitive refused: vertex 650 of stream 0 past its buffer (7200 bytes)"))
        << nThreads << " threads";
    // Starts at index 600 and reads 900 indices, up to 1499. The bad entries at 100, 400 and 2600
    // lie outside that range, so the draw must succeed right after the refused one.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kVerts, 600, 300), D3D_OK);  // good indices
    EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
  }
  refdev::SetThreads(nBefore);
}

// A frame of many overlapping blended triangles: the same pixels on one thread and on four.
TEST_F(RefDevTest, FramesDoNotDependOnTheThreadCount) {
  MakeDevice(256, 256);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}});
  // 20 bytes, matching the declaration above: four floats of position, then the colour at offset
  // 16.
  struct V {
    float x, y, z, rhw;
    uint32_t c;
  };
  std::vector<V> v;
  // A fixed seed gives the same triangles on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The shift drops the low bits, which repeat after short periods in a generator of this kind,
  // and leaves a 24-bit value.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  // Positions run from -20.0 to 279.9, so some triangles cross the edges of the 256 x 256 target.
  // As next() leaves the top byte zero, the OR makes every alpha exactly 0x40, about a quarter.
  for (int i = 0; i < 300 * 3; ++i)
    v.push_back({static_cast<float>(next() % 3000) / 10.0f - 20.0f, static_cast<float>(next() % 3000) / 10.0f - 20.0f,
                 static_cast<float>(next() % 1000) / 1000.0f, 1.0f, next() | 0x40000000u});
  // Draws the whole frame anew with the given number of threads. Colour and depth are cleared
  // first, so the second run does not build on the first.
  auto draw = [&](unsigned nThreads) {
    refdev::SetThreads(nThreads);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    m_pDevice->BeginScene();
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Source alpha, and one minus source alpha for the destination below. The result of this blend
    // depends on the order of the triangles, so a worker that wrote them out of order would change
    // the pixels.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, 5);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, 6);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 300, v.data(), sizeof(V)), D3D_OK);
    m_pDevice->EndScene();
    return BackBuffer();
  };
  const unsigned nBefore = refdev::Threads();
  const std::vector<uint32_t> one = draw(1);
  const std::vector<uint32_t> four = draw(4);
  refdev::SetThreads(nBefore);
  EXPECT_TRUE(one == four);
  // Two black frames would be equal as well, so more than half of the 65536 pixels must be lit for
  // the comparison to mean something.
  size_t nLit = 0;
  for (uint32_t p : one) nLit += (p & 0xFFFFFFu) != 0;
  EXPECT_GT(nLit, one.size() / 2);
}

TEST_F(RefDevTest, OffTheDeviceDrawsNothing) {
  d3d9sim::SetReference(false);
  MakeDevice(16, 16);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}});
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetVertexDeclaration(pDecl);
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 16), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  // Both the white clear and the draw returned D3D_OK, yet each pixel is still zero, alpha
  // included.
  for (uint32_t p : BackBuffer()) ASSERT_EQ(p, 0u);
  ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_FALSE(LogHas("written to"));
}

// DXT3 and DXT5 texels as the project's own block decoder gives them, read through a pixel
// program into a four-channel target.
TEST_F(RefDevTest, BlockTexelsMatchTheProjectDecoder) {
  MakeDevice(4, 4);
  const uint8_t blocks[2][16] = {
      {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0xF8, 0xE0, 0x07, 0x1B, 0x6C, 0xB1, 0xE4},
      {0xF0, 0x20, 0x49, 0x92, 0x24, 0xB6, 0x6D, 0xDB, 0x00, 0x7C, 0x1F, 0x00, 0xE4, 0x1B, 0x4E, 0xB1}};
  const D3DFORMAT formats[2] = {D3DFMT_DXT3, D3DFMT_DXT5};
  IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0.xy", "dcl_2d s0", "texld oC0, v0, s0"});
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
  // The texels go to a target with an alpha channel because the back buffer is X8R8G8B8 and the
  // alpha is compared too.
  IDirect3DTexture9* pTarget = Texture(4, 4, D3DFMT_A8R8G8B8, nullptr, 0, 0, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  IDirect3DSurface9* pSurface = nullptr;
  ASSERT_EQ(pTarget->GetSurfaceLevel(0, &pSurface), D3D_OK);
  IDirect3DSurface9* pCopy = nullptr;
  // A render target in the default pool cannot be locked directly, so its pixels are copied to
  // this system memory surface of the same size and format.
  ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &pCopy, nullptr), D3D_OK);
  for (int k = 0; k < 2; ++k) {
    // A 4 x 4 texture in either format is a single block, hence one row of 16 bytes.
    IDirect3DTexture9* pTex = Texture(4, 4, formats[k], blocks[k], 16, 1);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderTarget(0, pSurface);
    m_pDevice->SetDepthStencilSurface(nullptr);
    m_pDevice->SetPixelShader(pPs);
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetTexture(0, pTex);
    // Coordinates 0 to 1 span positions -0.5 to 3.5, so pixel x reads u = (x + 0.5) / 4, the
    // centre of texel x: pixel 1 reads 0.375. Each pixel thus shows one texel unmixed.
    const float quad[4][6] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {3.5f, -0.5f, 0.5f, 1, 1, 0},
                              {-0.5f, 3.5f, 0.5f, 1, 0, 1}, {3.5f, 3.5f, 0.5f, 1, 1, 1}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 24), D3D_OK);
    m_pDevice->EndScene();
    m_pDevice->SetTexture(0, nullptr);
    ASSERT_EQ(m_pDevice->GetRenderTargetData(pSurface, pCopy), D3D_OK);
    uint8_t want[64];
    if (k == 0) CDxtDecoder::DecodeBlockDxt3(want, blocks[k], 16, 0);
    else CDxtDecoder::DecodeBlockDxt5(want, blocks[k], 16, 0);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(pCopy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        uint32_t got;
        // Rows are Pitch bytes apart, which may be more than the 16 bytes of four pixels; the
        // decoder's output below has rows of exactly 16.
        std::memcpy(&got, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, 4);
        const uint8_t* w = want + y * 16 + 4 * x;  // alpha, red, green, blue
        const int gotBytes[4] = {static_cast<int>(got >> 24), static_cast<int>((got >> 16) & 255),
                                 static_cast<int>((got >> 8) & 255), static_cast<int>(got & 255)};
        // Alpha may differ by 1 and a colour by 8, which is about one step of a five-bit channel
        // (255 / 31 is 8.2).
        for (int c = 0; c < 4; ++c)
          EXPECT_LE(std::abs(gotBytes[c] - static_cast<int>(w[c])), c == 0 ? 1 : 8)
              << (k ? "DXT5" : "DXT3") << " texel " << x << "," << y << " channel " << c;
      }
    pCopy->UnlockRect();
  }
  m_pDevice->SetRenderTarget(0, nullptr);
  // These two surfaces were never put in m_resources, so the test gives up its references itself.
  pSurface->Release();
  pCopy->Release();
}

}  // namespace
}  // namespace refdevtest
