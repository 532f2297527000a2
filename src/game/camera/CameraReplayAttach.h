// The data-driven shot cameras: eye and look-at follow cubic paths of four control points in a
// frame attached to the followed aircraft, the focal length a curve of four values. One table of
// fourteen shot paths feeds them.
#pragma once
#include <cstdint>

#include "game/camera/CameraReplay.h"

struct ReplayShotPath {
  zylib::Vector4 avEye[4];
  zylib::Vector4 avLook[4];
  int16_t nEyeMode;  // 1 aircraft, 6 attach point then aircraft, 7 target, 9 heading; else world
  int32_t nEyeId;
  int16_t nLookMode;
  int32_t nLookId;
  float afFocal[4];
  float fDuration;
  WobblePair eyeWobble;
  WobblePair lookWobble;
  int16_t bRollFollow;
};

inline constexpr int32_t kReplayShotPathCount = 14;
// Writes every row from its literal values, then negates x and z of all control points.
void BuildReplayShotPaths();
const ReplayShotPath& GetReplayShotPath(int32_t nRow);

class COrv7CameraAttach : public COrv7CameraReplay {
public:
  explicit COrv7CameraAttach(int32_t nRow = 0) : m_pPath(&GetReplayShotPath(nRow)) {}
  int32_t Update(float fDelta) override;
  // False when the frame is missing (no aircraft).
  bool ApplyAnchor(zylib::Vector4* pPoint, int32_t nMode, int32_t nId) const;
  void RollFollow(zylib::Matrix34* pRotation) const;
  void SelectPath(int32_t nRow) { m_pPath = &GetReplayShotPath(nRow); }

  const ReplayShotPath* m_pPath;
};

// Row 0; no viewer look-around and no end by duration.
class COrv7CameraAreaOut : public COrv7CameraAttach {
public:
  COrv7CameraAreaOut() : COrv7CameraAttach(0) { m_nShotFlags = -13; }
};

class COrv7CameraAccelerate : public COrv7CameraAttach {
public:
  COrv7CameraAccelerate() : COrv7CameraAttach(1) {}
};

class COrv7CameraDecelerate : public COrv7CameraAttach {
public:
  COrv7CameraDecelerate() : COrv7CameraAttach(2) {}
};

// Rows 3 to 6, one drawn at every reset.
class COrv7CameraZoomOut : public COrv7CameraAttach {
public:
  COrv7CameraZoomOut() : COrv7CameraAttach(3) {}
  void Reset() override;
};

template <int32_t N>
class COrv7CameraArmsCloseUp : public COrv7CameraAttach {
public:
  COrv7CameraArmsCloseUp() : COrv7CameraAttach(N + 1) {}
};

class COrv7CameraMissileLCloseUp : public COrv7CameraArmsCloseUp<6> {};
class COrv7CameraMissileRCloseUp : public COrv7CameraArmsCloseUp<7> {};
class COrv7CameraGunLCloseUp : public COrv7CameraArmsCloseUp<8> {};
class COrv7CameraGunRCloseUp : public COrv7CameraArmsCloseUp<9> {};
