// The in-mission game director as its callers read it. No camera is built for it yet: it has no
// current camera, reports view kind 0 and no special-mission view, and counts its steps.
#pragma once
#include <cstdint>

#include "game/camera/CameraDirector.h"

namespace ORV {

class COrv7CameraGameDirector : public COrv7CameraDirector {
public:
  ~COrv7CameraGameDirector() override;
  // The camera manager's game director while a manager exists (or the one set); else null.
  static COrv7CameraGameDirector* GetInstance();
  static void SetInstance(COrv7CameraGameDirector* pDirector);

  // The current camera's number, -1 without one.
  int32_t GetCameraNumber() const override;
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float) override { ++m_nUpdates; }
  void LateUpdate(float) override { ++m_nLateUpdates; }

  // 2, 3 and 4 are the close views.
  int32_t GetViewKind() const { return m_nViewKind; }
  bool IsSpecialMissionView() const { return m_bSpecialMissionView; }

  bool m_bSpecialMissionView = false;
  int32_t m_nInitializes = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nLateUpdates = 0;
};

}  // namespace ORV
