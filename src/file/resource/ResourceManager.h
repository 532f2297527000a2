// Resource groups: a group lists resources (packages, texture groups, further groups) and queues
// the loaders that fill them; the caller starts it loading and steps it once a frame. One static
// root group holds every other group.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/FixedList.h"
#include "file/resource/Resource.h"

namespace ORV {

class COrv7MemResourceAllocatorBase;
class COrv7ResourceDpl;
class COrv7ResourceLoaderQxt;

class COrv7ResourceManager : public COrv7Resource {
public:
  static constexpr uint32_t kResourceCapacity = 128;
  static constexpr uint32_t kLoaderCapacity = 64;
  // Loader steps one UpdateLoad call makes, child groups included.
  static constexpr uint32_t kStepsPerUpdate = 512;
  // Times a failed loader of a main-pack package is started again before the group fails.
  static constexpr int32_t kMainPackRetries = 1;

  COrv7ResourceManager();
  ~COrv7ResourceManager() override;

  bool IsLoadRequested() const override { return m_nLoading == 1; }
  void OnUnload() override { ClearGroup(true); }

  // The first resource with the key in the list, then (recursive) depth first in the child
  // groups in list order; null for key 0 or none.
  COrv7Resource* FindResource(ResourceKey uKey, bool bRecursive) const;
  // References an existing resource of the same key (found recursively), or lists the new one
  // with a count of 1. The key, or 0 when the list is full.
  ResourceKey AddResource(COrv7Resource* pResource);
  // 0 when this group listed it, -1 otherwise.
  int32_t RemoveResource(COrv7Resource* pResource);
  // Finds or creates the child group "ResourceManager::<name>"; its key, 0 when it cannot be made.
  ResourceKey MakeGroup(const char* pszName);

  // Key of the package's resource, or 0 when no resource or loader could be made.
  ResourceKey RequestDpl(DplId uId);
  ResourceKey RequestDplByName(const char* pszName);
  ResourceKey RequestDplListEntry(uint32_t uListNumber);
  // The new texture loader (its resource in *ppResource), or null.
  COrv7ResourceLoaderQxt* RequestTexture(COrv7Resource** ppResource, uint32_t uTextureGroup);
  ResourceKey RequestTextureFromMemory(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                                       uint32_t uTextureGroup);
  ResourceKey RequestTextureFromDpl(COrv7ResourceDpl* pSource, uint32_t uItem, uint32_t uFirstId, uint32_t uFlags,
                                    uint32_t uTextureGroup);

  // Sets the loading flag here and in every child group.
  void BeginLoad();
  // 1 when everything is loaded, 0 while work remains, -1 after a failure.
  int32_t UpdateLoad();
  // As UpdateLoad, but a failed loader fails only its own resource: the other loaders, here and
  // in the child groups, stay queued and go on at the next call. -1 from the call that saw the
  // failure; later calls step the rest (1 once nothing is queued).
  int32_t UpdateLoadKeepOthers();
  // 1 when nothing is left pending, 0 while a loader is still stopping.
  int32_t CancelLoads();
  // Drops every queued loader and resets the reference counts; without keep, purges.
  void ClearGroup(bool bKeep);
  // Frees the unreferenced resources here and in the child groups.
  void PurgeUnreferenced();
  // Drops one reference and, without keep, unloads and frees the resource. 0 when not found.
  int32_t UnloadResource(ResourceKey uKey, bool bKeep);

  void* AllocVideo(uint32_t uSize, uint32_t uAlignment);
  void FreeVideo(void* pBlock);
  void* AllocPhysic(uint32_t uSize, uint32_t uAlignment);
  void FreePhysic(void* pBlock);
  void SetVideoAllocator(COrv7MemResourceAllocatorBase* p) { m_pVideoAllocator = p; }
  void SetPhysicAllocator(COrv7MemResourceAllocatorBase* p) { m_pPhysicAllocator = p; }
  COrv7MemResourceAllocatorBase* GetVideoAllocator() const { return m_pVideoAllocator; }
  COrv7MemResourceAllocatorBase* GetPhysicAllocator() const { return m_pPhysicAllocator; }

