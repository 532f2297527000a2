// How often this machine tells each other player where its aircraft (and, on the host, its bots)
// are: a per-player interval from distance, closing speed and dogfights, and the once-a-frame pass
// that sends the forecast states. The objects are read through IOrv7ObjectStateWorld, which the
// game installs.
#pragma once
#include <cstdint>

#include "online/packets/ForecastData.h"

namespace ORV::OnlineGame {

constexpr int32_t kStatePlayers = 16;

// One object as the pass reads it.
struct SSyncObjectView {
  uint32_t uHandle = 0xFFFFu;
  bool bUsable = false;      // present, not destroyed and active
  bool bVisible = false;
  bool bOtherPlayerAircraft = false;  // another player's aircraft (a mirrored player)
  bool bSyncActive = false;  // it has an online-sync component not marked inactive
  bool bHeli = false;
  float afPosition[3] = {0, 0, 0};
  float fSpeed = 0.0f;
};

// The local aircraft's dogfight component.
struct SSyncDfmView {
  bool bPresent = false;
  uint32_t uFlags = 0;
  uint32_t auPursuers[4] = {0xFFFFu, 0xFFFFu, 0xFFFFu, 0xFFFFu};
  uint32_t uTarget = 0xFFFFu;
  float fSampleInterval = 0.1f;
  bool bBotPursuer = false;  // one of the pursuers is a bot
};

class IOrv7ObjectStateWorld {
public:
  virtual ~IOrv7ObjectStateWorld() = default;
  // The battle's result is being decided or known, or an interrupt waits.
  virtual bool IsSendingHeld() const = 0;
  virtual float GetMissionTime() const = 0;
  virtual bool IsHost() const = 0;
  // Mission rules in online play (co-op).
  virtual bool IsCoop() const = 0;
  virtual float GetRadarRange() const = 0;
  virtual bool GetLocalAircraft(SSyncObjectView* pOut) const = 0;
  // Player n's object; false when there is none.
  virtual bool GetPlayerObject(int32_t n, SSyncObjectView* pOut) const = 0;
  // Player n plays the battle on its own machine but has no aircraft mirrored here (shot down
  // and not back yet): it still sees the others fly, so it still gets their states.
  virtual bool IsPlayingWithoutAircraft(int32_t /*n*/) const { return false; }
  virtual bool GetLocalDfm(SSyncDfmView* pOut) const = 0;
  // The host's bots that are active, visible, alive, unflagged and simulated here; at most nCapacity.
  virtual int32_t CollectBots(uint32_t* puHandles, int32_t nCapacity) const = 0;
  virtual float GetActionTimer(uint32_t uBot, int32_t n) const = 0;
  virtual void StartActionTimer(uint32_t uBot, int32_t n) = 0;
  // Player n's current target (0xFFFF none).
  virtual uint32_t GetPlayerTarget(int32_t n) const = 0;
  // The aircraft as the serialised form encodes it; false when it is gone. bDogfightPart: the
  // sender's dogfight marker moved from 1 to 2 on this send.
  virtual bool ReadAircraft(uint32_t uHandle, SForecastAircraft* pOut, bool bDogfightPart) = 0;
  // The local dogfight component's two-phase marker (0, 1, 2); advanced by the pass.
  virtual int32_t* DogfightMarker() = 0;
};

class COrv7NetGameObjSendInterval {
public:
  enum : uint32_t { kDfmFlag1 = 0x1, kDfmFlag2 = 0x2, kDfmFlag4 = 0x4, kDfmFlag20 = 0x20, kDfmFlag40 = 0x40 };
  virtual ~COrv7NetGameObjSendInterval() = default;

  // Class 4 and 5 limits from the radar range; clears the override word.
  void ResetLimits(float fRadarRange);
  void UpdateDistanceClass(const IOrv7ObjectStateWorld& world, int32_t n);
  float GetSendInterval(const IOrv7ObjectStateWorld& world, int32_t n, bool bIgnoreDogfight, bool bNoSpeed) const;
  // Set while the battle's result is decided: every other player gets 1 s.
  void SetOverride(bool bOn) { m_uOverride = bOn ? 1u : 0u; }
  int32_t GetDistanceClass(int32_t n) const { return n >= 0 && n < kStatePlayers ? m_anClass[n] : 2; }
  const float* GetLimits() const { return s_afLimit; }

private:
  int32_t m_anClass[kStatePlayers] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  uint32_t m_uOverride = 0;
  static inline float s_afLimit[4] = {9000000.0f, 36000000.0f, 225000000.0f, 400000000.0f};
};

// What the pass sends: one serialised state to a player, or the host's batch.
class IOrv7ObjectStateSink {
public:
  virtual ~IOrv7ObjectStateSink() = default;
  virtual void SendState(const SObjForecastSerialize& state, int32_t n) = 0;
  virtual void SendBatch(const SObjForecastHostAllControlNpc& batch, int32_t n) = 0;
};

// The once-a-frame object-state pass. The online part's timers 2 + n (counting up) pace the
// local aircraft to player n.
class COrv7ObjectStateSender {
public:
  static constexpr int32_t kMaxBots = 256;
  static constexpr int32_t kBatch = kForecastBatchEntries;
  static constexpr float kBotInterval = 0.4f;
  static constexpr float kCoopTargetInterval = 0.1f;

  COrv7NetGameObjSendInterval& Interval() { return m_interval; }
  // At the online mission's reset: the limits from the radar range; the next pass sends.
  void Reset(const IOrv7ObjectStateWorld& world);
  // Returns how many states were sent.
  int32_t Send(IOrv7ObjectStateWorld& world, IOrv7ObjectStateSink& sink);
  // The interval the last pass chose for the local aircraft's states to player n (0 before any,
  // or outside 0..15). Distance and speeds are the same seen from either side, so it is also the
  // pace at which n's own states come here.
  float GetMemberInterval(int32_t n) const { return n >= 0 && n < kStatePlayers ? m_afMemberInterval[n] : 0.0f; }

private:
  bool SendOne(IOrv7ObjectStateWorld& world, IOrv7ObjectStateSink& sink, uint32_t uHandle, int32_t n, bool bLocal);

  COrv7NetGameObjSendInterval m_interval;
  float m_fLastTime = -1.0f;
  bool m_bHasLast = false;
  float m_afMemberInterval[kStatePlayers] = {};
};

}  // namespace ORV::OnlineGame
