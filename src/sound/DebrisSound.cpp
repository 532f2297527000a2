/*
 * Plays short positioned cues for bursts and for the pieces of broken-up models.
 * CreateExplosionFragments and SpawnDebrisFragments create fragment tasks, which count themselves
 * in g_nLiveFragments, and the burst function reads that count before it adds more. The object
 * task spawns fragments at its start and then counts the near pieces, while a piece of size 5 or
 * more gets a task that follows it. Tasks step through phases in Update, and one set to
 * kTaskFinished calls Release on its next Update. The hooks must be set first, or bursts make
 * nothing.
 */
#include "sound/DebrisSound.h"

#include "core/StepDelta.h"
#include "sound/Sound.h"
#include "sound/SoundParams.h"
#include "sound/SoundUtil.h"
#include "sound/SoundWorld.h"

namespace {

SExplosionFragmentHooks g_hooks;
int32_t g_nLiveFragments = 0;
constexpr uint32_t kBank2 = 2;

// A missing hook or an answer other than 1 gives 0, so the offset v built from it is 0 or 4: for
// variant 1, 0xC4 + v reads parameter 0xC8.
int32_t Variant() { return g_hooks.pfnVariant && g_hooks.pfnVariant() == 1 ? 1 : 0; }

// Falls back to the origin when there is no sound manager or no listener position, so the distance
// tests still get a point to work with.
zylib::Vector4 Listener() {
  const COrv7Sound* s = GetSoundManager();
  const float* p = s ? s->GetListenerPositionRef() : nullptr;
  return p ? zylib::Vector4{p[0], p[1], p[2], 1.0f} : zylib::Vector4{0, 0, 0, 1};
}

}  // namespace

void SetExplosionFragmentHooks(const SExplosionFragmentHooks& hooks) { g_hooks = hooks; }

CCOrv7SoundExplosionFragment::CCOrv7SoundExplosionFragment(float x, float y, float z)
    : COrv7SoundObjectBase(kFragmentPriority, kDebrisKey), m_vPoint{x, y, z, 1.0f} {
  ++g_nLiveFragments;
}

// Delegates, so the live count rises once per fragment; the w of the given point is dropped and 1
// is stored.
CCOrv7SoundExplosionFragment::CCOrv7SoundExplosionFragment(const zylib::Vector4& point)
    : CCOrv7SoundExplosionFragment(point.x, point.y, point.z) {}

CCOrv7SoundExplosionFragment::~CCOrv7SoundExplosionFragment() {
  m_voice.Release();
  --g_nLiveFragments;
}

CCOrv7SoundExplosionFragment* CCOrv7SoundExplosionFragment::Create(const zylib::Vector4& point) {
  return new (0, kAnyClass) CCOrv7SoundExplosionFragment(point);
}

int32_t CCOrv7SoundExplosionFragment::GetLiveCount() { return g_nLiveFragments; }

void CCOrv7SoundExplosionFragment::Update() {
  m_fAge += ORV::GetStepDelta();
  if (GetPhase() == kTaskStarting) SetPhase(kTaskRunning);
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskRunning: {
      const size_t v = 4u * static_cast<size_t>(Variant());
      const float d = SoundDistance(Listener(), m_vPoint);
      // Within this range the age test below is not reached, so a fragment waiting for a free
      // instance does not end by age.
      if (d < SoundParam(0xC4 + v)) {
        COrv7Sound* s = GetSoundManager();
        if (!s || s->IsCueAtLimit(kBank, kCue)) return;  // waits for a free instance
        s->PlayAt(&m_voice, kBank, kCue, &m_vPoint, 100);
        SetPhase(3);
      } else if (m_fAge > SoundParam(0xD4 + v) || d > SoundParam(0xCC + v)) {
        SetPhase(kTaskFinished);
      }
      return;
    }
    case 3:
      if (m_voice.IsFinished()) SetPhase(kTaskFinished);
      return;
    default:
      return;
  }
}

int32_t CreateExplosionFragments(int32_t nIndex, const zylib::Vector4& point) {
  static constexpr int32_t kCounts[5] = {20, 20, 10, 10, 1};
  if (nIndex < 0 || nIndex > 4) return 0;
  if (!g_hooks.pfnIsRunning || !g_hooks.pfnIsRunning()) return 0;
  // The count is tested once per burst, not per fragment: at 256 live a burst of index 0 still
  // tries for its 21.
  if (g_nLiveFragments > CCOrv7SoundExplosionFragment::kMaxLive) return 0;
  const size_t v = 4u * static_cast<size_t>(Variant());
  if (!(SoundDistance(Listener(), point) <= SoundParam(0xCC + v))) return 0;  // NaN points too
  int32_t nMade = CCOrv7SoundExplosionFragment::Create(point) ? 1 : 0;
  const float fSpread = SoundParam((nIndex == 2 || nIndex == 3 ? 0xE4 : 0xDC) + v);
  for (int32_t i = 0; i < kCounts[nIndex]; ++i) {
    // Separate declarators are evaluated in order, so the draws go to x, then y, then z.
    const float dx = SoundRandomSigned(fSpread), dy = SoundRandomSigned(fSpread), dz = SoundRandomSigned(fSpread);
    if (CCOrv7SoundExplosionFragment::Create({point.x + dx, point.y + dy, point.z + dz, 1.0f})) ++nMade;
  }
  return nMade;
}

