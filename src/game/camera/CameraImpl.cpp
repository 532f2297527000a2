/*
 * Turns camera-pass samples into a pose and writes it into the owning game camera. SetPass or
 * SetPassData puts a record into a slot and SetFollowedObject picks the subject; filling slot 0 or
 * changing the subject also captures the reference frame or angles that some pass kinds hold on
 * to. PlayPass then advances the pass time, samples slot 0, places the sample in a frame chosen by
 * the pass kind and ends in CommitView. Slots 1 and 2 are not played here; they only affect the
 * reported pass numbers and records.
 */
#include "game/camera/CameraImpl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/math/Rotation.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraTargetBearing.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

bool BothTiny(float a, float b) { return std::fabs(a) < zylib::kTinyThreshold && std::fabs(b) < zylib::kTinyThreshold; }

// Angle of the forward row on the ground plane: forward (1, 0, 0) gives a quarter turn, (0, 0, 1)
// gives 0. A forward row pointing almost straight up or down has no usable heading, so it also
// gives 0.
float HeadingOf(const Matrix34& m) {
  const Vector4& f = m.row[2];
  return BothTiny(f.x, f.z) ? 0.0f : std::atan2(f.x, f.z);
}

// Takes the height components of the side and up rows. Both vanish when the object points straight
// up or down, and the result is then 0 instead of an angle made of rounding noise.
float BankOf(const Matrix34& m) {
  const float r = m.row[0].y, u = m.row[1].y;
  return BothTiny(r, u) ? 0.0f : std::atan2(r, u);
}

Matrix34 RotationOf(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return r;
}

Matrix44 At(const Matrix34& r, const Vector4& p) {
  Matrix44 m;
  m.SetRotationTranslation(r, p.x, p.y, p.z);
  return m;
}

// a x b in the row-vector convention (a first).
Matrix44 Then(const Matrix44& a, const Matrix44& b) {
  // Multiply takes its operands the other way round, so b is passed first. Swapping them would
  // apply the frame before the sample and move the camera off its place.
  Matrix44 m;
  m.Multiply(b, a);
  return m;
}

Matrix34 Then34(const Matrix34& a, const Matrix34& b) {
  Matrix34 m;
  m.Multiply(b, a);
  return m;
}

Matrix34 Identity34() {
  Matrix34 m;
  m.SetIdentity();
  return m;
}

// Elements with exactly one index 0 change sign: left and right swap.
void Mirror(Matrix44* m) {
  // Element (0, 0) and those with no index 0 stay as they are. A sample 3 units to one side, held
  // in (3, 0), lands 3 units to the other, and the matrix stays a proper rotation because a row
  // and a column both flip.
  for (int i = 1; i < 4; ++i) {
    m->At(0, i) = -m->At(0, i);
    m->At(i, 0) = -m->At(i, 0);
  }
}

// The flight pose of a player object, else the object's locator.
const zylib::CZyLocator& FlightPose(const ORV::COrv7ObjBase* pObj) {
  // A null result, as from an object without a flight pose, falls back to the object's own
  // locator, so callers need no test of their own. The object itself must not be null.
  const zylib::CZyLocator* pPose =
      ORV::CameraPlayerReadings().GetEngineLocator(const_cast<ORV::COrv7ObjBase*>(pObj), false);
  return pPose ? *pPose : pObj->m_current;
}

// The aim point of a game object, else its position.
Vector4 LookTargetPosition(const ORV::COrv7ObjBase* pObj) {
  if (ORV::IsGameObjKind(pObj)) {
    const Vector4* p = const_cast<ORV::COrv7ObjBase*>(pObj)->GetAimPosition();
    if (p) return *p;
  }
  return pObj->m_current.m_vPosition;
}

// At most 63 characters, the rest of the buffer zero.
void CopyLabel(char (&dst)[64], const char* pszLabel) {
  // The parameter is a reference to the array, so sizeof is 64 and not the size of a pointer.
  // Clearing first guarantees the terminator: a label of 70 characters keeps 63, and a null label
  // leaves an empty string.
  std::memset(dst, 0, sizeof(dst));
  if (pszLabel) std::memcpy(dst, pszLabel, strnlen(pszLabel, sizeof(dst) - 1));
}

const zylib::CZyLocator& NeutralLocator() {
  static const zylib::CZyLocator s_locator;
  return s_locator;
}

}  // namespace

