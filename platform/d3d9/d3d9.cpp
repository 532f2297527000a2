/*
 * Implements the Direct3D 9 interfaces in memory: resources are byte vectors with reference
 * counts, state calls store values and write log lines, and draws change pixels only when the
 * reference rasterizer is on. CDirect3D9 creates a CDevice, which lists its resources and holds
 * the bindings; draws and clears gather the bound state into a view that goes to refdev, is kept
 * for later or is skipped. Present ends a frame, writes chosen frames as PNG and drives simulated
 * device loss. Environment variables configure this once, and the d3d9sim functions set and read
 * the same globals under one recursive lock.
 */
#include "d3d9/d3d9.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "d3d9/call_log.h"
#include "d3d9/refdev.h"
#include "d3d9/refdev_shader.h"
#include "d3d9/sim.h"
#include "win32/detail.h"
#include "win32/recursive_lock.h"
#include "win32/sim.h"
#include "win32/window.h"

namespace {

// One lock for the whole stand-in: devices, resources, scripts and the log. Recursive, since
// a release may reach the device's bookkeeping while the caller already holds it.
win32detail::RecursiveLock g_lock;
using Guard = std::lock_guard<win32detail::RecursiveLock>;

constexpr size_t kMaxLog = 200000;
d3d9sim_detail::CallLog g_calls(kMaxLog);

}  // namespace

// Whether the in-process call log (d3d9sim::Calls) is kept. Test programs read it; the game's
// executable links game_process.cpp, whose definition answers false: nothing in the game reads
// the log, and keeping it cost a third of a headless frame.
extern "C" __attribute__((weak)) bool d3d9sim_KeepsCallLog() { return true; }

namespace {

// Desktop mode the adapter reports; ModesLocked also uses it as the upper bound for its built-in
// list of sizes.
D3DDISPLAYMODE g_mode{1920, 1080, 60, D3DFMT_X8R8G8B8};
std::vector<D3DDISPLAYMODE> g_modes;
bool g_bModesSet = false;
bool g_bEnvRead = false;
HRESULT g_hrMode = D3D_OK;
bool g_bCreateFails = false;
// A standing result: unlike the entries of g_failures it is not used up, and it applies to each
// call until it is changed.
HRESULT g_hrCreateDevice = D3D_OK;
HRESULT g_hrReset = D3D_OK;
// Answers by format and usage; an entry with usage 0 is the fallback for the format's other
// usages.
std::map<std::pair<D3DFORMAT, DWORD>, bool> g_formats;
// Injected failures by method name: the result to return and how many more calls get it.
std::map<std::string, std::pair<HRESULT, uint32_t>> g_failures;

// Device loss, for the one device a process normally has.
enum class ELoss { kNone, kLost, kNotReset };
// kLost refuses Present and Reset until enough TestCooperativeLevel calls have moved the state to
// kNotReset; from there a successful Reset leads back to kNone.
ELoss g_eLoss = ELoss::kNone;
// TestCooperativeLevel calls that still answer lost; UINT32_MAX keeps the device lost until the
// state is set by hand.
uint32_t g_nLostTests = 0;
// Number of presents, counted from g_nLoseBase, at which the device is lost; -1 means that no loss
// is planned.
int64_t g_nLoseAtPresent = -1;  // from ORV_D3D_LOSE_DEVICE
// "@TEXT" of ORV_D3D_LOSE_DEVICE: presents count from the first after that debugger-output line.
std::atomic<bool> g_bLoseLineSeen{true};
// Presents made before the counting began; -1 until a successful present finds the awaited line
// seen.
int64_t g_nLoseBase = -1;
// Becomes g_nLostTests when the planned loss happens.
uint32_t g_nLoseTests = 3;

// Holds no reference; the device clears it when it is destroyed. The pointer is untyped because
// CDevice is not declared yet at this point.
void* g_pLastDevice = nullptr;
std::atomic<uint32_t> g_nPresents{0};
// Dynamic vertex and index buffers created, and their locks with D3DLOCK_DISCARD.
std::atomic<uint32_t> g_nDynamicBuffers{0};
std::atomic<uint32_t> g_nDiscardLocks{0};
// Factories, devices and resources alive, texture levels included: constructors add, and
// destructors or the final release subtract.
std::atomic<size_t> g_nLive{0};
bool g_bReportAdded = false;
int g_nPaced = -1;  // -1: read ORV_D3D_UNPACED
// The reference rasterizer (ORV_D3D_REFERENCE, ORV_D3D_FRAMES, ORV_D3D_FRAMES_DIR): off by
// default, so the recording device stays as it was.
bool g_bReference = false;
std::string g_frameDir = ".";
std::set<uint32_t> g_frames;
// "TEXT+N" entries of ORV_D3D_FRAMES: the N-th present after the first debugger-output line
// holding TEXT is written. The flags live as long as the process (the window's watch list keeps
// their addresses), so a reset only marks them unused.
constexpr size_t kMaxLineFrames = 256;
// An array of fixed size, since a container that grows would move the flags away from the
// addresses being watched.
std::array<std::atomic<bool>, kMaxLineFrames> g_lineSeen{};
struct SLineFrame {
  std::string entry;  // as the setting gave it, for the log line
  uint32_t nAfter = 1;
  int64_t nBase = -1;  // presents before the line's first present; -1: not seen yet
};
std::vector<SLineFrame> g_lineFrames;  // entry i watches g_lineSeen[i]
// ORV_D3D_REFERENCE_FROM "TEXT": the reference rasterizer clears and draws only from the first
// present after that line on (the frames before it stay as the device left them); copies and
// uploads always work. Unset: from the start.
std::atomic<bool> g_bRasterLineSeen{true};
// Present turns this on after the start line and off after the stop line, so a switch takes effect
// between frames.
bool g_bRasterOn = true;
// ORV_D3D_REFERENCE_UNTIL "TEXT": once it draws, the reference rasterizer stops at the first present
// after a line holding TEXT that came after its start (and does not start again). Unset: never.
std::atomic<bool> g_bRasterStopSeen{false};
bool g_bRasterStops = false;
// Once this is set, Present no longer looks at the start line.
bool g_bRasterStopped = false;
// ORV_D3D_FRAMES_ONLY 1: the reference rasterizer clears and draws only the frames that are
// written; the frames between them cost no raster. A frame is known to be written from the
// previous present on, except the first present after a watched line ("TEXT" or "TEXT+1"), whose
// draws start when the line is seen.
bool g_bFramesOnly = false;
bool g_bDrawFrame = false;        // the frame being built is written
uint32_t g_nSkippedCalls = 0;     // clears and draws of the frame not drawn while it was not known
// While the first present after a watched line may be the frame being built, its calls are kept
// and drawn when the line comes. Resources are told apart by a number that is never reused;
// writes from the CPU (locks, copies) carry a serial, so a kept call whose memory was written
// after it, or freed, is known not to be drawn as it was.
uint64_t g_nResourceIds = 0;
// Raised by each Written(); a kept call stays valid while no resource it uses has a write serial
// above the one the call noted.
uint64_t g_nWriteSerial = 0;
bool g_bKeeping = false;            // calls are kept: freed resources are noted
std::set<uint64_t> g_goneResources;  // freed while calls were kept
// A buffer's memory before a discarding lock while calls are kept: they read it, the buffer goes
// on in a copy.
std::vector<std::vector<uint8_t>> g_discarded;

// Parses "TEXT+N" (N from 1, default 1); false for an empty text or a bad count.
bool ParseLineFrame(const std::string& item, std::string* pText, uint32_t* pAfter) {
  std::string text = item;
  uint32_t nAfter = 1;
  // The last '+' separates a count only if one to eight digits follow it up to the end; otherwise
  // it belongs to the text. "Load+3" gives "Load" and 3, "a+b" stays whole with 1, and "Load+0" is
  // refused.
  const size_t plus = item.rfind('+');
  if (plus != std::string::npos && plus + 1 < item.size() &&
      item.find_first_not_of("0123456789", plus + 1) == std::string::npos && item.size() - plus - 1 <= 8) {
    nAfter = static_cast<uint32_t>(std::strtoul(item.c_str() + plus + 1, nullptr, 10));
    text = item.substr(0, plus);
  }
  if (text.empty() || nAfter == 0) return false;
  *pText = text;
  *pAfter = nAfter;
  return true;
}

bool Paced() {
  if (g_nPaced < 0) {
    const char* p = std::getenv("ORV_D3D_UNPACED");
    g_nPaced = (p && std::strcmp(p, "1") == 0) ? 0 : 1;
  }
  return g_nPaced == 1;
}

// ORV_D3D_CALL_LOG: every call also goes to that file, one line each, as it is made.
FILE* CallLogFile() {
  // The static initialiser opens the file on the first call, once even with several threads. The
  // pointer stays null when the variable is unset or empty or the file cannot be opened.
  static FILE* const s_pFile = [] {
    const char* p = std::getenv("ORV_D3D_CALL_LOG");
    return p && *p ? std::fopen(p, "w") : nullptr;
  }();
  return s_pFile;
}

// Whether any call is logged at all: the file or the in-process log.
bool Logging() {
  // Decided on first use and then cached, so changing the environment later has no effect.
  static const bool s_bOn = CallLogFile() != nullptr || d3d9sim_KeepsCallLog();
  return s_bOn;
}

// The attribute makes the compiler check arguments against the format, which matters doubly here
// because CallLog reads them back by that format.
void LogLine(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* pszFormat, ...) {
  static const bool s_bKeep = d3d9sim_KeepsCallLog();
  va_list ap;
  va_start(ap, pszFormat);
  Guard lock(g_lock);
  if (FILE* pFile = CallLogFile()) {
    char buf[512];
    // vsnprintf uses up its va_list, and g_calls.Add below reads the same arguments, so the file
    // gets a copy.
    va_list copy;
    va_copy(copy, ap);
    std::vsnprintf(buf, sizeof(buf), pszFormat, copy);
    va_end(copy);
    std::fputs(buf, pFile);
    std::fputc('\n', pFile);
    // Flushing after each line keeps the file complete up to the last call even when the process
    // ends abruptly.
    std::fflush(pFile);
  }
  if (s_bKeep) g_calls.Add(pszFormat, ap);
  va_end(ap);
}

// A call's line: its arguments are not even formatted when nothing is logged.
#define Log(...) (Logging() ? LogLine(__VA_ARGS__) : void())

// Reads WIDTHxHEIGHT with an optional @RATE: "1280x720" gives 60 Hz and "1280x720@75" gives 75. A
// refused text leaves *pMode as it was, so the caller's default stands.
bool ParseMode(const char* p, D3DDISPLAYMODE* pMode) {
  unsigned w = 0, h = 0, r = 60;
  int n = std::sscanf(p, "%ux%u@%u", &w, &h, &r);
  if (n < 2 || w == 0 || h == 0 || w > 16384 || h > 16384 || r > 1000) return false;
  *pMode = D3DDISPLAYMODE{w, h, r, D3DFMT_X8R8G8B8};
  return true;
}

// Applies the environment once; the caller holds g_lock. Several d3d9sim setters call it before
// they store their value, because a first read that came later would overwrite what they set.
void ReadEnvLocked() {
  if (g_bEnvRead) return;
  g_bEnvRead = true;
  if (const char* p = std::getenv("ORV_D3D_DISPLAY_MODE")) ParseMode(p, &g_mode);
  if (const char* p = std::getenv("ORV_D3D_FAIL_CREATE_DEVICE"); p && std::strcmp(p, "1") == 0)
    g_hrCreateDevice = D3DERR_NOTAVAILABLE;
  if (const char* p = std::getenv("ORV_D3D_MODES")) {
    std::string all(p);
    size_t start = 0;
    std::vector<D3DDISPLAYMODE> modes;
    // start may equal the size, so a trailing comma yields one empty item, which ParseMode
    // refuses. Unreadable items are skipped, and if none is left the built-in sizes stay in use.
    while (start <= all.size() && modes.size() < 256) {
      size_t end = all.find(',', start);
      if (end == std::string::npos) end = all.size();
      D3DDISPLAYMODE m;
      if (ParseMode(all.substr(start, end - start).c_str(), &m)) modes.push_back(m);
      start = end + 1;
    }
    if (!modes.empty()) {
      g_modes = modes;
      g_bModesSet = true;
    }
  }
  if (const char* p = std::getenv("ORV_D3D_REFERENCE"); p && std::strcmp(p, "1") == 0) g_bReference = true;
  if (const char* p = std::getenv("ORV_D3D_FRAMES_DIR"); p && *p) g_frameDir = p;
  if (const char* p = std::getenv("ORV_D3D_FRAMES"); p && *p) {
    // Frame numbers (presents, from 1) or "TEXT+N" (the N-th present after a line) separated
    // by ',': each named frame is written.
    std::string all(p);
    size_t start = 0;
    while (start <= all.size() && g_frames.size() < 4096) {
      size_t end = all.find(',', start);
      if (end == std::string::npos) end = all.size();
      char* pEnd = nullptr;
      const std::string item = all.substr(start, end - start);
      const unsigned long v = std::strtoul(item.c_str(), &pEnd, 10);
      std::string text;
      uint32_t nAfter = 1;
      // An item that strtoul reads to its end is a frame number, of which 0 and values from
      // 100000000 up are ignored; anything else is tried as a line entry.
      if (!item.empty() && pEnd && *pEnd == 0) {
        if (v > 0 && v < 100000000ul) g_frames.insert(static_cast<uint32_t>(v));
      } else if (g_lineFrames.size() < kMaxLineFrames && ParseLineFrame(item, &text, &nAfter)) {
        const size_t i = g_lineFrames.size();
        // The flag is lowered before WatchLine gets its address, so a line seen right after the
        // registration is not wiped out.
        g_lineSeen[i] = false;
        g_lineFrames.push_back(SLineFrame{item, nAfter, -1});
        win32detail::WatchLine(text.c_str(), &g_lineSeen[i]);
      }
      start = end + 1;
    }
    // Naming a frame switches the rasterizer on, because Present writes frames only with it on.
    if (!g_frames.empty() || !g_lineFrames.empty()) g_bReference = true;
  }
  if (const char* p = std::getenv("ORV_D3D_FRAMES_ONLY"); p && std::strcmp(p, "1") == 0) {
    g_bFramesOnly = true;
    // Present decides this for the frame that follows it, and no present comes before frame 1, so
    // that one is decided here.
    g_bDrawFrame = g_frames.count(1) != 0;
  }
  if (const char* p = std::getenv("ORV_D3D_REFERENCE_FROM"); p && *p) {
    // Both flags default to true, which means drawing from the start. They are lowered together
    // here, and Present raises g_bRasterOn once the line has been seen.
    g_bRasterLineSeen = false;
    g_bRasterOn = false;
    win32detail::WatchLine(p, &g_bRasterLineSeen);
  }
  if (const char* p = std::getenv("ORV_D3D_REFERENCE_UNTIL"); p && *p) {
    g_bRasterStops = true;
    win32detail::WatchLine(p, &g_bRasterStopSeen);
  }
  if (const char* p = std::getenv("ORV_D3D_REFERENCE_THREADS")) {
    const unsigned long v = std::strtoul(p, nullptr, 10);
    // Counts above 64 are ignored and leave refdev's setting as it is.
    if (v <= 64) refdev::SetThreads(static_cast<unsigned>(v));
  }
  if (const char* p = std::getenv("ORV_D3D_LOSE_DEVICE")) {
    unsigned f = 0, n = 3;
    // The form is FRAME, FRAME:TESTS or either with @TEXT. "100:5@Loading" loses the device at the
    // 100th present, counting the first one after that line as 1, and five tests then answer lost;
    // without TESTS it is three.
    if (std::sscanf(p, "%u:%u", &f, &n) >= 1 && f < 100000000u && n < 100000u) {
      g_nLoseAtPresent = f;
      g_nLoseTests = n;
      if (const char* pAt = std::strchr(p, '@'); pAt && pAt[1]) {
        g_bLoseLineSeen = false;
        win32detail::WatchLine(pAt + 1, &g_bLoseLineSeen);
      }
    }
  }
}

// The adapter's modes: the configured list, else common sizes up to the desktop mode at its
// refresh rate and at 60 Hz.
std::vector<D3DDISPLAYMODE> ModesLocked() {
  ReadEnvLocked();
  if (g_bModesSet) return g_modes;
  static const UINT kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024},
                                   {1366, 768},  {1600, 900},  {1920, 1080}, {2560, 1440}, {3840, 2160}};
  std::vector<D3DDISPLAYMODE> modes;
  for (auto& s : kSizes) {
    // Sizes larger than the desktop in either direction are left out. With a 1920x1080 desktop at
    // 75 Hz, 1280x720 is listed twice, at 60 and at 75 Hz; with a desktop at 60 Hz it is listed
    // once.
    if (s[0] > g_mode.Width || s[1] > g_mode.Height) continue;
    modes.push_back(D3DDISPLAYMODE{s[0], s[1], 60, D3DFMT_X8R8G8B8});
    if (g_mode.RefreshRate != 60) modes.push_back(D3DDISPLAYMODE{s[0], s[1], g_mode.RefreshRate, D3DFMT_X8R8G8B8});
  }
  return modes;
}

