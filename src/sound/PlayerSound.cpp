/*
 * Turns the input block m_in into the voices of the player's vehicle. A shared base runs the two
 * gun voices, the view blend and the weather loop, and the plane, helicopter, door gunner, bomber
 * and gunship classes add their own engine, rotor or drone loops. Start has to come first, because
 * the vehicle updates return early while m_bStarted is 0, and StopAll clears that flag again.
 * Handles keep the voices from frame to frame, while Update moves them and writes their controls.
 * The emergency landing at the end is a separate task with its own phases, which reads the sound
 * world instead of m_in.
 */
#include "sound/PlayerSound.h"

#include <algorithm>
#include <cmath>

#include "sound/Sound.h"
#include "sound/SoundWorld.h"

namespace {

constexpr uint32_t kGunBank = 3;
constexpr uint32_t kPitchBank = 7;
constexpr int32_t kPitchCue = 2;
constexpr int32_t kTopPriority = 32767;
constexpr uint32_t kEnvironmentBank = 10;
constexpr uint32_t kCueBank = 1;
constexpr uint32_t kSurfaceBank = 2;

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

void Place(COrv7SoundHandle& h, const zylib::Vector4& p, const zylib::Vector4& v) { h.SetPositionAndVelocity(p, v); }

}  // namespace

COrv7PlayerSoundBase::~COrv7PlayerSoundBase() {
  for (COrv7SoundHandle* h : {&m_gun, &m_secondGun, &m_environment}) {
    h->Stop(0);
    h->Release();
  }
}

// Current and target view start equal, so the first blend update sees a view change only if the
// index moves after this call.
void COrv7PlayerSoundBase::Start() {
  m_nCurrent = m_nTarget = m_in.nViewIndex;
  m_fBlend = Blend(m_in.nViewIndex);
}

void COrv7PlayerSoundBase::StopAll() {
  for (COrv7SoundHandle* h : {&m_gun, &m_secondGun, &m_environment}) h->Stop(0);
  m_bStarted = 0;
}

// Meant to be called again while the gun fires: each call zeroes the timer that UpdateGunTimers
// counts up, which holds the voice. m_nGunMode is 0 for an unpositioned voice and 1 for one that
// is moved with the player. Free view and view mode 1 restart a voice of the wrong mode; any other
// view keeps a playing voice as it is.
void COrv7PlayerSoundBase::PlayGun() {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  m_fGunTimer = 0.0f;
  if (m_in.bPitchDown) {
    m_gun.Stop(0);
    s->Play(&m_gun, kPitchBank, kPitchCue, kTopPriority);
    return;
  }
  auto Unpositioned = [&] {
    s->PlayByName(&m_gun, kGunBank, "VULCAN_REAR", kTopPriority);
    m_nGunMode = 0;
  };
  if (FreeView()) {
    if (m_gun.IsPlaying() && m_nGunMode == 1) return;
    m_gun.Stop(0);
    s->PlayAtByName(&m_gun, kGunBank, "VULCAN_REAR", nullptr, 100);
    m_nGunMode = 1;
  } else if (m_in.nViewMode == 1) {
    if (m_gun.IsPlaying() && m_nGunMode == 0) return;
    m_gun.Stop(0);
    Unpositioned();
  } else if (!m_gun.IsPlaying()) {
    Unpositioned();
  }
}

void COrv7PlayerSoundBase::PlaySecondGun() {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  if (m_in.nViewMode == 1 && m_in.bCameraTest) {
    if (!m_secondGun.IsPlaying() || m_nSecondGunMode != 0) {
      m_secondGun.Stop(0);
      s->Play(&m_secondGun, 2, 56, kTopPriority);
      m_nSecondGunMode = 0;
    }
  } else if (FreeView()) {
    if (!m_secondGun.IsPlaying() || m_nSecondGunMode != 1) {
      m_secondGun.Stop(0);
      s->PlayAt(&m_secondGun, 2, 56, nullptr, 100);
      m_nSecondGunMode = 1;
    }
  }
  // Reached in every view. It starts the voice for views that neither branch covers, and tries
  // once more, unpositioned, when a branch's play call left nothing playing.
  if (!m_secondGun.IsPlaying()) {
    s->Play(&m_secondGun, 2, 56, kTopPriority);
    m_nSecondGunMode = 0;
  }
  m_fSecondGunTimer = 0.0f;
}

