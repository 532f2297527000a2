// The mission's online DFM event part: DFM entry requests of the aircraft on this machine. The
// mission's DFM service installs the receiver that posts them (the flight side builds it); without
// one every request is dropped. Tests install a recording one with SetInstance.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

class COrv7MissionOnlineDfmEvent {
public:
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
};