int32_t SpawnDebrisFragments(const SSoundDebrisPiece* pPieces, size_t uCount, uint32_t uObject) {
  if (!pPieces) return 0;
  int32_t nSmall = 0, nMade = 0;
  for (size_t i = 0; i < uCount; ++i) {
    const SSoundDebrisPiece& p = pPieces[i];
    bool bFragment = false;
    if (p.fSize < 0.1f) {
      bFragment = nSmall % 10 == 0;
      ++nSmall;
    } else if (p.fSize < 1.0f) {
      // The small count is not raised here, so the order of the array decides. After one or two
      // small pieces a medium piece gets nothing, after three it gets a fragment, and with none
      // before it 0 % 3 gives it one as well.
      bFragment = nSmall % 3 == 0;
    } else if (p.fSize < 5.0f) {
      bFragment = true;
    } else if (uObject != 0) {
      // The follower keeps the index i, not a pointer, and reads that slot of the object's list
      // again at each later step.
      new (0, COrv7TaskObject::kAnyClass) COrv7SoundBigDebrisObj(uObject, static_cast<uint32_t>(i));
    }
    if (bFragment && CCOrv7SoundExplosionFragment::Create({p.x, p.y, p.z, 1.0f})) ++nMade;
  }
  return nMade;
}

COrv7SoundDebrisObj* COrv7SoundDebrisObj::Create(uint32_t uObject) {
  return new (0, kAnyClass) COrv7SoundDebrisObj(uObject);
}

void COrv7SoundDebrisObj::Update() {
  const ISoundWorld* w = GetSoundWorld();
  SSoundObj o, player;
  const SSoundDebrisPiece* pPieces = nullptr;
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting: {
      const float fRange = SoundParam(0xB8);
      const bool bNear = SoundReadObject(m_uObject, &o) && SoundObjectRunning(o) &&
                         (SoundIsWithin(Listener(), o.position, fRange) ||
                          (w && SoundReadObject(w->GetPlayerHandle(), &player) && SoundIsWithin(player.position, o.position, fRange)));
      // Nearness is decided once: an object out of range at its first step ends here and is not
      // tried again when the listener comes closer.
      if (!bNear) {
        SetPhase(kTaskFinished);
        return;
      }
      const size_t n = w->GetDebrisPieces(m_uObject, &pPieces);
      SpawnDebrisFragments(pPieces, n, m_uObject);
      SetPhase(kTaskRunning);
      return;
    }
    case kTaskRunning: {
      if (!SoundReadObject(m_uObject, &o) || !SoundObjectRunning(o)) {
        SetPhase(kTaskFinished);
        return;
      }
      const size_t n = w->GetDebrisPieces(m_uObject, &pPieces);
      const zylib::Vector4 l = Listener();
      const float fRange = SoundParam(0xBC);
      for (size_t i = 0; pPieces && i < n; ++i) {
        const SSoundDebrisPiece& p = pPieces[i];
        if (!SoundIsWithin(l, {p.x, p.y, p.z, 1.0f}, fRange)) continue;
        // The limits match those of the spawn step: a size of 0.05 counts as 0, 0.5 as 1, 3 as 2
        // and 5 as 3.
        w->CountDebrisPiece(p.fSize < 0.1f ? 0 : p.fSize < 1.0f ? 1 : p.fSize < 5.0f ? 2 : 3);
      }
      return;
    }
    default:
      return;
  }
}

COrv7SoundBigDebrisObj::~COrv7SoundBigDebrisObj() { m_voice.Release(); }

// On false pOut is left untouched; an index beyond the current list counts as a lost piece.
bool COrv7SoundBigDebrisObj::Piece(SSoundDebrisPiece* pOut) const {
  const ISoundWorld* w = GetSoundWorld();
  const SSoundDebrisPiece* pPieces = nullptr;
  SSoundObj o;
  if (!w || !SoundReadObject(m_uObject, &o)) return false;
  const size_t n = w->GetDebrisPieces(m_uObject, &pPieces);
  if (!pPieces || m_uPiece >= n) return false;
  *pOut = pPieces[m_uPiece];
  return true;
}

void COrv7SoundBigDebrisObj::Update() {
  const ISoundWorld* w = GetSoundWorld();
  SSoundObj player;
  SSoundDebrisPiece p{};
  switch (GetPhase()) {
    case kTaskFinished:
      Release();
      return;
    case kTaskStarting:
      SetPhase(kTaskRunning);
      return;
    case kTaskRunning: {
      if (!w || !SoundReadObject(w->GetPlayerHandle(), &player) || !Piece(&p)) {
        SetPhase(kTaskFinished);
        return;
      }
      const zylib::Vector4 at{p.x, p.y, p.z, 1.0f};
      if (SoundIsWithin(player.position, at, SoundParam(0xC0))) {
        if (COrv7Sound* s = GetSoundManager()) s->PlayAt(&m_voice, kBank2, 88, &at, 32767);
        // Phase 3 follows even without a sound manager, so the cue is tried once and not again on
        // a later approach.
        SetPhase(3);
      }
      return;
    }
    case 3:
      if (m_voice.IsFinished() || !Piece(&p)) {
        SetPhase(kTaskFinished);
        return;
      }
      m_voice.SetPosition(p.x, p.y, p.z);
      return;
    default:
      return;
  }
}
