/*
 * Paces the aircraft states this machine sends to the other players. Once per new mission time the
 * pass first sends, on the host, the bots that are due to each player, then the local aircraft to
 * each member whose interval has run out. That interval comes from a distance class, refreshed
 * just before it is used, and is corrected for speed, helicopters and dogfights. Bots are paced by
 * per-bot, per-player action timers, the local aircraft by the online part's shared timers. Reset
 * has to run when a mission is reset, because two of the distance limits depend on the radar
 * range.
 */
#include "online/mission/ObjSendInterval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "online/MissionOnline.h"

namespace ORV::OnlineGame {

namespace {

// Per distance class 2..6: base interval, speed factor, helicopter offset.
constexpr float kBase[5] = {0.5f, 0.7f, 1.1f, 3.1f, 5.0f};
constexpr float kSpeedFactor[5] = {-0.05f, -0.08f, -0.1f, -0.3f, -0.2f};
constexpr float kHeliOffset[5] = {0.1f, 0.15f, 0.1f, 0.5f, 1.0f};
// Scales kHeliSpeed to about 1, so two aircraft at that speed add up to 2; in class 4 this gives
// 1.1 + 2 * -0.1 = 0.9 s.
constexpr float kSpeedScale = 0.0035999713f;
constexpr float kHeliSpeed = 277.78f;
constexpr uint32_t kNoHandle = 0xFFFFu;

// Only the low 16 bits count, so 0xFFFF and 0xFFFFFFFF both mean no object.
bool IsNone(uint32_t u) { return static_cast<int16_t>(u & 0xFFFFu) == -1; }

// ORV_ONLINE_STATE_INTERVAL (seconds, 0.02 to 10): the local aircraft's states go to every member
// at that fixed pace instead of the distance classes' (the mirror lag bench runs its rates so);
// unset or out of range: the classes' pace. Read once.
float FixedStateInterval() {
  static const float s_f = [] {
    const char* p = std::getenv("ORV_ONLINE_STATE_INTERVAL");
    if (!p || !*p) return 0.0f;
    char* pEnd = nullptr;
    const float f = std::strtof(p, &pEnd);
    // Trailing text rejects the whole value ("0.5s" reads as unset), and NaN fails the range test;
    // 0 means no fixed pace.
    return (pEnd && *pEnd == 0 && f >= 0.02f && f <= 10.0f) ? f : 0.0f;
  }();
  return s_f;
}

// Stays squared because the class limits are squares too.
float Distance2(const SSyncObjectView& a, const SSyncObjectView& b) {
  float f = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a.afPosition[i] - b.afPosition[i];
    f += d * d;
  }
  return f;
}

bool IsPursuer(const SSyncDfmView& d, uint32_t uHandle) {
  // Empty pursuer slots hold 0xFFFF, so without this test a missing object would match one of
  // them.
  if (IsNone(uHandle)) return false;
  for (uint32_t u : d.auPursuers)
    if (u == uHandle) return true;
  return false;
}

// The local dogfight targets player n's object, with flag 2 and without flag 0x20.
bool TargetsWithoutFlag20(const SSyncDfmView& d, uint32_t uHandle) {
  return d.bPresent && (d.uFlags & COrv7NetGameObjSendInterval::kDfmFlag2) &&
         !(d.uFlags & COrv7NetGameObjSendInterval::kDfmFlag20) && !IsNone(uHandle) && d.uTarget == uHandle;
}

COrv7MissionOnline::STimer& PacingTimer(int32_t n) { return COrv7MissionOnline::GetTimer(2 + n); }

}  // namespace

// The limits are static and thus shared by all instances. A radar range of 13000 gives 15000 and
// 20000 squared, the same as the initial values; a negative or non-finite range counts as 0.
void COrv7NetGameObjSendInterval::ResetLimits(float fRadarRange) {
  const float r = std::isfinite(fRadarRange) && fRadarRange > 0.0f ? fRadarRange : 0.0f;
  s_afLimit[2] = (r + 2000.0f) * (r + 2000.0f);
  s_afLimit[3] = (r + 7000.0f) * (r + 7000.0f);
  m_uOverride = 0;
}

