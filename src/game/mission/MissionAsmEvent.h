// The mission's air-strike event part. Least form: the default receiver drops every event; tests
// install a recording one with SetInstance.
#pragma once
#include <cstdint>

class COrv7AsmPath;

namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

class COrv7MissionAsmEvent {
public:
  virtual ~COrv7MissionAsmEvent() = default;
  // The installed receiver, else the one that drops everything (never null).
  static COrv7MissionAsmEvent& Get();
  static void SetInstance(COrv7MissionAsmEvent* pEvents);

  virtual void OnAsmEntry(ORV::COrv7ObjBase* /*pOwner*/, bool /*bPending*/) {}
  virtual void OnAsmEntryEnd(ORV::COrv7ObjBase* /*pOwner*/, const COrv7AsmPath* /*pPath*/, const int32_t* /*pnFlag*/) {}
  virtual void OnAsmStart(ORV::COrv7ObjBase* /*pOwner*/, const COrv7AsmPath* /*pPath*/) {}
  virtual void OnFreeAsmStart(ORV::COrv7ObjBase* /*pOwner*/) {}
  virtual void OnAsmEnd(ORV::COrv7ObjBase* /*pOwner*/, int32_t /*nTotal*/, int32_t /*nAlive*/, int32_t /*nAliveFlagged*/,
                        bool /*bEndReached*/, const COrv7AsmPath* /*pPath*/) {}
  virtual void OnFreeAsmEnd(ORV::COrv7ObjBase* /*pOwner*/) {}
  virtual void SetPlayerAsmBit() {}
  virtual void ClearPlayerAsmBit() {}
  // The numbered mission events of a run (14 a post entry begins, 16 a post run ends).
  virtual void RaiseEvent(int32_t /*nEvent*/) {}
};
