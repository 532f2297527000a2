// Gives back what a mission, a cut-scene or the hangar loaded, one Update after it was asked
// (or at once), so the frame that asked can finish with it.
#pragma once
#include <cstdint>

class IOrv7GameResource;

namespace ORV {

class COrv7GameResourceReleaser {
public:
  static constexpr int32_t kSlots = 9;

  explicit COrv7GameResourceReleaser(IOrv7GameResource* pOwner) : m_pOwner(pOwner) {}

  void RequestRelease(int32_t nSlot, bool bNow);
  bool IsReleaseDone(int32_t nSlot) const;
  // 0 when the group does not exist.
  int32_t ReleaseGroup(int32_t nKind);
  void ReleaseAllGroups();
  void ReleaseColorGroup(int32_t nKind);
  void Update();

private:
  void ReleaseSlot(int32_t nSlot);

  IOrv7GameResource* m_pOwner;
  int32_t m_anCounters[kSlots] = {};
};

}  // namespace ORV
