// The online mirrors: other players' aircraft and helicopters, the host's bots, support aircraft
// and ground units as the other machines see them. They are not flown or driven here: the forecast
// places them from received states, the stealth hides or shows them, and received target, ASM,
// blend-level and manoeuvre records steer them.
#pragma once

#include "game/object/ObjAircraft.h"
#include "game/flight/ObjForecast.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/object/ObjGround.h"
#include "game/object/ObjHeli.h"
#include "game/object/ObjOnlineStealth.h"
#include "game/object/ObjStagger.h"

namespace ORV {

class COrv7Obj_Dfm;

class COrv7ObjOnlineAircraft : public COrv7ObjAircraft {
public:
  static COrv7ObjOnlineAircraft* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineAircraft, kObjKindOtherPlayerPlane, kObjKindOnlineAircraft, kObjKindOnlineBotAircraft>(p); }
  static const COrv7ObjOnlineAircraft* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineAircraft, kObjKindOtherPlayerPlane, kObjKindOnlineAircraft, kObjKindOnlineBotAircraft>(p); }
  COrv7ObjOnlineAircraft() {
    m_nKind = kObjKindOnlineAircraft;
    m_stealth.Initialize(this);
  }
  ~COrv7ObjOnlineAircraft() override;
  COrv7ObjOnlineAircraft(const COrv7ObjOnlineAircraft&) = delete;
  COrv7ObjOnlineAircraft& operator=(const COrv7ObjOnlineAircraft&) = delete;

  // Base Setup, then the online dogfight object with this aircraft as its owner (none while the
  // mission has no DFM service).
  void Setup() override;
  // Base Reset; the online dogfight object, the stagger and the stealth reset, the forecast set up
  // for this aircraft.
  void Reset() override;
  // Base Activate; once it activates, the forecast takes the aircraft's current state and the
  // mirror takes its hit shape.
  void Activate() override;
  // The member's model when it has none (a member who joined the running battle) and its airframe
  // is loaded; without a model, the hit sphere of the local aircraft.
  void TakeHitShape();
  // The member's airframe was loaded in the running battle: the mirror builds its model from it,
  // and a hit sphere it took from the local aircraft gives way to the model's own. False when the
  // model could not be built (the mirror stays as it was).
  bool TakeModel();
  // The frame step: the forecast places the mirror, then the online dogfight object, the stagger
  // (on the next rotation) and the stealth step.
  // Past 50 % damage it enters damage state 1; the ground height under it is refreshed.
  void UpdateLogic(float dt, int32_t nWord) override;
  void OnDetected(int32_t /*a*/, int32_t /*b*/) override { m_stealth.MarkDetected(); }
  bool IsOnlineMirror() const override { return true; }
  bool IsOnlineAircraft() const override { return true; }
  // The forecast's speed; a shot-down mirror's is its wreck's along the fall.
  float GetMoveSpeed() override {
    return IsCrashMotionRunning() && m_life.IsDead() ? GetCrashMotionSpeed() : m_forecast.m_fSpeed;
  }
  COrv7Obj_Dfm* GetDfm() override { return m_pDfm; }
  void* GetOnlineForecast() override { return &m_forecast; }
  // The forecast's latest state is the path-entry leg (state 5).
  bool IsOnPathEntry() override { return m_forecast.Previous().nMotion == 5 || m_forecast.Incoming().nMotion == 5; }
  int32_t GetStealth() override { return static_cast<int32_t>(m_stealth.GetStealthLevel()); }
  int32_t GetRemoteState() override { return m_nBlendLevel; }
  float GetRemoteStateAge() override { return m_fBlendAge; }
  // A received blend level (type 41): taken only while the online flag byte has bit 0.
  void SetRemoteState(int32_t nValue) override;
  void MarkSyncFlag() override {
    COrv7ObjAircraft::MarkSyncFlag();
    m_forecast.m_uFlags |= COrv7Obj_Forecast::kForced;
  }
  // The player-type bits (1: bit 0, 2: bit 1, 3: both) from m_nPlayerType.
  void BindComponents() override;
  // Base movement; a living mirror's effects then take their frame step (vapour from its
  // manoeuvres, landing dust, visibility), as a flown aircraft's do.
  int32_t UpdateMovement(float dt) override;
  // Its destruction also stops the damage smoke of point group 21.
  bool Destroy(uint32_t uCause, float fEffectScale) override;
  // The wreck's falling smoke starts with the shot-down step (then the base's sound stop).
  void OnShotDown() override;
  // A destroyed mirror going out of play leaves its wreck's transform to the camera's wreck
  // snapshot, bursts (aircraft effect 2) and plays the mission's explosion; then the base.
  void Deactivate() override;

  enum : int32_t { kDamageNone = 0, kDamaged = 1, kDamageDestroyed = 6 };
  static constexpr float kBlendAgeAtReset = 3600.0f;

  COrv7Obj_Forecast m_forecast;
  COrv7Obj_Dfm* m_pDfm = nullptr;
  COrv7Obj_OnlineStealth m_stealth;
  COrv7Obj_Stagger m_stagger;
  int32_t m_nDamageState = kDamageNone;
  int32_t m_nBlendLevel = 0;
  float m_fBlendAge = kBlendAgeAtReset;
  int32_t m_anFormationNode[4] = {-1, -1, -1, -1};
  float m_fGroundHeight = 0.0f;
  // The session player's type (the player record's) and the flag bits made from it.
  int32_t m_nPlayerType = 0;
  uint32_t m_uPlayerTypeFlags = 0;
  // Bit 0: the mirror takes received blend levels.
  uint8_t m_uOnlineFlagByte = 1;
  // The hit sphere is the local aircraft's, taken for want of a model.
  bool m_bBorrowedHitShape = false;
};