  uint32_t GetResourceCount() const { return m_resources.GetUsedCount(); }
  uint32_t GetLoaderCount() const { return m_loaders.GetUsedCount(); }
  // The queued loader at a position of the queue (0 = head), or null.
  COrv7ResourceLoader* GetLoader(uint32_t uPosition) const;
  // Appends a loader to the queue; false when the queue is full (the loader is not taken).
  bool QueueLoader(COrv7ResourceLoader* pLoader);

  // The root group and the named groups below it (found recursively; null when absent).
  static COrv7ResourceManager& GetRoot();
  static COrv7ResourceManager* FindGroup(const char* pszName);
  // As FindGroup, by the group key (MakeGroupKey of the name).
  static COrv7ResourceManager* FindGroupByKey(ResourceKey uKey);
  static COrv7ResourceManager* GetUserInterfaceResourceGroup();
  static COrv7ResourceManager* GetMissionResourceGroup();
  static COrv7ResourceManager* GetCutsceneCommonUIResourceGroup();
  static COrv7ResourceManager* GetCutsceneCommonResourceGroup();
  static COrv7ResourceManager* GetCutscene1ResourceGroup();
  static COrv7ResourceManager* GetCutscene2ResourceGroup();
  static COrv7ResourceManager* GetHangarResourceGroup();
  static COrv7ResourceManager* GetDdResourceGroup();
  static COrv7ResourceManager* GetDlcCheckResourceGroup();
  static COrv7ResourceManager* GetColorCustomizeInGameResourceGroup();
  // Player index 0 to 15: "Player01" to "Player16".
  static COrv7ResourceManager* GetPlayerResourceGroup(int32_t nPlayer);
  // 0 or 1: "ColorCustomizeInit1" or "ColorCustomizeInit2".
  static COrv7ResourceManager* GetColorCustomizeInitResourceGroup(int32_t nIndex);
  static COrv7Resource* FindGlobalResource(ResourceKey uKey);
  static COrv7Resource* FindDplListEntry9Resource();
  static COrv7Resource* FindMissionDplResource(uint32_t uListNumber);
  static void PurgeGlobalUnreferenced();

private:
  int32_t UpdateLoadSteps(uint32_t& uSteps, bool bCancelOnFailure);
  void DropLoaders();
  void FreeLoaderNode(FixedListBase::Node* pNode);
  COrv7Resource* ResourceAt(const FixedListBase::Node* pNode) const { return m_apResource[pNode->uValue]; }
  COrv7ResourceLoader* LoaderAt(const FixedListBase::Node* pNode) const { return m_apLoader[pNode->uValue]; }
  FixedListBase::Node* EraseResourceNode(FixedListBase::Node* pNode);
  FixedListBase::Node* EraseLoaderNode(FixedListBase::Node* pNode);
  bool IsMainPackRetry(COrv7ResourceLoader* pLoader);
  // The key index of the own list (see m_auIndex).
  int32_t IndexFind(ResourceKey uKey) const;
  void IndexInsert(uint32_t uSlot);
  void IndexErase(uint32_t uSlot);
  void IndexPlace(uint32_t uSlot);

  // The lists hold 32-bit slot numbers of the pointer arrays beside them.
  FixedList<kResourceCapacity> m_resources;
  COrv7Resource* m_apResource[kResourceCapacity];
  uint8_t m_auFreeResource[kResourceCapacity];
  uint32_t m_uFreeResourceCount;
  FixedList<kLoaderCapacity> m_loaders;
  COrv7ResourceLoader* m_apLoader[kLoaderCapacity];
  uint8_t m_auFreeLoader[kLoaderCapacity];
  uint32_t m_uFreeLoaderCount;
  int32_t m_nLoading;
  COrv7MemResourceAllocatorBase* m_pVideoAllocator;
  COrv7MemResourceAllocatorBase* m_pPhysicAllocator;
  // Key index of the own list, so a look-up does not walk it: open addressing over 256 cells,
  // each 0 (empty) or the slot + 1 of the first listed resource with that key. Later resources
  // with a key already indexed are counted, and one takes the key over when the first leaves.
  static constexpr uint32_t kIndexCells = 256;
  uint8_t m_auIndex[kIndexCells];
  ResourceKey m_auSlotKey[kResourceCapacity];
  uint8_t m_abSlotGroup[kResourceCapacity];
  uint32_t m_uDuplicateKeys;
  // Listed groups; a recursive look-up with none stops at the own list.
  uint32_t m_uChildGroups;
};

}  // namespace ORV