void COrv7PlayerSoundBase::OnBulletHit(const zylib::Vector4& position) {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  // The handle only serves to start the cue; once it is released, nothing here can move or stop
  // the hit sound.
  COrv7SoundHandle h;
  s->PlayAt(&h, 2, 32, &position, kTopPriority);
  h.Release();
}

void COrv7PlayerSoundBase::OnMissileHit() {
  if (COrv7Sound* s = GetSoundManager()) s->PlayOneShot(2, 33, 100);
}

void COrv7PlayerSoundBase::UpdateGunTimers() {
  if (m_gun.IsSounding()) {
    m_fGunTimer += m_in.fDelta;
    // The voice ends only when the last PlayGun is more than kGunTail ago and the trigger is up.
    // While bGunFiring holds, the timer may run far past the limit, and the stop then comes in the
    // first update after release.
    if (m_fGunTimer > kGunTail && !m_in.bGunFiring) {
      m_gun.Stop(0);
      if (m_nKind == kKindHeli)
        if (COrv7Sound* s = GetSoundManager()) s->PlayOneShot(kGunBank, 28, 100);
      m_fGunTimer = 0.0f;
    }
  }
  if (m_secondGun.IsPlaying()) {
    m_fSecondGunTimer += m_in.fDelta;
    // No firing flag is checked here, so PlaySecondGun must come again within kGunTail to keep
    // this voice alive.
    if (m_fSecondGunTimer > kGunTail) m_secondGun.Stop(0);
  }
  if (m_nGunMode == 1) Place(m_gun, m_in.position, m_in.displacement);
  if (m_nSecondGunMode == 1) Place(m_secondGun, m_in.position, m_in.displacement);
}

// Moves m_fBlend in a straight line from the old view's blend to the new one's. The frame that
// sees a change only sets target and rate; the following frames step until the goal is reached.
void COrv7PlayerSoundBase::UpdateViewBlend() {
  const int32_t a = m_in.nViewIndex;
  if (m_bTransition && a == m_nCurrent) {
    m_fBlend += m_fRate * m_in.fDelta;
    const float fGoal = Blend(m_nTarget);
    // The sign of the rate picks the comparison. A rate of 0 has start and goal equal, so it
    // finishes on its first step; an overshoot is removed by the assignment of the exact target
    // blend below.
    if ((m_fRate > 0.0f && m_fBlend >= fGoal) || (m_fRate <= 0.0f && m_fBlend <= fGoal)) {
      // Index 3 exists only as the goal of a change from view 2 to view 0; once reached it is
      // folded back, and the blend becomes that of view 0.
      if (m_nTarget == 3) m_nTarget = 0;
      m_nCurrent = m_nTarget;
      m_fBlend = Blend(m_nTarget);
      m_bTransition = 0;
      if (m_nTarget != 0) m_fDistanceFactor = 0.0f;
    }
  } else {
    m_fBlend = Blend(m_nCurrent);
    if (a != m_nCurrent) {
      // A change in the middle of a transition starts from the blend of the view last entered, not
      // from the value reached so far.
      m_nTarget = a == 0 && m_nCurrent == 2 ? 3 : a;
      m_bTransition = 1;
      // Blend change per unit of fDelta. A rise of 0.6 gives 0.6 / 0.3 = 2 when going from view 1
      // to 2, and 0.6 / 1 = 0.6 for other changes.
      m_fRate = (Blend(m_nTarget) - Blend(m_nCurrent)) / (m_nCurrent == 1 && m_nTarget == 2 ? 0.3f : 1.0f);
      // Set at once, although the blend is still under way: the stepping branch above runs only
      // while the input view equals m_nCurrent.
      m_nCurrent = a;
    }
  }
  const COrv7Sound* s = GetSoundManager();
  const float* l = s ? s->GetListenerPositionRef() : nullptr;
  const float* f = s ? s->GetListenerFront() : nullptr;
  if (a == 0 && l) {
    const float dx = m_in.position.x - l[0], dy = m_in.position.y - l[1], dz = m_in.position.z - l[2];
    // Distance to the listener as 0..1, full from 100 units on: 25 units give 0.25. Views other
    // than 0 get 0.
    m_fDistanceFactor = std::clamp(std::sqrt(dx * dx + dy * dy + dz * dz), 0.0f, 100.0f) * 0.01f;
  } else {
    m_fDistanceFactor = 0.0f;
  }
  const float fDot = f ? f[0] * m_in.forward.x + f[1] * m_in.forward.y + f[2] * m_in.forward.z : 1.0f;
  // With unit vectors this is 0 when listener and vehicle face the same way, 0.5 at a right angle
  // and 1 when opposed. Without a listener front the dot counts as 1, which gives 0.
  m_fFacing = (1.0f - fDot) * 0.5f;
}

