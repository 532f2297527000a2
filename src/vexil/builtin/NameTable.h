// The interned-name table of a library instance: one record per distinct text, compared by
// address. Texts are filed under MurmurHash2A (incremental form, seed 0xdeadbeef).
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class MemoryContext;

// An atom record, carved from the table's pages; texts of 64 bytes or more live in their own
// block. Records never move and live as long as the table.
struct InternedName {
  static constexpr uint32_t kInlineMax = 63;

  InternedName* pNext;
  uint32_t nLength;
  uint32_t nId;
  uint16_t nShortHash;
  uint16_t nSeparate;  // 1: pText holds the text
  // The record's member-table buckets (its address over 4 modulo the count) for tables of 5, 11,
  // 23 and 47 buckets, the first counts of the growth rule, made with the record.
  uint8_t abBucket[4];
  union {
    char acText[sizeof(char*)];  // the record runs on past its end for longer inline texts
    char* pText;
  };

  const char* Text() const { return nSeparate ? pText : acText; }
  uint32_t Length() const { return nLength; }
  uint32_t Id() const { return nId; }
};

// The names every instance interns first, in this order (indexes 0 to 55).
enum CommonName : int {
  kName_x, kName_y, kName_xscale, kName_yscale, kName_currentframe, kName_totalframes, kName_alpha,
  kName_visible, kName_width, kName_height, kName_rotation, kName_taget, kName_framesloaded, kName_name,
  kName_droptarget, kName_url, kName_highquality, kName_focusrect, kName_soundbuftime, kName_quality,
  kName_xmouse, kName_ymouse, kName_parent, kName_root, kName_level0, kName_global, kNameThis, kNameSuper,
  kNameArguments, kNameNull, kNameUndefined, kNameTrue, kNameFalse, kNameToString, kNameOnLoad, kNameOnUnload,
  kNameOnEnterFrame, kNameOnMouseMove, kNameOnMouseDown, kNameOnMouseUp, kNameOnKeyDown, kNameOnKeyUp,
  kNameOnData, kNameOnPress, kNameOnRelease, kNameOnReleaseOutside, kNameOnRollOut, kNameOnRollOver,
  kNameOnDragOut, kNameOnDragOver, kNamePrototype, kName__proto__, kNameConstructor, kName__constructor__,
  kNameObject, kNameFunction,
  kCommonNameCount
};

// The atom table.
class NameTable {
public:
  static constexpr uint32_t kPageBytes = 1024;
  static constexpr uint32_t kFirstBuckets = 127;

  // False when memory ran out while interning the common names.
  bool Init(MemoryContext* pMemory);
  void Destroy();

  static uint32_t Hash(const char* pText, size_t nLength);
  // The record of the text, or null when it was never interned.
  const InternedName* Find(uint32_t nHash, const char* pText, size_t nLength) const;
  // The record of the text, added when absent; null when memory ran out.
  const InternedName* Intern(uint32_t nHash, const char* pText, size_t nLength);
  const InternedName* Intern(const char* pText, size_t nLength) { return Intern(Hash(pText, nLength), pText, nLength); }
  const InternedName* Intern(const char* pText);
  // The record of the two texts joined, without joining them first.
  const InternedName* InternPair(const char* pFirst, size_t nFirst, const char* pSecond, size_t nSecond);
  // n bytes (rounded up to the record alignment) from the current page, a new page when the rest
  // is too small; null for requests larger than a page or when memory ran out.
  void* AllocateFromPages(size_t nBytes);

  const InternedName* Common(CommonName n) const { return m_ppIds[n]; }
  // The atom of an id, or null.
  const InternedName* ById(uint32_t nId) const { return nId < m_nIds ? m_ppIds[nId] : nullptr; }
  uint32_t Count() const { return m_nCount; }
  uint32_t BucketCount() const { return m_nBuckets; }
  uint32_t PageCount() const { return m_nPages; }

private:
  struct Page;
  const InternedName* Find2(uint32_t nHash, const char* a, size_t na, const char* b, size_t nb) const;
  InternedName* NewRecord(uint32_t nHash, const char* a, size_t na, const char* b, size_t nb, bool bSeparate);
  bool Rehash(uint32_t nBuckets);

  MemoryContext* m_pMemory = nullptr;
  Page** m_ppPages = nullptr;
  uint32_t m_nPages = 0;
  uint32_t m_nPageCapacity = 0;
  Page* m_pCurrent = nullptr;
  InternedName** m_ppBuckets = nullptr;
  uint32_t m_nBuckets = 0;
  uint32_t m_nCount = 0;
  InternedName** m_ppIds = nullptr;
  uint32_t m_nIds = 0;
  uint32_t m_nIdCapacity = 0;
};

// The atom table's operations under their own names.
inline bool CreateAtomTable(NameTable* pTable, MemoryContext* pMemory) { return pTable->Init(pMemory); }
inline void DestroyAtomTable(NameTable* pTable) { pTable->Destroy(); }
inline uint32_t HashAtomText(const char* pText, size_t nLength) { return NameTable::Hash(pText, nLength); }
inline const InternedName* InternAtom(uint32_t nHash, NameTable* pTable, const char* pText, size_t nLength) {
  return pTable->Intern(nHash, pText, nLength);
}
inline const InternedName* InternAtomPair(NameTable* pTable, const char* pFirst, size_t nFirst, const char* pSecond,
                                          size_t nSecond) {
  return pTable->InternPair(pFirst, nFirst, pSecond, nSecond);
}
inline const InternedName* FindAtom(uint32_t nHash, const NameTable* pTable, const char* pText, size_t nLength) {
  return pTable->Find(nHash, pText, nLength);
}
inline void* AllocateFromAtomTable(NameTable* pTable, size_t nBytes) { return pTable->AllocateFromPages(nBytes); }

// The texts of the common names.
extern const char* const kCommonNameTexts[kCommonNameCount];

}  // namespace vexil
