/*
 * Keeps the state that camera events work from and brings it up to date once per Update. Game
 * objects are held by handle, while places with no object behind them are stood in for by dummy
 * members; a flag or a set pass record tells the getters which of the two to return. Setters and
 * the bounded registration lists fill the state between updates. Update then moves the anchor,
 * smoothing and point dummies and refreshes the look pose. The classify methods turn the player's
 * bearing from an aircraft or unit into small class numbers.
 */
#include "game/camera/CameraEventContext.h"

#include <algorithm>
#include <cmath>

#include "core/StepDelta.h"
#include "core/Clock.h"
#include "core/math/Rotation.h"
#include "engine/draw/EngineSync.h"
#include "game/camera/CameraContextReadings.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/object/core/HudRequests.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

constexpr float kCos45 = 0.70710678f;
constexpr float kCos22 = 0.92387953f;

// Null counts as not living, so handle lookups can be passed in unchecked.
bool IsLiving(const COrv7ObjBase* pObj) {
  return pObj && (pObj->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) == 0;
}

// Also drops any earlier rotation and forces w to 1, whatever the caller passes.
void PlaceAt(COrv7Obj* pObj, const zylib::Vector4& v) {
  pObj->m_current.m_mtxRotation.SetIdentity();
  pObj->m_current.m_vPosition = {v.x, v.y, v.z, 1.0f};
}

// The horizontal direction from pFrom to the player in pFrom's frame: its cosine to the forward
// axis, and the sign of the side (cross product's vertical part).
bool HorizontalBearing(const COrv7Obj* pFrom, const COrv7ObjBase* pPlayer, float* pCos, float* pSide) {
  // The offset is projected on pFrom's own axes and its local height is ignored. With an identity
  // rotation at the origin and the player at (30, 5, 40), the length is 50, the cosine 0.8 and the
  // side 0.6.
  const zylib::Vector4& a = pFrom->m_current.m_vPosition;
  const zylib::Vector4& b = pPlayer->m_current.m_vPosition;
  const zylib::Matrix34& m = pFrom->m_current.m_mtxRotation;
  const zylib::Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  // Into the frame: the rows are the axes.
  float x = m.row[0].Dot3(d);
  float z = m.row[2].Dot3(d);
  const float fLength = std::sqrt(x * x + z * z);
  // Written as a negated test so that NaN fails too. With the player straight above or below there
  // is no bearing, and the outputs stay unwritten.
  if (!(fLength > 0.0f)) return false;
  x /= fLength;
  z /= fLength;
  *pCos = z;
  *pSide = x;  // vertical part of forward x direction
  return true;
}

// A side of exactly zero counts as 2.
int32_t SideClass(float fSide) { return fSide >= 0.0f ? 2 : 3; }

// Returns false in every case, so a caller can report and fail in one statement.
bool Refuse(const char* pszWhat) {
  QX::EngineDebugPrint("camera event context: %s refused\n", pszWhat);
  return false;
}

// Turns a rate into the amount for one step; the default stands in only while no parameter object
// exists. A rate of 1.0 with a step of 0.02 gives 0.02.
float RateAt(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  const float f = p ? p->GetFloat(uOffset) : fDefault;
  return f * GetStepDelta();
}

}  // namespace

CameraEventContext::CameraEventContext() { Reset(); }

