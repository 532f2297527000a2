/*
 * Drives the in-mission director from recorded data instead of live input. Playback calls the
 * record methods, which either act at once or queue event records in m_pending, and fills
 * m_auCameraInput. Update advances the timers, runs the base update with those words swapped into
 * the registered user-input record, then applies the recorded zoom axes. Queued events wait until
 * GetPendingEventCamera is called, which starts them before it asks the base class for its answer.
 */
#include "game/camera/CameraGameReplayDirector.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/frontend/VController.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/input/ReplayInputWords.h"
#include "game/object/core/ObjBase.h"

namespace {
zylib::CZyUserInput* g_pUserInput = nullptr;
constexpr float kTiny = 1.0f / 65536.0f;

// Puts the saved user-input record back on every way out of the base update.
class UserInputSwap {
public:
  // The four words are taken in the order current, previous, pressed, released. With a null record
  // nothing is saved, and the destructor tests the same pointer.
  UserInputSwap(zylib::CZyUserInput* p, const uint32_t* puWords) : m_p(p) {
    if (!m_p) return;
    // The whole object is copied, not just the four words, so anything else the base update
    // changes in it is undone too.
    m_saved = std::make_unique<zylib::CZyUserInput>(*m_p);
    m_p->m_uCurrent = puWords[0];
    m_p->m_uPrevious = puWords[1];
    m_p->m_uPressed = puWords[2];
    m_p->m_uReleased = puWords[3];
  }
  ~UserInputSwap() {
    if (m_p) *m_p = *m_saved;
  }
  UserInputSwap(const UserInputSwap&) = delete;
  UserInputSwap& operator=(const UserInputSwap&) = delete;

private:
  zylib::CZyUserInput* m_p;
  std::unique_ptr<zylib::CZyUserInput> m_saved;
};
}  // namespace

zylib::CZyUserInput* GetReplayUserInputRecord() { return g_pUserInput; }
// Only the pointer is kept; the caller owns the record and must register null before destroying
// it.
void SetReplayUserInputRecord(zylib::CZyUserInput* p) { g_pUserInput = p; }

void COrv7CameraGameReplayDirector::Initialize(int32_t nMode) {
  ORV::COrv7CameraGameDirector::Initialize(nMode);
  const ORV::COrv7ObjBase* pPlayer = World()->GetPlayer();
  if (pPlayer && (GetReplayCameraWorld()->GetReplayCameraFlags(pPlayer) & 0x1000u)) {
    m_nLandingType = 212;
    const int32_t n = GetCameraNumber();
    // Cameras 12 to 14 are replaced by 51 to 53: 13 + 39 gives 52. This must follow the base
    // Initialize, which settles the camera number read here.
    if (n >= 12 && n <= 14) StartCameraRequest(n + 39, 0, 0, 0, nullptr);
  }
  for (uint32_t& u : m_auCameraInput) u = 0;
  m_pending.clear();
}

void COrv7CameraGameReplayDirector::Finalize() {
  ORV::COrv7CameraGameDirector::Finalize();
  m_pending.clear();
  // clear keeps the vector's capacity, so this asks for the memory back as well.
  m_pending.shrink_to_fit();
}

void COrv7CameraGameReplayDirector::Update(float fDelta) {
  if (const ORV::COrv7ObjBase* pPlayer = World()->GetPlayer()) {
    if (World()->GetPlayerStateBits() & 0x8u) StepInFlightTimer(fDelta);
    else StepOnGroundTimer(fDelta);
    (void)pPlayer;
  }
  {
    // The inner block ends the swap right after the base update, so the zoom code below already
    // runs with the live record restored.
    UserInputSwap swap(GetReplayUserInputRecord(), m_auCameraInput);
    ORV::COrv7CameraGameDirector::Update(fDelta);
  }
  const ReplayInputWords& in = GetReplayCameraWorld()->GetInput();
  const float x = in.afZoomAxis[0], y = in.afZoomAxis[1];
  // Axes at rest are skipped, as they would give a = 1 and could move the zoom. The finite test
  // keeps a recorded infinity from being stored for good.
  if (m_bZoomFollow && std::isfinite(x) && std::isfinite(y) && !(std::fabs(x) < kTiny && std::fabs(y) < kTiny)) {
    const float a = 3.0f * x + 1.0f - 0.75f * y;
    // The zoom only moves outward from 1 and holds its extreme. With y = 0, x = 0.5 gives 2.5 and
    // raises a value of 1.5; easing back to x = 0.25 gives 1.75, which is ignored. Going below 1
    // needs the opposite direction: x = -0.25 gives 0.25 and lowers it.
    if (a < 1.0f) {
      if (a <= m_fZoomValue) m_fZoomValue = a;
    } else if (a >= m_fZoomValue) {
      m_fZoomValue = a;
    }
  }
}

