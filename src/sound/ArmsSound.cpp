/*
 * Chooses and runs the sound cues of weapons: launch, flight, fly-by, impact and gun loops.
 * MakeArmsSound reads a weapon's record through the sound world and picks a task class from its
 * sound kind, its owner and the player's category. Update then moves the task through its phases,
 * while PlayEvent turns hits into impact cues. Cue numbers depend on the sound mode, which is read
 * afresh for each decision. World and manager are fetched at every use, and most paths do nothing
 * when one is null. Gun loops, the soldier minigun and the flak burst are separate tasks outside
 * the factory.
 */
#include "sound/ArmsSound.h"

#include <cmath>

#include "sound/DebrisSound.h"
#include "sound/PlayerSound.h"
#include "sound/Sound.h"
#include "sound/SoundParams.h"
#include "sound/SoundUtil.h"
#include "sound/SoundWorld.h"

namespace {

constexpr int32_t kFar = 32767;
constexpr int32_t kOwn = 100;

// The game's task list 0 has no entries above 304 bytes.
static_assert(sizeof(COrv7ArmsFlakGunSound) <= 304 && sizeof(COrv7ArmsPlayerBombSound) <= 304);

// May be null. The helpers below then fall back to mode 0, no pitch change, offline and the
// listener's position, so callers of those need no check of their own.
const ISoundWorld* W() { return GetSoundWorld(); }
int32_t Mode() { return W() ? W()->GetSoundMode() : 0; }
bool PitchDown() { return W() && W()->IsAlertActive(); }
bool Online() { return W() && W()->IsOnline(); }

zylib::Vector4 Camera() {
  zylib::Vector4 v = SoundListenerPosition();
  if (W()) W()->GetCameraPosition(&v);
  return v;
}

// A positioned cue that runs out.
void PlayAtPoint(uint32_t uBank, int32_t nCue, const zylib::Vector4& p) {
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  COrv7SoundHandle h;
  s->PlayAt(&h, uBank, nCue, &p, kFar);
  h.Release();
}

// One of the player's own cues: unpositioned at priority 100, then placed.
void PlayOwn(COrv7SoundHandle* h, uint32_t uBank, int32_t nCue, const zylib::Vector4& p) {
  // Without a sound manager the handle is left as it was, so a caller cannot take a return from
  // here as proof that a cue started.
  COrv7Sound* s = GetSoundManager();
  if (!s) return;
  s->Play(h, uBank, nCue, kOwn);
  h->SetPosition(p);
}
void PlayOwnOnce(uint32_t uBank, int32_t nCue, const zylib::Vector4& p) {
  COrv7SoundHandle h;
  PlayOwn(&h, uBank, nCue, p);
  h.Release();
}

// Acts on the voice in the handle, so it has to follow the play call, and once for each voice if a
// handle is reused.
void ApplyPitchDown(COrv7SoundHandle* h) {
  if (PitchDown()) h->SetParameter3(-700.0f);
}

// On false the record must not be used: a null hit, no world and an unreadable object all end
// here. The tests below therefore count such a hit as neither soft nor flagged.
bool ReadHit(const ORV::COrv7ObjBase* pHit, SSoundObj* pOut) {
  return pHit && W() && W()->ReadObject(W()->HandleOf(pHit), pOut);
}
bool IsSoftHit(const ORV::COrv7ObjBase* pHit) {
  SSoundObj o;
  return ReadHit(pHit, &o) && (o.nClassCode == 10 || o.nCategory == 7);
}
bool HitHasFlag1(const ORV::COrv7ObjBase* pHit) {
  SSoundObj o;
  return ReadHit(pHit, &o) && (o.uStateFlags & 1u) != 0;
}

// Measured from the listener, unlike the gun range check in MakeArmsSound and the bullet fly-by,
// which measure from the camera.
bool InHearing(const zylib::Vector4& p) { return SoundIsWithin(SoundListenerPosition(), p, SoundParam(0x18)); }

COrv7PlayerSoundBase* PlayerSet() { return W() ? W()->GetPlayerSound() : nullptr; }

// Returns the base pointer so that both arms of a conditional in the factory have one type
// although they make different classes.
template <typename T, typename... A>
COrv7ArmsSoundBase* Make(A... a) {
  return new (0, COrv7TaskObject::kAnyClass) T(a...);
}

// The one door gun sound that successive weapons share. It does not own the object: the
// constructor sets it and the destructor clears it.
COrv7ArmsPlayerHeliGunnerVulcanSound* g_pDoorGun = nullptr;
bool (*g_pfnProject)(const zylib::Vector4&, float*) = nullptr;

}  // namespace

// True also proves that the world exists; callers rely on that when they use W() unchecked after a
// successful read.
bool COrv7ArmsSoundBase::Read(SSoundArms* pOut) const { return m_pWeapon && W() && W()->ReadArms(m_pWeapon, pOut); }

// The handle stays untouched when the weapon can no longer be read, so nothing is started at a
// stale position.
void COrv7ArmsSoundBase::PlayAtWeapon(COrv7SoundHandle* h, int32_t nCue, bool bVelocity, uint32_t uBank) {
  SSoundArms a;
  COrv7Sound* s = GetSoundManager();
  if (!s || !Read(&a)) return;
  s->PlayAt(h, uBank, nCue, &a.position, kFar);
  if (bVelocity) h->SetVelocity(a.velocity);
}

// Tests the handle first to spare the weapon read for an idle voice. Once the weapon cannot be
// read, the voice stays at its last position.
void COrv7ArmsSoundBase::Follow(COrv7SoundHandle* h) {
  SSoundArms a;
  if (h->IsValid() && Read(&a)) h->SetPositionAndVelocity(a.position, a.velocity);
}

bool COrv7ArmsSoundBase::OwnerIsPlayer() const {
  SSoundArms a;
  SSoundObj o;
  return Read(&a) && W()->ReadObject(a.uOwner, &o) && o.bIsPlayer;
}

