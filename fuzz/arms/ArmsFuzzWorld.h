// A small world for the weapon fuzz targets: a player, another player of member 2, an NPC and
// a bot, and a weapon manager in online client mode.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace armsfuzz {

class Unit : public ORV::COrv7ObjBase {
public:
  bool IsPlayer() const override { return nRole == 0; }
  bool IsOtherPlayer() const override { return nRole == 1; }
  bool IsBot() const override { return nRole == 3; }
  int32_t OnDamage(ORV::SArmsImpactData*, int32_t, int32_t) override {
    ++nImpacts;
    return 0;
  }
  int32_t nRole = 2;
  int32_t nImpacts = 0;
  ORV::COrv7Obj_Online online;
};

struct World {
  World() {
    ORV::SetCurrentObjManager(&objects);
    for (int32_t i = 0; i < 4; ++i) {
      units[i].nRole = i;
      units[i].m_nSide = i & 1;
      objects.RegisterObj(&units[i], i);
    }
    units[1].online.m_nMemberIndex = 2;
    units[1].m_pOnline = &units[1].online;
    objects.SetPlayer(&units[0]);
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  // Back to an empty manager between inputs.
  void Reset(int32_t nMode) {
    ORV::SetCurrentObjManager(&objects);
    COrv7PlayMode::Set(false, false, true);
    arms.Reset();
    arms.SetMode(nMode);
    for (Unit& u : units) {
      u.nImpacts = 0;
      u.m_uLockMark = 0;
    }
  }
  // Every listed weapon and launcher is within its table.
  void Check() const {
    if (arms.GetPendingCount() > COrv7ArmsManager::kBlocks || arms.GetLiveCount() > COrv7ArmsManager::kBlocks) std::abort();
    for (int32_t i = 0; i < arms.GetPendingCount(); ++i) {
      const ORV::COrv7Arms* p = arms.m_pending.At(i);
      if (!p || p->m_nTypeId < 0 || p->m_nTypeId >= ORV::kArmsTypeCount) std::abort();
    }
    if (arms.m_generators.GetCount() > COrv7ArmsManager::kLaunchers) std::abort();
  }

  ORV::COrv7ObjManager objects;
  Unit units[4];
  COrv7ArmsManager arms;
};

inline World& GetWorld() {
  static World* s_pWorld = new World();
  return *s_pWorld;
}

}  // namespace armsfuzz