// Hands out an injected result and uses up one of its calls; the entry goes with the last one. A
// failure injected for two "Present" calls makes two presents fail and lets the third behave
// normally. The caller holds g_lock, and each entry point should ask once per call, or the count
// runs down too fast.
HRESULT TakeFailureLocked(const char* pszMethod) {
  auto it = g_failures.find(pszMethod);
  if (it == g_failures.end() || it->second.second == 0) return D3D_OK;
  HRESULT hr = it->second.first;
  if (--it->second.second == 0) g_failures.erase(it);
  return hr;
}

// Registered by the first successful CreateDevice, so a run without a device prints nothing. It
// reads atomic counters and needs no lock.
void ExitReport() {
  std::fprintf(stderr, "[d3d9] frames presented: %u\n", g_nPresents.load());
  std::fprintf(stderr, "[d3d9] dynamic buffers created: %u, discard locks: %u\n", g_nDynamicBuffers.load(),
               g_nDiscardLocks.load());
}

// CheckDeviceFormat uses this to deny depth usage to colour formats, and LockRect to refuse a CPU
// lock of a depth surface.
bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D16 || f == MAKEFOURCC('I', 'N', 'T', 'Z') ||
         f == MAKEFOURCC('R', 'A', 'W', 'Z') || f == MAKEFOURCC('D', 'F', '2', '4') ||
         f == MAKEFOURCC('D', 'F', '1', '6');
}

// Bytes of one row of a level and the number of rows (block rows for compressed formats).
void LevelLayout(D3DFORMAT f, UINT w, UINT h, UINT* pPitch, UINT* pRows) {
  // Compressed formats store 4x4 blocks of 8 bytes (DXT1) or 16, so sizes round up to whole
  // blocks: a 10x10 DXT1 level has 3 block columns, a pitch of 24 and 3 rows. A 1x1 level still
  // takes a full block.
  if (f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5) {
    const UINT bw = std::max(1u, (w + 3) / 4), bh = std::max(1u, (h + 3) / 4);
    *pPitch = bw * (f == D3DFMT_DXT1 ? 8 : 16);
    *pRows = bh;
    return;
  }
  // Default for formats the switch does not name, such as the 32-bit colour and depth ones.
  UINT bpp = 4;
  switch (f) {
    case D3DFMT_A8:
    case D3DFMT_L8: bpp = 1; break;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_R16F: bpp = 2; break;
    case D3DFMT_R8G8B8: bpp = 3; break;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F: bpp = 8; break;
    case D3DFMT_A32B32G32R32F: bpp = 16; break;
    default: break;
  }
  *pPitch = w * bpp;
  *pRows = h;
}

class CDevice;

// Bookkeeping shared by every resource: reference count, pool, owning device.
class CResourceCore {
public:
  CResourceCore(CDevice* pDevice, D3DPOOL ePool, D3DRESOURCETYPE eType) : m_pDevice(pDevice), m_ePool(ePool), m_eType(eType) {
    ++g_nLive;
  }
  virtual ~CResourceCore() {
    --g_nLive;
    // While calls are kept, DrawKept needs the id to know that its raw pointer to this resource is
    // dead.
    if (g_bKeeping) g_goneResources.insert(m_uId);
  }
  // Marks a write from the CPU. Kept calls that use this resource and noted an earlier serial are
  // then left out by DrawKept.
  void Written() { m_uWritten = ++g_nWriteSerial; }
  // An id instead of the address, because a new resource may be allocated where a freed one was.
  uint64_t m_uId = ++g_nResourceIds;
  uint64_t m_uWritten = 0;
  // Null for texture levels and for the device's implicit surfaces; the device's destructor also
  // sets it to null in resources that outlive the device.
  CDevice* m_pDevice;
  D3DPOOL m_ePool;
  D3DRESOURCETYPE m_eType;
  // Starts at 1: the creator gets the first reference.
  std::atomic<ULONG> m_nRef{1};
};

// Declared here and defined after CDevice, since the resource classes below need a device whose
// members are not known yet.
void DeviceForget(CDevice* pDevice, CResourceCore* pResource);
IDirect3DDevice9* AsDevice(CDevice* pDevice);

template <class TBase>
class CResource : public TBase, public CResourceCore {
public:
  CResource(CDevice* pDevice, D3DPOOL ePool, D3DRESOURCETYPE eType) : CResourceCore(pDevice, ePool, eType) {}
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    // The lock covers the final count and the removal from the device's list together, so a walk
    // of that list under the lock does not meet a resource being deleted.
    Guard lock(g_lock);
    ULONG n = --m_nRef;
    if (n == 0) {
      refdev::DrawWaiting();  // draws that wait may read or write its memory
      // Taken off the list before the memory goes; CountPool and the device's destructor would
      // otherwise follow a dangling pointer.
      if (m_pDevice) DeviceForget(m_pDevice, this);
      delete this;
    }
    return n;
  }
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    *ppDevice = m_pDevice ? AsDevice(m_pDevice) : nullptr;
    // The caller gets a reference of its own and has to release it. A resource that has outlived
    // its device answers with an error instead.
    if (*ppDevice) (*ppDevice)->AddRef();
    return *ppDevice ? D3D_OK : D3DERR_INVALIDCALL;
  }
  D3DRESOURCETYPE GetType() override { return m_eType; }
};

// A surface: its own memory, or a level of a texture (then references go to the texture).
class CSurface final : public CResource<IDirect3DSurface9> {
public:
  // Texture levels pass a null device and their texture as container: the texture is what the
  // device lists, and it deletes its levels itself.
  CSurface(CDevice* pDevice, const D3DSURFACE_DESC& desc, IDirect3DResource9* pContainer)
      : CResource(pDevice, desc.Pool, D3DRTYPE_SURFACE), m_desc(desc), m_pContainer(pContainer) {
    LevelLayout(desc.Format, desc.Width, desc.Height, &m_nPitch, &m_nRows);
    m_memory.assign(static_cast<size_t>(m_nPitch) * m_nRows, 0);
  }
  // Holding one level keeps the whole texture alive, and giving it back may destroy the texture
  // with all its levels.
  ULONG AddRef() override { return m_pContainer ? m_pContainer->AddRef() : CResource::AddRef(); }
  ULONG Release() override { return m_pContainer ? m_pContainer->Release() : CResource::Release(); }
  // The resource whose life the surface shares: its texture, or itself.
  CResourceCore* Owner() {
    // The container is known here by its Direct3D interface, so a cross cast is needed to reach
    // its bookkeeping base.
    if (CResourceCore* p = m_pContainer ? dynamic_cast<CResourceCore*>(m_pContainer) : nullptr) return p;
    return this;
  }
  // The CPU is to read or write the memory: the draws that wait are drawn first.
  void Touch() {
    // The waiting draws come first so that they still see the old content. Both the level and its
    // texture are marked afterwards, because kept calls record the owner and not the level.
    refdev::DrawWaiting();
    Written();
    if (CResourceCore* p = Owner(); p != this) p->Written();
  }
  HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD dwFlags) override;
  HRESULT UnlockRect() override {
    Guard lock(g_lock);
    if (!m_bLocked) return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
  }
  void Resize(UINT w, UINT h, D3DFORMAT f) {
    m_desc.Width = w;
    m_desc.Height = h;
    m_desc.Format = f;
    // Must come before the memory is replaced, since waiting draws may still point at the old
    // bytes.
    Touch();
    LevelLayout(f, w, h, &m_nPitch, &m_nRows);
    m_memory.assign(static_cast<size_t>(m_nPitch) * m_nRows, 0);
  }
  // A view borrows the memory: it stays usable while the surface lives and m_memory is not
  // reallocated, as Resize would do.
  refdev::Surface View() {
    refdev::Surface v;
    v.pBits = m_memory.data();
    v.nBytes = m_memory.size();
    v.nPitch = m_nPitch;
    v.nWidth = m_desc.Width;
    v.nHeight = m_desc.Height;
    v.eFormat = m_desc.Format;
    return v;
  }
  D3DSURFACE_DESC m_desc;
  IDirect3DResource9* m_pContainer;
  UINT m_nPitch = 0, m_nRows = 0;
  std::vector<uint8_t> m_memory;
  // A surface takes one lock at a time; a second LockRect fails until UnlockRect.
  bool m_bLocked = false;
};

// The full chain halves both sides down to 1x1, so 256x64 has 9 levels. A request for 0 levels, or
// for more than the chain holds, gets the full chain.
UINT LevelCountFor(UINT w, UINT h, UINT uLevels) {
  UINT n = 1;
  while ((w > 1 || h > 1) && n < 16) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++n;
  }
  return uLevels == 0 || uLevels > n ? n : uLevels;
}

class CTexture final : public CResource<IDirect3DTexture9> {
public:
  CTexture(CDevice* pDevice, UINT w, UINT h, UINT uLevels, DWORD dwUsage, D3DFORMAT f, D3DPOOL ePool)
      : CResource(pDevice, ePool, D3DRTYPE_TEXTURE) {
    const UINT n = LevelCountFor(w, h, uLevels);
    for (UINT i = 0; i < n; ++i) {
      D3DSURFACE_DESC d{f, D3DRTYPE_SURFACE, dwUsage, ePool, D3DMULTISAMPLE_NONE, 0, w, h};
      m_levels.push_back(new CSurface(nullptr, d, this));
      // Each side halves on its own and stops at 1: after 8x2 come 4x1, 2x1 and 1x1.
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
  }
  ~CTexture() override {
    // Deleted directly and not through Release, which would forward to this texture's own count.
    for (CSurface* p : m_levels) delete p;
  }
  DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
  HRESULT GetLevelDesc(UINT uLevel, D3DSURFACE_DESC* pDesc) override {
    if (uLevel >= m_levels.size()) return D3DERR_INVALIDCALL;
    return m_levels[uLevel]->GetDesc(pDesc);
  }
  HRESULT GetSurfaceLevel(UINT uLevel, IDirect3DSurface9** ppSurface) override {
    if (!ppSurface || uLevel >= m_levels.size()) return D3DERR_INVALIDCALL;
    // The reference is added to the texture, which is where Release on the returned level gives it
    // back.
    AddRef();
    *ppSurface = m_levels[uLevel];
    return D3D_OK;
  }
  HRESULT LockRect(UINT uLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD dwFlags) override {
    if (uLevel >= m_levels.size()) return D3DERR_INVALIDCALL;
    return m_levels[uLevel]->LockRect(pLocked, pRect, dwFlags);
  }
  HRESULT UnlockRect(UINT uLevel) override {
    if (uLevel >= m_levels.size()) return D3DERR_INVALIDCALL;
    return m_levels[uLevel]->UnlockRect();
  }
  refdev::Texture View() {
    refdev::Texture t;
    t.nLevels = static_cast<uint32_t>(m_levels.size());
    for (CSurface* p : m_levels) t.surfaces.push_back(p->View());
    return t;
  }
  std::vector<CSurface*> m_levels;
};

class CCubeTexture final : public CResource<IDirect3DCubeTexture9> {
public:
  CCubeTexture(CDevice* pDevice, UINT uEdge, UINT uLevels, DWORD dwUsage, D3DFORMAT f, D3DPOOL ePool)
      : CResource(pDevice, ePool, D3DRTYPE_CUBETEXTURE) {
    m_nLevels = LevelCountFor(uEdge, uEdge, uLevels);
    // Surfaces are stored face by face with a face's levels together, which At relies on: with 9
    // levels, face 2 level 3 is entry 2 * 9 + 3 = 21.
    for (UINT face = 0; face < 6; ++face) {
      UINT e = uEdge;
      for (UINT i = 0; i < m_nLevels; ++i) {
        D3DSURFACE_DESC d{f, D3DRTYPE_SURFACE, dwUsage, ePool, D3DMULTISAMPLE_NONE, 0, e, e};
        m_surfaces.push_back(new CSurface(nullptr, d, this));
        e = std::max(1u, e / 2);
      }
    }
  }
  ~CCubeTexture() override {
    for (CSurface* p : m_surfaces) delete p;
  }
  DWORD GetLevelCount() override { return m_nLevels; }
  CSurface* At(D3DCUBEMAP_FACES eFace, UINT uLevel) {
    if (static_cast<UINT>(eFace) >= 6 || uLevel >= m_nLevels) return nullptr;
    return m_surfaces[eFace * m_nLevels + uLevel];
  }
  HRESULT GetLevelDesc(UINT uLevel, D3DSURFACE_DESC* pDesc) override {
    // The six faces have the same sizes and format, so the first one answers for the others.
    CSurface* p = At(D3DCUBEMAP_FACE_POSITIVE_X, uLevel);
    return p ? p->GetDesc(pDesc) : D3DERR_INVALIDCALL;
  }
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES eFace, UINT uLevel, IDirect3DSurface9** ppSurface) override {
    CSurface* p = At(eFace, uLevel);
    if (!p || !ppSurface) return D3DERR_INVALIDCALL;
    AddRef();
    *ppSurface = p;
    return D3D_OK;
  }
  HRESULT LockRect(D3DCUBEMAP_FACES eFace, UINT uLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect,
                   DWORD dwFlags) override {
    CSurface* p = At(eFace, uLevel);
    return p ? p->LockRect(pLocked, pRect, dwFlags) : D3DERR_INVALIDCALL;
  }
  HRESULT UnlockRect(D3DCUBEMAP_FACES eFace, UINT uLevel) override {
    CSurface* p = At(eFace, uLevel);
    return p ? p->UnlockRect() : D3DERR_INVALIDCALL;
  }
  refdev::Texture View() {
    refdev::Texture t;
    t.bCube = true;
    t.nLevels = m_nLevels;
    for (CSurface* p : m_surfaces) t.surfaces.push_back(p->View());
    return t;
  }
  UINT m_nLevels = 1;
  std::vector<CSurface*> m_surfaces;
};

