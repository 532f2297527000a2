/*
 * Steps one storm's sounds as pooled tasks: a main task that follows the object and up to sixteen
 * children that each circle it with one voice. The main task waits in phase 3 until the object
 * runs, creates the children, then each frame compares the listener with the zone limits to play
 * or stop voices. Control goes down through Start and Stop, and the radius comes back through
 * GetRadius. The storm's priority, 30000, steps it before the children's 30001, so it reads the
 * radius of their previous step.
 */
#include "sound/StormSound.h"

#include <cmath>

#include "sound/Sound.h"
#include "sound/SoundParams.h"
#include "sound/SoundUtil.h"
#include "sound/SoundWorld.h"

namespace {

constexpr uint32_t kBank = 7;
// The game's task list 0 has no entries above 304 bytes.
static_assert(sizeof(COrv7ObjMs13HurricaneSound) <= 304);
// Written in the storm's starting phase and not reset when a storm ends; 0 until the first one
// starts.
float g_fLayerHeight = 0.0f;

float Horizontal(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

void StopPlaying(COrv7SoundHandle& h) {
  if (h.IsPlaying()) h.Stop(0);
}

}  // namespace

uint32_t FindMs13Hurricane() {
  const ISoundWorld* w = GetSoundWorld();
  return w ? w->FindObjectByName("00_en_map_01_01") : 0;
}

float COrv7ObjMs13HurricaneSound::GetLayerHeight() { return g_fLayerHeight; }

COrv7ObjMs13HurricaneNearSound::COrv7ObjMs13HurricaneNearSound(uint32_t uObject, int32_t nCue, float fOffset)
    : COrv7ObjSoundBase(kNearPriority, uObject), m_nCue(nCue), m_fOffset(fOffset) {}

COrv7ObjMs13HurricaneNearSound::~COrv7ObjMs13HurricaneNearSound() {
  StopAndReleaseVoices(&m_voice, 1);
}

void COrv7ObjMs13HurricaneNearSound::Stop() {
  StopPlaying(m_voice);
  SetPhase(3);
}

void COrv7ObjMs13HurricaneNearSound::Update() {
  SSoundObj o;
  const uint8_t n = GetPhase();
  if (n == kTaskFinished) {
    Release();
    return;
  }
  if (n == kTaskStarting) {
    m_fStep = SoundRandomScaled(0.034906585f) + 0.017453292f;
    m_fAngle = SoundRandomSigned(3.14159265f);
    SetPhase(3);
    return;
  }
  if (n != kTaskRunning && n != 3) return;
  if (!SoundReadObject(m_uObject, &o)) return;
  const zylib::Vector4 l = SoundListenerPosition();
  // Kept up to date while waiting in phase 3 too, because the storm decides from this radius when
  // to call Start.
  m_fRadius = SoundDistance(l, o.position) + m_fOffset;
  if (n != kTaskRunning) return;
  COrv7Sound* s = GetSoundManager();
  if (s && !m_voice.IsPlaying()) s->Play(&m_voice, kBank, m_nCue, 32767);
  const float r = m_fRadius;
  // The old angle with the current radius and centre, so the velocity below holds one step's turn
  // alone, without the movement of listener or object; y is the same in both points.
  const zylib::Vector4 before{o.position.x + r * std::cos(m_fAngle), l.y, o.position.z - r * std::sin(m_fAngle), 1.0f};
  m_fAngle += m_fStep;
  const zylib::Vector4 at{o.position.x + r * std::cos(m_fAngle), l.y, o.position.z - r * std::sin(m_fAngle), 1.0f};
  m_voice.SetPositionAndVelocity(at, {at.x - before.x, at.y - before.y, at.z - before.z, 0.0f});
}

COrv7ObjMs13HurricaneSound::~COrv7ObjMs13HurricaneSound() {
  StopAndReleaseVoices(m_aVoices, kVoices);
}

COrv7ObjMs13HurricaneNearSound* COrv7ObjMs13HurricaneSound::GetNear(int32_t i) const {
  int32_t n = 0;
  for (COrv7TaskObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
    auto* p = dynamic_cast<COrv7ObjMs13HurricaneNearSound*>(c);
    if (!p || p->GetState() == kTaskDead) continue;
    if (n++ == i) return p;
  }
  return nullptr;
}

void COrv7ObjMs13HurricaneSound::Update() {
  SSoundObj o;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      g_fLayerHeight = SoundParam(0xF4) / 3.0f;
      SetPhase(3);
      return;
    case 3: {
      if (!SoundReadObject(m_uObject, &o)) {
        SetPhase(kTaskFinished);
        return;
      }
      if (!SoundObjectRunning(o)) return;
      if (COrv7Sound* s = GetSoundManager()) s->Play(&m_aVoices[kOutside], kBank, 13, 32767);
      static constexpr int32_t kCues[12] = {93, 101, 102, 103, 104, 105, 112, 113, 114, 93, 101, 102};
      static constexpr int32_t kOuter[4] = {116, 117, 0, 1};
      static constexpr float kOuterOffsets[4] = {1.0f, -1.0f, 5.0f, -5.0f};
      const float f104 = SoundParam(0x104);
      for (int32_t i = 0; i < kNear; ++i) {
        // Voices 0 to 11 are the inner ones, 12 to 15 the outer: i = 3 gives cue 103 at -f104, i =
        // 13 gives cue 117 at -1.0.
        const int32_t nCue = i < 12 ? kCues[i] : kOuter[i - 12];
        const float fOffset = i < 12 ? (i % 2 == 0 ? f104 : -f104) : kOuterOffsets[i - 12];
        new (0, kAnyClass) COrv7ObjMs13HurricaneNearSound(m_uObject, nCue, fOffset);
      }
      SetPhase(kTaskRunning);
      return;
    }
    case kTaskRunning:
      Run();
      return;
    default:
      return;
  }
}

