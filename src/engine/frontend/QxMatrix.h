// The matrix front end: the calling thread's current matrix and matrix stack, and the view
// state's projection and view matrices. Row vectors, translation in row 3; angles in engine
// units (65536 a turn). Projections are right-handed with depth 0 to 1.
#pragma once
#include <cstdint>

struct D3DXMATRIX;
struct D3DXVECTOR3;
struct D3DXQUATERNION;

void QxMatrixGet(D3DXMATRIX* pDestination);
void QxMatrixSet(const D3DXMATRIX* pSource);
// nDepth matrices of 64 bytes at pStorage become the calling thread's stack, empty.
void QxMatrixInitStack(void* pStorage, uint32_t nDepth);
void QxMatrixInitStackUnbounded(void* pStorage);
void QxMatrixResetStack();
// A push on a full stack and a pop of an empty one do nothing.
void QxMatrixPush();
void QxMatrixPop();
void QxMatrixCopy(const D3DXMATRIX* pSource, D3DXMATRIX* pDestination);

// Each builds the projection and gives it to the view state (perspective flag 1; 0 for ortho).
void QxMatrixSetPerspective(int32_t nFieldOfView, float fAspect, float fNear, float fFar);
void QxMatrixSetPerspectiveHorizontal(int32_t nFieldOfView, float fAspect, float fNear, float fFar);
void QxMatrixSetPerspectiveRad(float fFieldOfView, float fAspect, float fNear, float fFar);
void QxMatrixSetPerspectiveRadHorizontal(float fFieldOfView, float fAspect, float fNear, float fFar);
// Tile (column d, row s) of a grid of c columns and r rows over the whole field of view.
void QxMatrixSetPerspectiveTiled(int32_t nFieldOfView, float fAspect, float c, float d, float r, float s, float fNear,
                                 float fFar);
void QxMatrixSetPerspectiveTiledHorizontal(int32_t nFieldOfView, float fAspect, float c, float d, float r, float s,
                                           float fNear, float fFar);
void QxMatrixSetPerspectiveOffCenter(float fFieldOfView, float fAspect, float c, float d, float r, float s, float fNear,
                                     float fFar);
void QxMatrixSetPerspectiveOffCenterHorizontal(float fFieldOfView, float fAspect, float c, float d, float r, float s,
                                               float fNear, float fFar);
// The off-centre projection multiplied by pTransform (projection x M).
void QxMatrixSetPerspectiveOffCenterTransformed(float fFieldOfView, float fAspect, float c, float d, float r, float s,
                                                float fNear, float fFar, const D3DXMATRIX* pTransform);
void QxMatrixSetPerspectiveBounds(float l, float r, float b, float t, float fNear, float fFar);
void QxMatrixSetOrtho(float l, float r, float b, float t, float fNear, float fFar);
void QxMatrixSetProjection(const D3DXMATRIX* pMatrix);
void QxMatrixGetProjection(D3DXMATRIX* pDestination);

void QxMatrixSetView(const D3DXMATRIX* pMatrix);
void QxMatrixGetView(D3DXMATRIX* pDestination);
void QxMatrixSetViewLookAt(const D3DXVECTOR3* pEye, const D3DXVECTOR3* pTarget, const D3DXVECTOR3* pUp);
void QxMatrixResetView();
void QxMatrixSetViewRotation(const D3DXQUATERNION* pRotation);
// view := R(-angle) x view, and T(-x, -y, -z) x view.
void QxMatrixRotateViewX(int32_t nAngle);
void QxMatrixRotateViewY(int32_t nAngle);
void QxMatrixRotateViewZ(int32_t nAngle);
void QxMatrixTranslateView(float x, float y, float z);

// In place on pMatrix.
void QxMatrixTranslateLocal(D3DXMATRIX* pMatrix, float x, float y, float z);
void QxMatrixTranslateWorld(D3DXMATRIX* pMatrix, float x, float y, float z);
void QxMatrixScaleLocal(D3DXMATRIX* pMatrix, float x, float y, float z);
void QxMatrixRotateLocalX(D3DXMATRIX* pMatrix, int32_t nAngle);
void QxMatrixRotateLocalY(D3DXMATRIX* pMatrix, int32_t nAngle);
void QxMatrixRotateLocalZ(D3DXMATRIX* pMatrix, int32_t nAngle);
// Destination := A x B (the destination may be either input).
void QxMatrixMultiply(D3DXMATRIX* pDestination, const D3DXMATRIX* pA, const D3DXMATRIX* pB);