class COrv7ObjOnlineHeli : public COrv7ObjHeli {
public:
  static COrv7ObjOnlineHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineHeli, kObjKindOtherPlayerHeli, kObjKindOnlineHeli, kObjKindOnlineBotHeli>(p); }
  static const COrv7ObjOnlineHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineHeli, kObjKindOtherPlayerHeli, kObjKindOnlineHeli, kObjKindOnlineBotHeli>(p); }
  COrv7ObjOnlineHeli() {
    m_nKind = kObjKindOnlineHeli;
    m_stealth.Initialize(this);
  }
  // The forecast places it, then the stealth step; the helicopter's own logic does not run.
  void UpdateLogic(float dt, int32_t /*nWord*/) override {
    m_forecast.Update(dt);
    m_stealth.Update(dt);
  }
  void Reset() override {
    COrv7ObjHeli::Reset();
    m_stealth.Reset();
    m_afAim[0] = m_afAim[1] = 0.0f;
    m_afAim[2] = 1.0f;
    m_forecast.Setup(this);
  }
  void Activate() override {
    const bool bWasActive = HasState(kActivated);
    COrv7ObjHeli::Activate();
    if (!bWasActive && HasState(kActivated)) {
      m_forecast.SetOwner(this);
      m_forecast.ForceState(GetPosition(), m_current.GetMatrix());
    }
  }
  void OnDetected(int32_t /*a*/, int32_t /*b*/) override { m_stealth.MarkDetected(); }
  bool IsOnlineMirror() const override { return true; }
  void* GetOnlineForecast() override { return &m_forecast; }
  float GetMoveSpeed() override { return m_forecast.m_fSpeed; }
  int32_t GetStealth() override { return static_cast<int32_t>(m_stealth.GetStealthLevel()); }
  void MarkSyncFlag() override {
    COrv7ObjHeli::MarkSyncFlag();
    m_forecast.m_uFlags |= COrv7Obj_Forecast::kForced;
  }
  COrv7Obj_OnlineStealth m_stealth;
  COrv7Obj_Forecast m_forecast;
  float m_afAim[3] = {0, 0, 1};
};

