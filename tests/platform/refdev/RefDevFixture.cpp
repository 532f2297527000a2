/*
 * Sets up a simulated D3D9 device that draws with the reference rasterizer, builds the resources a
 * test asks for, and compares the finished frame with a stored image. SetUp turns the reference
 * mode on and names a temporary folder for frames; a test then calls MakeDevice before any other
 * helper, since they all work through m_pDevice. Helpers that create an object also put it in
 * m_resources, which TearDown releases ahead of the device. Pixels can be read at any time through
 * BackBuffer, while ExpectGolden presents the frame and reads the PNG that results.
 */
#include "RefDevFixture.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "qsxr/QsxrAsm.h"
#include "qsxr/QsxrWriter.h"

namespace refdevtest {

namespace {

// Returns tightly packed rows of three bytes per pixel, so the image has to be 8-bit RGB, with or
// without alpha. False covers a file that cannot be opened as well as one libpng rejects.
bool ReadPng(const std::string& path, uint32_t* pW, uint32_t* pH, std::vector<uint8_t>* pRgb) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, so the cleanup here serves every call
  // below it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  *pW = png_get_image_width(png, info);
  *pH = png_get_image_height(png, info);
  png_set_strip_alpha(png);
  // Has to come after the transformation is requested and before the rows are read: it makes the
  // stripped alpha count in the row layout, without which a row of RGBA would overrun its three
  // bytes per pixel.
  png_read_update_info(png, info);
  pRgb->assign(static_cast<size_t>(*pW) * *pH * 3, 0);
  for (uint32_t y = 0; y < *pH; ++y) png_read_row(png, pRgb->data() + static_cast<size_t>(y) * *pW * 3, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

std::vector<uint8_t> Code(bool bPixel, const std::vector<uint32_t>& body) {
  return qsxr::BuildCode(bPixel, {}, &body);
}

}  // namespace

void Identity(float m[16]) {
  // The diagonal of a 4 x 4 matrix lies at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void RefDevTest::SetUp() {
  d3d9sim::Reset();
  d3d9sim::SetReference(true);
  char tmpl[] = "/tmp/orv-refdev-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  m_dir = tmpl;
  // Asks for frame 1 alone, the first Present of the test, which ExpectGolden looks for as
  // frame_00001.png.
  d3d9sim::SetFrameOutput(m_dir, {1});
}

void RefDevTest::TearDown() {
  // Newest first, and all before the device, because D3D9 objects can hold references to it. The
  // device's count must then reach 0, so a test that took a surface itself has to release it
  // before it ends.
  for (auto it = m_resources.rbegin(); it != m_resources.rend(); ++it) (*it)->Release();
  m_resources.clear();
  if (m_pDevice) EXPECT_EQ(m_pDevice->Release(), 0u);
  if (m_pD3D) m_pD3D->Release();
  m_pDevice = nullptr;
  m_pD3D = nullptr;
  std::system(("rm -rf '" + m_dir + "'").c_str());
  d3d9sim::Reset();
}

void RefDevTest::MakeDevice(UINT w, UINT h) {
  m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(m_pD3D, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = w;
  pp.BackBufferHeight = h;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_pDevice),
            D3D_OK);
  // BackBuffer and DrawWholeTarget take their sizes from these, so they hold the size of the back
  // buffer and do not follow a later change of render target.
  m_w = w;
  m_h = h;
}

IDirect3DVertexShader9* RefDevTest::VertexShader(const std::vector<std::string>& lines) {
  std::vector<uint32_t> body;
  std::string error;
  // A failure is recorded but does not stop the test, so the returned pointer can be null. The
  // caller does not own it: m_resources keeps the reference for TearDown.
  EXPECT_TRUE(qsxr::Assemble(false, lines, &body, &error)) << error;
  const std::vector<uint8_t> code = Code(false, body);
  IDirect3DVertexShader9* p = nullptr;
  EXPECT_EQ(m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(code.data()), &p), D3D_OK);
  if (p) m_resources.push_back(p);
  return p;
}

IDirect3DPixelShader9* RefDevTest::PixelShader(const std::vector<std::string>& lines) {
  std::vector<uint32_t> body;
  std::string error;
  EXPECT_TRUE(qsxr::Assemble(true, lines, &body, &error)) << error;
  const std::vector<uint8_t> code = Code(true, body);
  IDirect3DPixelShader9* p = nullptr;
  EXPECT_EQ(m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(code.data()), &p), D3D_OK);
  if (p) m_resources.push_back(p);
  return p;
}

void RefDevTest::BuiltIn(const char* pszFile, IDirect3DVertexShader9** ppVs, IDirect3DPixelShader9** ppPs) {
  std::ifstream in(std::string(ORV_FRONTEND_SHADERS) + "/" + pszFile);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<qsxr::Shader> shaders;
  std::string error;
  ASSERT_TRUE(qsxr::ParseDescription(text.str(), &shaders, &error)) << error;
  // The description must hold exactly one shader, whose vertex and pixel parts become the two
  // programs. The assertions return from this method alone, leaving the caller running.
  ASSERT_EQ(shaders.size(), 1u);
  const std::vector<uint8_t> vs = qsxr::BuildCode(false, {}, &shaders[0].vertexCode);
  const std::vector<uint8_t> ps = qsxr::BuildCode(true, {}, &shaders[0].pixelCode);
  ASSERT_EQ(m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), ppVs), D3D_OK);
  ASSERT_EQ(m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), ppPs), D3D_OK);
  m_resources.push_back(*ppVs);
  m_resources.push_back(*ppPs);
}

