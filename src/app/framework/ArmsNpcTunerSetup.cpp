// Loading of the NPC weapon tuner's record from the mission's resources.
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/ArmsNpcTuner.h"

namespace {
constexpr uint32_t kTunerPackage = 0x32903A97u;
constexpr uint32_t kTunerItem = 2;
}  // namespace

bool COrv7ArmsNpcTuner::Setup() {
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup();
  ORV::COrv7Resource* r = pGroup ? pGroup->FindResource(ORV::MakeDplResourceKey(kTunerPackage), true) : nullptr;
  // A missing package or item skips the load and reports the failure.
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return false;
  const CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  if (!p->IsBegun() || kTunerItem >= p->GetItemCount()) return false;
  const void* pData = p->GetItemData(kTunerItem);
  if (!pData) return false;
  return GetInstance().Load(pData, p->GetItemSize(kTunerItem));
}
