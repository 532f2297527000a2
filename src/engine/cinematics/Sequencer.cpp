/*
 * Drives one cinema through a planned path of states, one update at a time. SetSpeed and SeekFrame
 * store what is wanted and ask the StateController for a path; Update performs the state on top,
 * pops it, and goes straight on if that state was an instant one or playback has just ended. The
 * cinema keeps a run state of its own beside the planner's, so Init, Load and ApplySpeed can stop
 * halfway and be taken up again at the same step. LoadScene has to come first, since without a
 * cinema the playback calls do nothing.
 */
#include "engine/cinematics/Sequencer.h"

#include <cmath>

#include "core/ProgramHeap.h"
#include "engine/cinematics/Cinema.h"
#include "engine/cinematics/Scene.h"
#include "engine/cinematics/StateController.h"

namespace QX::FW::IngameCinematics {
namespace {
Allocator* s_pAllocator = nullptr;
}  // namespace

void* Base::operator new(size_t nSize) noexcept {
  return s_pAllocator ? s_pAllocator->Alloc(nSize) : GetProgramHeap().Alloc(nSize);
}
void Base::operator delete(void* p) noexcept {
  if (!p) return;
  if (s_pAllocator)
    s_pAllocator->Free(p);
  else
    GetProgramHeap().Free(p);
}

// The allocator is looked up at each new and each delete, so a block returns to the heap it came
// from only if the allocator is not changed while objects made through Base are alive.
void Sequencer::SetAllocator(Allocator* pAllocator) { s_pAllocator = pAllocator; }
Allocator* Sequencer::GetAllocator() { return s_pAllocator; }

using Cinema = Sequencer::Impl::Cinema;

namespace {
// The mode and speed states, whose work an update performs at once before going on.
bool IsInstantState(int32_t n) {
  return n == kStateNormalMode || n == kStateNormalSpeed || n == kStateStopped || n == kStateVariableMode ||
         n == kStateForwardSpeed || n == kStateBackwardSpeed;
}
}  // namespace

// ---- Cinema base

bool Cinema::Init(bool bRewind) {
  // Each finished step falls into the next. A false answer leaves the run state as it is, so the
  // next call repeats that step and not the ones before it. A cinema that is locating, loading or
  // changing speed matches no case and gets false.
  switch (m_nRunState) {
    case kRunNew:
    case kRunLoaded:
    case kRunSpeedSet:
    case kRunPlaying:
      Begin(kRunInitializing);
      [[fallthrough]];
    case kRunInitializing:
      if (!m_pObject->OnInit(this)) return false;
      Begin(kRunResetting);
      [[fallthrough]];
    case kRunResetting:
      if (!Reset(&m_nStep, bRewind)) return false;
      // A rewind puts playback at frame 1; without one the position is kept. An already
      // initialised cinema returns true below without looking at bRewind.
      if (bRewind) m_fFrame = 1.0f;
      m_fFrameStep = 0.0f;
      Begin(kRunInitialized);
      return true;
    case kRunInitialized:
      return true;
    default:
      return false;
  }
}

bool Cinema::Load() {
  switch (m_nRunState) {
    case kRunNew:
    case kRunInitialized:
      Begin(kRunLocating);
      // Segment 0 means that none was chosen. LocateFrame chooses one for a seek; otherwise the
      // current segment is loaded. The choice is cleared after loading so that a later load does
      // not reuse it.
      if (m_uTargetSegment == 0) m_uTargetSegment = GetSegmentID();
      [[fallthrough]];
    case kRunLocating: {
      // Converting a negative, NaN or too large float to uint32_t is undefined, so such positions
      // become 0. The bound is the largest float below 2^32; 12.75 gives 12.
      const uint32_t f = m_fFrame >= 0.0f && m_fFrame < 4294967040.0f ? static_cast<uint32_t>(m_fFrame) : 0;
      if (!m_pObject->OnLocate(this, m_uTargetSegment, f)) return false;
      Begin(kRunLoading);
      [[fallthrough]];
    }
    case kRunLoading: {
      const uint32_t f = m_fFrame >= 0.0f && m_fFrame < 4294967040.0f ? static_cast<uint32_t>(m_fFrame) : 0;
      if (!Locate(&m_nStep, m_uTargetSegment, f)) return false;
      Begin(kRunLoaded);
      m_uTargetSegment = 0;
      return true;
    }
    case kRunLoaded:
      return true;
    default:
      return false;
  }
}

bool Cinema::SetMode(int32_t nMode) {
  if (nMode == m_nMode) return true;
  // A refusal by the object counts as done: the mode stays as it was and the caller may go on.
  if (!m_pObject->CanChangeMode(this, nMode)) return true;
  if (!m_pObject->ChangeMode(this, nMode)) return false;
  m_nMode = nMode;
  return true;
}

bool Cinema::ApplySpeed(float fSpeed) {
  // The new value is not compared here, so Play must have moved the run state on between two
  // speeds, or the second would be taken as already applied.
  if (m_nRunState == kRunSpeedSet) return true;
  if (m_nRunState != kRunChangingSpeed && m_nRunState != kRunSettingDirection) Begin(kRunChangingSpeed);
  if (m_nRunState == kRunChangingSpeed) {
    if (!m_pObject->OnSpeed(this, fSpeed)) return false;
    // Having its own run state for the direction step keeps OnSpeed from being called again when
    // SetDirection needs several calls.
    Begin(kRunSettingDirection);
  }
  if (!SetDirection(&m_nStep, fSpeed)) return false;
  Begin(kRunSpeedSet);
  m_fFrameStep = fSpeed;
  return true;
}

bool Cinema::Play() {
  if (m_nRunState == kRunSpeedSet) Begin(kRunPlaying);
  if (m_nRunState != kRunPlaying) return false;
  Apply(&m_nStep, m_fFrame, m_fFrameStep);
  // A negative sub-frame holds the position: the current frame is still applied, but Advance is
  // not reached and playback cannot end.
  if (m_fSubFrame < 0.0f) return false;
  return Advance();
}

bool Cinema::LocateFrame(float fFrame) {
  // A frame outside the scene is refused before anything is stored, so SeekFrame then leaves both
  // position and plan alone.
  if (!ContainsFrame(fFrame)) return false;
  m_fFrame = fFrame;
  m_uTargetSegment = GetSegmentID();
  return true;
}

// ---- Impl

Sequencer::Impl::Impl(Config* pConfig, IResource* pResource, IObject* pObject)
    : m_pConfig(pConfig), m_pResource(pResource), m_pObject(pObject), m_pController(new StateController()) {}

Sequencer::Impl::~Impl() {
  delete m_pCinema;
  delete m_pController;
}

bool Sequencer::Impl::SetSpeed(float fSpeed) {
  if (!m_pCinema || !m_pController) return false;
  int32_t nTarget;
  // Exactly 1 is normal play and 0 is pause; other values go by their sign, so 0.5 and 2 both play
  // forward. NaN fails every comparison and returns false with nothing changed.
  if (fSpeed == 1.0f)
    nTarget = kStatePlaying;
  else if (fSpeed == 0.0f)
    nTarget = kStatePaused;
  else if (fSpeed > 0.0f)
    nTarget = kStatePlayingForward;
  else if (fSpeed < 0.0f)
    nTarget = kStatePlayingBackward;
  else
    return false;
  const int32_t b = m_pController->GetCurrent();
  // The same state with another speed still needs a new plan. Going from 2 to 3 while playing
  // forward gives the path 10, 6, 7, 8, 9, 10, which stops first and then applies the new speed.
  if (nTarget == b && fSpeed == m_fSpeed) return true;
  if (!m_pController->RequestState(nTarget)) return false;
  m_fSpeed = fSpeed;
  m_nRewind = 0;
  // The state on top is left without repeating its work. A mode or speed state is only ever on
  // top when an earlier change put it there and no update has performed it yet: it stays, or a
  // second change before the next update would skip its work and leave play waiting for ever
  // for a speed that was never applied.
  if (m_pController->GetCurrent() == b && !IsInstantState(b)) m_pController->Advance();
  return true;
}

int32_t Sequencer::Impl::Update() {
  if (!m_pCinema || !m_pController) return 0;
  // Every pass but the last pops a state, so a path of 13 entries needs at most 13 passes and an
  // end re-plan adds one path more.
  for (int32_t nPass = 0; nPass < 2 * StatePath::kMax + 2; ++nPass) {
    const int32_t s = m_pController->GetCurrent();
    bool bResult = false;
    switch (s) {
      case kStateInitialized: bResult = m_pCinema->Init(m_nRewind != 0); break;
      case kStateLocated: bResult = m_pCinema->Load(); break;
      case kStateNormalMode: bResult = m_pCinema->SetMode(1); break;
      case kStateNormalSpeed:
      case kStateForwardSpeed:
      case kStateBackwardSpeed: bResult = m_pCinema->ApplySpeed(m_fSpeed); break;
      case kStateStopped: bResult = m_pCinema->ApplySpeed(0.0f); break;
      case kStatePlaying:
      case kStatePaused:
      case kStatePlayingForward:
      case kStatePlayingBackward: bResult = m_pCinema->Play(); break;
      case kStateVariableMode: bResult = m_pCinema->SetMode(2); break;
      default: break;
    }
    bool bContinue = false;
    // True from Play means the end was reached. The new path is 5, 1 (or 10, 1 or 12, 1), so after
    // the pop the next pass runs Init within this same update.
    if ((s == kStatePlaying || s == kStatePlayingForward || s == kStatePlayingBackward) && bResult) {
      m_pController->RequestState(kStateInitialized);
      bContinue = true;
    }
    m_pController->Advance();
    // With 3, 4, 5 on the path, one update sets the mode, applies the speed and plays the first
    // frame.
    if (IsInstantState(s)) bContinue = true;
    if (!bContinue) break;
  }
  m_pCinema->Prefetch();
  return 1;
}

// ---- Facade

Sequencer::Sequencer(Config* pConfig, IResource* pResource, IObject* pObject)
    : m_pImpl(new Impl(pConfig, pResource, pObject)) {}

Sequencer::~Sequencer() { delete m_pImpl; }

bool Sequencer::LoadScene(const void* pData, uint64_t uSize) {
  if (!m_pImpl || !m_pImpl->m_pController) return false;
  if (m_pImpl->m_pCinema) {
    delete m_pImpl->m_pCinema;
    m_pImpl->m_pCinema = nullptr;
    // The old plan belonged to the deleted cinema; the new one has to start from the initialised
    // state.
    m_pImpl->m_pController->Reset();
  }
  m_pImpl->m_pCinema =
      Impl::Cinema::Scene::Create(m_pImpl->m_pConfig, m_pImpl->m_pResource, m_pImpl->m_pObject, pData, uSize);
  return m_pImpl->m_pCinema != nullptr;
}

bool Sequencer::Unload() {
  if (!m_pImpl || !m_pImpl->m_pCinema) return false;
  delete m_pImpl->m_pCinema;
  m_pImpl->m_pCinema = nullptr;
  // No null check is needed for the controller, because LoadScene creates a cinema only when there
  // is one.
  m_pImpl->m_pController->Reset();
  return true;
}

bool Sequencer::SeekFrame(float fFrame) {
  if (!m_pImpl || !m_pImpl->m_pCinema) return false;
  if (!m_pImpl->m_pCinema->LocateFrame(fFrame)) return false;
  // The path ends at the located state, so playback does not resume until SetSpeed plans onwards
  // from there.
  return m_pImpl->m_pController->RequestState(kStateLocated);
}

bool Sequencer::SetSpeed(float fSpeed) { return m_pImpl && m_pImpl->SetSpeed(fSpeed); }
int32_t Sequencer::Update() { return m_pImpl ? m_pImpl->Update() : 0; }

bool Sequencer::IsInitialized() const {
  // This turns false again as soon as Load begins.
  return m_pImpl && m_pImpl->m_pCinema && m_pImpl->m_pCinema->m_nRunState == kRunInitialized;
}
uint32_t Sequencer::GetEndFrame() const {
  return m_pImpl && m_pImpl->m_pCinema ? m_pImpl->m_pCinema->GetEndFrame() : 0;
}
uint32_t Sequencer::GetFrame() const {
  if (!m_pImpl || !m_pImpl->m_pCinema) return 0;
  const float f = m_pImpl->m_pCinema->m_fFrame;
  return f >= 0.0f && f < 4294967040.0f ? static_cast<uint32_t>(f) : 0;
}
float Sequencer::GetFramePosition() const {
  return m_pImpl && m_pImpl->m_pCinema ? m_pImpl->m_pCinema->m_fFrame : 0.0f;
}
uint32_t Sequencer::GetSegmentID() const {
  return m_pImpl && m_pImpl->m_pCinema ? m_pImpl->m_pCinema->GetSegmentID() : 0;
}
uint32_t Sequencer::GetCutID(uint32_t uTrackNumber) const {
  return m_pImpl && m_pImpl->m_pCinema ? m_pImpl->m_pCinema->GetCutID(uTrackNumber) : 0;
}
float Sequencer::GetSubFrame() const { return m_pImpl && m_pImpl->m_pCinema ? m_pImpl->m_pCinema->m_fSubFrame : 0.0f; }
void Sequencer::SetSubFrame(float fSubFrame) {
  if (m_pImpl && m_pImpl->m_pCinema) m_pImpl->m_pCinema->m_fSubFrame = fSubFrame;
}

}  // namespace QX::FW::IngameCinematics
