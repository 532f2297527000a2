// One 1280 x 720 movie frame uploaded into the movie frame's Y, U and V textures (locks, the kit's
// copy of the due picture, unlocks, the buffer flip), against memcpy of the same 1,382,400 bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine/draw/EngineMemory.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/RenderContext.h"
#include "movie/MovieFrame.h"
#include "moviekit/moviekit.h"
#include "moviekit/packwriter.h"
#include "moviekit/sim.h"

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;
// Y is one byte a pixel (921,600) and U and V are a quarter of that each (230,400), hence the
// factor 3 / 2.
constexpr size_t kBytes = size_t(kWidth) * kHeight * 3 / 2;

// Sets up the engine memory, the texture system and a device, in that order, then hands the device
// to DeviceState. Nothing here is torn down again.
struct Engine {
  Engine() {
    QX::EngineMemory::Get().Initialize(0x1000000);
    QxTextureInitialize(0, 256);
    IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.Windowed = TRUE;
    IDirect3DDevice9* pDevice = nullptr;
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &pDevice);
    QX::System::DeviceState::Get().Init();
    QX::System::DeviceState::Get().SetDevice(pDevice);
  }
};

void BM_MovieFrameUpload(benchmark::State& state) {
  // Static because the library may call this function several times while it looks for an
  // iteration count; the set-up must run just once.
  static Engine s_engine;
  moviekitsim::Reset();
  moviekitsim::SetClock(0);
  moviekitsim::AddFile("bench/movie.pac", moviekit::BuildPack({{0, kWidth, kHeight, 1u << 20, 1, 30}}));
  moviekit::Binder* pBinder = moviekit::CreateBinder();
  moviekit::BindPack(pBinder, "bench/movie.pac");
  moviekit::ExecuteFileSystem();
  moviekit::Player* p = moviekit::CreatePlayer();
  moviekit::SetContent(p, pBinder, 0);
  moviekit::Prepare(p);
  for (int i = 0; i < 3; ++i) moviekit::ExecuteMain(p);
  moviekit::Start(p);
  COrv7MovieFrameImpl frame;
  // An error raised before the loop keeps the loop from running, so control falls through to the
  // clean-up below.
  if (!frame.CreateTextures(kWidth, kHeight, 0)) state.SkipWithError("textures");
  int64_t nFrame = 0;
  for (auto _ : state) {
    ++nFrame;
    // Computed from the frame number, so rounding never adds up. 1000000 / 30 is cut to 33333, and
    // the + 1 moves the clock to 33334, just past the frame's boundary; frame 3 gives 100001.
    moviekitsim::SetClock(nFrame * 1000000 / 30 + 1);
    if (!frame.Upload(p, false)) state.SkipWithError("no frame");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  // Released in the reverse order of creation: the player was given the binder, so it goes first.
  frame.ReleaseTextures();
  moviekit::DestroyPlayer(p);
  moviekit::DestroyBinder(pBinder);
  moviekitsim::RemoveFiles();
}
BENCHMARK(BM_MovieFrameUpload);

void BM_MemcpySameBytes(benchmark::State& state) {
  std::vector<uint8_t> src(kBytes, 7), dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace

BENCHMARK_MAIN();
