// Attaches the input as an assign file (or as the item of a package streamed from it),
// resolves it with lookups that answer from the hash, and runs every query over indices
// inside, at and outside the sections.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"
#include "game/arms/Arms.h"
#include "game/object/ObjAircraft.h"

namespace {

// A weapon of a given type (the weapon base leaves its behaviour to the kinds).
class TypedWeapon : public ORV::COrv7Arms {
public:
  explicit TypedWeapon(uint32_t uType) : ORV::COrv7Arms(uType) {}
  bool IsFinished() const override { return false; }
  void OnHit(ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

int32_t Answer(uint32_t h) { return (h & 1) ? -1 : static_cast<int32_t>(h & 0x7FFF); }
const ORV::AssignLookups kLookups = {Answer, Answer, Answer, Answer, Answer};

class Other : public ORV::COrv7ObjAircraft {
public:
  explicit Other(uint32_t uId) : COrv7ObjAircraft(uId) {}
  bool IsBot() const override { return true; }
};

// Attaches pImage (nSize bytes, whose first bytes also choose the calls) and runs everything
// over it.
void RunImage(uint8_t* pImage, size_t nSize) {
  const uint8_t* pData = pImage;
  const uint8_t uSel = nSize > 6 ? pData[6] : 0;
  const int8_t nParts = static_cast<int8_t>(nSize > 7 ? pData[7] : 0);
  const uint32_t uKey = nSize >= 84 ? pData[80] | (pData[81] << 8) | (pData[82] << 16) | (pData[83] << 24) : 0;
  ORV::COrv7AssignFile f;
  if (!f.Attach(pImage, nSize)) {
    f.Resolve(0, 0, 0);
    return;
  }
  const int32_t nKind = uSel & 3;
  if (uSel & 4) {
    for (int32_t part = -1; part <= 9; ++part) f.Resolve(nKind, 9, part);
  } else {
    f.Resolve(nKind, 0, 0);
  }
  f.Resolve(static_cast<int32_t>(uSel) - 2, nParts, 1);

  const uint32_t uTotal = f.GetTotal();
  const int32_t aIndex[] = {-2, -1, 0, 1, 10, 11, static_cast<int32_t>(uTotal) - 1, static_cast<int32_t>(uTotal),
                            static_cast<int32_t>(uTotal) + 1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u)};
  int32_t nSub = 0, nIndex = 0;
  float v = 0;
  ORV::COrv7ObjAircraft own(uKey);
  Other other(uKey);
  for (int32_t i : aIndex) {
    TypedWeapon weapon(static_cast<uint32_t>(i));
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
}

// "FHM", block capacity and record size (32-bit each), then the image: the image is streamed
// as the one item of a package into a block of that capacity, and the item is attached as
// the game attaches the assign items of its packages.
void RunPackaged(const uint8_t* pData, size_t nSize) {
  constexpr size_t kHead = 3 + 4 + 4;
  if (nSize < kHead) return;
  uint32_t uCapacity, uRecordSize;
  std::memcpy(&uCapacity, pData + 3, 4);
  std::memcpy(&uRecordSize, pData + 7, 4);
  uCapacity %= 1u << 20;
  const uint32_t uImage = static_cast<uint32_t>(nSize - kHead);
  constexpr uint32_t kTable = 4 + 8 + 16;
  std::vector<uint8_t> stream(kTable);
  const uint32_t auNode[3] = {1, kDplKindData, 12};
  std::memcpy(stream.data(), auNode, sizeof(auNode));
  const DplItemRecord rec = {1, 1, 16, kTable, uRecordSize};
  std::memcpy(stream.data() + 12, &rec, sizeof(rec));
  stream.insert(stream.end(), pData + kHead, pData + nSize);
  DplFhmHeader h{};
  std::memcpy(h.acMagic, "FHM", 3);
  h.uVersion = kFhmVersion;
  h.uBlockCount = 2;
  h.uTableSize = kTable;
  h.uStreamSize = kTable + uImage;
  std::vector<uint8_t> block0(1024);
  std::unique_ptr<uint8_t[]> block1(uCapacity ? new uint8_t[uCapacity] : nullptr);
  DplBlockDescriptor desc[2];
  desc[0].SetFromRecord(DplBlockRecord{0, 1024, 16});
  desc[0].SetBase(block0.data());
  desc[1].SetFromRecord(DplBlockRecord{1, uCapacity, 16});
  desc[1].SetBase(block1.get());
  CDplPackage node;
  if (node.Begin(&h, desc) != 0) return;
  if (node.Feed(stream.data(), static_cast<uint32_t>(stream.size())) != 0) return;
  if (void* p = node.GetItemData(0)) RunImage(static_cast<uint8_t*>(p), node.GetItemSize(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  ORV::SetAssignLookups(&kLookups);
  if (nSize >= 3 && std::memcmp(pData, "FHM", 3) == 0) {
    RunPackaged(pData, nSize);
    return 0;
  }
  // A copy sized exactly, so reads or writes past the image are caught.
  std::vector<uint8_t> image(pData, pData + nSize);
  RunImage(image.data(), image.size());
  return 0;
}
