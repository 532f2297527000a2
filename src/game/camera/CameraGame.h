// The in-mission camera of one camera number: owns the view built for that number and forwards
// the behavioural half of the camera interface to it; the view writes the stored pose.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"

class COrv7CameraImpl;
struct CameraViewState;

namespace ORV {
class COrv7CameraGameDirector;
}

class COrv7CameraGame : public COrv7Camera {
public:
  COrv7CameraGame(int32_t nCameraNumber, ORV::COrv7CameraGameDirector* pDirector);
  ~COrv7CameraGame() override;
  COrv7CameraGame(const COrv7CameraGame&) = delete;
  COrv7CameraGame& operator=(const COrv7CameraGame&) = delete;

  int32_t GetCameraNumber() const override { return m_nCameraNumber; }
  // Without a view: 0, -1, -1, 0, false, nothing, nothing, 2.
  float GetFocalLength() const override;
  int32_t GetActivePassNumber() const override;
  int32_t GetPassNumber(int32_t nSlot) const override;
  float GetPassProgress() const override;
  bool Start(const CameraView& previous, int32_t nPreviousCamera, bool bTrial) override;
  void Stop(const CameraView& current) override;
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  int32_t Update(float fDelta) override;
  // A deep copy with its own view (none when this camera has none).
  COrv7CameraIF* Clone() const override;
  // Base reset, then the view rebuilt by the factory for the camera number (possibly none).
  void Reset() override;
  void Release() override;
  bool OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) override;
  ORV::COrv7ObjBase* GetFollowedObject() const override;

  // False without a view (nothing saved or loaded).
  bool SaveState(CameraViewState* pState) const;
  bool LoadState(const CameraViewState& state);

  COrv7CameraImpl* GetView() const { return m_pView; }
  ORV::COrv7CameraGameDirector* GetDirector() const { return m_pDirector; }

  int32_t m_nCameraNumber;
  COrv7CameraImpl* m_pView = nullptr;
  ORV::COrv7CameraGameDirector* m_pDirector;
};