template <class TBase, class TDesc>
class CBuffer final : public CResource<TBase> {
public:
  CBuffer(CDevice* pDevice, const TDesc& desc, D3DRESOURCETYPE eType)
      : CResource<TBase>(pDevice, desc.Pool, eType), m_desc(desc), m_memory(desc.Size, 0) {}
  HRESULT Lock(UINT uOffset, UINT uSize, void** ppData, DWORD dwFlags) override {
    if (!ppData) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    // The key is the same for vertex and index buffers, so an injected "Lock" failure hits
    // whichever is locked next.
    HRESULT hr = TakeFailureLocked("Lock");
    if (FAILED(hr)) {
      *ppData = nullptr;
      return hr;
    }
    // Written as a subtraction so that a large offset plus size cannot wrap around. A size of 0
    // skips the second test, and an offset equal to the size still passes.
    if (uOffset > m_memory.size() || (uSize != 0 && uSize > m_memory.size() - uOffset)) {
      *ppData = nullptr;
      return D3DERR_INVALIDCALL;
    }
    // Locks on a buffer may nest, unlike those on a surface; each one needs its own Unlock.
    ++m_nLocks;
    if (g_bKeeping && (dwFlags & D3DLOCK_DISCARD)) {
      // Moving the vector hands its heap block over unchanged, so views in kept calls go on
      // reading the old content at the same address. The buffer is not marked as written here,
      // because those calls stay valid.
      g_discarded.push_back(std::move(m_memory));
      m_memory = g_discarded.back();
    } else {
      this->Written();
    }
    // Counts locks of dynamic buffers for the exit report, whether or not calls are being kept.
    if ((m_desc.Usage & D3DUSAGE_DYNAMIC) && (dwFlags & D3DLOCK_DISCARD)) g_nDiscardLocks.fetch_add(1);
    *ppData = m_memory.data() + uOffset;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    Guard lock(g_lock);
    if (m_nLocks == 0) return D3DERR_INVALIDCALL;
    --m_nLocks;
    return D3D_OK;
  }
  HRESULT GetDesc(TDesc* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
  }
  TDesc m_desc;
  std::vector<uint8_t> m_memory;
  uint32_t m_nLocks = 0;
};
using CVertexBuffer = CBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using CIndexBuffer = CBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

class CDecl final : public CResource<IDirect3DVertexDeclaration9> {
public:
  // Filed under the managed pool, as the shaders below are, so it does not count as a default-pool
  // resource that would block Reset.
  CDecl(CDevice* p, const D3DVERTEXELEMENT9* pElements, uint32_t n)
      : CResource(p, D3DPOOL_MANAGED, D3DRTYPE_SURFACE), m_elements(pElements, pElements + n) {}
  std::vector<D3DVERTEXELEMENT9> m_elements;  // without the end marker
};
// With the reference rasterizer on, a shader keeps its decoded program, or why it has none
// (then draws with it are refused).
class CVertexShader final : public CResource<IDirect3DVertexShader9> {
public:
  CVertexShader(CDevice* p, size_t nDwords) : CResource(p, D3DPOOL_MANAGED, D3DRTYPE_SURFACE), m_nDwords(nDwords) {}
  size_t m_nDwords;
  std::shared_ptr<const refdev::ShaderProgram> m_pProgram;
  std::string m_error;
};
class CPixelShader final : public CResource<IDirect3DPixelShader9> {
public:
  CPixelShader(CDevice* p, size_t nDwords) : CResource(p, D3DPOOL_MANAGED, D3DRTYPE_SURFACE), m_nDwords(nDwords) {}
  size_t m_nDwords;
  std::shared_ptr<const refdev::ShaderProgram> m_pProgram;
  std::string m_error;
};

HRESULT CSurface::LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD) {
  if (!pLocked) return D3DERR_INVALIDCALL;
  Guard lock(g_lock);
  HRESULT hr = TakeFailureLocked("LockRect");
  // A second lock and depth formats are refused. The injected failure is taken before these
  // checks, so it is used up even where the lock would have failed anyway.
  if (FAILED(hr) || m_bLocked || IsDepthFormat(m_desc.Format)) {
    pLocked->pBits = nullptr;
    pLocked->Pitch = 0;
    return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  }
  // A partial lock starts at the rectangle's first texel (block for compressed formats).
  size_t nOffset = 0;
  if (pRect) {
    if (pRect->left < 0 || pRect->top < 0 || pRect->right > static_cast<LONG>(m_desc.Width) ||
        pRect->bottom > static_cast<LONG>(m_desc.Height) || pRect->left >= pRect->right || pRect->top >= pRect->bottom)
      return D3DERR_INVALIDCALL;
    const bool bBlocks = m_nRows != m_desc.Height || m_desc.Format == D3DFMT_DXT1 || m_desc.Format == D3DFMT_DXT3 ||
                         m_desc.Format == D3DFMT_DXT5;
    const UINT nCols = bBlocks ? std::max(1u, (m_desc.Width + 3) / 4) : m_desc.Width;
    const UINT row = static_cast<UINT>(pRect->top) / (bBlocks ? 4 : 1);
    const UINT col = static_cast<UINT>(pRect->left) / (bBlocks ? 4 : 1);
    // For block formats the offset counts blocks. In a 16 texel wide DXT1 level with a pitch of
    // 32, a rectangle starting at (8, 4) lies in block row 1 and column 2, so the offset is 1 * 32
    // + 2 * 8 = 48.
    nOffset = static_cast<size_t>(row) * m_nPitch + static_cast<size_t>(col) * (m_nPitch / nCols);
  }
  m_bLocked = true;
  // The write is marked when the lock is taken, not at the unlock, and the waiting draws finish
  // before the caller gets the pointer.
  Touch();
  pLocked->Pitch = static_cast<INT>(m_nPitch);
  pLocked->pBits = m_memory.data() + nOffset;
  return D3D_OK;
}

struct SStream {
  // The binding holds a reference, so a bound buffer stays alive after the caller has let go of
  // it.
  IDirect3DVertexBuffer9* pBuffer = nullptr;
  UINT uOffset = 0, uStride = 0, uFreq = 1;
};

// Both texture classes share the base interface; the type they report decides which downcast is
// valid.
refdev::Texture TextureView(IDirect3DBaseTexture9* p) {
  if (p->GetType() == D3DRTYPE_CUBETEXTURE) return static_cast<CCubeTexture*>(p)->View();
  return static_cast<CTexture*>(p)->View();
}

// The new resource is referenced before the old one is released, so binding the same resource
// again cannot destroy it in between. Null is accepted on both sides.
void SetRef(IDirect3DResource9** ppSlot, IDirect3DResource9* pNew) {
  if (pNew) pNew->AddRef();
  if (*ppSlot) (*ppSlot)->Release();
  *ppSlot = pNew;
}

