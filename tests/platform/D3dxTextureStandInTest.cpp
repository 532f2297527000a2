// The D3DX texture loaders of the Direct3D stand-in: "DDS " images read within the size
// passed, texels kept, bad images refused with nothing created, injected failures.
#include <gtest/gtest.h>

#include <cstring>

#include "d3d9/d3dx9tex.h"
#include "d3d9/sim.h"
#include "engine/system/QtxrBuilder.h"

namespace {

// Each test runs on a fresh simulator with its own 64x64 device. TearDown expects no live object
// once the device and the Direct3D object are released, so a test that leaks a texture fails there
// even if its own checks pass.
class D3dxTextureTest : public ::testing::Test {
protected:
  void SetUp() override {
    d3d9sim::Reset();
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.Windowed = TRUE;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &m_pDevice), D3D_OK);
  }
  void TearDown() override {
    m_pDevice->Release();
    m_pD3D->Release();
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  // Takes the size apart from the image, so a test can claim fewer bytes than the vector holds.
  // D3DX_DEFAULT_NONPOW2 keeps the file's width and height without rounding them to powers of two.
  HRESULT Load(const std::vector<uint8_t>& image, UINT uSize, IDirect3DTexture9** pp, UINT uLevels = 1) {
    return D3DXCreateTextureFromFileInMemoryEx(m_pDevice, image.data(), uSize, D3DX_DEFAULT_NONPOW2,
                                               D3DX_DEFAULT_NONPOW2, uLevels, 0, 0, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, pp);
  }
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
};

TEST_F(D3dxTextureTest, ImageSizeFormatAndTexelsComeFromTheFile) {
  const std::vector<uint8_t> image = qtxrtest::MakeDds(8, 4, 'A', 2, false, 0x33);
  IDirect3DTexture9* t = nullptr;
  D3DXIMAGE_INFO info{};
  // Width and height 0 and D3DX_FROM_FILE leave the sizes and the level count to the image. A full
  // chain for 8x4 would have four levels (8, 4, 2, 1), so the 2 found below comes from the file.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_pDevice, image.data(), static_cast<UINT>(image.size()), 0, 0,
                                                D3DX_FROM_FILE, 0, 0, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                &info, nullptr, &t),
            D3D_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 4u);
  EXPECT_EQ(info.MipLevels, 2u);
  EXPECT_EQ(t->GetLevelCount(), 2u);
  D3DSURFACE_DESC d{};
  t->GetLevelDesc(1, &d);
  EXPECT_EQ(d.Width, 4u);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  D3DLOCKED_RECT r{};
  ASSERT_EQ(t->LockRect(1, &r, nullptr, 0), D3D_OK);
  // Level 1 is 4x2 texels of 4 bytes, 32 bytes in all; index 31 is the last of them, so it holds
  // the fill value only if the level was copied to its end.
  EXPECT_EQ(static_cast<uint8_t*>(r.pBits)[4 * 4 * 2 - 1], 0x33);
  t->UnlockRect(1);
  t->Release();
}

TEST_F(D3dxTextureTest, BadImagesGiveInvalidDataAndCreateNothing) {
  const std::vector<uint8_t> good = qtxrtest::MakeDds(4, 4);
  // Each copy gets a single broken field, so a refusal can only come from that field.
  std::vector<uint8_t> badMagic = good, badSize = good, badFormat = good, zero = good;
  badMagic[0] = 'X';
  // The DDS header gives its own size as 124 at byte 4; changing the low byte makes it 100.
  badSize[4] = 100;  // the header's own size
  qtxrtest::Put32(badFormat, 80, 0);  // no pixel format kind
  qtxrtest::Put32(zero, 16, 0);  // width 0
  // A DDS file starts with 4 magic bytes and a 124-byte header, 128 in all, so 127 ends inside the
  // header. One byte less than the full image leaves the header whole but the last texel
  // incomplete.
  const struct {
    const std::vector<uint8_t>* pImage;
    UINT uSize;
  } kCases[] = {{&good, 127},
                {&good, static_cast<UINT>(good.size() - 1)},  // texels cut short
                {&badMagic, static_cast<UINT>(good.size())},
                {&badSize, static_cast<UINT>(good.size())},
                {&badFormat, static_cast<UINT>(good.size())},
                {&zero, static_cast<UINT>(good.size())}};
  // The fixture's device and Direct3D object are already alive, so the loop is measured against
  // this number and not against zero.
  const size_t nLive = d3d9sim::LiveObjects();
  for (const auto& c : kCases) {
    // Starts as a non-null value that is never followed, so the null found afterwards must have
    // been written by the failing loader.
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(Load(*c.pImage, c.uSize, &t), D3DXERR_INVALIDDATA);
    EXPECT_EQ(t, nullptr);
  }
  EXPECT_EQ(d3d9sim::LiveObjects(), nLive);
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_pDevice, nullptr, 0, 0, 0, 1, 0, 0, D3DPOOL_MANAGED, 0, 0, 0,
                                                nullptr, nullptr, &t),
            D3DXERR_INVALIDDATA);
}

