// The game camera director as the flight models read it: the view kind of its own camera view
// and the special-mission-view query. No director exists yet: kind 0, no special view.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7CameraGameDirector {
public:
  // Null while no director exists.
  static COrv7CameraGameDirector* GetInstance();
  static void SetInstance(COrv7CameraGameDirector* pDirector);

  // 2, 3 and 4 are the close views.
  int32_t GetViewKind() const { return m_nViewKind; }
  bool IsSpecialMissionView() const { return m_bSpecialMissionView; }

  int32_t m_nViewKind = 0;
  bool m_bSpecialMissionView = false;
};

}  // namespace ORV