void CameraEventContext::Reset() {
  chasedWeapon = COrv7ObjHandle();
  chasedOwner = COrv7ObjHandle();
  chasedByte = 0;
  ClearTarget();
  // ClearTarget leaves the pass label as it is, so it needs its own reset here.
  passLabel = 0;
  lookObject = COrv7ObjHandle();
  lookAtPointDummy = 0;
  PlaceAt(&pointDummy, {0.0f, 0.0f, 0.0f, 1.0f});
  sequenceKind = -1;
  directionObject = COrv7ObjHandle();
  directionClass = 4;
  sectorClass = 4;
  PlaceAt(&secondDummy, {0.0f, 0.0f, 0.0f, 1.0f});
  nearestMember = COrv7ObjHandle();
  nearestIsSecondDummy = 0;
  attacker = 0;
  PlaceAt(&anchorObject, {0.0f, 0.0f, 0.0f, 1.0f});
  smoothTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  PlaceAt(&smoothObject, {0.0f, 0.0f, 0.0f, 1.0f});
  smoothOn = 0;
  bombCameraArmed = 0;
  ClearLookSlot();
  stadiumObject = COrv7ObjHandle();
  // For the registration lists only the counts return to zero; old entries stay in the arrays, out
  // of reach, until new ones overwrite them.
  stadiumPairCount = 0;
  triggerCount = 0;
  sequenceWord = 0;
  autoPilotNameCount = 0;
  stormFlag = 0;
  resultPass = -1;
  takeoffPass = -1;
  killCameraLock = 0;
  lookCount = 0;
  hudHideStrong = 0;
  holdByte = 0;
  gunViewByte = 0;
  pauseVariant = 0;
  PlaceAt(&explosionObject, {0.0f, 0.0f, 0.0f, 1.0f});
  explosionStrength = 0.0f;
  explosionFlag = 0;
  damagePending = 0;
  damageGun = 0;
  oneshotFinished = 1;
  camera25Request = 0;
  camera25Flag = 0;
  pendingLook = 0;
  pointTimer = 0.0f;
  pointIndex = 0;
  PlaceAt(&autoPilotTarget, {0.0f, 0.0f, 0.0f, 1.0f});
  unitScale = 1.0f;
  word58 = 58;
  onlineKillObject = COrv7ObjHandle();
}

void CameraEventContext::SetTarget(const COrv7ObjBase* pAircraft, bool bInViewCone, bool bKeepTarget, bool bByPlayer) {
  target.Set(pAircraft);
  targetFlags[0] = bInViewCone ? 1 : 0;
  targetFlags[1] = bKeepTarget ? 1 : 0;
  targetFlags[2] = bByPlayer ? 1 : 0;
  passLabel = GetTargetPassLabel(pAircraft);
}

void CameraEventContext::ClearTarget() {
  target = COrv7ObjHandle();
  targetFlags[0] = targetFlags[1] = targetFlags[2] = 0;
}

void CameraEventContext::SetChasedWeapon(const COrv7ObjBase* pWeapon, const COrv7ObjBase* pOwner) {
  chasedWeapon.Set(pWeapon);
  chasedOwner.Set(pOwner);
}

void CameraEventContext::ClearChasedWeapon() {
  chasedWeapon = COrv7ObjHandle();
  chasedOwner = COrv7ObjHandle();
  chasedByte = 0;
}

void CameraEventContext::SetLookObject(COrv7ObjBase* pObj) {
  // The dummy is recognised by address and remembered as a flag, with the handle left empty. Null
  // clears both, and GetLookObject then goes by the empty handle.
  lookAtPointDummy = pObj == &pointDummy ? 1 : 0;
  lookObject.Set(lookAtPointDummy ? nullptr : pObj);
}

COrv7ObjBase* CameraEventContext::GetLookObject() { return lookAtPointDummy ? &pointDummy : lookObject.Get(); }

void CameraEventContext::ResetPoint() {
  lookObject = COrv7ObjHandle();
  lookAtPointDummy = 0;
  PlaceAt(&pointDummy, {0.0f, 0.0f, 0.0f, 1.0f});
  sequenceKind = -1;
}

void CameraEventContext::SetLookTarget(const COrv7ObjBase* pTarget, int32_t nKind, bool bFlag) {
  // The slot is emptied first because a pass left in it would win over the new target in
  // GetLookTarget.
  ClearLookSlot();
  lookSlot.target.Set(pTarget);
  lookSlot.kind = nKind;
  lookSlot.flag = bFlag ? 1 : 0;
}

