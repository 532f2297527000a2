// Track key decoders of motion clips: packed and half-float rotations, Euler angles, and the
// half-float conversions.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV {

enum MotionTrackKind : uint8_t {
  TrackPosition = 5,
  TrackEulerXYZ = 6,
  TrackQuaternion = 7,
  TrackQuatSmallest3Float = 8,
  TrackQuatPacked64 = 9,
  TrackQuatPacked48 = 10,
  TrackQuatPacked32 = 11,
  TrackQuatHalf4 = 12,
};

float HalfToFloat(uint16_t h);
void HalfToFloat4(const uint16_t h[4], float out[4]);
uint16_t FloatToHalf(float f);
void FloatToHalf4(const float f[4], uint16_t h[4]);

// Keys are read byte by byte (no alignment needed).
void DecodeQuatPacked64(const void* pKey, zylib::Vector4* pOut);
void DecodeQuatPacked48(const void* pKey, zylib::Vector4* pOut);
void DecodeQuatPacked32(const void* pKey, zylib::Vector4* pOut);
void DecodeQuatPacked64Pair(const void* pKeyA, zylib::Vector4* pOutA, const void* pKeyB, zylib::Vector4* pOutB);
// Three stored components and the slot (0 to 3) of the reconstructed one.
void DecodeQuatSmallest3(const float c[3], uint32_t uSlot, zylib::Vector4* pOut);
void MotionEulerToQuaternion(const float angles[3], zylib::Vector4* pOut);
zylib::Matrix44 RotationMatrixX(float fAngle);
zylib::Matrix44 RotationMatrixZ(float fAngle);

}  // namespace ORV
