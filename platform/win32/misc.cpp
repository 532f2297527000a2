/*
 * Implements the process-level Win32 calls on Linux: last error, debug text, message boxes,
 * sleeping, clocks, command line, text conversion, the documents folder, system information and
 * exit. The win32sim functions store settings and the Win32 calls read them, mostly under one
 * mutex, while the simulated clock rate is an atomic. Message boxes and sleeps are also recorded
 * for later inspection. The time functions share one source: with a simulated rate they derive
 * time from pumped frames, otherwise from CLOCK_MONOTONIC. Text crosses between UTF-8 and UTF-16
 * through one pair of converters, used by the command line, the debug output and the folder path
 * alike.
 */
#include "win32/misc.h"

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/detail.h"
#include "win32/sim.h"

namespace {

// One value per thread, so a failure on one thread cannot overwrite the code another is about to
// read, and no lock is needed.
thread_local DWORD t_dwLastError = 0;

// Not recursive: a callback that enters this code again would deadlock if called with it held.
// Sleep and ExitProcess therefore copy their callbacks out and release it first.
std::mutex g_lock;
std::vector<win32sim::MessageBoxRecord> g_boxes;
int g_nBoxAnswer = IDOK;
std::vector<DWORD> g_sleeps;
bool g_bSleepReal = true;
void (*g_pfnSleepHook)(DWORD, void*) = nullptr;
void* g_pSleepUser = nullptr;
void (*g_pfnExit)(UINT, void*) = nullptr;
void* g_pExitUser = nullptr;
std::vector<void (*)()> g_reports;
bool g_bArgsSet = false;
std::vector<std::string> g_args;
std::u16string g_commandLine;
// Cleared whenever the arguments change, which makes the next GetCommandLineW build the text
// again.
bool g_bCommandLineBuilt = false;
DWORD g_dwOsMajor = 0, g_dwOsMinor = 0;
bool g_bOsSet = false;

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(const char* p, size_t n, bool* pbBad = nullptr) {
  std::u16string out;
  size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    uint32_t cp = 0xFFFD;
    // A byte that starts no complete sequence is consumed alone, so decoding picks up again at the
    // very next byte.
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
      len = 2;
      // Rejects overlong forms: C0 80 would decode to 0, which has a one-byte encoding. The whole
      // sequence is consumed and gives one U+FFFD.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      len = 3;
      // Besides overlong forms this refuses encoded surrogates, which would otherwise put lone
      // halves into the UTF-16 output.
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80 &&
               (p[i + 3] & 0xC0) == 0x80) {
      cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    // A correctly encoded U+FFFD (EF BF BD) also ends up with this value. The lead byte and length
    // tell it apart from a replacement, so it is not reported as malformed.
    if (cp == 0xFFFD && pbBad && !(c == 0xEF && len == 3)) *pbBad = true;
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves 0xF600,
      // giving D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

// Joins surrogate pairs before encoding; an unpaired half becomes U+FFFD. The length is explicit,
// so embedded zeros are converted like other characters.
std::string Utf16ToUtf8(const char16_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = p[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      // The low half was used up with the high one; without this step it would be seen again as
      // unpaired.
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The kernel separates the arguments with zero bytes, so empty arguments survive as empty strings.
// If the file cannot be read the list is empty.
std::vector<std::string> ReadProcArgs() {
  std::vector<std::string> args;
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  // Keeps a last argument that has no closing zero.
  if (start < all.size()) args.push_back(all.substr(start));
  return args;
}

// Quotes an argument so that CommandLineToArgvW gives it back unchanged.
std::string QuoteArg(const std::string& a) {
  // Without blanks or quotes, backslashes have no special meaning and the text can stand as it is.
  // An empty argument must still be quoted or it would vanish from the line.
  if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) return a;
  std::string out = "\"";
  size_t nSlashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++nSlashes;
      continue;
    }
    // Backslashes count as escapes only in front of a quote, so they are held back until the next
    // character is known. One backslash before a quote is written as three: the parser halves them
    // to one and takes the odd one as the escape for the quote.
    if (c == '"') out.append(nSlashes * 2 + 1, '\\');
    else out.append(nSlashes, '\\');
    nSlashes = 0;
    out += c;
  }
  // Trailing backslashes now stand before the closing quote and must be doubled, or the last one
  // would escape it: "a b\" would never close.
  out.append(nSlashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace

namespace win32detail {
// Takes g_lock itself, so it must not be called with the lock held. Exit reports and the simulated
// clock rate are left as they are.
void ResetMisc() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_boxes.clear();
  g_nBoxAnswer = IDOK;
  g_sleeps.clear();
  g_bSleepReal = true;
  g_pfnSleepHook = nullptr;
  g_pSleepUser = nullptr;
  g_pfnExit = nullptr;
  g_pExitUser = nullptr;
  g_bArgsSet = false;
  g_args.clear();
  g_bCommandLineBuilt = false;
  g_bOsSet = false;
}

// Formats into a fixed buffer, so messages longer than 1023 bytes are cut off there.
void Report(const char* pszFormat, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, pszFormat);
  std::vsnprintf(buf, sizeof(buf), pszFormat, ap);
  va_end(ap);
  std::fprintf(stderr, "[win32] %s\n", buf);
}
}  // namespace win32detail

namespace win32sim {
void Reset() {
  win32detail::ResetWindows();
  win32detail::ResetKeyboard();
  win32detail::ResetMisc();
}
const std::vector<MessageBoxRecord>& MessageBoxes() { return g_boxes; }
void SetMessageBoxAnswer(int nAnswer) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_nBoxAnswer = nAnswer;
}
// The first entry is the program name, since CommandLineToArgvW parses that position by its own
// rule.
void SetCommandLine(const std::vector<std::string>& args) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bArgsSet = true;
  g_args = args;
  g_bCommandLineBuilt = false;
}
const std::vector<DWORD>& Sleeps() { return g_sleeps; }
void SetSleepReal(bool bReal) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bSleepReal = bReal;
}
void SetSleepHook(void (*pfnHook)(DWORD, void*), void* pUser) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_pfnSleepHook = pfnHook;
  g_pSleepUser = pUser;
}
void SetExitProcessHandler(void (*pfnHandler)(UINT, void*), void* pUser) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_pfnExit = pfnHandler;
  g_pExitUser = pUser;
}
// A function already in the list is not added again, so repeated registration still runs it once
// at exit.
void AddExitReport(void (*pfnReport)()) {
  std::lock_guard<std::mutex> lock(g_lock);
  for (auto p : g_reports)
    if (p == pfnReport) return;
  g_reports.push_back(pfnReport);
}
void SetOsVersion(DWORD dwMajor, DWORD dwMinor) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bOsSet = true;
  g_dwOsMajor = dwMajor;
  g_dwOsMinor = dwMinor;
}
}  // namespace win32sim