// Picks the impact cue of a bullet from mode, event and softness of the target. For example, event
// 3 gives cue 13 in mode 0 and cue 31 in mode 1, while in modes 2 and up it gives 16.
void PlayBulletImpactSound(const COrv7ArmsSoundBase& s, int32_t nEvent, const zylib::Vector4& position,
                           const ORV::COrv7ObjBase* pHit) {
  const int32_t nMode = Mode();
  SSoundArms a;
  SSoundObj owner;
  const bool bOwner = W() && W()->ReadArms(s.GetWeapon(), &a) && W()->ReadObject(a.uOwner, &owner);
  // This mission state replaces the whole choice, so it comes before the event 0 handling and the
  // hearing check: every such impact plays the same cue at any distance.
  if (nMode == 0 && bOwner && owner.nClassCode == 0 && W()->GetMissionId() == 17 && W()->GetMissionStateValue() == 5) {
    PlayAtPoint(7, 49, position);
    return;
  }
  const bool bSoft = IsSoftHit(pHit);
  int32_t nCue;
  if (nMode >= 2) {
    // Softness is tested before event 0 here, so a soft event 0 plays cue 16 and the player's
    // sound set is not told. In modes 0 and 1 event 0 goes to the player's set whatever was hit.
    if (bSoft) {
      nCue = 16;
    } else if (nEvent == 0) {
      if (COrv7PlayerSoundBase* p = PlayerSet()) p->OnBulletHit(position);
      return;
    } else {
      nCue = nEvent == 1 || nEvent == 5 || nEvent == 6 ? 1 : 16;
    }
  } else {
    if (nEvent == 0) {
      if (COrv7PlayerSoundBase* p = PlayerSet()) p->OnBulletHit(position);
      return;
    }
    // Entry 0 of both tables is a filler, since event 0 has returned above.
    static constexpr int32_t kMode0[9] = {0, 17, 4, 13, 4, 4, 17, 4, 4};
    static constexpr int32_t kMode1[9] = {0, 30, 30, 31, 29, 29, 29, 30, 30};
    // The range test must come before the lookups, which have nine entries. In mode 0 a soft
    // target changes only event 1, from cue 17 to cue 4.
    if (nEvent >= 9 || nEvent < 0) nCue = 4;
    else if (nMode == 1) nCue = kMode1[nEvent];
    else nCue = nEvent == 1 && bSoft ? 4 : kMode0[nEvent];
  }
  // Impacts of the player's bullets are heard at any distance, all others only within hearing.
  // bOwner is tested first because owner is filled in only when it is true.
  if (!(bOwner && owner.bIsPlayer) && !InHearing(position)) return;
  PlayAtPoint(2, nCue, position);
}

// Event 0 only informs the player's sound set and starts no cue. Otherwise modes 0 and 1 choose by
// event, for example 4 gives 77 and 2 gives 81, and higher modes use 15 except for event 3 in mode
// 3.
void PlayExplosionSound(const COrv7ArmsSoundBase& s, int32_t nEvent, const zylib::Vector4& position) {
  if (nEvent == 0) {
    if (COrv7PlayerSoundBase* p = PlayerSet()) p->OnMissileHit();
    return;
  }
  const int32_t nMode = Mode();
  int32_t nCue = 15;
  if (nMode <= 1) {
    if (nEvent == 1 || nEvent == 6 || nEvent == 7) nCue = 83;
    else if (nEvent == 3) {
      // This extra layer starts before the hearing check below and is not subject to it; only cue
      // 86 is.
      PlayAtPoint(2, 141, position);
      nCue = 86;
    } else if (nEvent == 4 || nEvent == 5) nCue = 77;
    else nCue = 81;
  } else if (nMode == 3 && nEvent == 3) {
    PlayAtPoint(2, 29, position);
    nCue = 30;
  }
  SSoundArms a;
  SSoundObj owner;
  const bool bPlayer = W() && W()->ReadArms(s.GetWeapon(), &a) && W()->ReadObject(a.uOwner, &owner) && owner.bIsPlayer;
  if (!bPlayer && !InHearing(position)) return;
  PlayAtPoint(2, nCue, position);
}

// The follow family.

COrv7ArmsFollowSound::~COrv7ArmsFollowSound() {
  // Gives up the handles without a stop, unlike the gun loops further down, which use
  // StopAndReleaseVoices.
  for (COrv7SoundHandle& h : m_aVoices) h.Release();
}

void COrv7ArmsFollowSound::Update() {
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      // The phase is set before OnStart because OnStart may itself set kTaskFinished, as the
      // missile and player flare sounds do; the other order would overwrite that. OnRunning is
      // first called in the next step.
      SetPhase(kTaskRunning);
      OnStart();
      return;
    case kTaskRunning:
      OnRunning();
      return;
    default:
      return;
  }
}

void COrv7ArmsBombSound::OnStart() { PlayAtWeapon(&m_aVoices[0], 51); }
void COrv7ArmsBombSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  if (!OwnerIsPlayer() && !InHearing(position)) return;
  PlayAtPoint(2, 62, position);
}

void COrv7ArmsFlareSound::OnStart() {
  // Mode 1 has no alternative pair, so variant 1 counts there only as the normal flare, cues 138
  // and 139.
  const bool bAlt = Mode() != 1 && m_nVariant == 1;
  PlayAtWeapon(&m_aVoices[0], bAlt ? 144 : 138, true);
  PlayAtWeapon(&m_aVoices[1], bAlt ? 145 : 139, true);
}

