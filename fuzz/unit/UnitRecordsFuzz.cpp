// Order data built from the input (lists of steps of every kind, each step's data whole, one byte
// short or of any length), run by a computer unit through its orders, then the sync record, the
// host's order updates and the command and spawn records of the same input.
#include <cstdint>
#include <memory>
#include <vector>

#include "OrderData.h"
#include "common/FuzzInput.h"
#include "game/mission/MissionFlag.h"
#include "../../tests/fakes/MissionFlagTable.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"

using namespace ORV;
using Order = COrv7Unit_OrderBase;

namespace {

struct Reader {
  const std::vector<uint8_t>& v;
  size_t at = 0;
  uint8_t Byte() { return at < v.size() ? v[at++] : 0; }
};

size_t NeedFor(uint8_t uKind) {
  switch (uKind) {
    case Order::kAppear: return Order::kAppearBytes;
    case Order::kDestroy: return Order::kDestroyBytes;
    case Order::kMove: return Order::kMoveBytes;
    case Order::kEngage: return Order::kEngageBytes;
    case Order::kBranch: return Order::kBranchBytes;
    case Order::kFlagSet: return Order::kFlagSetBytes;
    case Order::kProperty: return Order::kPropertyBytes;
    case Order::kDamage: return Order::kDamageBytes;
    case Order::kFlagJump: return Order::kFlagJumpBytes;
    default: return 1;
  }
}

void BuildOrders(const std::vector<uint8_t>& spec, test::OrderData& d) {
  Reader r{spec};
  const uint8_t nLists = r.Byte() % 6;
  for (uint8_t i = 0; i < nLists; ++i) {
    const uint8_t nSteps = r.Byte() % 12;
    if (nSteps == 0) d.Add(i, 11, 1);
    for (uint8_t j = 0; j < nSteps; ++j) {
      const uint8_t uKind = r.Byte() % 14;
      const uint8_t uSel = r.Byte() % 3;
      const size_t nNeed = NeedFor(uKind);
      const size_t nBytes = uSel == 0 ? nNeed : uSel == 1 ? nNeed - 1 : r.Byte();
      std::vector<uint8_t>& data = d.Add(i, uKind, nBytes);
      // Sparse fill: a few chosen offsets, so the long move and engage records stay cheap.
      const uint8_t nWrites = r.Byte() % 8;
      for (uint8_t w = 0; w < nWrites && !data.empty(); ++w) {
        const size_t at = (static_cast<size_t>(r.Byte()) << 8 | r.Byte()) % data.size();
        data[at] = r.Byte();
      }
    }
  }
  d.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 14) return 0;
  const auto items = fuzzinput::Split(pData, nSize, 5);
  COrv7PlayMode::Set(true, true, false);
  testflags::ClearAll();
  for (size_t i = 0; i + 1 < items[4].size() && i < 16; i += 2) testflags::Define(items[4][i] % 8, items[4][i + 1] % 10);
  auto objects = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(objects.get());
  for (int32_t i = 0; i < 2; ++i) {
    auto* p = new COrv7ObjBase();
    p->m_nUnitId = 3;
    p->m_nMemberIndex = i;
    p->EnsureFlight();
    objects->RegisterObj(p, i);
  }
  test::OrderData orders;
  BuildOrders(items[0], orders);
  {
    COrv7UnitNpc unit;
    unit.m_nUnitId = 3;
    unit.m_nMembers = 2;
    unit.m_uFlags = COrv7Unit::kLocal;
    unit.SetOrderData(orders.View(), orders.Bounds());
    unit.Reset();
    const int32_t nLists = unit.m_mainOrder.GetListCount();
    for (int32_t i = 0; i < nLists + 1; ++i) {
      unit.StartOrder(i);
      for (int32_t f = 0; f < 6; ++f) unit.Update(0.5f);
      unit.m_propertyOrder.StartList(i);
      unit.m_propertyOrder.Step(0.5f);
    }
    unit.SwitchOrder(0);
    unit.Update(0.5f);
    unit.OnMissionEnd();
    unit.Update(0.5f);

    // The host's order positions on a client's mirror.
    COrv7PlayMode::Set(true, true, true);
    unit.m_uFlags = COrv7Unit::kOnlineKind6;
    unit.Reset();
    unit.m_mainOrder.SetPositionFromSync(0, 1, false);
    for (size_t i = 0; i + 1 < items[2].size() && i < 64; i += 2) {
      unit.m_mainOrder.ApplyOrderUpdate(static_cast<int8_t>(items[2][i]), static_cast<int8_t>(items[2][i + 1]));
      unit.m_propertyOrder.ApplyOrderUpdate(static_cast<int8_t>(items[2][i + 1]), static_cast<int8_t>(items[2][i]));
      unit.Update(0.1f);
    }
    // A sync record for one of the 14 units.
    const std::vector<uint8_t>& sync = items[1];
    unit.ApplySyncRecord(sync.empty() ? nullptr : sync.data(), sync.size(), sync.empty() ? 0 : sync[0] % 16);
    unit.Update(0.1f);
    COrv7PlayMode::Set(true, true, false);
    // Command (5 bytes) and spawn (32 bytes) records, each taken only whole.
    const std::vector<uint8_t>& c = items[3];
    if (c.size() >= 5) {
      unit.ExecuteCommand(c.data());
      unit.StartOrderFromCommand(c.data());
    }
    if (c.size() >= 5 + 32) unit.Spawn(c.data() + 5, 0.0f);
    unit.Update(0.1f);
  }
  testflags::ClearAll();
  objects->Clear(false);
  SetCurrentObjManager(nullptr);
  return 0;
}
