/*
 * Implements the Win32 file, directory and find calls on top of POSIX ones. The A and W entry
 * points turn a name into a POSIX path and share one worker per operation, which maps errno to a
 * Win32 error. Opening a file or starting a search stores a FileState under a handle from the
 * shared object table; later calls look it up there, and closing the handle removes it. The Sim
 * functions at the end steer failures and short reads. One mutex guards the handle map and these
 * controls, and it is not held during the reads and writes themselves.
 */
#include "win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/misc.h"
#include "win32/sim_files.h"
#include "win32/sync.h"

namespace {

// One open file or find list. The POSIX descriptor closes with the last
// reference, so a call still running on another thread keeps it valid.
struct FileState {
  // Stays -1 for a find list, so the destructor closes a descriptor only for real files.
  int fd = -1;
  // The access asked for at opening. A file opened with neither right gets a read-only descriptor,
  // yet ReadFile still refuses it because of this flag.
  bool bRead = false;
  bool bWrite = false;
  bool bFind = false;
  // The whole listing is taken when the search starts, so files added or removed later do not
  // change it.
  std::vector<WIN32_FIND_DATAA> finds;
  size_t nextFind = 0;
  ~FileState() {
    if (fd >= 0) ::close(fd);
  }
};

// Not recursive: closing a handle ends in OnClose, which locks it, so CloseHandle must not be
// called while holding it.
std::mutex g_mutex;  // guards g_handles and the sim controls
std::map<HANDLE, std::shared_ptr<FileState>> g_handles;

// One slot per operation: the next nCount calls fail with dwError.
struct Injection {
  DWORD dwError = 0;
  int nCount = 0;
};
Injection g_inject[static_cast<int>(SimFileOp::Count)];
int g_calls[static_cast<int>(SimFileOp::Count)];
// 0 means no limit.
DWORD g_readLimit = 0;

// Entry in the shared kernel-object table; closing it drops our state.
class FileObject : public Win32Object {
public:
  // The key of our state in g_handles, filled in by Register once the handle is known.
  HANDLE m_h = nullptr;
  void OnClose() override {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Removes only the map's reference. A read under way on another thread holds its own, and the
    // descriptor closes when that call ends.
    g_handles.erase(m_h);
  }
};

// Counts the call and answers the injected failure if one is due (its error is set).
bool Injected(SimFileOp eOp) {
  // Each worker calls this once per operation, since every call here counts. The path workers do
  // so after the name was accepted, so a refused name is not counted; the handle functions do so
  // before the look-up, so a bad handle is.
  std::lock_guard<std::mutex> lock(g_mutex);
  const int i = static_cast<int>(eOp);
  ++g_calls[i];
  if (g_inject[i].nCount > 0) {
    --g_inject[i].nCount;
    SetLastError(g_inject[i].dwError);
    return true;
  }
  return false;
}

// Takes over the state. If no handle can be had, the state is destroyed on return, which closes
// its descriptor, so callers have nothing to clean up.
HANDLE Register(std::shared_ptr<FileState> state) {
  FileObject* pObject = new FileObject;
  HANDLE h = Win32RegisterObject(pObject);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    return INVALID_HANDLE_VALUE;
  }
  pObject->m_h = h;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handles[h] = std::move(state);
  return h;
}

// The kind must match as well: a file handle given to FindNextFileA, or a find handle given to
// ReadFile, is answered like an unknown one. The returned reference keeps the descriptor open
// after the lock is released.
std::shared_ptr<FileState> Lookup(HANDLE h, bool bFind) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_handles.find(h);
  if (it == g_handles.end() || it->second->bFind != bFind) return nullptr;
  return it->second;
}