DWORD GetLastError() { return t_dwLastError; }
void SetLastError(DWORD dwError) { t_dwLastError = dwError; }

// The text goes out as given, with no line end added. The flush makes it visible even if the
// process stops abruptly afterwards.
void OutputDebugStringA(LPCSTR pszText) {
  if (!pszText) return;
  win32detail::OnDebugLine(pszText);
  std::fputs(pszText, stderr);
  std::fflush(stderr);
}

void OutputDebugStringW(LPCWSTR pszText) {
  if (!pszText) return;
  size_t n = 0;
  while (pszText[n]) ++n;
  const std::string line = Utf16ToUtf8(pszText, n);
  win32detail::OnDebugLine(line.c_str());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// Does not wait for anyone: the box is printed and recorded, and the configured answer comes back
// at once. Null text or caption is recorded as an empty string.
int MessageBoxA(HWND__* hWnd, LPCSTR pszText, LPCSTR pszCaption, UINT uType) {
  std::lock_guard<std::mutex> lock(g_lock);
  win32sim::MessageBoxRecord r{hWnd, pszText ? pszText : "", pszCaption ? pszCaption : "", uType};
  std::fprintf(stderr, "[win32] message box \"%s\": %s\n", r.caption.c_str(), r.text.c_str());
  std::fflush(stderr);
  // Moves the strings out of the record, so the printing above has to come first.
  g_boxes.push_back(std::move(r));
  return g_nBoxAnswer;
}

void Sleep(DWORD dwMilliseconds) {
  void (*pfnHook)(DWORD, void*) = nullptr;
  void* pUser = nullptr;
  bool bReal;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // The cap bounds the memory of a long run; later sleeps still take effect but are no longer
    // recorded.
    if (g_sleeps.size() < 100000) g_sleeps.push_back(dwMilliseconds);
    bReal = g_bSleepReal;
    pfnHook = g_pfnSleepHook;
    pUser = g_pSleepUser;
  }
  if (bReal) {
    if (dwMilliseconds == 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
  }
  // Runs without the lock, after the real wait if there is one, and also when real sleeping is
  // off. A hook can thus advance a test's own time.
  if (pfnHook) pfnHook(dwMilliseconds, pUser);
}

namespace {
// ORV_SIM_CLOCK: frames a second of the simulated performance counter (1 to 1000; 0 real clock).
std::atomic<uint32_t> g_nSimClockHz{0};
// Ticks of one simulated frame: the simulated counter's frequency is the frame rate times this.
constexpr uint64_t kSimTicksPerFrame = 1000000;
std::once_flag g_simClockRead;
// The environment is consulted once, on first use. Text that is not a number from 1 to 1000 leaves
// the rate at 0, which selects the real clock.
uint32_t SimClockHz() {
  std::call_once(g_simClockRead, [] {
    if (const char* p = std::getenv("ORV_SIM_CLOCK")) {
      const unsigned long n = std::strtoul(p, nullptr, 10);
      if (n >= 1 && n <= 1000 && g_nSimClockHz.load() == 0) g_nSimClockHz.store(static_cast<uint32_t>(n));
    }
  });
  return g_nSimClockHz.load(std::memory_order_relaxed);
}
}  // namespace

namespace win32sim {
void SetSimulatedClock(uint32_t nHz) {
  // Forces the one-time environment read before the store. Otherwise setting 0 first would leave
  // the rate open to being replaced by ORV_SIM_CLOCK at the next query.
  SimClockHz();
  g_nSimClockHz.store(nHz <= 1000 ? nHz : 1000);
}
uint32_t GetSimulatedClock() { return SimClockHz(); }
}  // namespace win32sim

BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount) {
  if (!pCount) return FALSE;
  if (SimClockHz() != 0) {
    // Every frame is the same whole number of ticks, so a frame's delta does not depend on how
    // many frames came before it.
    pCount->QuadPart = static_cast<LONGLONG>(static_cast<uint64_t>(win32detail::MostPumpedFrames()) * kSimTicksPerFrame);
    return TRUE;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds, matching the fixed frequency of 1000000000 that QueryPerformanceFrequency reports
  // for the real clock.
  pCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency) {
  if (!pFrequency) return FALSE;
  const uint32_t nHz = SimClockHz();
  // Must use the same source as the counter. At 60 frames a second the frequency is 60000000, so
  // three frames (3000000 ticks) come to 0.05 s.
  pFrequency->QuadPart = nHz != 0 ? static_cast<LONGLONG>(nHz) * kSimTicksPerFrame : 1000000000LL;
  return TRUE;
}

DWORD GetTickCount() {
  if (const uint32_t nHz = SimClockHz()) {
    // The simulated clock's milliseconds: the frames pumped so far, each 1/N s long, so waits
    // measured with the tick count last the same frames in every run.
    return static_cast<DWORD>(static_cast<uint64_t>(win32detail::MostPumpedFrames()) * 1000u / nHz);
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned differences
  // stay right across one wrap.
  return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Returns a pointer into the shared string, built on the first call. It stays usable until the
// line is rebuilt after SetCommandLine or a reset, and changes a caller makes through it are seen
// by later calls.
LPWSTR GetCommandLineW() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_bCommandLineBuilt) {
    std::vector<std::string> args = g_bArgsSet ? g_args : ReadProcArgs();
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += ' ';
      line += QuoteArg(args[i]);
    }
    g_commandLine = Utf8ToUtf16(line.data(), line.size());
    g_bCommandLineBuilt = true;
  }
  return g_commandLine.data();
}

