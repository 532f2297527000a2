// Base of the in-flight views: a view owned by a game camera plays up to three camera passes and
// writes its pose, field of view and lens values into its camera once a frame.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/camera/Camera.h"
#include "game/mission/ObjHandle.h"

class COrv7CameraGame;
class CameraPassRecord;
struct CameraPassSample;
struct CameraViewState;

namespace ORV {
class COrv7CameraGameDirector;
}

class COrv7CameraImpl : public COrv7CameraIF {
public:
  static constexpr int32_t kSlotCount = 3;

  COrv7CameraImpl();
  COrv7CameraImpl(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector);
  COrv7CameraImpl(const COrv7CameraImpl& o) = default;
  COrv7CameraImpl& operator=(const COrv7CameraImpl& o) = default;
  ~COrv7CameraImpl() override;

  // Slots 1 to 8 read the owner (neutral values without one).
  int32_t GetCameraNumber() const override;
  void GetAnchorPosition(zylib::Vector4* pOut) const override;
  const zylib::CZyLocator* GetLocator() const override;
  float GetFieldOfView() const override;
  void GetTargetPosition(zylib::Vector4* pOut) const override;
  float GetFocalLength() const override;
  const LensBlock* GetLensParameters() const override;
  const TimeScaleRequest* GetViewFlags() const override;
  // Slot 2's pass number unless -1, else slot 1's, else slot 0's.
  int32_t GetActivePassNumber() const override;
  int32_t GetPassNumber(int32_t nSlot) const override;
  // Pass time over the length of slot 0's pass; 0 without one or for a zero length.
  float GetPassProgress() const override;

  virtual bool OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird);
  virtual bool AdjustPassKind(int32_t* pKind);
  virtual const char* GetName() const { return nullptr; }
  // True when a record was written / applied. A short or unknown record changes nothing.
  virtual bool SaveState(CameraViewState* pState) const = 0;
  virtual bool LoadState(const CameraViewState& state) = 0;
  virtual float GetSpeedScale() const { return 1.0f; }
  // The followed object's frame at the followed position (the fixed heading replacing its
  // rotation when set); nothing without a followed object.
  virtual void AdjustViewMatrix(zylib::Matrix44* pOut) const;

  void SetPass(int32_t nSlot, int32_t nPass, const char* pszLabel);
  void SetPassData(int32_t nSlot, const CameraPassRecord* pRecord, const char* pszLabel);
  const CameraPassRecord* GetPassData(int32_t nSlot) const;
  // Pass label n names pass n + 281 (0 names 17); assigned to slot 2.
  void SetPassByLabelNumber(int32_t nLabel);

  void SetFollowedObject(ORV::COrv7ObjBase* pObj);
  // Null when none or when the object has left the object manager.
  ORV::COrv7ObjBase* GetFollowedObject() const;
  void GetFollowedPosition(zylib::Vector4* pOut) const;
  // The first attach point with the key on the object's model; nothing written when none.
  static bool GetAttachPointMatrix(const ORV::COrv7ObjBase* pObj, int32_t nKey, zylib::Matrix44* pOut);
  // Rotation about the vertical axis by the heading of the object's flight pose.
  static void GetHeadingFrame(const ORV::COrv7ObjBase* pObj, zylib::Matrix34* pOut);
  static ORV::COrv7ObjBase* GetPlayerObject();

  // Plays slot 0's pass and commits the pose; true while the pass runs.
  bool PlayPass(float fDelta, int32_t nLookMode, const zylib::Matrix44* pOverride, const zylib::Vector4* pOffset,
                bool bIdentity);
  COrv7CameraGame* CommitView();
  void ApplySampleLens(const CameraPassSample& sample);
  void SetFixedHeading(float fAngle) {
    m_fFixedHeading = fAngle;
    m_bFixedHeading = 1;
  }
  void SetMirror(bool bOn) { m_bMirror = bOn ? 1 : 0; }
  void SetAnchorPosition(const zylib::Vector4& v);
  void SetHoldOrientation(bool bOn) { m_bHoldOrientation = bOn ? 1 : 0; }
  void SetAttachPointKey(int32_t nKey) { m_nAttachPointKey = nKey; }

  void SetOwner(COrv7CameraGame* pOwner) { m_pOwner = pOwner; }
  COrv7CameraGame* GetOwner() const { return m_pOwner; }
  ORV::COrv7CameraGameDirector* GetDirector() const { return m_pDirector; }
  const char* GetPassLabel() const { return m_szPassLabel; }

  COrv7CameraGame* m_pOwner = nullptr;
  const CameraPassRecord* m_apPass[kSlotCount] = {};
  int32_t m_anPassNumber[kSlotCount] = {-1, -1, -1};
  char m_szPassLabel[64];
  float m_fCapturedHeading = 0.0f;
  float m_fCapturedBank = 0.0f;
  zylib::Matrix44 m_mtxPose;
  zylib::Matrix44 m_mtxReference;
  ORV::COrv7CameraGameDirector* m_pDirector = nullptr;
  // A managed object is kept by handle; an object outside the object manager (a stand-in the
  // director or view owns) by pointer.
  ORV::COrv7ObjHandle m_followed;
  ORV::COrv7ObjBase* m_pFollowedUnmanaged = nullptr;
  float m_fFieldOfView = 45.0f;  // degrees
  float m_fPassTime = 0.0f;
  float m_fFixedHeading = 0.0f;
  int32_t m_nAttachPointKey = 0;
  uint8_t m_bHoldOrientation = 0;
  uint8_t m_bOrientationHeld = 0;
  zylib::CZyLocator m_heldOrientation;
  uint8_t m_bMirror = 0;
  uint8_t m_bFixedHeading = 0;

protected:
  void OnPassStart();
  // The target offset of the pass's target mode: 1 the sample's target vector, 2 that vector
  // turned by the partial look, else zero.
  zylib::Vector4 ComputeTargetOffset(const zylib::Vector4& target, const zylib::Matrix44& pose, float fWeight,
                                     const CameraPassSample& sample) const;

private:
  void Init();
};
