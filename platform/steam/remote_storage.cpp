/*
 * Keeps each user's files as ordinary files in one folder per account and serves the storage
 * interface from them. Public methods take one process-wide lock, then call helpers whose names
 * end in Locked to work out the folder, quota and file limit afresh. Writes normally go through a
 * temporary file and a rename; reads, deletes and listings work straight on the folder, with no
 * index kept in memory. The steamsim functions at the end change the shared settings under the
 * same lock, and the write, read, delete and quota calls consult them for planned failures. The
 * last error is held per thread and needs no lock.
 */
#include "steam/remote_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "steam/content.h"
#include "steam/sim_storage.h"

namespace {

constexpr uint64_t kDefaultQuota = 100ull * 1024 * 1024;
constexpr int32_t kDefaultFileLimit = 1000;
constexpr size_t kMaxNameLength = 259;

// Not recursive: code holding it may call the Locked helpers but not another public method that
// locks, or the thread would block on itself.
std::mutex g_lock;
bool g_bRootSet = false;
std::string g_root;
uint64_t g_uQuota = 0;  // 0: environment or default
// Planned failures per operation: 0 means none, a positive count runs down to 0, and a negative
// count stays in force until it is set again or reset.
int g_anFail[static_cast<int>(steamsim::RemoteOp::Count)] = {};
int g_anSkip[static_cast<int>(steamsim::RemoteOp::Count)] = {};  // calls that pass before the failures
int g_anCalls[static_cast<int>(steamsim::RemoteOp::Count)] = {};
uint32_t g_auFailCode[static_cast<int>(steamsim::RemoteOp::Count)] = {};
int32_t g_nFileLimit = 0;  // 0: environment or default
thread_local uint32_t t_uLastError = 0;
// The most bytes one FileRead hands out; negative means no limit, and 0 makes a valid read return
// nothing.
int32_t g_nReadLimit = -1;
bool g_bWriteInPlace = false;

// The leading-dot rule also hides "." and ".." and the ".part-" staging files from listings, since
// ListLocked applies this same check. Two dots are refused anywhere, so "a..b" fails while "a.b"
// passes. Length is counted in bytes.
bool IsPlainName(const char* pszName) {
  if (pszName == nullptr || pszName[0] == 0 || pszName[0] == '.') return false;
  const size_t n = std::strlen(pszName);
  if (n > kMaxNameLength) return false;
  if (std::strchr(pszName, '/') != nullptr || std::strchr(pszName, '\\') != nullptr) return false;
  return std::strstr(pszName, "..") == nullptr;
}

// The root set by SetRemoteRoot wins over the environment. An empty variable counts as unset and
// falls through to the next choice.
std::string RootLocked() {
  if (g_bRootSet) return g_root;
  if (const char* p = std::getenv("ORV_STEAM_REMOTE_DIR")) {
    if (*p != 0) return p;
  }
  if (const char* home = std::getenv("HOME")) {
    if (*home != 0) return std::string(home) + "/.local/share/orv7/remote";
  }
  // With no usable variable, the system user id in the name gives each system user a separate
  // path.
  return "/tmp/orv7-remote-" + std::to_string(static_cast<unsigned long>(getuid()));
}

uint64_t QuotaLocked() {
  if (g_uQuota != 0) return g_uQuota;
  if (const char* p = std::getenv("ORV_STEAM_REMOTE_QUOTA")) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, 10);
    // The whole text must be a nonzero number: "5000" is taken, while "5000k", "" and "0" fall
    // back to the default.
    if (end != p && *end == 0 && v != 0) return v;
  }
  return kDefaultQuota;
}

int32_t FileLimitLocked() {
  if (g_nFileLimit > 0) return g_nFileLimit;
  if (const char* p = std::getenv("ORV_STEAM_REMOTE_FILE_LIMIT")) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end != p && *end == 0 && v > 0 && v <= INT32_MAX) return static_cast<int32_t>(v);
  }
  return kDefaultFileLimit;
}

// ORV_STEAM_REMOTE_WRITE_DELAY: the wall-clock milliseconds every write takes, as on a slow
// device (at most 60000); unset or 0: none. A test's own delay (-1: none set) takes its place.
std::atomic<int32_t> g_nWriteDelayMs{-1};
uint32_t WriteDelayMs() {
  // Read once, at the first call, so a later change of the variable has no effect; the root, quota
  // and file limit variables are looked up again on use.
  static const uint32_t uEnvMs = [] {
    const char* p = std::getenv("ORV_STEAM_REMOTE_WRITE_DELAY");
    if (!p) return 0u;
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 10);
    return end != p && *end == 0 ? static_cast<uint32_t>(std::min(v, 60000ul)) : 0u;
  }();
  const int32_t nSet = g_nWriteDelayMs.load(std::memory_order_relaxed);
  return nSet >= 0 ? static_cast<uint32_t>(nSet) : uEnvMs;
}

