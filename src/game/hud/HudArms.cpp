#include "game/hud/HudArms.h"

#include "game/arms/ArmsManager.h"
#include "game/object/ObjManager.h"
#include "game/object/ObjPlayer.h"

namespace {

constexpr int32_t kTargetKind = 2;
constexpr int32_t kExcludedType = 27;
constexpr int32_t kSecondTargetType = 14;

int32_t SelectedWeaponKind() {
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pManager ? pManager->GetPlayerObj() : nullptr);
  if (!pPlayer) return COrv7HudArms::kNoWeapon;
  const ORV::COrv7ObjEquipmentSlot* pSlot = pPlayer->m_weapons.GetNamedSlot(pPlayer->m_weapons.GetCurrentSlotIndex());
  return pSlot ? pSlot->GetWeaponType() : COrv7HudArms::kNoWeapon;
}

}  // namespace

COrv7HudArms::~COrv7HudArms() = default;

void COrv7HudArms::Reset() { m_bomb.Reset(); }

void COrv7HudArms::Update(float fDelta) {
  m_nWeaponKind = SelectedWeaponKind();
  if (IsBombKind(m_nWeaponKind)) {
    m_bomb.m_nWeaponKind = m_nWeaponKind;
    m_bomb.Update(fDelta);
  }
}

void COrv7HudArms::Draw() {
  if (m_nWeaponKind == kSaamKind) {
    m_saam.Draw();
  } else if (IsBombKind(m_nWeaponKind)) {
    m_bomb.Draw();
  }
}

void COrv7HudArms::OnObjectAdded(const SArmsWeapon* pObject) {
  if (!pObject) return;
  if (pObject->nKind == kTargetKind && pObject->nClass != kExcludedType) m_bomb.AddTarget(pObject);
  if (pObject->nClass == kSecondTargetType) m_bomb.AddSecondTarget(pObject);
}

void COrv7HudArms::OnObjectRemoved(const SArmsWeapon* pObject) {
  if (!pObject) return;
  if (pObject->nKind == kTargetKind && pObject->nClass != kExcludedType) m_bomb.RemoveTarget(pObject);
  if (pObject->nClass == kSecondTargetType) m_bomb.RemoveSecondTarget(pObject);
}
