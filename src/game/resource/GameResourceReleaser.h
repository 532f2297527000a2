// Gives back what a mission, a cut-scene or the hangar loaded, and destroys world objects that
// leave the game, one Update after it was asked (or at once), so the frame that asked can finish
// with them.
#pragma once
#include <cstdint>

class IOrv7GameResource;

namespace ORV {

class COrv7ObjBase;
class COrv7Unit;

class COrv7GameResourceReleaser {
public:
  static constexpr int32_t kSlots = 9;
  static constexpr int32_t kObjects = 256;
  static constexpr int32_t kPlayerObjects = 16;
  static constexpr int32_t kUnits = 16;

  explicit COrv7GameResourceReleaser(IOrv7GameResource* pOwner) : m_pOwner(pOwner) {}

  void RequestRelease(int32_t nSlot, bool bNow);
  bool IsReleaseDone(int32_t nSlot) const;
  // 0 when the group does not exist.
  int32_t ReleaseGroup(int32_t nKind);
  void ReleaseAllGroups();
  void ReleaseColorGroup(int32_t nKind);
  // Only for the object registered in that manager under its own slot: deactivated, detached,
  // unregistered and destroyed by the next Update (when its list has room).
  void QueueObjectDestroy(COrv7ObjBase* pObj, int32_t nManager);
  // Takes the unit out of the unit manager; destroyed by the next Update (when the list has room).
  void QueueUnitRelease(int32_t nUnit);
  void DetachObject(COrv7ObjBase* pObj, bool bDeactivate);
  void ResetPlayerUi();
  // Whether the player object list holds an object of the session player.
  bool HoldsPlayerObjectOf(int32_t nSessionPlayer) const;
  void Update();

  int32_t GetObjectCount() const { return m_nObjects; }
  int32_t GetPlayerObjectCount() const { return m_nPlayerObjects; }
  int32_t GetUnitCount() const { return m_nUnits; }

private:
  template <typename T>
  struct SDelayed {
    T* p;
    int32_t nFrames;
  };

  void ReleaseSlot(int32_t nSlot);

  IOrv7GameResource* m_pOwner;
  SDelayed<COrv7ObjBase> m_aObjects[kObjects] = {};
  int32_t m_nObjects = 0;
  SDelayed<COrv7ObjBase> m_aPlayerObjects[kPlayerObjects] = {};
  int32_t m_nPlayerObjects = 0;
  SDelayed<COrv7Unit> m_aUnits[kUnits] = {};
  int32_t m_nUnits = 0;
  int32_t m_anCounters[kSlots] = {};
};

}  // namespace ORV
