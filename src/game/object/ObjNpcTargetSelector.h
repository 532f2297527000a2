// Gathers target candidates for an NPC aircraft, keeps the nearest of each aircraft class and
// orders them for the NPC's role. Distances are squared.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
class COrv7Unit;

// What a unit's data tells the selector: its search radius, whether it restricts targets to NPCs,
// and its six allowed target keys.
struct SOrv7TargetRules {
  float fSearchRadius = 0.0f;
  bool bNpcOnly = false;
  int32_t anKeys[6] = {0, 0, 0, 0, 0, 0};
};

// The order record's target: unit id and member (0xFFFF none, 0xFFFE the members), target mode
// (0 any, 1 not restricted, 2 restricted) and range.
struct SOrv7TargetOrder {
  uint32_t uUnit = 0xFFFF;
  uint32_t uMember = 0xFFFF;
  int32_t nMode = 0;
  float fRange = 0.0f;
};

class COrv7Obj_NpcTargetSelector {
public:
  enum Slot : int32_t { kNearest, kClass1, kClass3, kClass2, kClass5, kGround, kOther, kSpare, kSlots };
  static constexpr int32_t kListMax = 7;
  static constexpr float kEmpty = 1.0e20f;

  explicit COrv7Obj_NpcTargetSelector(COrv7ObjBase* pOwner) : m_pOwner(pOwner) { Clear(); }
  virtual ~COrv7Obj_NpcTargetSelector() = default;
  void Clear();
  void Offer(COrv7ObjBase* pObj, float fDistance2);
  int32_t CountCandidates() const;
  int32_t BuildList(int32_t nRole);
  static bool IsAllowedKey(const SOrv7TargetRules& rules, int32_t nKey);
  static bool IsAllowedTarget(const SOrv7TargetRules& rules, COrv7ObjBase* pObj);
  // The unit's rules from the mission data (the defaults when it gives none).
  static bool IsAllowedTarget(const COrv7Unit* pUnit, COrv7ObjBase* pObj);
  void GatherFromMembers(const COrv7Unit* pUnit, const SOrv7TargetRules& rules);
  void GatherFromUnits(const SOrv7TargetOrder& order, const SOrv7TargetRules& rules);
  void Select(const SOrv7TargetOrder& order, const SOrv7TargetRules& rules);
  // Select with the owner's order and unit rules, then the first of the list for the role.
  COrv7ObjBase* Choose(int32_t nRole);

  COrv7ObjBase* m_pOwner;
  COrv7ObjBase* m_apSlot[kSlots];
  float m_afDistance[kSlots];
  COrv7ObjBase* m_apList[kListMax];
  int32_t m_nList = 0;
  int32_t m_nWord = 0;
};

}  // namespace ORV
