// A mission image's unit table and order data: the tree is built, the factory makes the units,
// and they are reset, brought in for the first phases and stepped, so every record, list and step
// they read is checked against its block.
#include <cstdint>
#include <memory>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 16) return 0;
  std::vector<uint8_t> img(pData, pData + nSize);
  COrv7MissionDataTree tree;
  if (!tree.LoadFromItem(img.data(), static_cast<uint32_t>(img.size()))) return 0;
  COrv7PlayMode::Set(true, true, false);
  auto objects = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(objects.get());
  // One member for the first units, so member orders reach objects.
  std::vector<COrv7ObjBase*> members;
  for (int32_t i = 0; i < 8; ++i) {
    auto* p = new COrv7ObjBase();
    p->m_nUnitId = i;
    p->m_nMemberIndex = 0;
    p->EnsureFlight();
    objects->RegisterObj(p, i);
  }
  COrv7UnitManager::CreateInstance();
  COrv7Unit_Factory& factory = COrv7Unit_Factory::GetInstance();
  factory.SetMission(&tree);
  factory.CreateAllUnits();
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  units.ResetAll();
  for (int32_t nPhase = 0; nPhase < 3; ++nPhase) {
    units.CheckAppearAll(nPhase);
    for (int32_t i = 0; i < 4; ++i) {
      units.Update(0.25f);
      units.FollowCarriers(0.25f);
    }
  }
  units.OnMissionSuccess();
  units.Update(0.25f);
  COrv7UnitManager::DestroyInstance();
  factory.SetMission(nullptr);
  objects->Clear(false);
  SetCurrentObjManager(nullptr);
  return 0;
}
