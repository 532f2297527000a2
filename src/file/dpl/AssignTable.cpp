/*
 * Gives typed access to assignment images in place and stores in their entries the index that a
 * hash resolves to. Attach checks section counts and starts against the image size, Resolve writes
 * the looked-up indices into the image bytes, and the section and grid getters read them back.
 * Lookups go through one replaceable function table whose defaults forward to functions registered
 * by target, so a function must be registered before Resolve runs to affect its result. The global
 * table holds several such views, and a view's slot number also selects the lookup used for it.
 */
#include "file/dpl/AssignTable.h"

#include <cstring>

#include "core/RelOffset.h"

namespace ORV {

namespace {

// The registered lookups by target. The effect library does not offer its BFX and BCF tables
// yet, so no effect hash is held.
int32_t (*g_apfnRegistered[5])(uint32_t) = {};

// Indexes without a range check, because the wrappers below pass fixed targets. With nothing
// registered the answer is -1, the same value that marks an unresolved entry.
int32_t FindRegistered(AssignTarget eTarget, uint32_t uHash) {
  int32_t (*pfn)(uint32_t) = g_apfnRegistered[static_cast<int32_t>(eTarget)];
  return pfn ? pfn(uHash) : -1;
}
// The lookup table holds functions that take only a hash, so each wrapper fixes one target.
int32_t FindBfxDefault(uint32_t uHash) { return FindRegistered(AssignTarget::kBfx, uHash); }
int32_t FindBcfDefault(uint32_t uHash) { return FindRegistered(AssignTarget::kBcf, uHash); }
int32_t FindCameraPassFirstDefault(uint32_t uHash) { return FindRegistered(AssignTarget::kCameraPassFirst, uHash); }
int32_t FindCameraPassSecondDefault(uint32_t uHash) { return FindRegistered(AssignTarget::kCameraPassSecond, uHash); }
int32_t FindManeuverDefault(uint32_t uHash) { return FindRegistered(AssignTarget::kManeuver, uHash); }

constexpr AssignLookups kDefaultLookups = {FindBfxDefault, FindBcfDefault, FindCameraPassFirstDefault,
                                           FindCameraPassSecondDefault, FindManeuverDefault};
AssignLookups g_lookups = kDefaultLookups;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Copies the bits through memcpy, as reading an integer through a float pointer would break the
// aliasing rules.
float ReadF32(const uint8_t* p) {
  const uint32_t u = RelReadU32(p);
  float f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}

COrv7GlobalAssignTable* g_pGlobalAssignTable = nullptr;

}  // namespace

// The struct is copied and need not outlive the call, but Resolve calls its functions without a
// null check. Null brings back the registered lookups.
void SetAssignLookups(const AssignLookups* pLookups) { g_lookups = pLookups ? *pLookups : kDefaultLookups; }

// Passing null as the function unregisters the target. Indices already stored in images stay as
// they are until Resolve runs again.
void RegisterAssignLookup(AssignTarget eTarget, int32_t (*pfnFind)(uint32_t uHash)) {
  const auto n = static_cast<uint32_t>(eTarget);
  if (n < sizeof(g_apfnRegistered) / sizeof(g_apfnRegistered[0])) g_apfnRegistered[n] = pfnFind;
}

// Tests only tag and version; the sections are checked by Attach.
bool IsAssignImage(const void* pImage, size_t nSize) {
  if (!pImage || nSize < 8) return false;
  const auto* p = static_cast<const uint8_t*>(pImage);
  return std::memcmp(p, "BSN ", 4) == 0 && (std::memcmp(p + 4, "12", 2) == 0 || std::memcmp(p + 4, "13", 2) == 0);
}

// ---- the view ----

void COrv7AssignFile::Detach() {
  // The accessors test these pointers, so a detached view answers with defaults instead of reading
  // an image.
  m_pCounts = m_pStarts = m_pEntries12 = m_pEntries28 = m_pImage = nullptr;
  m_uTotal = 0;
}

// Keeps pointers into the caller's image, which must outlive the view and be writable for Resolve.
// The old image is dropped first, so a failed call leaves the view detached.
bool COrv7AssignFile::Attach(void* pImage, size_t nSize) {
  Detach();
  auto* p = static_cast<uint8_t*>(pImage);
  if (!p || nSize < kAssignHeaderSize || std::memcmp(p, "BSN ", 4) != 0) return false;
  const bool bWide = std::memcmp(p + 4, "13", 2) == 0;
  const uint64_t uStride = bWide ? kAssignEntrySize28 : kAssignEntrySize12;
  const uint64_t uRoom = (nSize - kAssignHeaderSize) / uStride;  // whole entries in the image
  uint64_t uTotal = 0;
  for (uint32_t s = 0; s < kAssignSections; ++s) {
    const uint64_t uCount = RelReadU32(p + 8 + 4 * s);
    const uint64_t uStart = RelReadU32(p + 40 + 4 * s);
    // Both values are 32-bit but are added in 64 bits, so a huge start cannot wrap around and pass
    // the check.
    if (uStart + uCount > uRoom) return false;
    uTotal += uCount;
  }
  // Sections may overlap and pass one by one, yet Resolve and the grid getter index from the
  // table's start up to the total, so the sum must fit as well.
  if (uTotal > uRoom) return false;
  m_pImage = p;
  m_pCounts = p + 8;
  m_pStarts = p + 40;
  (bWide ? m_pEntries28 : m_pEntries12) = p + kAssignHeaderSize;
  m_uTotal = static_cast<uint32_t>(uTotal);
  return true;
}

uint32_t COrv7AssignFile::GetSectionCount(uint32_t uSection) const {
  return (m_pImage && uSection < kAssignSections) ? RelReadU32(m_pCounts + 4 * uSection) : 0;
}

// Does not check uIndex; callers keep it below the total or inside a checked section.
uint8_t* COrv7AssignFile::Entry(uint64_t uIndex) const {
  if (!m_pImage) return nullptr;
  if (m_pEntries28) return m_pEntries28 + uIndex * kAssignEntrySize28;
  return m_pEntries12 + uIndex * kAssignEntrySize12;
}

uint8_t* COrv7AssignFile::SectionEntry(uint32_t uSection, int64_t nIndex) const {
  if (!m_pImage || uSection >= kAssignSections || nIndex < 0) return nullptr;
  if (static_cast<uint64_t>(nIndex) >= RelReadU32(m_pCounts + 4 * uSection)) return nullptr;
  // Start plus count was checked against the image when attaching.
  return Entry(RelReadU32(m_pStarts + 4 * uSection) + static_cast<uint64_t>(nIndex));
}

uint32_t COrv7AssignFile::Hash(const uint8_t* e) const { return RelReadU32(e); }
int32_t COrv7AssignFile::SubKind(const uint8_t* e) const { return ReadU16(e + (m_pEntries28 ? 6 : 4)); }
// The stored 16 bits are signed, so 0xFFFF reads back as -1.
int32_t COrv7AssignFile::Resolved(const uint8_t* e) const {
  return static_cast<int16_t>(ReadU16(e + (m_pEntries28 ? 10 : 6)));
}
void COrv7AssignFile::SetResolved(uint8_t* e, int32_t nIndex) const {
  WriteU16(e + (m_pEntries28 ? 10 : 6), static_cast<uint16_t>(nIndex));
}
// In the narrow layout this is the same four bytes that Value1 reads as a float; the wide layout
// has a separate field for each.
uint32_t COrv7AssignFile::Key(const uint8_t* e) const { return RelReadU32(e + (m_pEntries28 ? 12 : 8)); }
float COrv7AssignFile::Value1(const uint8_t* e) const { return ReadF32(e + (m_pEntries28 ? 16 : 8)); }

// A null entry gives sub-kind 0 and index -1. Either output pointer may be null.
int32_t COrv7AssignFile::Answer(const uint8_t* e, int32_t* pSubKind, int32_t* pIndex) const {
  const int32_t nSub = e ? SubKind(e) : 0;
  const int32_t nIndex = e ? Resolved(e) : -1;
  if (pSubKind) *pSubKind = nSub;
  if (pIndex) *pIndex = nIndex;
  return nIndex;
}

// Handles the whole table when nParts is 0 or less, otherwise one slice, with the last slice
// taking the remainder: 10 entries in 3 parts give 0-2, 3-5 and 6-9. Slices do not overlap, but
// all of them must be run to cover the table.
void COrv7AssignFile::Resolve(int32_t nKind, int32_t nParts, int32_t nPart) {
  if (!m_pImage) return;
  uint32_t uBegin = 0;
  uint32_t uEnd = m_uTotal;
  if (nParts > 0) {
    if (nPart < 0 || nPart >= nParts) return;
    const uint32_t uSlice = m_uTotal / static_cast<uint32_t>(nParts);
    uBegin = uSlice * static_cast<uint32_t>(nPart);
    if (nPart + 1 != nParts) uEnd = uBegin + uSlice;
  }
  for (uint32_t i = uBegin; i < uEnd; ++i) {
    uint8_t* e = Entry(i);
    const uint32_t uHash = Hash(e);
    // Hash 0 means no assignment and is never looked up.
    if (uHash == 0) {
      SetResolved(e, -1);
      continue;
    }
    int32_t nFound;
    switch (nKind) {
      case 0: {
        const int32_t nSub = SubKind(e);
        if (nSub == 0) {
          nFound = g_lookups.pfnFindBfx(uHash);
        } else if (nSub == 1) {
          nFound = g_lookups.pfnFindBcf(uHash);
        } else {
          // Other sub-kinds keep the index the image already holds.
          continue;
        }
        break;
      }
      case 1: nFound = g_lookups.pfnFindCameraPassFirst(uHash); break;
      case 2: nFound = g_lookups.pfnFindCameraPassSecond(uHash); break;
      case 3: nFound = g_lookups.pfnFindManeuver(uHash); break;
      default: continue;
    }
    SetResolved(e, nFound);  // encoded indices are kept as they are, in 16 bits
  }
}

bool COrv7AssignFile::AttachAndResolve(int32_t nKind, void* pImage, size_t nSize) {
  if (!Attach(pImage, nSize)) return false;
  Resolve(nKind, 0, 0);
  return true;
}

int32_t COrv7AssignFile::GetInSection2(int32_t nIndex, int32_t* pSubKind, int32_t* pIndex) const {
  return Answer(SectionEntry(2, nIndex), pSubKind, pIndex);
}

int32_t COrv7AssignFile::GetInSection3(int32_t nIndex, int32_t* pSubKind, int32_t* pIndex) const {
  return Answer(SectionEntry(3, nIndex), pSubKind, pIndex);
}

uint32_t COrv7AssignFile::GetHashInSection3(int32_t nIndex) const {
  const uint8_t* e = SectionEntry(3, nIndex);
  return e ? Hash(e) : 0;
}

int32_t COrv7AssignFile::GetResolvedInSection7(int32_t nIndex) const {
  const uint8_t* e = SectionEntry(7, nIndex);
  return e ? Resolved(e) : -1;
}

// Unlike the other tests on this section, a missing entry answers true.
bool COrv7AssignFile::HasSubKindInSection7(int32_t nIndex) const {
  const uint8_t* e = SectionEntry(7, nIndex);
  return e ? SubKind(e) != 0 : true;
}

// A negative stored value means none is set: the call returns false and leaves *pValue alone. Zero
// counts as a value.
bool COrv7AssignFile::GetValueInSection7(int32_t nIndex, float* pValue) const {
  const uint8_t* e = SectionEntry(7, nIndex);
  if (!e) return false;
  const float f = Value1(e);
  if (f < 0.0f) return false;
  if (pValue) *pValue = f;
  return true;
}

// Only the wide layout has this field, so a narrow image answers false, as for a missing entry.
bool COrv7AssignFile::GetValue2InSection7(int32_t nIndex, float* pValue) const {
  const uint8_t* e = m_pEntries28 ? SectionEntry(7, nIndex) : nullptr;
  if (!e) return false;
  const float f = ReadF32(e + 20);
  if (f < 0.0f) return false;
  if (pValue) *pValue = f;
  return true;
}

bool COrv7AssignFile::GetValue3InSection7(int32_t nIndex, float* pValue) const {
  const uint8_t* e = m_pEntries28 ? SectionEntry(7, nIndex) : nullptr;
  if (!e) return false;
  const float f = ReadF32(e + 24);
  if (f < 0.0f) return false;
  if (pValue) *pValue = f;
  return true;
}

uint32_t COrv7AssignFile::GetValueAInSection7(int32_t nIndex) const {
  const uint8_t* e = m_pEntries28 ? SectionEntry(7, nIndex) : nullptr;
  return e ? e[4] : 0;
}

// A stored mode of 1 admits kind 1 only, while 2 admits kinds 1 and 2; other modes admit nothing.
bool COrv7AssignFile::TestModeInSection7(int32_t nKind, int32_t nIndex) const {
  const uint8_t* e = m_pEntries28 ? SectionEntry(7, nIndex) : nullptr;
  if (!e) return false;
  if (e[5] == 1) return nKind == 1;
  if (e[5] == 2) return nKind == 1 || nKind == 2;
  return false;
}

// The byte is signed: 0 and 0x80 to 0xFF answer true, 1 to 127 false.
bool COrv7AssignFile::TestFlagCInSection7(int32_t nIndex) const {
  const uint8_t* e = m_pEntries28 ? SectionEntry(7, nIndex) : nullptr;
  return e ? static_cast<int8_t>(e[8]) <= 0 : false;
}

bool COrv7AssignFile::TestFlagDInSection7(int32_t nIndex) const {
  const uint8_t* e = m_pEntries28 ? SectionEntry(7, nIndex) : nullptr;
  return e ? static_cast<int8_t>(e[9]) <= 0 : false;
}

// Treats the table as rows of kAssignGridWidth entries, ignoring sections. Groups count from 1, so
// group 3, column 2 is entry 2 * width + 2. The column check keeps an index from spilling into the
// next group.
int32_t COrv7AssignFile::GetGridResolved(int32_t nGroup, int32_t nColumn) const {
  if (!m_pImage || nGroup < 1 || nColumn < 0 || nColumn >= static_cast<int32_t>(kAssignGridWidth)) return -1;
  const uint64_t uIndex = static_cast<uint64_t>(kAssignGridWidth) * static_cast<uint64_t>(nGroup - 1) + nColumn;
  return uIndex < m_uTotal ? Resolved(Entry(uIndex)) : -1;
}

int32_t COrv7AssignFile::GetResolvedInSection6(int32_t nIndex) const {
  const uint8_t* e = SectionEntry(6, nIndex);
  return e ? Resolved(e) : -1;
}

// ---- the global table ----

COrv7GlobalAssignTable* COrv7GlobalAssignTable::Create() {
  // A second call returns the existing table unchanged.
  if (!g_pGlobalAssignTable) g_pGlobalAssignTable = new COrv7GlobalAssignTable();
  return g_pGlobalAssignTable;
}

bool COrv7GlobalAssignTable::Exists() { return g_pGlobalAssignTable != nullptr; }

void COrv7GlobalAssignTable::Destroy() {
  delete g_pGlobalAssignTable;
  g_pGlobalAssignTable = nullptr;
}

COrv7GlobalAssignTable* COrv7GlobalAssignTable::GetInstance() { return g_pGlobalAssignTable; }

// The slot number doubles as the resolve kind: 0 for effects, 1 and 2 for the two camera pass
// lookups, 3 for maneuvers.
bool COrv7GlobalAssignTable::SetFile(int32_t k, void* pImage, size_t nSize) {
  return k >= 0 && k < kFileCount && m_aFile[k].AttachAndResolve(k, pImage, nSize);
}

// Leaves the indices as stored in the image, so that Resolve can be run afterwards in slices.
bool COrv7GlobalAssignTable::AttachFile(int32_t k, void* pImage, size_t nSize) {
  return k >= 0 && k < kFileCount && m_aFile[k].Attach(pImage, nSize);
}

void COrv7GlobalAssignTable::Resolve(int32_t k, int32_t nParts, int32_t nPart) {
  if (k >= 0 && k < kFileCount) m_aFile[k].Resolve(k, nParts, nPart);
}

const COrv7AssignFile& COrv7GlobalAssignTable::GetFile(int32_t k) const {
  // Stands in for a slot out of range, so callers get a valid reference whose getters return their
  // defaults.
  static const COrv7AssignFile s_detached;
  return (k >= 0 && k < kFileCount) ? m_aFile[k] : s_detached;
}

int32_t COrv7GlobalAssignTable::FindCameraPass(int32_t nPass) const {
  return m_aFile[1].GetResolvedInSection7(nPass);
}

int32_t COrv7GlobalAssignTable::FindAircraftCameraPass(int32_t nAircraft, int32_t nSlot) const {
  // Number 0 passes here but is refused by the grid getter, so 1 to 255 can find an entry.
  if (nAircraft < 0 || nAircraft > 255) return -1;
  return m_aFile[2].GetGridResolved(nAircraft, nSlot);
}

}  // namespace ORV
