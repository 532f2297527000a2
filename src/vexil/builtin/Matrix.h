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
// Maps one point.
inline void TransformPoint(const float* m, float x, float y, float* pX, float* pY) {
  *pX = m[0] * x + m[2] * y + m[4];
  *pY = m[1] * x + m[3] * y + m[5];
}

}  // namespace vexil