// Records the reason of a failure (or 0) for the calling thread; returns bResult.
bool Report(bool bResult, uint32_t uError) {
  t_uLastError = bResult ? 0 : uError;
  return bResult;
}

// Only the low 32 bits of the user id name the folder: id 0x100000007 gives "<root>/7". The
// current user is asked for on each call, so a change of user switches folders at once.
std::string FolderLocked() {
  const uint32_t uAccount = static_cast<uint32_t>(SteamUser()->GetSteamID() & 0xFFFFFFFFu);
  return RootLocked() + "/" + std::to_string(uAccount);
}

// Counts the call; true when an injected failure takes it.
bool TakeFailure(steamsim::RemoteOp eOp) {
  const int i = static_cast<int>(eOp);
  ++g_anCalls[i];
  if (g_anFail[i] == 0) return false;
  // The skip count runs down first. With a count of 2 and a skip of 1, call one passes, calls two
  // and three fail, and call four passes again.
  if (g_anSkip[i] > 0) {
    --g_anSkip[i];
    return false;
  }
  if (g_anFail[i] > 0) --g_anFail[i];
  t_uLastError = g_auFailCode[i] != 0 ? g_auFailCode[i] : kRemoteErrorGeneral;
  return true;
}

// Creates each leading part in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 avoids an empty
// first part for an absolute path.
bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also what mkdir reports when a plain file has the name, so the end result must be
  // checked to be a directory.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Size of a regular file, or -1.
int64_t RegularFileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

struct Entry {
  std::string name;
  int64_t nSize;
};

// The user's files in name order; hidden files (our own staging files) and
// names that could not be asked for are left out.
std::vector<Entry> ListLocked(const std::string& folder) {
  std::vector<Entry> out;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    if (!IsPlainName(e->d_name)) continue;
    const int64_t nSize = RegularFileSize(folder + "/" + e->d_name);
    if (nSize < 0) continue;
    out.push_back({e->d_name, nSize});
  }
  closedir(d);
  // readdir gives no useful order; sorting keeps the indexes of GetFileNameAndSize steady while
  // the folder is unchanged.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

uint64_t UsedLocked(const std::string& folder) {
  uint64_t u = 0;
  for (const Entry& e : ListLocked(folder)) u += static_cast<uint64_t>(e.nSize);
  return u;
}

// write may take fewer bytes than asked, so the loop advances by what was taken and repeats a call
// that a signal interrupted.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

