/*
 * Gives world objects their sounds: CreateObjSound picks a task by the object's codes, and the
 * task's Update reads the object again through its handle, then starts, moves or stops voices.
 * Looping sounds do not start their loop themselves while a limiter lives; they offer it, and the
 * limiter of their class starts the nearest ones at its own Update and forgets the offers. A sound
 * must therefore set its distance before it offers, and must stop its loop itself when it makes no
 * offer. The limiters and the single loudspeaker task are reached through globals that pair a
 * pointer with a serial, so a task that has gone is not used through an old pointer.
 */
#include "sound/ObjSound.h"

#include <algorithm>
#include <cmath>

#include "sound/Sound.h"
#include "sound/SoundParams.h"
#include "sound/SoundUtil.h"
#include "sound/SoundWorld.h"

namespace {

// The serial goes with the pointer because an address alone cannot tell a task from a later one
// placed at the same spot.
struct LimiterRef {
  COrv7LoopSoundLimitCtrl* p = nullptr;
  uint64_t uSerial = 0;
};
LimiterRef g_aLimiters[kLoopClasses];

// Gives p back while task list 0 still knows it under this serial, else null; callers must go
// through here before they dereference a stored limiter.
COrv7LoopSoundLimitCtrl* ResolveLimiter(COrv7LoopSoundLimitCtrl* p, uint64_t uSerial) {
  return p && COrv7TaskList::Resolve(0, p, uSerial) == p ? p : nullptr;
}

}  // namespace

static COrv7ObjSpeakerSound* g_pSpeaker = nullptr;
static uint64_t g_uSpeakerSerial = 0;

// Forgets the references without releasing the tasks. Sounds that have already joined keep their
// own pointer and serial, while the next one to join a class makes a new limiter.
void ResetObjSoundGlobals() {
  for (LimiterRef& r : g_aLimiters) r = {};
  g_pSpeaker = nullptr;
  g_uSpeakerSerial = 0;
}

// The range check guards the array index; a slot whose limiter has gone gives null, just as an
// empty one does.
COrv7LoopSoundLimitCtrl* COrv7LoopSoundLimitCtrl::Find(int32_t nClass) {
  if (nClass < 0 || nClass >= kLoopClasses) return nullptr;
  return ResolveLimiter(g_aLimiters[nClass].p, g_aLimiters[nClass].uSerial);
}

// One place more than the limit, because Offer inserts the newcomer before it drops the farthest,
// and the list then holds kLimit + 1 for a moment.
COrv7LoopSoundLimitCtrl::COrv7LoopSoundLimitCtrl() : COrv7SoundObjectBase(kLimitPriority, kLimitKey) {
  m_offers.reserve(kLimit + 1);
}

// The slot is cleared only if it still names this limiter, as a newer one may have taken over the
// class.
COrv7LoopSoundLimitCtrl::~COrv7LoopSoundLimitCtrl() {
  if (m_nClass >= 0 && g_aLimiters[m_nClass].p == this) g_aLimiters[m_nClass] = {};
}

// Keeps the offers sorted from near to far, at most kLimit of them, and stops the loop of
// whichever sound loses its place. In a full list ending in 60 and 90, an offer at 70 goes in
// before 90, and the sound at 90 is pushed out and stopped. A second offer from the same sound
// before the next Update is ignored.
void COrv7LoopSoundLimitCtrl::Offer(COrv7ObjLoopSoundBase* pSound) {
  if (!pSound || std::find(m_offers.begin(), m_offers.end(), pSound) != m_offers.end()) return;
  const float d = pSound->GetDistance();
  auto it = std::find_if(m_offers.begin(), m_offers.end(), [d](const COrv7ObjLoopSoundBase* o) { return o->GetDistance() > d; });
  if (static_cast<int32_t>(m_offers.size()) < kLimit) {
    m_offers.insert(it, pSound);
    return;
  }
  // Nothing in the full list is strictly farther, so the newcomer loses; a tie with the last entry
  // also goes to the one already there.
  if (it == m_offers.end()) {
    pSound->StopLoop();
    return;
  }
  m_offers.insert(it, pSound);
  COrv7ObjLoopSoundBase* pFar = m_offers.back();
  m_offers.pop_back();
  pFar->StopLoop();
}

// The list holds raw pointers that Update calls through, so a dying sound must be taken out first;
// a sound that is not listed changes nothing.
void COrv7LoopSoundLimitCtrl::Withdraw(const COrv7ObjLoopSoundBase* pSound) {
  m_offers.erase(std::remove(m_offers.begin(), m_offers.end(), pSound), m_offers.end());
}

