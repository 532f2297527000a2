// Engine maths: the integer angle unit (65536 units a turn), the sine table, the per-thread
// current matrix with its matrix stack, and the operations on it. Row vectors (v' = v x M),
// translation in row 3.
#pragma once

#include <cstdint>

#include "d3d9/d3dx9math.h"

namespace QX {

using QxMatrix = D3DXMATRIX;
using QxVector4 = D3DXVECTOR4;
using QxVec3 = D3DXVECTOR3;
using QxPlane = D3DXPLANE;
using QxQuaternion = D3DXQUATERNION;

// Radians per angle unit: 6.2831855 * 2^-16.
inline constexpr float kQxUnitToRadian = 6.2831855f / 65536.0f;

// Table reads; only the low 16 bits of the angle matter. The table is filled by a static
// initialiser of this module, so other static initialisers must not read it.
float QxSin(int32_t angle);
float QxCos(int32_t angle);
float QxTan(int32_t angle);
int32_t QxAngleFromAcos(float x);          // 0 to 32768
int32_t QxAngleFromAtan2(float y, float x);  // -32768 to 32768
float QxFabs(float x);
float QxSqrt(float x);
void QxSinTableInit();

// Matrix stack of the calling thread, in caller storage of capacity matrices.
void QxMatrixStackSet(QxMatrix* storage, uint32_t capacity);
// The calling thread's texture id offset (added to thread-relative ids below 0x10000000) and
// default texture group; both 0 until set.
uint32_t QxThreadTextureIdOffset();
void QxThreadSetTextureIdOffset(uint32_t offset);
uint32_t QxThreadTextureGroup();
void QxThreadSetTextureGroup(uint32_t group);
void QxMatrixStackReset();
// Refused (false, nothing written) when the stack is full or was never given storage.
bool QxMatrixStackPush();
// Refused (false, current matrix unchanged) when the stack is empty.
bool QxMatrixStackPop();
uint32_t QxMatrixStackDepth();
uint32_t QxMatrixStackFree();

// The calling thread's current matrix (all zeros at thread start).
QxMatrix* QxMatrixCurrent();
void QxMatrixIdentity();
void QxMatrixAdd(const QxMatrix& a);
void QxMatrixSubtract(const QxMatrix& a);
void QxMatrixMultiply(const QxMatrix& a);      // M := M x A
void QxMatrixMultiplyLeft(const QxMatrix& a);  // M := A x M
void QxMatrixRotateX(int32_t angle);           // M := R(angle) x M
void QxMatrixRotateY(int32_t angle);
void QxMatrixRotateZ(int32_t angle);
void QxMatrixScale(float x, float y, float z);
void QxMatrixTranslate(float x, float y, float z);
void QxMatrixTranspose();
// D := M x D with M taken as affine (column 3 of rows 0 to 2 read as 0); returns d.
QxMatrix* QxMatrixApplyAffine(QxMatrix* d);
// Each column divided by the length of its first three entries; a zero-length column becomes 0.
void QxMatrixNormalizePlaneColumns(QxMatrix* d);
void QxTransformPoint(QxVector4* out, const QxMatrix& m, const QxVec3& point);
void QxTransformPlane(QxPlane* out, const QxMatrix& m, const QxPlane& plane);

void QxMatrixTransposeCurrent();
void QxMatrixInvertCurrent();  // a singular matrix is left as it is
void QxMatrixRotateXd(int32_t angle);
void QxMatrixRotateYd(int32_t angle);
void QxMatrixFromQuaternion(const QxQuaternion& q);
void QxVec4TransformByCurrent(QxVector4* out, const QxVector4& v);
void QxLookAtView(QxMatrix* out, const QxVec3& eye, const QxVec3& target, const QxVec3& up);
void QxIdentityInto(QxMatrix* d);
void QxQuaternionInto(QxMatrix* d, const QxQuaternion& q);
void QxRotateIntoX(QxMatrix* d, int32_t angle);  // D := R(-angle) x D
void QxRotateIntoY(QxMatrix* d, int32_t angle);
void QxRotateIntoZ(QxMatrix* d, int32_t angle);
void QxTranslateInto(QxMatrix* d, float x, float y, float z);  // D := T(-x, -y, -z) x D
float QxVec3Dot(const QxVec3& a, const QxVec3& b);
void QxVec3Cross(QxVec3* out, const QxVec3& a, const QxVec3& b);
void QxVec3Subtract(QxVec3* out, const QxVec3& a, const QxVec3& b);
void QxVec3Normalize(QxVec3* out, const QxVec3& v);
void QxPlaneNormalize(QxPlane* out, const QxPlane& p);

void QxMatrixCopyCurrentOut(QxMatrix* out);
void QxMatrixCopyCurrentIn(const QxMatrix& in);

struct QxMatrixRecord {
  uint32_t uWord;
  QxMatrix mtx;
};
void QxMatrixRecordSetWord(QxMatrixRecord* r, uint32_t word);
void QxMatrixRecordSet(QxMatrixRecord* r, const QxMatrix& m);
void QxMatrixRecordSetFromCurrent(QxMatrixRecord* r);
void QxMatrixRecordCopyOut(const QxMatrixRecord& r, QxMatrix* out);
void QxMatrixRecordMakeCurrent(const QxMatrixRecord& r);
void QxMatrixRecordMultiplyCurrent(const QxMatrixRecord& r);  // M := M x record

// Bytes of one queued draw-callback request.
uint32_t QxDrawCallbackRequestSize();

}  // namespace QX
