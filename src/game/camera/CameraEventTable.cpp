// The transition table of the game director for each kind of mission, its builders and the
// decision callbacks of its entries.
#include <cmath>
#include <initializer_list>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraTransition.h"
#include "game/input/GameInputRecord.h"

namespace ORV {

namespace {

using D = COrv7CameraGameDirector;

// Guards the table writers, so a pair outside the camera or event range is dropped before m_aTable
// is indexed.
bool Valid(int32_t nCamera, int32_t nEvent) {
  return nCamera >= 0 && nCamera < D::kCameraCount && nEvent >= 0 && nEvent < D::kEventCount;
}

// Steps through three views in a ring, for example 0 to 1 to 2 and back to 0 with transitions 12,
// 4 and 13. A camera without a case leaves the outputs and the stored view choice as they were.
void ViewChangeCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  // While a delayed switch is still counting down, the answer is camera -1 and the stored view
  // choice stays as it is.
  if (d->m_fDelayedSwitchTimer > 0.0f) {
    *pTransition = 0;
    *pCamera = -1;
    return;
  }
  CameraDirectorWorld* w = d->World();
  const int32_t c = d->GetCameraNumber();
  int32_t nCamera = -1, nTransition = -1, nChoice = -1;
  auto Set = [&](int32_t nTo, int32_t nT, int32_t nNewChoice) {
    nCamera = nTo;
    nTransition = nT;
    nChoice = nNewChoice;
  };
  // Slot 1 puts camera 25 in the place of 3 or 12 in the ring: from 4 the steps are 5, 25 and 4
  // again, or 13, 14, 25 and 13 while IsInAsm holds.
  const bool bSpecial = w->GetSelectedWeaponSlot() == 1;
  if (w->GetAircraftCategory() == 3) {
    if (c == 65) Set(66, 12, 1);
    else if (c == 66) Set(67, 4, 2);
    else if (c == 67) Set(65, 13, 0);
  } else {
    switch (c) {
      case 0: Set(1, 12, 1); break;
      case 1: Set(2, 4, 2); break;
      case 2: Set(0, 13, 0); break;
      case 3: Set(4, 12, 1); break;
      case 4: Set(5, 4, 2); break;
      case 5:
        // A pending event 16 wins over slot 1 and leads to 20, the same camera that event 16 gives
        // from 3 in the table.
        if (d->IsEventPending(16)) Set(20, 0, 0);
        else Set(bSpecial ? 25 : 3, 13, 0);
        break;
      case 9: Set(10, 12, 1); break;
      case 10: Set(11, 4, 2); break;
      case 11: Set(9, 13, 0); break;
      case 12:
      case 21: Set(13, 12, 1); break;
      case 13: Set(14, 4, 2); break;
      case 14:
        if (d->IsEventPending(16)) Set(21, 0, 0);
        else Set(bSpecial ? 25 : 12, 13, 0);
        break;
      // Camera 20 counts as the first view of its ring, so the next step is 4 with choice 1, just
      // as from 3.
      case 20: Set(4, 0, 1); break;
      case 25: Set(w->IsInAsm() ? 13 : 4, 0, 1); break;
      case 51: Set(52, 12, 1); break;
      case 52: Set(53, 4, 2); break;
      case 53: Set(51, 13, 0); break;
      case 54: Set(55, 0, 1); break;
      case 55: Set(56, 0, 2); break;
      case 56: Set(54, 0, 0); break;
      default: break;
    }
  }
  // Tested before SetViewChoice, so a camera without a case cannot disturb the choice that
  // RoundViewCallback reads.
  if (nCamera == -1) return;
  d->SetViewChoice(nChoice);
  const GameInputRecord* pInput = w->GetInput();
  // Without an input record the stick counts as centred. One axis beyond 0.5 in either direction
  // is enough; exactly 0.5 is not.
  const bool bStick = pInput && (std::fabs(GameInputAxis(pInput->fLookX)) > 0.5f ||
                                 std::fabs(GameInputAxis(pInput->fLookY)) > 0.5f);
  const int32_t nLook = w->GetTargetLookState();
  // Looking around overrides whatever transition was chosen above, even 0: camera 5 with event 16
  // pending gives 20 with transition 0, but 20 with transition 4 in look state 2.
  if (nLook == 2 || nLook == 3 || (d->m_bFreeLookAllowed && bStick)) nTransition = 4;
  *pCamera = nCamera;
  *pTransition = nTransition;
}

// Carries the current view over: 34 and 35 fix the answer at 7 and 8, 1 and 2 ask
// m_nEffectiveView, and 0, 32 and 33 take 6. From other cameras nothing is written.
void DfmEntryCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  const int32_t c = d->GetCameraNumber();
  int32_t n = -1;
  if (c == 0 || c == 32 || c == 33) n = 6;
  else if (c == 1 || c == 2) n = d->m_nEffectiveView == 1 ? 7 : d->m_nEffectiveView == 2 ? 8 : 6;
  else if (c == 34) n = 7;
  else if (c == 35) n = 8;
  if (n == -1) return;
  *pCamera = n;
  *pTransition = 7;
}

