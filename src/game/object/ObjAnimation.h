// The part animation of an aircraft model: control surfaces, flaps, nozzles, sweep, rotor, doors,
// gear and the cockpit instruments as part values in -1..1 written to the actor's numbered parts
// (frame (v + 1) x 50), its mesh groups, and the attitude-indicator texture it owns.
#pragma once
#include <cstdint>
#include <memory>

#include "game/flight/AircraftAnimState.h"
#include "game/object/ObjAnimationData.h"

namespace zylib {
struct Matrix34;
}

namespace ORV {

class COrv7Actor;
class COrv7ObjAnimationTexture;

class COrv7ObjAnimation {
public:
  COrv7ObjAnimation();
  virtual ~COrv7ObjAnimation();
  COrv7ObjAnimation(const COrv7ObjAnimation&) = delete;
  COrv7ObjAnimation& operator=(const COrv7ObjAnimation&) = delete;
  virtual void OnHookA() {}
  virtual void OnHookB() {}

  // Capability flags from the parts the actor's model has.
  enum : uint32_t {
    kHasTailplanes = 0x1,    // part 2
    kHasSecondSurfaces = 0x2,  // part 9 (also in the second model)
    kHasRudders = 0x4,       // part 4
    kHasTwinNozzles = 0x8,   // part 11
    kHasParkedLink = 0x2000,  // part 10
  };
  // State flag word.
  enum : uint32_t {
    kStatePreview = 0x10,
    kStateParked = 0x1000,
    kStateGearShown = 0x40000,
  };
  // Event word bits.
  enum : uint32_t { kEvent = 0x1, kEventHalfGear = 0x2, kEventImmediate = 0x4, kEventReturnNozzles = 0x80 };
  // Control word bits.
  enum : uint32_t {
    kControlParked = 0x1,
    kControlGearRequest = 0x2,
    kControlAltGearRequest = 0x4,
    kControlGearDown = 0x8,
    kControlDisplay = 0x10,
  };
  enum : uint32_t { kGearState = 1, kGearTargetState = 256 };

  // Written by the owner each frame (the plane's gauges fill the flight values, see TakeGauges).
  struct Inputs {
    float fPitch, fYaw, fRoll, fAuxiliary, fThrottle;
    float fSpeed;  // m/s
    float fSweep, fGearLever, fHook;
    int32_t nDoorA, nDoorB, nBay, nPulse;
    uint32_t uEvent, uControl, uBits;  // uBits 0x40: the bay doors four times slower
  };
  struct InstrumentInputs {
    float fHeadingFallback, fAltitude;
    float fSpeed;      // m/s
    float fSpeedKmh;   // km/h
    float fClock, fG, fVertical, fFuel, fAngle, fAngleB;
    float afReading[3];
    float fDamage;  // the reading mesh groups 221..223 follow
  };
  // The control-block values, in output order.
  enum Value : int32_t {
    kTailL, kTailR, kRudderL, kRudderR, kFlapL, kFlapR, kLeadingEdge, kSecondA, kSecondB, kSecondC,
    kNozzleL, kNozzleR, kRollA, kRollB, kDisplay, kAuxPart, kParked, kSweep, kSlats, kDoors,
    kExtraPair, kRotor, kDoorA, kDoorB, kBay, kGear0, kGear1, kGear2, kGear3, kGear4, kGear5,
    kPulse, kHook, kValueCount
  };
  // The instrument values, in output order.
  static constexpr int32_t kInstrumentCount = 33;

  // Binds to the actor: inputs and state cleared, compass from the player's heading, capability
  // flags from the actor's parts, the texture bound and drawn once.
  void Initialize(COrv7Actor* pActor);
  // The actor is going: neither the animation nor its texture keeps it.
  void ReleaseActor();
  // The parts back to rest (values, doors, gear requests, timer).
  void Reset();
  // Takes the 96-byte part-animation record with header 1, 0, 1; another keeps the previous data.
  // An accepted record's gear transition time becomes the gear-sequence length.
  bool SetPartData(const void* pData, size_t uSize);
  bool TestConfigFlag(uint32_t uMask) const { return m_partData.TestConfigFlag(uMask); }
  void Update(float fDelta, COrv7Actor* pActor);
  // The flight values of the gauges the plane wrote into the inputs.
  void TakeGauges();

  void SetFlag(int32_t nBit, bool bOn) {
    if (nBit < 0 || nBit > 31) return;
    const uint32_t u = 1u << nBit;
    m_uFlags = bOn ? (m_uFlags | u) : (m_uFlags & ~u);
  }
  bool GetFlag(int32_t nBit) const { return nBit >= 0 && nBit < 32 && (m_uFlags >> nBit) & 1u; }