void COrv7ObjMs13HurricaneSound::Run() {
  SSoundObj o;
  if (SoundObjectGone(m_uObject, &o)) {
    SetPhase(kTaskFinished);
    return;
  }
  COrv7Sound* s = GetSoundManager();
  const zylib::Vector4 l = SoundListenerPosition();
  const float g = Horizontal(l, o.position);
  const float H = g_fLayerHeight;
  int32_t nLayer = 3;
  for (int32_t k = 0; k < 3; ++k) {
    // With H = 100, y = 100 is layer 0 and y = 101 layer 1; y = 301 leaves 3, above the storm,
    // where every voice is stopped.
    if (l.y <= static_cast<float>(k + 1) * H) {
      nLayer = k;
      break;
    }
  }
  const float R = nLayer < 3 ? SoundParam(0xF8 + 4 * static_cast<size_t>(nLayer)) : 0.0f;
  const float fCentre = SoundParam(0xF0);
  auto Keep = [&](COrv7SoundHandle& h, int32_t nCue, bool bOn) {
    if (bOn) {
      if (s && !h.IsPlaying()) s->Play(&h, kBank, nCue, 32767);
    } else {
      StopPlaying(h);
    }
  };
  Keep(m_aVoices[kCentre], 97, fCentre > g && nLayer < 3);
  if (nLayer == 3) {
    StopPlaying(m_aVoices[kRing]);
    StopPlaying(m_aVoices[kOutside]);
  } else {
    Keep(m_aVoices[kRing], 106, fCentre < g && g < R);
    Keep(m_aVoices[kOutside], 13, g > R);
  }
  const float fExtra = SoundParam(0x110);
  for (int32_t i = 0; i < kNear; ++i) {
    COrv7ObjMs13HurricaneNearSound* p = GetNear(i);
    // Start would overwrite the starting phase, and the child would then run with its angle and
    // step still 0, never turning.
    if (!p || p->GetPhase() == kTaskStarting) continue;
    const float r = p->GetRadius();
    // With fCentre 50, R 200 and fExtra 100, r = 150 turns on voices 0 to 11 and r = 250 voices 12
    // to 15.
    const bool bOn = nLayer < 3 && (i < 12 ? fCentre < r && r < R : R < r && r < R + fExtra);
    if (bOn) {
      if (p->GetPhase() != kTaskRunning) p->Start();
    } else if (p->GetPhase() == kTaskRunning || nLayer == 3) {
      p->Stop();
    }
  }
  const zylib::Vector4 at{o.position.x, l.y, o.position.z, 1.0f};
  for (COrv7SoundHandle& h : m_aVoices) h.SetPosition(at);
}