void COrv7ArmsMachineGunSound::Update() {
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting: {
      COrv7Sound* s = GetSoundManager();
      SSoundArms a;
      // A negative start cue means a gun without a shot sound of its own here; it still gets the
      // fly-by and impacts.
      if (m_nStartCue >= 0 && s && Read(&a)) {
        bool bPlay;
        // Online the shot is limited by fixed numbers, fewer than 15 playing and under 800 units
        // away; offline by the cue's own range and voice limit.
        if (Online()) bPlay = s->GetCuePlayingCount(2, m_nStartCue) < 15 && SoundDistance(SoundListenerPosition(), a.position) < 800.0f;
        else bPlay = s->IsInCueRange(2, m_nStartCue, &a.position) && !s->IsCueAtLimit(2, m_nStartCue);
        if (bPlay) PlayAtPoint(2, m_nStartCue, a.position);
      }
      // Phase 3 has no case in this switch, so in mode 3 the bullet has no fly-by and simply idles
      // until its phase is changed from outside.
      SetPhase(Mode() == 3 ? 3 : kTaskRunning);
      return;
    }
    case kTaskRunning: {
      SSoundArms a;
      // The flag allows one fly-by per bullet. It is set in every mode, though the cue plays only
      // in modes 0 and 1, so later modes also stop measuring after the first pass.
      if (!m_bWhizDone && Read(&a) && SoundIsWithin(Camera(), a.position, SoundParam(0xB0))) {
        m_bWhizDone = true;
        if (Mode() <= 1) PlayAtWeapon(&m_aVoices[0], 16);
      }
      Follow(&m_aVoices[0]);
      return;
    }
    default:
      return;
  }
}

void COrv7ArmsMachineGunSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                         const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  PlayBulletImpactSound(*this, nEvent, position, pObj);
}

void COrv7ArmsMassiveBulletSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                            const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  PlayBulletImpactSound(*this, nEvent, position, pObj);
}

// Accepts null, so the result of CreateMassiveBulletSound can be handed straight in.
void COrv7ArmsMassiveBulletSound::PlayShot(COrv7ArmsMassiveBulletSound* p) {
  COrv7Sound* s = GetSoundManager();
  SSoundArms a;
  if (!p || !s || !p->Read(&a)) return;
  const float d = SoundDistance(SoundListenerPosition(), a.position);
  // The conditional binds more loosely than &&, so each arm is a complete test: distance and count
  // online, the cue's reach and limit offline.
  const bool bPlay = Online() ? d < 800.0f && s->GetCuePlayingCount(2, 26) < 12
                              : d < s->GetCueMaxDistance(2, 26) && !s->IsCueAtLimit(2, 26);
  if (bPlay) p->PlayAtWeapon(&p->m_aVoices[0], 26);
}

void COrv7ArmsMissileSound::OnStart() {
  SSoundArms a;
  if (!Read(&a)) return;
  SSoundObj launcher;
  int32_t nCue;
  // The launcher's type outranks the missile kind. W() needs no check because Read has succeeded.
  if (W()->ReadObject(a.uLauncher, &launcher) && launcher.nTypeCode == 12) {
    nCue = 25;
  } else if (m_nKind == 31) {
    COrv7Sound* s = GetSoundManager();
    if (!s || !s->IsInCueRange(2, 19, &a.position)) {
      // A kind 31 missile that starts out of range is finished at once, so the next Update
      // releases it and it gets no fly-by even if it comes closer.
      SetPhase(kTaskFinished);
      return;
    }
    nCue = 19;
  } else {
    static constexpr int32_t kCues[4] = {43, 43, 26, 26};
    // The mask keeps the index inside the four entries.
    nCue = kCues[Mode() & 3];
    // Only the launch cue is dropped here. The task runs on, so a missile fired far away can still
    // sound its fly-by when it nears the player.
    if (Online() && !(SoundDistance(SoundListenerPosition(), a.position) < 1200.0f)) return;
  }
  PlayAtWeapon(&m_aVoices[0], nCue, true);
}

void COrv7ArmsMissileSound::PlayFlyBy() {
  static constexpr int32_t kCues[4] = {8, 8, 21, 21};
  PlayAtWeapon(&m_aVoices[1], kCues[Mode() & 3]);
}

void COrv7ArmsMissileSound::OnRunning() {
  Follow(&m_aVoices[0]);
  SSoundArms a;
  SSoundObj player;
  // The fly-by is not limited to one: when its voice has ended and the missile is still within the
  // radius, it starts again. The distance is taken from the player's object, not from the camera
  // or listener.
  if (!m_aVoices[1].IsPlaying() && Read(&a) && W()->ReadObject(W()->GetPlayerHandle(), &player) &&
      SoundIsWithin(player.position, a.position, SoundParam(0xB4)))
    PlayFlyBy();
  Follow(&m_aVoices[1]);
}

void COrv7ArmsMissileSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  if (Mode() >= 2) {
    PlayExplosionSound(*this, nEvent, position);
  } else if (m_nKind == 36) {
    // Kind 36 skips the hearing check that kinds 32 and 33 make. The kinds handled by
    // PlayExplosionSound are checked there, with an exception for the player's own.
    PlayAtPoint(2, 102, position);
  } else if (m_nKind == 32) {
    if (InHearing(position)) PlayAtPoint(2, Mode() == 1 ? 97 : 89, position);
  } else if (m_nKind == 33) {
    if (InHearing(position)) PlayAtPoint(2, 90, position);
  } else {
    PlayExplosionSound(*this, nEvent, position);
  }
}

void COrv7ArmsRpgSound::OnStart() {
  SSoundArms a;
  COrv7Sound* s = GetSoundManager();
  if (!s || !Read(&a)) return;
  s->PlayAtByName(&m_aVoices[0], 2, "BH_RPG_SHOT", &a.position, kFar);
  m_aVoices[0].SetVelocity(a.velocity);
}

void COrv7ArmsRpgSound::PlayFlyBy() {
  SSoundArms a;
  COrv7Sound* s = GetSoundManager();
  if (s && Read(&a)) s->PlayAtByName(&m_aVoices[1], 2, "BH_RPG_PASS", &a.position, kFar);
}

void COrv7ArmsRpgSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position, const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  if (Mode() >= 2) {
    PlayAtPoint(2, 22, position);
    // For event 0 PlayExplosionSound only tells the player's sound set of the hit, so cue 22
    // remains the one impact cue.
    if (nEvent == 0) PlayExplosionSound(*this, nEvent, position);
  } else if (nEvent == 8) {
    PlayAtPoint(2, 111, position);
  } else {
    PlayExplosionSound(*this, nEvent, position);
  }
}

