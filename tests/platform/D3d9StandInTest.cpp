// The Direct3D 9 stand-in: display mode, device creation and its failure, presents and
// device loss as the window-thread operations see them.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"

namespace {

TEST(D3d9StandIn, DisplayModeDeviceAndPresents) {
  // The simulator's state is shared by the whole process, so what an earlier test set or logged
  // must go first.
  d3d9sim::Reset();
  EXPECT_EQ(Direct3DCreate9(31), nullptr);  // only SDK version 32
  IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(pD3D, nullptr);
  d3d9sim::SetDisplayMode(1600, 900, 75);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(pD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1600u);
  EXPECT_EQ(mode.RefreshRate, 75u);
  // Adapter 0 is the only one, so index 1 is already out of range.
  EXPECT_EQ(pD3D->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);

  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 360;
  pp.Windowed = TRUE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;  // not paced after Reset
  IDirect3DDevice9* pDevice = nullptr;
  // Makes device creation fail with this code; the test sets D3D_OK again before the attempt that
  // is to succeed.
  d3d9sim::SetCreateDeviceResult(D3DERR_NOTAVAILABLE);
  EXPECT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(pDevice, nullptr);
  d3d9sim::SetCreateDeviceResult(D3D_OK);
  ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice), D3D_OK);

  EXPECT_EQ(pDevice->BeginScene(), D3D_OK);
  // Scenes do not nest: a second BeginScene before EndScene is refused, and the open scene can
  // still be ended normally.
  EXPECT_EQ(pDevice->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(pDevice->Clear(0, nullptr, 7, 0xFF000000u, 0.0f, 0), D3D_OK);
  EXPECT_EQ(pDevice->EndScene(), D3D_OK);
  EXPECT_EQ(pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(d3d9sim::PresentCount(), 1u);
  // The start of the line is enough to count it; colour, depth and stencil follow the flags in the
  // logged text.
  EXPECT_EQ(d3d9sim::CountCalls("Clear flags=7"), 1u);

  // A lost device: presents fail and are not counted until a reset succeeds.
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
  EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present answers DEVICELOST even though the cooperative level reads DEVICENOTRESET; the count
  // below stays at the one earlier present.
  EXPECT_EQ(pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(d3d9sim::PresentCount(), 1u);
  // A successful Reset also ends the state set through SetCooperativeLevel, so the next level test
  // gives D3D_OK.
  EXPECT_EQ(pDevice->Reset(&pp), D3D_OK);
  EXPECT_EQ(pDevice->TestCooperativeLevel(), D3D_OK);

  // Streams are numbered 0 to 15, so 16 is the first invalid one.
  EXPECT_EQ(pDevice->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
  // Both calls return the new count: 1 + 1 = 2, then 1, then 0. The device goes before the
  // Direct3D object, whose own last reference then brings the live objects to zero.
  EXPECT_EQ(pDevice->AddRef(), 2u);
  EXPECT_EQ(pDevice->Release(), 1u);
  EXPECT_EQ(pDevice->Release(), 0u);
  EXPECT_EQ(pD3D->Release(), 0u);
  EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
}

}  // namespace

namespace {

// Gives a test a freshly reset simulator and a windowed 320x200 device with an automatic depth
// buffer. Construction does not check CreateDevice, so the tests rely on it succeeding. The
// destructor releases the device before the Direct3D object that made it.
struct Device {
  Device() {
    d3d9sim::Reset();
    pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 200;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Copied before CreateDevice, which takes a writable pointer, so params keeps the values as
    // they were asked for.
    params = pp;
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &p);
  }
  ~Device() {
    p->Release();
    pD3D->Release();
  }
  IDirect3D9* pD3D = nullptr;
  IDirect3DDevice9* p = nullptr;
  // Kept for later Reset calls; a test may change a field first, as ScriptedLossAndResetRules does
  // with the width.
  D3DPRESENT_PARAMETERS params{};
};

TEST(D3d9StandIn, ResourcesLockRealMemoryAndCountPerPool) {
  Device d;
  IDirect3DTexture9* pTex = nullptr;
  ASSERT_EQ(d.p->CreateTexture(64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTex, nullptr), D3D_OK);
  // Zero levels asks for the full chain, counted down from the longer side: 64, 32, 16, 8, 4, 2, 1
  // makes seven.
  EXPECT_EQ(pTex->GetLevelCount(), 7u);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(pTex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // 64 texels of 4 bytes each give 256 bytes a row, and 32 rows make up the level written below.
  EXPECT_EQ(lr.Pitch, 256);
  std::memset(lr.pBits, 0xAB, 256 * 32);  // the whole level is writable
  EXPECT_EQ(pTex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(pTex->UnlockRect(0), D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(pTex->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 32u);
  IDirect3DSurface9* pLevel = nullptr;
  ASSERT_EQ(pTex->GetSurfaceLevel(0, &pLevel), D3D_OK);
  // The texture's own reference and the one taken through the level surface make two; pLevel must
  // be released for the texture to go away later.
  EXPECT_EQ(d3d9sim::RefCount(pTex), 2u);  // a level holds its texture
  pLevel->Release();

  IDirect3DVertexBuffer9* pVb = nullptr;
  ASSERT_EQ(d.p->CreateVertexBuffer(1024, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &pVb, nullptr), D3D_OK);
  void* pData = nullptr;
  // Offset 512 plus 512 bytes ends exactly at the buffer's 1024, which is still allowed.
  ASSERT_EQ(pVb->Lock(512, 512, &pData, D3DLOCK_DISCARD), D3D_OK);
  std::memset(pData, 1, 512);
  EXPECT_EQ(pVb->Unlock(), D3D_OK);
  // 1000 + 100 = 1100 runs past the 1024 bytes, so the lock is refused.
  EXPECT_EQ(pVb->Lock(1000, 100, &pData, 0), D3DERR_INVALIDCALL);
  IDirect3DIndexBuffer9* pIb = nullptr;
  ASSERT_EQ(d.p->CreateIndexBuffer(60, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIb, nullptr), D3D_OK);
  // The vertex buffer is the one default-pool resource; the device's own back buffer and depth
  // surface are not counted. The texture and the index buffer are the two managed ones.
  EXPECT_EQ(d3d9sim::LiveResources(d.p, D3DPOOL_DEFAULT), 1u);
  EXPECT_EQ(d3d9sim::LiveResources(d.p, D3DPOOL_MANAGED), 2u);

  // Streams, textures and draws.
  EXPECT_EQ(d.p->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
  d.p->SetStreamSource(0, pVb, 0, 16);
  d.p->SetTexture(3, pTex);
  d.p->SetSamplerState(3, D3DSAMP_MINFILTER, 2);
  EXPECT_EQ(d3d9sim::SamplerState(d.p, 3, D3DSAMP_MINFILTER), 2u);
  EXPECT_EQ(d3d9sim::BoundStream(d.p, 0), pVb);
  EXPECT_EQ(d3d9sim::BoundTexture(d.p, 3), pTex);
  d.p->BeginScene();
  d.p->SetIndices(pIb);
  // Two triangles read six of the 30 16-bit indices that fit in the 60-byte buffer.
  EXPECT_EQ(d.p->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  d.p->EndScene();
  // The log writes the arguments as plain numbers in call order, with the triangle list as 4.
  EXPECT_EQ(d3d9sim::CountCalls("DrawIndexedPrimitive 4 0 0 4 0 2"), 1u);

  // Injected failures.
  d3d9sim::InjectFailure("CreateTexture", E_OUTOFMEMORY, 1);
  IDirect3DTexture9* pFail = nullptr;
  // The injected failure is used up by this one call: the same call succeeds right after, and the
  // failed one leaves pFail null.
  EXPECT_EQ(d.p->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pFail, nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(pFail, nullptr);
  EXPECT_EQ(d.p->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pFail, nullptr), D3D_OK);
  pFail->Release();

  // Unbound before the releases so that no binding on the device can keep a resource alive; the
  // managed count must reach zero while the device still exists.
  d.p->SetStreamSource(0, nullptr, 0, 0);
  d.p->SetTexture(3, nullptr);
  d.p->SetIndices(nullptr);
  pIb->Release();
  pVb->Release();
  pTex->Release();
  EXPECT_EQ(d3d9sim::LiveResources(d.p, D3DPOOL_MANAGED), 0u);
}

TEST(D3d9StandIn, ScriptedLossAndResetRules) {
  Device d;
  EXPECT_EQ(d.p->TestCooperativeLevel(), D3D_OK);
  // The 2 is the number of cooperative level tests that still answer lost. The two tests below use
  // it up, the third gives DEVICENOTRESET, and the Present and Reset in between do not count.
  d3d9sim::LoseDevice(2);
  EXPECT_EQ(d.p->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // The raw codes pin the values behind the names: 0x88760868 is D3DERR_DEVICELOST and 0x88760869
  // is D3DERR_DEVICENOTRESET.
  EXPECT_EQ(d.p->TestCooperativeLevel(), static_cast<HRESULT>(0x88760868u));
  EXPECT_EQ(d.p->Reset(&d.params), D3DERR_DEVICELOST);  // not yet resettable
  EXPECT_EQ(d.p->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(d.p->TestCooperativeLevel(), static_cast<HRESULT>(0x88760869u));

  // A default-pool resource or an extra back-buffer reference keeps Reset from succeeding; the
  // device stays not reset.
  IDirect3DSurface9* pTarget = nullptr;
  // Render targets live in the default pool, and one can be created while the device waits for its
  // reset. It has to be released before Reset can succeed.
  ASSERT_EQ(d.p->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &pTarget, nullptr), D3D_OK);
  EXPECT_EQ(d.p->Reset(&d.params), D3DERR_INVALIDCALL);
  EXPECT_EQ(d.p->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  pTarget->Release();
  IDirect3DSurface9* pBack = nullptr;
  ASSERT_EQ(d.p->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
  EXPECT_EQ(d.p->Reset(&d.params), D3DERR_INVALIDCALL);
  pBack->Release();
  d3d9sim::InjectFailure("Reset", E_FAIL, 1);
  EXPECT_EQ(d.p->Reset(&d.params), E_FAIL);
  // An injected failure leaves the device in the same state as a refused Reset, so the caller can
  // simply try again.
  EXPECT_EQ(d.p->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  d.params.BackBufferWidth = 640;
  EXPECT_EQ(d.p->Reset(&d.params), D3D_OK);
  EXPECT_EQ(d.p->TestCooperativeLevel(), D3D_OK);
  D3DVIEWPORT9 vp{};
  d.p->GetViewport(&vp);
  // The viewport follows the new back buffer: 320 wide before, 640 after the changed params.
  EXPECT_EQ(vp.Width, 640u);
  // Reset binds the back buffer and the automatic depth surface again, so drawing can go on
  // without setting targets.
  EXPECT_NE(d3d9sim::BoundRenderTarget(d.p, 0), nullptr);
  EXPECT_NE(d3d9sim::BoundDepthStencil(d.p), nullptr);
  EXPECT_EQ(d.p->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Without the rasterizer nothing draws into the surfaces: a stretch between two targets is
// logged and answered, and copies no bytes (it ran every frame in the mission).
TEST(D3d9StandIn, StretchRectWithoutTheRasterizerCopiesNothing) {
  Device d;
  IDirect3DSurface9* pA = nullptr;
  IDirect3DSurface9* pB = nullptr;
  ASSERT_EQ(d.p->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &pA, nullptr), D3D_OK);
  ASSERT_EQ(d.p->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &pB, nullptr), D3D_OK);
  EXPECT_EQ(d.p->StretchRect(pA, nullptr, pB, nullptr, 2), D3D_OK);
  EXPECT_EQ(d.p->StretchRect(nullptr, nullptr, pB, nullptr, 2), D3DERR_INVALIDCALL);
  d3d9sim::InjectFailure("StretchRect", E_FAIL, 1);
  EXPECT_EQ(d.p->StretchRect(pA, nullptr, pB, nullptr, 2), E_FAIL);
  int nLines = 0;
  // Compares whole lines, not prefixes. Of the three calls above only the successful one leaves
  // this line; the null source and the injected failure do not.
  for (const std::string& line : d3d9sim::Calls()) nLines += line == "StretchRect";
  EXPECT_EQ(nLines, 1);
  pA->Release();
  pB->Release();
}

TEST(D3d9StandIn, FormatsAndModes) {
  Device d;
  EXPECT_EQ(d.pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                      D3DFMT_A16B16G16R16F),
            D3D_OK);
  EXPECT_EQ(d.pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                      MAKEFOURCC('I', 'N', 'T', 'Z')),
            D3DERR_NOTAVAILABLE);
  // Registered with usage 0, yet the depth-stencil query below is answered with D3D_OK too.
  d3d9sim::SetFormatSupported(MAKEFOURCC('I', 'N', 'T', 'Z'), 0, true);
  EXPECT_EQ(d.pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                      MAKEFOURCC('I', 'N', 'T', 'Z')),
            D3D_OK);
  // Replaces the mode list, so the count is 2, index 1 is the 75 Hz mode and index 2 is the first
  // past the end.
  d3d9sim::SetAdapterModes({{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8}});
  EXPECT_EQ(d.pD3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
  D3DDISPLAYMODE m{};
  ASSERT_EQ(d.pD3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &m), D3D_OK);
  EXPECT_EQ(m.RefreshRate, 75u);
  EXPECT_EQ(d.pD3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &m), D3DERR_INVALIDCALL);
}

// Four threads share one device and one log. 4 x 200 turns must give exactly 800 logged creations,
// so a lost or torn entry shows as a wrong count.
TEST(D3d9StandIn, CallsFromSeveralThreads) {
  Device d;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        d.p->SetRenderState(D3DRS_ZENABLE, static_cast<DWORD>(i & 1));
        IDirect3DVertexBuffer9* pVb = nullptr;
        // Each turn releases the buffer it made, so creation and release race between the threads
        // and the managed count must still end at zero.
        if (d.p->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &pVb, nullptr) == D3D_OK) pVb->Release();
        d.p->TestCooperativeLevel();
      }
    });
  // Joined before the counts are read and before d is destroyed, since the threads use d by
  // reference.
  for (auto& th : threads) th.join();
  EXPECT_EQ(d3d9sim::CountCalls("CreateVertexBuffer"), 800u);
  EXPECT_EQ(d3d9sim::LiveResources(d.p, D3DPOOL_MANAGED), 0u);
}

}  // namespace

// Markers and events are recorded while the call log is kept (test programs keep it), and the
// status says so.
TEST(D3d9StandIn, PerformanceMarkersAreRecordedWhileTheStatusSaysSo) {
  // Only the log is emptied, so the count below cannot include a marker from an earlier test; no
  // device is needed.
  d3d9sim::ClearCalls();
  ASSERT_NE(D3DPERF_GetStatus(), 0u);
  // The text is passed as UTF-16 and logged as narrow characters after the colour in eight hex
  // digits.
  D3DPERF_SetMarker(0xFF8080FFu, u"RenderTexture = 7");
  EXPECT_EQ(d3d9sim::CountCalls("D3DPERF_SetMarker 0xFF8080FF RenderTexture = 7"), 1u);
}
