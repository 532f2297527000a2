// A 1280 x 720 frame of 3,200 textured, depth-tested triangles (a vertex and a pixel program:
// bilinear texture times vertex colour) through the reference rasterizer on one and four
// threads, and the same frame through llvmpipe (OSMesa's fixed pipeline: modulated bilinear
// texture, depth test) in a child process of this program, since llvmpipe takes its thread count
// once a process. And the game's own first-flight frame: orv7 flown headless at 1280 x 720 with
// the reference device, the CPU time of the frames written after one second of mission time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/refdev.h"
#include "d3d9/sim.h"
#include "qsxr/QsxrAsm.h"
#include "qsxr/QsxrWriter.h"

#ifdef ORV_BENCH_OSMESA
#include <GL/osmesa.h>
#endif

extern char** environ;

namespace {

constexpr int kW = 1280, kH = 720, kTris = 3200, kTex = 256;

struct TV {
  float x, y, z;
  float u, v;
  uint32_t c;  // 0xAARRGGBB
};

std::vector<TV> Scene() {
  std::vector<TV> v;
  uint32_t seed = 11;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int i = 0; i < kTris; ++i) {
    const float cx = static_cast<float>(next() % kW), cy = static_cast<float>(next() % kH);
    const float z = static_cast<float>(next() % 1000) / 1000.0f * 0.9f + 0.05f;
    for (int k = 0; k < 3; ++k)
      v.push_back({cx + static_cast<float>(next() % 100) - 50.0f, cy + static_cast<float>(next() % 100) - 50.0f, z,
                   static_cast<float>(next() % 512) / 256.0f, static_cast<float>(next() % 512) / 256.0f,
                   next() | 0xFF000000u});
  }
  return v;
}

std::vector<uint32_t> TexelsArgb() {
  std::vector<uint32_t> t(kTex * kTex);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x)
      t[y * kTex + x] = 0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) |
                        ((((x >> 4) ^ (y >> 4)) & 1) ? 0xFFu : 0x40u);
  return t;
}

std::vector<uint32_t> Program(bool bPixel, const std::vector<std::string>& lines) {
  std::vector<uint32_t> body;
  std::string error;
  if (!qsxr::Assemble(bPixel, lines, &body, &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
  const std::vector<uint8_t> code = qsxr::BuildCode(bPixel, {}, &body);
  std::vector<uint32_t> words(code.size() / 4);
  std::memcpy(words.data(), code.data(), words.size() * 4);
  return words;
}

std::string g_self;
bool RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, std::string* pOut);

// llvmpipe's mean milliseconds a frame of the same scene on nThreads (a child process); 0 when
// the peer is missing or failed.
double LlvmpipeMs(int nThreads) {
#ifdef ORV_BENCH_OSMESA
  std::string out;
  if (!RunChild({g_self, "--llvmpipe-child", "20"}, {"LP_NUM_THREADS=" + std::to_string(nThreads == 1 ? 0 : nThreads)},
                &out))
    return 0.0;
  return std::atof(out.c_str());
#else
  (void)nThreads;
  return 0.0;
#endif
}

void TexturedReference(benchmark::State& state) {
  d3d9sim::Reset();
  d3d9sim::SetReference(true);
  const unsigned nBefore = refdev::Threads();
  refdev::SetThreads(static_cast<unsigned>(state.range(0)));
  IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = kW;
  pp.BackBufferHeight = kH;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* pDevice = nullptr;
  pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice);
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}, {0, 20, 4, 0, 10, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* pDecl = nullptr;
  pDevice->CreateVertexDeclaration(elements, &pDecl);
  const std::vector<uint32_t> vs = Program(false, {"dcl_position v0", "dcl_texcoord0 v1", "dcl_color v2",
                                                   "dcl_position o0", "dcl_texcoord0 o1", "dcl_color o2",
                                                   "m4x4 o0, v0, c0", "mov o1, v1", "mov o2, v2"});
  const std::vector<uint32_t> ps =
      Program(true, {"dcl_texcoord0 v0.xy", "dcl_color v1", "dcl_2d s0", "texld r0, v0, s0", "mul oC0, r0, v1"});
  IDirect3DVertexShader9* pVs = nullptr;
  IDirect3DPixelShader9* pPs = nullptr;
  pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), &pVs);
  pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), &pPs);
  IDirect3DTexture9* pTex = nullptr;
  pDevice->CreateTexture(kTex, kTex, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTex, nullptr);
  const std::vector<uint32_t> texels = TexelsArgb();
  D3DLOCKED_RECT lr{};
  pTex->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < kTex; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch, &texels[y * kTex], kTex * 4);
  pTex->UnlockRect(0);
  // Rows of the transform: pixels x right and y down (pixel centres on integers), depth as given.
  const float mt[16] = {2.0f / kW, 0, 0, -1, 0, -2.0f / kH, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::vector<TV> v = Scene();
  std::vector<double> frameMs;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    pDevice->BeginScene();
    pDevice->SetVertexDeclaration(pDecl);
    pDevice->SetVertexShader(pVs);
    pDevice->SetPixelShader(pPs);
    pDevice->SetVertexShaderConstantF(0, mt, 4);
    pDevice->SetTexture(0, pTex);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 2);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 2);
    pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    pDevice->SetRenderState(D3DRS_ZFUNC, 4);
    pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kTris, v.data(), sizeof(TV));
    pDevice->EndScene();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // The ratio to llvmpipe on the same frame and thread count, in the same run: the median frame
  // of these iterations over the median of three of the peer's runs.
  std::vector<double> peer;
  for (int i = 0; i < 3; ++i)
    if (const double ms = LlvmpipeMs(static_cast<int>(state.range(0))); ms > 0.0) peer.push_back(ms);
  if (!frameMs.empty() && !peer.empty()) {
    std::sort(frameMs.begin(), frameMs.end());
    std::sort(peer.begin(), peer.end());
    state.counters["llvmpipe_ms"] = peer[peer.size() / 2];
    state.counters["x_llvmpipe"] = frameMs[frameMs.size() / 2] / peer[peer.size() / 2];
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(kTris), benchmark::Counter::kIsIterationInvariantRate);
  // ORV_BENCH_REFDEV_FRAME=<path>: the last frame's pixels written there (raw 0xAARRGGBB rows)
  // so that two builds' frames can be compared byte for byte.
  if (const char* pszFrame = std::getenv("ORV_BENCH_REFDEV_FRAME"); pszFrame && *pszFrame) {
    IDirect3DSurface9* pBack = nullptr;
    D3DLOCKED_RECT back{};
    if (pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack) == D3D_OK &&
        pBack->LockRect(&back, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      const std::string path = std::string(pszFrame) + "." + std::to_string(state.range(0));
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        for (int y = 0; y < kH; ++y) std::fwrite(static_cast<uint8_t*>(back.pBits) + static_cast<size_t>(y) * back.Pitch, 4, kW, f);
        std::fclose(f);
      }
      pBack->UnlockRect();
    }
    if (pBack) pBack->Release();
  }
  pTex->Release();
  pVs->Release();
  pPs->Release();
  pDecl->Release();
  pDevice->Release();
  pD3D->Release();
  refdev::SetThreads(nBefore);
  d3d9sim::Reset();
}
BENCHMARK(TexturedReference)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs argv with the environment plus extra entries; its standard output.
bool RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, std::string* pOut) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof(buf))) > 0) pOut->append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#ifdef ORV_BENCH_OSMESA
// In the child: draws the frame nFrames times after two to warm up; prints the mean wall
// milliseconds a frame.
int LlvmpipeChild(int nFrames) {
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (!ctx) return 2;
  std::vector<uint32_t> buffer(static_cast<size_t>(kW) * kH);
  if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kW, kH)) return 3;
  // GL wants RGBA bytes; the same texels as the device's.
  std::vector<uint32_t> rgba = TexelsArgb();
  for (uint32_t& t : rgba) t = (t & 0xFF00FF00u) | ((t >> 16) & 0xFFu) | ((t & 0xFFu) << 16);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTex, kTex, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glViewport(0, 0, kW, kH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.5, kW - 0.5, kH - 0.5, -0.5, 0.0, -1.0);  // depth z in 0..1 as given
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const std::vector<TV> v = Scene();
  std::vector<uint8_t> colours(v.size() * 4);
  for (size_t i = 0; i < v.size(); ++i) {
    colours[i * 4 + 0] = static_cast<uint8_t>(v[i].c >> 16);
    colours[i * 4 + 1] = static_cast<uint8_t>(v[i].c >> 8);
    colours[i * 4 + 2] = static_cast<uint8_t>(v[i].c);
    colours[i * 4 + 3] = static_cast<uint8_t>(v[i].c >> 24);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(TV), &v[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(TV), &v[0].u);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
  auto frame = [&] {
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    glFinish();
  };
  frame();
  frame();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < nFrames; ++i) frame();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.4f\n", ms / nFrames);
  OSMesaDestroyContext(ctx);
  return 0;
}

