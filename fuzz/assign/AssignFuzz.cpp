// Attaches the input as an assign file, resolves it with lookups that answer from the hash,
// and runs every query over indices inside, at and outside the sections.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "file/dpl/AssignTable.h"
#include "game/arms/Arms.h"
#include "game/object/ObjAircraft.h"

namespace {

int32_t Answer(uint32_t h) { return (h & 1) ? -1 : static_cast<int32_t>(h & 0x7FFF); }
const ORV::AssignLookups kLookups = {Answer, Answer, Answer, Answer, Answer};

class Other : public ORV::COrv7ObjAircraft {
public:
  explicit Other(uint32_t uId) : COrv7ObjAircraft(uId) {}
  bool IsBot() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  ORV::SetAssignLookups(&kLookups);
  // A copy sized exactly, so reads or writes past the image are caught.
  std::vector<uint8_t> image(pData, pData + nSize);
  ORV::COrv7AssignFile f;
  const uint8_t uSel = nSize > 6 ? pData[6] : 0;
  if (!f.Attach(image.data(), image.size())) {
    f.Resolve(0, 0, 0);
    return 0;
  }
  const int32_t nKind = uSel & 3;
  if (uSel & 4) {
    for (int32_t part = -1; part <= 9; ++part) f.Resolve(nKind, 9, part);
  } else {
    f.Resolve(nKind, 0, 0);
  }
  f.Resolve(static_cast<int32_t>(uSel) - 2, static_cast<int8_t>(nSize > 7 ? pData[7] : 0), 1);

  const uint32_t uTotal = f.GetTotal();
  const int32_t aIndex[] = {-2, -1, 0, 1, 10, 11, static_cast<int32_t>(uTotal) - 1, static_cast<int32_t>(uTotal),
                            static_cast<int32_t>(uTotal) + 1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u)};
  int32_t nSub = 0, nIndex = 0;
  float v = 0;
  const uint32_t uKey = nSize >= 84 ? pData[80] | (pData[81] << 8) | (pData[82] << 16) | (pData[83] << 24) : 0;
  ORV::COrv7ObjAircraft own(uKey);
  Other other(uKey);
  for (int32_t i : aIndex) {
    ORV::COrv7Arms weapon(static_cast<uint32_t>(i));
    f.FindForAircraft(i, &own, &nSub, &nIndex);
    f.FindForAircraft(i & 7, &other, &nSub, &nIndex);
    f.GetForWeapon(i & 7, &weapon, &nSub, &nIndex);
    f.GetForWeapon(i, &weapon, nullptr, nullptr);
    f.GetInSection2(i, &nSub, &nIndex);
    f.GetInSection3(i, &nSub, &nIndex);
    f.GetHashInSection3(i);
    f.GetResolvedInSection7(i);
    f.HasSubKindInSection7(i);
    f.GetValueInSection7(i, &v);
    f.GetValue2InSection7(i, &v);
    f.GetValue3InSection7(i, &v);
    f.GetValueAInSection7(i);
    f.TestModeInSection7(i & 3, i);
    f.TestFlagCInSection7(i);
    f.TestFlagDInSection7(i);
    f.GetGridResolved(i, i & 7);
    f.GetGridResolved(i & 0xFFFF, i);
    f.GetResolvedInSection6(i);
  }
  for (uint32_t s = 0; s < 9; ++s) f.GetSectionCount(s);
  return 0;
}