void COrv7LoopSoundLimitCtrl::Update() {
  if (GetPhase() == kTaskFinished) {
    Release();
    return;
  }
  if (GetPhase() == kTaskStarting) SetPhase(kTaskRunning);
  if (GetPhase() != kTaskRunning) return;
  // Repeated starts are expected: the loops check their voice first and leave one that is already
  // sounding alone.
  for (COrv7ObjLoopSoundBase* s : m_offers) s->StartLoop();
  // An offer lasts for one Update, so a sound has to offer again to stay among the nearest.
  m_offers.clear();
  // JoinLimiter counts its user as soon as the limiter is made, so a new limiter does not end here
  // before its first sound has left.
  if (m_nUsers <= 0) SetPhase(kTaskFinished);
}

// The last user to leave also empties the class slot, so a later sound makes a new limiter instead
// of joining one that is about to finish. If the limiter has already gone there is nothing to
// undo.
COrv7ObjLoopSoundBase::~COrv7ObjLoopSoundBase() {
  COrv7LoopSoundLimitCtrl* p = LiveLimiter();
  if (!p) return;
  p->Withdraw(this);
  if (--p->m_nUsers <= 0 && p->m_nClass >= 0 && g_aLimiters[p->m_nClass].p == p) g_aLimiters[p->m_nClass] = {};
}

COrv7LoopSoundLimitCtrl* COrv7ObjLoopSoundBase::LiveLimiter() const {
  return ResolveLimiter(m_pLimiter, m_uLimiterSerial);
}

// Joins the limiter of the class and makes it on first use. A sound whose limiter is still alive
// returns at once, which keeps the user count at one per sound.
void COrv7ObjLoopSoundBase::JoinLimiter(int32_t nClass) {
  if (nClass < 0 || nClass >= kLoopClasses || LiveLimiter()) return;
  SetDestroyChildren(false);
  m_nLoopClass = nClass;
  COrv7LoopSoundLimitCtrl* p = COrv7LoopSoundLimitCtrl::Find(nClass);
  if (!p) {
    p = new (0, kAnyClass) COrv7LoopSoundLimitCtrl();
    // Without a limiter the sound stays unjoined, and OfferLoop then starts its loop directly,
    // with no limit.
    if (!p) return;
    p->m_nClass = nClass;
    g_aLimiters[nClass] = {p, p->GetSerial()};
  }
  ++p->m_nUsers;
  m_pLimiter = p;
  m_uLimiterSerial = p->GetSerial();
}

void COrv7ObjLoopSoundBase::OfferLoop() {
  if (COrv7LoopSoundLimitCtrl* p = LiveLimiter()) p->Offer(this);
  else StartLoop();
}

// The object sounds.

namespace {

constexpr int32_t kFar = 32767;

// The game's task list 0 has no entries above 304 bytes.
static_assert(sizeof(COrv7ObjAircraftSound) <= 304 && sizeof(COrv7ObjSpeakerSound) <= 304);

const ISoundWorld* W() { return GetSoundWorld(); }
// Without a sound world the mode reads as 0.
int32_t Mode() { return W() ? W()->GetSoundMode() : 0; }

float Dot3(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len3(const zylib::Vector4& a) { return std::sqrt(Dot3(a, a)); }

void PlayAtObj(COrv7SoundHandle* h, uint32_t uBank, int32_t nCue, const SSoundObj& o) {
  if (COrv7Sound* s = GetSoundManager()) s->PlayAt(h, uBank, nCue, &o.position, kFar);
}

void StopAll(COrv7SoundHandle* p, int32_t n) { StopAndReleaseVoices(p, n); }

bool ReadPlayer(SSoundObj* pOut) { return W() && SoundReadObject(W()->GetPlayerHandle(), pOut); }

}  // namespace

COrv7ObjAircraftSound::~COrv7ObjAircraftSound() { StopAll(m_aVoices, kVoices); }

// Bands run from 0, out of range, to 3, nearest, through nested limits. If the three parameters
// were 900, 500 and 200, a distance of 300 would give band 2. An unreadable object gets 1e30 and
// so band 0.
void COrv7ObjAircraftSound::ComputeBand() {
  SSoundObj o;
  m_fDistance = SoundReadObject(m_uObject, &o) ? SoundDistance(SoundListenerPosition(), o.position) : 1e30f;
  const float d = m_fDistance;
  m_nBand = d < SoundParam(0x20) ? (d < SoundParam(0x24) ? (d < SoundParam(0x28) ? 3 : 2) : 1) : 0;
}

void COrv7ObjAircraftSound::Update() {
  SSoundObj o, player;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      if (!SoundReadObject(m_uObject, &o) || !ReadPlayer(&player)) {
        SetPhase(kTaskFinished);
        return;
      }
      JoinLimiter(kLoopClassAircraft);
      SetPhase(3);
      return;
    case 3:
      // Run is held back until the count reaches 11. ComputeBand then sets the starting band, so
      // an aircraft that is already near is not taken for one that has just flown in.
      if (++m_nCount >= 11) {
        ComputeBand();
        SetPhase(kTaskRunning);
      }
      return;
    case kTaskRunning:
      Run();
      return;
    default:
      return;
  }
}