void COrv7ArmsPlayer40mmSound::OnStart() {
  SSoundArms a;
  if (COrv7Sound* s = GetSoundManager(); s && Read(&a)) {
    s->Play(&m_aVoices[0], 3, 0, kFar);
    m_aVoices[0].SetPosition(a.position);
  }
}
void COrv7ArmsPlayer40mmSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                         const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  if (COrv7Sound* s = GetSoundManager()) {
    // The impact has its own handle, so the one of the shot is not reused while that cue may still
    // be sounding.
    s->Play(&m_aVoices[1], 3, 3, kFar);
    m_aVoices[1].SetPosition(position);
  }
}

void COrv7ArmsPlayer120mmSound::OnStart() {
  SSoundArms a;
  if (COrv7Sound* s = GetSoundManager(); s && Read(&a)) {
    s->Play(&m_aVoices[0], 3, 2, kFar);
    m_aVoices[0].SetPosition(a.position);
    s->PlayOneShot(3, 7, kOwn);
  }
}
void COrv7ArmsPlayer120mmSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                          const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  if (COrv7Sound* s = GetSoundManager()) {
    s->Play(&m_aVoices[1], 3, 4, kFar);
    m_aVoices[1].SetPosition(position);
  }
}

void COrv7ArmsPlayerBdmSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                        const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  PlayOwn(&m_aVoices[0], 2, 102, position);
  ApplyPitchDown(&m_aVoices[0]);
}

void COrv7ArmsPlayerEcmSound::OnStart() {
  SSoundArms a;
  if (!Read(&a)) return;
  PlayOwn(&m_aVoices[0], 2, 64, a.position);
  ApplyPitchDown(&m_aVoices[0]);
}

void COrv7ArmsPlayerFlareSound::OnStart() {
  SSoundObj player;
  // Without a player record the chase test below has nothing to go by, so the task finishes and
  // the next Update releases it.
  if (!W() || !W()->ReadObject(W()->GetPlayerHandle(), &player)) {
    SetPhase(kTaskFinished);
    return;
  }
  PlayAtWeapon(&m_aVoices[0], 143, true);
  if (W()->GetPlayerCategory() == 5 || player.bChasingPlayer) PlayAtWeapon(&m_aVoices[1], 139, true);
  ApplyPitchDown(&m_aVoices[0]);
  ApplyPitchDown(&m_aVoices[1]);
}

void COrv7ArmsPlayerBomberBombSound::OnStart() {
  SSoundArms a;
  if (!Read(&a)) return;
  PlayOwn(&m_aVoices[0], 2, m_nKind == 7 ? 23 : 140, a.position);
  PlayOwn(&m_aVoices[1], 2, 132, a.position);
}
void COrv7ArmsPlayerBomberBombSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                               const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  PlayAtPoint(2, 81, position);
}

// Gives the pause between ticks after e seconds of a fall lasting T, along two straight stretches:
// p120 to p12C up to the knee at k * T, then on to p124 at T. With made-up values 1.0, 0.4 and
// 0.1, k = 0.5 and T = 10, e = 2.5 gives 0.7 and e = 7.5 gives 0.25.
float COrv7ArmsPlayerBombSound::TickInterval(float e, float T) {
  const float k = SoundParam(0x128), p120 = SoundParam(0x120), p124 = SoundParam(0x124), p12C = SoundParam(0x12C);
  // An unknown fall time would divide by zero below; the starting interval is used instead.
  if (!(T > 0.0f)) return p120;
  const float r = e / T;
  // With r not negative, k is above 0 here, so k * T is a valid divisor. The cap at 1 means that a
  // k above 1 stays on the first stretch however long the bomb falls.
  if (k > std::min(r, 1.0f)) return p120 + (p12C - p120) * e / (k * T);
  const float fRest = T - k * T;
  // A knee at the impact itself (k = 1) leaves no second stretch: the last interval holds.
  if (!(fRest > 0.0f)) return p12C;
  return p12C + (p124 - p12C) * (e - k * T) / fRest;
}

void COrv7ArmsPlayerBombSound::Tick() {
  // The previous tick is stopped first, so ticks do not overlap when the interval becomes shorter
  // than the cue.
  m_aVoices[1].Stop(0);
  if (COrv7Sound* s = GetSoundManager()) s->Play(&m_aVoices[1], 1, 41, kFar);
  ++m_nTicks;
  m_fInterval = TickInterval(m_fElapsed, m_fFallTime);
}

void COrv7ArmsPlayerBombSound::OnStart() {
  PlayAtWeapon(&m_aVoices[0], 51);
  m_fInterval = SoundParam(0x120);
  const float dt = SoundFrameTime();
  m_fElapsed += dt;
  m_fTimer += dt;
  SSoundArms a;
  // Only these two type ids supply a fall time. While it is not positive OnRunning returns at
  // once, and the tick made below stays the only one.
  if (Read(&a) && (a.nTypeId == 15 || a.nTypeId == 17)) m_fFallTime = a.fFallTime;
  Tick();
}

void COrv7ArmsPlayerBombSound::OnRunning() {
  // No Follow here: the falling cue stays where the weapon was at the start, and the ticks are not
  // positioned at all.
  if (!(m_fFallTime > 0.0f)) return;
  const float dt = SoundFrameTime();
  m_fElapsed += dt;
  m_fTimer += dt;
  if (m_fTimer >= m_fInterval) {
    // The overshoot is dropped, so intervals round up to whole frames and a frame makes one tick
    // at most. An interval of 0.10 at 0.03 a frame ticks at 0.12 and then counts from 0.
    m_fTimer = 0.0f;
    Tick();
  }
}

