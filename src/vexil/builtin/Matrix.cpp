/*
 * Multiplies and rotates 2x3 matrices; the two other products go through ComposeMatrix and differ
 * in argument order and in where the result lands.
 */
#include "vexil/builtin/Matrix.h"

#include <cmath>

namespace vexil {

void ComposeMatrix(float* o, const float* l, const float* p) {
  o[0] = l[0] * p[0] + l[1] * p[2];
  o[1] = l[0] * p[1] + l[1] * p[3];
  o[2] = l[2] * p[0] + l[3] * p[2];
  o[3] = l[2] * p[1] + l[3] * p[3];
  // The local offset passes through the parent before the parent's own is added: offset 10 under
  // scale 2 and offset 5 gives 25.
  o[4] = l[4] * p[0] + l[5] * p[2] + p[4];
  o[5] = l[4] * p[1] + l[5] * p[3] + p[5];
}

void MatrixMultiply(const float* a, const float* b, float* o) {
  // The temporary lets o be the same array as a or b.
  float r[6];
  ComposeMatrix(r, b, a);
  for (int i = 0; i < 6; ++i) o[i] = r[i];
}

const float kIdentityMatrix[6] = {1, 0, 0, 1, 0, 0};

void ConcatenateMatrix(float* m, const float* n) {
  float r[6];
  ComposeMatrix(r, m, n);
  for (int i = 0; i < 6; ++i) m[i] = r[i];
}

void MakeRotationMatrix(float* o, float fAngle) {
  const float c = float(std::cos(double(fAngle))), s = float(std::sin(double(fAngle)));
  o[0] = c;
  o[1] = -s;
  o[2] = s;
  o[3] = c;
  o[4] = o[5] = 0.0f;
}

void RotateMatrix(float* m, float fNew, float fOld) {
  const float d = fNew - fOld;
  const float c = std::cos(d), s = std::sin(d);
  const float a = m[0], b = m[1], cc = m[2], dd = m[3];
  // The offsets m[4] and m[5] stay unchanged.
  m[0] = c * a - s * b;
  m[1] = s * a + c * b;
  m[2] = c * cc - s * dd;
  m[3] = s * cc + c * dd;
}

}  // namespace vexil