void COrv7PlayerSoundBase::UpdateEnvironment() {
  COrv7Sound* s = GetSoundManager();
  if (!s || !s->HasBank(kEnvironmentBank) || !m_in.bHasWeather) return;
  // At exactly the cloud height the camera no longer counts as below, and the weather loop stops.
  const bool bBelow = m_in.fCameraHeight < m_in.fCloudHeight;
  const float* w = m_in.afWeather;
  // The first weather value has precedence and takes cue 9. Cue 91 also plays with all weather
  // values at 0, provided the bank holds it. Both share one voice and start only when it is idle,
  // so neither cuts the other off.
  if (w[0] > 0.0f && bBelow) {
    if (!m_environment.IsPlaying()) s->Play(&m_environment, kEnvironmentBank, 9, kTopPriority);
  } else if ((w[1] > 0.0f || w[2] > 0.0f || s->HasCue(kEnvironmentBank, 91)) && bBelow) {
    if (!m_environment.IsPlaying()) s->Play(&m_environment, kEnvironmentBank, 91, kTopPriority);
  } else if (m_environment.IsSounding()) {
    m_environment.Stop(0);
  }
  m_environment.SetAisac(5, Clamp01(m_fBlend));
}

void COrv7PlayerSoundBase::StopStreamsNow() {
  StopAndReleaseVoices(&m_gun, 1);
  StopAndReleaseVoices(&m_secondGun, 1);
}

COrv7PlayerSoundPlane::~COrv7PlayerSoundPlane() {
  for (COrv7SoundHandle* h : {&m_engine, &m_afterburner, &m_nozzle, &m_objectA, &m_objectB, &m_slowDown, &m_speedUp}) {
    h->Stop(0);
    h->Release();
  }
  // Only released, without the stop that the loops above get.
  m_surface.Release();
}

void COrv7PlayerSoundPlane::Start() {
  COrv7PlayerSoundBase::Start();
  // Read once per start; UpdateEngine uses this copy, so a later change of the input has no effect
  // until the next Start.
  m_bAfterburner = m_in.bAfterburner ? 1 : 0;
  // A repeated Start finds the engine voice still there and resumes it if paused, instead of
  // playing a second one over it.
  if (m_engine.IsSounding()) {
    if (COrv7SoundPlayer* v = m_engine.GetVoice(); v && v->m_nState == kVoicePaused) v->SetPaused(false);
    m_bStarted = 1;
    return;
  }
  if (COrv7Sound* s = GetSoundManager()) s->PlayAtByName(&m_engine, kGunBank, "JET_REAR", nullptr, 0);
  // Must be set before Update, which would otherwise return without placing the new voice or
  // setting its controls.
  m_bStarted = 1;
  Update();
}

void COrv7PlayerSoundPlane::Update() {
  if (m_bStarted) UpdateEngine();
}