int32_t COrv7CameraGameReplayDirector::GetPendingEventCamera() {
  const ReplayInputWords& in = GetReplayCameraWorld()->GetInput();
  if (in.afZoomAxis[1] != 0.0f) m_bEventLatch = 0;
  // Nothing called from this loop may append to m_pending, since growth would invalidate the
  // iteration. Each record is started before its fields are wiped.
  for (ReplayCameraEventRecord& r : m_pending) {
    if (r.nKind == -1) continue;
    StartEventRecord(&r);
    // The sum is made in 64 bits because a kind near the int32 maximum would overflow. Kind -499
    // maps to flag 0; results outside the table set no flag.
    const int64_t nFlag = static_cast<int64_t>(r.nKind) + 499;  // a recorded kind is outside input
    r.object = ORV::COrv7ObjHandle();
    std::memset(r.abRest, 0, sizeof(r.abRest));
    r.nKind = -1;
    if (nFlag >= 0 && nFlag < kEventCount) m_abEventFlags[nFlag] = 1;
  }
  m_pending.clear();
  const int32_t n = GetCameraNumber();
  if (n >= 0 && n <= 2 && m_nEventWord) m_bAutoReturn = 0;
  return ORV::COrv7CameraGameDirector::GetPendingEventCamera();
}

void COrv7CameraGameReplayDirector::UpdateEventTriggers(float) {
  if (m_bTriggerEnable && m_bSequenceIdle && (GetReplayCameraWorld()->GetInput().uEdge & 0x4000u)) RaiseEvent(15);
}

void COrv7CameraGameReplayDirector::OnDefaultViewRecord() { SelectDefaultView(); }

void COrv7CameraGameReplayDirector::OnCameraRecord(int32_t nCamera, int32_t nParameter, int32_t nCompared,
                                                   const void* pRecord) {
  // The recorded parameter counts only when the current camera is the one it was compared with;
  // otherwise the request goes out with 0.
  StartCameraRequest(nCamera, GetCameraNumber() == nCompared ? nParameter : 0, 1, 0, pRecord);
}

bool COrv7CameraGameReplayDirector::OnModifierRecord(const void* pRecord, size_t uSize) {
  return DispatchCameraModifierRecord(m_apModifiers, kModifierCount, pRecord, uSize);
}

void COrv7CameraGameReplayDirector::OnFocusRecord(int32_t nKind, bool bFlag) {
  if (nKind == 1) m_bFocusHold = bFlag ? 1 : 0;
}

bool COrv7CameraGameReplayDirector::AppendRecord(const void* pRecord, size_t uSize) {
  if (!pRecord || uSize != sizeof(ReplayCameraEventRecord)) return false;
  ReplayCameraEventRecord r;
  // Copying the bytes lets pRecord point anywhere in a replay buffer, whatever its alignment. Kind
  // -1 is refused because the queue uses it to mark consumed entries.
  std::memcpy(&r, pRecord, sizeof(r));
  if (r.nKind == -1) return false;
  m_pending.push_back(r);
  return true;
}

void COrv7CameraGameReplayDirector::OnNamedPassRecord(const char* pszName, int32_t nValue, float fTime, int32_t nKind) {
  TriggerNamedPass(pszName, nValue, fTime, nKind);
}
