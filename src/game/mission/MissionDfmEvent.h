// The mission's DFM event part: the phase changes of every DFM component. Least form: the default
// receiver drops every event; the mission's DFM service installs the one that tells the local
// player's online DFM part (when no other is installed); tests install a recording one with
// SetInstance.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

class COrv7MissionDfmEvent {
public:
  virtual ~COrv7MissionDfmEvent() = default;
  // The installed receiver, else the one that drops everything (never null).
  static COrv7MissionDfmEvent& Get();
  static void SetInstance(COrv7MissionDfmEvent* pEvents);
  // The installed receiver, null when none.
  static COrv7MissionDfmEvent* GetInstalled();

  virtual void OnDfmStart(ORV::COrv7ObjBase* /*pOwner*/, ORV::COrv7ObjBase* /*pTarget*/, int32_t /*nValue*/,
                          const uint32_t* /*puStartBits*/, const int32_t* /*pnFlag*/) {}
  virtual void OnDfmEnd(ORV::COrv7ObjBase* /*pOwner*/, bool /*bMoved*/) {}
  virtual void OnChaseStart(ORV::COrv7ObjBase* /*pOwner*/, ORV::COrv7ObjBase* /*pTarget*/) {}
  virtual void OnChaseEnd(ORV::COrv7ObjBase* /*pOwner*/, ORV::COrv7ObjBase* /*pTarget*/) {}
  virtual void OnEscapeStart(ORV::COrv7ObjBase* /*pOwner*/) {}
  virtual void OnEscapeEnd(ORV::COrv7ObjBase* /*pOwner*/, uint32_t /*uManeuverBit*/) {}
  virtual void OnManeuverStart(ORV::COrv7ObjBase* /*pOwner*/, int32_t /*nKind*/) {}
  virtual void OnManeuverEnd(ORV::COrv7ObjBase* /*pOwner*/) {}
  virtual void OnAttackStart(ORV::COrv7ObjBase* /*pOwner*/) {}
  // An AI aircraft starts a special manoeuvre of the kind (the player's DFM part may answer it).
  virtual void NotifyNpcSpecialManoeuvre(ORV::COrv7ObjBase* /*pNpc*/, int32_t /*nKind*/) {}
  virtual void OnAttackEnd(ORV::COrv7ObjBase* /*pOwner*/, const int32_t* /*pnKeepCamera*/) {}
};