class CSteamRemoteStorageSim : public ISteamRemoteStorage {
public:
  bool FileWrite(const char* pszName, const void* pData, int32_t nSize) override {
    // Sleeps before taking the lock, so a slow write does not hold up other threads' calls for the
    // length of the delay.
    if (const uint32_t uMs = WriteDelayMs()) std::this_thread::sleep_for(std::chrono::milliseconds(uMs));
    std::lock_guard<std::mutex> lock(g_lock);
    t_uLastError = 0;
    // Taken before the arguments are checked, so a refused write still counts as a call and can
    // use up a planned failure. The code is saved because the failure is reported only after half
    // the bytes have been written.
    const bool bFail = TakeFailure(steamsim::RemoteOp::Write);
    const uint32_t uFailCode = t_uLastError;
    if (!IsPlainName(pszName) || nSize < 0 || (pData == nullptr && nSize > 0)) return Report(false, kRemoteErrorBadName);
    const std::string folder = FolderLocked();
    if (!MakeFolders(folder)) return Report(false, kRemoteErrorGeneral);
    const std::string target = folder + "/" + pszName;
    const int64_t nOld = RegularFileSize(target);
    // The replaced file's bytes are taken off first. With a quota of 100, 90 in use and an old
    // file of 30, a new size of 40 gives 60 + 40 = 100 and fits; 41 does not.
    const uint64_t uUsed = UsedLocked(folder) - (nOld > 0 ? static_cast<uint64_t>(nOld) : 0);
    if (uUsed + static_cast<uint64_t>(nSize) > QuotaLocked()) return Report(false, kRemoteErrorNoSpace);
    // Replacing an existing file adds no entry, so the limit applies to new names alone.
    if (nOld < 0 && ListLocked(folder).size() >= static_cast<size_t>(FileLimitLocked()))
      return Report(false, kRemoteErrorTooManyFiles);

    const uint8_t* p = static_cast<const uint8_t*>(pData);
    const size_t n = bFail ? static_cast<size_t>(nSize) / 2 : static_cast<size_t>(nSize);
    // In this mode the target is truncated at once, so a planned failure leaves it holding the
    // first half of the new bytes.
    if (g_bWriteInPlace) {
      const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) return false;
      bool bOk = WriteAll(fd, p, n);
      // close stands first so that it runs even when the write failed.
      bOk = close(fd) == 0 && bOk;
      if (bFail) return Report(false, uFailCode);
      return Report(bOk, kRemoteErrorGeneral);
    }
    // The staging file has a short hidden name of its own, so any name that
    // fits the folder can be written.
    std::string staging = folder + "/.part-XXXXXX";
    // mkstemp replaces the X's in the string itself, hence the writable buffer. Staging in the
    // target's own folder keeps both on one file system, which rename needs.
    const int fd = mkstemp(&staging[0]);
    if (fd < 0) return Report(false, kRemoteErrorGeneral);
    // The bytes are flushed before the rename, so the target name is not switched to data that has
    // yet to reach the disk.
    bool bOk = WriteAll(fd, p, n) && fsync(fd) == 0;
    bOk = close(fd) == 0 && bOk;
    // The order of the tests matters: rename is reached only when no failure is planned and all
    // bytes were written, so otherwise the old file stays untouched.
    if (bFail || !bOk || rename(staging.c_str(), target.c_str()) != 0) {
      unlink(staging.c_str());
      return Report(false, bFail ? uFailCode : kRemoteErrorGeneral);
    }
    return Report(true, 0);
  }

  int32_t FileRead(const char* pszName, void* pData, int32_t nSize) override {
    std::lock_guard<std::mutex> lock(g_lock);
    t_uLastError = 0;
    if (TakeFailure(steamsim::RemoteOp::Read)) return 0;
    if (!IsPlainName(pszName) || pData == nullptr || nSize <= 0) return Report(false, kRemoteErrorBadName), 0;
    int32_t nWant = nSize;
    // A limit shortens the read without making it an error: asking for 10 bytes with a limit of 4
    // returns 4 and leaves the last error at 0.
    if (g_nReadLimit >= 0 && nWant > g_nReadLimit) nWant = g_nReadLimit;
    const std::string path = FolderLocked() + "/" + pszName;
    if (RegularFileSize(path) < 0) return Report(false, kRemoteErrorNotFound), 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return Report(false, kRemoteErrorGeneral), 0;
    uint8_t* p = static_cast<uint8_t*>(pData);
    int32_t nDone = 0;
    while (nDone < nWant) {
      const ssize_t r = read(fd, p + nDone, static_cast<size_t>(nWant - nDone));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      nDone += static_cast<int32_t>(r);
    }
    close(fd);
    return nDone;
  }

  bool FileDelete(const char* pszName) override {
    std::lock_guard<std::mutex> lock(g_lock);
    t_uLastError = 0;
    if (TakeFailure(steamsim::RemoteOp::Delete)) return false;
    if (!IsPlainName(pszName)) return Report(false, kRemoteErrorBadName);
    const std::string path = FolderLocked() + "/" + pszName;
    if (RegularFileSize(path) < 0) return Report(false, kRemoteErrorNotFound);
    return Report(unlink(path.c_str()) == 0, kRemoteErrorGeneral);
  }

  bool FileExists(const char* pszName) override {
    std::lock_guard<std::mutex> lock(g_lock);
    return IsPlainName(pszName) && RegularFileSize(FolderLocked() + "/" + pszName) >= 0;
  }

  int32_t GetFileSize(const char* pszName) override {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!IsPlainName(pszName)) return 0;
    const int64_t n = RegularFileSize(FolderLocked() + "/" + pszName);
    // An empty file gives 0 too; FileExists tells it from a missing one.
    if (n < 0) return 0;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
  }

  int32_t GetFileCount() override {
    std::lock_guard<std::mutex> lock(g_lock);
    const size_t n = ListLocked(FolderLocked()).size();
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
  }

  const char* GetFileNameAndSize(int32_t nIndex, int32_t* pnSize) override {
    // The list is local to the call, so the name is copied to storage that outlives it, one string
    // per thread.
    static thread_local std::string s_name;
    std::lock_guard<std::mutex> lock(g_lock);
    if (pnSize != nullptr) *pnSize = 0;
    // The folder is listed again on each call, so adding or deleting files between calls can shift
    // what an index refers to.
    const std::vector<Entry> list = ListLocked(FolderLocked());
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= list.size()) return nullptr;
    const Entry& e = list[static_cast<size_t>(nIndex)];
    if (pnSize != nullptr) *pnSize = e.nSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(e.nSize);
    s_name = e.name;
    return s_name.c_str();
  }

  bool GetQuota(uint64_t* puTotalBytes, uint64_t* puAvailableBytes) override {
    std::lock_guard<std::mutex> lock(g_lock);
    t_uLastError = 0;
    if (TakeFailure(steamsim::RemoteOp::Quota)) return false;
    if (puTotalBytes == nullptr || puAvailableBytes == nullptr) return Report(false, kRemoteErrorGeneral);
    const uint64_t uTotal = QuotaLocked();
    // Usage can exceed the total, for instance after the quota was lowered; the subtraction is
    // unsigned and would wrap, so that case yields 0 available.
    const uint64_t uUsed = UsedLocked(FolderLocked());
    *puTotalBytes = uTotal;
    *puAvailableBytes = uUsed >= uTotal ? 0 : uTotal - uUsed;
    return true;
  }

  uint32_t GetLastErrorCode() override { return t_uLastError; }
};

