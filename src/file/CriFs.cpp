/*
 * Maps streams, binders and loaders onto ordinary stdio files, with path lookup shared by all
 * three. The file work is done inside the call that starts it; a bind or load then reports its
 * in-progress state to the first status poll and its final state to the next. Loads and size
 * queries resolve the path themselves, so a binder holds only ids, states and priorities. The root
 * folder is the one piece of state shared between objects and has a mutex; the objects themselves
 * have no lock, so callers must not use one from two threads at once.
 */
#include "file/CriFs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace CriFs {

namespace {

std::mutex g_mutex;
std::string g_root = ".";

// A leading device ("name:" and an optional '/') names the root folder.
std::string Resolve(const char* pszPath) {
  std::string p(pszPath);
  const size_t colon = p.find(':');
  // A colon counts as a device mark just when no slash comes before it: "rom:/a/b.bin" and
  // "rom:a/b.bin" lose "rom:", while "dir/a:b" stays whole.
  if (colon != std::string::npos && p.find_first_of("/\\") > colon) {
    p.erase(0, colon + 1);
    // Without this the rest of "rom:/a" would start with '/' and be taken for an absolute path
    // below.
    if (!p.empty() && (p[0] == '/' || p[0] == '\\')) p.erase(0, 1);
  }
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // A path that still starts with '/' bypasses the root. The result is built while the lock is
  // held, because SetRoot may replace the string from another thread.
  return (!p.empty() && p[0] == '/') ? p : g_root + "/" + p;
}

// Folders and other non-regular files count as missing, so a negative result means there is no
// readable size.
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrorFailed;
  return st.st_size;
}

}  // namespace

struct Stream {
  FILE* pFile = nullptr;
};

struct Binder {
  struct Bind {
    BindStatus status = BindStatus::Binding;
    int32_t nPriority = 0;
  };
  std::map<int32_t, Bind> binds;
  // Ids start at 1 and are not reused after an unbind, which keeps them apart from the negative
  // error codes.
  int32_t nNextId = 1;
};

struct Loader {
  LoaderStatus status = LoaderStatus::Stopped;
  bool bPolled = false;
  int64_t nLoaded = 0;
  int32_t nPriority = 0;
  uint64_t uReadUnit = 0;
};

void SetRoot(const char* pszFolder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_root = (pszFolder != nullptr && *pszFolder != 0) ? pszFolder : ".";
}

Stream* OpenStream(Binder*, const char* pszPath, const char* pszMode) {
  if (pszPath == nullptr || pszMode == nullptr) return nullptr;
  // All modes are binary, so byte counts and offsets match the file on each platform. "rw" becomes
  // "r+b", which needs an existing file and does not create one.
  const char* mode = std::strcmp(pszMode, "r") == 0 ? "rb" : std::strcmp(pszMode, "w") == 0 ? "wb"
                   : std::strcmp(pszMode, "rw") == 0 ? "r+b" : nullptr;
  if (mode == nullptr) return nullptr;
  FILE* f = std::fopen(Resolve(pszPath).c_str(), mode);
  if (f == nullptr) return nullptr;
  Stream* s = new Stream;
  s->pFile = f;
  return s;
}

int32_t CloseStream(Stream* pStream) {
  if (pStream == nullptr) return kErrorInvalidArgument;
  // Closing flushes buffered writes, so a full disk may show up only here. The stream is deleted
  // even on failure and must not be closed again.
  const int r = std::fclose(pStream->pFile);
  delete pStream;
  return r == 0 ? kErrorNone : kErrorFailed;
}

int64_t SeekStream(Stream* pStream, int64_t nOffset, int32_t nOrigin) {
  if (pStream == nullptr || nOrigin < 0 || nOrigin > 2) return kErrorInvalidArgument;
  const int whence = nOrigin == 0 ? SEEK_SET : nOrigin == 1 ? SEEK_CUR : SEEK_END;
  if (fseeko(pStream->pFile, static_cast<off_t>(nOffset), whence) != 0) return kErrorFailed;
  return ftello(pStream->pFile);
}

int64_t ReadStream(Stream* pStream, void* pBuffer, int64_t nSize) {
  if (pStream == nullptr || nSize < 0 || (pBuffer == nullptr && nSize > 0)) return kErrorInvalidArgument;
  const size_t n = std::fread(pBuffer, 1, static_cast<size_t>(nSize), pStream->pFile);
  // A short read at the end of the file is a success with a smaller count, down to 0; only a
  // stream error fails.
  if (n < static_cast<size_t>(nSize) && std::ferror(pStream->pFile)) return kErrorFailed;
  return static_cast<int64_t>(n);
}

int64_t WriteStream(Stream* pStream, const void* pBuffer, int64_t nSize) {
  if (pStream == nullptr || nSize < 0 || (pBuffer == nullptr && nSize > 0)) return kErrorInvalidArgument;
  const size_t n = std::fwrite(pBuffer, 1, static_cast<size_t>(nSize), pStream->pFile);
  // Anything less than the full size is a failure, though part of the data may already be in the
  // file.
  return n == static_cast<size_t>(nSize) ? static_cast<int64_t>(n) : kErrorFailed;
}

