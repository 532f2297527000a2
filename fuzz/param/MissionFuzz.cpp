// The mission data tree: size and build passes over arbitrary images, then
// every field of the tree is read through the views, so a view or value
// pointer outside its block is caught.
#include <cstdint>
#include <vector>

#include "file/param/MissionData.h"

namespace {
// Volatile, so the compiler must keep the additions and with them the reads that feed them.
volatile uint32_t g_sink;
// Reads n bytes one by one; a null pointer counts as an absent record and is skipped.
void Touch(const uint8_t* p, uint32_t n) {
  if (p) for (uint32_t i = 0; i < n; ++i) g_sink = g_sink + p[i];
}
// Byte 0 of the list is its order count and byte 0 of each order its command count. Units and
// their members both pass their order lists here, and a null list is fine.
void TouchOrders(const ORV::MissionOrderListView* pList) {
  if (!pList || !pList->pValue || !pList->pOrders) return;
  for (uint32_t i = 0; i < pList->pValue[0]; ++i) {
    const ORV::MissionOrderView& o = pList->pOrders[i];
    if (!o.pValue || !o.pCommands) continue;
    for (uint32_t c = 0; c < o.pValue[0]; ++c) {
      const ORV::MissionCommandView& cmd = o.pCommands[c];
      // The payload slots are tested separately because a null slot is allowed; each has its own
      // record length, 5 bytes for slot 5 and 10 for slot 12.
      if (cmd.apPayload[5]) Touch(cmd.apPayload[5]->pValue, 5);
      if (cmd.apPayload[12]) Touch(cmd.apPayload[12]->pValue, 10);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 16) return 0;
  // Declared before the tree, so the image outlives it.
  std::vector<uint8_t> img(pData, pData + nSize);
  ORV::COrv7MissionDataTree md;
  if (!md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size()))) return 0;
  Touch(md.GetHeader(), 542);
  for (uint32_t g = 0; g < md.GetGroupCount(); ++g) {
    const ORV::MissionGroupView* pG = md.GetGroup(g);
    Touch(pG->pValue, 6);
    if (pG->pValue && pG->pUnits) {
      // A group keeps its unit count in bytes 2 and 3, low byte first: 0x02, 0x01 means 258 units.
      // Its flag count sits in bytes 0 and 1.
      for (uint32_t u = 0; u < static_cast<uint32_t>(pG->pValue[2] | (pG->pValue[3] << 8)); ++u) Touch(pG->pUnits[u].pValue, 88);
    }
    if (pG->pValue && pG->pFlags) {
      for (uint32_t f = 0; f < static_cast<uint32_t>(pG->pValue[0] | (pG->pValue[1] << 8)); ++f) Touch(pG->pFlags[f].pValue, 7);
    }
  }
  // Here the count is in bytes 0 and 1, unlike a group's unit count. The walk goes on from each
  // unit to its orders and then to its members' orders.
  if (const ORV::MissionUnitListView* pU = md.GetUnitList(); pU && pU->pValue && pU->pUnits) {
    for (uint32_t u = 0; u < static_cast<uint32_t>(pU->pValue[0] | (pU->pValue[1] << 8)); ++u) {
      const ORV::MissionUnitView& unit = pU->pUnits[u];
      Touch(unit.pValue, 88);
      TouchOrders(unit.pOrders);
      if (unit.pMembers && unit.pMembers->pValue && unit.pMembers->pMembers) {
        for (uint32_t m = 0; m < unit.pMembers->pValue[0]; ++m) TouchOrders(unit.pMembers->pMembers[m].pOrders);
      }
    }
  }
  if (const ORV::MissionFlagListView* pF = md.GetFlagList(); pF && pF->pValue && pF->pFlags) {
    for (uint32_t f = 0; f < static_cast<uint32_t>(pF->pValue[0] | (pF->pValue[1] << 8)); ++f) {
      const ORV::MissionFlagView& flag = pF->pFlags[f];
      Touch(flag.pValue, 7);
      if (!flag.pRules || !flag.pRules->pValue || !flag.pRules->pRules) continue;
      // Rule and variant counts are single bytes, so each of these loops runs at most 255 times.
      for (uint32_t r = 0; r < flag.pRules->pValue[0]; ++r) {
        const ORV::MissionRuleView& rule = flag.pRules->pRules[r];
        if (!rule.pValue || !rule.pVariants) continue;
        for (uint32_t v = 0; v < rule.pValue[0]; ++v) {
          if (rule.pVariants[v].apPayload[0]) Touch(rule.pVariants[v].apPayload[0]->pValue, 11);
          if (rule.pVariants[v].apPayload[2]) Touch(rule.pVariants[v].apPayload[2]->pValue, 5);
        }
      }
    }
  }
  for (uint32_t i = 0; i < md.GetPhaseCount(); ++i) {
    const ORV::MissionPhaseView* p = md.GetPhase(i);
    if (p->apPayload[0]) Touch(p->apPayload[0]->pValue, 53);
    if (p->apPayload[2]) Touch(p->apPayload[2]->pValue, 6);
  }
  if (const ORV::MissionSelectorListView* s = md.GetSelectorList()) {
    // Entries may be null; each one present is read for 169 bytes.
    for (auto* pLast : s->apLast) if (pLast) Touch(pLast->pValue, 169);
  }
  return 0;
}