void COrv7PlayerSoundPlane::UpdateEngine() {
  if (!m_in.bHasPlayer) return;
  COrv7Sound* s = GetSoundManager();
  UpdateEnvironment();
  UpdateGunTimers();
  UpdateViewBlend();
  Place(m_engine, m_in.position, m_in.displacement);
  const float t = Clamp01(m_in.fThrottle);
  m_engine.SetAisac(4, t);
  m_engine.SetAisac(5, Clamp01(m_fBlend));
  m_engine.SetAisac(16, Clamp01(m_fDistanceFactor));
  m_engine.SetAisac(17, Clamp01(m_fFacing));
  m_fIntensity = 0.0f;
  if (m_bAfterburner) {
    if (t >= 0.9f) {
      // Spreads the top tenth of the throttle over 0..1: 0.9 gives 0, 0.95 gives 0.5 and 1.0 gives
      // 1.
      m_fIntensity = (t - 0.9f) * 10.0f;
      if (s && !m_afterburner.IsPlaying()) s->PlayAtByName(&m_afterburner, kGunBank, "JET_REAR_AB", nullptr, 100);
      Place(m_afterburner, m_in.engineLocator, m_in.displacement);
    } else {
      m_afterburner.Stop(0);
    }
    m_afterburner.SetAisac(3, Clamp01(m_fIntensity));
    m_afterburner.SetAisac(5, Clamp01(m_fBlend));
    m_afterburner.SetAisac(16, Clamp01(m_fDistanceFactor));
    m_afterburner.SetAisac(17, Clamp01(m_fFacing));
  }
  const float n = m_in.fNozzle, p = m_fPrevThrottle, q = m_fPrevNozzle;
  // Plays while the nozzle value rises and is still under 0.9. The throttle tested is last
  // frame's: a nozzle going from 0.4 to 0.5 after a throttle of 1.0 takes the fast cue, after 0.6
  // the slow one.
  if (s && q < n && n < 0.9f && !m_nozzle.IsPlaying())
    s->PlayByName(&m_nozzle, kGunBank, p >= 0.9f ? "NOZZLE_OPEN_FAST" : "NOZZLE_OPEN_SLOW", kTopPriority);
  // Stored only after the nozzle test, which needs the previous frame's values.
  m_fPrevThrottle = t;
  m_fPrevNozzle = n;
  UpdateTimeScale();
}

// The slow-down cue when the timer starts scaling, the speed-up cue once when the scale rises;
// the scale reaches the engine, afterburner and first object voice.
void COrv7PlayerSoundPlane::UpdateTimeScale() {
  COrv7Sound* s = GetSoundManager();
  if (m_in.bMissionTimeScale) {
    const bool bScaled = m_in.bTimeScaled;
    const float k = m_in.fTimeScale;
    // True on the first scaled frame only. A surface cue played since the last reset suppresses
    // the slow-down cue, and the frame then falls through to the next branch.
    if (bScaled && !m_bLastScaled && !m_bSurfacePlayed) {
      if (s && !m_slowDown.IsPlaying()) s->Play(&m_slowDown, kCueBank, 6, kTopPriority);
      m_bSpeedUpPlayed = 0;
      m_fStoredScale = k;
    } else if (bScaled) {
      // Compares with the previous frame: 0.300 to 0.302 rises by 0.002 and triggers the cue,
      // while a climb of less than 0.001 a frame never does. The flag keeps it to one cue until
      // the next slow-down or reset.
      if (k - m_fStoredScale > 0.001f && !m_bSpeedUpPlayed) {
        if (s && !m_speedUp.IsPlaying()) s->Play(&m_speedUp, kCueBank, 7, kTopPriority);
        m_bSpeedUpPlayed = 1;
      }
      m_fStoredScale = k;
    } else if (m_bLastScaled) {
      m_fStoredScale = 1.0f;
    }
    m_bLastScaled = bScaled ? 1 : 0;
  } else {
    m_fStoredScale = 1.0f;
    m_bLastScaled = 0;
  }
  for (COrv7SoundHandle* h : {&m_engine, &m_afterburner, &m_objectA}) h->SetAisac(6, m_fStoredScale);
}

void COrv7PlayerSoundPlane::PlaySurfaceCue() {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  const int32_t nCue = (m_in.uStateFlags & 0x20u) && m_in.bSurfaceMarked ? 79 : 67;
  s->PlayAt(&m_surface, kSurfaceBank, nCue, nullptr, 0);
  Place(m_surface, m_in.position, m_in.displacement);
  // Keeps UpdateTimeScale from playing the slow-down cue until ResetTimeScaleState clears it.
  m_bSurfacePlayed = 1;
}

