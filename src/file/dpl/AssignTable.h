// Assign files ("BSN "): tables of name hashes of effects, camera passes and manoeuvres, grouped
// in 8 sections, whose entries are resolved in place to the run-time index of the thing each
// hash names. The global table holds four: 0 effects, 1 and 2 camera passes, 3 manoeuvres; the
// number of a file is also the kind of lookup that resolves it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

class COrv7ObjAircraft;
class COrv7Arms;

constexpr uint32_t kAssignHeaderSize = 72;
constexpr uint32_t kAssignSections = 8;
constexpr uint32_t kAssignEntrySize12 = 12;
constexpr uint32_t kAssignEntrySize28 = 28;
constexpr uint32_t kAssignGroupSize = 11;  // slots per aircraft group (section 0) and weapon type (section 1)
constexpr uint32_t kAssignGridWidth = 8;   // columns per group of file 2

// The lookups that resolve hashes (-1 when the hash is not held); replaceable for tests.
struct AssignLookups {
  int32_t (*pfnFindBfx)(uint32_t uHash);   // effect library's BFX table, data slots 0 then 2
  int32_t (*pfnFindBcf)(uint32_t uHash);   // its BCF (composite effect) table
  int32_t (*pfnFindCameraPassFirst)(uint32_t uHash);
  int32_t (*pfnFindCameraPassSecond)(uint32_t uHash);
  int32_t (*pfnFindManeuver)(uint32_t uHash);
};
// Null restores the registered lookups.
void SetAssignLookups(const AssignLookups* pLookups);

// The tables that hold the names register their lookups as they are created; a lookup nobody
// registered answers -1 for every hash. Null takes one back.
enum class AssignTarget : int32_t { kBfx, kBcf, kCameraPassFirst, kCameraPassSecond, kManeuver };
void RegisterAssignLookup(AssignTarget eTarget, int32_t (*pfnFind)(uint32_t uHash));

// "BSN " with "12" or "13".
bool IsAssignImage(const void* pImage, size_t nSize);

class COrv7AssignFile {
public:
  COrv7AssignFile() = default;
  virtual ~COrv7AssignFile() = default;

  // Points the view at an image of nSize bytes. Refused (the view detached, false) unless the
  // magic is "BSN ", the header fits and every section and the whole entry array lie inside
  // the image. Version "13" selects 28-byte entries, any other 12-byte entries.
  bool Attach(void* pImage, size_t nSize);
  void Detach();
  bool IsAttached() const { return m_pImage != nullptr; }
  // Resolves the entries of slice part of parts (all with parts 0 or less); the last slice runs
  // to the total. A part outside 0 to parts - 1 resolves nothing.
  void Resolve(int32_t nKind, int32_t nParts, int32_t nPart);
  bool AttachAndResolve(int32_t nKind, void* pImage, size_t nSize);

  // Section totals and entry count of the array.
  uint32_t GetTotal() const { return m_uTotal; }
  uint32_t GetSectionCount(uint32_t uSection) const;
  bool HasWideEntries() const { return m_pEntries28 != nullptr; }

  // File 0. Each returns the resolved index (-1 none) and writes sub-kind and index when given.
  // The aircraft and weapon queries read the game's objects and are defined with them
  // (game/object/AssignQueries.cpp).
  int32_t FindForAircraft(int32_t nSlot, const COrv7ObjAircraft* pAircraft, int32_t* pSubKind, int32_t* pIndex) const;
  int32_t GetForWeapon(int32_t nSlot, const COrv7Arms* pWeapon, int32_t* pSubKind, int32_t* pIndex) const;
  // The same by the weapon type id (an effect object standing for a weapon names its type).
  int32_t GetForWeaponType(int32_t nSlot, uint32_t uType, int32_t* pSubKind, int32_t* pIndex) const;
  int32_t GetInSection2(int32_t nIndex, int32_t* pSubKind, int32_t* pIndex) const;
  int32_t GetInSection3(int32_t nIndex, int32_t* pSubKind, int32_t* pIndex) const;
  uint32_t GetHashInSection3(int32_t nIndex) const;

  // File 1, section 7.
  int32_t GetResolvedInSection7(int32_t nIndex) const;
  bool HasSubKindInSection7(int32_t nIndex) const;
  bool GetValueInSection7(int32_t nIndex, float* pValue) const;
  bool GetValue2InSection7(int32_t nIndex, float* pValue) const;  // 28-byte entries only
  bool GetValue3InSection7(int32_t nIndex, float* pValue) const;  // 28-byte entries only
  uint32_t GetValueAInSection7(int32_t nIndex) const;             // 28-byte entries only
  // Mode byte 1 allows kind 1, mode byte 2 kinds 1 and 2; 28-byte entries only.
  bool TestModeInSection7(int32_t nKind, int32_t nIndex) const;
  // True while the flag byte is not above 0; 28-byte entries only.
  bool TestFlagCInSection7(int32_t nIndex) const;
  bool TestFlagDInSection7(int32_t nIndex) const;

  // File 2: entry 8 x (group - 1) + column of the whole array (group counted from 1).
  int32_t GetGridResolved(int32_t nGroup, int32_t nColumn) const;
  // File 3.
  int32_t GetResolvedInSection6(int32_t nIndex) const;

private:
  // The entry at position nIndex of a section, or null when outside it or not attached.
  uint8_t* SectionEntry(uint32_t uSection, int64_t nIndex) const;
  uint8_t* Entry(uint64_t uIndex) const;
  uint32_t Hash(const uint8_t* e) const;
  int32_t SubKind(const uint8_t* e) const;
  int32_t Resolved(const uint8_t* e) const;
  void SetResolved(uint8_t* e, int32_t nIndex) const;
  uint32_t Key(const uint8_t* e) const;
  float Value1(const uint8_t* e) const;
  int32_t Answer(const uint8_t* e, int32_t* pSubKind, int32_t* pIndex) const;

  uint8_t* m_pCounts = nullptr;
  uint8_t* m_pStarts = nullptr;
  uint8_t* m_pEntries12 = nullptr;
  uint8_t* m_pEntries28 = nullptr;
  uint8_t* m_pImage = nullptr;
  uint32_t m_uTotal = 0;
};

class COrv7GlobalAssignTable {
public:
  static constexpr int32_t kFileCount = 4;

  virtual ~COrv7GlobalAssignTable() = default;

  // The one table, kept in a global pointer.
  static COrv7GlobalAssignTable* Create();
  static bool Exists();
  static void Destroy();
  static COrv7GlobalAssignTable* GetInstance();

  // Attach and resolve file k with kind k.
  bool SetFile(int32_t k, void* pImage, size_t nSize);
  bool AttachFile(int32_t k, void* pImage, size_t nSize);
  void Resolve(int32_t k, int32_t nParts, int32_t nPart);
  // File k; an out-of-range k gives a detached file.
  const COrv7AssignFile& GetFile(int32_t k) const;

  // The camera passes: the common-table index of a camera-pass number (file 1, section 7) and
  // the aircraft-table index of an aircraft's pass for a slot (file 2, the aircraft's group of
  // eight); -1 when none.
  int32_t FindCameraPass(int32_t nPass) const;
  int32_t FindAircraftCameraPass(int32_t nAircraft, int32_t nSlot) const;

private:
  COrv7AssignFile m_aFile[kFileCount];
};

}  // namespace ORV
