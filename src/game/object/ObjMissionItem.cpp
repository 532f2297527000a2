/*
 * Finds data items in the mission and hangar packages through one shared search that takes the
 * resource group and package id. The two lookups hand out replaceable finder pointers that start
 * out at these searches.
 */
#include "game/object/ObjMissionItem.h"

#include "file/dpl/DplPackage.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"

namespace ORV {

namespace {

void* FindPackageItem(COrv7ResourceManager* pGroup, uint32_t uId, uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  COrv7Resource* r = pGroup && uId != 0 ? pGroup->FindResource(MakeDplResourceKey(uId), true) : nullptr;
  // The kind is tested before the cast below, because the group returns resources by their base
  // type.
  if (!r || r->GetKind() != kResourceKindDpl || !r->IsLoaded()) return nullptr;
  const CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  if (!p->IsBegun() || uItem >= p->GetItemCount()) return nullptr;
  void* pData = p->GetItemData(uItem);
  // The size stays 0 unless there is data, so a null result never comes with a size.
  if (pData) *pnSize = p->GetItemSize(uItem);
  return pData;
}

}  // namespace

void* FindCurrentMissionItem(uint32_t uItem, size_t* pnSize) {
  return FindPackageItem(COrv7ResourceManager::GetMissionResourceGroup(),
                         COrv7GameResourceLoader::GetCurrentMissionDplId(), uItem, pnSize);
}

void* FindCurrentHangarItem(uint32_t uItem, size_t* pnSize) {
  return FindPackageItem(COrv7ResourceManager::GetHangarResourceGroup(),
                         COrv7GameResourceLoader::GetCurrentMissionSubDplId(), uItem, pnSize);
}

// Returned by reference, so an assignment through it changes the finder for later callers too.
MissionItemFinder& HangarItemLookup() {
  static MissionItemFinder s_pfn = &FindCurrentHangarItem;
  return s_pfn;
}

MissionItemFinder& MissionItemLookup() {
  static MissionItemFinder s_pfn = &FindCurrentMissionItem;
  return s_pfn;
}

}  // namespace ORV