void COrv7PlayerSoundPlane::ResetTimeScaleState() {
  m_bSpeedUpPlayed = 0;
  m_bLastScaled = 0;
  m_bSurfacePlayed = 0;
}

void COrv7PlayerSoundPlane::PlayObjectCues(const SPlayerSoundObject& object) {
  COrv7Sound* s = GetSoundManager();
  if (!s || (object.uStateFlags & 1u) == 0) return;
  s->PlayAt(&m_objectA, kCueBank, 45, &object.position, kTopPriority);
  s->PlayAt(&m_objectB, kCueBank, 47, &object.position, kTopPriority);
}

void COrv7PlayerSoundPlane::StopAll() {
  COrv7PlayerSoundBase::StopAll();
  for (COrv7SoundHandle* h : {&m_engine, &m_afterburner, &m_nozzle, &m_objectA, &m_objectB, &m_slowDown, &m_speedUp})
    h->Stop(0);
  m_bStarted = 0;
}

// The variant without view modes, for a cue chosen by the caller. A cue that still plays is left
// running and only its timer is reset, whereas the pitch-down cue restarts on each call.
void COrv7PlayerSoundBase::PlayGunCue(uint32_t uBank, int32_t nCue) {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  if (m_in.bPitchDown) {
    m_gun.Stop(0);
    s->Play(&m_gun, kPitchBank, kPitchCue, kTopPriority);
    m_fGunTimer = 0.0f;
    return;
  }
  m_fGunTimer = 0.0f;
  if (m_gun.IsPlaying()) return;
  s->Play(&m_gun, uBank, nCue, kTopPriority);
}

namespace {

void StopAndRelease(COrv7SoundHandle* p, int32_t n) { StopAndReleaseVoices(p, n); }

// A handle without a voice yields null and is skipped, so callers need not test it first.
void ResumeIfPaused(COrv7SoundHandle& h) {
  if (COrv7SoundPlayer* v = h.GetVoice(); v && v->m_nState == kVoicePaused) v->SetPaused(false);
}

}  // namespace

// Helicopter.

COrv7PlayerSoundHeli::~COrv7PlayerSoundHeli() {
  StopAndRelease(&m_mainRotor, 1);
  StopAndRelease(&m_secondRotor, 1);
  m_surface.Release();
}

void COrv7PlayerSoundHeli::Start() {
  COrv7PlayerSoundBase::Start();
  COrv7Sound* s = GetSoundManager();
  m_bSecondRotor = m_in.bHasSecondRotor ? 1 : 0;
  if (m_mainRotor.IsSounding()) ResumeIfPaused(m_mainRotor);
  else if (s) s->Play(&m_mainRotor, kGunBank, 2, 0);
  // The other branch covers both a second rotor that already sounds and a vehicle without one,
  // where there is normally no voice to resume.
  if (m_bSecondRotor && !m_secondRotor.IsSounding()) {
    if (s) s->Play(&m_secondRotor, kGunBank, 3, 0);
  } else {
    ResumeIfPaused(m_secondRotor);
  }
  m_bStarted = 1;
  Update();
}

void COrv7PlayerSoundHeli::Update() {
  if (!m_bStarted || !m_in.bHasPlayer) return;
  UpdateViewBlend();
  UpdateEnvironment();
  Place(m_mainRotor, m_in.position, m_in.displacement);
  // Without a second rotor the handle simply follows the body's position.
  Place(m_secondRotor, m_bSecondRotor ? m_in.secondRotor : m_in.position, m_in.displacement);
  // Rounding can push the component just past 1, where asin would give NaN.
  const float fy = std::clamp(m_in.forward.y, -1.0f, 1.0f);
  // 0.1745329 radians are 10 degrees, so the control covers 10 degrees either way: level flight
  // gives 0.5, nose up by 10 degrees or more gives 0, and nose down by 10 or more gives 1.
  m_fPitch = Clamp01((-std::asin(fy) / 0.1745329f + 1.0f) * 0.5f);
  for (COrv7SoundHandle* h : {&m_mainRotor, &m_secondRotor}) {
    h->SetAisac(10, m_fPitch);
    h->SetAisac(5, Clamp01(m_fBlend));
  }
  UpdateGunTimers();
}