void COrv7ArmsPlayerBombSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                         const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  COrv7SoundHandle h;
  if (nEvent == 3) {
    PlayOwn(&h, 2, 86, position);
    // Has to come before the handle is used again for cue 141; the call after the branches reaches
    // only the last cue started.
    ApplyPitchDown(&h);
    PlayOwn(&h, 2, 141, position);
  } else {
    PlayOwn(&h, 2, 62, position);
  }
  ApplyPitchDown(&h);
  h.Release();
}

void COrv7PlayerMissileSound::OnStart() {
  SSoundArms a;
  if (!Read(&a)) return;
  uint32_t uBank = 2;
  int32_t nCue = 50;
  bool bPitch = true;
  // The sound kind decides first, and only kinds without a case fall back to the weapon's type id.
  // The factory passes 21 for kinds 11 to 13 not fired by the player precisely to land in that
  // fallback.
  switch (m_nKind) {
    case 2: uBank = 3; nCue = 20; break;
    case 11: nCue = 53; break;
    case 12: case 13: uBank = 3; nCue = 19; break;
    case 15: nCue = 61; break;
    case 20: nCue = 93; break;
    case 27: nCue = 54; break;
    default:
      switch (a.nTypeId) {
        case 8: case 9: case 11: nCue = 91; break;
        case 10: case 12: nCue = 55; break;
        case 13: nCue = 53; break;
        case 24: nCue = 54; break;
        case 26: nCue = 65; break;
        case 6:
          if (PitchDown()) {
            uBank = 7;
            nCue = 1;
            // This cue replaces the usual one while the alert is active, so it is not lowered as
            // well.
            bPitch = false;
          }
          break;
        default: break;
      }
  }
  PlayOwn(&m_aVoices[0], uBank, nCue, a.position);
  if (bPitch) ApplyPitchDown(&m_aVoices[0]);
}

void COrv7PlayerMissileSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                        const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  SSoundArms a;
  // An unreadable weapon gives -1, which matches no type below; the branches on m_nKind still
  // work.
  const int32_t nType = Read(&a) ? a.nTypeId : -1;
  // Event 3 layers cue 86 with 141. The argument selects more than a priority: kOwn starts 141
  // unpositioned and then places it, kFar starts it as a positioned cue.
  auto BigHit = [&](int32_t n141Priority) {
    PlayOwnOnce(2, 86, position);
    if (n141Priority == kOwn) PlayOwnOnce(2, 141, position);
    else PlayAtPoint(2, 141, position);
  };
  // While the alert is active one cue stands for every kind and event, so this test must stay
  // first.
  if (PitchDown()) {
    PlayOwnOnce(7, 5, position);
  } else if (m_nKind == 2) {
    if (nEvent == 3) BigHit(kOwn);
    else PlayOwnOnce(3, 4, position);
  } else if (m_nKind == 12 || m_nKind == 13) {
    if (nEvent == 3) BigHit(kFar);
    else PlayOwnOnce(3, 5, position);
  } else if (m_nKind == 20) {
    if (nEvent == 3) BigHit(kFar);
    else PlayOwnOnce(2, 97, position);
  } else if (m_nKind == 27) {
    PlayOwnOnce(2, 85, position);
    if (nEvent == 3) PlayAtPoint(2, 141, position);
  } else if (nType == 24) {
    PlayOwnOnce(2, 85, position);
  } else if (nType == 19) {
    PlayOwn(&m_aVoices[0], 2, 64, position);
  } else {
    PlayExplosionSound(*this, nEvent, position);
  }
  // Added to whichever branch ran above, not an alternative to it.
  if (HitHasFlag1(pObj)) CreateExplosionFragments(0, position);
}

void COrv7ArmsPlayerVulcanSound::Update() {
  if (GetPhase() == kTaskFinished) Release();
  else if (GetPhase() == kTaskStarting) SetPhase(kTaskRunning);
}

void COrv7ArmsPlayerVulcanSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                           const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  const bool bSoft = IsSoftHit(pObj);
  if (m_nKind == 3 || m_nKind == 18) {
    if (PitchDown()) {
      PlayOwnOnce(7, 4, position);
    } else {
      static constexpr int32_t kTable[3][9] = {{0, 0, 30, 31, 29, 29, 0, 30, 30},
                                               {148, 148, 30, 31, 29, 29, 148, 30, 30},
                                               {16, 16, 16, 16, 16, 16, 16, 16, 16}};
      // A soft hit is treated as event 2 whatever the event was: cue 30 in modes 0 and 1, cue 16
      // above. An event outside 0 to 8 on a hard target plays nothing.
      const int32_t nIndex = bSoft ? 2 : nEvent;
      const int32_t nMode = Mode();
      if (nIndex >= 0 && nIndex < 9) PlayOwnOnce(2, kTable[nMode >= 2 ? 2 : nMode & 1][nIndex], position);
    }
  } else if (m_nKind == 4) {
    // Event 1 gives cue 7 on a soft target and 6 on a hard one; event 3 gives 8, and events
    // without a rule give 6.
    const int32_t nCue = nEvent == 2 || nEvent == 4 || nEvent == 8 || (nEvent == 1 && bSoft) ? 7 : nEvent == 3 ? 8 : 6;
    PlayOwnOnce(3, nCue, position);
  } else {
    PlayBulletImpactSound(*this, nEvent, position, pObj);
  }
  if (m_nKind != 4 && HitHasFlag1(pObj)) CreateExplosionFragments(4, position);
}

// Door gun.

COrv7ArmsPlayerHeliGunnerVulcanSound::COrv7ArmsPlayerHeliGunnerVulcanSound(const void* pWeapon, int32_t nKind)
    : COrv7ArmsSoundBase(pWeapon, nKind) {
  g_pDoorGun = this;
}

COrv7ArmsPlayerHeliGunnerVulcanSound::~COrv7ArmsPlayerHeliGunnerVulcanSound() {
  StopAndReleaseVoices(&m_voice, 1);
  // The check matters because GetInstance hides a sound in phase 3, so the factory can make a
  // successor before this one is destroyed. Clearing without it would lose the successor.
  if (g_pDoorGun == this) g_pDoorGun = nullptr;
}