// Parses in two stages: the program name by a simple rule, then the other arguments with backslash
// and quote escapes. The result is one heap block that the caller releases with a single LocalFree
// of the returned pointer.
LPWSTR* CommandLineToArgvW(LPCWSTR pszCmdLine, int* pnArgs) {
  if (!pszCmdLine || !pnArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::u16string> args;
  const char16_t* p = pszCmdLine;
  // The program name: up to the first blank, or a quoted span without escapes.
  std::u16string first;
  if (*p == u'"') {
    ++p;
    while (*p && *p != u'"') first += *p++;
    if (*p == u'"') ++p;
  } else {
    while (*p && *p != u' ' && *p != u'\t') first += *p++;
  }
  // Added even when empty, so an empty command line yields one empty argument.
  args.push_back(first);
  for (;;) {
    while (*p == u' ' || *p == u'\t') ++p;
    if (!*p) break;
    std::u16string a;
    bool bQuoted = false;
    while (*p && (bQuoted || (*p != u' ' && *p != u'\t'))) {
      size_t nSlashes = 0;
      while (*p == u'\\') {
        ++nSlashes;
        ++p;
      }
      if (*p == u'"') {
        // Before a quote, each pair of backslashes stands for one. An odd one left over makes the
        // quote literal; with an even count the quote opens or closes a span. Three backslashes
        // and a quote give one backslash and a quote character.
        a.append(nSlashes / 2, u'\\');
        if (nSlashes % 2) {
          a += u'"';
          ++p;
        } else if (bQuoted && p[1] == u'"') {
          a += u'"';  // "" inside quotes is a literal quote
          p += 2;
        } else {
          bQuoted = !bQuoted;
          ++p;
        }
      } else {
        a.append(nSlashes, u'\\');
        // The backslash loop has moved p, so the end and blank tests are repeated here. Without
        // them the blank after an unquoted trailing backslash would be swallowed into the
        // argument.
        if (*p && (bQuoted || (*p != u' ' && *p != u'\t'))) a += *p++;
      }
    }
    args.push_back(a);
  }
  size_t nChars = 0;
  for (auto& a : args) nChars += a.size() + 1;
  // The pointer table with its null entry comes first and the texts follow, which keeps the
  // pointers aligned. With 8-byte pointers, "a" and "bc" need 3 * 8 + 5 * 2 = 34 bytes.
  size_t nBytes = (args.size() + 1) * sizeof(LPWSTR) + nChars * sizeof(char16_t);
  auto* pBlock = static_cast<unsigned char*>(std::malloc(nBytes));
  if (!pBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto** ppArgs = reinterpret_cast<LPWSTR*>(pBlock);
  auto* pText = reinterpret_cast<char16_t*>(pBlock + (args.size() + 1) * sizeof(LPWSTR));
  for (size_t i = 0; i < args.size(); ++i) {
    ppArgs[i] = pText;
    std::memcpy(pText, args[i].data(), args[i].size() * sizeof(char16_t));
    pText[args[i].size()] = 0;
    pText += args[i].size() + 1;
  }
  ppArgs[args.size()] = nullptr;
  *pnArgs = static_cast<int>(args.size());
  return ppArgs;
}

HLOCAL LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}

// Produces UTF-8 whatever code page is passed, as that parameter is ignored. A negative length
// means zero-terminated input, and the zero is then converted and counted too; with an explicit
// length no terminator is added.
int WideCharToMultiByte(UINT, DWORD, LPCWSTR pszWide, int nWide, LPSTR pszMulti, int nMulti, LPCSTR, BOOL* pbUsedDefault) {
  if (pbUsedDefault) *pbUsedDefault = FALSE;
  if (!pszWide || nWide == 0 || nMulti < 0 || (nMulti > 0 && !pszMulti)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = 0;
  if (nWide < 0) {
    while (pszWide[n]) ++n;
    ++n;  // the terminating zero
  } else {
    n = static_cast<size_t>(nWide);
  }
  std::string out = Utf16ToUtf8(pszWide, n);
  // A zero-size output is a query: it returns the bytes needed and writes nothing.
  if (nMulti == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(nMulti)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(pszMulti, out.data(), out.size());
  return static_cast<int>(out.size());
}

// The input length is in bytes, but the result and nWide are in UTF-16 units: the two bytes C3 A9
// make one unit, and a four-byte sequence makes two. The input is read as UTF-8 whatever code page
// is passed.
int MultiByteToWideChar(UINT, DWORD, LPCSTR pszMulti, int nMulti, LPWSTR pszWide, int nWide) {
  if (!pszMulti || nMulti == 0 || nWide < 0 || (nWide > 0 && !pszWide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = nMulti < 0 ? std::strlen(pszMulti) + 1 : static_cast<size_t>(nMulti);
  std::u16string out = Utf8ToUtf16(pszMulti, n);
  if (nWide == 0) return static_cast<int>(out.size());
  // Checked before the copy, so a buffer that is too small is left untouched.
  if (out.size() > static_cast<size_t>(nWide)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(pszWide, out.data(), out.size() * sizeof(char16_t));
  return static_cast<int>(out.size());
}

namespace {
bool DocumentsPath(std::string* pOut) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return false;
  std::string path = std::string(home) + "/Documents";
  // The Win32 folder calls take no buffer size; callers are expected to provide MAX_PATH
  // characters, and this leaves room for the zero.
  if (path.size() >= MAX_PATH) return false;
  // The result is ignored because the folder normally exists already; the stat below decides. Only
  // the last level is created, so HOME itself must exist.
  mkdir(path.c_str(), 0700);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *pOut = path;
  return true;
}
}  // namespace

HRESULT SHGetFolderPathA(HWND__*, int nFolder, HANDLE, DWORD, LPSTR pszPath) {
  std::string path;
  if (!pszPath || nFolder != CSIDL_PERSONAL || !DocumentsPath(&path)) return E_FAIL;
  std::memcpy(pszPath, path.c_str(), path.size() + 1);
  return S_OK;
}

HRESULT SHGetFolderPathW(HWND__*, int nFolder, HANDLE, DWORD, LPWSTR pszPath) {
  std::string path;
  if (!pszPath || nFolder != CSIDL_PERSONAL || !DocumentsPath(&path)) return E_FAIL;
  std::u16string w = Utf8ToUtf16(path.data(), path.size());
  if (w.size() >= MAX_PATH) return E_FAIL;
  std::memcpy(pszPath, w.c_str(), (w.size() + 1) * sizeof(char16_t));
  return S_OK;
}

// The caller must fill in the structure size first. A version from SetOsVersion wins over
// ORV_WIN32_OS_VERSION, and 6.1 is the fallback.
BOOL GetVersionExA(OSVERSIONINFOA* pInfo) {
  if (!pInfo || pInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD major = 6, minor = 1;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_bOsSet) {
      major = g_dwOsMajor;
      minor = g_dwOsMinor;
    } else if (const char* p = std::getenv("ORV_WIN32_OS_VERSION")) {
      unsigned a = 0, b = 0;
      // Both numbers are required: "10" alone is ignored and leaves 6.1, while "10.0" is taken.
      if (std::sscanf(p, "%u.%u", &a, &b) == 2) {
        major = a;
        minor = b;
      }
    }
  }
  pInfo->dwMajorVersion = major;
  pInfo->dwMinorVersion = minor;
  pInfo->dwBuildNumber = 7601;
  pInfo->dwPlatformId = 2;
  pInfo->szCSDVersion[0] = 0;
  return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* pStatus) {
  if (!pStatus || pStatus->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct sysinfo si;
  if (sysinfo(&si) != 0) return FALSE;
  // sysinfo counts memory in units of mem_unit bytes; a zero there is treated as plain bytes.
  // Widening before the multiplication avoids overflow where the counts are 32-bit.
  uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  pStatus->ullTotalPhys = static_cast<uint64_t>(si.totalram) * unit;
  pStatus->ullAvailPhys = static_cast<uint64_t>(si.freeram) * unit;
  // The page-file figures mean RAM plus swap, so physical memory is added to both.
  pStatus->ullTotalPageFile = static_cast<uint64_t>(si.totalswap) * unit + pStatus->ullTotalPhys;
  pStatus->ullAvailPageFile = static_cast<uint64_t>(si.freeswap) * unit + pStatus->ullAvailPhys;
  pStatus->ullTotalVirtual = 0x7FFE0000ull;  // the 2 GiB user space the design was sized for
  pStatus->ullAvailVirtual = 0x70000000ull;
  pStatus->ullAvailExtendedVirtual = 0;
  // The available share is rounded down, so the load rounds up: 2 GiB available of 8 gives 100 -
  // 25 = 75. The zero test avoids a division by zero.
  pStatus->dwMemoryLoad =
      pStatus->ullTotalPhys ? static_cast<DWORD>(100 - pStatus->ullAvailPhys * 100 / pStatus->ullTotalPhys) : 0;
  return TRUE;
}

// With a handler installed this returns to its caller, and neither the reports nor the real exit
// run. Code after a call must therefore cope with execution going on.
void ExitProcess(UINT uExitCode) {
  void (*pfnExit)(UINT, void*);
  void* pUser;
  std::vector<void (*)()> reports;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    pfnExit = g_pfnExit;
    pUser = g_pExitUser;
    reports = g_reports;
  }
  if (pfnExit) {
    pfnExit(uExitCode, pUser);
    return;
  }
  // Runs in registration order on a copy of the list, with the lock released, so a report may
  // itself use the functions above.
  for (auto pfn : reports) pfn();
  std::fprintf(stderr, "[win32] process exit %u\n", uExitCode);
  // _Exit runs no atexit handlers or static destructors and need not flush streams, so buffered
  // output is written out here.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(static_cast<int>(uExitCode));
}
