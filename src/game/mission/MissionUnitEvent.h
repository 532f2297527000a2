// The mission's unit notifications. No mission-event system is built yet: the default receiver
// drops every notification; tests install a recording one with SetInstance.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Unit;
}  // namespace ORV

class COrv7MissionUnitEvent {
public:
  virtual ~COrv7MissionUnitEvent() = default;
  // The installed receiver, else the one that drops everything (never null).
  static COrv7MissionUnitEvent& Get();
  static void SetInstance(COrv7MissionUnitEvent* pEvents);

  // Order numbers are list x 100 + step, -2 none; order-set kind 1 main, 0 property.
  virtual void OnOrderStep(ORV::COrv7Unit* /*pUnit*/, int32_t /*nOld*/, int32_t /*nNew*/, int32_t /*nSetKind*/) {}
  virtual void OnMemberOrderBegin(ORV::COrv7Unit* /*pUnit*/, int32_t /*nList*/) {}
  virtual void OnMemberOrderEnd(ORV::COrv7Unit* /*pUnit*/, int32_t /*nList*/) {}
};
