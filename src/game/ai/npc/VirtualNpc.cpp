// The light pilot of an AI aircraft: its private engine, its ActCommand and AvoidPath sub-states
// and nine command states, and its step.
#include <cmath>
#include <cstring>

#include "core/math/Random.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcCommandFlight.h"
#include "game/ai/npc/NpcFollowers.h"
#include "game/ai/npc/NpcMath.h"
#include "game/ai/npc/VirtualNpcStates.h"
#include "game/flight/path/FlightPath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

using namespace npc;

namespace {

constexpr float kResetSpeed = 166.666672f;
// Used by HoldCommandSpeed for a command whose speed mode is neither 0 nor 1.
constexpr float kSlowCommandSpeed = 138.8889f;

// The light pilot's return tuning (the blend level record's positions are not named yet).
struct SAvoidTuning {
  // Distance from the z axis, measured in x and y only. Step starts the return at or beyond it,
  // and the return ends once the distance is below it.
  float fRadius = 40.0f;
  float fLookAhead = 200.0f;
  float fPull = 0.5f;
  // Half-width of the roll window: with 30 the pull is applied between -30 and +30 degrees of roll
  // error.
  float fWindowDegrees = 30.0f;
};

// The light pilot as the pilot of its command states: gains as stored, no flat-turn override.
class LightPilot : public ICommandPilot {
public:
  // Holds a bare reference and no state of its own, so a command state can build one on the stack
  // for each Update.
  explicit LightPilot(COrv7ObjAircraftVirtualNpc2& v) : m_v(v) {}
  COrv7FlightEngineNpc* Engine() const override { return m_v.GetEngine(); }
  const SNpcCommand* Command() const override { return m_v.GetCommand(); }
  float ControlFactor() const override { return 1.0f; }
  void HoldCommandSpeed() override { m_v.HoldCommandSpeed(); }
  // Ending a command can start the next one before this call returns, because the sub-state's
  // OnChildEnd picks the following record. A caller should not count on its phase or elapsed time
  // afterwards.
  void EndCommand() override { m_v.ChangeCommandState(nullptr); }
  bool IsLight() const override { return true; }
  const NpcFlightSpec* Spec() const override { return m_v.m_pSpec; }
  // Taken relative to the light pilot's own object transform, which stays at the origin.
  bool GetPlayerPosition(zylib::Vector4* pOut) const override {
    const COrv7ObjManager* pManager = CurrentObjManager();
    const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
    if (pPlayer) *pOut = pPlayer->GetPosition();
    return pPlayer != nullptr;
  }

private:
  COrv7ObjAircraftVirtualNpc2& m_v;
};

// K is the command kind. It selects both the name and the manoeuvre in FlyCommand, so the order of
// kNames has to match GetCommandStateForKind.
template <int32_t K>
class VirtualCommand : public IOrv7AircraftVirtualNpcCommandState {
public:
  static constexpr const char* kNames[9] = {"Straight", "Level", "Turn",  "Break", "Barrel",
                                            "Roll",     "Yaw",   "Pitch", "Slalom"};
  void GetName(char* pBuffer) const override { CopyName(pBuffer, kNames[K]); }
  void Enter() override {
    m_fElapsed = 0.0f;
    m_nPhase = 0;
    // The yaw command starts from a zero yaw angle, so an angle left by an earlier command does
    // not carry over.
    if (K == 6 && m_pOwner && m_pOwner->GetEngine()) m_pOwner->GetEngine()->m_fYawAngle = 0.0f;
  }
  void Update() override {
    if (!m_pOwner) return;
    LightPilot pilot(*m_pOwner);
    FlyCommand(K, pilot, m_nPhase, m_fElapsed);
  }
};

class VirtualNone : public IOrv7AircraftVirtualNpcCommandState {
public:
  void GetName(char* pBuffer) const override { CopyName(pBuffer, "None"); }
};

// Runs a weighted random command sequence of pattern set 18 (kinds below 9 only).
class VirtualActCommand : public IOrv7AircraftVirtualNpcSubState {
public:
  void GetName(char* pBuffer) const override { CopyName(pBuffer, "ActCommand"); }
  // Besides the base state this drops the record and set pointers, which point into the pattern
  // table and would go stale when BindAiData swaps it.
  void Reset() override {
    IOrv7AircraftVirtualNpcSubState::Reset();
    m_nChoice = m_nStep = 0;
    m_pRecord = nullptr;
    m_pSet = nullptr;
    m_fStartDelay = 0.0f;
  }
  // Draws one pattern by weight and lines up its first record. The command itself starts later,
  // from Update. With no table or an empty set nothing is chosen.
  void Enter() override {
    const NpcActionPatternTable* pTable = m_pOwner ? m_pOwner->GetPatterns() : nullptr;
    const NpcPatternSet* pSet = pTable ? pTable->GetSet(NpcActionPatternTable::kVirtualSet) : nullptr;
    if (!pSet || pSet->nCount <= 0) return;
    m_pSet = pSet;
    // The cast to unsigned comes before the remainder, so a negative random value still gives 0 to
    // 99.
    const int32_t r = static_cast<int32_t>(static_cast<uint32_t>(RandomInt()) % 100u);
    int32_t nSum = 0;
    // The last pattern is the fallback for weights that add up to less than 100. With weights 50,
    // 30 and 20, a draw of 65 passes 50 and stops at the running sum 80, choosing index 1. With
    // weights 50 and 40, a draw of 95 matches nothing and takes index 1, the last.
    m_nChoice = pSet->nCount - 1;
    for (int32_t i = 0; i < pSet->nCount; ++i) {
      nSum += pSet->pPatterns[i].uWeight;
      if (r < nSum) {
        m_nChoice = i;
        break;
      }
    }
    m_nStep = 0;
    m_pRecord = Sequence() ? Sequence()->Get(0) : nullptr;
    m_fElapsed = 0.0f;
    m_fStartDelay = 0.0f;
  }
  void Update() override {
    // The comparison is strict, so with a zero delay the first command needs a step with positive
    // time. Step adds the time just before it calls Update.
    if (m_fElapsed > m_fStartDelay && m_pRecord && m_pRecord->uKind < 9)
      m_pOwner->ChangeCommandState(m_pOwner->GetCommandStateForKind(m_pRecord->uKind));
  }
  // Runs when a command has ended and moves on to the next record. After the last one it clears
  // the sub-state, and the following Step enters ActCommand again with a fresh draw.
  void OnChildEnd() override {
    if (!m_pSet) return;
    const NpcCommandSequence* pSeq = Sequence();
    ++m_nStep;
    if (!pSeq || m_nStep >= pSeq->nCount) {
      m_fElapsed = 0.0f;
      m_pOwner->ChangeSubState(nullptr);
      return;
    }
    m_pRecord = pSeq->Get(m_nStep);
    if (!m_pRecord || IsFill(m_pRecord)) {
      m_pOwner->ChangeCommandState(nullptr);
      return;
    }
    // The command level is already null here, so two records of the same kind in a row still count
    // as a change: the shared state object is entered again and its phase and time restart.
    if (m_pRecord->uKind < 9) m_pOwner->ChangeCommandState(m_pOwner->GetCommandStateForKind(m_pRecord->uKind));
  }
  // Returns null when no set is bound or the choice is out of range. The sequence belongs to the
  // pattern set.
  const NpcCommandSequence* Sequence() const {
    return m_pSet && m_nChoice >= 0 && m_nChoice < m_pSet->nCount ? &m_pSet->pPatterns[m_nChoice].sequence : nullptr;
  }
  static bool IsFill(const SNpcCommand* p) {
    uint32_t u;
    // Copying the first four bytes reads them as a word without breaking the aliasing rules.
    std::memcpy(&u, p, 4);
    return u == kNpcFillWordA || u == kNpcFillWordB;
  }