COrv7ArmsPlayerHeliGunnerVulcanSound* COrv7ArmsPlayerHeliGunnerVulcanSound::GetInstance() {
  // Phase 3 means that the next Update releases the object, so it must not be given to a new
  // weapon.
  return g_pDoorGun && g_pDoorGun->GetPhase() != 3 ? g_pDoorGun : nullptr;
}

void COrv7ArmsPlayerHeliGunnerVulcanSound::Update() {
  const uint8_t n = GetPhase();
  if (n == 3) {
    Release();
    return;
  }
  if (n == kTaskStarting) SetPhase(kTaskRunning);
  // Includes kTaskFinished on purpose: the end of one weapon does not end the shared sound, which
  // lives until 0.15 seconds pass without a hit. PlayEvent restarts that time.
  if (n <= kTaskRunning) {
    m_fTimer += SoundFrameTime();
    if (m_fTimer > 0.15f) SetPhase(3);
  }
}

void COrv7ArmsPlayerHeliGunnerVulcanSound::PlayEvent(int32_t nEvent, const zylib::Vector4& position,
                                                     const ORV::COrv7ObjBase* pObj) {
  COrv7ArmsSoundBase::PlayEvent(nEvent, position, pObj);
  static constexpr int32_t kCues[9] = {8, 8, 7, 22, 7, 7, 8, 4, 7};
  if (nEvent < 0 || nEvent > 8) return;
  m_fTimer = 0.0f;
  const int32_t nCue = kCues[nEvent];
  // Compares cues rather than events: events 0 and 1 both use cue 8, so a change between them only
  // moves the running voice. The test for a negative last event protects the lookup before the
  // first hit.
  if (m_voice.IsPlaying() && m_nLastEvent >= 0 && kCues[m_nLastEvent] == nCue) {
    m_voice.SetPosition(position);
    return;
  }
  m_nLastEvent = nEvent;
  m_voice.Stop(0);
  if (COrv7Sound* s = GetSoundManager()) s->PlayAt(&m_voice, 3, nCue, &position, kFar);
}

// NPC gun loop.

COrv7ArmsNpcLoopVulcanSound::COrv7ArmsNpcLoopVulcanSound(uint32_t uShooter, int32_t nLoopCue, int32_t nTailCue)
    : m_uShooter(uShooter), m_nLoopCue(nLoopCue), m_nTailCue(nTailCue) {}

COrv7ArmsNpcLoopVulcanSound::~COrv7ArmsNpcLoopVulcanSound() {
  StopAndReleaseVoices(&m_voice, 1);
}

void COrv7ArmsNpcLoopVulcanSound::Update() {
  COrv7Sound* s = GetSoundManager();
  SSoundObj shooter;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      // Range is judged once, at the start. A shooter too far away then gets no loop even if it
      // comes closer during the burst.
      if (s && SoundReadObject(m_uShooter, &shooter) &&
          SoundDistance(SoundListenerPosition(), shooter.position) < s->GetCueMaxDistance(2, m_nLoopCue)) {
        s->PlayAt(&m_voice, 2, m_nLoopCue, &shooter.position, kFar);
        SetPhase(kTaskRunning);
      } else {
        SetPhase(kTaskFinished);
      }
      return;
    case kTaskRunning:
      if (SoundReadObject(m_uShooter, &shooter)) m_voice.SetPosition(shooter.position);
      m_fTime += SoundFrameTime();
      if (m_fTime >= kHold) {
        m_voice.Stop(0);
        if (m_nTailCue != -1 && s) PlayAtPoint(2, m_nTailCue, shooter.position);
        SetPhase(kTaskFinished);
      }
      return;
    default:
      return;
  }
}

COrv7ArmsNpcLoopVulcanSound* CreateNpcGunLoopSound(const void* pWeapon, const void* pShooter) {
  const ISoundWorld* w = W();
  if (!w || !w->IsMissionSoundReady()) return nullptr;
  const int32_t nMode = w->GetSoundMode();
  if (nMode == 1) return nullptr;
  const uint32_t uShooter = w->HandleOf(pShooter);
  SSoundObj shooter;
  const bool bShooter = w->ReadObject(uShooter, &shooter);
  if (bShooter) {
    COrv7SoundObjectBase* pLoop = w->GetLoopSound(uShooter);
    // A loop already running for this shooter is prolonged instead of doubled, and null is
    // returned, so null does not mean failure. The cast gives null for an empty slot or another
    // class of sound, and a new loop is then considered.
    if (auto* p = dynamic_cast<COrv7ArmsNpcLoopVulcanSound*>(pLoop)) {
      p->Extend();
      return nullptr;
    }
  }
  SSoundArms a;
  if (!w->ReadArms(pWeapon, &a)) return nullptr;
  const int32_t k = a.nSoundKind;
  // -1 stands for none. A loop cue still at -1 at the end means that no task is made.
  int32_t nLoop = -1, nTail = -1;
  if (nMode == 0) {
    if (!bShooter) return nullptr;
    if (k == 3 || k == 18) nLoop = shooter.bIsPlayer ? -1 : 133;
    else if (k == 4) nLoop = shooter.bIsPlayer ? -1 : 137;
    else if (k == 24) nLoop = 137;
    else if (k == 22 || k == 23) {
      if (shooter.uStateFlags & 1u) {
        nLoop = a.uTarget == uShooter ? -1 : 133;
      } else if (shooter.nTypeCode == 26) {
        nLoop = -1;
      } else if (shooter.nClassCode == 9 || shooter.nClassCode == 10 || shooter.nTypeCode == 25) {
        static constexpr int32_t kPairs[10][2] = {{135, 142}, {170, 171}, {172, 173}, {174, 175}, {176, 177},
                                                  {178, 179}, {180, 181}, {182, 183}, {184, 185}, {186, 187}};
        int32_t i = SoundRandomInt(10);
        // Clamped so that the index stays inside the table whatever the random call returns. Loop
        // and tail come from one row and belong together: i = 3 gives 174 and 175.
        i = i < 0 ? 0 : i > 9 ? 9 : i;
        nLoop = kPairs[i][0];
        nTail = kPairs[i][1];
      }
    }
  } else if (nMode == 2) {
    if (k == 23) {
      if (shooter.uStateFlags & 2u) {
        nLoop = 17;
        nTail = 27;
      } else {
        nLoop = 23;
      }
    } else if (k == 24) {
      nLoop = 24;
    }
  } else if (nMode == 3) {
    if (bShooter && shooter.nTypeCode == 18) return nullptr;
    if (k == 23) nLoop = 23;
    else if (k == 24) nLoop = 24;
  }
  COrv7ArmsNpcLoopVulcanSound* p = nullptr;
  if (nLoop >= 0) p = new (0, COrv7TaskObject::kAnyClass) COrv7ArmsNpcLoopVulcanSound(uShooter, nLoop, nTail);
  // Registers the loop under its shooter so that the next shot finds and extends it above. p is
  // null here when no loop cue was chosen.
  if (bShooter) w->SetLoopSound(uShooter, p);
  return p;
}

