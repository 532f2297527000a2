/*
 * Answers the input code's questions about the player object through plain function pointers. The
 * player queries look the object up on each call, so the hooks can be installed before an object
 * manager exists.
 */
#include "game/object/ObjInputHooks.h"

#include "game/input/InputPlayer.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace ORV {

namespace {

COrv7ObjBase* PlayerObj() {
  COrv7ObjManager* pObjects = CurrentObjManager();
  return pObjects ? pObjects->GetPlayerObj() : nullptr;
}

// On false nKind is left as it was, so the caller must test the result first.
bool PlayerKind(int32_t& nKind) {
  COrv7ObjBase* pPlayer = PlayerObj();
  if (!pPlayer) return false;
  nKind = pPlayer->GetObjKind();
  return true;
}

bool PlayerSkill(bool& bSkill) {
  COrv7ObjBase* pPlayer = PlayerObj();
  if (!pPlayer) return false;
  bSkill = pPlayer->TestPlayerSkill();
  return true;
}

// The object must not be null; it is used without a test.
bool ObjSkill(const COrv7ObjBase* pObj) { return pObj->TestPlayerSkill(); }

bool PlayerIsHeli() {
  COrv7ObjPlayer* pp = COrv7ObjPlayer::From(PlayerObj());
  return pp && pp->GetPlayerType() == COrv7ObjPlayer::kPlayerTypeHeli;
}

}  // namespace

void InstallInputPlayerHooks() {
  SInputPlayerHooks hooks;
  hooks.pfnPlayerKind = &PlayerKind;
  hooks.pfnPlayerSkill = &PlayerSkill;
  hooks.pfnPlayerIsHeli = &PlayerIsHeli;
  hooks.pfnObjSkill = &ObjSkill;
  SetInputPlayerHooks(hooks);
}

}  // namespace ORV