// Chooses cues from distance, relative speed and heading. The band of the last step is compared
// with the new one, so that most pass cues sound on entering a band and not while staying in it.
void COrv7ObjAircraftSound::Run() {
  SSoundObj o, player;
  if (SoundObjectGone(m_uObject, &o)) {
    SetPhase(kTaskFinished);
    return;
  }
  const ISoundWorld* w = W();
  const int32_t nViewMode = w ? w->GetViewMode() : 0;
  // In this free view the listener's front and the camera's displacement stand in for the player's
  // further down.
  const bool bFree = nViewMode == 1 && !(w && w->GetCameraTest());
  if (nViewMode == 1) {
    if (o.bIsPlayer && !bFree) {
      m_aVoices[kEngine].Stop(0);
      return;
    }
    // Band and distance are kept current while no cue is started, so a limit crossed in the
    // meantime does not set off a pass cue later.
    if (w && w->GetCameraSecondFlag()) {
      ComputeBand();
      return;
    }
  }
  COrv7Sound* s = GetSoundManager();
  if (o.bChasingPlayer) {
    if (!m_aVoices[kChase].IsPlaying()) PlayAtObj(&m_aVoices[kChase], 2, 34, o);
  } else {
    m_aVoices[kChase].Stop(0);
  }
  m_aVoices[kChase].SetPositionAndVelocity(o.position, o.displacement);
  const bool bPlayer = ReadPlayer(&player);
  // The free view may go on without a readable player, because front and disp are replaced before
  // they are used. Otherwise the step ends here and the band stays as it was.
  if (!bFree && (!bPlayer || (w && w->IsPlayerRecordFlag2()))) {
    m_aVoices[kEngine].Stop(0);
    return;
  }
  const float d = SoundDistance(SoundListenerPosition(), o.position);
  const int32_t nPrev = m_nBand;
  int32_t nBand = 0;
  bool bOffered = false;
  // Records the offer, because the engine voice is stopped at the end of a step that made none.
  auto Offer = [&] {
    bOffered = true;
    OfferLoop();
  };
  // A cue of -1 means too slow for a sound, and nothing is started.
  auto Play = [&](int32_t nVoice, int32_t nCue) {
    if (nCue >= 0 && s) PlayAtObj(&m_aVoices[nVoice], 2, nCue, o);
  };
  // Must be set before any offer, since the limiter sorts by GetDistance.
  m_fDistance = d;
  if (d < SoundParam(0x20)) {
    nBand = 1;
    zylib::Vector4 front = player.forward;
    zylib::Vector4 disp = player.displacement;
    if (bFree) {
      const float* f = s ? s->GetListenerFront() : nullptr;
      front = f ? zylib::Vector4{f[0], f[1], f[2], 0.0f} : zylib::Vector4{0, 0, 1, 0};
      disp = w ? w->GetCameraDisplacement() : zylib::Vector4{0, 0, 0, 0};
    }
    const float speed = SoundRelativeSpeed(o.displacement, disp);
    // For unit vectors this is 1 for equal headings, 0 for a right angle and -1 for opposite ones;
    // the two limits below split it into three cases.
    const float c = Dot3(o.forward, front);
    // Towards opposite headings. The bands are cumulative: an aircraft that goes from band 0
    // straight to band 3 may start the far, the mid and the near cue in one step.
    if (c <= SoundParam(0x6C)) {
      if (nPrev == 0 && !m_aVoices[kFar].IsPlaying()) Play(kFar, speed > SoundParam(0x38) ? 164 : 165);
      if (d < SoundParam(0x24)) {
        nBand = 2;
        if (nPrev < 2 && !m_aVoices[kMid].IsPlaying())
          Play(kMid, speed > SoundParam(0x44) ? 162 : speed > SoundParam(0x40) ? 163 : speed > SoundParam(0x3C) ? 164 : -1);
        if (d < SoundParam(0x28)) {
          nBand = 3;
          const int32_t nCue = speed > SoundParam(0x50) ? 166 : speed > SoundParam(0x4C) ? 162 : speed > SoundParam(0x48) ? 163 : -1;
          // Too slow for a near cue, so the engine loop is offered in its place.
          if (nCue < 0) Offer();
          else if (!m_aVoices[kNear].IsPlaying()) Play(kNear, nCue);
        }
      }
    } else if (c >= SoundParam(0x70)) {
      // Towards equal headings, with limits of their own. The pass cue does not depend on the
      // previous band, so it can start again once it has ended. At a speed between parameters 0x54
      // and 0x58 both cue 169 and the loop are asked for.
      if (d < SoundParam(0x30)) {
        nBand = 2;
        if (d < SoundParam(0x34)) {
          nBand = 3;
          if (!o.bChasingPlayer) {
            if (!m_aVoices[kSame].IsPlaying())
              Play(kSame, speed > SoundParam(0x5C) ? 167 : speed > SoundParam(0x58) ? 168 : speed > SoundParam(0x54) ? 169 : -1);
            if (speed < SoundParam(0x58)) Offer();
          }
        }
      }
    } else {
      // Headings in between: nothing sounds before band 3, and here it is the fast aircraft, above
      // parameter 0x68, that gets the loop.
      if (d < SoundParam(0x24)) {
        nBand = 2;
        if (d < SoundParam(0x28)) {
          nBand = 3;
          if (nPrev < 3 && !m_aVoices[kNear].IsPlaying())
            Play(kNear, speed > SoundParam(0x68) ? 162 : speed > SoundParam(0x64) ? 163 : speed > SoundParam(0x60) ? 164 : -1);
          if (speed > SoundParam(0x68)) Offer();
        }
      }
    }
  }
  // The limiter stops loops that were offered and lost their place, so a loop that is no longer
  // offered has to be stopped here.
  if (!bOffered) m_aVoices[kEngine].Stop(0);
  for (int32_t i = kEvent; i < kVoices; ++i) m_aVoices[i].SetPositionAndVelocity(o.position, o.displacement);
  // Stored last, for the next step to compare with; the early returns above leave the old band or
  // the one from ComputeBand.
  m_nBand = nBand;
}