void CameraEventContext::SetLookPassRecord(const CameraPassRecord* pPass, int32_t nKind, bool bFlag) {
  ClearLookSlot();
  lookSlot.pass = pPass;
  lookSlot.kind = nKind;
  lookSlot.flag = bFlag ? 1 : 0;
  // Resolved at once, so the look dummy has the pass's pose before the next Update.
  ResolveLookPose();
}

void CameraEventContext::ClearLookSlot() {
  lookSlot = CameraLookSlot();
  // A default slot has an all-zero rotation, which is no valid orientation, so identity is written
  // before anything copies the rows.
  lookSlot.poseRows.SetIdentity();
  PlaceAt(&lookDummy, {0.0f, 0.0f, 0.0f, 1.0f});
}

COrv7ObjBase* CameraEventContext::GetLookTarget() { return lookSlot.pass ? &lookDummy : lookSlot.target.Get(); }

void CameraEventContext::ResolveLookPose() {
  CameraPassSample s;
  // When there is no pass or the sample fails, the stored pose stays and is still copied to the
  // dummy and marked valid.
  if (lookSlot.pass && COrv7CameraPassDataBase::Sample(lookSlot.pass, 0.0f, false, &s)) {
    zylib::QuaternionToMatrix34(&lookSlot.poseRows, s.qRotation);
    lookSlot.posePosition = {s.vPosition.x, s.vPosition.y, s.vPosition.z, 1.0f};
  }
  lookSlot.poseValid = 1;
  lookDummy.m_current.m_mtxRotation = lookSlot.poseRows;
  lookDummy.m_current.m_vPosition = lookSlot.posePosition;
}

// The two strengths use separate HUD bits, so clearing one leaves the other set. Only the strong
// one is mirrored in hudHideStrong.
void CameraEventContext::SetHudHide(bool bStrong) {
  if (bStrong) {
    SetHudFlag(0x100000u);
    hudHideStrong = 1;
  } else {
    SetHudFlag(0x40000u);
  }
}

void CameraEventContext::ClearHudHide(bool bStrong) {
  if (bStrong) {
    ClearHudFlag(0x100000u);
    hudHideStrong = 0;
  } else {
    ClearHudFlag(0x40000u);
  }
}

void CameraEventContext::ClassifyDirection(COrv7ObjBase* pAircraft, bool bTest, bool bClear) {
  if (bClear) {
    directionClass = 4;
    return;
  }
  directionObject.Set(pAircraft);
  // Class 1 is the fallback that remains without the test, without an aircraft or player, or when
  // no horizontal bearing exists.
  directionClass = 1;
  const COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  float c = 0.0f, s = 0.0f;
  if (!bTest || !pAircraft || !pPlayer || !HorizontalBearing(pAircraft, pPlayer, &c, &s)) return;
  // The player within 45 degrees of the aircraft's tail gives 1, within 45 degrees of its nose 0,
  // and anything between goes by side. In the aircraft's frame, a player at x -40, z 30 has cosine
  // 0.6 and side -0.8, hence class 3.
  if (c < -kCos45) {
    directionClass = 1;
  } else if (c > kCos45) {
    directionClass = 0;
  } else {
    directionClass = SideClass(s);
  }
}

