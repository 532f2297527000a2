// A mission image's unit records: the tree is built, the mission data copies the unit, member,
// formation and route records, every query answers for each unit and member, and the factory
// makes the unit members' objects from them.
#include <cstdint>
#include <memory>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMissionData.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {
// The mission data takes its records from the tree and learns through this callback how many bytes
// lie behind a record pointer. Its queries are exercised directly first; then it is installed
// globally and units and objects are built from it. pTree must be the tree passed to SetUnitList,
// since the cast is unchecked.
size_t TreeBytes(const void* pTree, const void* p) { return static_cast<const COrv7MissionDataTree*>(pTree)->ValueBytes(p); }
volatile float g_fSink = 0.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // An image of exactly 65536 bytes still runs; only larger ones are skipped.
  if (nSize > 1 << 16) return 0;
  std::vector<uint8_t> img(pData, pData + nSize);
  COrv7MissionDataTree tree;
  if (!tree.LoadFromItem(img.data(), static_cast<uint32_t>(img.size()))) return 0;
  COrv7MissionData data;
  data.SetUnitList(tree.GetUnitList(), &tree, &TreeBytes);
  data.SetHeader(tree.GetHeader(), tree.ValueBytes(tree.GetHeader()));
  float f = data.GetCeiling() + data.GetStartClock() + data.GetHeliGunSpread() + data.GetHeliGunValue();
  // Both loops run from -1 through the count itself, so every query also gets an index just
  // outside each end. With two units, u takes -1, 0, 1, 2; a null record is simply skipped.
  for (int32_t u = -1; u <= data.GetUnitCount(); ++u) {
    if (const SOrv7UnitDataRecord* p = data.GetUnitData(u)) f += static_cast<float>(p->nKind + p->nModelId + p->uOption + p->uFlags);
    for (int32_t m = -1; m <= data.GetMemberCount(u); ++m) {
      f += static_cast<float>(data.GetMemberAircraft(u, m));
      if (const SOrv7MemberRecord* p = data.GetMemberRecord(u, m)) {
        f += p->fHitPoints + p->fRadius + static_cast<float>(p->uUnitKind);
        if (p->pszPathName)
          for (const char* c = p->pszPathName; *c; ++c) f += static_cast<float>(*c);
      }
      if (const SOrv7FormationRecord* p = data.GetFormation(u, m)) f += static_cast<float>(p->nLeader + p->nHold);
      if (const SOrv7MemberFormationOffset* p = data.GetMemberFormationOffset(u, m))
        f += p->vOffset.x + p->vOffset.y + p->vOffset.z + p->fHeadingOffset + static_cast<float>(p->uType);
      if (const SOrv7RouteRecord* p = data.GetMemberRoute(u, m))
        for (int32_t i = 0; i < p->nPoints; ++i) f += p->pPoints[i].vPosition.x + static_cast<float>(p->pPoints[i].uFlags);
    }
  }
  // The volatile store keeps the compiler from dropping the reads summed in f.
  g_fSink = f;

  COrv7PlayMode::Set(true, true, false);
  COrv7MissionData::SetInstance(&data);
  auto objects = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(objects.get());
  COrv7UnitManager::CreateInstance();
  COrv7Unit_Factory& factory = COrv7Unit_Factory::GetInstance();
  factory.SetMission(&tree);
  factory.CreateAllUnits();
  // Follows CreateAllUnits because the objects belong to members of units that must already exist.
  COrv7Obj_Factory::CreateAllUnitObjs();
  objects->SetupAll();
  // Every unit appears: its members take their places at their formation offsets.
  for (int32_t u = 0; u < COrv7UnitManager::kUnits; ++u)
    if (COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(u)) pUnit->Appear({0.0f, 1000.0f, 0.0f, 1.0f}, {0.1f, 2.0f, 0.0f});
  // Objects are cleared while the units still exist, and the global pointers to tree and data are
  // dropped before those locals are destroyed.
  objects->Clear(false);
  SetCurrentObjManager(nullptr);
  COrv7UnitManager::DestroyInstance();
  factory.SetMission(nullptr);
  COrv7MissionData::SetInstance(nullptr);
  return 0;
}