  int32_t m_nChoice = 0;
  int32_t m_nStep = 0;
  // GetCommand hands out this pointer, so it is also the source of the command speed.
  const SNpcCommand* m_pRecord = nullptr;
  const NpcPatternSet* m_pSet = nullptr;
  float m_fStartDelay = 0.0f;
};

// Steers the light pilot back toward the centre line once it strays past the return radius.
class VirtualAvoidPath : public IOrv7AircraftVirtualNpcSubState {
public:
  void GetName(char* pBuffer) const override { CopyName(pBuffer, "AvoidPath"); }
  void Enter() override {
    m_nPhase = 0;
    m_fElapsed = 0.0f;
  }
  void Update() override {
    COrv7FlightEngineNpc* e = m_pOwner ? m_pOwner->GetEngine() : nullptr;
    if (!e) return;
    float R = 0.0f, L = 0.0f, P = 0.0f, W = 0.0f;
    m_pOwner->GetAvoidTuning(&R, &L, &P, &W);
    const zylib::Vector4& p = e->m_pose.m_vPosition;
    // The aim point lies on the z axis, fLookAhead further along than the aircraft. At x 50, y 0
    // with a look-ahead of 200, the vector is (-50, 0, 200) before it is turned into the
    // aircraft's own frame.
    zylib::Vector4 V = NormalizeGuarded(ToLocal(e->m_pose.m_mtxRotation, {-p.x, -p.y, L, 0.0f}));
    // The exact opposite of the test in Step, so the two cannot disagree at the radius itself. No
    // steering is done on the step that leaves, and ActCommand begins on the next one.
    if (std::sqrt(p.x * p.x + p.y * p.y) < R) {
      m_pOwner->ChangeSubState(nullptr);
      return;
    }
    // Negating both x and y moves the roll target by half a turn, so the aircraft need not roll
    // all the way over to an aim point below it.
    if (V.y < 0.0f && FlipAllowed()) {
      V.x = -V.x;
      V.y = -V.y;
    }
    const float a = Atan2Tiny(V.x, V.y);
    e->m_rollTurnGain = 1.0f;
    e->m_rollTurnAngle = -a;
    const float w = W * 0.0174532924f;
    // Pitch is applied only once the roll error is inside the window, about 0.524 radians for 30
    // degrees. Outside it the aircraft only rolls.
    if (-a > -w && -a < w) e->SetPitchInput(V.y >= 0.0f ? P : -P);
  }
  // Refuses the flip only when the owner follows a path with neither of the 0x14 bits set and is
  // not yet on its final part. With no owner or no path it is allowed.
  bool FlipAllowed() const {
    COrv7ObjAircraftNpc2* pNpc = m_pOwner->GetOwner();
    if (!pNpc) return true;
    const COrv7FlightPathBase* pPath = pNpc->m_relativePath.GetPath();
    if (!pPath || (pPath->m_uFlags & 0x14u) != 0) return true;
    return pNpc->IsOnPathFinal();
  }
};

}  // namespace