// Answers from every camera and replaces the column's target 9 when the effective view is 1 or 2.
void DfmSecondViewCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  *pTransition = 7;
  *pCamera = d->m_nEffectiveView == 1 ? 10 : d->m_nEffectiveView == 2 ? 11 : 9;
}

// The column covers every camera, but only 25 gets a new answer; from the others the outputs stay
// as passed in.
void WeaponViewExitCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  if (d->GetCameraNumber() != 25) return;
  *pCamera = 3;
  *pTransition = d->IsEventPending(16) ? 17 : 7;
}

void ChaseCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t* pFollowUp) {
  if (!d->m_eventContext.GetChasedWeapon()) return;
  const int32_t nKind = d->World()->GetSelectedWeaponKind();
  switch (d->GetCameraNumber()) {
    case 3: case 12: case 20: case 21:
      *pCamera = 26;
      *pTransition = (nKind == 8 || nKind == 9 || nKind == 12 || nKind == 24) ? 9 : 7;
      break;
    case 4: case 13:
      // Kind 6 goes straight to 26. Other kinds take two steps: first 25 with transition 0, then
      // follow-up event 23, which handled from 25 reaches this callback again and picks 26 with
      // transition 7.
      if (nKind == 6) {
        *pCamera = 26;
        *pTransition = 7;
      } else {
        *pCamera = 25;
        *pTransition = 0;
        *pFollowUp = 23;
      }
      break;
    case 5: case 14: case 25:
      *pCamera = 26;
      *pTransition = 7;
      break;
    default: break;
  }
}

// Cases that set only the transition leave the camera to the column's target, which is 32 for
// event 28 and 33 for event 30.
void ImpactCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  const int32_t c = d->GetCameraNumber();
  const int32_t nTargetPass = d->m_passValues.nTargetPass;
  // A negative target pass is not looked up and counts as class 0, so the first test below cannot
  // match.
  const int32_t nClass = nTargetPass >= 0 ? d->World()->GetPassViewClass(nTargetPass) : 0;
  const int32_t v = d->m_nEffectiveView;
  // Comes before the pass test and so wins over it: pass 288 from camera 4 gives transition 0 when
  // the class and the effective view are both 1, but 7 when the class is 0.
  if ((nClass == 1 && v == 1) || (nClass == 2 && (v == 1 || v == 2))) {
    *pCamera = 32;
    *pTransition = 0;
    return;
  }
  if ((c == 4 || c == 5) && (nTargetPass == 288 || nTargetPass == 319)) {
    *pCamera = 32;
    *pTransition = 7;
    return;
  }
  switch (c) {
    case 0: case 3: case 12: case 20: case 21: case 25: case 32: case 45: *pTransition = 10; break;
    // This group goes to 34 and the next one to 35, whichever column called. From camera 4, class
    // 0 and a pass other than 288 or 319 give 34 with transition 7.
    case 1: case 4: case 10: case 13: case 28: case 46: case 55: *pCamera = 34; *pTransition = 7; break;
    case 2: case 5: case 11: case 14: case 29: case 47: case 56: *pCamera = 35; *pTransition = 7; break;
    case 9: case 26: case 27: case 54: case 65: case 66: case 67: case 68: *pTransition = 7; break;
    case 72: case 73: case 74: *pTransition = 0; break;
    default: break;
  }
}

