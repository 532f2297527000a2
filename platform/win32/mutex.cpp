#include "win32/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/detail.h"
#include "win32/misc.h"

namespace {

class CNamedMutex : public Win32Object {
public:
  explicit CNamedMutex(int fd) : m_fd(fd) {}
  ~CNamedMutex() override { OnClose(); }
  void OnClose() override {
    if (m_fd >= 0) {
      close(m_fd);  // drops the flock with the last descriptor
      m_fd = -1;
    }
  }
  bool m_bOwned = false;

private:
  int m_fd;
};

class CLocalMutex : public Win32Object {};

// The name becomes a file name: anything but letters and digits turns into '_', and a
// hash of the exact name keeps names apart that map to the same text.
std::string LockPath(const std::string& name) {
  std::string safe;
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h = (h ^ c) * 16777619u;
    safe += (std::isalnum(c) ? static_cast<char>(c) : '_');
    if (safe.size() >= 64) break;
  }
  char hash[16];
  std::snprintf(hash, sizeof(hash), "%08x", h);
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir && *dir == '/') return std::string(dir) + "/orv-mutex-" + safe + "-" + hash + ".lock";
  return "/tmp/orv-mutex-" + std::to_string(getuid()) + "-" + safe + "-" + hash + ".lock";
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR pszName) {
  if (!pszName || !*pszName) {
    SetLastError(ERROR_SUCCESS);
    return Win32RegisterObject(new CLocalMutex());
  }
  std::string path = LockPath(pszName);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  bool bExists = false;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    bExists = true;
    break;
  }
  auto* pMutex = new CNamedMutex(fd);
  if (bExists) {
    // The name belongs to another holder: the handle only names it.
    pMutex->OnClose();
    win32detail::Report("mutex \"%s\" is held by another process", pszName);
  } else {
    pMutex->m_bOwned = bInitialOwner != FALSE;
  }
  HANDLE h = Win32RegisterObject(pMutex);
  SetLastError(bExists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE hMutex) {
  // Ownership is not tracked per thread here; the name stays held until CloseHandle.
  return hMutex ? TRUE : FALSE;
}
