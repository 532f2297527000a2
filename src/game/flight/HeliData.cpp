#include "game/flight/HeliData.h"

#include <cmath>
#include <cstring>

#include "file/dpl/DplPackage.h"
#include "game/resource/GameResource.h"
#include "file/resource/ResourceDpl.h"
#include "game/mission/PlayMode.h"

namespace ORV {

bool ReadHeliDataRecord(const void* pData, size_t uSize, SOrv7HeliData* pOut) {
  if (!pData || !pOut || uSize < sizeof(SOrv7HeliData)) return false;
  float af[sizeof(SOrv7HeliData) / sizeof(float)];
  std::memcpy(af, pData, sizeof(af));
  for (float f : af)
    if (!std::isfinite(f)) return false;
  std::memcpy(pOut, af, sizeof(af));
  return true;
}

bool LoadPlayerHeliData(SOrv7HeliData* pOut) {
  COrv7ResourceDpl* pResource = FindPlayerAircraftDplA();
  if (!pResource) return false;
  const CDplPackage* pPackage = pResource->GetPackage();
  const uint32_t uItem = COrv7PlayMode::IsMissionRules() ? 7 : 8;
  if (uItem >= pPackage->GetItemCount()) return false;
  return ReadHeliDataRecord(pPackage->GetItemData(uItem), pPackage->GetItemSize(uItem), pOut);
}

}  // namespace ORV
