// The effect bridge's package loads over packages built from the input: the effect data package
// through its ten load steps (paths, definitions of slots 0 and 1, composites of slot 0, assign
// file 0, the fixed blocks), the map package's effect data (object-cloud shapes, placement and
// the map block) and the extra definitions of slot 2; then every look-up over what was taken,
// the composites' animations and vertex lists, and the unloads. The input starts with 34 16-bit
// lengths: the data package's items 0 to 10, the map package's items 16 to 37, the extra
// definitions; an empty item is an empty package.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzDpl.h"
#include "common/FuzzInput.h"
#include "effector/EffectFiles.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/cloud/CloudManager.h"
#include "file/dpl/AssignTable.h"
#include "game/effect/Effect.h"

namespace {

constexpr size_t kDataItems = 11, kMapItems = 22, kItems = kDataItems + kMapItems + 1;

ORV::DplBuildItem ItemOrEmpty(const std::vector<uint8_t>& v) {
  return v.empty() ? fuzzcommon::Package({}) : fuzzcommon::Item(v);
}

void CheckComposites(const Effector::CVertexList* pList) {
  const Effector::CBCF& bcf = Effector::CBCF::Get();
  zylib::Matrix44 pose;
  for (int32_t s = 0; s < Effector::kEffectSlots; ++s)
    for (int32_t j = 0; j < bcf.GetEntryCount(s); ++j) {
      const int32_t n = s * Effector::kSlotSpan + j;
      for (int32_t i = 0; i < bcf.GetElementCount(n); ++i) {
        const int32_t nSlot = bcf.GetVertexListSlot(n, i);
        // A built list exists while its composite is loaded.
        if (nSlot > 0 && pList && !pList->GetSlot(nSlot)) std::abort();
        if (const uint8_t* v = bcf.GetVertexBlock(n, i)) {
          const uint8_t* el = bcf.GetElement(n, i);
          fuzzinput::TouchBytes(v, static_cast<size_t>(bcf.GetVertexCount(n, i)) * (el[0] == 2 ? 20 : 32));
        }
        bcf.SampleAnimation(0.5f, n, i, &pose);
        fuzzinput::Touch(&pose.row[0].x, 16);
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, kItems);
  if (!ORV::COrv7GlobalAssignTable::Exists()) ORV::COrv7GlobalAssignTable::Create();
  Effector::CBFX::Get().Reset();
  Effector::CBCF::Get().Reset();
  Effector::CBSO::Get().Reset();
  CEffect::Create();
  CEffect* pEffect = CEffect::GetInstance();
  if (!pEffect) std::abort();

  std::vector<ORV::DplBuildItem> data;
  for (size_t i = 0; i < kDataItems; ++i) data.push_back(ItemOrEmpty(items[i]));
  fuzzcommon::LoadedPackage dataPackage(fuzzcommon::Package(data));
  std::vector<ORV::DplBuildItem> map(16, fuzzcommon::Item({}));
  map[14] = map[15] = fuzzcommon::Package({});
  for (size_t i = 0; i < kMapItems; ++i) map.push_back(ItemOrEmpty(items[kDataItems + i]));
  fuzzcommon::LoadedPackage mapPackage(fuzzcommon::Package(map));
  fuzzcommon::LoadedPackage extraPackage(fuzzcommon::Package({ItemOrEmpty(items[kItems - 1])}));

  if (dataPackage.ok) {
    for (int i = 0; i < 12; ++i) pEffect->LoadEffectDataStep(&dataPackage.node);
    if (pEffect->GetLoadSteps() != 10) std::abort();
    for (int32_t n = 0; n < 11; ++n) pEffect->GetParameterBlock(n);
  }
  if (mapPackage.ok) pEffect->LoadMapEffectData(&mapPackage.node);
  if (extraPackage.ok) pEffect->LoadExtraDefinitions(&extraPackage.node);

  const Effector::CBFX& bfx = Effector::CBFX::Get();
  for (int32_t s = 0; s < Effector::kEffectSlots; ++s)
    for (int32_t j = 0; j < bfx.GetEntryCount(s); ++j) {
      const uint8_t* e = bfx.GetEntry(s * Effector::kSlotSpan + j);
      if (!e) std::abort();
      bfx.FindKeyAnySlot(Effector::CBFX::EntryKey(e));
      for (int32_t k = 0; k < Effector::CBFX::EntryLinkCount(e); ++k)
        if (const uint8_t* d = bfx.GetLinkDefinition(e, k)) fuzzinput::TouchBytes(d, Effector::kBfxDefinitionSize);
    }
  CheckComposites(Effector::CLibrary::GetVertexList());
  const Effector::CBSO& bso = Effector::CBSO::Get();
  for (int32_t j = 0; j < bso.GetEntryCount(); ++j)
    for (int32_t k = 0; k < bso.GetParticleCount(j); ++k)
      if (!bso.GetParticle(j, k)) std::abort();

  pEffect->UnloadExtraDefinitions();
  pEffect->UnloadMapEffectData();
  CEffect::Destroy();
  ORV::COrv7GlobalAssignTable::GetInstance()->AttachFile(0, nullptr, 0);
  Effector::CBFX::Get().Reset();
  Effector::CBCF::Get().Reset();
  Effector::CBSO::Get().Reset();
  return 0;
}
