/*
 * Lets the child write its pose, then re-solves the shoulder, elbow and hand rotations of two arms
 * against the matrices given to SetTarget. Evaluate gathers both arms' world matrices and local
 * transforms from the actor's skeleton into m_aArms, runs Solve on each arm and copies the
 * resulting locals into the caller's buffer. A target stays in force until it is replaced. Root
 * movement, time and progress come straight from the child.
 */
#include "engine/motion/tree/MotionNode_ArmIK.h"

#include <cmath>
#include <cstring>

#include "core/math/Rotation.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "engine/motion/tree/QuatMath.h"

namespace ORV {

using namespace motion;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPi = 3.1415927f;

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vector4& a) { return std::sqrt(Dot(a, a)); }
Vector4 Cross(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
Vector4 Normalised(const Vector4& a) {
  const float l = Length(a);
  return l > 0.0f ? Vector4{a.x / l, a.y / l, a.z / l, 0.0f} : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}
bool AnyAtLeastEpsilon(const Vector4& v) {
  return std::fabs(v.x) >= kEpsilon || std::fabs(v.y) >= kEpsilon || std::fabs(v.z) >= kEpsilon;
}
// Rounding can push the cosine of two unit vectors just past 1, where acos would return NaN.
float SafeAcos(float c) { return std::acos(c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c)); }

// a x b, row-vector convention (a applied first).
Matrix44 Mul(const Matrix44& a, const Matrix44& b) {
  Matrix44 out;
  for (int k = 0; k < 4; ++k) {
    const Vector4& r = a.row[k];
    out.row[k] = {r.x * b.row[0].x + r.y * b.row[1].x + r.z * b.row[2].x + r.w * b.row[3].x,
                  r.x * b.row[0].y + r.y * b.row[1].y + r.z * b.row[2].y + r.w * b.row[3].y,
                  r.x * b.row[0].z + r.y * b.row[1].z + r.z * b.row[2].z + r.w * b.row[3].z,
                  r.x * b.row[0].w + r.y * b.row[1].w + r.z * b.row[2].w + r.w * b.row[3].w};
  }
  return out;
}

Matrix44 FromLocal(const Vector4& q, const Vector4& t) {
  zylib::Matrix34 r;
  zylib::QuaternionToMatrix34(&r, q);
  Matrix44 m;
  for (int i = 0; i < 3; ++i) {
    m.row[i] = r.row[i];
    m.row[i].w = 0.0f;
  }
  m.row[3] = {t.x, t.y, t.z, 1.0f};
  return m;
}

// The rows are brought to unit length first so that scale in the matrix does not reach the
// quaternion. Translation is ignored.
Vector4 RotationOf(const Matrix44& m) {
  zylib::Matrix34 r;
  for (int i = 0; i < 3; ++i) r.row[i] = {m.row[i].x, m.row[i].y, m.row[i].z, 0.0f};
  zylib::NormalizeRows3x3(&r);
  return zylib::RotationMatrixToQuaternion(r);
}

Matrix44 Inverse(const Matrix44& m) {
  Matrix44 out;
  zylib::InvertOrthogonalToMatrix44(&out, m);
  return out;
}

Vector4 Position(const Matrix44& m) { return {m.row[3].x, m.row[3].y, m.row[3].z, 1.0f}; }

}  // namespace

constexpr uint16_t COrv7MotionNode_ArmIK::kKeys[2][3];

// Takes ownership of pChild, which the destructor deletes; the player is only referenced.
COrv7MotionNode_ArmIK::COrv7MotionNode_ArmIK(COrv7MotionPlayer* pPlayer, COrv7MotionNode* pChild)
    : m_pPlayer(pPlayer), m_pChild(pChild) {
  std::memset(static_cast<void*>(m_aArms), 0, sizeof(m_aArms));
}

COrv7MotionNode_ArmIK::~COrv7MotionNode_ArmIK() { delete m_pChild; }

// Other arm numbers are ignored. The matrix must be in the same space as the gathered ones, since
// Solve subtracts their positions directly.
void COrv7MotionNode_ArmIK::SetTarget(int32_t nArm, const Matrix44& m) {
  if (nArm >= 0 && nArm < 2) m_aArms[nArm].target = m;
}

