/*
 * Keeps keys and values in one map of full paths and hands out handles that are numbers into a
 * growing table of paths. The win32sim setters fill the map; RegOpenKeyA turns a parent handle and
 * a subkey into a path and a new handle, and RegQueryValueExA goes back from handle to path to
 * value. Both sides build paths through Join, so a key is found however its case or separators
 * were written. One mutex guards the maps, the handle table and the call counters.
 */
#include "win32/registry.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32/sim_registry.h"

namespace {

struct SValue {
  DWORD dwType = REG_NONE;
  std::vector<BYTE> abData;
};

// Not recursive: PathOf and CreateKeyLocked run with it held, while SetValue takes it itself and
// must be called without it.
std::mutex g_mutex;
// Keys by their full lower-case path ("root\sub\key"); values by lower-case name.
std::map<std::string, std::map<std::string, SValue>> g_keys;
// Open handles: the handle value is the index + 1 in this table, tagged to stay away from
// the root keys.
std::vector<std::string> g_handles;
// Runs parallel to g_handles, so both must grow and clear together.
std::vector<bool> g_handleOpen;
int g_nOpenCalls = 0;
int g_nQueryCalls = 0;
constexpr uintptr_t kHandleBase = 0x10000;

std::string Lower(const char* psz) {
  std::string s = psz ? psz : "";
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Drops empty parts, so "a\\b\" and "a\b" name one key.
std::string Join(const std::string& parent, const char* pszSub) {
  std::string out = parent;
  std::string part;
  const std::string sub = Lower(pszSub);
  // Runs one past the end so that the last part is added too: "root1" with "Soft//App/" gives
  // "root1\soft\app".
  for (size_t i = 0; i <= sub.size(); ++i) {
    if (i == sub.size() || sub[i] == '\\' || sub[i] == '/') {
      if (!part.empty()) out += "\\" + part;
      part.clear();
    } else {
      part += sub[i];
    }
  }
  return out;
}

bool RootName(HKEY h, std::string* pName) {
  const uintptr_t u = reinterpret_cast<uintptr_t>(h);
  // The three predefined roots become "root0" to "root2", so HKEY_LOCAL_MACHINE (0x80000002) is
  // "root2".
  if (u >= 0x80000000u && u <= 0x80000002u) {
    *pName = "root" + std::to_string(u - 0x80000000u);
    return true;
  }
  return false;
}

// The path of a root or open handle (lock held).
bool PathOf(HKEY h, std::string* pPath) {
  if (RootName(h, pPath)) return true;
  const uintptr_t u = reinterpret_cast<uintptr_t>(h);
  // With two entries in the table, only 0x10001 and 0x10002 pass, for indexes 0 and 1.
  if (u <= kHandleBase || u - kHandleBase > g_handles.size()) return false;
  const size_t i = u - kHandleBase - 1;
  if (!g_handleOpen[i]) return false;
  *pPath = g_handles[i];
  return true;
}

// For "root1\a\b" this makes "root1", "root1\a" and then the key itself; keys already present keep
// their values.
void CreateKeyLocked(const std::string& path) {
  // Parents exist whenever a child does.
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) g_keys[path.substr(0, at)];
  g_keys[path];
}

void SetValue(HKEY hRoot, const char* pszKey, const char* pszName, DWORD dwType, const void* pData, size_t nSize) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string root;
  // A handle from RegOpenKeyA is ignored here without a report, since only the roots are accepted.
  if (!RootName(hRoot, &root)) return;
  const std::string path = Join(root, pszKey);
  CreateKeyLocked(path);
  SValue& v = g_keys[path][Lower(pszName)];
  v.dwType = dwType;
  const BYTE* p = static_cast<const BYTE*>(pData);
  v.abData.assign(p, p + nSize);
}

}  // namespace