  // Animated: mode 3 (up) or 2 (down); else mode 4 or 1 with the gear values at -1 or +1.
  void SetGearRequest(bool bUp, bool bAnimated);
  void RequestGear(bool bTarget);
  void SetGearTarget(bool bTarget);
  void ClearGear();
  void StartFold(bool bReset);
  void StopFold() { m_bFolding = 0; }
  void SetPartFlag(uint32_t u) { m_uState |= u; }
  void ClearPartFlag(uint32_t u) { m_uState &= ~u; }
  bool TestPartFlag(uint32_t u) const { return (m_uState & u) != 0; }
  bool IsGearShown() const;
  void SetDoorA(int32_t n) { m_in.nDoorA = n; }
  void SetDoorB(int32_t n) { m_in.nDoorB = n; }
  void SetBayDoors(int32_t n) { m_in.nBay = n; }
  void SetDisplaySwitch(bool bOn);
  int32_t GetMode() const { return m_nMode; }
  void SetMode(int32_t n) { m_nRequestedMode = n; }
  void ResetDoors();
  // The attitude texture with the player's pose.
  void DrawInstrument();
  // Group 52 on and 51 off in model slot 1 when on, the reverse when off; group 51 of slots 0, 2.
  static void SetSlot1Display(COrv7Actor* pActor, bool bOn);
  static void SetSlot02Display(COrv7Actor* pActor, bool bOn);

  // The cockpit view: set here, or the current camera director's cockpit view; the hangar's
  // display flag.
  void SetCockpitView(bool bOn) { m_bCockpitView = bOn ? 1 : 0; }
  bool InCockpit() const;
  void SetHangarDisplay(bool bOn) { m_bHangarDisplay = bOn ? 1 : 0; }

  float GetValue(int32_t n) const { return n >= 0 && n < kValueCount ? m_afValue[n] : 0.0f; }
  float GetInstrument(int32_t n) const { return n >= 0 && n < kInstrumentCount ? m_afInstrument[n] : 0.0f; }
  uint32_t GetCapabilities() const { return m_uCapabilities; }
  COrv7ObjAnimationTexture* GetTexture() const { return m_pTexture.get(); }

  // The instruments the plane writes each frame.
  struct Gauges {
    AircraftAnimState anim;
    float fAoaIndicator;
    int32_t nGearState;
    float fGearRatio;
    uint32_t uFlags;
    ControlSurfaceState surfaces;
    float fAltitude;
    float fRadarAltitude;
    float fClimbRate;
    float fSpeed;
    float fClock;
    float fDamagePercent;
    float fMach;
    float fNose;
    float fAoa;
    float fSideslip;
  };

  COrv7Actor* m_pActor = nullptr;
  Gauges m_gauges = {};
  uint32_t m_uFlags = 0;
  int32_t m_anValue[3] = {};  // the mode words; the third is the gear mode of the bay parts
  float m_fLength = 0.0f;     // seconds of the gear sequence
  int32_t m_nBinds = 0;
  COrv7ObjAnimationPartData m_partData;
  Inputs m_in = {};
  InstrumentInputs m_inst = {};

private:
  void ClearState();
  void StepEventPoses(float dt);
  void StepControls(float dt);
  void StepInstruments(float dt);
  void WriteParts(COrv7Actor* pActor);
  void SwitchGroups(COrv7Actor* pActor);
  float PlayerHeading() const;
  const zylib::Matrix34* PlayerRotation() const;

  float m_afValue[kValueCount] = {};
  float m_afInstrument[kInstrumentCount] = {};
  float m_fCompass = -1.0f;
  float m_fEngine = -1.0f;
  float m_fDoorA = 0.0f, m_fDoorB = 0.0f;  // before the 0x100000 pairing
  int32_t m_nMode = 1, m_nPrevMode = 1, m_nRequestedMode = 1;
  uint32_t m_uGearState = 0;
  uint8_t m_bGearTarget = 0;
  uint8_t m_bGearFlag = 0;
  uint8_t m_bDisplay = 0;
  uint8_t m_bFolding = 0;
  uint8_t m_bCockpitView = 0;
  uint8_t m_bHangarDisplay = 0;
  uint8_t m_bFirstUpdate = 1;
  float m_fTimer = 0.0f;
  // The turns last given to needle nodes 136, 149, 137 and the actor they were given to.
  float m_afNeedleTurn[3] = {};
  const COrv7Actor* m_pTurnedActor = nullptr;
  uint32_t m_uCapabilities = 0;
  uint32_t m_uState = 0;
  std::unique_ptr<COrv7ObjAnimationTexture> m_pTexture;
};

}  // namespace ORV
