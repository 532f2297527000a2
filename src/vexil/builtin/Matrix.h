// 2x3 matrices of the display tree: six floats a, b, c, d, tx, ty; a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty).
#pragma once

namespace vexil {

// out = local followed by the parent's world matrix. out may alias neither input.
void ComposeMatrix(float* pOut, const float* pLocal, const float* pParentWorld);
// The product that applies B first and then A.
void MatrixMultiply(const float* pA, const float* pB, float* pOut);
// Turns both axes from the old angle to the new one (radians), keeping each axis's length.
void RotateMatrix(float* pMatrix, float fNewAngle, float fOldAngle);
// The identity (1, 0, 0, 1, 0, 0).
extern const float kIdentityMatrix[6];
// M becomes M followed by N (N may be M).
void ConcatenateMatrix(float* pM, const float* pN);
// The rotation (cos, -sin, sin, cos, 0, 0) of an angle in radians.
void MakeRotationMatrix(float* pOut, float fAngle);
// The larger of two floats; the second unless the first is greater (so also for NaN).
inline const float& FloatMax(const float& a, const float& b) { return a > b ? a : b; }
// The smaller; the first unless it is greater than the second.
inline const float& FloatMin(const float& a, const float& b) { return a > b ? b : a; }
// Maps one point.
inline void TransformPoint(const float* m, float x, float y, float* pX, float* pY) {
  *pX = m[0] * x + m[2] * y + m[4];
  *pY = m[1] * x + m[3] * y + m[5];
}

}  // namespace vexil
