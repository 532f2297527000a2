// A scratch home for the app's file targets: HOME points at it (so the Documents folder is
// HOME/Documents); InHome makes it the working folder for a while (libFuzzer itself reads its
// corpus by the paths it was given).
#pragma once
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace appfuzz {

inline std::string& Home() {
  static std::string s;
  return s;
}

// In memory where the system has a memory file system (a file made on disk costs milliseconds).
inline void MakeHome() {
  char szShm[] = "/dev/shm/orv-fuzz-app-XXXXXX";
  char szTmp[] = "/tmp/orv-fuzz-app-XXXXXX";
  char* sz = mkdtemp(szShm);
  if (sz == nullptr) sz = mkdtemp(szTmp);
  if (sz == nullptr) std::abort();
  Home() = sz;
  std::atexit([] {
    std::error_code e;
    std::filesystem::remove_all(Home(), e);
  });
  setenv("HOME", sz, 1);
  mkdir((Home() + "/Documents").c_str(), 0700);
  mkdir((Home() + "/Documents/VESKO").c_str(), 0700);
  mkdir((Home() + "/Documents/VESKO/DRVT").c_str(), 0700);
}

class InHome {
 public:
  InHome() {
    if (getcwd(m_szBack, sizeof(m_szBack)) == nullptr || chdir(Home().c_str()) != 0) std::abort();
  }
  ~InHome() {
    if (chdir(m_szBack) != 0) std::abort();
  }
  InHome(const InHome&) = delete;
  InHome& operator=(const InHome&) = delete;

 private:
  char m_szBack[4096];
};

// Writes the bytes to a file under the scratch folder (a relative path).
inline void Write(const std::string& rel, const void* p, size_t n) {
  std::FILE* f = std::fopen((Home() + "/" + rel).c_str(), "wb");
  if (!f) std::abort();
  if (n > 0 && std::fwrite(p, 1, n, f) != n) std::abort();
  std::fclose(f);
}

}  // namespace appfuzz