LONG RegOpenKeyA(HKEY hKey, LPCSTR pszSubKey, HKEY* phResult) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Counted before the checks, so failed calls count as well.
  ++g_nOpenCalls;
  if (!phResult) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *phResult = nullptr;
  std::string parent;
  if (!PathOf(hKey, &parent)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  const std::string path = Join(parent, pszSubKey);
  // A null or empty subkey reopens the parent, which works even for a root that holds no keys yet.
  if (!g_keys.count(path) && path != parent) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  // Slots are not reused after a close, so a closed handle stays invalid until RegistryReset.
  g_handles.push_back(path);
  g_handleOpen.push_back(true);
  *phResult = reinterpret_cast<HKEY>(kHandleBase + g_handles.size());
  return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR pszValueName, DWORD* pReserved, DWORD* pType, BYTE* pData, DWORD* pcbData) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_nQueryCalls;
  if (pReserved) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  if (pData && !pcbData) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  std::string path;
  if (!PathOf(hKey, &path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  const auto key = g_keys.find(path);
  if (key == g_keys.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  const auto value = key->second.find(Lower(pszValueName));
  if (value == key->second.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  const SValue& v = value->second;
  if (pType) *pType = v.dwType;
  const DWORD nSize = static_cast<DWORD>(v.abData.size());
  if (!pData) {
    if (pcbData) *pcbData = nSize;
    return static_cast<LONG>(ERROR_SUCCESS);
  }
  // By now the type has been written, but the data buffer stays untouched: "abc" takes 4 bytes, so
  // a 3-byte buffer gets ERROR_MORE_DATA and 4.
  if (*pcbData < nSize) {
    *pcbData = nSize;
    return static_cast<LONG>(ERROR_MORE_DATA);
  }
  if (nSize) std::memcpy(pData, v.abData.data(), nSize);
  *pcbData = nSize;
  return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY hKey) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string root;
  // Roots have no slot in the table, so closing one succeeds and changes nothing.
  if (RootName(hKey, &root)) return static_cast<LONG>(ERROR_SUCCESS);
  const uintptr_t u = reinterpret_cast<uintptr_t>(hKey);
  if (u <= kHandleBase || u - kHandleBase > g_handles.size() || !g_handleOpen[u - kHandleBase - 1])
    return static_cast<LONG>(ERROR_INVALID_HANDLE);
  g_handleOpen[u - kHandleBase - 1] = false;
  return static_cast<LONG>(ERROR_SUCCESS);
}

namespace win32sim {

// Numbering starts again at 0x10001, so handles taken before this must not be used afterwards.
void RegistryReset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_keys.clear();
  g_handles.clear();
  g_handleOpen.clear();
  g_nOpenCalls = 0;
  g_nQueryCalls = 0;
}

void RegistrySetString(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue) {
  const char* psz = pszValue ? pszValue : "";
  SetValue(hRoot, pszKey, pszName, REG_SZ, psz, std::strlen(psz) + 1);
}

void RegistrySetDword(HKEY hRoot, const char* pszKey, const char* pszName, DWORD dwValue) {
  // Stored low byte first whatever the host's order: 0x12345678 becomes 78 56 34 12.
  const BYTE ab[4] = {static_cast<BYTE>(dwValue), static_cast<BYTE>(dwValue >> 8), static_cast<BYTE>(dwValue >> 16),
                      static_cast<BYTE>(dwValue >> 24)};
  SetValue(hRoot, pszKey, pszName, REG_DWORD, ab, sizeof ab);
}

void RegistryCreateKey(HKEY hRoot, const char* pszKey) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string root;
  if (RootName(hRoot, &root)) CreateKeyLocked(Join(root, pszKey));
}

int RegistryOpenCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nOpenCalls;
}

int RegistryQueryCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nQueryCalls;
}

size_t RegistryOpenHandleCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  size_t n = 0;
  for (bool b : g_handleOpen) n += b ? 1 : 0;
  return n;
}

}  // namespace win32sim
