// Bytes as the placed-object list (both record forms): every record that lies inside the item is
// read, and the objects made from them are registered and destroyed again; the item is never
// written.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzInput.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMapobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  std::vector<uint8_t> work = bytes;
  ORV::SPlacedObjectList list;
  if (list.Attach(work.data(), work.size())) {
    const size_t uRecord = list.IsLongForm() ? ORV::SPlacedObjectList::kLongRecord : ORV::SPlacedObjectList::kShortRecord;
    if (ORV::SPlacedObjectList::kHeader + uRecord * list.GetCount() > work.size()) std::abort();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
      const ORV::SPlacedObjectList::Record r = list.GetRecord(i);
      fuzzinput::Touch(r.afPosition, 3);
      fuzzinput::TouchBytes(&r, sizeof r);
    }
  }
  static ORV::COrv7ObjManager* s_pManager = new ORV::COrv7ObjManager();
  ORV::SetCurrentObjManager(s_pManager);
  // At most a few hundred records: the manager's slots are not what is tested.
  const size_t uTake = work.size() < 8 + 36 * 256 ? work.size() : 8 + 36 * 256;
  const int32_t nMade = ORV::CreatePlacedObjects(work.data(), uTake, nullptr, false);
  if (nMade < 0) std::abort();
  s_pManager->Clear(false);
  ORV::SetCurrentObjManager(nullptr);
  if (work != bytes) std::abort();
  return 0;
}
