// The camera interface every camera answers, its stored-state base, and the view record a camera
// is read into each frame. Rotations are rows (row-vector convention); cameras look down -Z.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

namespace ORV {
class COrv7ObjBase;
}
struct GameInputRecord;
class CameraView;

// Lens block: an enable flag, a second flag and four floats. With the enable flag positive the
// three floats after the flags go to the view-effect object.
struct LensBlock {
  int32_t nEnable = 0;
  int32_t nFlag = 0;
  float afValue[4] = {2.4f, 20.0f, 0.0f, 1.6f};

  // Flags ORed, floats interpolated with t clamped to [0, 1].
  static void Blend(const LensBlock& a, const LensBlock& b, float t, LensBlock* pOut);
};
static_assert(sizeof(LensBlock) == 24);

// Time-scale request: applied while the flag byte is 1.
struct TimeScaleRequest {
  float fTimeScale = 0.0f;
  uint8_t bTimeScale = 0;
  uint8_t abPad[3] = {};

  // Interpolated with t clamped to [0, 1]; an unflagged request counts as the neutral scale 1.
  static void Blend(const TimeScaleRequest& a, const TimeScaleRequest& b, float t, TimeScaleRequest* pOut);
};
static_assert(sizeof(TimeScaleRequest) == 8);

inline constexpr float kDefaultCameraFov = 0.8028514f;  // 46 degrees

class COrv7CameraIF {
public:
  virtual ~COrv7CameraIF() = default;
  // The camera number served, -1 for none.
  virtual int32_t GetCameraNumber() const = 0;
  virtual void GetAnchorPosition(zylib::Vector4* pOut) const = 0;
  virtual const zylib::CZyLocator* GetLocator() const = 0;
  // Vertical, radians.
  virtual float GetFieldOfView() const = 0;
  virtual void GetTargetPosition(zylib::Vector4* pOut) const = 0;
  // 35-mm equivalent, millimetres.
  virtual float GetFocalLength() const = 0;
  virtual const LensBlock* GetLensParameters() const = 0;
  virtual const TimeScaleRequest* GetViewFlags() const = 0;
  virtual int32_t GetActivePassNumber() const = 0;
  virtual int32_t GetPassNumber(int32_t nSlot) const = 0;
  virtual float GetPassProgress() const = 0;
  virtual bool Start(const CameraView& previous, int32_t nPreviousCamera, bool bTrial) = 0;
  virtual void Stop(const CameraView& current) = 0;
  virtual void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                           bool bFreeLookAllowed) = 0;
  // 0 active, 1 the shot has ended, 2 nothing to follow.
  virtual int32_t Update(float fDelta) = 0;
  // A new heap copy owned by the caller, or null.
  virtual COrv7CameraIF* Clone() const = 0;
};

class COrv7Camera : public COrv7CameraIF {
public:
  COrv7Camera();
  ~COrv7Camera() override;

  int32_t GetCameraNumber() const override { return -1; }
  void GetAnchorPosition(zylib::Vector4* pOut) const override { *pOut = m_vAnchor; }
  const zylib::CZyLocator* GetLocator() const override { return &m_locator; }
  float GetFieldOfView() const override { return m_fFieldOfView; }
  void GetTargetPosition(zylib::Vector4* pOut) const override { *pOut = m_vTarget; }
  float GetFocalLength() const override;
  const LensBlock* GetLensParameters() const override { return &m_lens; }
  const TimeScaleRequest* GetViewFlags() const override { return &m_flags; }
  int32_t GetActivePassNumber() const override { return -1; }
  int32_t GetPassNumber(int32_t) const override { return -1; }
  float GetPassProgress() const override { return 0.0f; }
  bool Start(const CameraView&, int32_t, bool) override { return false; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float) override { return 2; }
  COrv7CameraIF* Clone() const override { return nullptr; }

  // Pose identity at the origin, anchor (0, 0, 0, 1), 46 degrees, default lens; the target, the
  // time-scale pair and the name are kept.
  virtual void Reset();
  virtual void Release() {}
  virtual bool OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird);
  virtual ORV::COrv7ObjBase* GetFollowedObject() const { return nullptr; }

  zylib::Matrix44 GetViewMatrix() const;

  zylib::CZyLocator m_locator;
  zylib::Vector4 m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  LensBlock m_lens;
  TimeScaleRequest m_flags;
  float m_fFieldOfView = kDefaultCameraFov;
  char m_szName[64];
};

class alignas(16) CameraView {
public:
  CameraView();
  CameraView(const CameraView& o);
  CameraView& operator=(const CameraView& o);
  ~CameraView();

  void CopyFrom(const CameraView& o);
  // A default view filled from the camera's locator, lens, anchor, target and time-scale pair.
  void FromCamera(const COrv7CameraIF& camera);
  // 46 degrees, identity pose at the origin, anchor x, y, z 0, focal length 0; the rest kept.
  void Reset();

  const zylib::Vector4& GetAnchorPosition() const { return m_vAnchor; }
  // Anchor plus pose position, w 1.
  zylib::Vector4 GetWorldPosition() const;
  // The third rotation row, w 0.
  zylib::Vector4 GetForward() const;
  const zylib::Matrix34& GetRotation() const { return m_locator.m_mtxRotation; }
  float GetFieldOfView() const { return m_fFieldOfView; }
  float GetFocalLength() const { return m_fFocalLength; }
  // The pose placed at the world position.
  zylib::Matrix44 GetViewMatrix() const;
  // The pose alone (anchor ignored).
  zylib::Matrix44 GetLocalViewMatrix() const;
  // Right-handed perspective with the render camera set's aspect, near and far.
  zylib::Matrix44 GetProjectionMatrix() const;
  // (pitch, yaw, roll, 0) in radians.
  zylib::Vector4 GetEulerAngles() const;

  zylib::Vector4 m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::CZyLocator m_locator;
  LensBlock m_lens;
  TimeScaleRequest m_flags;
  float m_fFieldOfView = 0.0f;
  float m_fFocalLength = 0.0f;
};

// View matrix of a locator: bad rotation elements give the identity rotation, a bad position the
// origin; rows are normalised one by one and the matrix inverted.
zylib::Matrix44 LocatorToViewMatrix(const zylib::CZyLocator& locator);
// 35-mm focal length of a vertical angle in degrees (0 for 0), and the 0.84375-scaled form.
float FovToFocalLength(float fDegrees);
float FovToFocalLengthScaled(float fDegrees);
// Vertical angle in degrees of a 35-mm focal length (0 for 0).
float FocalLengthToFov(float fMillimetres);