TEST_F(D3dxTextureTest, FailuresCanBeInjectedByName) {
  const std::vector<uint8_t> image = qtxrtest::MakeDds(4, 4);
  IDirect3DTexture9* t = nullptr;
  // Without a count the failure applies to one call: the second Load already gets past it and
  // meets the next injected one.
  d3d9sim::InjectFailure("D3DXCreateTextureFromFileInMemoryEx", E_OUTOFMEMORY);
  EXPECT_EQ(Load(image, static_cast<UINT>(image.size()), &t), E_OUTOFMEMORY);
  EXPECT_EQ(t, nullptr);
  // The loader creates its texture through the device, so a failure of CreateTexture reaches the
  // caller with its code unchanged.
  d3d9sim::InjectFailure("CreateTexture", E_FAIL);  // the device's own creation
  EXPECT_EQ(Load(image, static_cast<UINT>(image.size()), &t), E_FAIL);
  ASSERT_EQ(Load(image, static_cast<UINT>(image.size()), &t), D3D_OK);
  t->Release();
  d3d9sim::InjectFailure("D3DXCreateTexture", E_FAIL);
  EXPECT_EQ(D3DXCreateTexture(m_pDevice, 4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_SYSTEMMEM, &t), E_FAIL);
  ASSERT_EQ(D3DXCreateTexture(m_pDevice, 4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_SYSTEMMEM, &t), D3D_OK);
  // One and not two: the failed attempt above created nothing.
  EXPECT_EQ(d3d9sim::LiveResources(m_pDevice, D3DPOOL_SYSTEMMEM), 1u);
  t->Release();
}

TEST_F(D3dxTextureTest, CubeImagesNeedAllSixFaces) {
  const std::vector<uint8_t> cube = qtxrtest::MakeDds(4, 4, 'A', 1, true, 0x44);
  IDirect3DCubeTexture9* c = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(m_pDevice, cube.data(), static_cast<UINT>(cube.size()), 0, 1, 0,
                                                    0, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                    nullptr, &c),
            D3D_OK);
  D3DLOCKED_RECT r{};
  // Negative Z is the last of the six faces in a DDS file, so its texels are right only if the
  // five faces before it were stepped over correctly.
  ASSERT_EQ(c->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &r, nullptr, 0), D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(r.pBits)[0], 0x44);
  c->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
  c->Release();
  std::vector<uint8_t> five = cube;
  // The second capabilities word is at byte 112: 0x200 marks a cube map and 0x400 to 0x8000 name
  // its faces. 0x7C00 sets five of them and leaves out negative Z. The texels are all still there,
  // so the flags alone cause the refusal.
  qtxrtest::Put32(five, 112, 0x200 | 0x7C00);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(m_pDevice, five.data(), static_cast<UINT>(five.size()), 0, 1, 0,
                                                    0, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &c),
            D3DXERR_INVALIDDATA);
  // A flat image lacks the cube mark altogether and is refused in the same way.
  const std::vector<uint8_t> flat = qtxrtest::MakeDds(4, 4);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(m_pDevice, flat.data(), static_cast<UINT>(flat.size()), 0, 1, 0,
                                                    0, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &c),
            D3DXERR_INVALIDDATA);
}

}  // namespace