// The first limit that holds the squared distance decides: 5000 apart is 25,000,000, above
// 9,000,000 but within 36,000,000, so class 3. If either object is missing the distance stays 0
// and the class is 2; a non-finite distance ends up in class 6.
void COrv7NetGameObjSendInterval::UpdateDistanceClass(const IOrv7ObjectStateWorld& world, int32_t n) {
  if (n < 0 || n >= kStatePlayers) return;
  SSyncObjectView local, other;
  float d2 = 0.0f;
  if (world.GetLocalAircraft(&local) && world.GetPlayerObject(n, &other)) d2 = Distance2(local, other);
  if (!std::isfinite(d2)) d2 = s_afLimit[3] * 2.0f;
  int32_t k = 6;
  for (int32_t i = 0; i < 4; ++i)
    if (d2 <= s_afLimit[i]) {
      k = 2 + i;
      break;
    }
  m_anClass[n] = k;
}

// The early returns are ordered and the first match wins: co-op client, no usable local aircraft,
// no usable other object or override, then dogfight. Only after them do class and speed count.
float COrv7NetGameObjSendInterval::GetSendInterval(const IOrv7ObjectStateWorld& world, int32_t n, bool bIgnoreDogfight,
                                                   bool bNoSpeed) const {
  if (world.IsCoop() && !world.IsHost() && !bNoSpeed) return 0.1f;
  SSyncObjectView local, other;
  if (!world.GetLocalAircraft(&local) || !local.bUsable) return 5.0f;
  if (n < 0 || n >= kStatePlayers || !world.GetPlayerObject(n, &other) || !other.bUsable || m_uOverride) return 1.0f;
  SSyncDfmView dfm;
  const bool bDfm = world.GetLocalDfm(&dfm) && dfm.bPresent;
  if (!bIgnoreDogfight && bDfm) {
    if (IsPursuer(dfm, other.uHandle) && !(dfm.uFlags & kDfmFlag40)) return 0.1f;
    if (TargetsWithoutFlag20(dfm, other.uHandle)) return dfm.fSampleInterval;
  }
  int32_t k = m_anClass[n];
  if (k < 2 || k > 6) k = 2;
  // A dogfight pulls the middle classes down to the closest one, so class 4 starts from 0.5 s
  // instead of 1.1 s; classes 5 and 6 keep their pace.
  if (!bIgnoreDogfight && bDfm && (dfm.uFlags & (kDfmFlag1 | kDfmFlag2)) && (k == 3 || k == 4)) k = 2;
  const int32_t i = k - 2;
  float s = 0.0f;
  if (!bNoSpeed) {
    const float fOther = other.bHeli ? kHeliSpeed : other.fSpeed;
    s = (fOther + local.fSpeed) * kSpeedScale * kSpeedFactor[i];
    if (local.bHeli) s += kHeliOffset[i];
    if (!std::isfinite(s)) s = 0.0f;
  }
  float f = kBase[i] + s;
  if (world.IsCoop() && local.bHeli) return std::max(f * 0.5f, 0.3f);
  return std::max(f, 0.2f);
}

void COrv7ObjectStateSender::Reset(const IOrv7ObjectStateWorld& world) {
  m_interval.ResetLimits(world.GetRadarRange());
  // Lets the next pass run even if the mission time equals that of the last one.
  m_bHasLast = false;
  std::fill(std::begin(m_afMemberInterval), std::end(m_afMemberInterval), 0.0f);
}

bool COrv7ObjectStateSender::SendOne(IOrv7ObjectStateWorld& world, IOrv7ObjectStateSink& sink, uint32_t uHandle,
                                     int32_t n, bool bLocal) {
  bool bDogfightPart = false;
  if (bLocal) {
    SSyncDfmView dfm;
    int32_t* pMarker = world.DogfightMarker();
    if (pMarker && world.GetLocalDfm(&dfm) && dfm.bPresent && (dfm.uFlags & COrv7NetGameObjSendInterval::kDfmFlag4) &&
        !(dfm.uFlags & COrv7NetGameObjSendInterval::kDfmFlag40)) {
      // The phase is read before it advances: from 0 the marker goes 1, 2, 1, so the dogfight part
      // goes with the second send and every other one after it.
      bDogfightPart = *pMarker == 1;
      *pMarker = *pMarker == 1 ? 2 : 1;
    }
  }
  SForecastAircraft a;
  if (!world.ReadAircraft(uHandle, &a, bDogfightPart)) return false;
  SObjForecastSerialize s;
  const int32_t nToggle = bDogfightPart ? 1 : 0;
  s.Set(a, &nToggle);
  sink.SendState(s, n);
  return true;
}