int64_t GetStreamSize(Stream* pStream) {
  if (pStream == nullptr) return kErrorInvalidArgument;
  struct stat st;
  // fstat sees only what has left the stdio buffer, so pending writes are pushed out first.
  std::fflush(pStream->pFile);
  if (::fstat(fileno(pStream->pFile), &st) != 0) return kErrorFailed;
  return st.st_size;
}

int64_t TellStream(Stream* pStream) { return pStream == nullptr ? kErrorInvalidArgument : ftello(pStream->pFile); }

Binder* CreateBinder() { return new Binder; }
void DestroyBinder(Binder* pBinder) { delete pBinder; }

int32_t BindFile(Binder* pBinder, const char* pszPath) {
  if (pBinder == nullptr || pszPath == nullptr) return kErrorInvalidArgument;
  // A missing file fails here, before an id is used up, and not later through the bind status.
  if (FileSize(Resolve(pszPath)) < 0) return kErrorFailed;
  const int32_t id = pBinder->nNextId++;
  pBinder->binds[id] = Binder::Bind{};
  return id;
}

BindStatus GetBindStatus(Binder* pBinder, int32_t nBindId) {
  if (pBinder == nullptr) return BindStatus::Error;
  auto it = pBinder->binds.find(nBindId);
  if (it == pBinder->binds.end()) return BindStatus::None;
  // The state from before the change is returned: the first poll gives Binding, the second Bound.
  const BindStatus s = it->second.status;
  if (s == BindStatus::Binding) it->second.status = BindStatus::Bound;  // done by the next poll
  return s;
}

int32_t SetBindPriority(Binder* pBinder, int32_t nBindId, int32_t nPriority) {
  if (pBinder == nullptr || pBinder->binds.count(nBindId) == 0) return kErrorInvalidArgument;
  pBinder->binds[nBindId].nPriority = nPriority;
  return kErrorNone;
}

int32_t Unbind(Binder* pBinder, int32_t nBindId) {
  if (pBinder == nullptr || pBinder->binds.erase(nBindId) == 0) return kErrorInvalidArgument;
  return kErrorNone;
}

int64_t GetBoundFileSize(Binder* pBinder, const char* pszPath) {
  if (pBinder == nullptr || pszPath == nullptr) return kErrorInvalidArgument;
  return FileSize(Resolve(pszPath));
}

Loader* CreateLoader() { return new Loader; }
void DestroyLoader(Loader* pLoader) { delete pLoader; }

int32_t SetLoaderPriority(Loader* pLoader, int32_t nPriority) {
  if (pLoader == nullptr) return kErrorInvalidArgument;
  pLoader->nPriority = nPriority;
  return kErrorNone;
}

int32_t SetLoaderReadUnit(Loader* pLoader, uint64_t uSize) {
  if (pLoader == nullptr) return kErrorInvalidArgument;
  pLoader->uReadUnit = uSize;
  return kErrorNone;
}

int32_t StartLoad(Loader* pLoader, Binder* pBinder, const char* pszPath, int64_t nOffset, int64_t nSize,
                  void* pBuffer) {
  if (pLoader == nullptr || pBinder == nullptr || pszPath == nullptr || nOffset < 0 || nSize < 0 ||
      (pBuffer == nullptr && nSize > 0)) {
    return kErrorInvalidArgument;
  }
  pLoader->nLoaded = 0;
  pLoader->bPolled = false;
  // Error is the state until the read succeeds, so a failed open, seek or read needs no further
  // handling. The call still returns kErrorNone, and callers must look at the status.
  pLoader->status = LoaderStatus::Error;
  FILE* f = std::fopen(Resolve(pszPath).c_str(), "rb");
  if (f == nullptr) return kErrorNone;  // reported through the status
  if (fseeko(f, static_cast<off_t>(nOffset), SEEK_SET) == 0) {
    const size_t n = std::fread(pBuffer, 1, static_cast<size_t>(nSize), f);
    if (!std::ferror(f)) {
      // The count may be below nSize: 100 bytes asked at offset 80 of a 120-byte file load 40, and
      // an offset past the end loads 0 without an error.
      pLoader->nLoaded = static_cast<int64_t>(n);
      pLoader->status = LoaderStatus::Loading;
    }
  }
  std::fclose(f);
  return kErrorNone;
}

LoaderStatus GetLoaderStatus(Loader* pLoader) {
  if (pLoader == nullptr) return LoaderStatus::Error;
  const LoaderStatus s = pLoader->status;
  if (s == LoaderStatus::Loading) pLoader->status = LoaderStatus::Complete;
  return s;
}

int64_t GetLoadedSize(Loader* pLoader) { return pLoader == nullptr ? kErrorInvalidArgument : pLoader->nLoaded; }

int32_t StopLoader(Loader* pLoader) {
  if (pLoader == nullptr) return kErrorInvalidArgument;
  // The read is already over by now, so this changes only the status; the loaded size stays until
  // the next StartLoad.
  pLoader->status = LoaderStatus::Stopped;
  return kErrorNone;
}

}  // namespace CriFs