// Soldier minigun.

void COrv7ArmsHumanVulcanSound::SetScreenProjector(bool (*pfn)(const zylib::Vector4&, float*)) { g_pfnProject = pfn; }

// The loop starts in the constructor, before any Update. Masking the index to 0 or 1 keeps it
// valid for the two-entry loop and tail tables: 0 uses cues 21 and 25, 1 uses 11 and 24.
COrv7ArmsHumanVulcanSound::COrv7ArmsHumanVulcanSound(int32_t nIndex, float fDuration, const zylib::Vector4& position)
    : m_nIndex(nIndex & 1), m_fDuration(fDuration), m_vPosition(position) {
  static constexpr int32_t kLoops[2] = {21, 11};
  if (COrv7Sound* s = GetSoundManager()) s->PlayAt(&m_voice, 3, kLoops[m_nIndex], &m_vPosition, kFar);
}

COrv7ArmsHumanVulcanSound::~COrv7ArmsHumanVulcanSound() {
  StopAndReleaseVoices(&m_voice, 1);
}

void COrv7ArmsHumanVulcanSound::Update() {
  if (GetPhase() == kTaskFinished) {
    Release();
    return;
  }
  if (GetPhase() == kTaskStarting) SetPhase(kTaskRunning);
  if (GetPhase() != kTaskRunning) return;
  float fPixels = 0.0f, v = 1.0f;
  // The nearer the gun appears, the higher the value: 350 pixels give 0.5, and 700 or more give 1.
  // Without a projector, or when projecting fails, it stays at 1.
  if (g_pfnProject && g_pfnProject(m_vPosition, &fPixels)) v = std::min(fPixels * (1.0f / 700.0f), 1.0f);
  m_voice.SetAisac(12, v);
  m_fTimer += SoundFrameTime();
  if (m_fTimer > m_fDuration) {
    static constexpr int32_t kTails[2] = {25, 24};
    m_voice.Stop(0);
    PlayAtPoint(3, kTails[m_nIndex], m_vPosition);
    SetPhase(kTaskFinished);
  }
}

COrv7ArmsHumanVulcanSound* CreateHumanVulcanSound(const void* pSoldier, int32_t nSoundKind, float fDuration,
                                                  int32_t nPlayType) {
  const ISoundWorld* w = W();
  SSoundObj o;
  if (!w || !w->IsMissionSoundReady() || nSoundKind != 34 || nPlayType != 4) return nullptr;
  if (!w->ReadObject(w->HandleOf(pSoldier), &o)) return nullptr;
  // Odd variants take index 0 and even ones index 1. The position is copied once, so the sound
  // does not follow a soldier who moves.
  return new (0, COrv7TaskObject::kAnyClass) COrv7ArmsHumanVulcanSound((o.nVariant & 1) ? 0 : 1, fDuration, o.position);
}

COrv7ArmsMassiveBulletSound* CreateMassiveBulletSound(const void* pWeapon) {
  const ISoundWorld* w = W();
  SSoundArms a;
  if (!w || !w->IsMissionSoundReady() || !w->ReadArms(pWeapon, &a)) return nullptr;
  return new (0, COrv7TaskObject::kAnyClass) COrv7ArmsMassiveBulletSound(pWeapon, a.nSoundKind);
}

// Flak burst.

COrv7ArmsFlakGunSound::COrv7ArmsFlakGunSound(const zylib::Vector4& centre)
    : COrv7SoundObjectBase(kPriority, kKey), m_vCentre(centre) {}

COrv7ArmsFlakGunSound::~COrv7ArmsFlakGunSound() {
  StopAndReleaseVoices(&m_voice, 1);
  StopAndReleaseVoices(m_aBursts, 5);
}

void COrv7ArmsFlakGunSound::Update() {
  COrv7Sound* s = GetSoundManager();
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      if (s) s->PlayAt(&m_voice, 2, 63, &m_vCentre, kFar);
      SetPhase(kTaskRunning);
      return;
    case kTaskRunning:
      m_fTimer += SoundFrameTime();
      if (m_fTimer > SoundParam(0x118)) SetPhase(3);
      return;
    case 3: {
      const float R = SoundParam(0x11C);
      for (int i = 0; i < 5; ++i) {
        // The angle step is a fifth of a full turn, 72 degrees, so the five bursts lie evenly on a
        // circle of radius R at the centre's height. The last, at 360 degrees, is at x + R.
        const float a = 1.2566371f * static_cast<float>(i + 1);
        const zylib::Vector4 p{m_vCentre.x + R * std::cos(a), m_vCentre.y, m_vCentre.z - R * std::sin(a), 1.0f};
        if (s) s->PlayAt(&m_aBursts[i], 2, 102, &p, kFar);
      }
      SetPhase(4);
      return;
    }
    case 4:
      // All five bursts start in the same step with the same cue, so the first stands for the
      // rest. The destructor stops whatever is still playing.
      if (m_aBursts[0].IsFinished()) SetPhase(kTaskFinished);
      return;
    default:
      return;
  }
}