int32_t COrv7ObjectStateSender::Send(IOrv7ObjectStateWorld& world, IOrv7ObjectStateSink& sink) {
  if (world.IsSendingHeld()) return 0;
  const float fNow = world.GetMissionTime();
  // A repeated call at an unchanged mission time sends nothing.
  if (m_bHasLast && fNow == m_fLastTime) return 0;
  m_bHasLast = true;
  m_fLastTime = fNow;
  int32_t nSent = 0;

  if (world.IsHost()) {
    uint32_t auBots[kMaxBots];
    const int32_t nBots = std::clamp(world.CollectBots(auBots, kMaxBots), 0, kMaxBots);
    for (int32_t n = 1; n < kStatePlayers && nBots > 0; ++n) {
      SSyncObjectView other;
      if (!world.GetPlayerObject(n, &other) || !other.bOtherPlayerAircraft || !other.bSyncActive) continue;
      const uint32_t uTarget = world.GetPlayerTarget(n);
      SObjForecastHostAllControlNpc batch;
      uint32_t auTaken[kBatch];
      int32_t nTaken = 0;
      for (int32_t i = 0; i < nBots && nTaken < kBatch; ++i) {
        const float fThreshold = world.IsCoop() && uTarget == auBots[i] ? kCoopTargetInterval : kBotInterval;
        // Bots left over when the batch is full keep their timers running and stay due for the
        // next pass.
        if (!(world.GetActionTimer(auBots[i], n) >= fThreshold)) continue;
        SForecastAircraft a;
        if (!world.ReadAircraft(auBots[i], &a, false)) continue;
        batch.aEntry[nTaken].Set(a);
        auTaken[nTaken++] = auBots[i];
      }
      // Three or more due bots travel as one batch, which adds 1 to the count; one or two go as
      // single states.
      if (nTaken >= 3) {
        sink.SendBatch(batch, n);
        ++nSent;
      } else {
        for (int32_t i = 0; i < nTaken; ++i, ++nSent) sink.SendState(batch.aEntry[i], n);
      }
      // Only bots that were taken restart, so one whose read failed is tried again next pass.
      for (int32_t i = 0; i < nTaken; ++i) world.StartActionTimer(auTaken[i], n);
    }
  }

  SSyncObjectView local;
  if (!world.GetLocalAircraft(&local) || !local.bUsable || !local.bVisible) return nSent;
  SSyncDfmView dfm;
  const bool bDfm = world.GetLocalDfm(&dfm) && dfm.bPresent;
  for (int32_t n = 0; n < kStatePlayers; ++n) {
    SSyncObjectView other;
    const bool bAircraft = world.GetPlayerObject(n, &other) && other.bOtherPlayerAircraft;
    // A member without an aircraft here gets the interval of a player whose object is missing.
    if (!bAircraft && !world.IsPlayingWithoutAircraft(n)) continue;
    // The player targeted in this kind of dogfight gets no state from this pass, so its stored
    // interval and timer stay untouched.
    if (bAircraft && bDfm && TargetsWithoutFlag20(dfm, other.uHandle)) continue;
    if (bAircraft && !other.bSyncActive) continue;
    m_interval.UpdateDistanceClass(world, n);
    float fInterval = m_interval.GetSendInterval(world, n, false, false);
    if (n == 0 && bDfm && (dfm.uFlags & COrv7NetGameObjSendInterval::kDfmFlag4) && dfm.bBotPursuer) fInterval = 0.1f;
    // Applied last, so a fixed pace also overrides the 0.1 s above, but not the skips before it.
    if (const float fFixed = FixedStateInterval(); fFixed > 0.0f) fInterval = fFixed;
    // Stored before the timer test, so GetMemberInterval is current even in passes that send
    // nothing to this member.
    m_afMemberInterval[n] = fInterval;
    COrv7MissionOnline::STimer& t = PacingTimer(n);
    if (!(t.fValue >= fInterval)) continue;
    if (SendOne(world, sink, local.uHandle, n, true)) ++nSent;
    // Restarts even when SendOne could not read the aircraft; the next try then waits a full
    // interval.
    t.Start(0.0f, true);
  }
  return nSent;
}

}  // namespace ORV::OnlineGame