class CDevice final : public IDirect3DDevice9 {
public:
  CDevice(const D3DPRESENT_PARAMETERS& params, DWORD dwFlags) : m_params(params), m_dwFlags(dwFlags) {
    ++g_nLive;
    // ResetStates takes the viewport from the back buffer and binds it, so the implicit surfaces
    // have to exist first.
    CreateImplicitSurfaces();
    ResetStates();
  }
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    Guard lock(g_lock);
    ULONG n = --m_nRef;
    if (n == 0) {
      // An open batch is ended while the surfaces and bindings its draws use still exist.
      if (m_bInScene) refdev::EndBatch();
      Log("Release device");
      std::fprintf(stderr, "[d3d9] device released after %u frames\n", g_nPresents.load());
      if (g_pLastDevice == this) g_pLastDevice = nullptr;
      delete this;
    }
    return n;
  }

  HRESULT TestCooperativeLevel() override {
    Guard lock(g_lock);
    switch (g_eLoss) {
      case ELoss::kNone: return D3D_OK;
      case ELoss::kNotReset: return D3DERR_DEVICENOTRESET;
      case ELoss::kLost:
        // The test that uses up the count still answers lost. After LoseDevice(2), two calls
        // return D3DERR_DEVICELOST and the third returns D3DERR_DEVICENOTRESET.
        if (g_nLostTests != UINT32_MAX && g_nLostTests > 0 && --g_nLostTests == 0) g_eLoss = ELoss::kNotReset;
        return D3DERR_DEVICELOST;
    }
    return D3D_OK;
  }
  // Decides first whether the reset may go ahead, then drops the bindings and counts what the
  // caller still holds; only after that does it replace the implicit surfaces and set the default
  // states. A failure at an earlier step leaves the old surfaces and parameters in place.
  HRESULT Reset(D3DPRESENT_PARAMETERS* pParams) override {
    if (!pParams) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    refdev::DrawWaiting();
    // The first failure decides the result: an injected one, then the standing result, then the
    // lost state.
    HRESULT hr = TakeFailureLocked("Reset");
    if (SUCCEEDED(hr)) hr = g_hrReset;
    if (SUCCEEDED(hr) && g_eLoss == ELoss::kLost) hr = D3DERR_DEVICELOST;
    size_t nDefault = 0;
    if (SUCCEEDED(hr)) {
      // Resources of the default pool and extra references to the implicit surfaces do not
      // survive a reset: the caller must have released them. The device drops its own
      // bindings first.
      ReleaseBindings();
      nDefault = CountPool(D3DPOOL_DEFAULT);
      // A count of 1 is the reference the device got at creation; its bindings were dropped just
      // above, so a higher count means that someone else still holds the surface.
      if (nDefault || m_pBackBuffer->m_nRef > 1 || (m_pAutoDepth && m_pAutoDepth->m_nRef > 1)) hr = D3DERR_INVALIDCALL;
    }
    Log("Reset %ux%u windowed=%d hr=0x%08X", pParams->BackBufferWidth, pParams->BackBufferHeight, pParams->Windowed,
        static_cast<uint32_t>(hr));
    if (FAILED(hr)) {
      // A failed reset leaves the device waiting for another one, while a lost device stays lost.
      // Bindings dropped above are not put back.
      if (g_eLoss != ELoss::kLost) g_eLoss = ELoss::kNotReset;
      if (hr == D3DERR_INVALIDCALL)
        std::fprintf(stderr, "[d3d9] Reset refused: %zu default-pool resources alive\n", nDefault);
      return hr;
    }
    m_params = *pParams;
    ReleaseBindings();
    ReleaseImplicitSurfaces();
    CreateImplicitSurfaces();
    ResetStates();
    // An open scene does not survive the reset, so its batch is closed as EndScene would have
    // done.
    if (m_bInScene) refdev::EndBatch();
    m_bInScene = false;
    if (g_eLoss != ELoss::kNone) std::fprintf(stderr, "[d3d9] device reset after loss\n");
    g_eLoss = ELoss::kNone;
    return D3D_OK;
  }
  // Under the lock it counts the present, writes the frame if it is wanted, switches the
  // rasterizer, decides whether the next frame is drawn and triggers a planned loss. The steps use
  // each other's results, so their order matters.
  HRESULT Present(const RECT* pSource, const RECT* pDest, HWND__* hDestWindow, const RGNDATA* pDirty) override {
    HRESULT hr;
    {
      Guard lock(g_lock);
      // What the scene has batched must be in the back buffer before the frame can be written.
      refdev::DrawWaiting();
      ReadEnvLocked();
      hr = TakeFailureLocked("Present");
      // On a device that is lost or not yet reset the present fails and is logged, but it is not
      // counted as a frame.
      if (SUCCEEDED(hr) && g_eLoss != ELoss::kNone) hr = D3DERR_DEVICELOST;
      Log("Present source=%s dest=%s window=%p dirty=%s", pSource ? "rect" : "null", pDest ? "rect" : "null",
          static_cast<void*>(hDestWindow), pDirty ? "region" : "null");
      if (SUCCEEDED(hr)) {
        // Frame numbers start at 1, as in ORV_D3D_FRAMES.
        const uint32_t n = g_nPresents.fetch_add(1) + 1;
        if (n == 1) std::fprintf(stderr, "[d3d9] first frame presented\n");
        // The process's CPU time since the previous present: what this frame cost all threads.
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const double cpuMs = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) * 1e-6;
        const double frameMs = cpuMs - m_lastPresentCpuMs;
        m_lastPresentCpuMs = cpuMs;
        bool bWrite = g_frames.count(n) != 0;
        for (size_t i = 0; i < g_lineFrames.size(); ++i) {
          SLineFrame& f = g_lineFrames[i];
          // The first present after the line counts as 1. If the line is seen before present 120,
          // nBase becomes 119, and "TEXT+3" writes frame 122, since 122 - 119 = 3.
          if (f.nBase < 0 && g_lineSeen[i].load()) f.nBase = n - 1;
          if (f.nBase >= 0 && static_cast<int64_t>(n) - f.nBase == f.nAfter) {
            bWrite = true;
            std::fprintf(stderr, "[d3d9] frame %u written for \"%s\"\n", n, f.entry.c_str());
          }
        }
        if (g_bReference && bWrite) {
          if (n > 1) std::fprintf(stderr, "[d3d9] frame %u cost %.1f ms of CPU\n", n, frameMs);
          if (g_bFramesOnly && !m_kept.empty()) DrawKept();  // the line came after the frame's last call
          m_bFrameDraws = true;
          if (g_bFramesOnly && g_bRasterOn && g_nSkippedCalls)
            std::fprintf(stderr, "[d3d9] frame %u drawn in part: %u calls could not be drawn after its line\n", n,
                       g_nSkippedCalls);
          WriteFrame(n);
        }
        // Both switches act after this frame has been written, so they apply from the next one on.
        if (g_bRasterOn && g_bRasterStops && g_bRasterStopSeen.load()) {
          g_bRasterOn = false;
          g_bRasterStopped = true;
          std::fprintf(stderr, "[d3d9] reference rasterizer stops after frame %u\n", n);
        }
        if (!g_bRasterOn && !g_bRasterStopped && g_bRasterLineSeen.load()) {
          g_bRasterOn = true;
          // A stop line seen before the start does not count.
          g_bRasterStopSeen = false;
          std::fprintf(stderr, "[d3d9] reference rasterizer draws from frame %u\n", n + 1);
        }
        if (g_bFramesOnly) {
          if (!m_bFrameDraws && !m_kept.empty()) DrawKept();  // clears only: cheap, and what later frames show
          // From here on the frame variables describe the next frame.
          g_nSkippedCalls = 0;
          m_bFrameDraws = false;
          // What is still kept at this point belongs to a frame that was not written, and it is
          // dropped undrawn.
          ForgetKept();
          // Whether the next frame is written, as far as the lines seen so far tell.
          g_bDrawFrame = g_frames.count(n + 1) != 0;
          for (size_t i = 0; i < g_lineFrames.size(); ++i) {
            const SLineFrame& f = g_lineFrames[i];
            // This asks about the frame that now begins, hence n + 1. Entries whose line has not
            // been seen yet are left to RasterMode.
            if (f.nBase >= 0 && static_cast<int64_t>(n + 1) - f.nBase == f.nAfter) g_bDrawFrame = true;
          }
        }
        // The base is set before the test below, so with a count of 1 the very present that finds
        // the line loses the device.
        if (g_nLoseBase < 0 && g_bLoseLineSeen.load()) g_nLoseBase = n - 1;
        if (g_nLoseAtPresent >= 0 && g_nLoseBase >= 0 && static_cast<int64_t>(n) - g_nLoseBase >= g_nLoseAtPresent) {
          // The plan is used up here. This present still succeeds; the loss shows in the calls
          // after it.
          g_nLoseAtPresent = -1;
          g_eLoss = g_nLoseTests ? ELoss::kLost : ELoss::kNotReset;
          g_nLostTests = g_nLoseTests;
          std::fprintf(stderr, "[d3d9] device lost after %u frames\n", n);
        }
      }
    }
    if (SUCCEEDED(hr)) Pace();
    return hr;
  }
  // The back buffer of a named frame as "frame_NNNNN.png" in the frame folder.
  void WriteFrame(uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%05u.png", n);
    const std::string path = g_frameDir + "/" + name;
    ::mkdir(g_frameDir.c_str(), 0777);  // the folder may not exist yet; one level is made
    std::string error;
    if (refdev::WritePng(m_pBackBuffer->View(), path, &error)) {
      // This line begins with "Present" too, so a count of calls with that prefix includes it.
      Log("Present frame %u written to %s", n, path.c_str());
      std::fprintf(stderr, "[d3d9] frame %u written to %s\n", n, path.c_str());
    } else {
      Log("Present frame %u not written: %s", n, error.c_str());
      std::fprintf(stderr, "[d3d9] frame %u not written: %s\n", n, error.c_str());
    }
  }
  // What a draw, clear or copy sees of the device (the lock is held).
  struct SView {
    refdev::DrawState st;
    // Owned by the view because st.apTextures points into this array. A copied view still points
    // into the old one until the pointers are set again, as Keep does.
    refdev::Texture textures[D3DSAMPLER_SLOTS];
  };
  void MakeView(SView* v) {
    refdev::DrawState& st = v->st;
    // States, samplers and constants are passed as pointers to the device's live arrays, so the
    // view is good for the current call; Keep swaps in copies for later use.
    st.pStates = m_adwStates;
    st.pSamplers = m_adwSampler;
    for (int i = 0; i < static_cast<int>(D3DSAMPLER_SLOTS); ++i)
      if (m_apTextures[i]) {
        v->textures[i] = TextureView(m_apTextures[i]);
        st.apTextures[i] = &v->textures[i];
      }
    st.viewport = m_viewport;
    st.scissor = m_scissor;
    // Of the four target slots the first one is handed to the rasterizer.
    if (m_apTargets[0]) st.target = static_cast<CSurface*>(m_apTargets[0])->View();
    if (m_pDepth) st.depth = static_cast<CSurface*>(m_pDepth)->View();
    if (m_pDecl) {
      const auto& e = static_cast<CDecl*>(m_pDecl)->m_elements;
      st.pElements = e.data();
      st.nElements = e.size();
    }
    for (int i = 0; i < 16; ++i) {
      // A stream without a buffer still passes on its offset, stride and frequency, but no data.
      const SStream& s = m_streams[i];
      st.streams[i].nOffset = s.uOffset;
      st.streams[i].nStride = s.uStride;
      st.streams[i].nFreq = s.uFreq;
      if (s.pBuffer) {
        const auto& mem = static_cast<CVertexBuffer*>(s.pBuffer)->m_memory;
        st.streams[i].pData = mem.data();
        st.streams[i].nSize = mem.size();
      }
    }
    st.pVertexConstants = m_afVsConstants;
    st.pPixelConstants = m_afPsConstants;
  }
  // What becomes of a clear, draw or copy made now (the lock is held): with ORV_D3D_FRAMES_ONLY,
  // only the frames that are written are drawn. The first present after a watched line
  // ("TEXT" or "TEXT+1") may be the frame being built, so while such a line is awaited the
  // frame's calls are kept and drawn, in their order, when it comes.
  // Clears of frames that are not drawn are kept too: a frame that draws nothing but clears
  // (a screen between modes) is cleared at its present, so the frames after it start from what
  // it left.
  enum class ERaster { kSkip, kDraw, kKeep };
  ERaster RasterMode(bool bClear = false) {
    if (!g_bReference || !g_bRasterOn) return ERaster::kSkip;
    // When frames are drawn without selection, or this one is already known to be written, nothing
    // needs to be kept.
    if (!g_bFramesOnly || g_bDrawFrame) return ERaster::kDraw;
    // Draws and copies mark the frame; Present then no longer treats it as one made of clears
    // alone.
    if (!bClear) m_bFrameDraws = true;
    bool bAwaited = false;
    for (size_t i = 0; i < g_lineFrames.size(); ++i) {
      const SLineFrame& f = g_lineFrames[i];
      // Entries with a higher count are settled by Present a frame ahead, and those with a base
      // have had their line already, so neither can begin in the middle of this frame.
      if (f.nAfter != 1 || f.nBase >= 0) continue;
      if (g_lineSeen[i].load()) {
        // The line came during this frame. What was kept so far is drawn before the current call
        // goes ahead, which preserves the order of the calls.
        g_bDrawFrame = true;
        DrawKept();
        return ERaster::kDraw;
      }
      bAwaited = true;
    }
    return bAwaited || bClear ? ERaster::kKeep : ERaster::kSkip;
  }
  // A kept call: copies of the state it read, its own vertices and indices for the calls that
  // pass them, and the resources whose memory it reads or writes.
  struct SKept {
    enum class EKind { kClear, kDraw, kCopy } eKind = EKind::kDraw;
    SView v;
    DWORD adwStates[D3DRS_STATE_COUNT];
    DWORD adwSampler[D3DSAMPLER_SLOTS][D3DSAMP_STATE_COUNT];
    float afVs[256 * 4], afPs[224 * 4];
    std::vector<D3DVERTEXELEMENT9> elements;
    std::vector<uint8_t> vertices, indices;
    // call.pIndices points at this member, and v.st at the arrays above, so a kept call must not
    // move in memory. m_kept therefore holds it by unique_ptr, and growing the vector does not
    // disturb it.
    refdev::IndexData ib;
    refdev::DrawCall call;
    std::shared_ptr<const refdev::ShaderProgram> pVs, pPs;
    const char* pszMethod = "";
    std::vector<D3DRECT> rects;
    DWORD dwFlags = 0, dwStencil = 0;
    D3DCOLOR color = 0;
    float z = 0.0f;
    refdev::Surface source, dest;
    bool bSourceRect = false, bDestRect = false, bLinear = false;
    RECT sourceRect{}, destRect{};
    std::vector<CResourceCore*> resources;
    std::vector<uint64_t> ids;
    uint64_t uSerial = 0;
    void Uses(CResourceCore* p) {
      resources.push_back(p);
      ids.push_back(p->m_uId);
    }
  };
  // Bounds what one frame can hold on to, as each entry carries full copies of the states and
  // constants. Clears and draws beyond it are counted as skipped.
  static constexpr size_t kMaxKept = 65536;
  // Goes to the real class first; the base interface by itself has no relation to CResourceCore.
  static CResourceCore* Core(IDirect3DBaseTexture9* p) {
    if (p->GetType() == D3DRTYPE_CUBETEXTURE) return static_cast<CCubeTexture*>(p);
    return static_cast<CTexture*>(p);
  }
  // Keeps a clear or draw with the device's state as it is now; null when too many are kept.
  SKept* Keep(SKept::EKind eKind, const SView& v) {
    if (m_kept.size() >= kMaxKept) {
      ++g_nSkippedCalls;
      return nullptr;
    }
    auto p = std::make_unique<SKept>();
    p->eKind = eKind;
    // The copy still points at the device's live arrays and into the caller's view, so the
    // pointers are redirected to this object's own copies below.
    p->v = v;
    std::memcpy(p->adwStates, m_adwStates, sizeof(m_adwStates));
    std::memcpy(p->adwSampler, m_adwSampler, sizeof(m_adwSampler));
    std::memcpy(p->afVs, m_afVsConstants, sizeof(m_afVsConstants));
    std::memcpy(p->afPs, m_afPsConstants, sizeof(m_afPsConstants));
    refdev::DrawState& st = p->v.st;
    st.pStates = p->adwStates;
    st.pSamplers = p->adwSampler;
    st.pVertexConstants = p->afVs;
    st.pPixelConstants = p->afPs;
    for (int i = 0; i < static_cast<int>(D3DSAMPLER_SLOTS); ++i)
      if (m_apTextures[i]) {
        st.apTextures[i] = &p->v.textures[i];
        p->Uses(Core(m_apTextures[i]));
      }
    if (v.st.pElements) {
      p->elements.assign(v.st.pElements, v.st.pElements + v.st.nElements);
      st.pElements = p->elements.data();
    }
    // The owner is recorded instead of the surface, since a level lives and dies with its texture.
    if (m_apTargets[0]) p->Uses(static_cast<CSurface*>(m_apTargets[0])->Owner());
    if (m_pDepth) p->Uses(static_cast<CSurface*>(m_pDepth)->Owner());
    for (const SStream& s : m_streams)
      if (s.pBuffer) p->Uses(static_cast<CVertexBuffer*>(s.pBuffer));
    // Writes made after this point get a higher serial, which is how DrawKept recognises them.
    p->uSerial = g_nWriteSerial;
    // From now on freed resources leave their ids behind and discarding buffer locks save the old
    // memory.
    g_bKeeping = true;
    m_kept.push_back(std::move(p));
    return m_kept.back().get();
  }
  // Keeps a draw; stream 0 and the indices are copied when the caller passed them (UP draws).
  void KeepDraw(const char* pszMethod, const SView& v, const refdev::DrawCall& call, bool bOwnVertices,
                CIndexBuffer* pIb) {
    auto* pVs = static_cast<CVertexShader*>(m_pVertexShader);
    auto* pPs = static_cast<CPixelShader*>(m_pPixelShader);
    if ((pVs && !pVs->m_pProgram) || (pPs && !pPs->m_pProgram)) return;  // refused when drawn
    SKept* p = Keep(SKept::EKind::kDraw, v);
    if (!p) return;
    p->pszMethod = pszMethod;
    // The shared pointers keep the programs alive even if the shaders are released before the call
    // is drawn.
    p->pVs = pVs ? pVs->m_pProgram : nullptr;
    p->pPs = pPs ? pPs->m_pProgram : nullptr;
    p->call = call;
    // Memory passed to a UP draw may be reused as soon as the call returns, so it has to be
    // copied. The contents of bound buffers are not copied but tracked through Uses.
    if (bOwnVertices) {
      const refdev::Stream& s0 = v.st.streams[0];
      p->vertices.assign(s0.pData, s0.pData + s0.nSize);
      p->v.st.streams[0].pData = p->vertices.data();
    }
    if (call.pIndices) {
      p->ib = *call.pIndices;
      if (pIb) {
        p->Uses(pIb);
      } else {
        p->indices.assign(p->ib.pData, p->ib.pData + p->ib.nSize);
        p->ib.pData = p->indices.data();
      }
      // The caller's IndexData is a local variable of the draw method, so the kept call is pointed
      // at its own copy.
      p->call.pIndices = &p->ib;
    }
  }
  // Draws the kept calls in their order; a call whose memory was written from the CPU after it,
  // or freed, is not drawn (and counted). The kept calls hold their own state until they are
  // forgotten, so their small draws are drawn in one batch.
  void DrawKept() {
    {
      // The batch ends with this block, before ForgetKept frees the states its draws still refer
      // to.
      refdev::Batch batch;
      for (const auto& p : m_kept) {
        bool bValid = true;
        // The id is looked up first: the pointer of a freed resource must not be followed, and the
        // && stops before it.
        for (size_t i = 0; i < p->ids.size() && bValid; ++i)
          bValid = !g_goneResources.count(p->ids[i]) && p->resources[i]->m_uWritten <= p->uSerial;
        if (!bValid) {
          ++g_nSkippedCalls;
          continue;
        }
        switch (p->eKind) {
          case SKept::EKind::kClear:
            // Passing no rectangles clears the whole viewport in Direct3D, so an empty list goes
            // on as null.
            refdev::Clear(p->v.st, static_cast<DWORD>(p->rects.size()), p->rects.empty() ? nullptr : p->rects.data(),
                          p->dwFlags, p->color, p->z, p->dwStencil);
            break;
          case SKept::EKind::kCopy:
            // The views were taken after the first copy and share the memory of the surfaces, so
            // this repeat picks up what the kept draws before it have put into the source.
            refdev::Copy(p->source, p->bSourceRect ? &p->sourceRect : nullptr, p->dest, p->bDestRect ? &p->destRect : nullptr,
                         p->bLinear);
            break;
          case SKept::EKind::kDraw: {
            p->v.st.pVertexShader = p->pVs.get();
            p->v.st.pPixelShader = p->pPs.get();
            // The caller has long been told that the draw succeeded, so a refusal found here can
            // just be logged.
            bool bRefused = true;
            const std::string error = refdev::Draw(p->v.st, p->call, &bRefused);
            if (!error.empty()) Log("%s %s: %s", p->pszMethod, bRefused ? "refused" : "bounded", error.c_str());
            break;
          }
        }
      }
    }
    ForgetKept();
  }
  void ForgetKept() {
    m_kept.clear();
    g_bKeeping = false;
    // Freed ids and saved buffer memory matter to kept calls alone, so they go together with them,
    // after the calls that point at that memory.
    g_goneResources.clear();
    g_discarded.clear();
  }
  // Runs a draw on the reference rasterizer; a refused draw or a shader without a program
  // fails with D3DERR_INVALIDCALL and a log line.
  HRESULT RefDraw(const char* pszMethod, SView* v, const refdev::DrawCall& call) {
    std::string error;
    // Stays true for a missing program, which does not reach refdev. An error that comes back with
    // false is logged as bounded, and the draw still counts as a success.
    bool bRefused = true;
    auto* pVs = static_cast<CVertexShader*>(m_pVertexShader);
    auto* pPs = static_cast<CPixelShader*>(m_pPixelShader);
    if (pVs && !pVs->m_pProgram) error = "vertex shader without a program: " + pVs->m_error;
    else if (pPs && !pPs->m_pProgram) error = "pixel shader without a program: " + pPs->m_error;
    else {
      v->st.pVertexShader = pVs ? pVs->m_pProgram.get() : nullptr;
      v->st.pPixelShader = pPs ? pPs->m_pProgram.get() : nullptr;
      error = refdev::Draw(v->st, call, &bRefused);
    }
    if (error.empty()) return D3D_OK;
    Log("%s %s: %s", pszMethod, bRefused ? "refused" : "bounded", error.c_str());
    return bRefused ? D3DERR_INVALIDCALL : D3D_OK;
  }
  HRESULT BeginScene() override {
    Guard lock(g_lock);
    // Scenes do not nest: a second BeginScene fails and leaves the open scene as it is.
    if (m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = true;
    // The scene's small draws wait and are drawn together (at its end, or before anything reads
    // or writes the memory they use).
    refdev::BeginBatch();
    Log("BeginScene");
    return D3D_OK;
  }
  HRESULT EndScene() override {
    Guard lock(g_lock);
    if (!m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = false;
    refdev::EndBatch();
    Log("EndScene");
    return D3D_OK;
  }
  HRESULT Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z, DWORD dwStencil) override {
    if (dwCount && !pRects) return D3DERR_INVALIDCALL;
    Log("Clear flags=%u color=0x%08X z=%g stencil=%u", dwFlags, color, static_cast<double>(z), dwStencil);
    Guard lock(g_lock);
    // Passing true keeps a clear from marking the frame as one that draws; such clears are kept
    // even when no line is awaited.
    if (const ERaster e = RasterMode(true); e != ERaster::kSkip) {
      SView v;
      MakeView(&v);
      if (e == ERaster::kDraw) {
        refdev::Clear(v.st, dwCount, pRects, dwFlags, color, z, dwStencil);
      } else if (SKept* p = Keep(SKept::EKind::kClear, v)) {
        // The rectangles are copied because the caller's array need not outlive the call.
        if (dwCount) p->rects.assign(pRects, pRects + dwCount);
        p->dwFlags = dwFlags;
        p->color = color;
        p->z = z;
        p->dwStencil = dwStencil;
      }
    }
    return D3D_OK;
  }
  HRESULT SetViewport(const D3DVIEWPORT9* p) override {
    if (!p) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    m_viewport = *p;
    Log("SetViewport %u %u %u %u %g %g", p->X, p->Y, p->Width, p->Height, static_cast<double>(p->MinZ),
        static_cast<double>(p->MaxZ));
    return D3D_OK;
  }
  HRESULT GetViewport(D3DVIEWPORT9* p) override {
    if (!p) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    *p = m_viewport;
    return D3D_OK;
  }
  HRESULT SetScissorRect(const RECT* pRect) override {
    if (!pRect) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    m_scissor = *pRect;
    Log("SetScissorRect %d %d %d %d", m_scissor.left, m_scissor.top, m_scissor.right, m_scissor.bottom);
    return D3D_OK;
  }
  HRESULT GetScissorRect(RECT* pRect) override {
    if (!pRect) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    *pRect = m_scissor;
    return D3D_OK;
  }
  // Render and sampler states are single words, set and read without the stand-in's lock
  // (a call's log line takes it).
  static void StoreState(DWORD& dw, DWORD dwValue) { std::atomic_ref<DWORD>(dw).store(dwValue, std::memory_order_relaxed); }
  static DWORD LoadState(DWORD& dw) { return std::atomic_ref<DWORD>(dw).load(std::memory_order_relaxed); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue) override {
    if (eState >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
    StoreState(m_adwStates[eState], dwValue);
    Log("SetRenderState %u 0x%08X", static_cast<uint32_t>(eState), dwValue);
    return D3D_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE eState, DWORD* pdwValue) override {
    if (eState >= D3DRS_STATE_COUNT || !pdwValue) return D3DERR_INVALIDCALL;
    *pdwValue = LoadState(m_adwStates[eState]);
    return D3D_OK;
  }
  // Slots 0 to 15 are the pixel samplers; 16 to 20 are the displacement sampler and the four
  // vertex samplers after it. D3DDMAPSAMPLER + 1, the first vertex sampler, goes to slot 17, and
  // numbers outside both ranges give -1.
  static int SamplerSlot(DWORD dwSampler) {
    if (dwSampler < 16) return static_cast<int>(dwSampler);
    if (dwSampler >= D3DDMAPSAMPLER && dwSampler < D3DDMAPSAMPLER + 5) return static_cast<int>(16 + dwSampler - D3DDMAPSAMPLER);
    return -1;
  }
  HRESULT SetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE eType, DWORD dwValue) override {
    const int s = SamplerSlot(dwSampler);
    if (s < 0 || eType >= D3DSAMP_STATE_COUNT) return D3DERR_INVALIDCALL;
    StoreState(m_adwSampler[s][eType], dwValue);
    Log("SetSamplerState %u %u 0x%08X", dwSampler, static_cast<uint32_t>(eType), dwValue);
    return D3D_OK;
  }
  HRESULT GetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE eType, DWORD* pdwValue) override {
    const int s = SamplerSlot(dwSampler);
    if (s < 0 || eType >= D3DSAMP_STATE_COUNT || !pdwValue) return D3DERR_INVALIDCALL;
    *pdwValue = LoadState(m_adwSampler[s][eType]);
    return D3D_OK;
  }
  void SetGammaRamp(UINT uSwapChain, DWORD dwFlags, const D3DGAMMARAMP* pRamp) override {
    if (!pRamp) return;
    Guard lock(g_lock);
    m_gamma = *pRamp;
    Log("SetGammaRamp %u %u", uSwapChain, dwFlags);
  }

  // Resources.
  template <class T, class TOut>
  HRESULT Register(T* p, TOut** ppOut, const char*) {
    // The list takes no reference: the caller gets the one the resource was born with, and the
    // final Release takes the resource off the list again.
    m_resources.push_back(p);
    *ppOut = p;
    return D3D_OK;
  }
  // Comes before a creation method's checks of sizes and formats, so an injected failure wins over
  // an invalid argument. Null output pointers are refused earlier and do not use one up.
  HRESULT Failure(const char* pszMethod) {
    HRESULT hr = TakeFailureLocked(pszMethod);
    if (FAILED(hr)) Log("%s hr=0x%08X", pszMethod, static_cast<uint32_t>(hr));
    return hr;
  }
  // The upper limit also bounds the memory of a level, whose size is computed straight from these
  // numbers.
  static bool Invalid(UINT w, UINT h) { return w == 0 || h == 0 || w > 16384 || h > 16384; }

  HRESULT CreateTexture(UINT w, UINT h, UINT uLevels, DWORD dwUsage, D3DFORMAT f, D3DPOOL ePool,
                        IDirect3DTexture9** pp, HANDLE*) override {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreateTexture"); FAILED(hr)) return hr;
    // Direct3D 9 allows render target and depth usage in the default pool alone.
    if (Invalid(w, h) || ((dwUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && ePool != D3DPOOL_DEFAULT))
      return D3DERR_INVALIDCALL;
    Log("CreateTexture %ux%u levels=%u usage=0x%X format=%u pool=%u", w, h, uLevels, dwUsage, f, ePool);
    return Register(new CTexture(this, w, h, uLevels, dwUsage, f, ePool), pp, "texture");
  }
  HRESULT CreateCubeTexture(UINT uEdge, UINT uLevels, DWORD dwUsage, D3DFORMAT f, D3DPOOL ePool,
                            IDirect3DCubeTexture9** pp, HANDLE*) override {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreateCubeTexture"); FAILED(hr)) return hr;
    if (Invalid(uEdge, uEdge)) return D3DERR_INVALIDCALL;
    Log("CreateCubeTexture %u levels=%u usage=0x%X format=%u pool=%u", uEdge, uLevels, dwUsage, f, ePool);
    return Register(new CCubeTexture(this, uEdge, uLevels, dwUsage, f, ePool), pp, "cube");
  }
  HRESULT CreateVertexBuffer(UINT uLength, DWORD dwUsage, DWORD dwFVF, D3DPOOL ePool, IDirect3DVertexBuffer9** pp,
                             HANDLE*) override {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreateVertexBuffer"); FAILED(hr)) return hr;
    // Lengths above 1 GiB are refused before the memory is allocated, since the buffer allocates
    // and clears its full size at once.
    if (uLength == 0 || uLength > (1u << 30)) return D3DERR_INVALIDCALL;
    Log("CreateVertexBuffer %u usage=0x%X pool=%u", uLength, dwUsage, ePool);
    if (dwUsage & D3DUSAGE_DYNAMIC) g_nDynamicBuffers.fetch_add(1);
    D3DVERTEXBUFFER_DESC d{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, dwUsage, ePool, uLength, dwFVF};
    return Register(new CVertexBuffer(this, d, D3DRTYPE_VERTEXBUFFER), pp, "vb");
  }
  HRESULT CreateIndexBuffer(UINT uLength, DWORD dwUsage, D3DFORMAT f, D3DPOOL ePool, IDirect3DIndexBuffer9** pp,
                            HANDLE*) override {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreateIndexBuffer"); FAILED(hr)) return hr;
    if (uLength == 0 || uLength > (1u << 30) || (f != D3DFMT_INDEX16 && f != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    Log("CreateIndexBuffer %u usage=0x%X format=%u pool=%u", uLength, dwUsage, f, ePool);
    if (dwUsage & D3DUSAGE_DYNAMIC) g_nDynamicBuffers.fetch_add(1);
    D3DINDEXBUFFER_DESC d{f, D3DRTYPE_INDEXBUFFER, dwUsage, ePool, uLength};
    return Register(new CIndexBuffer(this, d, D3DRTYPE_INDEXBUFFER), pp, "ib");
  }
  // Shared body of the three surface creators. The method name serves both as the key for injected
  // failures and as the start of the log line.
  HRESULT CreateSurface(const char* pszMethod, UINT w, UINT h, D3DFORMAT f, DWORD dwUsage, D3DPOOL ePool,
                        IDirect3DSurface9** pp) {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure(pszMethod); FAILED(hr)) return hr;
    if (Invalid(w, h)) return D3DERR_INVALIDCALL;
    Log("%s %ux%u format=%u pool=%u", pszMethod, w, h, f, ePool);
    D3DSURFACE_DESC d{f, D3DRTYPE_SURFACE, dwUsage, ePool, D3DMULTISAMPLE_NONE, 0, w, h};
    return Register(new CSurface(this, d, nullptr), pp, "surface");
  }
  HRESULT CreateRenderTarget(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9** pp,
                             HANDLE*) override {
    return CreateSurface("CreateRenderTarget", w, h, f, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, pp);
  }
  HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                    IDirect3DSurface9** pp, HANDLE*) override {
    return CreateSurface("CreateDepthStencilSurface", w, h, f, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, pp);
  }
  HRESULT CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT f, D3DPOOL ePool, IDirect3DSurface9** pp,
                                      HANDLE*) override {
    return CreateSurface("CreateOffscreenPlainSurface", w, h, f, 0, ePool, pp);
  }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements, IDirect3DVertexDeclaration9** pp) override {
    if (!pElements || !pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreateVertexDeclaration"); FAILED(hr)) return hr;
    uint32_t n = 0;
    // The array ends with an element whose stream is 0xFF. Up to 64 elements may come before it; a
    // longer one is refused, so an array without the marker is not read on and on.
    while (pElements[n].Stream != 0xFF) {
      if (++n > 64) return D3DERR_INVALIDCALL;
    }
    Log("CreateVertexDeclaration %u", n);
    return Register(new CDecl(this, pElements, n), pp, "decl");
  }
  HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** pp) override {
    if (!pFunction || !pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreateVertexShader"); FAILED(hr)) return hr;
    // Direct3D passes no length with the code, so the check walks to the end token and returns the
    // count of DWORDs; 0 means malformed code or another shader version.
    const size_t n = d3d9sim::CheckShaderCode(pFunction, d3d9sim::kMaxShaderDwords, d3d9sim::kVertexShaderCode);
    if (n == 0) {
      Log("CreateVertexShader refused");
      return D3DERR_INVALIDCALL;
    }
    Log("CreateVertexShader %zu", n);
    auto* pShader = new CVertexShader(this, n);
    // Code that cannot be decoded still yields a shader, with the reason stored in m_error; the
    // draws that use it are refused in RefDraw.
    if (g_bReference) {
      pShader->m_pProgram = refdev::ParseShader(pFunction, n, false, &pShader->m_error);
      if (!pShader->m_pProgram) Log("CreateVertexShader no program: %s", pShader->m_error.c_str());
    }
    return Register(pShader, pp, "vs");
  }
  HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** pp) override {
    if (!pFunction || !pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    Guard lock(g_lock);
    if (HRESULT hr = Failure("CreatePixelShader"); FAILED(hr)) return hr;
    const size_t n = d3d9sim::CheckShaderCode(pFunction, d3d9sim::kMaxShaderDwords, d3d9sim::kPixelShaderCode);
    if (n == 0) {
      Log("CreatePixelShader refused");
      return D3DERR_INVALIDCALL;
    }
    Log("CreatePixelShader %zu", n);
    auto* pShader = new CPixelShader(this, n);
    if (g_bReference) {
      pShader->m_pProgram = refdev::ParseShader(pFunction, n, true, &pShader->m_error);
      if (!pShader->m_pProgram) Log("CreatePixelShader no program: %s", pShader->m_error.c_str());
    }
    return Register(pShader, pp, "ps");
  }

  // Targets.
  HRESULT GetBackBuffer(UINT uSwapChain, UINT uIndex, D3DBACKBUFFER_TYPE, IDirect3DSurface9** pp) override {
    // There is one swap chain with one back buffer, so 0 is the valid index for both.
    if (!pp || uSwapChain != 0 || uIndex != 0) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    // The caller must give this reference back before Reset, which refuses while the count is
    // above the device's own.
    m_pBackBuffer->AddRef();
    *pp = m_pBackBuffer;
    return D3D_OK;
  }
  HRESULT GetRenderTarget(DWORD dwIndex, IDirect3DSurface9** pp) override {
    if (!pp || dwIndex >= 4) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    *pp = m_apTargets[dwIndex];
    // An empty slot is an error here, whereas GetTexture reports success with a null pointer.
    if (!*pp) return D3DERR_NOTFOUND;
    (*pp)->AddRef();
    return D3D_OK;
  }
  HRESULT SetRenderTarget(DWORD dwIndex, IDirect3DSurface9* pSurface) override {
    // Slot 0 cannot be unbound; slots 1 to 3 accept null.
    if (dwIndex >= 4 || (dwIndex == 0 && !pSurface)) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_apTargets[dwIndex]), pSurface);
    Log("SetRenderTarget %u %s", dwIndex, Name(pSurface));
    // A new target 0 sets the viewport and the scissor rectangle to its full size.
    if (dwIndex == 0) {
      const D3DSURFACE_DESC& d = static_cast<CSurface*>(pSurface)->m_desc;
      m_viewport = D3DVIEWPORT9{0, 0, d.Width, d.Height, 0.0f, 1.0f};
      m_scissor = RECT{0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
    }
    return D3D_OK;
  }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** pp) override {
    if (!pp) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    *pp = m_pDepth;
    if (!*pp) return D3DERR_NOTFOUND;
    (*pp)->AddRef();
    return D3D_OK;
  }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* pSurface) override {
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pDepth), pSurface);
    Log("SetDepthStencilSurface %s", Name(pSurface));
    return D3D_OK;
  }
  // Surfaces are logged by their role and not by address, so these lines do not change from run to
  // run.
  const char* Name(IDirect3DSurface9* p) const {
    if (!p) return "null";
    if (p == m_pBackBuffer) return "backbuffer";
    if (p == m_pAutoDepth) return "autodepth";
    return "surface";
  }
  HRESULT CopySurface(const char* pszMethod, IDirect3DSurface9* pSource, IDirect3DSurface9* pDest,
                      const RECT* pSourceRect = nullptr, const RECT* pDestRect = nullptr, bool bLinear = false) {
    if (!pSource || !pDest) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    if (HRESULT hr = Failure(pszMethod); FAILED(hr)) return hr;
    auto* s = static_cast<CSurface*>(pSource);
    auto* d = static_cast<CSurface*>(pDest);
    Log("%s", pszMethod);
    // The copy is made whatever RasterMode answers; the answer decides whether it is also kept.
    // RasterMode is asked first because it may draw kept calls whose result the copy reads.
    if (g_bReference) {
      // A copy among kept calls is made now and again when they are drawn.
      const ERaster e = RasterMode();
      // Rectangles, scaling and format conversion as the platform does them.
      const std::string error = refdev::Copy(s->View(), pSourceRect, d->View(), pDestRect, bLinear);
      // This makes earlier kept calls that use the destination invalid. The copy kept below notes
      // its serial after this step, so it stays valid itself.
      d->Touch();
      // A copy does not go through Keep, since it needs none of the draw state, so the limit is
      // tested here as well.
      if (error.empty() && e == ERaster::kKeep && m_kept.size() < kMaxKept) {
        auto p = std::make_unique<SKept>();
        p->eKind = SKept::EKind::kCopy;
        p->source = s->View();
        p->dest = d->View();
        if ((p->bSourceRect = pSourceRect != nullptr)) p->sourceRect = *pSourceRect;
        if ((p->bDestRect = pDestRect != nullptr)) p->destRect = *pDestRect;
        p->bLinear = bLinear;
        p->Uses(s->Owner());
        p->Uses(d->Owner());
        p->uSerial = g_nWriteSerial;
        g_bKeeping = true;
        m_kept.push_back(std::move(p));
      }
      if (error.empty()) return D3D_OK;
      Log("%s refused: %s", pszMethod, error.c_str());
      return D3DERR_INVALIDCALL;
    }
    // Without the rasterizer the bytes are copied as they lie, up to the smaller of the two sizes,
    // and the rectangles play no part.
    std::memcpy(d->m_memory.data(), s->m_memory.data(), std::min(s->m_memory.size(), d->m_memory.size()));
    return D3D_OK;
  }
  HRESULT GetRenderTargetData(IDirect3DSurface9* pTarget, IDirect3DSurface9* pDest) override {
    return CopySurface("GetRenderTargetData", pTarget, pDest);
  }
  HRESULT UpdateSurface(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                        const POINT* pDestPoint) override {
    // Null surfaces go on to CopySurface, which returns the error.
    if (!pSource || !pDest || !g_bReference) return CopySurface("UpdateSurface", pSource, pDest);
    D3DSURFACE_DESC sd{};
    pSource->GetDesc(&sd);
    const RECT src = pSourceRect ? *pSourceRect : RECT{0, 0, static_cast<LONG>(sd.Width), static_cast<LONG>(sd.Height)};
    const LONG x = pDestPoint ? pDestPoint->x : 0, y = pDestPoint ? pDestPoint->y : 0;
    // UpdateSurface does not scale, so the destination takes the size of the source rectangle: (0,
    // 0, 64, 32) copied to the point (16, 8) lands in (16, 8, 80, 40).
    const RECT dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    return CopySurface("UpdateSurface", pSource, pDest, &src, &dst);
  }
  HRESULT StretchRect(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                      const RECT* pDestRect, DWORD dwFilter) override {
    if (!g_bReference && pSource && pDest) {
      // Without the rasterizer nothing draws into the surfaces: the copy moves no picture.
      Guard lock(g_lock);
      if (HRESULT hr = Failure("StretchRect"); FAILED(hr)) return hr;
      Log("StretchRect");
      return D3D_OK;
    }
    // Filter value 2 asks for linear filtering; with other values the copy is made without it.
    return CopySurface("StretchRect", pSource, pDest, pSourceRect, pDestRect, dwFilter == 2);
  }

  // Bindings and draws.
  static int StageSlot(DWORD dwStage) { return SamplerSlot(dwStage); }
  HRESULT SetTexture(DWORD dwStage, IDirect3DBaseTexture9* pTexture) override {
    const int s = StageSlot(dwStage);
    if (s < 0) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_apTextures[s]), pTexture);
    Log("SetTexture %u %s", dwStage, pTexture ? "texture" : "null");
    return D3D_OK;
  }
  HRESULT GetTexture(DWORD dwStage, IDirect3DBaseTexture9** pp) override {
    const int s = StageSlot(dwStage);
    if (s < 0 || !pp) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    *pp = m_apTextures[s];
    if (*pp) (*pp)->AddRef();
    return D3D_OK;
  }
  HRESULT SetStreamSource(UINT uStream, IDirect3DVertexBuffer9* pBuffer, UINT uOffset, UINT uStride) override {
    if (uStream >= 16) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_streams[uStream].pBuffer), pBuffer);
    m_streams[uStream].uOffset = uOffset;
    m_streams[uStream].uStride = uStride;
    Log("SetStreamSource %u %s %u %u", uStream, pBuffer ? "buffer" : "null", uOffset, uStride);
    return D3D_OK;
  }
  HRESULT SetStreamSourceFreq(UINT uStream, UINT uSetting) override {
    if (uStream >= 16) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    m_streams[uStream].uFreq = uSetting;
    Log("SetStreamSourceFreq %u 0x%08X", uStream, uSetting);
    return D3D_OK;
  }
  HRESULT SetIndices(IDirect3DIndexBuffer9* pIndices) override {
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pIndices), pIndices);
    Log("SetIndices %s", pIndices ? "buffer" : "null");
    return D3D_OK;
  }
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pDecl), pDecl);
    Log("SetVertexDeclaration %s", pDecl ? "decl" : "null");
    return D3D_OK;
  }
  HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override {
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pVertexShader), pShader);
    Log("SetVertexShader %s", pShader ? "shader" : "null");
    return D3D_OK;
  }
  HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override {
    Guard lock(g_lock);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pPixelShader), pShader);
    Log("SetPixelShader %s", pShader ? "shader" : "null");
    return D3D_OK;
  }
  HRESULT SetConstants(const char* pszWhat, float* pDest, UINT uRegisters, UINT uStart, const float* pData, UINT uCount) {
    // Compared this way round so that start plus count cannot overflow. With 256 registers and a
    // start of 250, a count of 6 passes and 7 fails.
    if (!pData || uStart > uRegisters || uCount > uRegisters - uStart) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    // A register is four floats, so it takes 4 array entries and 16 bytes.
    std::memcpy(pDest + uStart * 4, pData, static_cast<size_t>(uCount) * 16);
    // ORV_D3D_CALL_LOG_VALUES=1: the line also carries the values (at most 4 registers).
    static const bool s_bValues = [] {
      const char* p = std::getenv("ORV_D3D_CALL_LOG_VALUES");
      return p && std::strcmp(p, "1") == 0;
    }();
    if (!s_bValues) {
      Log("%s %u %u", pszWhat, uStart, uCount);
      return D3D_OK;
    }
    char values[16 * 16 * 4 + 1] = "";
    size_t n = 0;
    for (UINT i = 0; i < uCount * 4 && i < 16 && n < sizeof(values) - 20; ++i)
      n += static_cast<size_t>(std::snprintf(values + n, sizeof(values) - n, " %g", pData[i]));
    Log("%s %u %u =%s", pszWhat, uStart, uCount, values);
    return D3D_OK;
  }
  HRESULT SetVertexShaderConstantF(UINT uStart, const float* pData, UINT uCount) override {
    return SetConstants("SetVertexShaderConstantF", m_afVsConstants, 256, uStart, pData, uCount);
  }
  HRESULT SetPixelShaderConstantF(UINT uStart, const float* pData, UINT uCount) override {
    return SetConstants("SetPixelShaderConstantF", m_afPsConstants, 224, uStart, pData, uCount);
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE eType, UINT uStartVertex, UINT uCount) override {
    Guard lock(g_lock);
    // Draws need an open scene, as in Direct3D. The refusal comes before the log line, so a
    // refused draw does not show up among the calls.
    if (!m_bInScene) return D3DERR_INVALIDCALL;
    Log("DrawPrimitive %u %u %u", static_cast<uint32_t>(eType), uStartVertex, uCount);
    const ERaster e = RasterMode();
    // A skipped draw has been logged and reports success.
    if (e == ERaster::kSkip) return D3D_OK;
    SView v;
    MakeView(&v);
    refdev::DrawCall call;
    call.eType = eType;
    call.nPrimitives = uCount;
    call.nStart = uStartVertex;
    // A kept draw reports success at once, since its outcome is not known before it is drawn.
    if (e == ERaster::kKeep) return KeepDraw("DrawPrimitive", v, call, false, nullptr), D3D_OK;
    return RefDraw("DrawPrimitive", &v, call);
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE eType, INT nBase, UINT uMin, UINT uNum, UINT uStart,
                               UINT uCount) override {
    Guard lock(g_lock);
    // An indexed draw also needs a bound index buffer, which the code below reads without a
    // further check.
    if (!m_bInScene || !m_pIndices) return D3DERR_INVALIDCALL;
    Log("DrawIndexedPrimitive %u %d %u %u %u %u", static_cast<uint32_t>(eType), nBase, uMin, uNum, uStart, uCount);
    const ERaster e = RasterMode();
    if (e == ERaster::kSkip) return D3D_OK;
    SView v;
    MakeView(&v);
    auto* pIb = static_cast<CIndexBuffer*>(m_pIndices);
    refdev::IndexData ib{pIb->m_memory.data(), pIb->m_memory.size(), pIb->m_desc.Format == D3DFMT_INDEX32};
    refdev::DrawCall call;
    call.eType = eType;
    call.nPrimitives = uCount;
    call.nBaseVertex = nBase;
    call.nStart = uStart;
    call.pIndices = &ib;
    if (e == ERaster::kKeep) return KeepDraw("DrawIndexedPrimitive", v, call, false, pIb), D3D_OK;
    return RefDraw("DrawIndexedPrimitive", &v, call);
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE eType, UINT uCount, const void* pVertices, UINT uStride) override {
    Guard lock(g_lock);
    if (!m_bInScene || !pVertices) return D3DERR_INVALIDCALL;
    Log("DrawPrimitiveUP %u %u %u", static_cast<uint32_t>(eType), uCount, uStride);
    const ERaster e = RasterMode();
    if (e == ERaster::kSkip) return D3D_OK;
    SView v;
    // The bound streams are gathered first, and stream 0 is then replaced in this view alone; the
    // device's own binding is not touched.
    MakeView(&v);
    // The caller's vertices are stream 0, as many as the primitives use.
    v.st.streams[0] = refdev::Stream{static_cast<const uint8_t*>(pVertices), static_cast<size_t>(std::min<uint64_t>(VertexCount(eType, uCount), 1u << 26)) * uStride, 0, uStride, 1};
    refdev::DrawCall call;
    call.eType = eType;
    call.nPrimitives = uCount;
    if (e == ERaster::kKeep) return KeepDraw("DrawPrimitiveUP", v, call, true, nullptr), D3D_OK;
    return RefDraw("DrawPrimitiveUP", &v, call);
  }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE eType, UINT uMin, UINT uNum, UINT uCount, const void* pIndices,
                                 D3DFORMAT eFormat, const void* pVertices, UINT uStride) override {
    Guard lock(g_lock);
    if (!m_bInScene || !pVertices || !pIndices || (eFormat != D3DFMT_INDEX16 && eFormat != D3DFMT_INDEX32))
      return D3DERR_INVALIDCALL;
    Log("DrawIndexedPrimitiveUP %u %u %u %u %u", static_cast<uint32_t>(eType), uMin, uNum, uCount, uStride);
    const ERaster e = RasterMode();
    if (e == ERaster::kSkip) return D3D_OK;
    SView v;
    MakeView(&v);
    // Vertices 0 .. uMin + uNum - 1 of the caller's memory; indices as many as the primitives use.
    v.st.streams[0] = refdev::Stream{static_cast<const uint8_t*>(pVertices), (static_cast<size_t>(uMin) + uNum) * uStride, 0, uStride, 1};
    // The 64-bit count and the cap of 1 << 26 keep the byte size in range for a huge primitive
    // count. Ten triangles of a list use 30 indices, 60 bytes at 16 bits each.
    const size_t nIndexBytes = static_cast<size_t>(std::min<uint64_t>(VertexCount(eType, uCount), 1u << 26)) * (eFormat == D3DFMT_INDEX32 ? 4 : 2);
    refdev::IndexData ib{static_cast<const uint8_t*>(pIndices), nIndexBytes, eFormat == D3DFMT_INDEX32};
    refdev::DrawCall call;
    call.eType = eType;
    call.nPrimitives = uCount;
    call.pIndices = &ib;
    // The null index buffer tells KeepDraw that the indices are the caller's and have to be
    // copied.
    if (e == ERaster::kKeep) return KeepDraw("DrawIndexedPrimitiveUP", v, call, true, nullptr), D3D_OK;
    return RefDraw("DrawIndexedPrimitiveUP", &v, call);
  }
  // Vertices, or indices, that n primitives use: 5 lines of a strip take 6, 5 triangles of a list
  // take 15, and 5 of a strip or fan take 7. The result has 64 bits because 3 * n can exceed a
  // UINT.
  static uint64_t VertexCount(D3DPRIMITIVETYPE eType, UINT n) {
    switch (eType) {
      case D3DPT_POINTLIST: return n;
      case D3DPT_LINELIST: return 2ull * n;
      case D3DPT_LINESTRIP: return n ? n + 1ull : 0;
      case D3DPT_TRIANGLELIST: return 3ull * n;
      default: return n ? n + 2ull : 0;
    }
  }

  // Bookkeeping.
  size_t CountPool(D3DPOOL ePool) const {
    // The list holds what the Create methods registered. Implicit surfaces are not on it, and a
    // texture counts once, without its levels.
    size_t n = 0;
    for (CResourceCore* p : m_resources)
      if (p->m_ePool == ePool) ++n;
    return n;
  }
  void CreateImplicitSurfaces() {
    // A size of 0 becomes 1 and a format of 0 becomes X8R8G8B8, so the back buffer has some memory
    // to view and lock.
    const UINT w = m_params.BackBufferWidth ? m_params.BackBufferWidth : 1;
    const UINT h = m_params.BackBufferHeight ? m_params.BackBufferHeight : 1;
    const D3DFORMAT f = m_params.BackBufferFormat ? m_params.BackBufferFormat : D3DFMT_X8R8G8B8;
    D3DSURFACE_DESC bb{f, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, w, h};
    // The implicit surfaces are not registered with the device; with a null device pointer their
    // release does not look for them on its list either.
    m_pBackBuffer = new CSurface(nullptr, bb, nullptr);
    m_pAutoDepth = nullptr;
    if (m_params.EnableAutoDepthStencil) {
      D3DSURFACE_DESC dd{m_params.AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                         D3DMULTISAMPLE_NONE, 0, w, h};
      m_pAutoDepth = new CSurface(nullptr, dd, nullptr);
    }
  }
  void ReleaseImplicitSurfaces() {
    // Gives back the reference from creation. The bindings have to be dropped beforehand, or the
    // surface would live on through them.
    if (m_pBackBuffer) m_pBackBuffer->Release();
    if (m_pAutoDepth) m_pAutoDepth->Release();
    m_pBackBuffer = m_pAutoDepth = nullptr;
  }
  void ReleaseBindings() {
    for (auto*& p : m_apTargets) SetRef(reinterpret_cast<IDirect3DResource9**>(&p), nullptr);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pDepth), nullptr);
    for (auto*& p : m_apTextures) SetRef(reinterpret_cast<IDirect3DResource9**>(&p), nullptr);
    for (auto& s : m_streams) {
      SetRef(reinterpret_cast<IDirect3DResource9**>(&s.pBuffer), nullptr);
      // This also puts offset, stride and frequency back to 0, 0 and 1.
      s = SStream{};
    }
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pIndices), nullptr);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pDecl), nullptr);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pVertexShader), nullptr);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pPixelShader), nullptr);
  }
  // The states a fresh or reset device starts with; the implicit targets are bound.
  void ResetStates() {
    std::memset(m_adwStates, 0, sizeof(m_adwStates));
    // Depth testing starts enabled only if the device has an automatic depth buffer.
    m_adwStates[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? TRUE : FALSE;
    // The plain numbers here and below are Direct3D enumeration values, such as 3 for
    // D3DFILL_SOLID and 2 for D3DSHADE_GOURAUD.
    m_adwStates[D3DRS_FILLMODE] = 3;
    m_adwStates[D3DRS_SHADEMODE] = 2;
    m_adwStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_adwStates[D3DRS_LASTPIXEL] = TRUE;
    // Source factor one and destination factor zero: blending that is enabled without setting
    // factors replaces the target's colour.
    m_adwStates[D3DRS_SRCBLEND] = 2;
    m_adwStates[D3DRS_DESTBLEND] = 1;
    m_adwStates[D3DRS_CULLMODE] = 3;
    m_adwStates[D3DRS_ZFUNC] = 4;
    m_adwStates[D3DRS_ALPHAFUNC] = 8;
    m_adwStates[D3DRS_STENCILFAIL] = m_adwStates[D3DRS_STENCILZFAIL] = m_adwStates[D3DRS_STENCILPASS] = 1;
    m_adwStates[D3DRS_STENCILFUNC] = 8;
    m_adwStates[D3DRS_STENCILMASK] = m_adwStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_adwStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_adwStates[D3DRS_LIGHTING] = TRUE;
    m_adwStates[D3DRS_CCW_STENCILFAIL] = m_adwStates[D3DRS_CCW_STENCILZFAIL] = m_adwStates[D3DRS_CCW_STENCILPASS] = 1;
    m_adwStates[D3DRS_CCW_STENCILFUNC] = 8;
    // 15 sets the bits of the four channels, so red, green, blue and alpha are written.
    m_adwStates[D3DRS_COLORWRITEENABLE] = m_adwStates[D3DRS_COLORWRITEENABLE1] = 15;
    m_adwStates[D3DRS_COLORWRITEENABLE2] = m_adwStates[D3DRS_COLORWRITEENABLE3] = 15;
    m_adwStates[D3DRS_BLENDOP] = m_adwStates[D3DRS_BLENDOPALPHA] = 1;
    m_adwStates[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    m_adwStates[D3DRS_SRCBLENDALPHA] = 2;
    m_adwStates[D3DRS_DESTBLENDALPHA] = 1;
    const float fOne = 1.0f, fSixtyFour = 64.0f;
    // Float states are kept as their bit pattern in a DWORD, so they are copied bytewise: 1.0f is
    // stored as 0x3F800000.
    std::memcpy(&m_adwStates[D3DRS_POINTSIZE], &fOne, 4);
    std::memcpy(&m_adwStates[D3DRS_POINTSIZE_MIN], &fOne, 4);
    std::memcpy(&m_adwStates[D3DRS_POINTSIZE_MAX], &fSixtyFour, 4);
    for (auto& s : m_adwSampler) {
      std::memset(s, 0, sizeof(s));
      // A value of 1 means wrapping for the address modes and point sampling for the filters set
      // below.
      s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = 1;
      s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = 1;
      s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    m_viewport = D3DVIEWPORT9{0, 0, m_pBackBuffer->m_desc.Width, m_pBackBuffer->m_desc.Height, 0.0f, 1.0f};
    m_scissor = RECT{0, 0, static_cast<LONG>(m_viewport.Width), static_cast<LONG>(m_viewport.Height)};
    // Bindings take references of their own, so the back buffer's count is 2 while it is bound;
    // Reset relies on dropping them before it compares with 1.
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_apTargets[0]), m_pBackBuffer);
    SetRef(reinterpret_cast<IDirect3DResource9**>(&m_pDepth), m_pAutoDepth);
  }

  // A synchronised present waits for the next refresh of the display mode, as a real one
  // would; the headless run keeps a person-readable pace that way.
  void Pace() {
    bool bPaced;
    UINT uHz;
    {
      Guard lock(g_lock);
      bPaced = Paced() && m_params.PresentationInterval == D3DPRESENT_INTERVAL_ONE;
      // A windowed device follows the desktop's refresh rate; a full-screen one uses its own if
      // the parameters give one.
      uHz = m_params.Windowed || m_params.FullScreen_RefreshRateInHz == 0 ? g_mode.RefreshRate
                                                                          : m_params.FullScreen_RefreshRateInHz;
    }
    if (!bPaced || uHz == 0) return;
    auto period = std::chrono::nanoseconds(1000000000LL / uHz);
    auto now = std::chrono::steady_clock::now();
    if (m_nextPresent < now || m_nextPresent > now + period) m_nextPresent = now;
    m_nextPresent += period;
    std::this_thread::sleep_until(m_nextPresent);
  }

  std::atomic<ULONG> m_nRef{1};
  std::chrono::steady_clock::time_point m_nextPresent{};
  // Still 0 at the first present, so that difference covers the process from its start; Present
  // prints no cost for frame 1.
  double m_lastPresentCpuMs = 0.0;
  D3DPRESENT_PARAMETERS m_params;
  DWORD m_dwFlags;
  DWORD m_adwStates[D3DRS_STATE_COUNT];
  DWORD m_adwSampler[D3DSAMPLER_SLOTS][D3DSAMP_STATE_COUNT];
  D3DVIEWPORT9 m_viewport{};
  RECT m_scissor{};
  D3DGAMMARAMP m_gamma{};
  float m_afVsConstants[256 * 4] = {};
  float m_afPsConstants[224 * 4] = {};
  // Owned through the reference from creation, in addition to the one a binding takes.
  CSurface* m_pBackBuffer = nullptr;
  CSurface* m_pAutoDepth = nullptr;
  // Each bound pointer from here on holds one reference and has to be changed through SetRef.
  IDirect3DSurface9* m_apTargets[4] = {};
  IDirect3DSurface9* m_pDepth = nullptr;
  IDirect3DBaseTexture9* m_apTextures[D3DSAMPLER_SLOTS] = {};
  SStream m_streams[16];
  IDirect3DIndexBuffer9* m_pIndices = nullptr;
  IDirect3DVertexDeclaration9* m_pDecl = nullptr;
  IDirect3DVertexShader9* m_pVertexShader = nullptr;
  IDirect3DPixelShader9* m_pPixelShader = nullptr;
  std::vector<CResourceCore*> m_resources;
  bool m_bInScene = false;
  std::vector<std::unique_ptr<SKept>> m_kept;  // calls of the frame being built, while it may be written
  bool m_bFrameDraws = false;                   // the frame being built has made a draw call

private:
  // Private, so other code cannot delete a device; its end comes through Release.
  ~CDevice() override {
    // Dropping a binding may destroy a resource, which then takes itself off m_resources. This has
    // to happen before the loop below walks that list.
    ReleaseBindings();
    ReleaseImplicitSurfaces();
    // Resources the caller still holds outlive the device; they no longer report to it.
    for (CResourceCore* p : m_resources) p->m_pDevice = nullptr;
    --g_nLive;
  }
};

