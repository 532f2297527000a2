// Bytes as a cut's object list: every entry inside the block is read, and the cut's object
// manager is filled from them and cleared again; the block is never written.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzInput.h"
#include "game/object/CinemaResource.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"

using ORV::COrv7Obj_Factory;

namespace {
// A cinema with no resources: entries of other types ask it for their set and variant.
class EmptyCinema : public ORV::IOrv7CinemaResource {
public:
  CDplPackage* GetModelResource(int32_t s, int32_t v) override { return Check(s, v); }
  CDplPackage* GetTextureResource(int32_t s, int32_t v) override { return Check(s, v); }
  bool IsSingleSet() const override { return bSingle; }
  int32_t GetGroupNumber(int32_t nCut, int32_t) const override {
    if (nCut < 1 || nCut > 6) std::abort();
    return 0;
  }
  bool bSingle = false;

private:
  static CDplPackage* Check(int32_t s, int32_t v) {
    if (s < 0 || s >= kModelSets || v < 0 || v > 255) std::abort();
    return nullptr;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  COrv7Obj_Factory::Install();  // the AI aircraft of type-0 entries, as the game has it
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  std::vector<uint8_t> work = bytes;
  COrv7Obj_Factory::SCutsceneObjectList list;
  if (list.Attach(work.data(), work.size())) {
    if (4 + 16ull * list.GetCount() > work.size()) std::abort();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
      const COrv7Obj_Factory::SCutsceneObjectList::Entry e = list.GetEntry(i);
      fuzzinput::TouchBytes(&e, sizeof e);
    }
  }
  // Manager 0 holds one named object that type-2 entries may reference.
  ORV::COrv7ObjManager* pZero = ORV::GetObjManager(0);
  ORV::COrv7ObjManager* pCut = ORV::GetObjManager(1);
  ORV::COrv7ObjBase* pNamed = COrv7Obj_Factory::CreateByKey(0);
  pNamed->m_attribute.m_uNameKey = 0x11223344u;
  pNamed->m_attribute.m_uFlags |= 0x200u;
  pZero->RegisterObj(pNamed, 3);
  const size_t uTake = work.size() < 4 + 16 * 256 ? work.size() : 4 + 16 * 256;
  EmptyCinema cinema;
  cinema.bSingle = nSize > 0 && (pData[0] & 0x80) != 0;
  const int32_t nCut = nSize > 1 ? pData[1] % 9 - 1 : 1;
  if (COrv7Obj_Factory::BuildCutsceneObjects(pCut, work.data(), uTake, nCut, 0x4000000u, &cinema) < 0) std::abort();
  pCut->Clear(false);
  pZero->Clear(false);
  if (work != bytes) std::abort();
  return 0;
}