using VirtualState = TNpcStateLevel<COrv7ObjAircraftVirtualNpc2>;

// One instance of each state, living as long as the pilot. The current state pointers refer to
// these members, so changing state allocates nothing.
struct SVirtualNpcStates {
  VirtualNone none;
  VirtualCommand<8> slalom;
  VirtualCommand<0> straight;
  VirtualCommand<1> level;
  VirtualCommand<2> turn;
  VirtualCommand<3> brk;
  VirtualCommand<4> barrel;
  VirtualCommand<5> roll;
  VirtualCommand<6> yaw;
  VirtualCommand<7> pitch;
  VirtualActCommand actCommand;
  VirtualAvoidPath avoidPath;
  // A state added above must be listed here too, or it is never attached to its pilot nor reset.
  template <class F>
  void ForEach(F f) {
    VirtualState* a[] = {&none, &slalom, &straight, &level, &turn,       &brk,
                                         &barrel, &roll, &yaw,      &pitch, &actCommand, &avoidPath};
    for (VirtualState* p : a) f(*p);
  }
};

// The spec is set and the states are attached before Reset, which touches both the engine and
// every state.
COrv7ObjAircraftVirtualNpc2::COrv7ObjAircraftVirtualNpc2() : m_pEngine(new COrv7FlightEngineNpc()),
                                                             m_pStates(new SVirtualNpcStates()) {
  m_pSpec = &DefaultNpcFlightSpec();
  m_pEngine->SetSpec(m_pSpec);
  m_pStates->ForEach([this](VirtualState& s) { s.Attach(this); });
  Reset();
}

