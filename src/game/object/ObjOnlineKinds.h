// The online mirrors, other players' aircraft, bots and support aircraft as the object factory
// makes them. Least forms: each is its base class with its object kind and its answers to the
// player, other-player, bot and support tests; their own steps are not built.
#pragma once

#include "game/object/ObjAircraft.h"
#include "game/object/ObjForecast.h"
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
  // Makes the online dogfight object for an online aircraft, owned by it; the mission's DFM
  // service installs it (none installed: the aircraft gets none).
  using DfmMaker = COrv7Obj_Dfm* (*)(COrv7ObjBase* pOwner);
  static void SetDfmMaker(DfmMaker pfnMaker);
  static DfmMaker GetDfmMaker();

  COrv7ObjOnlineAircraft() {
    m_nKind = kObjKindOnlineAircraft;
    m_stealth.Initialize(this);
  }
  ~COrv7ObjOnlineAircraft() override;
  COrv7ObjOnlineAircraft(const COrv7ObjOnlineAircraft&) = delete;
  COrv7ObjOnlineAircraft& operator=(const COrv7ObjOnlineAircraft&) = delete;

  // Base Setup, then the online dogfight object with this aircraft as its owner.
  void Setup() override;
  // Base Reset; the online dogfight object, the stagger and the stealth reset, the forecast set up
  // for this aircraft.
  void Reset() override;
  // Base Activate; once it activates, the forecast takes the aircraft's current state.
  void Activate() override;
  // The frame step: the forecast places the mirror, then the online dogfight object, the stagger
  // (on the next rotation) and the stealth step.
  void UpdateLogic(float dt, int32_t nWord) override;
  void OnDetected(int32_t /*a*/, int32_t /*b*/) override { m_stealth.MarkDetected(); }
  bool IsOnlineMirror() const override { return true; }
  bool IsOnlineAircraft() const override { return true; }
  float GetMoveSpeed() override { return m_forecast.m_fSpeed; }
  COrv7Obj_Dfm* GetDfm() override { return m_pDfm; }
  void* GetOnlineForecast() override { return &m_forecast; }

  COrv7Obj_Forecast m_forecast;
  COrv7Obj_Dfm* m_pDfm = nullptr;
  COrv7Obj_OnlineStealth m_stealth;
  COrv7Obj_Stagger m_stagger;
};

class COrv7ObjOnlineHeli : public COrv7ObjHeli {
public:
  static COrv7ObjOnlineHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineHeli, kObjKindOtherPlayerHeli, kObjKindOnlineHeli, kObjKindOnlineBotHeli>(p); }
  static const COrv7ObjOnlineHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineHeli, kObjKindOtherPlayerHeli, kObjKindOnlineHeli, kObjKindOnlineBotHeli>(p); }
  COrv7ObjOnlineHeli() {
    m_nKind = kObjKindOnlineHeli;
    m_stealth.Initialize(this);
  }
  void UpdateLogic(float dt, int32_t nWord) override {
    COrv7ObjHeli::UpdateLogic(dt, nWord);
    m_stealth.Update(dt);
  }
  void Reset() override {
    COrv7ObjHeli::Reset();
    m_stealth.Reset();
  }
  void OnDetected(int32_t /*a*/, int32_t /*b*/) override { m_stealth.MarkDetected(); }
  COrv7Obj_OnlineStealth m_stealth;
};

class COrv7ObjOnlineGround : public COrv7ObjGround {
public:
  static COrv7ObjOnlineGround* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineGround, kObjKindOnlineGround>(p); }
  static const COrv7ObjOnlineGround* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOnlineGround, kObjKindOnlineGround>(p); }
  COrv7ObjOnlineGround() { m_nKind = kObjKindOnlineGround; }
};

class COrv7ObjOtherPlayerPlane : public COrv7ObjOnlineAircraft {
public:
  static COrv7ObjOtherPlayerPlane* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerPlane, kObjKindOtherPlayerPlane>(p); }
  static const COrv7ObjOtherPlayerPlane* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerPlane, kObjKindOtherPlayerPlane>(p); }
  COrv7ObjOtherPlayerPlane() { m_nKind = kObjKindOtherPlayerPlane; }
  bool IsOtherPlayer() const override { return true; }
};

class COrv7ObjOtherPlayerHeli : public COrv7ObjOnlineHeli {
public:
  static COrv7ObjOtherPlayerHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerHeli, kObjKindOtherPlayerHeli>(p); }
  static const COrv7ObjOtherPlayerHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjOtherPlayerHeli, kObjKindOtherPlayerHeli>(p); }
  COrv7ObjOtherPlayerHeli() { m_nKind = kObjKindOtherPlayerHeli; }
  bool IsOtherPlayer() const override { return true; }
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
