/*
 * Builds resource keys by hashing text and keeps a debug table from key back to text. The Make
 * functions format into a local buffer and hash it; those for packages, and RegisterResourceName,
 * also record the text. The table is shared between threads under its own lock; the heap operators
 * and the wait limit do not touch it.
 */
#include "file/resource/Resource.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/ProgramHeap.h"
#include "file/dpl/DplList.h"

namespace ORV {

// As this is noexcept, a null from the heap makes the new expression skip the constructor and
// yield null, so callers must test the result.
void* ResourceHeapObject::operator new(size_t nSize) noexcept { return GetProgramHeap().AllocAligned(nSize, 16); }
void ResourceHeapObject::operator delete(void* p) noexcept { GetProgramHeap().Free(p); }

COrv7Resource::~COrv7Resource() = default;
COrv7ResourceLoader::~COrv7ResourceLoader() = default;

namespace {

struct NameEntry {
  ResourceKey uKey;
  char szText[kResourceNameTextSize];
};

// Written by whichever thread makes a recorded key, so guarded by a lock of its own.
struct NameTable {
  std::mutex lock;
  NameEntry aEntry[kResourceNameEntries];
  uint32_t uWrite = 0;
};

NameTable& Names() {
  // The empty parentheses zero the whole table first, which gives unused entries key 0.
  static NameTable* s_pTable = new NameTable();  // outlives every static that makes keys at exit
  return *s_pTable;
}

ResourceKey HashText(const char* pszText) { return CalcCrc32N(pszText, kResourceNameTextSize); }

}  // namespace

void RecordResourceName(ResourceKey uKey, const char* pszText) {
  NameTable& t = Names();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const NameEntry& e : t.aEntry) {
    if (e.uKey == uKey) return;  // empty entries hold 0, so 0 is never recorded
  }
  // Reached only for a key not yet in the table. Once all 1024 entries are used the oldest is
  // overwritten, as the index after 1023 is 0.
  NameEntry& e = t.aEntry[t.uWrite];
  e.uKey = uKey;
  std::strncpy(e.szText, pszText ? pszText : "", kResourceNameTextSize - 1);
  e.szText[kResourceNameTextSize - 1] = '\0';
  t.uWrite = (t.uWrite + 1) % kResourceNameEntries;
}

const char* FindResourceName(ResourceKey uKey) {
  NameTable& t = Names();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const NameEntry& e : t.aEntry) {
    // Key 0 would match an unused entry and give empty text, so it answers null instead.
    if (e.uKey == uKey) return uKey ? e.szText : nullptr;
  }
  return nullptr;
}

void ClearResourceNames() {
  NameTable& t = Names();
  std::lock_guard<std::mutex> guard(t.lock);
  std::memset(t.aEntry, 0, sizeof(t.aEntry));
  t.uWrite = 0;
}

ResourceKey MakeGroupKey(const char* pszName) {
  char sz[kResourceNameTextSize];
  std::snprintf(sz, sizeof(sz), "ResourceManager::%s", pszName ? pszName : "");
  return HashText(sz);
}

ResourceKey MakeDplResourceKey(DplId uId) {
  char sz[kResourceNameTextSize];
  // The width of 8 counts the 0x, so id 0x1a gives DPL::[0x00001a]. This text is what gets hashed,
  // so a change of format changes the keys.
  std::snprintf(sz, sizeof(sz), "DPL::[%#08x]", uId);
  const ResourceKey uKey = HashText(sz);
  RecordResourceName(uKey, sz);
  return uKey;
}

ResourceKey MakeDplListResourceKey(uint32_t uListNumber) {
  return MakeDplResourceKey(GetDplList().GetDplIdByNumber(uListNumber));
}

// The name is hashed to an id, then that id's text is hashed, so the key equals the one made from
// the id directly.
ResourceKey MakeDplNameResourceKey(const char* pszName) { return MakeDplResourceKey(CalcCrc32N(pszName, 128)); }

ResourceKey MakeDplTextResourceKey(const char* pszText) {
  char sz[kResourceNameTextSize];
  std::snprintf(sz, sizeof(sz), "DPL::[%s]", pszText ? pszText : "");
  const ResourceKey uKey = HashText(sz);
  RecordResourceName(uKey, sz);
  return uKey;
}

ResourceKey MakeTextureResourceKey(uint32_t uTextureGroup) {
  char sz[kResourceNameTextSize];
  std::snprintf(sz, sizeof(sz), "qxTexture::[%#x]", uTextureGroup);
  return HashText(sz);
}

ResourceKey RegisterResourceName(const char* pszName) {
  const ResourceKey uKey = CalcCrc32(pszName);
  RecordResourceName(uKey, pszName);
  return uKey;
}

ResourceKey HashResourceBuffer(const void* pData, uint32_t uLength) { return CalcCrc32Buffer(pData, uLength); }

namespace {
std::atomic<uint32_t> g_uWaitLimitMs{2000};
}

// Relaxed order is enough, as no other data is published through this number.
void SetResourceWaitLimit(uint32_t uMilliseconds) { g_uWaitLimitMs.store(uMilliseconds, std::memory_order_relaxed); }
uint32_t GetResourceWaitLimit() { return g_uWaitLimitMs.load(std::memory_order_relaxed); }

}  // namespace ORV