// Works in a fixed order: the elbow bend sets the distance from shoulder to hand, the shoulder
// swing then aims the hand at the target, and the hand rotation comes last because it depends on
// both. Only rotations change, so a target out of reach is pointed at, not met.
void COrv7MotionNode_ArmIK::Solve(Arm& arm) {
  const Vector4 S = Position(arm.shoulder), E = Position(arm.elbow), H = Position(arm.hand), T = Position(arm.target);
  const float upper = Length(Sub(E, S)), fore = Length(Sub(H, E)), reach = Length(Sub(T, S));
  const Vector4 n = Cross(Sub(E, S), Sub(H, E));
  // The cross product of upper arm and forearm is the hinge axis. A straight arm has none, so its
  // elbow keeps the child's rotation.
  if (AnyAtLeastEpsilon(n)) {
    const Vector4 w = Normalised(n);
    // Into the elbow's frame: the transpose of its world rotation.
    const Matrix44& r = arm.elbow;
    const Vector4 l = Normalised({Dot(w, {r.row[0].x, r.row[0].y, r.row[0].z, 0.0f}),
                                  Dot(w, {r.row[1].x, r.row[1].y, r.row[1].z, 0.0f}),
                                  Dot(w, {r.row[2].x, r.row[2].y, r.row[2].z, 0.0f}), 0.0f});
    float fAngle = 0.0f;
    // Law of cosines, with the angle measured from a straight arm. Bones of length 1 and a reach
    // of 1.414 give cosine 0 and a bend of 90 degrees. Beyond full reach the angle stays 0; a
    // target too close gives a cosine above 1, which is clamped and folds the arm fully.
    if (reach <= fore + upper) fAngle = kPi - SafeAcos((fore * fore + upper * upper - reach * reach) / (2.0f * upper * fore));
    arm.elbowLocal.qRotation = QAxisAngle(l.x, l.y, l.z, fAngle);
  }
  // Uses the shoulder as gathered, not yet swung, so H2 is where the bent arm would put the hand
  // before aiming.
  const Matrix44 elbowWorld = Mul(FromLocal(arm.elbowLocal.qRotation, arm.elbowLocal.vTranslation), arm.shoulder);
  // (fore, 0, 0, 1) x the new elbow world: the forearm runs along the elbow's x axis.
  const Vector4 H2 = {fore * elbowWorld.row[0].x + elbowWorld.row[3].x, fore * elbowWorld.row[0].y + elbowWorld.row[3].y,
                      fore * elbowWorld.row[0].z + elbowWorld.row[3].z, 1.0f};
  const Vector4 dh = Sub(H2, S);
  if (AnyAtLeastEpsilon(dh)) {
    const Vector4 d = Normalised(dh), e = Normalised(Sub(T, S));
    const Vector4 axis = Cross(d, e);
    const Vector4 q = QAxisAngle(axis.x, axis.y, axis.z, SafeAcos(Dot(e, d)));
    Matrix44 R = FromLocal(q, {0.0f, 0.0f, 0.0f, 1.0f});
    Matrix44 swung = Mul(arm.shoulder, R);
    // R turns about the origin and so moves the shoulder's position as well; 90 degrees about z
    // would carry (0, 10, 0) onto the x axis. Restoring the row makes the shoulder itself the
    // pivot.
    swung.row[3] = arm.shoulder.row[3];
    arm.shoulder = swung;
    // World is local x parent, so the local rotation is world x inverse parent.
    arm.shoulderLocal.qRotation = RotationOf(Mul(swung, Inverse(arm.shoulderParent)));
  }
  const Matrix44 sm = FromLocal(arm.shoulderLocal.qRotation, arm.shoulderLocal.vTranslation);
  const Matrix44 em = FromLocal(arm.elbowLocal.qRotation, arm.elbowLocal.vTranslation);
  // Rebuilt from the new locals, because arm.elbow still holds the matrix from before the solve.
  const Matrix44 ew = Mul(Mul(em, sm), arm.shoulderParent);
  arm.handLocal.qRotation = RotationOf(Mul(arm.target, Inverse(ew)));
}