void COrv7PlayerSoundHeli::StopAll() {
  COrv7PlayerSoundBase::StopAll();
  m_mainRotor.Stop(0);
  m_secondRotor.Stop(0);
}

void COrv7PlayerSoundHeli::PlaySurfaceCue() {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  s->PlayAt(&m_surface, kSurfaceBank, 68, nullptr, 0);
  Place(m_surface, m_in.position, m_in.displacement);
}

void COrv7PlayerSoundHeli::OnMissileHit() {
  if (COrv7Sound* s = GetSoundManager()) s->PlayOneShot(kGunBank, 24, 100);
}

// Door gunner.

COrv7PlayerSoundHeliGunner::~COrv7PlayerSoundHeliGunner() { StopAndRelease(m_aRotors, 4); }

void COrv7PlayerSoundHeliGunner::Start() {
  COrv7PlayerSoundBase::Start();
  // The first rotor stands for all four: if it sounds, the whole set is resumed and none is
  // started anew.
  if (m_aRotors[0].IsSounding()) {
    for (COrv7SoundHandle& h : m_aRotors) ResumeIfPaused(h);
  } else if (COrv7Sound* s = GetSoundManager()) {
    static constexpr int32_t kCues[4] = {0, 1, 2, 23};
    for (int i = 0; i < 4; ++i) s->Play(&m_aRotors[i], kGunBank, kCues[i], 0);
    m_bStarted = 1;
    Update();
  }
  m_bStarted = 1;
}

void COrv7PlayerSoundHeliGunner::Update() {
  if (!m_bStarted || !m_in.bHasPlayer) return;
  static constexpr float kOffsets[4][3] = {{-0.5f, 1.5f, 1.0f}, {0.5f, 0.0f, 0.0f}, {-0.5f, 0.5f, 1.5f}, {-0.5f, 0.5f, -1.5f}};
  const COrv7Sound* s = GetSoundManager();
  const float* l = s ? s->GetListenerPositionRef() : nullptr;
  // The rotors are laid out around the listener rather than the vehicle, so they keep their place
  // about the ear as the camera moves. The vehicle's position serves only when there is no
  // listener.
  const zylib::Vector4 base = l ? zylib::Vector4{l[0], l[1], l[2], 1.0f} : m_in.position;
  for (int i = 0; i < 4; ++i) {
    const float* o = kOffsets[i];
    const zylib::Vector4* r = m_in.rows;
    // Each offset is taken along the vehicle's three axes. With row 0 at (1, 0, 0), the second
    // rotor's offset (0.5, 0, 0) puts it 0.5 along x from the base.
    m_aRotors[i].SetPosition(base.x + o[0] * r[0].x + o[1] * r[1].x + o[2] * r[2].x,
                             base.y + o[0] * r[0].y + o[1] * r[1].y + o[2] * r[2].y,
                             base.z + o[0] * r[0].z + o[1] * r[1].z + o[2] * r[2].z);
  }
  // UpdateGunTimers is not used here: the gun stops in the first update with the trigger up,
  // without a tail, and cue 5 closes the burst.
  if (m_gun.IsSounding() && !m_in.bGunFiring) {
    m_gun.Stop(0);
    if (COrv7Sound* m = GetSoundManager()) m->PlayOneShot(kGunBank, 5, 100);
  }
}

void COrv7PlayerSoundHeliGunner::StopAll() {
  COrv7PlayerSoundBase::StopAll();
  for (COrv7SoundHandle& h : m_aRotors) h.Stop(0);
}

void COrv7PlayerSoundHeliGunner::OnBulletHit(const zylib::Vector4& position) {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  COrv7SoundHandle h;
  s->PlayAt(&h, kGunBank, 9, &position, kTopPriority);
  h.Release();
}