// llvmpipe's threads: LP_NUM_THREADS=0 draws on the calling thread alone.
void TexturedLlvmpipe(benchmark::State& state) {
  const int nThreads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string out;
    if (!RunChild({g_self, "--llvmpipe-child", "20"},
                  {"LP_NUM_THREADS=" + std::to_string(nThreads == 1 ? 0 : nThreads)}, &out)) {
      state.SkipWithError("the llvmpipe child failed");
      return;
    }
    state.SetIterationTime(std::atof(out.c_str()) / 1000.0);
  }
}
BENCHMARK(TexturedLlvmpipe)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
#endif

// The game's first-flight frame: the median CPU time of the frames the flight script reports.
void FirstFlightFrame(benchmark::State& state) {
#if defined(ORV_BENCH_ORV7) && defined(ORV_BENCH_DATA) && defined(ORV_BENCH_SCRIPT)
  for (auto _ : state) {
    std::string out;
    // ORV_BENCH_ORV7 names another build of the game to fly (a before-and-after run).
    const char* pszGame = std::getenv("ORV_BENCH_ORV7");
    if (!RunChild({"/bin/bash", ORV_BENCH_SCRIPT, pszGame && *pszGame ? pszGame : ORV_BENCH_ORV7, ORV_BENCH_DATA,
                   "1280x720"},
                  {}, &out)) {
      state.SkipWithError("the flight did not run");
      return;
    }
    std::vector<double> ms;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at);
      ms.push_back(std::atof(out.substr(at, end - at).c_str()));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    ms.erase(std::remove(ms.begin(), ms.end(), 0.0), ms.end());
    if (ms.empty()) {
      state.SkipWithError("no frame of the flight reported");
      return;
    }
    std::sort(ms.begin(), ms.end());
    state.SetIterationTime(ms[ms.size() / 2] / 1000.0);
    state.counters["frames"] = static_cast<double>(ms.size());
  }
#else
  state.SkipWithError("built without the game");
#endif
}
BENCHMARK(FirstFlightFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  g_self = "/proc/self/exe";
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) g_self.assign(path, static_cast<size_t>(n));
#ifdef ORV_BENCH_OSMESA
  if (argc >= 3 && std::strcmp(argv[1], "--llvmpipe-child") == 0) return LlvmpipeChild(std::atoi(argv[2]));
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