void COrv7MotionNode_ArmIK::Evaluate(COrv7PoseBuffer& pose) {
  if (!m_pChild) return;
  m_pChild->Evaluate(pose);
  COrv7Actor* pActor = m_pPlayer ? m_pPlayer->m_pActor : nullptr;
  COrv7ActorSkeleton* k = PoseSkeleton(pActor);
  if (!pActor || !k) return;
  LocalTransform* pLive = k->GetLocalTransform(0);
  // The locals below are read from the skeleton's own array, so when the caller's buffer is a
  // different one the child is evaluated a second time into the skeleton.
  if (pose.m_pTransforms != pLive) {
    COrv7PoseBuffer live;
    live.View(pLive, k->GetNodeCount());
    m_pChild->Evaluate(live);
  }
  // Has to come after the child's pose is in the skeleton and before the matrices are read.
  pActor->UpdateRenderMatrices(-1, 15);
  const int32_t nSlot = pActor->FirstExistingSlot();
  int32_t anIndex[2][3];
  for (int a = 1; a >= 0; --a) {
    Arm& arm = m_aArms[a];
    Matrix44* apWorld[3] = {&arm.hand, &arm.elbow, &arm.shoulder};
    LocalTransform* apLocal[3] = {&arm.handLocal, &arm.elbowLocal, &arm.shoulderLocal};
    for (int j = 0; j < 3; ++j) {
      Matrix44* pWorld = nullptr;
      // A failed lookup leaves the matrix of the previous call, or the constructor's zeros, in
      // place.
      if (pActor->GetAttachPointRenderMatrix(nSlot, &pWorld, kKeys[a][j], -1, 0) && pWorld) *apWorld[j] = *pWorld;
      anIndex[a][j] = k->FindAttachPoint(kKeys[a][j], 0);
      if (anIndex[a][j] >= 0) *apLocal[j] = pLive[anIndex[a][j]];
    }
    // The shoulder's parent by its node entry; the actor's root matrix when that names no node.
    arm.shoulderParent = pActor->m_mtxWorld;
    if (anIndex[a][2] >= 0) {
      const uint8_t* e = k->GetAttachPoint(anIndex[a][2])->m_abBytes;
      // Two unsigned bytes, low one first: 5 and 1 give 261. 0xFF 0xFF gives 65535 and not -1, so
      // the upper bound is the only check needed.
      const int32_t nParent = e[6] | (e[7] << 8);
      if (nParent < k->GetNodeCount()) arm.shoulderParent = *k->GetNodeWorldMatrix(nParent);
    }
  }
  Solve(m_aArms[1]);
  Solve(m_aArms[0]);
  for (int a = 1; a >= 0; --a) {
    const LocalTransform* apLocal[3] = {&m_aArms[a].handLocal, &m_aArms[a].elbowLocal, &m_aArms[a].shoulderLocal};
    // Joints the skeleton lacks, or that lie past the end of a shorter buffer, are skipped.
    for (int j = 0; j < 3; ++j)
      if (anIndex[a][j] >= 0 && anIndex[a][j] < pose.m_nCount) pose.m_pTransforms[anIndex[a][j]] = *apLocal[j];
  }
}

// Without a child pOut is left untouched, so the caller should fill it beforehand.
void COrv7MotionNode_ArmIK::GetRootTransform(LocalTransform* pOut) {
  if (m_pChild) m_pChild->GetRootTransform(pOut);
}
void COrv7MotionNode_ArmIK::GetRootMotion(LocalTransform* pOut) {
  if (m_pChild) m_pChild->GetRootMotion(pOut);
}
void COrv7MotionNode_ArmIK::Advance(float fSeconds) {
  if (m_pChild) m_pChild->Advance(fSeconds);
}
// Without a child progress is 0, no fraction counts as reached and evaluation is never skipped.
float COrv7MotionNode_ArmIK::GetProgress() { return m_pChild ? m_pChild->GetProgress() : 0.0f; }
bool COrv7MotionNode_ArmIK::HasReached(float fFraction) { return m_pChild && m_pChild->HasReached(fFraction); }
bool COrv7MotionNode_ArmIK::CanSkipEvaluate() { return m_pChild && m_pChild->CanSkipEvaluate(); }

}  // namespace ORV