CSteamRemoteStorageSim g_storage;

}  // namespace

ISteamRemoteStorage* SteamRemoteStorage() { return &g_storage; }

namespace steamsim {

void SetRemoteRoot(const char* pszRoot) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bRootSet = pszRoot != nullptr && *pszRoot != 0;
  g_root = g_bRootSet ? pszRoot : "";
}

// 0 drops the override and brings back the environment's quota or the default.
void SetRemoteQuota(uint64_t uTotalBytes) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_uQuota = uTotalBytes;
}

std::string RemoteFolder() {
  std::lock_guard<std::mutex> lock(g_lock);
  return FolderLocked();
}

// The file lies in the root beside the account folders, so it is neither listed nor charged to the
// quota. Only the root is created here; an empty string means that failed.
std::string KeptStatsFile(uint32_t uAccount) {
  std::lock_guard<std::mutex> lock(g_lock);
  const std::string root = RootLocked();
  if (!MakeFolders(root)) return std::string();
  return root + "/" + std::to_string(uAccount) + ".achievements";
}

// Replaces any earlier plan for the operation rather than adding to it. An error of 0 makes the
// failures report kRemoteErrorGeneral.
void FailRemoteNext(RemoteOp eOp, int nCount, uint32_t uError, int nAfter) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_anFail[static_cast<int>(eOp)] = nCount;
  g_anSkip[static_cast<int>(eOp)] = nAfter > 0 ? nAfter : 0;
  g_auFailCode[static_cast<int>(eOp)] = uError;
}

void SetRemoteFileLimit(int32_t nFiles) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_nFileLimit = nFiles > 0 ? nFiles : 0;
}

void SetRemoteWriteInPlace(bool bInPlace) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bWriteInPlace = bInPlace;
}

void SetRemoteReadLimit(int32_t nBytes) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_nReadLimit = nBytes;
}

// Includes calls that failed by plan or were refused for their arguments.
int RemoteCalls(RemoteOp eOp) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_anCalls[static_cast<int>(eOp)];
}

// The root and quota overrides are kept; SetRemoteRoot(nullptr) and SetRemoteQuota(0) clear those.
void ResetRemoteStorage() {
  std::lock_guard<std::mutex> lock(g_lock);
  for (int i = 0; i < static_cast<int>(RemoteOp::Count); ++i) {
    g_anFail[i] = 0;
    g_anSkip[i] = 0;
    g_anCalls[i] = 0;
    g_auFailCode[i] = 0;
  }
  g_nFileLimit = 0;
  g_nReadLimit = -1;
  g_bWriteInPlace = false;
  g_nWriteDelayMs.store(-1);
}

// Any negative value returns control to the environment's delay, while 0 forces no delay even if
// the variable is set. The value is atomic because FileWrite reads it before locking.
void SetRemoteWriteDelay(int32_t nMilliseconds) { g_nWriteDelayMs.store(nMilliseconds < 0 ? -1 : std::min(nMilliseconds, 60000)); }

}  // namespace steamsim