void COrv7PlayerSoundHeliGunner::OnMissileHit() {
  if (COrv7Sound* s = GetSoundManager()) s->PlayOneShot(kGunBank, 10, 100);
}

// Bomber.

COrv7PlayerSoundBomber::~COrv7PlayerSoundBomber() { StopAndRelease(&m_bay, 1); }

void COrv7PlayerSoundBomber::Update() {
  COrv7PlayerSoundPlane::Update();
  if (!m_bStarted || !m_in.bHasPlayer || !m_in.bHasBay) return;
  const int32_t n = m_in.nBayState;
  // States 0 and 3 silence the bay. The loop starts only on a step from 0 to 1 and plays on
  // through state 2; a step from 3 straight to 1 starts nothing.
  if (n == 0 || n == 3) {
    m_bay.Stop(0);
  } else if (n == 1 && m_nLastBay == 0) {
    if (COrv7Sound* s = GetSoundManager()) {
      s->PlayOneShot(2, 124, 100);
      s->Play(&m_bay, 2, 123, kTopPriority);
    }
  }
  m_nLastBay = n;
}

void COrv7PlayerSoundBomber::ResetTimeScaleState() {
  COrv7PlayerSoundPlane::ResetTimeScaleState();
  // A bay that is in state 1 at this moment counts as newly opened in the next update and plays
  // its cues again.
  m_nLastBay = 0;
}

void COrv7PlayerSoundBomber::StopAll() {
  COrv7PlayerSoundPlane::StopAll();
  m_bay.Stop(0);
}

// Gunship.

COrv7PlayerSoundGunship::~COrv7PlayerSoundGunship() { StopAndRelease(&m_drone, 1); }

void COrv7PlayerSoundGunship::PlayDrone(int32_t nView) {
  if (COrv7Sound* s = GetSoundManager()) s->Play(&m_drone, kGunBank, nView != 0 ? 6 : 5, 0);
}

void COrv7PlayerSoundGunship::Start() {
  COrv7PlayerSoundBase::Start();
  if (m_drone.IsSounding()) {
    ResumeIfPaused(m_drone);
  } else {
    // The argument is a view, not a cue; any value but 0 selects cue 6. Update then replays the
    // drone if the real view differs from the last one seen.
    PlayDrone(6);
    m_bStarted = 1;
    Update();
  }
  m_bStarted = 1;
}

void COrv7PlayerSoundGunship::Update() {
  if (!m_bStarted || !m_in.bHasPlayer) return;
  UpdateEnvironment();
  UpdateViewBlend();
  const int32_t b = m_in.nViewIndex;
  // Any change of index restarts the drone, even one from 1 to 2 where the cue stays the same.
  if (b != m_nLastView) {
    m_drone.Stop(0);
    PlayDrone(b);
    m_nLastView = b;
  }
  m_drone.SetAisac(5, Clamp01(m_fBlend));
  Place(m_drone, m_in.position, m_in.displacement);
  if (m_gun.IsPlaying()) {
    m_fGunshipTimer += m_in.fDelta;
    // The gunship has its own, shorter tail: PlayGun must come again within 0.1 or the voice is
    // stopped, whatever the trigger does.
    if (m_fGunshipTimer > 0.1f) m_gun.Stop(0);
  }
}

void COrv7PlayerSoundGunship::PlayGun() {
  m_fGunshipTimer = 0.0f;
  PlayGunCue(kGunBank, 1);
}

void COrv7PlayerSoundGunship::StopAll() {
  COrv7PlayerSoundBase::StopAll();
  m_drone.Stop(0);
}

void COrv7PlayerSoundGunship::OnBulletHit(const zylib::Vector4& position) {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  COrv7SoundHandle h;
  s->PlayAt(&h, 2, 147, &position, kTopPriority);
  h.Release();
}

void COrv7PlayerSoundPlane::StopEngine(int32_t nFadeMs) { m_engine.Stop(nFadeMs); }

// Emergency landing.

COrv7PlayerMs05EmergencyLanding::~COrv7PlayerMs05EmergencyLanding() { StopAndReleaseVoices(m_aVoices, kVoices); }

