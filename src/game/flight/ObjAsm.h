// The local player's air-strike part: readiness near the post of an air-strike container's path
// (or with an enemy in the strike cone ahead, a free run), the entry blend onto the path, the
// follow phase inside the flight-path tube, and the end of the run.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/path/FlightPathGroup.h"
#include "game/flight/ObjFlightPathTube.h"
#include "game/flight/ObjGearSpin.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_Asm {
public:
  enum : uint32_t {
    kEntering = 0x1,
    kFollowing = 0x2,
    kEnded = 0x4,
    kReadyPost = 0x8,
    kReadyFree = 0x10,
    kContainerRun = 0x20,
    kFreeRun = 0x40,
    kPending = 0x80,
    kTargetAtPost = 0x100,
    kEntryAtPost = 0x200,
  };
  static constexpr uint8_t kPostEntryFlag = 0x40;

  COrv7Obj_Asm();
  virtual ~COrv7Obj_Asm() = default;
  COrv7Obj_Asm(const COrv7Obj_Asm&) = delete;
  COrv7Obj_Asm& operator=(const COrv7Obj_Asm&) = delete;

  void SetOwner(COrv7ObjBase* pOwner);
  void Reset();
  // The script's abort: the run's state cleared, the code kept.
  void Reset(int32_t nAbortCode) {
    Reset();
    m_nAbortCode = nAbortCode;
    ++m_nResets;
  }
  bool CanStart();
  bool IsReady() const { return m_bPending != 0 || (m_uFlags & kTargetAtPost) != 0; }
  void UpdateReadiness(float dt);
  void Start();
  void Update(float dt);
  void End();
  void SetPath(::COrv7AsmPath* pPath);
  void SetPendingRequest(int32_t bFlag, ::COrv7AsmPath* pPath, int32_t nEntry, float fParam, const zylib::Vector4* pStart,
                         const zylib::Vector4* pEnd);
  void ClearReadiness();
  void AbortEntry(int32_t nFlag);
  bool IsInStrikeCone(COrv7ObjBase* pAircraft, bool bStarted) const;
  bool AnyEnemyInStrikeCone() const;
  void PlanFreePath();
  bool IsRunActive() const { return (m_uFlags & (kContainerRun | kFreeRun)) != 0; }
  // The path state read again: the chain followed cleared, the active legs of the course and of
  // the courses linked from it rebuilt, and the chain built anew from the run's start entry.
  void RereadPathState();
  // The flight paths' notice of a changed ASM state reaches the player's part through this hook
  // (the player object and its DFM player component, as the object world gives them).
  static void InstallPathStateHook(bool bOn);
  // The ASM table value at a position.
  static float Tuning(int32_t nPosition);

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vStartPos = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vStartRot = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  float m_fCharge = 0.0f;
  float m_fIdle = 0.0f;
  float m_fEnterSpeed = 0.0f;
  Util::CTimer m_enterTimer;
  ::COrv7AsmPath* m_pPath = nullptr;
  int32_t m_nEntry = 0;
  COrv7FlightPathGroup m_group;
  COrv7Obj_FlightPathTube m_tube;
  float m_fSpeed = 166.66667f;
  float m_fHoldValue = 5.0f;
  COrv7ObjHandle m_hTarget;
  int32_t m_bPending = 0;
  ::COrv7AsmPath* m_pPendingPath = nullptr;
  int32_t m_nPendingEntry = 0;
  float m_fPendingParam = 0.0f;
  zylib::Vector4 m_pendingStart[4] = {};
  zylib::Vector4 m_pendingEnd[4] = {};
  ::COrv7AsmPath m_freePath;
  COrv7FlightPathGroup::SKey m_freeKeyA;
  COrv7FlightPathGroup::SKey m_freeKeyB;
  COrv7Obj_GearSpin m_gearSpin;

  // What the HUD reads: whether it allows an entry now and whether a run keeps it busy.
  uint8_t m_bAllowsEntry = 0;
  uint8_t m_bBusy = 0;
  int32_t m_nAbortCode = 0;
  int32_t m_nResets = 0;

private:
  bool HasAsmPermission() const;
  bool EntryPose(zylib::Vector4* pPosition) const;
  bool IsCurrentEntryPost() const;
  void BeginEntry();
  void StepEntry();
  void BeginFollow();
  void StepFollow(float dt);
  void StartPending();
  void BuildGroup(float fParam);
};

}  // namespace ORV