IDirect3DVertexDeclaration9* RefDevTest::Decl(const std::vector<D3DVERTEXELEMENT9>& elements) {
  std::vector<D3DVERTEXELEMENT9> e = elements;
  // Adds the end marker that D3D9 requires, so callers list their real elements only.
  e.push_back(D3DVERTEXELEMENT9 D3DDECL_END());
  IDirect3DVertexDeclaration9* p = nullptr;
  EXPECT_EQ(m_pDevice->CreateVertexDeclaration(e.data(), &p), D3D_OK);
  if (p) m_resources.push_back(p);
  return p;
}

void RefDevTest::DrawWholeTarget(IDirect3DPixelShader9* pPs, D3DCOLOR clear) {
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}});
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetPixelShader(pPs);
  m_pDevice->SetVertexDeclaration(pDecl);
  // With transformed positions and the half-pixel shift the quad covers each pixel centre once: a
  // width of 64 gives -0.5 to 63.5.
  const float w = static_cast<float>(m_w) - 0.5f, h = static_cast<float>(m_h) - 0.5f;
  const float quad[4][4] = {{-0.5f, -0.5f, 0.5f, 1}, {w, -0.5f, 0.5f, 1}, {-0.5f, h, 0.5f, 1}, {w, h, 0.5f, 1}};
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 16), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
}

IDirect3DTexture9* RefDevTest::Texture(UINT w, UINT h, D3DFORMAT f, const void* pBits, size_t nRowBytes, UINT nRows,
                                       DWORD dwUsage, D3DPOOL ePool) {
  IDirect3DTexture9* p = nullptr;
  EXPECT_EQ(m_pDevice->CreateTexture(w, h, 1, dwUsage, f, ePool, &p, nullptr), D3D_OK);
  if (!p) return nullptr;
  m_resources.push_back(p);
  if (pBits) {
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(p->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Copied by rows because the pitch may be larger than nRowBytes. For a block-compressed
    // format, nRows and nRowBytes have to count rows of blocks.
    for (UINT y = 0; y < nRows; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                  static_cast<const uint8_t*>(pBits) + y * nRowBytes, nRowBytes);
    p->UnlockRect(0);
  }
  return p;
}

// With ORV_REFDEV_DUMP naming a folder, every back buffer a test reads is also written there as
// raw pixels (<suite>.<test>.<n>.raw), so that two builds' frames can be compared byte for byte.
void DumpPixels(const std::vector<uint32_t>& px) {
  const char* pszDir = std::getenv("ORV_REFDEV_DUMP");
  if (!pszDir || !*pszDir) return;
  static std::string s_test;
  static int s_n = 0;
  const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = pInfo ? std::string(pInfo->test_suite_name()) + "." + pInfo->name() : "none";
  // The number starts again at 0 when the test changes, so a test's files get the same names in
  // each run, in the order of its reads.
  if (test != s_test) s_test = test, s_n = 0;
  std::string name = test;
  for (char& c : name)
    if (c == '/') c = '_';
  const std::string path = std::string(pszDir) + "/" + name + "." + std::to_string(s_n++) + ".raw";
  // The folder must already exist, as fopen does not create it. A file that cannot be opened is
  // skipped without failing the test.
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(px.data(), 4, px.size(), f);
    std::fclose(f);
  }
}

std::vector<uint32_t> RefDevTest::BackBuffer() {
  IDirect3DSurface9* pBack = nullptr;
  EXPECT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
  std::vector<uint32_t> px(static_cast<size_t>(m_w) * m_h);
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(pBack->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The surface's pitch may exceed the width, so rows are packed one by one into a vector where
  // pixel (x, y) is at y * m_w + x.
  for (UINT y = 0; y < m_h; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * m_w], static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                m_w * 4);
  pBack->UnlockRect();
  pBack->Release();
  DumpPixels(px);
  return px;
}

void RefDevTest::ExpectGolden(const std::string& name) {
  if (std::getenv("ORV_REFDEV_DUMP")) BackBuffer();  // the frame as it is presented
  // Meant for one call per test: a second Present would be frame 2, while the file read below is
  // still that of frame 1.
  ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const std::string frame = m_dir + "/frame_00001.png";
  uint32_t w = 0, h = 0, gw = 0, gh = 0;
  std::vector<uint8_t> got, want;
  ASSERT_TRUE(ReadPng(frame, &w, &h, &got)) << "no frame written";
  const std::string golden = std::string(ORV_TEST_DIR) + "/golden/" + name + ".png";
  // Without a readable reference the frame becomes the new one and the test fails all the same, so
  // a picture nobody has looked at does not count as a pass.
  if (!ReadPng(golden, &gw, &gh, &want)) {
    std::system(("cp '" + frame + "' '" + golden + "'").c_str());
    FAIL() << "no reference image; wrote " << golden << " from this frame: check it by eye";
  }
  ASSERT_EQ(w, gw);
  ASSERT_EQ(h, gh);
  size_t nOff = 0, nFirst = 0;
  // A difference of one step in a channel is accepted as rounding. The right side of the && runs
  // only for larger differences, so it both counts them and notes the first. With a width of 64,
  // index 1000 belongs to pixel 333, reported as (13, 5).
  for (size_t i = 0; i < got.size(); ++i)
    if (std::abs(static_cast<int>(got[i]) - static_cast<int>(want[i])) > 1 && nOff++ == 0) nFirst = i;
  EXPECT_EQ(nOff, 0u) << name << ": " << nOff << " channels differ by more than one; the first at pixel ("
                      << (nFirst / 3) % w << ", " << (nFirst / 3) / w << ")";
}

}  // namespace refdevtest