// Reads the incoming camera before writing it. Only 36 is turned into 37 or 38, so the event 33
// column with target 39 keeps its camera and just gets a transition.
void RoundViewCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  if (*pCamera == 36) *pCamera = d->m_nEffectiveView == 1 ? 37 : d->m_nEffectiveView == 2 ? 38 : 36;
  if (d->GetTransition() && *pCamera >= 36 && *pCamera <= 38) {
    // During a view change the stored choice replaces the effective view: with choice 2 the camera
    // becomes 38, even if 36 was picked above.
    if (d->IsViewChangeTransitionRunning()) {
      const int32_t nChoice = d->GetViewChoice();
      *pCamera = nChoice == 1 ? 37 : nChoice == 2 ? 38 : 36;
    }
    d->SwitchCamera(*pCamera, 0, true);
  }
  // Read after the possible SwitchCamera above, so the tests use the camera the director reports
  // now and not the one it had on entry.
  const int32_t c = d->GetCameraNumber();
  // If the focus pass supplies a blend time, zero gives transition 0 and any other value 7. If it
  // does not, pass type 24 gives 0 and other types 7.
  float fBlend = 0.0f;
  if ((c >= 9 && c <= 11) || c == 25)
    *pTransition = 0;
  else if (d->GetFocusPassBlendTime(&fBlend))
    *pTransition = fBlend != 0.0f ? 7 : 0;
  else
    *pTransition = d->World()->GetPassType(d->GetFocusPass()) == 24 ? 0 : 7;
}

void OneshotChoiceCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  const int32_t v = d->m_nEffectiveView;
  *pCamera = v == 1 ? 49 : v == 2 ? 50 : 48;
  *pTransition = 0;
}

// With the zoom flag the ring is 72, 74, 73 and back to 72. Without it 72 and 73 alternate and 74
// falls back to 73. Any other camera gets -1.
void SightZoomCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  *pTransition = 0;
  const int32_t c = d->GetCameraNumber();
  *pCamera = -1;
  if (d->World()->GetZoomFlag()) {
    if (c == 72) *pCamera = 74;
    else if (c == 74) *pCamera = 73;
    else if (c == 73) *pCamera = 72;
  } else {
    if (c == 72 || c == 74) *pCamera = 73;
    else if (c == 73) *pCamera = 72;
  }
}

// Shared by entering the sight and returning from 32, so both agree on the camera. Slots other
// than 1 and 2 take 74.
int32_t SightOfWeapon(D* d) {
  const int32_t w = d->World()->GetSelectedWeaponSlot();
  return w == 1 ? 73 : w == 2 ? 72 : 74;
}

void SightEnterCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  *pCamera = SightOfWeapon(d);
  *pTransition = 4;
}

void GunshipReturnCallback(D* d, int32_t* pCamera, int32_t* pTransition, int32_t*) {
  *pCamera = d->World()->GetSightFlag() ? SightOfWeapon(d) : 71;
  *pTransition = 0;
}

// Leaves the camera alone, so it needs a column that carries a real target, such as 57 for event
// 52.
void FixedCutCallback(D*, int32_t*, int32_t* pTransition, int32_t*) { *pTransition = 0; }
void FixedEaseCallback(D*, int32_t*, int32_t* pTransition, int32_t*) { *pTransition = 7; }

}  // namespace

// Writes only the kind, the target and the first transition. A callback or follow-up event already
// in the cell stays there.
void COrv7CameraGameDirector::SetSwitchEntry(int32_t nFrom, int32_t nTarget, int32_t nEvent, int32_t nTransition) {
  if (!Valid(nFrom, nEvent)) return;
  CameraEventEntry& e = m_aTable[nFrom][nEvent];
  e.kind = 0;
  e.targetCamera = nTarget;
  e.transition[0] = nTransition;
}

void COrv7CameraGameDirector::SetSwitchEntryWithFollowUp(int32_t nFrom, int32_t nTarget, int32_t nEvent,
                                                         int32_t nTransition, int32_t nFollowUp) {
  SetSwitchEntry(nFrom, nTarget, nEvent, nTransition);
  if (Valid(nFrom, nEvent)) m_aTable[nFrom][nEvent].followUpEvent = nFollowUp;
}

// Kind 1 carries three transitions and no camera of its own; the target already in the cell is
// left as it is.
void COrv7CameraGameDirector::SetBaseViewEntry(int32_t nFrom, int32_t nEvent, int32_t t3, int32_t tc, int32_t th) {
  if (!Valid(nFrom, nEvent)) return;
  CameraEventEntry& e = m_aTable[nFrom][nEvent];
  e.kind = 1;
  e.transition[0] = t3;
  e.transition[1] = tc;
  e.transition[2] = th;
}

