/*
 * Owns a helicopter's three equipment slots and forwards per-frame and reset calls to them.
 * BuildLoadout creates the slots, and until then the forwarding calls find only nulls and do
 * nothing. The gun stays selected throughout, while SelectSlot moves the selection between the two
 * specials.
 */
#include "game/arms/ObjEquipmentHeliBotUnit.h"

#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/ObjEquipmentSpecial.h"

namespace ORV {

COrv7ObjEquipmentHeliBotUnit::~COrv7ObjEquipmentHeliBotUnit() { ReleaseSlots(); }

void COrv7ObjEquipmentHeliBotUnit::ReleaseSlots() {
  // m_apAll is the owning array; the other slot pointers are aliases, cleared below so that none
  // outlives its object.
  for (::COrv7ObjEquipment*& p : m_apAll) {
    if (!p) continue;
    p->Release();
    delete p;
    p = nullptr;
  }
  m_pGun = m_pSpecialA = m_pSpecialB = nullptr;
  m_apSelectable[0] = m_apSelectable[1] = nullptr;
  m_nSelected = 0;
}

void COrv7ObjEquipmentHeliBotUnit::BuildLoadout(COrv7ObjBase* pOwner) {
  ReleaseSlots();
  m_pGun = new COrv7ObjEquipment_Bullet(21, pOwner, 0);
  m_pSpecialA = new COrv7ObjEquipment_Special(0, 22, pOwner);
  m_pSpecialB = new COrv7ObjEquipment_Special(1, 11, pOwner);
  m_apAll[0] = m_pGun;
  m_apAll[1] = m_apSelectable[0] = m_pSpecialA;
  m_apAll[2] = m_apSelectable[1] = m_pSpecialB;
  m_nSelected = 0;
  for (::COrv7ObjEquipment* p : m_apAll) p->Initialize();
  // Selecting the first special here matches m_nSelected = 0, which SelectSlot relies on to
  // deselect the right slot.
  m_pGun->Select();
  m_pSpecialA->Select();
  m_pOwner = pOwner;
}

void COrv7ObjEquipmentHeliBotUnit::ApplyAmmo() {
  if (m_pGun) m_pGun->SetAmmo(::COrv7ObjEquipment::kUnlimited, ::COrv7ObjEquipment::kUnlimited);
  if (m_pSpecialA) m_pSpecialA->SetAmmo(999, 999);
  if (m_pSpecialB) m_pSpecialB->SetAmmo(999, 999);
}

void COrv7ObjEquipmentHeliBotUnit::SelectSlot(int32_t nIndex) {
  if (nIndex == m_nSelected || nIndex < 0 || nIndex >= kSelectable || !m_apSelectable[nIndex]) return;
  if (::COrv7ObjEquipment* p = m_apSelectable[m_nSelected]) p->Deselect();
  m_apSelectable[nIndex]->Select();
  m_nSelected = nIndex;
}

void COrv7ObjEquipmentHeliBotUnit::Restart() {
  // Ammunition is refilled before ResetAll because a slot's ResetLaunchers may read the count, as
  // the missile slot's does.
  ApplyAmmo();
  if (m_nSelected != 0) SelectSlot(0);
  ResetAll();
}

void COrv7ObjEquipmentHeliBotUnit::UpdateAll(float fDelta) {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->Tick(fDelta);
}

void COrv7ObjEquipmentHeliBotUnit::ClearFireFlags() {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->ClearFireFlags();
}

void COrv7ObjEquipmentHeliBotUnit::ResetAll() {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->ResetLaunchers();
}

}  // namespace ORV
