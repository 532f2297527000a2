/*
 * Fills two fixed arrays from index 0, so each count is both the next free slot and the end of the
 * valid entries; clearing resets the slots as well as the count.
 */
#include "game/mission/EventAreaControl.h"

bool COrv7EventAreaControl::AddEventArea(const SOrv7EventArea& area) {
  if (m_nAreas >= kMaxEventAreas) return false;
  m_aAreas[m_nAreas++] = area;
  return true;
}

void COrv7EventAreaControl::ClearEventAreas() {
  for (SOrv7EventArea& a : m_aAreas) a = SOrv7EventArea{};
  m_nAreas = 0;
}

bool COrv7EventAreaControl::AddAttackObj(const AttackObject& object) {
  if (m_nAttack >= kMaxAttackObjects) return false;
  m_aAttack[m_nAttack++] = object;
  return true;
}

void COrv7EventAreaControl::ClearAttackObjs() {
  for (AttackObject& a : m_aAttack) a = AttackObject{};
  m_nAttack = 0;
}
