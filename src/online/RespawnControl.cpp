#include "online/RespawnControl.h"

#include "online/OnlineBattleTable.h"

COrv7RespawnControl& COrv7RespawnControl::GetInstance() {
  static COrv7RespawnControl s_control;
  return s_control;
}

void COrv7RespawnControl::StartCountdown(int32_t nSlot) {
  if (nSlot >= 0 && nSlot < kSlots) m_abStarted[nSlot] = true;
}

bool COrv7RespawnControl::CanRespawn(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlots && m_abStarted[nSlot]; }

float COrv7RespawnControl::GetRespawnWait(int32_t /*nSlot*/) const {
  return static_cast<float>(GetOnlineBattleTable()[4]);
}

void COrv7RespawnControl::Clear() {
  for (bool& b : m_abStarted) b = false;
}
