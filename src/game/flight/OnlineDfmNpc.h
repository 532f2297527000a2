// The online part of a bot's or auto-piloted aircraft's DFM component that negotiates a chase of a
// remote player with the host. Skeleton: it sends no request and is never accepted.
#pragma once
#include "game/flight/OnlineDfm.h"

namespace ORV {

class COrv7Obj_OnlineDfmNpc : public COrv7Obj_OnlineDfm {
public:
  bool IsAccepted(const int32_t* /*pnSlot*/) override { return false; }
  bool IsWaiting(const int32_t* /*pnSlot*/) override { return false; }
  void ClearRequestFor(COrv7ObjBase* /*pAircraft*/) override {}
  void ClearRequest(const int32_t* /*pnSlot*/) override {}
  void ClearAnswerFor(COrv7ObjBase* /*pAircraft*/) override {}
  void ClearAnswer(const int32_t* /*pnSlot*/) override {}
  void SetRequest(const SDfmData& /*data*/) override {}
  void OnAnswer(const SDfmData& /*data*/, const float* /*pfTime*/) override {}
  // The setup value handed over by the DFM component.
  void SetValue(int32_t nValue) { m_nValue = nValue; }

  int32_t m_nValue = 0;
};

}  // namespace ORV