// Tells a missing file from a missing directory. For "a/b.txt" it checks "a", for "/x" it checks
// "/", and a bare name counts as having a parent, the current directory.
bool ParentExists(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes errno by value because ParentExists makes a system call that may change it. The path
// matters only for ENOENT; calls that work on a handle pass an empty one.
DWORD ErrorFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Win32 names refuse ':' (there are no drive letters here) and, outside
// patterns, '*' and '?'; '\' becomes '/'.
bool ToPosix(const char* psz, size_t nMax, std::string& out, bool bPattern = false) {
  if (psz == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const size_t n = std::strlen(psz);
  // The limit includes the terminating zero, so with MAX_PATH (260) the longest accepted name has
  // 259 characters.
  if (n >= nMax) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  if (n == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  out.assign(psz, n);
  for (char& c : out) {
    // Has to precede the check, which sees the converted character: "save\a.dat" becomes
    // "save/a.dat".
    if (c == '\\') c = '/';
    if (c == ':' || c == '<' || c == '>' || c == '|' || c == '"' || (!bPattern && (c == '*' || c == '?'))) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  return true;
}

// UTF-16 (with surrogate pairs) to UTF-8; a lone surrogate is an invalid name.
bool WideToPosix(LPCWSTR psz, std::string& out) {
  if (psz == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string utf8;
  size_t units = 0;
  for (const char16_t* p = psz; *p != 0; ++p) {
    if (++units >= 32767) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Reading one unit ahead stays inside the string: at the end it is the terminating zero,
      // which fails the range check and makes the name invalid.
      const uint32_t lo = p[1];
      if (lo < 0xDC00 || lo > 0xDFFF) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
      }
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written
      // below as the four bytes F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      ++p;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // The shared check then applies the same rules on characters and empty names as for the A calls,
  // with a much larger length limit than MAX_PATH.
  return ToPosix(utf8.c_str(), 32767 * 3, out);
}

// FILETIME counts 100 ns ticks from 1601, so the seconds between 1601 and 1970 are added first.
// Unix time 0 becomes 116444736000000000 ticks, split into a low and a high half.
FILETIME ToFileTime(const struct timespec& ts) {
  const uint64_t ticks =
      (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100u;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0) a |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is valid only alone, so it is used when no other attribute applies.
  return a != 0 ? a : FILE_ATTRIBUTE_NORMAL;
}

// Maps the Win32 creation mode to open flags, opens the file and registers it. On success the last
// error is set too: ERROR_ALREADY_EXISTS or 0, which lets a caller of OPEN_ALWAYS tell whether the
// file was there before.
HANDLE OpenPosix(const std::string& path, DWORD dwAccess, DWORD dwCreation) {
  if (Injected(SimFileOp::Open)) return INVALID_HANDLE_VALUE;
  const bool bRead = (dwAccess & GENERIC_READ) != 0;
  const bool bWrite = (dwAccess & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC | (bWrite ? (bRead ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (dwCreation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!bWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // Must be asked before the open, which may create the file. It also catches directories, which
  // POSIX would let us open for reading.
  const bool bExisted = ::stat(path.c_str(), &st) == 0;
  if (bExisted && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  auto state = std::make_shared<FileState>();
  state->fd = fd;
  state->bRead = bRead;
  state->bWrite = bWrite;
  HANDLE h = Register(std::move(state));
  if (h == INVALID_HANDLE_VALUE) {
    // Set after Register has failed and already released the descriptor.
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return h;
  }
  // Win32 reports an existing file that CREATE_ALWAYS/OPEN_ALWAYS opened.
  SetLastError((bExisted && (dwCreation == CREATE_ALWAYS || dwCreation == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS : 0);
  return h;
}

BOOL DeletePosix(const std::string& path) {
  if (Injected(SimFileOp::Delete)) return FALSE;
  struct stat st;
  // stat follows links, so a link to a directory is refused like the directory itself.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(path.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, path));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirPosix(const std::string& path) {
  if (Injected(SimFileOp::CreateDir)) return FALSE;
  if (::mkdir(path.c_str(), 0777) != 0) {
    // The shared mapping would give ERROR_FILE_EXISTS for EEXIST; an existing directory is
    // reported as ERROR_ALREADY_EXISTS instead.
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno, path));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirPosix(const std::string& path) {
  if (Injected(SimFileOp::RemoveDir)) return FALSE;
  if (::rmdir(path.c_str()) != 0) {
    // POSIX lets rmdir report a directory with content as EEXIST or ENOTEMPTY, and both end up as
    // ERROR_DIR_NOT_EMPTY. ENOTDIR is also taken out here, since the shared mapping would answer
    // ERROR_PATH_NOT_FOUND.
    SetLastError(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : errno == ENOTDIR ? 267u : ErrorFromErrno(errno, path));
    return FALSE;
  }
  return TRUE;
}

// Neither counted nor open to injected failures, unlike the workers above.
DWORD AttributesPosix(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}

// Folds ASCII letters only and ignores the locale, so bytes of UTF-8 names compare as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares without regard to case; '*' takes any run of characters, even none, and '?' exactly one
// byte. The whole name has to match.
bool Match(const char* pat, const char* name) {
  // Iterative wildcard match with one back-track point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*pat == '*') {
      star = pat++;
      resume = name;
    } else if (*pat == '?' || (*pat != 0 && Lower(*pat) == Lower(*name))) {
      ++pat;
      ++name;
    } else if (star != nullptr) {
      // Mismatch after a star: let the star swallow one more character and retry the rest. For
      // "*ab" and "aab", 'b' fails against the second 'a', so matching restarts there and
      // succeeds.
      pat = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pat == '*') ++pat;
  // The name is used up, so it matches only if nothing but stars was left in the pattern.
  return *pat == 0;
}

// Orders a listing the same way on each run, as readdir promises no order: "." and ".." first,
// then by letters without case, a prefix before the longer name. The last comparison by bytes
// separates names that differ only in case, so no two distinct names count as equal.
bool NameLess(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

// Only the access and creation arguments take effect; share mode, security attributes, flags and
// template are not read.
HANDLE CreateFileA(LPCSTR pszPath, DWORD dwAccess, DWORD dwShare, SECURITY_ATTRIBUTES* pAttr, DWORD dwCreation,
                   DWORD dwFlags, HANDLE hTemplate) {
  std::string path;
  if (!ToPosix(pszPath, MAX_PATH, path)) return INVALID_HANDLE_VALUE;
  return OpenPosix(path, dwAccess, dwCreation);
}

HANDLE CreateFileW(LPCWSTR pszPath, DWORD dwAccess, DWORD dwShare, SECURITY_ATTRIBUTES* pAttr, DWORD dwCreation,
                   DWORD dwFlags, HANDLE hTemplate) {
  std::string path;
  if (!WideToPosix(pszPath, path)) return INVALID_HANDLE_VALUE;
  return OpenPosix(path, dwAccess, dwCreation);
}

BOOL ReadFile(HANDLE hFile, LPVOID pBuffer, DWORD nToRead, DWORD* pnRead, LPOVERLAPPED pOverlapped) {
  // Cleared first, so that each early failure below leaves a count of 0.
  if (pnRead != nullptr) *pnRead = 0;
  if (Injected(SimFileOp::Read)) return FALSE;
  std::shared_ptr<FileState> s = Lookup(hFile, false);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!s->bRead || pOverlapped != nullptr) {
    SetLastError(s->bRead ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (nToRead > 0 && pBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD nLimit;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied under the lock, so the read itself runs without it and a slow one does not hold up
    // other handles.
    nLimit = g_readLimit;
  }
  // A limit of 4 turns a request for 10 bytes into a successful read of 4, as a test of short
  // reads needs.
  const DWORD nWant = (nLimit != 0 && nLimit < nToRead) ? nLimit : nToRead;
  DWORD nDone = 0;
  // POSIX may deliver less than asked, so it goes on until the amount is complete or the file
  // ends. At the end of the file the call still succeeds, with a count of 0 if nothing was left.
  while (nDone < nWant) {
    const ssize_t r = ::read(s->fd, static_cast<char*>(pBuffer) + nDone, nWant - nDone);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno, std::string()));
      // Bytes read before the error are still reported.
      if (pnRead != nullptr) *pnRead = nDone;
      return FALSE;
    }
    if (r == 0) break;
    nDone += static_cast<DWORD>(r);
  }
  if (pnRead != nullptr) *pnRead = nDone;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID pBuffer, DWORD nToWrite, DWORD* pnWritten, LPOVERLAPPED pOverlapped) {
  if (pnWritten != nullptr) *pnWritten = 0;
  if (Injected(SimFileOp::Write)) return FALSE;
  std::shared_ptr<FileState> s = Lookup(hFile, false);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!s->bWrite || pOverlapped != nullptr || (nToWrite > 0 && pBuffer == nullptr)) {
    // A missing write right is reported ahead of a bad argument, as in ReadFile.
    SetLastError(s->bWrite ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD nDone = 0;
  // A single write may take only part of the data; the rest is sent from where it stopped.
  while (nDone < nToWrite) {
    const ssize_t r = ::write(s->fd, static_cast<const char*>(pBuffer) + nDone, nToWrite - nDone);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno, std::string()));
      if (pnWritten != nullptr) *pnWritten = nDone;
      return FALSE;
    }
    nDone += static_cast<DWORD>(r);
  }
  if (pnWritten != nullptr) *pnWritten = nDone;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistance, PLARGE_INTEGER pliNewPosition, DWORD dwMethod) {
  if (Injected(SimFileOp::Seek)) return FALSE;
  std::shared_ptr<FileState> s = Lookup(hFile, false);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int whence;
  switch (dwMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  // The position belongs to the descriptor, so it is the one ReadFile and WriteFile continue from.
  // A distance of 0 with FILE_CURRENT just asks for it.
  const off_t r = ::lseek(s->fd, static_cast<off_t>(liDistance.QuadPart), whence);
  if (r < 0) {
    // whence is valid by now, so EINVAL is read as a target before the start of the file.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno, std::string()));
    return FALSE;
  }
  if (pliNewPosition != nullptr) pliNewPosition->QuadPart = r;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER pliSize) {
  if (Injected(SimFileOp::Size)) return FALSE;
  std::shared_ptr<FileState> s = Lookup(hFile, false);
  struct stat st;
  if (s == nullptr || pliSize == nullptr) {
    SetLastError(s == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::fstat(s->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno, std::string()));
    return FALSE;
  }
  pliSize->QuadPart = st.st_size;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  std::shared_ptr<FileState> s = Lookup(hFile, false);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // fsync gives EINVAL for descriptors that cannot be synchronised, such as special files; that
  // counts as success.
  if (::fsync(s->fd) != 0 && errno != EINVAL) {
    SetLastError(ErrorFromErrno(errno, std::string()));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION pInfo) {
  if (Injected(SimFileOp::Information)) return FALSE;
  std::shared_ptr<FileState> s = Lookup(hFile, false);
  struct stat st;
  if (s == nullptr || pInfo == nullptr) {
    SetLastError(s == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::fstat(s->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno, std::string()));
    return FALSE;
  }
  pInfo->dwFileAttributes = AttributesOf(st);
  pInfo->ftCreationTime = ToFileTime(st.st_ctim);
  pInfo->ftLastAccessTime = ToFileTime(st.st_atim);
  pInfo->ftLastWriteTime = ToFileTime(st.st_mtim);
  pInfo->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  // Sizes over 32 bits are split: 5368709120 bytes (5 GiB) give high 1 and low 1073741824.
  pInfo->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  pInfo->nFileSizeLow = static_cast<DWORD>(st.st_size);
  pInfo->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // Device and inode number serve as volume and file index, so two handles on the same file give
  // equal values.
  pInfo->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  pInfo->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR pszPath) {
  std::string path;
  return ToPosix(pszPath, MAX_PATH, path) ? DeletePosix(path) : FALSE;
}
BOOL DeleteFileW(LPCWSTR pszPath) {
  std::string path;
  return WideToPosix(pszPath, path) ? DeletePosix(path) : FALSE;
}
BOOL CreateDirectoryA(LPCSTR pszPath, SECURITY_ATTRIBUTES* pAttr) {
  std::string path;
  return ToPosix(pszPath, MAX_PATH, path) ? CreateDirPosix(path) : FALSE;
}
BOOL CreateDirectoryW(LPCWSTR pszPath, SECURITY_ATTRIBUTES* pAttr) {
  std::string path;
  return WideToPosix(pszPath, path) ? CreateDirPosix(path) : FALSE;
}
BOOL RemoveDirectoryA(LPCSTR pszPath) {
  std::string path;
  return ToPosix(pszPath, MAX_PATH, path) ? RemoveDirPosix(path) : FALSE;
}
BOOL RemoveDirectoryW(LPCWSTR pszPath) {
  std::string path;
  return WideToPosix(pszPath, path) ? RemoveDirPosix(path) : FALSE;
}
DWORD GetFileAttributesA(LPCSTR pszPath) {
  std::string path;
  return ToPosix(pszPath, MAX_PATH, path) ? AttributesPosix(path) : INVALID_FILE_ATTRIBUTES;
}
DWORD GetFileAttributesW(LPCWSTR pszPath) {
  std::string path;
  return WideToPosix(pszPath, path) ? AttributesPosix(path) : INVALID_FILE_ATTRIBUTES;
}

BOOL MoveFileA(LPCSTR pszFrom, LPCSTR pszTo) { return MoveFileExA(pszFrom, pszTo, 0); }

BOOL MoveFileExA(LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags) {
  std::string from;
  std::string to;
  if (!ToPosix(pszFrom, MAX_PATH, from) || !ToPosix(pszTo, MAX_PATH, to)) return FALSE;
  if (Injected(SimFileOp::Move)) return FALSE;
  struct stat st;
  // Checking the source first means its absence is judged by its own path; the rename errors
  // further down are judged by the target's.
  if (::stat(from.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno, from));
    return FALSE;
  }
  struct stat stTo;
  if (::stat(to.c_str(), &stTo) == 0) {
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(stTo.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  // Without the replace flag the kernel itself refuses an existing target, so one that appears
  // after the stat above is not overwritten.
  const int r = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0
                    ? ::rename(from.c_str(), to.c_str())
                    : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno, to));
    return FALSE;
  }
  return TRUE;
}

// Reads the whole directory, sorts the matching names, stores their data in a find list and
// returns the first entry. A search without any match gives ERROR_FILE_NOT_FOUND and no handle.
HANDLE FindFirstFileA(LPCSTR pszPattern, LPWIN32_FIND_DATAA pData) {
  std::string path;
  if (!ToPosix(pszPattern, MAX_PATH, path, true)) return INVALID_HANDLE_VALUE;
  if (pData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (Injected(SimFileOp::FindFirst)) return INVALID_HANDLE_VALUE;
  const size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string pat = slash == std::string::npos ? path : path.substr(slash + 1);
  // In Win32 "*.*" also finds names without a dot, which Match would reject.
  if (pat == "*.*") pat = "*";
  // Wildcards are accepted in the last part only.
  if (dir.find_first_of("*?") != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    SetLastError((errno == EACCES) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(d)) {
    // A pattern ending in a slash leaves nothing to match and so finds nothing.
    if (!pat.empty() && Match(pat.c_str(), e->d_name)) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), NameLess);
  auto state = std::make_shared<FileState>();
  state->bFind = true;
  for (const std::string& name : names) {
    // cFileName has a fixed size, and the copy below needs room for the terminating zero too.
    if (name.size() >= MAX_PATH) continue;
    struct stat st;
    const std::string full = dir + "/" + name;
    // Entries that vanished since the listing, or links that lead nowhere, are left out.
    if (::stat(full.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAA fd;
    std::memset(&fd, 0, sizeof(fd));
    fd.dwFileAttributes = AttributesOf(st);
    fd.ftCreationTime = ToFileTime(st.st_ctim);
    fd.ftLastAccessTime = ToFileTime(st.st_atim);
    fd.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
      fd.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
      fd.nFileSizeLow = static_cast<DWORD>(st.st_size);
    }
    std::memcpy(fd.cFileName, name.c_str(), name.size() + 1);
    state->finds.push_back(fd);
  }
  if (state->finds.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *pData = state->finds[0];
  // Entry 0 has just been handed out.
  state->nextFind = 1;
  HANDLE h = Register(std::move(state));
  if (h == INVALID_HANDLE_VALUE) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return h;
}

BOOL FindNextFileA(HANDLE hFind, LPWIN32_FIND_DATAA pData) {
  if (Injected(SimFileOp::FindNext)) return FALSE;
  std::shared_ptr<FileState> s = Lookup(hFind, true);
  if (s == nullptr || pData == nullptr) {
    SetLastError(s == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Taken only after Lookup, which locks the same mutex. It guards nextFind, so two threads on one
  // find handle get different entries.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (s->nextFind >= s->finds.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *pData = s->finds[s->nextFind++];
  return TRUE;
}

BOOL FindClose(HANDLE hFind) {
  // Refuses file handles, so this call can only end a search.
  if (Lookup(hFind, true) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(hFind);
}

void SimFilesFailNext(SimFileOp eOp, DWORD dwError, int nCount) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Replaces what was set for this operation before rather than adding to it; a count of 0 cancels
  // it.
  g_inject[static_cast<int>(eOp)] = Injection{dwError, nCount};
}

void SimFilesSetReadLimit(DWORD nBytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_readLimit = nBytes;
}

int SimFilesCallCount(SimFileOp eOp) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls[static_cast<int>(eOp)];
}

int SimFilesOpenHandleCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Counts find handles as well as files.
  return static_cast<int>(g_handles.size());
}

// Clears failures, counts and the read limit but leaves open handles as they are.
void SimFilesReset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Injection& i : g_inject) i = Injection{};
  for (int& c : g_calls) c = 0;
  g_readLimit = 0;
}
