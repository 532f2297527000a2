// Keeps an aircraft inside a tube around a prepared flight path during an air-strike run: finds
// where the aircraft stands along the path, measures its side and vertical offsets in the path's
// frame and, near a wall, the floor or the ceiling, turns it back towards the path's direction.
// Leaving the tube or turning too far away fails the run; passing the last key ends it.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7AsmPath;

namespace ORV {

class COrv7ObjBase;
class COrv7FlightPathGroup;

// What a guide tube points at: the path is its first member.
struct COrv7AsmPathHolder {
  const ::COrv7AsmPath* m_pPath = nullptr;
};

class COrv7Obj_FlightPathTube {
public:
  enum : int32_t { kRunning = 0, kEndReached = 1, kFailed = 2 };
  enum : uint32_t { kLevel = 0x1, kSizeOverride = 0x2 };
  enum : uint32_t { kNearSide = 0x1, kNearVertical = 0x2, kNearGround = 0x4 };
  struct SCorrection {
    uint32_t uFlags = 0;
    float fStrength = 0.0f;
    float fGroundHeight = 0.0f;
    float fSpeedFactor = 1.0f;
    float fHeadingFactor = 1.0f;
  };

  COrv7Obj_FlightPathTube();
  virtual ~COrv7Obj_FlightPathTube() = default;
  COrv7Obj_FlightPathTube(const COrv7Obj_FlightPathTube&) = default;
  COrv7Obj_FlightPathTube& operator=(const COrv7Obj_FlightPathTube&) = default;

  void SetAircraft(COrv7ObjBase* pAircraft) { m_pAircraft = pAircraft; }
  void Reset();
  void Begin(const COrv7FlightPathGroup* pPath, bool bFromFirstKey, bool bCopyKeyPose);
  void Finish(int32_t nCode);
  // Refused (false, nothing changed) unless both are finite and above 0.
  bool SetSize(float fWidth, float fMargin);
  void Update(float dt);
  const ::COrv7AsmPath* GetPathData() const;
  // The path the HUD's guide tube draws: the holder's, else the group's.
  const ::COrv7AsmPath* GetPath() const { return m_pPathHolder ? m_pPathHolder->m_pPath : GetPathData(); }
  float GetWidth() const;
  float GetMargin() const;

  // 0 on success with the projection point, the path rotation and direction; else 1 or 2.
  int32_t Advance(zylib::Vector4* pPoint, zylib::Vector4* pRotation, zylib::Vector4* pDirection);
  int32_t Evaluate(float dt, const zylib::Vector4& P, const zylib::Vector4& R, SCorrection* pOut);
  static float SpeedFactor(float fInput);

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vVelocity = {0.0f, 0.0f, 166.66667f, 0.0f};
  float m_fLastSide = 0.0f;
  float m_fLastVertical = 0.0f;
  float m_afSpare[2] = {0.0f, 0.0f};
  uint32_t m_uFlags = 0;
  float m_fSpeed = 166.66667f;
  COrv7ObjBase* m_pAircraft = nullptr;
  const COrv7FlightPathGroup* m_pPath = nullptr;
  float m_fParam = 0.0f;
  int32_t m_nSegment = 0;
  float m_fHeading = 0.0f;
  float m_fHold = 0.0f;
  int32_t m_nLastEventKey = -1;
  int32_t m_nResult = 0;
  int32_t m_nPathProperty = 0;
  float m_fWidthOverride = 100.0f;
  float m_fMarginOverride = 0.0f;

  // The last correction and blend (read by the HUD and tests).
  SCorrection m_last;
  float m_fBlend = 0.0f;
  // What the HUD's guide tube reads: offsets from the centre line, the path holder (not owned)
  // and the heading off the path in degrees.
  float m_fLateral = 0.0f;
  float m_fVertical = 0.0f;
  const COrv7AsmPathHolder* m_pPathHolder = nullptr;
  float m_fHeadingDeviation = 0.0f;

private:
  void ResetKeepingProperty();
  void CheckKeyEvent(int32_t nSegment);
};

}  // namespace ORV