class COrv7ObjOnlineGround : public COrv7ObjGround {
public:
  static COrv7ObjOnlineGround* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineGround, kObjKindOnlineGround>(p); }
  static const COrv7ObjOnlineGround* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineGround, kObjKindOnlineGround>(p); }
  COrv7ObjOnlineGround() { m_nKind = kObjKindOnlineGround; }
  // Only the forecast moves it; the ground unit's own logic never runs.
  void UpdateLogic(float dt, int32_t /*nWord*/) override { m_forecast.Update(dt); }
  void Reset() override {
    COrv7ObjGround::Reset();
    m_forecast.Setup(this);
  }
  void Activate() override {
    const bool bWasActive = HasState(kActivated);
    COrv7ObjGround::Activate();
    if (!bWasActive && HasState(kActivated)) {
      m_forecast.SetOwner(this);
      m_forecast.ForceState(GetPosition(), m_current.GetMatrix());
    }
  }
  bool IsOnlineMirror() const override { return true; }
  void* GetOnlineForecast() override { return &m_forecast; }
  float GetMoveSpeed() override { return m_forecast.m_fSpeed; }
  void MarkSyncFlag() override {
    COrv7ObjGround::MarkSyncFlag();
    m_forecast.m_uFlags |= COrv7Obj_Forecast::kForced;
  }
  COrv7Obj_Forecast m_forecast;
};

// A received air-strike-mode record (type 20): handle, kind 0..6, values A and B.
struct SOnlineAsmRecord {
  uint32_t uHandle = 0xFFFFu;
  int32_t nKind = 0;
  int32_t nValueA = 0;
  int32_t nValueB = 0;
};
static_assert(sizeof(SOnlineAsmRecord) == 16);

// The pending remote packet of a mirrored player (a join-in-progress target entry).
struct SOnlinePendingPacket {
  uint8_t uMode = 3;
  uint8_t uSubMode = 5;
  uint8_t uPlayer = 16;
  uint8_t uUnused = 0;
  uint32_t uTarget = 0xFFFFu;
  int32_t nValueA = 0;
  int32_t nValueB = 0;
};
static_assert(sizeof(SOnlinePendingPacket) == 16);

class COrv7ObjOtherPlayerPlane : public COrv7ObjOnlineAircraft {
public:
  static COrv7ObjOtherPlayerPlane* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerPlane, kObjKindOtherPlayerPlane>(p); }
  static const COrv7ObjOtherPlayerPlane* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerPlane, kObjKindOtherPlayerPlane>(p); }
  enum : uint32_t { kAsmRequested = 0x01, kAsmActive = 0x02, kAsmKind1A = 0x08, kAsmKind1B = 0x10, kAsmRenewed = 0x20 };
  COrv7ObjOtherPlayerPlane() {
    m_nKind = kObjKindOtherPlayerPlane;
    m_online.SetOwner(this);
    // No member until the session's player record is bound to it.
    m_online.m_nMemberIndex = -1;
    m_pOnline = &m_online;
  }
  ~COrv7ObjOtherPlayerPlane() override { m_pOnline = nullptr; }
  bool IsOtherPlayer() const override { return true; }
  void Reset() override;
  bool IsInAsm() const { return (m_uPlayerTypeFlags & 0x2u) && (m_uAsmState & kAsmActive); }
  int32_t GetAsmValueA() const { return IsInAsm() ? m_nAsmValueA : 0; }
  int32_t GetAsmValueB() const { return IsInAsm() ? m_nAsmValueB : 0; }
  // A wingman's air-strike run reads as its DFM state.
  bool IsInDfm() override { return IsInAsm(); }
  int32_t GetDfmValueA() override { return GetAsmValueA(); }
  int32_t GetDfmValueB() override { return GetAsmValueB(); }
  // A received air-strike-mode record; true when it changed the state.
  bool OnRemoteAsmPacket(const SOnlineAsmRecord& record);
  void OnRemoteDfmPacket(const void* pPacket) override;
  void SetPendingRemotePacket(const void* pPacket) override;
  void ApplyPendingRemotePacket() override;
  // The circle sample of this player's chase: its circle takes it while this aircraft chases the
  // local player and the local player escapes.
  bool OnRemoteInput(const SDfmCircleData* pRecord, const float* pfTime) override;

  COrv7Obj_Online m_online;
  uint32_t m_uAsmState = 0;
  int32_t m_nAsmValueA = 0;
  int32_t m_nAsmValueB = 0;
  SOnlinePendingPacket m_pending;
};

