/*
 * Looks up data items in the player aircraft's package, finding the package afresh on each call,
 * so a package that is unloaded or replaced is noticed at the next request.
 */
#include "game/camera/CameraGameResource.h"

#include "file/dpl/DplPackage.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceDpl.h"
#include "game/camera/CameraPlayerReadings.h"

namespace {

CDplPackage* Package() {
  ORV::COrv7Resource* r = ORV::CameraPlayerReadings().FindPlayerAircraftPackage();
  // The kind must be tested before the static_cast below, which checks nothing itself.
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}

}  // namespace

bool HasCameraGameResource() { return Package() != nullptr; }

bool GetCameraGameResourceItem(uint32_t nIndex, void** ppData, size_t* pSize) {
  *ppData = nullptr;
  *pSize = 0;
  CDplPackage* p = Package();
  // Every failure leaves a null pointer and size 0 in the outputs. The index is zero-based, so one
  // equal to the item count is refused.
  if (!p || nIndex >= p->GetItemCount()) return false;
  *ppData = p->GetItemData(nIndex);
  *pSize = *ppData ? p->GetItemSize(nIndex) : 0;
  return *ppData != nullptr;
}