COrv7PlayerMs05EmergencyLanding* COrv7PlayerMs05EmergencyLanding::Create() {
  return new (0, kAnyClass) COrv7PlayerMs05EmergencyLanding();
}

// Adds the crash voices to the two already running. They start without a position; phase 3 makes
// Place set those of voices 2, 3, 5 and 6 from the next update on, while voice 4 stays
// unpositioned. Without a manager the phase does not change.
void COrv7PlayerMs05EmergencyLanding::StartCrash() {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  constexpr uint32_t kBank = 7;
  s->PlayAt(&m_aVoices[2], kBank, 90, nullptr, kTopPriority);
  s->PlayAt(&m_aVoices[3], kBank, 119, nullptr, kTopPriority);
  s->Play(&m_aVoices[4], kBank, 92, kTopPriority);
  s->PlayAt(&m_aVoices[5], kBank, 110, nullptr, kTopPriority);
  s->PlayAt(&m_aVoices[6], kBank, 122, nullptr, kTopPriority);
  SetPhase(3);
}

void COrv7PlayerMs05EmergencyLanding::Place() {
  const ISoundWorld* w = GetSoundWorld();
  SSoundObj player;
  zylib::Vector4 p{0.0f, 0.0f, 0.0f, 1.0f};
  if (w && SoundReadObject(w->GetPlayerHandle(), &player)) {
    p = player.position;
    p.y -= 5.0f;
    m_aVoices[0].SetPosition(p.x, p.y, p.z);
  }
  auto attach = [w](uint32_t uPoint) {
    zylib::Vector4 a{0.0f, 0.0f, 0.0f, 1.0f};
    // A failed lookup falls back to the origin and discards anything the call may have written.
    if (!w || !w->GetPlayerAttachPoint(uPoint, &a)) a = {0.0f, 0.0f, 0.0f, 1.0f};
    return a;
  };
  const zylib::Vector4 a75 = attach(75);
  m_aVoices[1].SetPosition(a75.x, a75.y, a75.z);
  if (GetPhase() != 3) return;
  const zylib::Vector4 l = SoundListenerPosition();
  const COrv7Sound* s = GetSoundManager();
  const float* f = s ? s->GetListenerFront() : nullptr;
  float fx = f ? f[0] : 0.0f, fy = f ? f[1] : 0.0f, fz = f ? f[2] : 1.0f;
  const float fLength = std::sqrt(fx * fx + fy * fy + fz * fz);
  // A zero or non-finite length is not divided by, as that would spread infinities or NaN into the
  // voice positions.
  if (fLength > 0.0f && std::isfinite(fLength)) {
    fx /= fLength;
    fy /= fLength;
    fz /= fLength;
  }
  m_aVoices[2].SetPosition(l.x + 2.0f * fx, l.y + 2.0f * fy, l.z + 2.0f * fz);
  const zylib::Vector4 a374 = attach(374);
  m_aVoices[3].SetPosition(a374.x, a374.y, a374.z);
  // The front turned a quarter about the vertical to either side, raised by twice its height.
  m_aVoices[5].SetPosition(l.x - fz, l.y + fy + 2.0f * fy, l.z + fx);
  // For a level front of (0, 0, 1) the two side voices sit at x - 1 and x + 1 from the listener.
  m_aVoices[6].SetPosition(l.x + fz, l.y + fy + 2.0f * fy, l.z - fx);
}

void COrv7PlayerMs05EmergencyLanding::Update() {
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      if (COrv7Sound* s = GetSoundManager()) {
        s->PlayAt(&m_aVoices[0], 7, 89, nullptr, kTopPriority);
        s->PlayAt(&m_aVoices[1], 7, 0, nullptr, kTopPriority);
      }
      // The phase advances even when no manager was there to play, so the two opening cues get a
      // single attempt.
      SetPhase(kTaskRunning);
      Place();
      return;
    case kTaskRunning:
    // Phase 3 is the one set by StartCrash; Place itself checks it to decide whether the crash
    // voices are moved too.
    case 3:
      Place();
      return;
    default:
      return;
  }
}