void DeviceForget(CDevice* pDevice, CResourceCore* pResource) {
  auto& v = pDevice->m_resources;
  v.erase(std::remove(v.begin(), v.end(), pResource), v.end());
}
IDirect3DDevice9* AsDevice(CDevice* pDevice) { return pDevice; }

class CDirect3D9 final : public IDirect3D9 {
public:
  CDirect3D9() { ++g_nLive; }
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    // No lock is needed: the object has no bookkeeping beyond its own atomic count and g_nLive.
    ULONG n = --m_nRef;
    if (n == 0) {
      --g_nLive;
      delete this;
    }
    return n;
  }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT uAdapter, D3DDISPLAYMODE* pMode) override {
    if (uAdapter != 0 || !pMode) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    ReadEnvLocked();
    if (FAILED(g_hrMode)) return g_hrMode;
    *pMode = g_mode;
    return D3D_OK;
  }
  UINT GetAdapterModeCount(UINT uAdapter, D3DFORMAT eFormat) override {
    // The adapter has modes for this one display format; other formats and adapters get a count of
    // 0.
    if (uAdapter != 0 || eFormat != D3DFMT_X8R8G8B8) return 0;
    Guard lock(g_lock);
    return static_cast<UINT>(ModesLocked().size());
  }
  HRESULT EnumAdapterModes(UINT uAdapter, D3DFORMAT eFormat, UINT uMode, D3DDISPLAYMODE* pMode) override {
    if (uAdapter != 0 || !pMode || eFormat != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    std::vector<D3DDISPLAYMODE> modes = ModesLocked();
    if (uMode >= modes.size()) return D3DERR_INVALIDCALL;
    // Taken after the index check, so a call past the end of the list does not use up an injected
    // failure.
    if (const HRESULT hr = TakeFailureLocked("EnumAdapterModes"); FAILED(hr)) return hr;
    *pMode = modes[uMode];
    return D3D_OK;
  }
  HRESULT CheckDeviceFormat(UINT uAdapter, D3DDEVTYPE eDeviceType, D3DFORMAT eAdapterFormat, DWORD dwUsage,
                            D3DRESOURCETYPE eType, D3DFORMAT eCheckFormat) override {
    if (uAdapter != 0 || eDeviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    Guard lock(g_lock);
    HRESULT hr = D3D_OK;
    // An entry for the exact usage wins over the one with usage 0, and either of them wins over
    // the built-in rules below.
    auto it = g_formats.find({eCheckFormat, dwUsage});
    if (it == g_formats.end()) it = g_formats.find({eCheckFormat, 0u});
    if (it != g_formats.end()) {
      hr = it->second ? D3D_OK : D3DERR_NOTAVAILABLE;
    } else {
      const bool bFourCcDepth = eCheckFormat == MAKEFOURCC('I', 'N', 'T', 'Z') || eCheckFormat == MAKEFOURCC('R', 'A', 'W', 'Z') ||
                                eCheckFormat == MAKEFOURCC('D', 'F', '2', '4') || eCheckFormat == MAKEFOURCC('D', 'F', '1', '6');
      // Real hardware offers these formats only in part, so they are reported as missing until
      // SetFormatSupported says otherwise.
      if (bFourCcDepth) hr = D3DERR_NOTAVAILABLE;
      if ((dwUsage & D3DUSAGE_DEPTHSTENCIL) && !IsDepthFormat(eCheckFormat)) hr = D3DERR_NOTAVAILABLE;
    }
    Log("CheckDeviceFormat adapter=%u format=%u usage=0x%X type=%u check=0x%08X hr=0x%08X", uAdapter, eAdapterFormat,
        dwUsage, static_cast<uint32_t>(eType), eCheckFormat, static_cast<uint32_t>(hr));
    return hr;
  }
  HRESULT CreateDevice(UINT uAdapter, D3DDEVTYPE eDeviceType, HWND__* hFocusWindow, DWORD dwBehaviorFlags,
                       D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice) override {
    HRESULT hr;
    {
      Guard lock(g_lock);
      ReadEnvLocked();
      hr = TakeFailureLocked("CreateDevice");
      if (SUCCEEDED(hr)) hr = g_hrCreateDevice;
    }
    // An argument error replaces an injected or standing result, so it is what the log line shows.
    if (uAdapter != 0 || !pParams || !ppDevice) hr = D3DERR_INVALIDCALL;
    // Logged before the failure is handled, so refused attempts appear among the calls too.
    Log("CreateDevice adapter=%u type=%u window=%p flags=0x%X hr=0x%08X", uAdapter, static_cast<uint32_t>(eDeviceType),
        static_cast<void*>(hFocusWindow), dwBehaviorFlags, static_cast<uint32_t>(hr));
    if (FAILED(hr)) {
      if (ppDevice) *ppDevice = nullptr;
      std::fprintf(stderr, "[d3d9] device creation failed: 0x%08X\n", static_cast<uint32_t>(hr));
      return hr;
    }
    CDevice* pDevice;
    {
      Guard lock(g_lock);
      pDevice = new CDevice(*pParams, dwBehaviorFlags);
      g_pLastDevice = pDevice;
      // The report is added once per process, however many devices are created.
      if (!g_bReportAdded) {
        g_bReportAdded = true;
        win32sim::AddExitReport(ExitReport);
      }
    }
    std::fprintf(stderr, "[d3d9] device created: %ux%u %s, flags 0x%X\n", pParams->BackBufferWidth,
                 pParams->BackBufferHeight, pParams->Windowed ? "windowed" : "full screen", dwBehaviorFlags);
    *ppDevice = pDevice;
    return D3D_OK;
  }

private:
  ~CDirect3D9() override = default;
  std::atomic<ULONG> m_nRef{1};
};

CDevice* Live(IDirect3DDevice9* p) { return static_cast<CDevice*>(p); }

void LogMarker(const char* pszWhat, D3DCOLOR color, const char16_t* pszName) {
  // Returns before the name is converted, since the text would go nowhere.
  if (!Logging()) return;
  char name[257];
  size_t n = 0;
  // Up to 256 characters are kept and those outside ASCII become '?'. A null name gives an empty
  // text.
  for (; pszName && pszName[n] && n < 256; ++n) name[n] = pszName[n] < 0x80 ? static_cast<char>(pszName[n]) : '?';
  name[n] = 0;
  Log("%s 0x%08X %s", pszWhat, color, name);
}

}  // namespace