void CameraEventContext::ClassifyUnitSector(COrv7ObjBase* pTarget, bool bClear, bool bAttacker,
                                            const CameraAsmSector* pAsm) {
  // Clearing touches the class alone; the nearest member and the attacker byte keep their values.
  if (bClear) {
    sectorClass = 4;
    return;
  }
  sectorClass = 1;
  attacker = bAttacker ? 1 : 0;
  const COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  COrv7ObjBase* pNearest = nullptr;
  float fBest = 0.0f;
  if (pAsm && pPlayer) {
    for (int32_t i = 0; i < pAsm->nMembers; ++i) {
      COrv7ObjBase* p = pAsm->pMembers[i].Get();
      if (!IsLiving(p) || p->GetCategory() == kObjCategoryAsmContainer) continue;
      const zylib::Vector4& a = p->m_current.m_vPosition;
      const zylib::Vector4& b = pPlayer->m_current.m_vPosition;
      const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
      const float f = dx * dx + dy * dy + dz * dz;
      // Squared distances are enough for comparing. The strict test lets the earlier member win a
      // tie.
      if (!pNearest || f < fBest) {
        pNearest = p;
        fBest = f;
      }
    }
  }
  if (pNearest) {
    nearestMember.Set(pNearest);
    nearestIsSecondDummy = 0;
  } else {
    // With no living member, or no player to measure from, the second dummy takes the middle of
    // the path, or the origin without ASM data. Path ends (100, 20, 0) and (300, 60, 400) give
    // (200, 40, 200).
    zylib::Vector4 mid = {0.0f, 0.0f, 0.0f, 1.0f};
    if (pAsm) {
      mid = {(pAsm->vPathFirst.x + pAsm->vPathLast.x) * 0.5f, (pAsm->vPathFirst.y + pAsm->vPathLast.y) * 0.5f,
             (pAsm->vPathFirst.z + pAsm->vPathLast.z) * 0.5f, 1.0f};
    }
    PlaceAt(&secondDummy, mid);
    nearestMember = COrv7ObjHandle();
    nearestIsSecondDummy = 1;
  }
  float c = 0.0f, s = 0.0f;
  if (!pTarget || !pPlayer || !HorizontalBearing(pTarget, pPlayer, &c, &s)) return;
  // The rear sector is narrower than in ClassifyDirection, 22.5 degrees to each side of the tail,
  // and the front one covers the whole forward half. A cosine of -0.8 with side 0.6 is therefore
  // class 2 here but class 1 there.
  if (c < -kCos22) {
    sectorClass = 1;
  } else if (c > 0.0f) {
    sectorClass = 0;
  } else {
    sectorClass = SideClass(s);
  }
}

COrv7ObjBase* CameraEventContext::GetNearestMember() { return nearestIsSecondDummy ? &secondDummy : nearestMember.Get(); }

bool CameraEventContext::FindStadiumPair(const COrv7ObjBase* pObj, COrv7ObjBase** ppOut, int32_t* pValue) const {
  if (!pObj || !stadiumObject.IsObject(pObj)) return false;
  if (!PlayerDfmHoldsFirstTarget(GetCameraPlayerObject())) return false;
  for (int32_t i = 0; i < stadiumPairCount; ++i) {
    COrv7ObjBase* p = stadiumPairs[i].object.Get();
    // Dead objects are skipped, not removed, so the answer moves on to the next living pair. The
    // outputs may be null and are written only on success.
    if (!IsLiving(p)) continue;
    if (ppOut) *ppOut = p;
    if (pValue) *pValue = stadiumPairs[i].value;
    return true;
  }
  return false;
}

bool CameraEventContext::RegisterStadiumPair(const char* pszNameA, const char* pszNameB, int32_t nValue) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || !pszNameA || !pszNameB) return Refuse("stadium pair");
  return RegisterStadiumPair(pManager->FindObjByName(pszNameA), pManager->FindObjByName(pszNameB), nValue);
}

bool CameraEventContext::RegisterStadiumPair(const COrv7ObjBase* pA, const COrv7ObjBase* pB, int32_t nValue) {
  if (!pA || !pB || stadiumPairCount >= kListCapacity) return Refuse("stadium pair");
  // One stadium object serves the whole list, so each registration sets it anew for the pairs
  // already stored as well.
  stadiumObject.Set(pA);
  stadiumPairs[stadiumPairCount].object.Set(pB);
  stadiumPairs[stadiumPairCount].value = nValue;
  ++stadiumPairCount;
  return true;
}

bool CameraEventContext::RegisterAutoPilotName(const char* pszName, int32_t nValue) {
  if (!pszName || autoPilotNameCount >= kListCapacity) return Refuse("named value");
  // Only the CRC-32 of the name is kept, so FindNamedValue must be given a hash made the same way.
  autoPilotNames[autoPilotNameCount++] = {CalcCrc32(pszName), nValue};
  return true;
}

