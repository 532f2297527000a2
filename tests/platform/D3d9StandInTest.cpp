// The Direct3D 9 stand-in: display mode, device creation and its failure, presents and
// device loss as the window-thread operations see them.
#include <gtest/gtest.h>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"

namespace {

TEST(D3d9StandIn, DisplayModeDeviceAndPresents) {
  d3d9sim::Reset();
  EXPECT_EQ(Direct3DCreate9(31), nullptr);  // only SDK version 32
  IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(pD3D, nullptr);
  d3d9sim::SetDisplayMode(1600, 900, 75);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(pD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1600u);
  EXPECT_EQ(mode.RefreshRate, 75u);
  EXPECT_EQ(pD3D->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);

  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 360;
  pp.Windowed = TRUE;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;  // not paced after Reset
  IDirect3DDevice9* pDevice = nullptr;
  d3d9sim::SetCreateDeviceResult(D3DERR_NOTAVAILABLE);
  EXPECT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(pDevice, nullptr);
  d3d9sim::SetCreateDeviceResult(D3D_OK);
  ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice), D3D_OK);

  EXPECT_EQ(pDevice->BeginScene(), D3D_OK);
  EXPECT_EQ(pDevice->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(pDevice->Clear(0, nullptr, 7, 0xFF000000u, 0.0f, 0), D3D_OK);
  EXPECT_EQ(pDevice->EndScene(), D3D_OK);
  EXPECT_EQ(pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(d3d9sim::PresentCount(), 1u);
  EXPECT_EQ(d3d9sim::CountCalls("Clear flags=7"), 1u);

  // A lost device: presents fail and are not counted until a reset succeeds.
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
  EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(d3d9sim::PresentCount(), 1u);
  EXPECT_EQ(pDevice->Reset(&pp), D3D_OK);
  EXPECT_EQ(pDevice->TestCooperativeLevel(), D3D_OK);

  EXPECT_EQ(pDevice->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(pDevice->AddRef(), 2u);
  EXPECT_EQ(pDevice->Release(), 1u);
  EXPECT_EQ(pDevice->Release(), 0u);
  EXPECT_EQ(pD3D->Release(), 0u);
  EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
}

}  // namespace