IDirect3D9* Direct3DCreate9(UINT uSdkVersion) {
  {
    Guard lock(g_lock);
    // A refused creation returns before the log line, so it leaves no trace among the calls.
    if (g_bCreateFails || uSdkVersion != D3D_SDK_VERSION) return nullptr;
  }
  Log("Direct3DCreate9 %u", uSdkVersion);
  return new CDirect3D9();
}

int D3DPERF_BeginEvent(D3DCOLOR color, const char16_t* pszName) {
  LogMarker("D3DPERF_BeginEvent", color, pszName);
  return 0;
}
int D3DPERF_EndEvent() {
  Log("D3DPERF_EndEvent");
  return 0;
}
void D3DPERF_SetMarker(D3DCOLOR color, const char16_t* pszName) { LogMarker("D3DPERF_SetMarker", color, pszName); }
// A nonzero status tells the caller that markers are recorded, which is the case when calls are
// logged.
DWORD D3DPERF_GetStatus() { return Logging() ? 1u : 0u; }

namespace d3d9sim {
// Puts settings, injected failures, counters and the log back to fixed defaults. Existing devices
// and resources are left alone and keep counting in LiveObjects.
void Reset() {
  Guard lock(g_lock);
  g_calls.clear();
  g_mode = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
  g_modes.clear();
  g_bModesSet = false;
  // True and not false: the environment is not read again, so what follows depends on the d3d9sim
  // setters alone.
  g_bEnvRead = true;
  g_hrMode = D3D_OK;
  g_bCreateFails = false;
  g_hrCreateDevice = D3D_OK;
  g_hrReset = D3D_OK;
  g_formats.clear();
  g_failures.clear();
  g_eLoss = ELoss::kNone;
  g_nLostTests = 0;
  g_nLoseAtPresent = -1;
  g_bLoseLineSeen = true;
  g_nLoseBase = -1;
  g_nPresents = 0;
  g_nDynamicBuffers = 0;
  g_nDiscardLocks = 0;
  // Switches the pacing off without consulting ORV_D3D_UNPACED.
  g_nPaced = 0;
  g_bReference = false;
  g_frameDir = ".";
  g_frames.clear();
  g_lineFrames.clear();
  g_bRasterLineSeen = true;
  g_bRasterOn = true;
  g_bRasterStopSeen = false;
  g_bRasterStops = false;
  g_bRasterStopped = false;
  g_bFramesOnly = false;
  g_bDrawFrame = false;
  g_nSkippedCalls = 0;
}
void SetReference(bool bOn) {
  Guard lock(g_lock);
  // Shaders get their programs at creation and only with the rasterizer on. Those created while it
  // is off have none, and draws with them are refused, so switch it on before the shaders are
  // made.
  g_bReference = bOn;
}
bool ReferenceOn() {
  Guard lock(g_lock);
  // The environment may switch the rasterizer on, so it has to be read before the answer is given.
  ReadEnvLocked();
  return g_bReference;
}
void SetFrameOutput(const std::string& folder, const std::vector<uint32_t>& frames) {
  Guard lock(g_lock);
  // An empty folder name means the current one. The set of frames is replaced and not added to.
  g_frameDir = folder.empty() ? "." : folder;
  g_frames = std::set<uint32_t>(frames.begin(), frames.end());
}
void SetFramesOnly(bool bOn) {
  Guard lock(g_lock);
  ReadEnvLocked();
  g_bFramesOnly = bOn;
  // The frame being built is the one after the last present. Present would decide this only with
  // the option already on, so it is decided here for the current frame.
  g_bDrawFrame = g_frames.count(g_nPresents.load() + 1) != 0;
}
bool AddLineFrame(const std::string& entry) {
  Guard lock(g_lock);
  ReadEnvLocked();
  std::string text;
  uint32_t nAfter = 1;
  // False when the entry cannot be parsed or the 256 watch flags are used up; nothing is
  // registered then.
  if (g_lineFrames.size() >= kMaxLineFrames || !ParseLineFrame(entry, &text, &nAfter)) return false;
  const size_t i = g_lineFrames.size();
  g_lineSeen[i] = false;
  g_lineFrames.push_back(SLineFrame{entry, nAfter, -1});
  win32detail::WatchLine(text.c_str(), &g_lineSeen[i]);
  return true;
}
void SetDisplayMode(UINT uWidth, UINT uHeight, UINT uRefreshRate) {
  Guard lock(g_lock);
  ReadEnvLocked();
  g_mode = D3DDISPLAYMODE{uWidth, uHeight, uRefreshRate, D3DFMT_X8R8G8B8};
}
void SetDisplayModeResult(HRESULT hr) {
  Guard lock(g_lock);
  g_hrMode = hr;
}
void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes) {
  Guard lock(g_lock);
  ReadEnvLocked();
  g_modes = modes;
  g_bModesSet = true;
}
void SetCreateFails(bool bFails) {
  Guard lock(g_lock);
  g_bCreateFails = bFails;
}
void SetCreateDeviceResult(HRESULT hr) {
  Guard lock(g_lock);
  ReadEnvLocked();
  g_hrCreateDevice = hr;
}
void SetFormatSupported(D3DFORMAT eFormat, DWORD dwUsage, bool bSupported) {
  Guard lock(g_lock);
  g_formats[{eFormat, dwUsage}] = bSupported;
}
void SetCooperativeLevel(HRESULT hr) {
  Guard lock(g_lock);
  if (hr == D3DERR_DEVICENOTRESET) {
    g_eLoss = ELoss::kNotReset;
  } else if (hr == D3DERR_DEVICELOST) {
    g_eLoss = ELoss::kLost;
    g_nLostTests = UINT32_MAX;  // until told otherwise
  } else {
    // A result other than the two loss codes makes the device healthy again without a Reset.
    g_eLoss = ELoss::kNone;
  }
}
void SetResetResult(HRESULT hr) {
  Guard lock(g_lock);
  g_hrReset = hr;
}
void LoseDevice(uint32_t nLostTests) {
  Guard lock(g_lock);
  // With 0 tests the lost phase is skipped and the device asks for a reset straight away.
  g_eLoss = nLostTests ? ELoss::kLost : ELoss::kNotReset;
  g_nLostTests = nLostTests;
}
void InjectFailure(const std::string& method, HRESULT hr, uint32_t nCount) {
  Guard lock(g_lock);
  // A new injection replaces what was left of an earlier one for the same method; a count of 0
  // removes it.
  if (nCount) g_failures[method] = {hr, nCount};
  else g_failures.erase(method);
}
std::vector<std::string> Calls() {
  Guard lock(g_lock);
  // This writes out the text of each stored call, up to 200000 lines; CountCalls avoids most of
  // that work when a number is enough.
  return g_calls.Lines();
}
void ClearCalls() {
  Guard lock(g_lock);
  g_calls.clear();
}
size_t CountCalls(const std::string& prefix) {
  Guard lock(g_lock);
  return g_calls.CountPrefix(prefix);
}
IDirect3DDevice9* LastDevice() {
  Guard lock(g_lock);
  // No reference is added, and the result is null once that device is gone.
  return static_cast<CDevice*>(g_pLastDevice);
}
uint32_t PresentCount() { return g_nPresents.load(); }
DWORD RenderState(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE eState) {
  DWORD v = 0;
  // Goes through the device's own getter, so a state out of range leaves v at 0.
  if (pDevice) pDevice->GetRenderState(eState, &v);
  return v;
}
DWORD SamplerState(IDirect3DDevice9* pDevice, DWORD dwSampler, D3DSAMPLERSTATETYPE eType) {
  DWORD v = 0;
  if (pDevice) pDevice->GetSamplerState(dwSampler, eType, &v);
  return v;
}
size_t LiveResources(IDirect3DDevice9* pDevice, D3DPOOL ePool) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->CountPool(ePool) : 0;
}
IDirect3DSurface9* BoundRenderTarget(IDirect3DDevice9* pDevice, DWORD dwIndex) {
  Guard lock(g_lock);
  // The Bound functions add no reference, so the pointer is guaranteed only while the binding
  // lasts.
  return pDevice && dwIndex < 4 ? Live(pDevice)->m_apTargets[dwIndex] : nullptr;
}
IDirect3DSurface9* BoundDepthStencil(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->m_pDepth : nullptr;
}
IDirect3DBaseTexture9* BoundTexture(IDirect3DDevice9* pDevice, DWORD dwStage) {
  Guard lock(g_lock);
  // The stage is mapped as in SetTexture, so vertex samplers are asked for by their Direct3D
  // numbers and unknown stages give null.
  const int s = CDevice::StageSlot(dwStage);
  return pDevice && s >= 0 ? Live(pDevice)->m_apTextures[s] : nullptr;
}
IDirect3DVertexBuffer9* BoundStream(IDirect3DDevice9* pDevice, UINT uStream) {
  Guard lock(g_lock);
  return pDevice && uStream < 16 ? Live(pDevice)->m_streams[uStream].pBuffer : nullptr;
}
bool InScene(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice && Live(pDevice)->m_bInScene;
}
D3DPRESENT_PARAMETERS PresentParameters(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->m_params : D3DPRESENT_PARAMETERS{};
}
DWORD BehaviorFlags(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->m_dwFlags : 0;
}
ULONG RefCount(IDirect3DDevice9* pDevice) { return pDevice ? Live(pDevice)->m_nRef.load() : 0; }
ULONG RefCount(IDirect3DResource9* pResource) {
  if (!pResource) return 0;
  // The interface has no way to read the count, so a paired AddRef and Release report it: 3
  // references go up to 4, and Release returns 3. For a texture level this is the count of its
  // texture.
  pResource->AddRef();
  return pResource->Release();
}
size_t LiveObjects() { return g_nLive.load(); }
IDirect3DVertexShader9* BoundVertexShader(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->m_pVertexShader : nullptr;
}
IDirect3DPixelShader9* BoundPixelShader(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->m_pPixelShader : nullptr;
}
IDirect3DVertexDeclaration9* BoundDeclaration(IDirect3DDevice9* pDevice) {
  Guard lock(g_lock);
  return pDevice ? Live(pDevice)->m_pDecl : nullptr;
}
std::vector<D3DVERTEXELEMENT9> DeclarationElements(IDirect3DVertexDeclaration9* pDecl) {
  Guard lock(g_lock);
  return pDecl ? static_cast<CDecl*>(pDecl)->m_elements : std::vector<D3DVERTEXELEMENT9>{};
}
StreamBinding BoundStreamSource(IDirect3DDevice9* pDevice, UINT uStream) {
  Guard lock(g_lock);
  if (!pDevice || uStream >= 16) return {};
  const SStream& st = Live(pDevice)->m_streams[uStream];
  return StreamBinding{st.pBuffer, st.uOffset, st.uStride};
}
std::array<float, 4> VertexConstant(IDirect3DDevice9* pDevice, UINT uRegister) {
  Guard lock(g_lock);
  std::array<float, 4> v{};
  // A null device or a register out of range gives four zeros.
  if (pDevice && uRegister < kVertexConstantRegisters)
    std::memcpy(v.data(), Live(pDevice)->m_afVsConstants + uRegister * 4, 16);
  return v;
}
std::array<float, 4> PixelConstant(IDirect3DDevice9* pDevice, UINT uRegister) {
  Guard lock(g_lock);
  std::array<float, 4> v{};
  if (pDevice && uRegister < kPixelConstantRegisters)
    std::memcpy(v.data(), Live(pDevice)->m_afPsConstants + uRegister * 4, 16);
  return v;
}

