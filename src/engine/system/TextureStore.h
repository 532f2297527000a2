// The texture store: every texture context lives in one engine-memory block sized at start-up
// (group entries, context blocks, id-map nodes), or in one of the 16 built-in slots
// (0xFFFFFFF0 to 0xFFFFFFFF). The texture module creates contexts from QTXR packs and pixel
// data and files each creation under one of 256 groups. Nothing allocates after start-up.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineSync.h"
#include "engine/system/TextureContext.h"
#include "engine/texture/ContextStore.h"

namespace QX::Texture {

class TextureContextCommonXenon;

// Bytes of one context block (and one built-in slot): any Direct3D 9 context fits.
constexpr uint32_t kContextBlockSize = 368 - 32 - 32;

class TextureContextManager {
public:
  static TextureContextManager& Get();
  // Lays the pool and the id map over caller memory (capacity blocks and nodes).
  void Setup(void* pBlocks, void* pNodes, uint32_t nCapacity);
  // Empties the built-in slots (their device objects released), the pool and the map.
  void Teardown();
  bool IsActive() const { return m_bActive != 0; }

  // 0 and the context, or 1 and null; no reference is added.
  int32_t Lookup(uint32_t nId, ITextureContext** ppOut);
  // The same with one more reference on the context found, taken in the same step as the look-up.
  int32_t LookupReferenced(uint32_t nId, ITextureContext** ppOut);
  // For a request that runs on the render thread: the id's context, kept from going back to the
  // pool while the request uses it (the window thread may drop its last reference meanwhile). A
  // store context gains a reference (*pbHeld true: the caller releases it); a built-in slot, which
  // never goes back to the pool, is only looked up.
  int32_t LookupForDraw(uint32_t nId, ITextureContext** ppOut, bool* pbHeld);
  // The variant by levels and cube flag (a built-in id: a plain context in its slot). Null when
  // the pool is empty or the id map cannot take the id (nothing is left behind then).
  TextureContextCommonXenon* CreateContext(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight,
                                           uint32_t nLevels, uint32_t bCube);
  // CreateContext's context holding one reference from the start.
  TextureContextCommonXenon* CreateContextReferenced(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight,
                                                     uint32_t nLevels, uint32_t bCube);
  // The id's context with one more reference (*pbCreated false), or a new one made as
  // CreateContext does, holding one reference (*pbCreated true), in one step. Ids below the
  // built-in range only; null when there is neither.
  TextureContextCommonXenon* FindOrCreateReferenced(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight,
                                                    uint32_t nLevels, uint32_t bCube, bool* pbCreated);
  // The id's context rebuilt in place as the variant chosen, keeping its references plus one.
  TextureContextCommonXenon* RecreateContext(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight,
                                             uint32_t nLevels, uint32_t bCube);
  // A pooled context the caller holds, rebuilt in place as the variant chosen with its count kept.
  TextureContextCommonXenon* RecreateInPlace(ITextureContext* pHeld, uint32_t nId, uint32_t nFormat, uint32_t nWidth,
                                             uint32_t nHeight, uint32_t nLevels, uint32_t bCube);
  // Drops one reference; at 0 the id is gone from the map in the same step. The count left.
  int32_t DropReference(ITextureContext* pContext, uint32_t nId);
  // Called by Release at reference count 0.
  void ReturnContext(ITextureContext* pContext);
  uint32_t GetTakenCount() const { return m_store.GetTakenCount(); }
  uint32_t GetCapacity() const { return m_store.GetCapacity(); }
  // 32-bit handles of contexts (0 null) for records kept in model data.
  uint32_t HandleOf(const ITextureContext* p) const;
  ITextureContext* FromHandle(uint32_t nHandle);

private:
  TextureContextManager();
  bool IsBuiltIn(const void* p) const;
  void* Slot(uint32_t n) { return m_aSlots + static_cast<size_t>(n) * kContextBlockSize; }
  void ResetSlot(uint32_t n);

