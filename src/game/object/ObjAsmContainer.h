// A target placed at a node of an air-strike path: it takes the node's pose when activated, and
// the player may target it only in set conditions and while the player has not passed it.
#pragma once
#include <cstdint>

#include "game/object/core/ObjBase.h"

class COrv7AsmPath;

namespace ORV {

class COrv7ObjAsmContainer : public COrv7ObjBase {
public:
  // Node flags tested for targeting.
  enum : uint32_t { kNodeVersusFlag = 0x20, kNodeMissionFlag = 0x40 };

  COrv7ObjAsmContainer();
  static COrv7ObjAsmContainer* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjAsmContainer, kObjKindAsmContainer>(p); }
  static const COrv7ObjAsmContainer* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjAsmContainer, kObjKindAsmContainer>(p); }

  void UpdateLogic(float fDelta, int32_t nWord) override;
  bool CanLockOn(const int32_t* pRadarContext) override;
  bool IsTargetable() override;
  void BindComponents() override;
  // Takes the path node's pose and flags; without the node the container is deactivated.
  void Activate() override;

  // The path (by the unit's path key) and its node; false without a path.
  bool GetAsmPath(::COrv7AsmPath** ppPath, int32_t* pnEntry) const;
  // The unit data's path key and node index (written by whoever places the container).
  void SetPathNode(int32_t nPathKey, int32_t nNode) {
    m_nPathKey = nPathKey;
    m_nAsmEntry = nNode;
  }
  // The node flags of an ASM container (0x20 versus, 0x40 friendly marking, 0x80 alert, as its
  // path node gave them at activation); 0 for any other object.
  static uint32_t NodeFlagsOf(const COrv7ObjBase* p) {
    const COrv7ObjAsmContainer* c = Cast(p);
    return c ? c->m_uNodeFlags : 0u;
  }
  // The targeting rule for a player of an aircraft class (1..5) under mission or versus rules.
  static bool ApplyTargetRule(bool bBase, int32_t nPlayerClass, uint32_t uNodeFlags, bool bVersus);

  int32_t m_nInRange = 1;
  int32_t m_nLockable = 1;
  uint32_t m_uNodeFlags = 0;
  // A path handed in directly (tests and the air-strike part); else looked up by the path key.
  ::COrv7AsmPath* m_pAsmPath = nullptr;
  int32_t m_nPathKey = -1;
  int32_t m_nAsmEntry = 0;
};

}  // namespace ORV