// Kind 1 starts the event voice if the object moves fast enough; any other kind stops it. A kind 1
// at a velocity of length 1 or less also falls through to the stop: (1, 1, 0) has length 1.41 and
// plays, (0.5, 0.5, 0) has 0.71 and stops.
void COrv7ObjAircraftSound::OnEvent(int32_t nKind) {
  SSoundObj o;
  if (nKind == 1) {
    if (!SoundReadObject(m_uObject, &o)) {
      SetPhase(kTaskFinished);
      return;
    }
    if (Len3(o.velocity) > 1.0f) {
      if (!m_aVoices[kEvent].IsPlaying() && Mode() != 1)
        if (COrv7Sound* s = GetSoundManager()) s->PlayAt(&m_aVoices[kEvent], 2, 34, nullptr, kFar);
      return;
    }
  }
  m_aVoices[kEvent].Stop(0);
}

void COrv7ObjAircraftSound::StartLoop() {
  SSoundObj o;
  if (!m_aVoices[kEngine].IsPlaying() && SoundReadObject(m_uObject, &o)) PlayAtObj(&m_aVoices[kEngine], 2, 2, o);
}

// Helicopter.

COrv7ObjHeliSound::COrv7ObjHeliSound(uint32_t uObject, int32_t nLoopCue, int32_t nFlyByCue, float fLoopRange,
                                     float fBand1, float fFlyBySpeed)
    : COrv7ObjLoopSoundBase(kObjPriority),
      m_nLoopCue(nLoopCue),
      m_nFlyByCue(nFlyByCue),
      m_fLoopRange(fLoopRange),
      m_fBand1(fBand1),
      m_fFlyBySpeed(fFlyBySpeed) {
  m_uObject = uObject;
}

COrv7ObjHeliSound::~COrv7ObjHeliSound() {
  StopAll(&m_loop, 1);
  StopAll(&m_flyBy, 1);
}

void COrv7ObjHeliSound::StartLoop() {
  SSoundObj o;
  if (!m_loop.IsSounding() && SoundReadObject(m_uObject, &o)) PlayAtObj(&m_loop, 2, m_nLoopCue, o);
}