  int32_t m_bActive = 0;
  ContextStore m_store;
  alignas(16) unsigned char m_aSlots[16 * kContextBlockSize];
};

// Answers questions about one context without holding a reference to it.
class ITextureInfoUser {
public:
  virtual ~ITextureInfoUser() = default;
  virtual int32_t GetFormat() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetReserved() = 0;
  virtual int32_t GetLevelCount() = 0;
  virtual int32_t GetLevelAddress(void** ppAddress) = 0;
  virtual int32_t GetMemoryKind() = 0;
  virtual void SetContext(ITextureContext* pContext) = 0;
};

class TextureInfoUser final : public ITextureInfoUser {
public:
  explicit TextureInfoUser(ITextureContext* pContext = nullptr) : m_pContext(pContext) {}
  int32_t GetFormat() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetReserved() override { return -2; }
  int32_t GetLevelCount() override;
  int32_t GetLevelAddress(void** ppAddress) override;
  int32_t GetMemoryKind() override;
  void SetContext(ITextureContext* pContext) override { m_pContext = pContext; }

private:
  ITextureContext* m_pContext;
};

class TextureImplementCommon {
public:
  virtual ~TextureImplementCommon() = default;
  virtual HRESULT GetMemorySize(uint32_t nBase, uint32_t nCapacity, uint32_t* pSize) = 0;
  virtual HRESULT Initialize(uint32_t nIgnored, uint32_t nCapacity) = 0;
  virtual HRESULT Finalize() = 0;
  virtual uint32_t GetImageOption(uint32_t nPackFlags) = 0;
};

// The texture module.
class TextureImplement final : public TextureImplementCommon {
public:
  static TextureImplement& Get();
  HRESULT GetMemorySize(uint32_t nBase, uint32_t nCapacity, uint32_t* pSize) override;
  // 0, or E_OUTOFMEMORY when the block cannot be had.
  HRESULT Initialize(uint32_t nIgnored, uint32_t nCapacity) override;
  HRESULT Finalize() override;
  uint32_t GetImageOption(uint32_t) override { return 0; }
  bool IsInitialized() const { return m_pBlock != nullptr; }

  // Entries processed, -2 (null or invalid pack, or not creatable here), -1 (creation failed,
  // out of memory), -3 (an entry without an id, or outside the sizes). Images lie in the pack
  // or, for relocated packs, in the data block.
  int32_t CreateFromPack(const void* pPack, size_t nPackSize, uint32_t nFirstId, uint32_t nFlags, uint32_t nGroup,
                         const void* pData = nullptr, size_t nDataSize = 0);
  int32_t CreateFromPackInThreadGroup(const void* pPack, size_t nPackSize, uint32_t nFirstId, uint32_t nFlags,
                                      const void* pData = nullptr, size_t nDataSize = 0);
  // 1, -1 failure, -2 not creatable here.
  int32_t CreateFromPixels(const void* pData, uint32_t nId, uint32_t nWidth, uint32_t nHeight, uint32_t nFormat,
                           uint32_t nLevels, uint32_t nGroup);
  // 0, or E_INVALIDARG for an empty group.
  HRESULT ReleaseGroup(uint32_t nGroup);
  void ReleaseAll();
  uint32_t GetGroupCount(uint32_t nGroup);
  uint32_t GetGroupId(uint32_t nGroup, uint32_t n);
  // Adds free bytes, 0 and the total bytes of the stores.
  void GetMemoryStatistics(uint32_t* pValues);
  int32_t GetRegisteredCount() const { return m_nRegistered.load(); }
  static HRESULT SetThreadTextureIdOffset(uint32_t nOffset);
  static HRESULT SetThreadTextureGroup(uint32_t nGroup);

private:
  HRESULT CreateEntryInGroup(uint32_t nGroup, uint32_t nId, uint32_t nKind, const QtxrEntry& entry,
                             int32_t bFileImage, uint32_t nExtra);
  void ReleaseEntry(const GroupEntry* pEntry);

  void* m_pBlock = nullptr;
  uint32_t m_nMode = 0;
  std::atomic<int32_t> m_nRegistered{0};
  uint32_t m_nCapacity = 0;
  GroupTable m_groups;
};

// The texture id base added to relocatable "GIDX" ids, and the relocatable range (exclusive
// bounds; 0x10000000 and 0x80000000 until set).
uint32_t SetIdBase(uint32_t nBase);
uint32_t GetIdBase();
void SetRelocatableIdRange(uint32_t nLow, uint32_t nHigh);
bool IsRelocatableId(uint32_t nId);

}  // namespace QX::Texture

// 0 and the id's context (a built-in id always has one), or 1 and null. No reference.
int32_t QxTextureLookup(uint32_t nId, QX::Texture::ITextureContext** ppContext);
