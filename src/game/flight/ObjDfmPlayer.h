// The player's DFM component as the player plane and the flight engine call it. Skeleton over the
// component base: no state machine sets its phase bits, it is never busy, its own step does
// nothing and it asks for cruise speed.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCirclePlayer.h"
#include "game/object/ObjGearSpin.h"
#include "game/object/ObjTailSpin.h"

class COrv7AsmPath;

namespace ORV {

class COrv7ObjBase;

// What a guide tube points at: the path is its first member.
struct COrv7AsmPathHolder {
  const ::COrv7AsmPath* m_pPath = nullptr;
};

// The air-strike part's flight-path tube: bit 0x1 levels the roll and holds the altitude. The
// aircraft's offsets from the centre line (world units, vertical positive above), the holder of
// the path it follows (null when none) and the heading deviation from the path (degrees). Copies
// are plain member-wise copies; the holder is not owned.
class COrv7Obj_FlightPathTube {
public:
  const ::COrv7AsmPath* GetPath() const { return m_pPathHolder ? m_pPathHolder->m_pPath : nullptr; }
  uint32_t m_uFlags = 0;
  int32_t m_nPathProperty = 0;
  float m_fLateral = 0.0f;
  float m_fVertical = 0.0f;
  const COrv7AsmPathHolder* m_pPathHolder = nullptr;
  float m_fHeadingDeviation = 0.0f;
};

// The air-strike part: 0x1 entering, 0x8 ready, 0x20 run against a container, 0x40 free run.
class COrv7Obj_Asm {
public:
  uint32_t m_uFlags = 0;
  // Whether it allows an entry now, and busy with a run.
  uint8_t m_bAllowsEntry = 0;
  uint8_t m_bBusy = 0;
  float m_fHoldValue = 0.0f;  // degrees
  COrv7Obj_FlightPathTube m_tube;
  COrv7Obj_GearSpin m_gearSpin;
  // Resets the ASM state with an abort code (1: aborted by the mission script).
  void Reset(int32_t nAbortCode) {
    m_uFlags = 0;
    m_nAbortCode = nAbortCode;
    ++m_nResets;
  }
  int32_t m_nAbortCode = 0;
  int32_t m_nResets = 0;
};

class COrv7Obj_DfmPlayer : public COrv7Obj_Dfm {
public:
  void Bind(COrv7ObjBase* pOwner) { SetOwner(pOwner); }
  bool IsBusy() const { return false; }
  // Start check, Update, UpdateCircle, UpdateMovement and the circle's step.
  void Step(float /*fDelta*/) {}
  // The five engine inputs of this frame and the DFM buttons of the input record.
  void RecordInputs(float /*fPitch*/, float /*fRoll*/, float /*fYaw*/, float /*fThrottle*/, float /*fBrake*/) {}
  // The pose the component flies while it drives the plane: none yet, so the owner's next pose.
  void GetPose(zylib::Vector4* pPosition, zylib::Vector4* pAngles) const;
  void CommitPose() {}

  // What the HUD reads and no state machine sets yet: the state byte (0x02 lead-computing
  // pursuit, 0x04 pursued), the pursuit timer's running flag and the engagement on a live target
  // entry.
  uint8_t m_uHudState = 0;
  uint8_t m_bTimerRunning = 0;
  uint8_t m_bEngagedLive = 0;
  // The circle part the HUD reads, the circle time value and the angle ratio.
  float GetAngleRatio() const { return m_fAngleRatio; }
  COrv7ObjHandle* GetTargetHandle(uint32_t i) { return GetPursuerHandle(i); }
  COrv7Obj_DfmCirclePlayer m_circlePlayer;
  float m_fCircleTime = 0.0f;
  float m_fAngleRatio = 0.0f;
  float m_fDesiredSpeed = 166.66667f;
  float m_fChaseTime = 0.0f;
  // DFM entry and escape readings of the HUD; nothing fills them yet. The entry time value is the
  // mission variant's (its place in the variant block is not known yet).
  bool CanEnterDfm() const { return m_bCanEnterDfm != 0; }
  bool HasTargetInRange() const { return m_bHasTargetInRange != 0; }
  bool HasEntryTarget() const { return m_bHasEntryTarget != 0; }
  float GetEntryTimeValue() const { return m_fEntryTimeValue; }
  // The escape distance from a pursuer (handle index 0..3).
  float GetEscapeDistance(int32_t nIndex, const COrv7ObjBase* /*pPursuer*/) const {
    return nIndex >= 0 && nIndex < 4 ? m_afEscapeDistance[nIndex] : 0.0f;
  }
  float m_fEntryGauge = 0.0f;
  float m_fEntryElapsed = 0.0f;
  float m_fEntryTimeValue = 0.0f;
  float m_afEscapeDistance[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bCanEnterDfm = 0;
  uint8_t m_bHasTargetInRange = 0;
  uint8_t m_bHasEntryTarget = 0;
  // ASM readings of the HUD: the entry progress (0..1), the tube-escape value and the current ASM
  // path (null when none). Entry needs state bits 0x01, 0x02 and 0x04 clear.
  bool CanEnterAsm() const { return (m_uHudState & 0x07) == 0 && m_asm.m_bAllowsEntry != 0; }
  float m_fAsmEntryProgress = 0.0f;
  float m_fTubeEscape = 0.0f;
  const ::COrv7AsmPath* m_pAsmPath = nullptr;
  COrv7Obj_TailSpin m_tailSpin;
  COrv7Obj_Asm m_asm;
};

}  // namespace ORV