// Factory.

COrv7ArmsSoundBase* MakeArmsSound(const void* pWeapon) {
  const ISoundWorld* w = W();
  SSoundArms a;
  if (!w || !w->IsMissionSoundReady() || !w->ReadArms(pWeapon, &a)) return nullptr;
  uint32_t uOwner = a.uOwner;
  SSoundObj owner;
  bool bOwner = w->ReadObject(uOwner, &owner);
  // The launcher takes the owner's place when the owner has this flag or cannot be read. The
  // record chosen here decides whether the weapon counts as the player's.
  if (bOwner && owner.bActorLacks400 && w->ReadObject(a.uLauncher, &owner)) uOwner = a.uLauncher;
  else if (!bOwner && w->ReadObject(a.uLauncher, &owner)) bOwner = true;
  const bool bPlayer = bOwner && owner.bIsPlayer;
  const int32_t k = a.nSoundKind;
  // Checked once, at creation. A gun out of range gets no sound object, and so no impact sounds
  // from one later.
  auto InGunRange = [&] { return SoundIsWithin(Camera(), a.position, SoundParam(0xAC)); };
  // Comes before the switch, so this owner type gets the machine gun sound with start cue 28 for
  // every weapon kind.
  if (bOwner && owner.nTypeCode == 18)
    return InGunRange() ? Make<COrv7ArmsMachineGunSound>(pWeapon, k, 28) : nullptr;
  const int32_t nCategory = w->GetPlayerCategory();
  auto FlareVariant = [&] { return bOwner && (owner.uStateFlags & 0x20u) ? 1 : 0; };
  switch (k) {
    case 1: case 2:
      // A weapon not fired by the player is given kind 21, which has no special case in the
      // missile sound and so takes its general cues.
      return bPlayer ? Make<COrv7PlayerMissileSound>(pWeapon, k) : Make<COrv7ArmsMissileSound>(pWeapon, 21);
    case 3: case 18:
      if (bPlayer) return Make<COrv7ArmsPlayerVulcanSound>(pWeapon, k);
      return InGunRange() ? Make<COrv7ArmsMachineGunSound>(pWeapon, 22, -1) : nullptr;
    case 4:
      if (bPlayer) return Make<COrv7ArmsPlayerVulcanSound>(pWeapon, 4);
      return InGunRange() ? Make<COrv7ArmsMachineGunSound>(pWeapon, 24, -1) : nullptr;
    case 5: case 7:
      if (bPlayer) {
        if (nCategory == 5) return Make<COrv7ArmsPlayerBomberBombSound>(pWeapon, k);
        return Make<COrv7ArmsPlayerBombSound>(pWeapon, k);
      }
      return Make<COrv7ArmsBombSound>(pWeapon, k == 5 ? 5 : 25);
    case 6:
      return bPlayer ? Make<COrv7ArmsPlayerBomberBombSound>(pWeapon, 6) : Make<COrv7ArmsBombSound>(pWeapon, 6);
    case 8: return Make<COrv7ArmsPlayer40mmSound>(pWeapon, k);
    case 9: return Make<COrv7ArmsPlayer120mmSound>(pWeapon, k);
    case 10:
      if (COrv7ArmsPlayerHeliGunnerVulcanSound* p = COrv7ArmsPlayerHeliGunnerVulcanSound::GetInstance()) {
        // A weapon that ended wrote phase 0 into the shared sound: the new one takes it up again.
        if (p->GetPhase() == kTaskFinished) p->SetPhase(kTaskRunning);
        // The sound keeps the weapon it was built with; pWeapon is not handed to it.
        return p;
      }
      return Make<COrv7ArmsPlayerHeliGunnerVulcanSound>(pWeapon, k);
    case 11: case 12: case 13:
      return Make<COrv7PlayerMissileSound>(pWeapon, bPlayer ? k : 21);
    case 14:
      return bPlayer ? Make<COrv7ArmsPlayerFlareSound>(pWeapon, k) : Make<COrv7ArmsFlareSound>(pWeapon, 30, FlareVariant());
    case 15: case 19: case 20: case 27:
      return Make<COrv7PlayerMissileSound>(pWeapon, k);
    case 16: return Make<COrv7ArmsPlayerBdmSound>(pWeapon, k);
    case 17: return Make<COrv7ArmsPlayerEcmSound>(pWeapon, k);
    case 21: case 31: case 32: case 33: case 36:
      return Make<COrv7ArmsMissileSound>(pWeapon, k);
    case 22: case 23: case 24: {
      if (!InGunRange()) return nullptr;
      int32_t nStart = -1;
      if (bOwner && !(owner.uStateFlags & 1u)) {
        // For kinds 22 and 23 this mirrors the mode 0 choice in CreateNpcGunLoopSound: unflagged
        // owners of class 9 or 10 or type 25 have a loop there and get no start cue, while the
        // others get the single shot 26. Type 26 gets it whatever its class, and with kind 24 too.
        if (owner.nTypeCode == 26 ||
            (k != 24 && owner.nClassCode != 9 && owner.nClassCode != 10 && owner.nTypeCode != 25))
          nStart = 26;
      }
      return Make<COrv7ArmsMachineGunSound>(pWeapon, k, nStart);
    }
    case 25: return Make<COrv7ArmsBombSound>(pWeapon, 25);
    case 26: return Make<COrv7ArmsRpgSound>(pWeapon, 26);
    case 30: return Make<COrv7ArmsFlareSound>(pWeapon, 30, FlareVariant());
    // Kinds without a case, such as 34, which CreateHumanVulcanSound handles, get no sound from
    // this factory, so callers must expect null.
    default: return nullptr;
  }
}
