// The running mission's flight paths: the path groups read from mission items 8 (descriptor
// stream) and 9 (keys) and the ASM courses built from the groups marked for them. One global
// instance, made and loaded by the game framework's "FlightPath" step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPath.h"

class COrv7FlightPathDataBase {
public:
  static constexpr int32_t kMaxAsmPaths = 64;
  // Candidates GetRandomPathForPhase collects at most.
  static constexpr int32_t kMaxCandidates = 256;

  COrv7FlightPathDataBase() = default;
  virtual ~COrv7FlightPathDataBase();
  COrv7FlightPathDataBase(const COrv7FlightPathDataBase&) = delete;
  COrv7FlightPathDataBase& operator=(const COrv7FlightPathDataBase&) = delete;

  static void Create();
  // Null while none was created.
  static COrv7FlightPathDataBase* GetInstance();
  static void Release();

  // Nothing unless all four are given and the version is 4; a damaged stream leaves the database
  // empty.
  void Load(const void* pData, uint32_t uSize, const void* pKeys, uint32_t uKeySize);
  void ResolveAnchors();
  void ResetAsmPaths();
  void RebuildAsmTubes();
  // Tells the player's ASM part that the path state changed (counted here): the part's re-read is
  // the hook the flight models install (none: the count alone).
  using AsmStateHook = void (*)();
  static void SetAsmStateHook(AsmStateHook pfn) { s_pfnAsmState = pfn; }
  static AsmStateHook GetAsmStateHook() { return s_pfnAsmState; }
  void NotifyAsmStateChanged() {
    ++m_nStateNotifications;
    if (s_pfnAsmState) s_pfnAsmState();
  }

  int32_t GetGroupCount() const { return m_nGroups; }
  COrv7FlightPathGroup* GetGroup(int32_t i) const { return i >= 0 && i < m_nGroups ? &m_pGroups[i] : nullptr; }
  const void* GetKeyData() const { return m_pKeyData; }

  COrv7FlightPath* FindPath(int32_t nGroupId, int32_t nPathId) const;
  COrv7FlightPath* FindPathByName(const char* pszGroup, int32_t nGroupLength, const char* pszPath,
                                  int32_t nPathLength) const;
  COrv7FlightPath* FindPathForPhase(uint32_t uSelector, int32_t nGroupId, int32_t nPathId) const;
  COrv7FlightPath* FindPathForPhaseByName(uint32_t uSelector, const char* pszGroup, int32_t nGroupLength,
                                          const char* pszPath, int32_t nPathLength) const;
  COrv7FlightPath* GetRandomPathOfGroup(int32_t nGroupId) const;
  COrv7FlightPath* GetRandomPathForPhase(uint32_t uSelector, int32_t nGroupId) const;
  int32_t GetAsmPathCount() const { return m_nAsmPaths; }
  COrv7AsmPath* GetAsmPath(int32_t i) const { return i >= 0 && i < m_nAsmPaths ? &m_pAsmPaths[i] : nullptr; }
  // A loaded ASM course by its id, else one stored with AddAsmPath by its key.
  COrv7AsmPath* FindAsmPath(int32_t nId) const;
  bool FindAsmStart(COrv7AsmPath** ppPath, int32_t* pnPosition, int32_t nAsmId, int32_t nPathId) const;
  // The first ASM container (object kind 12) among the members of the units, in slot order, that
  // list this (group id, path id) pair; null when none does.
  static ORV::COrv7ObjBase* FindAsmContainer(int32_t nGroupId, int32_t nPathId);

  // A unit's flight path by its two keys: in the first group whose id is the group key, the first
  // path whose id is the entry key gives its index in the group and, as the path, the group's ASM
  // course when the group forms one (its legs are the group's paths in order), else that path
  // (both as a COrv7FlightPathBase); true. None: null, -1, false.
  bool FindPathEntry(const void** ppPath, int32_t* pnEntry, int32_t nGroupKey, int32_t nEntryKey) const;
  // The path its holders store under group and path names (AddNamedPath), else null.
  const void* FindPath(const char* pszGroup, int32_t nGroupLength, const char* pszPath, int32_t nPathLength) const {
    if (!pszGroup || !pszPath || nGroupLength < 0 || nPathLength < 0) return nullptr;
    const std::string_view group(pszGroup, static_cast<size_t>(nGroupLength));
    const std::string_view path(pszPath, static_cast<size_t>(nPathLength));
    for (const NamedPath& n : m_namedPaths)
      if (n.group == group && n.path == path) return n.pPath;
    return nullptr;
  }
  void AddNamedPath(const char* pszGroup, const char* pszPath, const void* pPath) {
    if (pszGroup && pszPath && pPath) m_namedPaths.push_back({pszGroup, pszPath, pPath});
  }
  // The path stored under the id with AddPath, else null.
  const void* FindPathById(int32_t nId) const {
    for (const IdPath& n : m_idPaths)
      if (n.nId == nId) return n.pPath;
    return nullptr;
  }
  void AddPath(int32_t nId, const void* pPath) {
    if (pPath) m_idPaths.push_back({nId, pPath});
  }
  // Stores a course the caller keeps (nothing when full); Clear forgets them all.
  void AddAsmPath(COrv7AsmPath* pPath) {
    if (pPath && m_nAddedAsmPaths < kMaxAsmPaths) m_apAddedAsmPaths[m_nAddedAsmPaths++] = pPath;
  }
  void Clear() {
    m_nAddedAsmPaths = 0;
    m_namedPaths.clear();
    m_idPaths.clear();
  }

  int32_t m_nStateNotifications = 0;

private:
  static inline AsmStateHook s_pfnAsmState = nullptr;

  void Unload();
  bool ReadGroups(const uint8_t* pData, uint32_t uSize, const uint8_t* pKeys, uint32_t uKeySize);
  void BuildAsmPaths();

  const void* m_pKeyData = nullptr;
  int32_t m_nGroups = 0;
  COrv7FlightPathGroup* m_pGroups = nullptr;
  int32_t m_nAsmPaths = 0;
  COrv7AsmPath* m_pAsmPaths = nullptr;
  // Per group, the index of the ASM course it formed, -1 for none.
  std::vector<int32_t> m_anGroupAsm;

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
  COrv7AsmPath* m_apAddedAsmPaths[kMaxAsmPaths] = {};
  int32_t m_nAddedAsmPaths = 0;
};

inline void CreateFlightPathDataBase() { COrv7FlightPathDataBase::Create(); }
inline void DestroyFlightPathDataBase() { COrv7FlightPathDataBase::Release(); }