void COrv7CameraGameDirector::SetOverrideBaseViewEntry(int32_t nFrom, int32_t nEvent, int32_t t3, int32_t tc,
                                                       int32_t th) {
  // Has to run before the kind is changed, because it sets kind 1 itself.
  SetBaseViewEntry(nFrom, nEvent, t3, tc, th);
  if (Valid(nFrom, nEvent)) m_aTable[nFrom][nEvent].kind = 3;
}

void COrv7CameraGameDirector::SetCallbackEntry(int32_t nFrom, int32_t nEvent, CameraEventCallback callback) {
  if (!Valid(nFrom, nEvent)) return;
  CameraEventEntry& e = m_aTable[nFrom][nEvent];
  e.kind = 2;
  e.targetCamera = -1;
  e.callback = callback;
}

// Gives one event the same callback in every camera row. It overwrites the column, so a row that
// needs its own entry for that event must be written afterwards.
void COrv7CameraGameDirector::SetCallbackColumn(int32_t nTarget, int32_t nEvent, CameraEventCallback callback) {
  for (int32_t c = 0; c < kCameraCount; ++c) {
    SetCallbackEntry(c, nEvent, callback);
    // Must follow SetCallbackEntry, which puts -1 into the target.
    if (Valid(c, nEvent)) m_aTable[c][nEvent].targetCamera = nTarget;
  }
}

