/*
 * Answers questions about the player and the cone radars by asking the current managers at each
 * call. One shared instance is put in place or taken out by Install.
 */
#include "game/object/ObjMissionWorld.h"

#include "game/object/ConeRadarManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"

namespace ORV {

namespace {
COrv7ObjMissionWorld g_world;
}

void COrv7ObjMissionWorld::Install(bool bOn) {
  if (bOn) {
    COrv7MissionWorld::SetInstance(&g_world);
  } else if (&COrv7MissionWorld::Get() == &g_world) {
    // Reached only while this world is the installed one, so removing it leaves another world in
    // place.
    COrv7MissionWorld::SetInstance(nullptr);
  }
}

// A null pOut makes this a plain test for a player object. A dead player still gives true, with
// its life flags passed on.
bool COrv7ObjMissionWorld::GetPlayer(Player* pOut) const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return false;
  if (pOut) {
    pOut->position = pPlayer->GetPosition();
    pOut->forward = pPlayer->m_next.GetMatrix().row[2];
    pOut->fSpeed = pPlayer->GetMoveSpeed();
    pOut->uLifeFlags = pPlayer->m_life.m_uFlags;
    pOut->uPlaneState = 0;
    pOut->bActive = pPlayer->HasState(COrv7ObjBase::kActivated);
  }
  return true;
}

bool COrv7ObjMissionWorld::IsInConeRadar(const zylib::Vector4& point) const {
  return COrv7ConeRadarManager::GetInstance().Contains(point);
}

}  // namespace ORV