bool CameraEventContext::RegisterTrigger(const CameraTrigger& trigger) {
  if (triggerCount >= kTriggerCapacity) return Refuse("camera trigger");
  triggers[triggerCount++] = trigger;
  return true;
}

void CameraEventContext::Update(float fDelta) {
  const COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  zylib::Vector4 aim;
  // The test order matters: aim is read only after the lookup has filled it. Without a finite aim
  // point the anchor keeps its last position.
  if (pPlayer && pPlayer->GetCategory() == kObjCategoryHeli && GetPlayerSpecialAimPoint(pPlayer, &aim) &&
      std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z)) {
    anchorObject.m_current.m_vPosition = {aim.x, aim.y, aim.z, 1.0f};
  }
  if (smoothOn == 1) {
    zylib::Vector4& p = smoothObject.m_current.m_vPosition;
    // Each call closes a fifth of the remaining gap, independent of fDelta: a gap of 10 becomes 8,
    // then 6.4.
    p.x += (smoothTarget.x - p.x) * 0.2f;
    p.y += (smoothTarget.y - p.y) * 0.2f;
    p.z += (smoothTarget.z - p.z) * 0.2f;
  }
  if (lookAtPointDummy) {
    // Starting from the current position leaves the dummy where it is when no point can be found
    // below.
    zylib::Vector4 v = pointDummy.m_current.m_vPosition;
    const int32_t nIndex = GetHudPointIndex();
    // No point is chosen on the HUD, so the mission's game type decides what to look at.
    if (nIndex == kNoPoint) {
      const int32_t nType = GetMissionGameType();
      if (nType == 1) {
        GetFirstPointObjectPosition(&v);
      } else if (nType == 4) {
        const int32_t nCount = GetMissionPointCount();
        pointTimer += fDelta;
        if (pointTimer >= 10.0f) {
          pointTimer = 0.0f;
          // Every ten seconds the view moves to the next point and wraps round: with 3 points,
          // index 2 is followed by 0. The count test also keeps the modulo from dividing by zero.
          if (nCount > 0) pointIndex = (pointIndex + 1) % nCount;
        }
        if (nCount > 0) {
          // The point count can differ from the one the index was made for, so an index out of
          // range starts again at 0.
          if (pointIndex < 0 || pointIndex >= nCount) pointIndex = 0;
          float x = 0.0f, z = 0.0f;
          if (GetMissionPoint(pointIndex, &x, &z)) v = {x, GetCameraTerrainHeight(x, z), z, 1.0f};
        }
      }
    } else {
      float x = 0.0f, z = 0.0f;
      if (GetMissionPoint(nIndex, &x, &z)) v = {x, GetCameraTerrainHeight(x, z), z, 1.0f};
    }
    PlaceAt(&pointDummy, v);
  }
  ResolveLookPose();
  // A pending look lasts no longer than the end of the next Update.
  pendingLook = 0;
}

float CameraEventContext::GetRate500() { return RateAt(500, 1.0f); }
float CameraEventContext::GetRate504() { return RateAt(504, 1.0f); }
float CameraEventContext::GetRate508() { return RateAt(508, 1.0f); }
float CameraEventContext::GetRate512() { return RateAt(512, 0.5f); }

bool CameraEventContext::FindNamedValue(NameHash uName, int32_t* pValue) const {
  // The count is a public member, so it is clamped to keep the loop inside the array.
  const int32_t n = std::clamp(autoPilotNameCount, 0, kListCapacity);
  for (int32_t i = 0; i < n; ++i) {
    // If a name was registered twice, the earlier entry wins.
    if (autoPilotNames[i].name != uName) continue;
    if (pValue) *pValue = autoPilotNames[i].value;
    return true;
  }
  return false;
}

}  // namespace ORV