// Two ways of working, chosen once at the start. Below mode 2 the fly-by follows the shared band
// parameters and picks its cue by speed; from mode 2 on, phase 3 uses the cue, range and speed
// given to the constructor. Both share the loop range and the limiter.
void COrv7ObjHeliSound::Update() {
  SSoundObj o, player;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting: {
      JoinLimiter(kLoopClassHeli);
      if (Mode() >= 2) {
        SetPhase(3);
        return;
      }
      // Sets the band before the first running step, so a helicopter that starts out near does not
      // count as entering.
      m_nBand = 0;
      if (SoundReadObject(m_uObject, &o) && ReadPlayer(&player)) {
        const float d = m_fDistance = SoundDistance(SoundListenerPosition(), o.position);
        m_nBand = d < SoundParam(0x7C) ? (d < SoundParam(0x80) ? (d < SoundParam(0x84) ? 3 : 2) : 1) : 0;
      }
      SetPhase(kTaskRunning);
      return;
    }
    case kTaskRunning: {
      if (SoundObjectGone(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      if (!ReadPlayer(&player)) return;
      const float d = m_fDistance = SoundDistance(SoundListenerPosition(), o.position);
      const int32_t nPrev = m_nBand;
      if (d < m_fLoopRange) {
        OfferLoop();
        int32_t nBand = 0;
        if (d < SoundParam(0x7C)) {
          nBand = 1;
          const float speed = SoundRelativeSpeed(o.displacement, player.displacement);
          // The highest limit is tested first. At -1 no fly-by sounds, yet the band still
          // advances, so speeding up later inside the same band does not bring one.
          const int32_t nCue = speed > SoundParam(0x90) ? 76 : speed > SoundParam(0x8C) ? 157 : speed > SoundParam(0x88) ? 158 : -1;
          if (d < SoundParam(0x80)) {
            nBand = 2;
            bool bFly;
            // W() cannot be null here because ReadPlayer has succeeded. With view value 3 the
            // fly-by waits for band 3: going from band 1 to 2 is silent, and from 2 to 3 it plays.
            // With other values it plays on entering band 2.
            if (W()->GetPlayerViewValue() == 3) {
              bFly = false;
              if (d < SoundParam(0x84)) {
                nBand = 3;
                bFly = nPrev < 3;
              }
            } else {
              bFly = nPrev < 2;
            }
            if (bFly && !m_flyBy.IsPlaying() && nCue >= 0) PlayAtObj(&m_flyBy, 2, nCue, o);
          }
        }
        m_nBand = nBand;
      } else {
        m_loop.Stop(0);
        // Back to 0, so that the next approach counts as entering again.
        m_nBand = 0;
      }
      m_loop.SetPositionAndVelocity(o.position, o.displacement);
      m_flyBy.SetPositionAndVelocity(o.position, o.displacement);
      return;
    }
    case 3: {
      if (SoundObjectGone(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      const float d = m_fDistance = SoundDistance(SoundListenerPosition(), o.position);
      if (d < m_fLoopRange) {
        OfferLoop();
        const bool bPlayer = ReadPlayer(&player);
        const float speed = SoundRelativeSpeed(o.displacement, bPlayer ? player.displacement : zylib::Vector4{});
        // No band is remembered in this phase, so the fly-by starts again after it ends for as
        // long as the helicopter stays close and fast.
        if (d < m_fBand1 && speed > m_fFlyBySpeed && !m_flyBy.IsPlaying()) PlayAtObj(&m_flyBy, 2, m_nFlyByCue, o);
      } else {
        m_loop.Stop(0);
      }
      m_loop.SetPositionAndVelocity(o.position, o.displacement);
      m_flyBy.SetPositionAndVelocity(o.position, o.displacement);
      return;
    }
    default:
      return;
  }
}

// Car.

COrv7ObjCarSound::~COrv7ObjCarSound() { StopAll(&m_loop, 1); }

void COrv7ObjCarSound::StartLoop() {
  SSoundObj o;
  if (!m_loop.IsPlaying() && SoundReadObject(m_uObject, &o)) PlayAtObj(&m_loop, 2, m_nCue, o);
}

void COrv7ObjCarSound::Update() {
  SSoundObj o;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting: {
      if (!SoundReadObject(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      const bool b18 = o.nClassCode == 8;
      m_nCue = b18 ? 18 : 22;
      // The two cues have separate limiter classes, so cars of one kind do not push out those of
      // the other.
      JoinLimiter(b18 ? kLoopClassCar18 : kLoopClassCar22);
      const COrv7Sound* s = GetSoundManager();
      // The range comes from the cue itself. Without a sound manager it is 0, no distance is below
      // that, and the loop is not offered.
      m_fRange = s ? s->GetCueMaxDistance(2, m_nCue) : 0.0f;
      SetPhase(kTaskRunning);
      return;
    }
    case kTaskRunning:
      if (SoundObjectGone(m_uObject, &o) || !SoundObjectRunning(o)) {
        m_loop.Stop(0);
        SetPhase(kTaskFinished);
        return;
      }
      m_fDistance = SoundDistance(SoundListenerPosition(), o.position);
      // A car whose displacement is 0.001 long or less counts as standing and is silent even when
      // near.
      if (Len3(o.displacement) > 0.001f && m_fDistance < m_fRange) {
        OfferLoop();
        m_loop.SetPositionAndVelocity(o.position, o.displacement);
      } else {
        m_loop.Stop(0);
      }
      return;
    default:
      return;
  }
}

// Boat.

COrv7ObjMs07BoatSound::~COrv7ObjMs07BoatSound() { StopAll(&m_voice, 1); }

void COrv7ObjMs07BoatSound::Update() {
  SSoundObj o;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      SetPhase(kTaskRunning);
      return;
    case kTaskRunning:
      if (SoundObjectGone(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      // There is no limiter for this voice, so it is started here directly, and again whenever it
      // has ended within 150.
      if (SoundDistance(SoundListenerPosition(), o.position) < 150.0f) {
        if (!m_voice.IsPlaying()) PlayAtObj(&m_voice, 2, 33, o);
        m_voice.SetPositionAndVelocity(o.position, o.displacement);
      } else {
        m_voice.Stop(0);
      }
      return;
    default:
      return;
  }
}

// Large missile.

COrv7ObjIcbmSound::~COrv7ObjIcbmSound() { StopAll(m_aVoices, 2); }

void COrv7ObjIcbmSound::Update() {
  SSoundObj o;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      SetPhase(kTaskRunning);
      return;
    case kTaskRunning: {
      if (SoundObjectGone(m_uObject, &o)) {
        m_aVoices[0].Stop(0);
        m_aVoices[1].Stop(0);
        SetPhase(3);
        return;
      }
      COrv7Sound* s = GetSoundManager();
      const float d = SoundDistance(SoundListenerPosition(), o.position);
      if (d < 2000.0f) {
        // The second voice decides for both: when it is not playing, the pair is started again.
        // Play gets no position, so the calls below must place the voices in the same step.
        if (s && !m_aVoices[1].IsPlaying()) {
          s->Play(&m_aVoices[0], 2, 129, kFar);
          s->Play(&m_aVoices[1], 2, 99, kFar);
        }
      } else {
        m_aVoices[0].Stop(0);
        m_aVoices[1].Stop(0);
      }
      // The point one bounding radius behind the centre: from (0, 100, 0) with forward (0, 1, 0)
      // and radius 10 it is (0, 90, 0).
      const zylib::Vector4 rear{o.position.x - o.forward.x * o.fBoundingRadius,
                                o.position.y - o.forward.y * o.fBoundingRadius,
                                o.position.z - o.forward.z * o.fBoundingRadius, 1.0f};
      m_aVoices[0].SetPositionAndVelocity(rear, o.displacement);
      // The second voice comes from where the missile was as far back along its recorded trail as
      // the listener is from it (a tenth of a second less); the rear point without a record.
      zylib::Vector4 trail = rear;
      if (const ISoundWorld* w = GetSoundWorld()) {
        // A trail age of 2.5 asks for the position 2.4 back; with an age of 0.1 or less the rear
        // point stays.
        const float fAge = w->GetTrailAge(m_uObject, d) - 0.1f;
        zylib::Vector4 at{};
        if (fAge > 0.0f && w->GetTrailPosition(m_uObject, fAge, &at)) trail = {at.x, at.y, at.z, 1.0f};
      }
      m_aVoices[1].SetPositionAndVelocity(trail, o.displacement);
      return;
    }
    default:
      return;
  }
}

// Large bomber.

COrv7ObjAircraftMs06Tu95Sound::~COrv7ObjAircraftMs06Tu95Sound() {
  StopAll(&m_chase, 1);
  StopAll(&m_drone, 1);
  StopAll(&m_flyBy, 1);
}

void COrv7ObjAircraftMs06Tu95Sound::Update() {
  SSoundObj o, player;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      if (!SoundReadObject(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      // Type code 15 goes to phase 3, which has a single fly-by cue and no chase or drone voice.
      SetPhase(o.nTypeCode == 15 ? 3 : kTaskRunning);
      return;
    case kTaskRunning: {
      if (SoundObjectGone(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      if (o.bChasingPlayer) {
        if (!m_chase.IsSounding()) PlayAtObj(&m_chase, 7, 146, o);
        m_drone.Stop(0);
      } else {
        m_chase.Stop(0);
      }
      if (m_chase.IsPlaying()) m_chase.SetPositionAndVelocity(o.position, o.displacement);
      // Leaves before the band is touched, so the next full step compares with the band from
      // before the gap.
      if (!ReadPlayer(&player) || (W() && W()->IsPlayerRecordFlag2())) return;
      const float d = SoundDistance(SoundListenerPosition(), o.position);
      const int32_t nPrev = m_nBand;
      m_nBand = 0;
      if (d < 2500.0f) {
        m_nBand = 1;
        const float speed = SoundRelativeSpeed(o.displacement, player.displacement);
        const float c = Dot3(o.forward, player.forward);
        if (!m_drone.IsPlaying()) PlayAtObj(&m_drone, 7, 148, o);
        if (d < 500.0f) {
          m_nBand = 2;
          // Sounds once on coming within 500, if the headings are not opposed and the speed is
          // above parameter 0x3C. Cue 151 is the slowest choice, then 149, and 150 is the fastest.
          if (c >= 0.0f && speed > SoundParam(0x3C) && !m_flyBy.IsPlaying() && nPrev < 2)
            PlayAtObj(&m_flyBy, 7, speed > SoundParam(0x44) ? 150 : speed > SoundParam(0x40) ? 149 : 151, o);
        }
      } else {
        m_drone.Stop(0);
      }
      m_drone.SetPositionAndVelocity(o.position, o.displacement);
      m_flyBy.SetPositionAndVelocity(o.position, o.displacement);
      return;
    }
    case 3: {
      if (SoundObjectGone(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      const float d = SoundDistance(SoundListenerPosition(), o.position);
      const int32_t nPrev = m_nBand;
      // Staying within 500 gives band 2 twice in a row and no new cue; the bomber has to leave
      // that range and come back.
      m_nBand = d < 2500.0f ? (d < 500.0f ? 2 : 1) : 0;
      if (m_nBand == 2 && nPrev < 2 && !m_flyBy.IsPlaying()) PlayAtObj(&m_flyBy, 7, 147, o);
      m_flyBy.SetPositionAndVelocity(o.position, o.displacement);
      return;
    }
    default:
      return;
  }
}

// Script sound.

COrv7ObjScriptSound::COrv7ObjScriptSound(uint32_t uObject, int32_t nBankIndex, const char* pszCue)
    : COrv7ObjSoundBase(kObjPriority, uObject) {
  COrv7Sound* s = GetSoundManager();
  // A bank index outside 0 to 2 or a missing name starts no voice, and the first Update then ends
  // the task if the handle is not valid. The voice starts without a position, which that same
  // Update supplies.
  if (s && pszCue && nBankIndex >= 0 && nBankIndex <= 2)
    s->PlayAtByName(&m_voice, static_cast<uint32_t>(nBankIndex), pszCue, nullptr, kFar);
}

COrv7ObjScriptSound::~COrv7ObjScriptSound() { StopAll(&m_voice, 1); }

COrv7ObjScriptSound* COrv7ObjScriptSound::Create(uint32_t uObject, int32_t nBankIndex, const char* pszCue) {
  return new (0, kAnyClass) COrv7ObjScriptSound(uObject, nBankIndex, pszCue);
}

void COrv7ObjScriptSound::Update() {
  SSoundObj o;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      SetPhase(kTaskRunning);
      // The first step goes straight on to the checks, so the voice is placed without waiting for
      // another Update.
      [[fallthrough]];
    case kTaskRunning:
      if (SoundObjectGone(m_uObject, &o) || !SoundObjectRunning(o) || !m_voice.IsValid()) {
        SetPhase(kTaskFinished);
        return;
      }
      m_voice.SetPositionAndVelocity(o.position, o.displacement);
      return;
    default:
      return;
  }
}

// Loudspeakers.

COrv7ObjSpeakerSound::COrv7ObjSpeakerSound(uint32_t uObject, int32_t nCue)
    : COrv7ObjSoundBase(kObjPriority, uObject), m_nCue(nCue) {
  m_speakers.push_back(uObject);
  g_pSpeaker = this;
  g_uSpeakerSerial = GetSerial();
}

COrv7ObjSpeakerSound::~COrv7ObjSpeakerSound() {
  StopAll(&m_voice, 1);
  // A newer instance may have registered since, and its entry must stay.
  if (g_pSpeaker == this) {
    g_pSpeaker = nullptr;
    g_uSpeakerSerial = 0;
  }
}

COrv7ObjSpeakerSound* COrv7ObjSpeakerSound::GetInstance() {
  if (!g_pSpeaker) return nullptr;
  return COrv7TaskList::ResolveAny(g_pSpeaker, g_uSpeakerSerial) ? g_pSpeaker : nullptr;
}

void COrv7ObjSpeakerSound::Update() {
  SSoundObj o;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      SetPhase(kTaskRunning);
      return;
    case kTaskRunning: {
      if (SoundObjectGone(m_uObject, &o) || !SoundObjectRunning(o)) {
        SetPhase(kTaskFinished);
        return;
      }
      const zylib::Vector4 l = SoundListenerPosition();
      float fBest = SoundDistance(l, o.position);
      SSoundObj near = o;
      for (uint32_t u : m_speakers) {
        SSoundObj s;
        if (!SoundReadObject(u, &s)) continue;
        const float d = SoundDistance(l, s.position);
        // A strictly smaller distance is needed, so on a tie the current speaker keeps the voice.
        // The handle moves along with the choice, and the checks at the top of the next Update
        // then apply to the new speaker.
        if (d < fBest) {
          fBest = d;
          near = s;
          m_uObject = u;
        }
      }
      // If binding the stream fails, Start is skipped and the next Update tries again.
      if (!m_voice.IsPlaying())
        if (COrv7Sound* s = GetSoundManager(); s && s->BindMonoStream(&m_voice, 5, 0, m_nCue, 1)) m_voice.Start(0);
      m_voice.SetPaused(false);
      m_voice.SetPositionAndVelocity(near.position, near.displacement);
      return;
    }
    default:
      return;
  }
}

// Factory.

COrv7SoundObjectBase* CreateObjSound(const void* pObject) {
  const ISoundWorld* w = W();
  if (!w || !w->IsMissionSoundReady()) return nullptr;
  const uint32_t u = w->HandleOf(pObject);
  SSoundObj o;
  if (!SoundReadObject(u, &o)) return nullptr;
  auto New = [](auto* p) -> COrv7SoundObjectBase* { return p; };
  if (o.bIsPlayer) {
    if (w->GetMissionControlKind() == 3 && w->GetPlayerCategory() <= 2)
      return New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjAircraftSound(u));
    return nullptr;
  }
  if (o.nTypeCode == 14 || o.nTypeCode == 15)
    return New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjAircraftMs06Tu95Sound(u));
  if (o.nTypeCode == 16) return New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjMs07BoatSound(u));
  if (o.nTypeCode >= 8 && o.nTypeCode <= 10) {
    // A further loudspeaker joins the running task, and the cue chosen for the first one serves it
    // too.
    if (COrv7ObjSpeakerSound* p = COrv7ObjSpeakerSound::GetInstance()) {
      p->AddSpeaker(u);
      return nullptr;
    }
    return New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjSpeakerSound(u, o.nTypeCode == 9 ? 59 : o.nTypeCode == 10 ? 60 : 58));
  }
  const int32_t nMode = w->GetSoundMode();
  switch (o.nClassCode) {
    case 0:
      return o.nCategory == 4 ? New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjAircraftSound(u)) : nullptr;
    case 1: case 2: case 3: case 4: case 16:
      return nMode == 1 ? nullptr : New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjAircraftSound(u));
    // Loop cue and limits depend on the mode. In mode 2, type code 2 gives loop 8, else variant 1
    // gives 13 and the rest 9. The sound reads the mode again at its first Update, where it picks
    // its phase, and below mode 2 it uses just the loop cue and loop range passed here.
    case 5: {
      int32_t nLoop = 78, nFly = 76;
      float fLoop = SoundParam(0x78), fBand = SoundParam(0x7C), fSpeed = SoundParam(0x88);
      if (nMode == 2) {
        nFly = 6;
        fLoop = SoundParam(0x94), fBand = SoundParam(0x98), fSpeed = SoundParam(0x9C);
        nLoop = o.nTypeCode == 2 ? 8 : o.nVariant == 1 ? 13 : 9;
      } else if (nMode == 3) {
        nFly = 6;
        fLoop = SoundParam(0xA0), fBand = SoundParam(0xA4), fSpeed = SoundParam(0xA8);
        nLoop = o.nVariant == 1 ? 80 : 9;
      }
      return New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjHeliSound(u, nLoop, nFly, fLoop, fBand, fSpeed));
    }
    case 6: case 7: case 8: case 9:
      // Cars sound only for category 6, and only while the player's category is 3.
      return o.nCategory == 6 && w->GetPlayerCategory() == 3 ? New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjCarSound(u))
                                                               : nullptr;
    case 15:
      return New(new (0, COrv7TaskObject::kAnyClass) COrv7ObjIcbmSound(u));
    default:
      return nullptr;
  }
}

// A null from here has the same meanings as from CreateObjSound.
COrv7SoundObjectBase* CreateObjLoopSound(ORV::COrv7ObjBase* pObj) { return CreateObjSound(pObj); }