COrv7CameraImpl::COrv7CameraImpl() { Init(); }

COrv7CameraImpl::COrv7CameraImpl(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector)
    : m_pOwner(pOwner), m_pDirector(pDirector) {
  Init();
}

COrv7CameraImpl::~COrv7CameraImpl() = default;

void COrv7CameraImpl::Init() {
  std::memset(m_szPassLabel, 0, sizeof(m_szPassLabel));
  std::strncpy(m_szPassLabel, "none", sizeof(m_szPassLabel) - 1);
  m_mtxPose.SetIdentity();
  m_mtxReference.SetZero();
  m_heldOrientation.m_mtxRotation.SetIdentity();
  m_heldOrientation.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

int32_t COrv7CameraImpl::GetCameraNumber() const { return m_pOwner ? m_pOwner->GetCameraNumber() : -1; }

// The qualified call skips virtual dispatch, here and in the getters below, so it reads the base
// camera's value even if the owner's class overrides the method. Without an owner the output is
// left untouched.
void COrv7CameraImpl::GetAnchorPosition(Vector4* pOut) const {
  if (m_pOwner) m_pOwner->COrv7Camera::GetAnchorPosition(pOut);
}

const zylib::CZyLocator* COrv7CameraImpl::GetLocator() const {
  return m_pOwner ? m_pOwner->COrv7Camera::GetLocator() : &NeutralLocator();
}

float COrv7CameraImpl::GetFieldOfView() const { return m_pOwner ? m_pOwner->COrv7Camera::GetFieldOfView() : 0.0f; }

void COrv7CameraImpl::GetTargetPosition(Vector4* pOut) const {
  if (m_pOwner) m_pOwner->COrv7Camera::GetTargetPosition(pOut);
}

// The owner's angle is in radians, while the conversion is fed degrees.
float COrv7CameraImpl::GetFocalLength() const { return FovToFocalLength(GetFieldOfView() * kRadToDeg); }

const LensBlock* COrv7CameraImpl::GetLensParameters() const {
  static const LensBlock s_lens;
  return m_pOwner ? m_pOwner->COrv7Camera::GetLensParameters() : &s_lens;
}

const TimeScaleRequest* COrv7CameraImpl::GetViewFlags() const {
  static const TimeScaleRequest s_flags;
  return m_pOwner ? m_pOwner->COrv7Camera::GetViewFlags() : &s_flags;
}

// Later slots win. With pass numbers 12, -1 and 286 in slots 0 to 2 the answer is 286; a record
// set through SetPassData has number -1 and is passed over.
int32_t COrv7CameraImpl::GetActivePassNumber() const {
  if (m_anPassNumber[2] != -1) return m_anPassNumber[2];
  if (m_anPassNumber[1] != -1) return m_anPassNumber[1];
  return m_anPassNumber[0];
}

int32_t COrv7CameraImpl::GetPassNumber(int32_t nSlot) const {
  return nSlot >= 0 && nSlot < kSlotCount ? m_anPassNumber[nSlot] : -1;
}

float COrv7CameraImpl::GetPassProgress() const {
  const CameraPassRecord* p = m_apPass[0];
  if (!p || !p->IsValid()) return 0.0f;
  const float fLength = static_cast<float>(p->GetKeyCount()) * p->GetKeyInterval();
  // Rejects zero and NaN lengths before dividing. For example, 60 keys at an interval of 0.5 make
  // 30, so a pass time of 6 gives 0.2. The result is not clamped to 1.
  if (!(fLength != 0.0f) || fLength != fLength) return 0.0f;
  return m_fPassTime / fLength;
}

bool COrv7CameraImpl::OverridePassKinds(int32_t*, int32_t*, int32_t*) { return false; }
bool COrv7CameraImpl::AdjustPassKind(int32_t*) { return false; }

void COrv7CameraImpl::AdjustViewMatrix(Matrix44* pOut) const {
  const ORV::COrv7ObjBase* pObj = GetFollowedObject();
  if (!pObj || !pOut) return;
  // Preset because GetFollowedPosition can return without writing, when an attach point key is set
  // on an object that is not a game object.
  Vector4 position = pObj->m_current.m_vPosition;
  GetFollowedPosition(&position);
  Matrix34 rotation = pObj->m_current.m_mtxRotation;
  // Only the rotation is replaced, so the frame still moves with the object but no longer turns,
  // pitches or banks with it.
  if (m_bFixedHeading) rotation.SetRotationY(m_fFixedHeading);
  *pOut = At(rotation, position);
}

void COrv7CameraImpl::SetPass(int32_t nSlot, int32_t nPass, const char* pszLabel) {
  const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
  const CameraPassRecord* pRecord = pBase ? pBase->GetPass(nPass) : nullptr;
  if (nSlot < 0 || nSlot >= kSlotCount) return;
  m_apPass[nSlot] = pRecord;
  // The number is stored even when no record was found, so GetActivePassNumber can name a pass
  // that has no data; PlayPass tests the record instead.
  m_anPassNumber[nSlot] = nPass;
  CopyLabel(m_szPassLabel, pszLabel);
  // Only slot 0 is played, so only its change calls for a new reference. The record must already
  // be stored, since OnPassStart reads its kind from the slot.
  if (nSlot == 0) OnPassStart();
}

void COrv7CameraImpl::SetPassData(int32_t nSlot, const CameraPassRecord* pRecord, const char* pszLabel) {
  if (nSlot < 0 || nSlot >= kSlotCount) return;
  m_apPass[nSlot] = pRecord;
  m_anPassNumber[nSlot] = -1;
  CopyLabel(m_szPassLabel, pszLabel);
  if (nSlot == 0) OnPassStart();
}

const CameraPassRecord* COrv7CameraImpl::GetPassData(int32_t nSlot) const {
  return nSlot >= 0 && nSlot < kSlotCount ? m_apPass[nSlot] : nullptr;
}

void COrv7CameraImpl::SetPassByLabelNumber(int32_t nLabel) {
  const int32_t nPass = PassLabelToPassNumber(nLabel);
  char szLabel[64];
  std::snprintf(szLabel, sizeof(szLabel), "PassLabelNo. %d", nPass);
  // Goes to slot 2, so it takes precedence in GetActivePassNumber without disturbing the pass
  // being played. The label text carries the converted pass number, not the argument: label 5
  // reads 286.
  SetPass(2, nPass, szLabel);
}

void COrv7CameraImpl::SetFollowedObject(ORV::COrv7ObjBase* pObj) {
  // A non-negative id marks an object known to the manager. Exactly one of the two members is set
  // for a non-null object and both are cleared for null, so an old subject cannot linger in the
  // other one.
  const bool bManaged = pObj && pObj->m_nObjId >= 0;
  m_followed.Set(bManaged ? pObj : nullptr);
  m_pFollowedUnmanaged = pObj && !bManaged ? pObj : nullptr;
  // The reference frame and captured angles belong to the previous subject, so they are taken
  // again for the new one.
  OnPassStart();
}

ORV::COrv7ObjBase* COrv7CameraImpl::GetFollowedObject() const {
  return m_pFollowedUnmanaged ? m_pFollowedUnmanaged : m_followed.Get();
}

// With key 0 this is the aim point or position. With another key it is the attach point, or the
// origin if the model lacks it; an object of another kind then leaves the output unwritten.
// Callers that need a value in that case must preset it.
void COrv7CameraImpl::GetFollowedPosition(Vector4* pOut) const {
  const ORV::COrv7ObjBase* pObj = GetFollowedObject();
  if (!pObj || !pOut) return;
  if (m_nAttachPointKey == 0) {
    *pOut = LookTargetPosition(pObj);
    return;
  }
  if (!ORV::IsGameObjKind(pObj)) return;
  Matrix44 m;
  if (GetAttachPointMatrix(pObj, m_nAttachPointKey, &m)) {
    pOut->x = m.row[3].x;
    pOut->y = m.row[3].y;
    pOut->z = m.row[3].z;
  } else {
    pOut->x = pOut->y = pOut->z = 0.0f;
  }
}

bool COrv7CameraImpl::GetAttachPointMatrix(const ORV::COrv7ObjBase* pObj, int32_t nKey, Matrix44* pOut) {
  const ORV::COrv7Actor* pActor = pObj ? pObj->GetActor() : nullptr;
  if (!pActor || !pOut) return false;
  // The actor finds the entry in its active model's skeleton and hands out its matrix only when
  // the index lies inside the model's matrix table.
  Matrix44* pMatrix = nullptr;
  // Only the low 16 bits of the key are looked up, so 0x100DC finds the same entry as 220. Both
  // the count and the pointer are tested before the matrix is copied.
  const int32_t nFound = pActor->GetAttachPointMatrix(0, &pMatrix, nKey & 0xFFFF, 0, 0);
  if (nFound <= 0 || !pMatrix) return false;
  *pOut = *pMatrix;
  return true;
}

void COrv7CameraImpl::GetHeadingFrame(const ORV::COrv7ObjBase* pObj, Matrix34* pOut) {
  if (!pOut) return;
  pOut->SetRotationY(pObj ? HeadingOf(FlightPose(pObj).m_mtxRotation) : 0.0f);
}

ORV::COrv7ObjBase* COrv7CameraImpl::GetPlayerObject() {
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

// Freezes what the kind in slot 0 must remember from its start: a whole frame for 6, 7 and 8,
// angles for 15 and 19, and the identity for 23 and 26. The other kinds derive their frame anew in
// PlayPass. Without a subject the earlier capture stays.
void COrv7CameraImpl::OnPassStart() {
  const CameraPassRecord* p = m_apPass[0];
  if (!p || !p->HasHeader()) return;
  const ORV::COrv7ObjBase* pObj = GetFollowedObject();
  switch (p->GetKind()) {
    case 6:
    case 7:
      // Goes through the virtual method, so a derived view can supply its own frame.
      if (pObj) AdjustViewMatrix(&m_mtxReference);
      break;
    case 8:
      if (const ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
        m_mtxReference = At(pPlayer->m_current.m_mtxRotation, LookTargetPosition(pPlayer));
      }
      break;
    case 15:
      if (pObj) m_fCapturedHeading = HeadingOf(pObj->m_current.m_mtxRotation);
      break;
    case 19:
      if (pObj) {
        m_fCapturedHeading = HeadingOf(pObj->m_current.m_mtxRotation);
        m_fCapturedBank = BankOf(pObj->m_current.m_mtxRotation);
      }
      break;
    case 23:
    case 26:
      m_mtxReference.SetIdentity();
      break;
    default:
      break;
  }
}

Vector4 COrv7CameraImpl::ComputeTargetOffset(const Vector4& target, const Matrix44& pose, float fWeight,
                                             const CameraPassSample& sample) const {
  const CameraPassRecord* p = m_apPass[0];
  const int32_t nMode = p ? p->GetTargetMode() : 0;
  if (nMode == 1) return sample.vTarget;
  if (nMode == 2) {
    // The turn is worked out toward the target before any offset is added, so the sample's vector
    // is taken relative to the direction of the plain target. Setting w to 0 keeps it a direction.
    Matrix44 look;
    PartialLookAt(pose, target, fWeight, &look);
    Vector4 v = RotationOf(look).RotateVector(Vector4{sample.vTarget.x, sample.vTarget.y, sample.vTarget.z, 0.0f});
    v.w = 0.0f;
    return v;
  }
  return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Works in three steps: sample slot 0 at the new time, build the world pose for the kind, then
// apply the lens and commit. The override matrix replaces the frame only for kinds that go through
// lookAt; the offset is added in the sample's own space, before any frame is applied. The result
// is the sampler's answer, or false without a valid record.
bool COrv7CameraImpl::PlayPass(float fDelta, int32_t nLookMode, const Matrix44* pOverride, const Vector4* pOffset,
                               bool bIdentity) {
  m_fPassTime += fDelta;
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pPass || !pPass->IsValid()) {
    // The owner still gets a well-formed pose, with the last field of view; its lens values are
    // not touched.
    m_mtxPose.SetIdentity();
    CommitView();
    return false;
  }
  CameraPassSample s;
  const bool bResult = ORV::COrv7CameraPassDataBase::Sample(pPass, m_fPassTime, false, &s);
  if (pOffset) {
    s.vPosition.x += pOffset->x;
    s.vPosition.y += pOffset->y;
    s.vPosition.z += pOffset->z;
  }
  Matrix44 sample;
  PoseToMatrix(s, &sample);

  const int32_t nKind = pPass->GetKind();
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // When the pass needs the player and there is none, the pose and field of view of the previous
  // frame are kept and committed again, while the sampled lens values still go through.
  if (pPlayer || !pPass->NeedsObject()) {
    Matrix34 base = Identity34();
    if (pPlayer && pPass->NeedsObject()) {
      if (nLookMode == 1 && GetFollowedObject()) {
        // Preset for the case in which GetFollowedPosition writes nothing; the same is done for
        // vFollowed below.
        Vector4 t = GetFollowedObject()->m_current.m_vPosition;
        GetFollowedPosition(&t);
        base = TurnViewLocatorToward(pPlayer, t);
      } else {
        base = pPlayer->m_current.m_mtxRotation;
      }
    }
    const ORV::COrv7ObjBase* pFollowed = GetFollowedObject();
    const Vector4 vPlayerRef = pPlayer ? LookTargetPosition(pPlayer) : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 vFollowed = pFollowed ? pFollowed->m_current.m_vPosition : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    GetFollowedPosition(&vFollowed);
    const float fWeight = GetSpeedScale();
    // Shared placement for the aiming kinds: put the sample into the frame, shift the target by
    // the pass's offset, then turn the pose toward it by the weight. The order matters, because
    // the offset in target mode 2 depends on the pose before the turn.
    const auto lookAt = [&](const Matrix44& frame, Vector4 target) {
      m_mtxPose = Then(sample, frame);
      const Vector4 off = ComputeTargetOffset(target, m_mtxPose, fWeight, s);
      target.x += off.x;
      target.y += off.y;
      target.z += off.z;
      target.w = 1.0f;
      Matrix44 look;
      PartialLookAt(m_mtxPose, target, fWeight, &look);
      // The look matrix comes first, so the turn is applied in the camera's own space and not
      // about the world origin.
      m_mtxPose = Then(look, m_mtxPose);
      if (m_pOwner) m_pOwner->m_vTarget = target;
    };

    // Kind 0 rides on the player. Without a player it drops through to the switch, where it has no
    // case and keeps its last pose.
    if (nKind == 0 && pPlayer) {
      if (m_bMirror) Mirror(&sample);
      m_mtxPose = Then(sample, At(base, pPlayer->m_current.m_vPosition));
    } else if (nKind == 26) {
      m_mtxPose = Then(sample, m_mtxReference);
      if (m_pOwner) m_pOwner->m_vTarget = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    } else if (pFollowed || nKind == 16 || nKind == 20) {
      switch (nKind) {
        case 1: {
          if (m_bMirror) Mirror(&sample);
          Matrix44 frame = m_mtxPose;
          AdjustViewMatrix(&frame);
          m_mtxPose = Then(sample, frame);
          break;
        }
        case 15:
        case 16:
        case 19:
        case 20: {
          // Kinds 16 and 20 read the player's heading and bank live each frame; 15 and 19 keep the
          // followed object's angles from the pass start, so the view follows its movement but not
          // its turns.
          const bool bPlayerFrame = nKind == 16 || nKind == 20;
          Vector4 position = bPlayerFrame ? pPlayer->m_current.m_vPosition : vFollowed;
          float fHeading, fBank;
          if (bPlayerFrame) {
            const Matrix34& r = FlightPose(pPlayer).m_mtxRotation;
            fHeading = HeadingOf(r);
            fBank = BankOf(r);
          } else if (m_bFixedHeading) {
            // A fixed heading takes the place of the captured one and drops the bank.
            fHeading = m_fFixedHeading;
            fBank = 0.0f;
          } else {
            fHeading = m_fCapturedHeading;
            fBank = m_fCapturedBank;
          }
          const ORV::COrv7ObjBase* pSubject = bPlayerFrame ? pPlayer : pFollowed;
          Matrix34 rotation;
          // Identity wins over a held orientation, which wins over the heading angles.
          if (bIdentity) {
            rotation = Identity34();
          } else if (m_bHoldOrientation && pSubject) {
            // The subject's locator is copied on the first held frame only; later frames reuse
            // that rotation while the position keeps following.
            if (!m_bOrientationHeld) {
              m_heldOrientation = pSubject->m_current;
              m_bOrientationHeld = 1;
            }
            rotation = m_heldOrientation.m_mtxRotation;
          } else {
            rotation.SetRotationY(fHeading);
            if (nKind == 19 || nKind == 20) {
              Matrix34 bank;
              bank.SetRotationY(fBank);
              rotation = Then34(rotation, bank);
            }
          }
          position.w = 1.0f;
          m_mtxPose = Then(sample, At(rotation, position));
          if (m_pOwner) m_pOwner->m_vTarget = position;
          break;
        }
        case 25: {
          // The reference is rebuilt every frame, and only its heading turns the camera, while the
          // sampled position is turned by the player's flight heading. The camera therefore stays
          // level with the ground when the player pitches or banks.
          m_mtxReference = At(base, vPlayerRef);
          Vector4 target = vFollowed;
          Matrix34 heading;
          GetHeadingFrame(pPlayer, &heading);
          const Vector4 d = heading.RotateVector(Vector4{s.vPosition.x, s.vPosition.y, s.vPosition.z, 0.0f});
          const Vector4 position = {vPlayerRef.x + d.x, vPlayerRef.y + d.y, vPlayerRef.z + d.z, 1.0f};
          Matrix34 refHeading;
          HeadingRotation(RotationOf(m_mtxReference), &refHeading);
          m_mtxPose = At(Then34(RotationOf(sample), refHeading), position);
          // The sample's target vector is added directly here, whatever the pass's target mode.
          target.x += s.vTarget.x;
          target.y += s.vTarget.y;
          target.z += s.vTarget.z;
          target.w = 1.0f;
          Matrix44 look;
          PartialLookAt(m_mtxPose, target, fWeight, &look);
          m_mtxPose = Then(look, m_mtxPose);
          if (m_pOwner) m_pOwner->m_vTarget = target;
          break;
        }
        case 2:
          m_mtxReference = At(base, vPlayerRef);
          lookAt(pOverride ? *pOverride : m_mtxReference, vFollowed);
          break;
        case 3:
          // Refreshed every frame, so the camera moves with the followed object and looks at the
          // player. Kind 6 below aims the same way but keeps the frame captured at the pass start.
          AdjustViewMatrix(&m_mtxReference);
          lookAt(pOverride ? *pOverride : m_mtxReference, vPlayerRef);
          break;
        case 6:
          lookAt(pOverride ? *pOverride : m_mtxReference, vPlayerRef);
          break;
        case 7:
        case 8:
        case 23:
          // The frame differs by what OnPassStart captured: the followed object's for 7, the
          // player's for 8, the world's for 23.
          lookAt(pOverride ? *pOverride : m_mtxReference, vFollowed);
          break;
        case 17: {
          Matrix34 heading;
          GetHeadingFrame(pPlayer, &heading);
          m_mtxReference = At(heading, vPlayerRef);
          lookAt(pOverride ? *pOverride : m_mtxReference, vFollowed);
          break;
        }
        case 18: {
          Matrix34 heading;
          // Only the heading is taken, so the camera does not tilt with the followed object.
          HeadingRotation(pFollowed->m_current.m_mtxRotation, &heading);
          m_mtxReference = At(heading, vFollowed);
          lookAt(pOverride ? *pOverride : m_mtxReference, vPlayerRef);
          break;
        }
        default:
          // Kinds 4, 5, 9 to 14, 21, 22 and 24 are not placed.
          break;
      }
    }
    m_fFieldOfView = s.fFieldOfView;
    if (nKind == 23 || nKind == 26) {
      s.lens.afValue[3] = 20.0f;
    } else {
      const Vector4& p = m_mtxPose.row[3];
      const Vector4 o = pPlayer ? pPlayer->m_current.m_vPosition : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
      const float dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
      // Distance from the camera to the player's position, or to the origin without a player: an
      // offset of (3, 4, 12) gives 13. It must follow the placement above, since it reads the
      // final pose.
      s.lens.afValue[3] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  ApplySampleLens(s);
  CommitView();
  return bResult;
}

COrv7CameraGame* COrv7CameraImpl::CommitView() {
  if (!m_pOwner) return nullptr;
  zylib::CZyLocator& l = m_pOwner->m_locator;
  l.m_mtxRotation = RotationOf(m_mtxPose);
  l.m_vPosition = m_mtxPose.row[3];
  l.m_vPosition.w = 1.0f;
  // The view works in degrees and its camera in radians, so 45 is stored as about 0.785.
  m_pOwner->m_fFieldOfView = m_fFieldOfView * kDegToRad;
  return m_pOwner;
}

void COrv7CameraImpl::ApplySampleLens(const CameraPassSample& sample) {
  if (!m_pOwner) return;
  m_pOwner->m_lens = sample.lens;
  m_pOwner->m_flags = sample.timeScale;
}

void COrv7CameraImpl::SetAnchorPosition(const Vector4& v) {
  if (m_pOwner) m_pOwner->m_vAnchor = v;
}
