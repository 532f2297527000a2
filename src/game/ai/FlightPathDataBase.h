// The flight-path database as the game framework builds it from mission items 8 and 9 and as the
// object layer asks it. No path is built yet: the database keeps the sizes it was handed, finds no
// path group, and knows only the ASM paths stored with AddAsmPath and the named paths stored with
// AddNamedPath (tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/Vector.h"

// An ASM path as path visibility reads it: the flag word of its current node (0x80 tested) and
// whether all its entries are flagged.
class COrv7AsmPath {
public:
  uint32_t GetCurrentNodeFlags() const { return m_uCurrentNodeFlags; }
  bool IsAllFlagged() const { return m_bAllFlagged != 0; }

  // An entry of the path: its flag byte (bits 6 and 7 select the radar's colours; the flag
  // test is bit 0) and its keys in order.
  // For the guide tube, the two side points of each key (parallel to keys; may be shorter). Entry
  // flags 0x40 mark the attack leg, 0x80 the alert.
  struct Entry {
    uint8_t uFlags = 0;
    std::vector<zylib::Vector4> keys;
    std::vector<zylib::Vector4> sideA;
    std::vector<zylib::Vector4> sideB;
  };
  int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
  const Entry* GetEntry(int32_t n) const {
    return n >= 0 && n < GetEntryCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
  }
  bool IsEntryFlagged(int32_t n) const {
    const Entry* e = GetEntry(n);
    return e && (e->uFlags & 0x1u) != 0;
  }
  // Follower k's current-entry index; 0 for a follower the table does not hold.
  int32_t GetProgress(int32_t k) const {
    return k >= 0 && k < static_cast<int32_t>(m_anProgress.size()) ? m_anProgress[static_cast<size_t>(k)] : 0;
  }
  // Follower 0's entry, null when there is none.
  const Entry* GetCurrentEntry() const { return m_anProgress.empty() ? nullptr : GetEntry(m_anProgress[0]); }

  // The guide tube's extents: width, upper and lower half-height.
  float GetWidth() const { return m_fWidth; }
  float GetUpperHalfHeight() const { return m_fUpper; }
  float GetLowerHalfHeight() const { return m_fLower; }

  std::vector<Entry> m_entries;
  std::vector<int32_t> m_anProgress;
  float m_fWidth = 1000.0f;
  float m_fUpper = 500.0f;
  float m_fLower = 500.0f;

  int32_t m_nKey = 0;
  int32_t m_nCurrentNodeKey = 0;
  uint32_t m_uCurrentNodeFlags = 0;
  uint8_t m_bAllFlagged = 0;
};

class COrv7FlightPathDataBase {
public:
  static constexpr int32_t kMaxAsmPaths = 64;
  static void Create();
  // Null while none was created.
  static COrv7FlightPathDataBase* GetInstance();
  static void Release();

  void Load(const void* pData, uint32_t uSize, const void* pData2, uint32_t uSize2);
  void Build() { ++m_nBuilds; }
  void Reset() { ++m_nResets; }

  // The first entry of the first group with the group key; no group is loaded: null, -1, false.
  bool FindPathEntry(const void** ppPath, int32_t* pnEntry, int32_t /*nGroupKey*/, int32_t /*nEntryKey*/) const {
    *ppPath = nullptr;
    *pnEntry = -1;
    return false;
  }
  // The flight path of the group and path names; no path groups are loaded yet: only the named
  // paths stored with AddNamedPath are found, else null.
  const void* FindPath(const char* pszGroup, int32_t nGroupLength, const char* pszPath, int32_t nPathLength) const {
    if (!pszGroup || !pszPath || nGroupLength < 0 || nPathLength < 0) return nullptr;
    const std::string_view group(pszGroup, static_cast<size_t>(nGroupLength));
    const std::string_view path(pszPath, static_cast<size_t>(nPathLength));
    for (const NamedPath& n : m_namedPaths)
      if (n.group == group && n.path == path) return n.pPath;
    return nullptr;
  }
  // Stores a path the caller keeps under its group and path names.
  void AddNamedPath(const char* pszGroup, const char* pszPath, const void* pPath) {
    if (pszGroup && pszPath && pPath) m_namedPaths.push_back({pszGroup, pszPath, pPath});
  }
  // The flight path with the id; no path groups are loaded yet: only paths stored with AddPath
  // are found, else null.
  const void* FindPathById(int32_t nId) const {
    for (const IdPath& n : m_idPaths)
      if (n.nId == nId) return n.pPath;
    return nullptr;
  }
  // Stores a path the caller keeps under its id.
  void AddPath(int32_t nId, const void* pPath) {
    if (pPath) m_idPaths.push_back({nId, pPath});
  }
  COrv7AsmPath* FindAsmPath(int32_t nKey) const {
    for (int32_t i = 0; i < m_nAsmPaths; ++i)
      if (m_apAsmPaths[i]->m_nKey == nKey) return m_apAsmPaths[i];
    return nullptr;
  }
  // Stores a path the caller keeps (nothing when full); Clear forgets them all.
  void AddAsmPath(COrv7AsmPath* pPath) {
    if (pPath && m_nAsmPaths < kMaxAsmPaths) m_apAsmPaths[m_nAsmPaths++] = pPath;
  }
  void Clear() {
    m_nAsmPaths = 0;
    m_namedPaths.clear();
    m_idPaths.clear();
  }

  uint32_t m_uSize = 0;
  uint32_t m_uSize2 = 0;
  int32_t m_nBuilds = 0;
  int32_t m_nResets = 0;

private:
  struct NamedPath {
    std::string group;
    std::string path;
    const void* pPath = nullptr;
  };
  std::vector<NamedPath> m_namedPaths;
  struct IdPath {
    int32_t nId = 0;
    const void* pPath = nullptr;
  };
  std::vector<IdPath> m_idPaths;
  COrv7AsmPath* m_apAsmPaths[kMaxAsmPaths] = {};
  int32_t m_nAsmPaths = 0;
};