// Rebuilds the table for the current mission, so m_pWorld must be set first: its mission, play
// type and aircraft category pick the branch. Cells that no branch writes keep their default
// entry.
void COrv7CameraGameDirector::FillTransitionTable() {
  // The setters write only some fields of a cell, so without this pass a second fill would keep
  // values from the one before.
  for (auto& row : m_aTable)
    for (CameraEventEntry& e : row) e = CameraEventEntry();
  auto Rows = [](std::initializer_list<int32_t> rows, auto fn) {
    for (int32_t r : rows) fn(r);
  };
  // Used by aircraft category 3 only. The last branch lists the same entries itself, so a change
  // here does not reach it.
  auto RoundAndCommon = [&]() {
    SetCallbackColumn(32, 28, ImpactCallback);
    SetCallbackColumn(33, 30, ImpactCallback);
    SetCallbackColumn(36, 32, RoundViewCallback);
    SetCallbackColumn(39, 33, RoundViewCallback);
    Rows({36, 37, 38, 39}, [&](int32_t r) { SetBaseViewEntry(r, 59, 0, 0, 0); });
    SetCallbackColumn(-1, 51, OneshotChoiceCallback);
    SetCallbackColumn(57, 52, FixedCutCallback);
    SetCallbackColumn(58, 53, FixedEaseCallback);
  };
  if (!m_pWorld->IsPilotMission()) {
    if (m_pWorld->GetGunnerPlayType() == 5) {
      SetCallbackColumn(-1, 41, SightZoomCallback);
      SetCallbackEntry(71, 42, SightEnterCallback);
      Rows({72, 73, 74}, [&](int32_t r) { SetSwitchEntry(r, 71, 43, 4); });
      // These rows go to 32 by a plain switch instead of ImpactCallback, and row 32 leaves again
      // through GunshipReturnCallback on event 59.
      for (int32_t r = 71; r <= 74; ++r) SetSwitchEntry(r, 32, 28, 0);
      SetCallbackEntry(32, 59, GunshipReturnCallback);
    } else {
      // Events 44 and 45 both lead from 69 to 70 and differ only in the transition, 7 or 0; event
      // 46 leads back.
      SetSwitchEntry(69, 70, 44, 7);
      SetSwitchEntry(69, 70, 45, 0);
      SetSwitchEntry(70, 69, 46, 7);
    }
  } else if (m_pWorld->GetAircraftCategory() == 3) {
    SetCallbackColumn(-1, 15, ViewChangeCallback);
    SetSwitchEntry(65, 68, 35, 7);
    SetSwitchEntry(68, 65, 59, 6);
    // Cameras 65 and 68 share 27 as their target, while 66 and 67 have 30 and 31.
    SetSwitchEntry(65, 27, 27, 7);
    SetSwitchEntry(68, 27, 27, 7);
    SetSwitchEntry(66, 30, 27, 7);
    SetSwitchEntry(67, 31, 27, 7);
    RoundAndCommon();
    // Event 40 takes the four cameras to 62, and event 59 leads from there to the base view.
    Rows({65, 66, 67, 68}, [&](int32_t r) { SetSwitchEntry(r, 62, 40, 0); });
    SetBaseViewEntry(62, 59, 0, 0, 0);
    SetCallbackColumn(40, 56, FixedCutCallback);
  } else {
    const bool bBomber = m_pWorld->GetAircraftCategory() == 5;
    SetBaseViewEntry(60, 59, 7, 7, 7);
    // Category 5 gets no ViewChangeCallback, so event 15 keeps the default entry in every row.
    if (!bBomber) SetCallbackColumn(-1, 15, ViewChangeCallback);
    SetSwitchEntry(3, 25, 18, 7);
    SetSwitchEntry(20, 25, 18, 17);
    SetCallbackColumn(25, 19, WeaponViewExitCallback);
    // Events 16 and 17 switch between 3 and 20, and further down in the same way between 12 and
    // 21.
    SetSwitchEntry(3, 20, 16, 2);
    SetSwitchEntry(20, 3, 17, 7);
    SetSwitchEntry(3, 54, 38, 7);
    SetSwitchEntry(20, 54, 38, 7);
    SetSwitchEntry(25, 54, 38, 17);
    SetSwitchEntry(4, 55, 38, 7);
    SetSwitchEntry(5, 56, 38, 7);
    Rows({54, 55, 56}, [&](int32_t r) {
      SetBaseViewEntry(r, 39, 7, 7, 7);
      SetBaseViewEntry(r, 59, 7, 7, 7);
    });
    SetCallbackColumn(26, 23, ChaseCallback);
    SetSwitchEntry(26, 32, 24, 10);
    SetSwitchEntry(25, 3, 59, 4);
    // The next three lines keep the three views apart: the first views go to 27, the second to 28
    // and the third to 29. From camera 4, event 27 gives 28, and event 14 then leads to the base
    // view.
    Rows({0, 3, 12, 20, 21, 25}, [&](int32_t r) { SetSwitchEntry(r, 27, 27, 7); });
    Rows({1, 4, 13}, [&](int32_t r) { SetSwitchEntry(r, 28, 27, 7); });
    Rows({2, 5, 14}, [&](int32_t r) { SetSwitchEntry(r, 29, 27, 7); });
    Rows({27, 28, 29}, [&](int32_t r) { SetBaseViewEntry(r, 14, 7, 7, 7); });
    SetCallbackColumn(32, 28, ImpactCallback);
    SetCallbackColumn(33, 30, ImpactCallback);
    // Rows 32 to 35 use kind 3 for event 59, with transition 0 for the first two and 7 for the
    // other two.
    Rows({32, 33}, [&](int32_t r) { SetOverrideBaseViewEntry(r, 59, 0, 0, 0); });
    Rows({34, 35}, [&](int32_t r) { SetOverrideBaseViewEntry(r, 59, 7, 7, 7); });
    SetCallbackColumn(-1, 0, DfmEntryCallback);
    Rows({0, 6}, [&](int32_t r) {
      SetBaseViewEntry(r, 1, 7, 12, 14);
      SetBaseViewEntry(r, 2, 7, 12, 14);
    });
    Rows({1, 2, 7, 8}, [&](int32_t r) {
      SetBaseViewEntry(r, 1, 7, 7, 7);
      SetBaseViewEntry(r, 2, 7, 7, 7);
    });
    // Event 3 leads back to 0, 1 or 2 by view, so 7 returns to 1 and 8 to 2.
    Rows({3, 20, 25, 41, 45, 6, 27}, [&](int32_t r) { SetSwitchEntry(r, 0, 3, 7); });
    Rows({4, 46, 7, 28}, [&](int32_t r) { SetSwitchEntry(r, 1, 3, 7); });
    Rows({5, 47, 8, 29}, [&](int32_t r) { SetSwitchEntry(r, 2, 3, 7); });
    SetCallbackColumn(9, 4, DfmSecondViewCallback);
    Rows({9, 10, 11}, [&](int32_t r) {
      SetBaseViewEntry(r, 5, 7, 7, 7);
      SetBaseViewEntry(r, 3, 7, 7, 7);
    });
    SetSwitchEntry(45, 42, 6, 3);
    SetSwitchEntry(46, 43, 6, 7);
    SetSwitchEntry(47, 44, 6, 7);
    SetSwitchEntry(3, 42, 6, 3);
    SetSwitchEntry(4, 43, 6, 3);
    SetSwitchEntry(5, 44, 6, 3);
    SetSwitchEntry(25, 42, 6, 3);
    Rows({42, 43, 44}, [&](int32_t r) { SetBaseViewEntry(r, 3, 7, 7, 7); });
    // Camera 41 is left by event 3 to camera 0 or by event 59 to the base view.
    SetSwitchEntry(9, 41, 8, 2);
    SetBaseViewEntry(41, 59, 7, 12, 14);
    Rows({0, 3, 20, 25}, [&](int32_t r) { SetSwitchEntry(r, 45, 36, 7); });
    SetSwitchEntry(4, 46, 36, 7);
    SetSwitchEntry(5, 47, 36, 7);
    Rows({45, 46, 47}, [&](int32_t r) { SetBaseViewEntry(r, 59, 7, 7, 7); });
    Rows({0, 1, 2}, [&](int32_t r) { SetSwitchEntry(r, 61, 49, 7); });
    SetBaseViewEntry(61, 24, 7, 7, 7);
    SetBaseViewEntry(61, 50, 7, 7, 7);
    // Cameras 15, 16 and 17 stand beside 0, 1 and 2. Event 11 leaves only the former, while event
    // 12 leads to the base view from both sets.
    SetSwitchEntry(0, 15, 10, 7);
    SetSwitchEntry(1, 16, 10, 7);
    SetSwitchEntry(2, 17, 10, 7);
    Rows({0, 1, 2}, [&](int32_t r) {
      SetBaseViewEntry(r, 13, 7, 7, 7);
      SetBaseViewEntry(r, 12, 7, 7, 7);
    });
    Rows({15, 16, 17}, [&](int32_t r) {
      SetBaseViewEntry(r, 11, 7, 7, 7);
      SetBaseViewEntry(r, 12, 7, 7, 7);
    });
    Rows({0, 15}, [&](int32_t r) { SetSwitchEntry(r, 51, 57, 7); });
    Rows({1, 16}, [&](int32_t r) { SetSwitchEntry(r, 52, 57, 7); });
    Rows({2, 17}, [&](int32_t r) { SetSwitchEntry(r, 53, 57, 7); });
    Rows({51, 52, 53}, [&](int32_t r) { SetBaseViewEntry(r, 59, 7, 7, 7); });
    SetSwitchEntry(12, 25, 20, 7);
    SetSwitchEntry(21, 25, 20, 7);
    SetSwitchEntry(25, 12, 21, 7);
    Rows({12, 21, 25}, [&](int32_t r) { SetSwitchEntry(r, 0, 14, 7); });
    SetSwitchEntry(13, 1, 14, 7);
    SetSwitchEntry(14, 2, 14, 7);
    SetSwitchEntry(12, 21, 16, 2);
    SetSwitchEntry(21, 12, 17, 2);
    SetCallbackColumn(36, 32, RoundViewCallback);
    SetCallbackColumn(39, 33, RoundViewCallback);
    Rows({36, 37, 38, 39}, [&](int32_t r) { SetBaseViewEntry(r, 59, 0, 0, 0); });
    SetCallbackColumn(-1, 51, OneshotChoiceCallback);
    SetCallbackColumn(57, 52, FixedCutCallback);
    SetCallbackColumn(58, 53, FixedEaseCallback);
    SetCallbackColumn(40, 56, FixedCutCallback);
    SetCallbackColumn(63, 55, FixedCutCallback);
    // Event 58 leads to camera 1 from every row, whatever the effective view.
    SetCallbackColumn(1, 58, FixedCutCallback);
    // Category 5 adds a chain: 0 to 18 on event 47, 19 on 48, 22 on 37 and 23 on 24. From 19,
    // event 29 branches off to 24 and event 14 to the base view.
    if (bBomber) {
      SetBaseViewEntry(19, 14, 7, 7, 7);
      SetSwitchEntry(0, 18, 47, 7);
      SetSwitchEntry(18, 19, 48, 7);
      SetSwitchEntry(19, 22, 37, 7);
      SetSwitchEntry(19, 24, 29, 7);
      SetSwitchEntry(12, 24, 29, 7);
      SetSwitchEntry(22, 23, 24, 7);
      SetSwitchEntry(9, 27, 27, 7);
    }
  }
  // Stands after the branches, so cameras 32 to 35 answer event 31 in every kind of mission.
  for (int32_t r = 32; r <= 35; ++r) SetBaseViewEntry(r, 31, 0, 0, 0);
}

}  // namespace ORV