COrv7ObjAircraftVirtualNpc2::~COrv7ObjAircraftVirtualNpc2() {
  delete m_pStates;
  delete m_pEngine;
}

// Missing data or performance falls back to the default spec, while missing patterns leave
// ActCommand with nothing to choose. The closing Reset is needed because ActCommand may still
// point into the previous table.
void COrv7ObjAircraftVirtualNpc2::BindAiData(const SNpcAircraftData* pData) {
  m_pPatterns = pData ? pData->pPatterns : nullptr;
  m_pSpec = pData && pData->pPerformance ? pData->pPerformance : &DefaultNpcFlightSpec();
  m_pEngine->SetSpec(m_pSpec);
  Reset();
}

void COrv7ObjAircraftVirtualNpc2::Reset() {
  m_pEngine->Reset();
  m_pEngine->m_pose.m_mtxRotation.SetIdentity();
  m_pEngine->m_pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_pEngine->SetSpeed(kResetSpeed);
  // The current states are dropped without Exit or OnChildEnd, so no sequence advances during a
  // reset. Each state's own Reset cleans up instead.
  m_pSubState = nullptr;
  m_pCommandState = nullptr;
  m_fFrameStep = 0.0f;
  m_nSteps = 0;
  m_pStates->ForEach([](VirtualState& s) { s.Reset(); });
}

const zylib::CZyLocator& COrv7ObjAircraftVirtualNpc2::GetPose() const { return m_pEngine->m_pose; }
zylib::CZyLocator& COrv7ObjAircraftVirtualNpc2::Pose() { return m_pEngine->m_pose; }

// Writes all four outputs without a null check. The window is in degrees and the caller converts
// it.
void COrv7ObjAircraftVirtualNpc2::GetAvoidTuning(float* pfRadius, float* pfLookAhead, float* pfPull,
                                                 float* pfWindow) const {
  const SAvoidTuning t;
  *pfRadius = t.fRadius;
  *pfLookAhead = t.fLookAhead;
  *pfPull = t.fPull;
  *pfWindow = t.fWindowDegrees;
}

IOrv7AircraftVirtualNpcSubState* COrv7ObjAircraftVirtualNpc2::GetActCommand() const { return &m_pStates->actCommand; }
IOrv7AircraftVirtualNpcSubState* COrv7ObjAircraftVirtualNpc2::GetAvoidPath() const { return &m_pStates->avoidPath; }

// Kinds outside 0 to 8 give null. Passed to ChangeCommandState, that null would end the running
// command, hence the test for kinds below 9 before the callers use it.
IOrv7AircraftVirtualNpcCommandState* COrv7ObjAircraftVirtualNpc2::GetCommandStateForKind(int32_t nKind) const {
  SVirtualNpcStates& s = *m_pStates;
  switch (nKind) {
    case 0: return &s.straight;
    case 1: return &s.level;
    case 2: return &s.turn;
    case 3: return &s.brk;
    case 4: return &s.barrel;
    case 5: return &s.roll;
    case 6: return &s.yaw;
    case 7: return &s.pitch;
    case 8: return &s.slalom;
    default: return nullptr;
  }
}

const SNpcCommand* COrv7ObjAircraftVirtualNpc2::GetCommand() const { return m_pStates->actCommand.m_pRecord; }

