#include "game/object/ObjMissionItem.h"

#include "file/dpl/DplPackage.h"
#include "file/resource/GameResourceLoader.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"

namespace ORV {

void* FindCurrentMissionItem(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
  const uint32_t uId = COrv7GameResourceLoader::GetCurrentMissionDplId();
  COrv7Resource* r = pGroup && uId != 0 ? pGroup->FindResource(MakeDplResourceKey(uId), true) : nullptr;
  if (!r || r->GetKind() != kResourceKindDpl || !r->IsLoaded()) return nullptr;
  const CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  if (!p->IsBegun() || uItem >= p->GetItemCount()) return nullptr;
  void* pData = p->GetItemData(uItem);
  if (pData) *pnSize = p->GetItemSize(uItem);
  return pData;
}

MissionItemFinder& MissionItemLookup() {
  static MissionItemFinder s_pfn = &FindCurrentMissionItem;
  return s_pfn;
}

}  // namespace ORV
