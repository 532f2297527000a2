// Fakes for the replay director and shot camera tests: a replay whose poses are the player's
// pose moved by a fixed velocity, a scripted replay world and the legacy world's player.
#pragma once
#include <vector>

#include "CameraLegacyTestWorld.h"
#include "core/math/Bridge.h"
#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/input/ReplayInputWords.h"
#include "game/mission/ReplayManager.h"

namespace camerafakes {

// Installs itself as the manager instance when built and clears that instance when destroyed, so
// code that asks for the current manager finds this fake only while it lives.
class ReplayFake : public COrv7ReplayManager {
public:
  ReplayFake() { SetInstance(this); }
  ~ReplayFake() override { SetInstance(nullptr); }
  // Copies the rotation as it is and moves the position along a straight line. With the default
  // velocity and fAhead 0.5, an object at z 0 comes back at z -100. On a null object or with
  // bPoses off, pOut is left untouched.
  bool GetPoseAt(zylib::CZyLocator* pOut, const ORV::COrv7ObjBase* pObj, float fAhead) const override {
    if (!bPoses || !pObj) return false;
    pOut->m_mtxRotation = pObj->m_current.m_mtxRotation;
    const zylib::Vector4& p = pObj->m_current.m_vPosition;
    pOut->m_vPosition = {p.x + vVelocity.x * fAhead, p.y + vVelocity.y * fAhead, p.z + vVelocity.z * fAhead, 1.0f};
    return true;
  }
  // The reference points into m_records, so a later Add may reallocate the vector and leave it
  // dangling. The first record also turns a negative m_nFirstRecord into 0.
  ReplayRecord& Add(int32_t nKind, float fTime) {
    ReplayRecord r;
    r.nKind = nKind;
    r.fTime = fTime;
    m_records.push_back(r);
    if (m_nFirstRecord < 0) m_nFirstRecord = 0;
    return m_records.back();
  }
  bool bPoses = true;
  zylib::Vector4 vVelocity = {0.0f, 0.0f, -200.0f, 0.0f};
};

class ReplayWorld : public ReplayCameraWorld {
public:
  ReplayWorld() { SetReplayCameraWorld(this); }
  ~ReplayWorld() override { SetReplayCameraWorld(nullptr); }
  const ReplayInputWords& GetInput() override { return input; }
  bool HasMissionManager() override { return bMission; }
  int32_t GetMissionStateWord() override { return nMissionState; }
  bool IsPilotMission() override { return bPilot; }
  uint32_t GetReplayCameraFlags(const ORV::COrv7ObjBase*) override { return uCameraFlags; }
  // Key 900 alone is stored. Other keys read as 0 and writes to them are dropped.
  int32_t GetSetting(int32_t nKey) override { return nKey == 900 ? nKey900 : 0; }
  void SetSetting(int32_t nKey, int32_t nValue) override {
    if (nKey == 900) nKey900 = nValue;
  }
  float GetFrameDelta() override { return fFrameDelta; }
  float GetAircraftReplayFov() override { return 0.8f; }
  bool IntersectSegmentNow(const zylib::Vector4&, const zylib::Vector4&, zylib::Vector4*, zylib::Vector4*) override {
    return false;
  }
  int32_t RequestSegment(const zylib::Vector4&, const zylib::Vector4&) override {
    ++nRequests;
    return 7;
  }
  // Accepts just the handle RequestSegment gives out. bSightBlocked is read here and not at the
  // request, so a test can change the answer in between.
  bool FetchSegment(int32_t nHandle, bool* pHit) override {
    if (nHandle != 7) return false;
    *pHit = bSightBlocked;
    return true;
  }
  // Puts the id into z, so id 220 gives 0.22 and a test can tell which point was asked for.
  bool GetAttachPoint(const ORV::COrv7ObjBase*, int32_t nId, zylib::Vector4* pOut) override {
    if (!bAttach) return false;
    *pOut = {0.0f, 0.0f, static_cast<float>(nId) * 0.001f, 0.0f};
    return true;
  }
  float GetSpeed(const ORV::COrv7ObjBase*) override { return 200.0f; }
  zylib::Vector4 GetVelocity(const ORV::COrv7ObjBase*) override { return {0.0f, 0.0f, -200.0f, 0.0f}; }

  ReplayInputWords input;
  bool bMission = true, bPilot = true, bSightBlocked = false, bAttach = true;
  int32_t nMissionState = 2, nKey900 = 5, nRequests = 0;
  uint32_t uCameraFlags = 0;
  float fFrameDelta = 0.016f;
};

}  // namespace camerafakes
