// Resources (one unit of loaded memory with a key, a kind, a reference count and two state
// flags), the loaders that fill them a step at a time, and the resource keys with their debug
// name table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/NameHash.h"

namespace ORV {

// NameHash of the resource's debug name; 0 means none. Compared for equality only.
using ResourceKey = uint32_t;
using DplId = uint32_t;

class COrv7ResourceManager;

enum ResourceKind : int32_t {
  kResourceKindNone = 0,
  kResourceKindGroup = 1,
  kResourceKindDpl = 2,
  kResourceKindTexture = 3,
};

// Loader step results.
constexpr int32_t kLoadBusy = 0;
constexpr int32_t kLoadDone = 1;
constexpr int32_t kLoadFailed = -1;

// Resources and loaders come from the program heap, 16-byte aligned; a failed allocation gives
// null instead of throwing.
struct ResourceHeapObject {
  static void* operator new(size_t nSize) noexcept;
  static void operator delete(void* p) noexcept;
};

class COrv7Resource : public ResourceHeapObject {
public:
  COrv7Resource() = default;
  COrv7Resource(const COrv7Resource&) = delete;
  COrv7Resource& operator=(const COrv7Resource&) = delete;

  virtual ~COrv7Resource();
  virtual ResourceKey GetKey() const { return m_uKey; }
  virtual void SetKey(ResourceKey uKey) { m_uKey = uKey; }
  virtual int32_t GetKind() const { return m_nKind; }
  virtual void SetKind(int32_t nKind) { m_nKind = nKind; }
  virtual int32_t GetRefCount() const { return m_nRefCount; }
  virtual bool IsLoaded() const { return m_bLoaded != 0; }
  virtual void SetLoaded(bool bLoaded) { m_bLoaded = bLoaded ? 1 : 0; }
  // A group answers whether it is loading.
  virtual bool IsLoadRequested() const { return m_bLoadRequested != 0; }
  virtual void SetLoadRequested(bool bRequested) { m_bLoadRequested = bRequested ? 1 : 0; }
  virtual COrv7ResourceManager* GetOwner() const { return m_pOwner; }
  virtual void SetOwner(COrv7ResourceManager* pOwner) { m_pOwner = pOwner; }
  virtual void AddRef() { ++m_nRefCount; }
  // The count before the decrement.
  virtual int32_t Release() { return m_nRefCount--; }
  virtual void ResetRefCount() { m_nRefCount = 0; }
  // Gives back what the loaded resource holds.
  virtual void OnUnload() {}
  virtual void MarkLoaded(int32_t) { m_bLoaded = 1; }

private:
  ResourceKey m_uKey = 0;
  int32_t m_nKind = kResourceKindNone;
  int32_t m_nRefCount = 0;
  uint8_t m_bLoaded = 0;
  uint8_t m_bLoadRequested = 0;
  COrv7ResourceManager* m_pOwner = nullptr;
};

class COrv7ResourceLoader : public ResourceHeapObject {
public:
  COrv7ResourceLoader() = default;
  COrv7ResourceLoader(const COrv7ResourceLoader&) = delete;
  COrv7ResourceLoader& operator=(const COrv7ResourceLoader&) = delete;

  virtual ~COrv7ResourceLoader();
  virtual uint32_t GetId() const { return m_uId; }
  virtual void SetId(uint32_t uId) { m_uId = uId; }
  virtual COrv7Resource* GetTarget() const { return m_pTarget; }
  virtual void SetTarget(COrv7Resource* pTarget) { m_pTarget = pTarget; }
  // kLoadBusy (call again later), kLoadDone (target marked loaded) or kLoadFailed.
  virtual int32_t Step() { return kLoadBusy; }
  // 1 when stopped (may be finished and freed), 0 while the stop is under way.
  virtual int32_t Cancel() { return 1; }
  // Releases what the loader still holds.
  virtual void Finish() {}

  int32_t GetState() const { return m_nState; }

protected:
  int32_t m_nState = 0;

private:
  uint32_t m_uId = 0;
  COrv7Resource* m_pTarget = nullptr;
};

// Keys. Each formats its text into 512 bytes and hashes at most 512 bytes of it.
ResourceKey MakeGroupKey(const char* pszName);                  // "ResourceManager::%s"
ResourceKey MakeDplResourceKey(DplId uId);                      // "DPL::[%#08x]", recorded
ResourceKey MakeDplListResourceKey(uint32_t uListNumber);       // for the DPL list's id of the number
ResourceKey MakeDplNameResourceKey(const char* pszName);        // for CalcCrc32N (name, 128)
ResourceKey MakeDplTextResourceKey(const char* pszText);        // "DPL::[%s]", recorded
ResourceKey MakeTextureResourceKey(uint32_t uTextureGroup);     // "qxTexture::[%#x]"
// CalcCrc32 of the name, recorded.
ResourceKey RegisterResourceName(const char* pszName);
ResourceKey HashResourceBuffer(const void* pData, uint32_t uLength);

// Debug name table: a ring of 1024 {key, text} entries; a key already present is kept.
void RecordResourceName(ResourceKey uKey, const char* pszText);
// The text of the first entry holding the key, or null.
const char* FindResourceName(ResourceKey uKey);
// Empties the table and rewinds its write position.
void ClearResourceNames();
constexpr uint32_t kResourceNameEntries = 1024;
constexpr uint32_t kResourceNameTextSize = 512;

// Longest time a wait of the resource code on the window thread (a cancelled file request
// leaving its pending state) may take before it gives up; 2000 ms unless changed.
void SetResourceWaitLimit(uint32_t uMilliseconds);
uint32_t GetResourceWaitLimit();

}  // namespace ORV
