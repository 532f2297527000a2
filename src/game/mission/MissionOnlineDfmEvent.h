// The mission's online DFM event part: DFM entry requests of the aircraft on this machine, the DFM
// state sent to the other machines and the DFM data they send. The mission's DFM service installs
// the receiver that posts the requests (the flight side builds it); without one every request is
// dropped. Tests install a recording one with SetInstance.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

class COrv7MissionOnlineDfmEvent {
public:
  static constexpr size_t kDfmRecordSize = 20;
  virtual ~COrv7MissionOnlineDfmEvent() = default;
  // The installed receiver, else the one that drops everything (never null).
  static COrv7MissionOnlineDfmEvent& Get();
  static void SetInstance(COrv7MissionOnlineDfmEvent* pEvents);
  // The installed receiver, null when none.
  static COrv7MissionOnlineDfmEvent* GetInstalled();

  // A request of kind nKind in slot nSlot of the aircraft's online DFM part; for renewals fValue is
  // the request time being renewed.
  virtual void PostDfmRequest(ORV::COrv7ObjBase* /*pAircraft*/, ORV::COrv7ObjBase* /*pTarget*/,
                              ORV::COrv7ObjBase* /*pThird*/, int32_t /*nKind*/, int32_t /*nSlot*/,
                              float /*fValue*/) {}

  // The aircraft's DFM state (state byte 0..28) for the other machines: to the arbitration with
  // authority, else as DFM data; then applied here.
  void SendDfmState(ORV::COrv7ObjBase* pAircraft, ORV::COrv7ObjBase* pTarget, ORV::COrv7ObjBase* pPursued,
                    int32_t nState, uint8_t uSender, float fValue);
  // A 20-byte DFM record member nPlayer sent; false when refused.
  bool OnRemoteDfmData(const uint8_t* pRecord, size_t uSize, float fValue, int32_t nPlayer);
};
