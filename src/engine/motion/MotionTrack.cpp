/*
 * Turns stored rotation keys into quaternions and converts between 16-bit and 32-bit floats. The
 * packed decoders load a key into one integer, cut out three fields and a slot number, scale the
 * fields through Component and let Smallest3 rebuild the fourth component. Euler angles go through
 * three axis matrices instead. No result depends on an earlier call.
 */
#include "engine/motion/MotionTrack.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/math/Rotation.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace ORV {

namespace {

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

uint64_t ReadLe(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

float Component(uint64_t uStored, float fOffset, float fScale) {
  return (static_cast<float>(uStored) - fOffset) * fScale;
}

// Rebuilds the component at slot s from the unit length; with s = 1 the stored three become x, z
// and w. The root is never negative, which loses nothing because q and -q are the same rotation. s
// must be 0 to 3, or the loop reads past c, so callers mask it.
void Smallest3(float c1, float c2, float c3, uint32_t s, Vector4* pOut) {
  const float r = std::sqrt(1.0f - c1 * c1 - c2 * c2 - c3 * c3);
  float q[4];
  const float c[3] = {c1, c2, c3};
  for (uint32_t i = 0, j = 0; i < 4; ++i) q[i] = i == s ? r : c[j++];
  *pOut = {q[0], q[1], q[2], q[3]};
}

// Rows of a x b over the 3x3 rotation part (row-vector convention, a applied first).
Matrix34 Mul3(const Matrix34& a, const Matrix34& b) {
  Matrix34 o;
  for (int k = 0; k < 3; ++k) {
    const Vector4& r = a.row[k];
    o.row[k] = {r.x * b.row[0].x + r.y * b.row[1].x + r.z * b.row[2].x,
                r.x * b.row[0].y + r.y * b.row[1].y + r.z * b.row[2].y,
                r.x * b.row[0].z + r.y * b.row[1].z + r.z * b.row[2].z, 0.0f};
  }
  return o;
}

Matrix34 Rows3(const Matrix44& m) {
  Matrix34 r;
  for (int i = 0; i < 3; ++i) r.row[i] = m.row[i];
  return r;
}

}  // namespace

// Exponent 31 is an ordinary exponent here, not infinity or NaN: 0x7C00 gives 65536 and 0x7FFF
// gives 131008. FloatToHalf relies on the same extended range.
float HalfToFloat(uint16_t h) {
  uint32_t sign = uint32_t{h & 0x8000u} << 16;
  uint32_t e = (h >> 10) & 0x1F, m = h & 0x3FF;
  uint32_t bits;
  if (e != 0) {
    bits = sign | ((e + 112) << 23) | (m << 13);
  } else if (m == 0) {
    bits = sign;
  } else {
    // A subnormal is shifted up until its leading bit reaches bit 10, and the exponent drops by
    // one per shift. 0x0001 takes 10 shifts, giving exponent field 103, which is 2^-24.
    uint32_t n = 0;
    while ((m & 0x400) == 0) {
      m <<= 1;
      ++n;
    }
    bits = sign | ((113 - n) << 23) | ((m & 0x3FF) << 13);
  }
  return std::bit_cast<float>(bits);
}

void HalfToFloat4(const uint16_t h[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = HalfToFloat(h[i]);
}

// Rounds to nearest, ties to even. Magnitudes too large for the range, infinities and NaNs all
// become 0x7FFF with the sign kept.
uint16_t FloatToHalf(float f) {
  const uint32_t x = std::bit_cast<uint32_t>(f);
  const uint32_t sign = (x >> 16) & 0x8000u;
  uint32_t a = x & 0x7FFFFFFFu;
  uint32_t mag;
  if (a > 0x47FFEFFFu) {
    mag = 0x7FFF;
  } else {
    if (a > 0x387FFFFFu) {
      // Rebiases the exponent by 112 (127 - 15): 1.0f is 0x3F800000, becomes 0x07800000 and ends
      // as 0x3C00.
      a -= 0x38000000u;
    } else {
      // Below 2^-14 the implicit leading bit is made explicit and shifted into place. Shifts of 32
      // or more are undefined in C++, so such tiny values and zero are set to 0 directly.
      const uint32_t shift = 113 - (a >> 23);
      a = shift >= 32 ? 0 : ((a & 0x7FFFFFu) | 0x800000u) >> shift;
    }
    mag = ((a + 0x0FFFu + ((a >> 13) & 1u)) >> 13) & 0x7FFFu;
  }
  return static_cast<uint16_t>(sign | mag);
}

void FloatToHalf4(const float f[4], uint16_t h[4]) {
  for (int i = 0; i < 4; ++i) h[i] = FloatToHalf(f[i]);
}

void DecodeQuatPacked64(const void* pKey, Vector4* pOut) {
  static const float kOffset = std::bit_cast<float>(0x48FFFFF1u), kScale = std::bit_cast<float>(0x35B504FEu);
  const uint64_t v = ReadLe(Bytes(pKey), 8);
  Smallest3(Component((v >> 42) & 0xFFFFF, kOffset, kScale), Component((v >> 22) & 0xFFFFF, kOffset, kScale),
            Component((v >> 2) & 0xFFFFF, kOffset, kScale), static_cast<uint32_t>(v & 3), pOut);
}

void DecodeQuatPacked48(const void* pKey, Vector4* pOut) {
  static const float kOffset = std::bit_cast<float>(0x467FFE01u), kScale = std::bit_cast<float>(0x3835065Du);
  const uint8_t* p = Bytes(pKey);
  uint64_t v = 0;
  // The first byte is the most significant, unlike the 64-bit and 32-bit keys, so ReadLe cannot be
  // used. The slot sits in the low two bits of the last byte.
  for (int i = 0; i < 6; ++i) v = (v << 8) | p[i];
  Smallest3(Component((v >> 32) & 0x7FFF, kOffset, kScale), Component((v >> 17) & 0x7FFF, kOffset, kScale),
            Component((v >> 2) & 0x7FFF, kOffset, kScale), static_cast<uint32_t>(v & 3), pOut);
}

void DecodeQuatPacked32(const void* pKey, Vector4* pOut) {
  static const float kOffset = std::bit_cast<float>(0x43FFC001u), kScale = std::bit_cast<float>(0x3AB53240u);
  const uint64_t v = ReadLe(Bytes(pKey), 4);
  Smallest3(Component((v >> 22) & 0x3FF, kOffset, kScale), Component((v >> 12) & 0x3FF, kOffset, kScale),
            Component((v >> 2) & 0x3FF, kOffset, kScale), static_cast<uint32_t>(v & 3), pOut);
}

void DecodeQuatPacked64Pair(const void* pKeyA, Vector4* pOutA, const void* pKeyB, Vector4* pOutB) {
  DecodeQuatPacked64(pKeyA, pOutA);
  DecodeQuatPacked64(pKeyB, pOutB);
}

void DecodeQuatSmallest3(const float c[3], uint32_t uSlot, Vector4* pOut) { Smallest3(c[0], c[1], c[2], uSlot & 3, pOut); }

Matrix44 RotationMatrixX(float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  Matrix44 m;
  m.row[0] = {1, 0, 0, 0};
  m.row[1] = {0, c, s, 0};
  m.row[2] = {0, -s, c, 0};
  m.row[3] = {0, 0, 0, 1};
  return m;
}

Matrix44 RotationMatrixZ(float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  Matrix44 m;
  m.row[0] = {c, s, 0, 0};
  m.row[1] = {-s, c, 0, 0};
  m.row[2] = {0, 0, 1, 0};
  m.row[3] = {0, 0, 0, 1};
  return m;
}

void MotionEulerToQuaternion(const float angles[3], Vector4* pOut) {
  const float c = std::cos(angles[1]), s = std::sin(angles[1]);
  Matrix34 ry;
  ry.row[0] = {c, 0, -s, 0};
  ry.row[1] = {0, 1, 0, 0};
  ry.row[2] = {s, 0, c, 0};
  Matrix34 m = Rows3(RotationMatrixZ(angles[2]));
  // Each new matrix goes on the left, so the X rotation is applied first, then Y, then Z. The
  // order matters: with 90 degrees about X and Z, the y axis ends on z, but Z first would send it
  // to -x.
  m = Mul3(ry, m);
  m = Mul3(Rows3(RotationMatrixX(angles[0])), m);
  *pOut = zylib::RotationMatrixToQuaternion(m);
}

}  // namespace ORV