void COrv7ObjAircraftVirtualNpc2::HoldCommandSpeed() {
  const SNpcCommand* p = GetCommand();
  if (!p) return;
  // Mode 0 takes the record's speed and mode 1 the spec's cruise speed, both scaled by kKmh. The
  // default cruise speed is used unscaled, and other modes keep this slow speed.
  float fSpeed = kSlowCommandSpeed;
  if (p->uSpeedMode == 0) fSpeed = p->fSpeed * kKmh;
  else if (p->uSpeedMode == 1) fSpeed = m_pSpec ? m_pSpec->fCruiseSpeed * kKmh : COrv7ObjAircraftNpc2::kDefaultCruise;
  m_pEngine->HoldSpeed(1.0f, fSpeed);
}

void COrv7ObjAircraftVirtualNpc2::ChangeCommandState(IOrv7AircraftVirtualNpcCommandState* pNew) {
  // Asking for the state that is already running does nothing, so it is not restarted.
  if (pNew == m_pCommandState) return;
  IOrv7AircraftVirtualNpcCommandState* pOld = m_pCommandState;
  // The new state is stored before the old one's Exit, so a change made inside Exit is seen by the
  // tests below. Enter then runs only if pNew is still current.
  m_pCommandState = pNew;
  if (pOld) pOld->Exit();
  if (!m_pCommandState) {
    if (m_pSubState) m_pSubState->OnChildEnd();
  } else if (m_pCommandState == pNew) {
    m_pCommandState->Enter();
  }
}

// Replaces the sub-state and cancels any command flown for the old one. Asking again for the
// current one changes nothing, which lets Step request AvoidPath on every frame outside the
// radius.
void COrv7ObjAircraftVirtualNpc2::ChangeSubState(IOrv7AircraftVirtualNpcSubState* pNew) {
  if (pNew == m_pSubState) {
    if (!pNew) ChangeCommandState(nullptr);
    return;
  }
  IOrv7AircraftVirtualNpcSubState* pOld = m_pSubState;
  m_pSubState = pNew;
  if (pOld) pOld->Exit();
  if (IOrv7AircraftVirtualNpcCommandState* pCommand = m_pCommandState) {
    m_pCommandState = nullptr;
    pCommand->Exit();
    if (!m_pCommandState) {
      // The notice goes to the new sub-state, since the pointer has already changed. An ActCommand
      // interrupted by AvoidPath therefore does not advance its sequence.
      if (m_pSubState) m_pSubState->OnChildEnd();
    } else {
      m_pCommandState->Enter();
    }
  }
  // A nested change during the calls above may have picked another sub-state, and then this one
  // must not be entered.
  if (m_pSubState && m_pSubState == pNew) m_pSubState->Enter();
}

// Decides the states first, updates one level, and runs the engine last so that it works with the
// inputs set in this step.
void COrv7ObjAircraftVirtualNpc2::Step(float fDelta) {
  ++m_nSteps;
  // 1, 2.
  m_fFrameStep = fDelta;
  float R = 0.0f, L = 0.0f, P = 0.0f, W = 0.0f;
  GetAvoidTuning(&R, &L, &P, &W);
  const zylib::Vector4& p = m_pEngine->m_pose.m_vPosition;
  // Straying out takes priority over a command in progress, which is cancelled on the spot.
  if (std::sqrt(p.x * p.x + p.y * p.y) >= R) ChangeSubState(&m_pStates->avoidPath);
  // 3.
  if (!m_pSubState) ChangeSubState(&m_pStates->actCommand);
  // 4.
  if (m_pCommandState) {
    // Only one level runs per step: the sub-state's clock stands still while a command flies, and
    // a command entered from ActCommand gets its first Update on the next step.
    m_pCommandState->m_fElapsed += fDelta;
    m_pCommandState->Update();
  } else if (m_pSubState) {
    m_pSubState->m_fElapsed += fDelta;
    m_pSubState->Update();
  }
  // 5.
  if (m_pOwner) m_pEngine->SetSpeed(m_pOwner->GetMoveSpeed());
  m_pEngine->Update(fDelta);
}

}  // namespace ORV