// Walks the tokens of a shader and returns its length in DWORDs with the end token included, or 0
// if the code is malformed or longer than nDwords.
size_t CheckShaderCode(const DWORD* pCode, size_t nDwords, uint32_t nKind) {
  if (!pCode || nDwords < 2) return 0;
  // The low half is version 3.0 and the high half tells vertex from pixel shaders, so code of
  // another version or of the wrong kind is refused.
  const DWORD dwVersion = nKind == kVertexShaderCode ? 0xFFFE0300u : 0xFFFF0300u;
  if (pCode[0] != dwVersion) return 0;
  size_t i = 1;
  while (i < nDwords) {
    const DWORD t = pCode[i];
    // The + 1 counts the end token itself. A version token, an instruction with two parameters and
    // an end token take i from 1 to 4, and the result is 5.
    if (t == 0x0000FFFFu) return i + 1;
    size_t nLength;
    // A comment carries its length in bits 16 to 30, an instruction in bits 24 to 27, so the two
    // have to be told apart first.
    if ((t & 0xFFFFu) == 0xFFFEu) {
      if (t & 0x80000000u) return 0;
      nLength = (t >> 16) & 0x7FFFu;  // comment DWORDs after the token
    } else {
      if (t & 0x80000000u) return 0;  // a parameter token where an instruction belongs
      nLength = (t >> 24) & 0xFu;
    }
    // Compared with what is left after this token, so the walk cannot step past nDwords.
    if (nLength > nDwords - i - 1) return 0;
    i += 1 + nLength;
  }
  // The tokens ran out before an end token was found.
  return 0;
}
// Gives code outside the device classes the same counted failures, logged in the same form as
// CDevice::Failure does.
HRESULT TakeInjectedFailure(const char* pszMethod) {
  Guard lock(g_lock);
  HRESULT hr = TakeFailureLocked(pszMethod);
  if (FAILED(hr)) Log("%s hr=0x%08X", pszMethod, static_cast<uint32_t>(hr));
  return hr;
}

}  // namespace d3d9sim