class COrv7ObjOtherPlayerHeli : public COrv7ObjOnlineHeli {
public:
  static COrv7ObjOtherPlayerHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerHeli, kObjKindOtherPlayerHeli>(p); }
  static const COrv7ObjOtherPlayerHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerHeli, kObjKindOtherPlayerHeli>(p); }
  COrv7ObjOtherPlayerHeli() {
    m_nKind = kObjKindOtherPlayerHeli;
    m_online.SetOwner(this);
    m_maneuver.SetOwner(this);
    // No member until the session's player record is bound to it.
    m_online.m_nMemberIndex = -1;
    m_pOnline = &m_online;
  }
  ~COrv7ObjOtherPlayerHeli() override { m_pOnline = nullptr; }
  bool IsOtherPlayer() const override { return true; }
  void Reset() override {
    COrv7ObjOnlineHeli::Reset();
    m_maneuver.Reset();
    m_pending = SOnlinePendingPacket();
  }
  // The online helicopter's step; while a manoeuvre plays, it places the helicopter.
  void UpdateLogic(float dt, int32_t nWord) override;
  // A received rolling record (type 24): the record's velocity, then the manoeuvre of its kind.
  void OnRemoteManeuverPacket(const void* pPacket) override;
  void StartManeuver(int32_t nKind) { m_maneuver.Start(nKind, nullptr); }
  void SetPendingRemotePacket(const void* pPacket) override;
  // Takes the pending entry and puts it back to rest; mode 0 sets the target.
  void ApplyPendingRemotePacket() override;
  COrv7Obj_Online m_online;
  COrv7Obj_MayaManeuver m_maneuver;
  SOnlinePendingPacket m_pending;
};

// A bot simulated on another peer: the other player's aircraft class answering as a bot.
class COrv7ObjOnlineBotAircraft : public COrv7ObjOtherPlayerPlane {
public:
  static COrv7ObjOnlineBotAircraft* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineBotAircraft, kObjKindOnlineBotAircraft>(p); }
  static const COrv7ObjOnlineBotAircraft* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineBotAircraft, kObjKindOnlineBotAircraft>(p); }
  COrv7ObjOnlineBotAircraft() { m_nKind = kObjKindOnlineBotAircraft; }
  bool IsOtherPlayer() const override { return false; }
  bool IsBot() const override { return true; }
};

class COrv7ObjOnlineBotHeli : public COrv7ObjOtherPlayerHeli {
public:
  static COrv7ObjOnlineBotHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineBotHeli, kObjKindOnlineBotHeli>(p); }
  static const COrv7ObjOnlineBotHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineBotHeli, kObjKindOnlineBotHeli>(p); }
  COrv7ObjOnlineBotHeli() { m_nKind = kObjKindOnlineBotHeli; }
  bool IsOtherPlayer() const override { return false; }
  bool IsBot() const override { return true; }
};

// The support aircraft as other peers see it: an online aircraft mirror answering as one.
class COrv7ObjOnlineSupportAircraft : public COrv7ObjOnlineAircraft {
public:
  bool IsSupportAircraft() const override { return true; }
};

}  // namespace ORV
