/*
 * Turns the director's focus state into the pass numbers to play, and moves that state to and from
 * a view's saved record. The pass label indexes one of two tables, or the sequence word picks a
 * fixed pair when the focus is idle. The first-pass and kind queries go through the same lookup,
 * so they agree with it.
 */
#include "game/camera/CameraFocusPasses.h"

#include "game/camera/CameraFocus.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"

namespace {

struct FocusPair {
  int16_t first;
  int16_t second;
};

// Indexed by the label itself, so the order is fixed: label 3 gives 233 and 234. Label 0 has no
// second pass.
constexpr FocusPair kLabelPasses[29] = {
    {66, -1},   {229, 230}, {231, 232}, {233, 234}, {235, 236}, {237, 238}, {239, 240}, {241, 242},
    {243, 244}, {247, 248}, {249, 250}, {251, 252}, {253, 254}, {255, 256}, {257, 258}, {259, 260},
    {261, 262}, {265, 266}, {267, 268}, {269, 270}, {279, 280}, {263, 264}, {245, 246}, {281, 282},
    {430, 431}, {271, 272}, {273, 274}, {275, 276}, {277, 278},
};

// Indexed by the label minus 100 and not in rising order: label 103 gives 441 and label 115 gives
// 448.
constexpr int16_t kSingleLabelPasses[21] = {440, 442, 443, 441, 444, 445, 446, 447, 449, 450, 454,
                                            455, 456, 457, 458, 448, 459, 460, 461, 462, 463};

}  // namespace

void GetFocusPasses(const ORV::COrv7CameraGameDirector& director, int32_t* pFirst, int32_t* pSecond) {
  int32_t nFirst = -1;
  int32_t nSecond = -1;
  if (director.m_focus.state != CameraFocus::kIdle) {
    const int32_t nLabel = director.m_focus.passLabel;
    // A label outside both ranges, such as 29 or 121, leaves both passes at -1.
    if (nLabel >= 0 && nLabel <= 28) {
      nFirst = kLabelPasses[nLabel].first;
      nSecond = kLabelPasses[nLabel].second;
      // Label 6 swaps 239 and 240 for 206 and 207 outside effective view 0. The active pass is
      // tested too, so once one of that pair plays, the answer stays with it in view 0 as well.
      if (nLabel == 6) {
        const COrv7CameraGame* pCamera = director.GetCurrentCamera();
        const int32_t nActive = pCamera ? pCamera->GetActivePassNumber() : -1;
        if (nActive == 206 || nActive == 207 || director.m_nEffectiveView != 0) {
          nFirst = 206;
          nSecond = 207;
        }
      }
    } else if (nLabel >= 100 && nLabel <= 120) {
      nFirst = kSingleLabelPasses[nLabel - 100];
    }
  } else {
    switch (director.m_eventContext.sequenceWord) {
      case 5: nFirst = 432, nSecond = 433; break;
      case 6: nFirst = 434, nSecond = 435; break;
      case 7: nFirst = 436, nSecond = 437; break;
      case 8: nFirst = 438, nSecond = 439; break;
      default: break;
    }
  }
  if (pFirst) *pFirst = nFirst;
  if (pSecond) *pSecond = nSecond;
}

int32_t GetFirstFocusPass(const ORV::COrv7CameraGameDirector& director) {
  int32_t nFirst = -1;
  GetFocusPasses(director, &nFirst, nullptr);
  return nFirst;
}

bool IsFocusPassKind24(ORV::COrv7CameraGameDirector& director) {
  const int32_t nFirst = GetFirstFocusPass(director);
  return nFirst != -1 && director.World() && director.World()->GetPassType(nFirst) == 24;
}

bool SaveFocusState(const ORV::COrv7CameraGameDirector* pDirector, int32_t nCamera, CameraViewState* pState) {
  if (!pState || !pDirector) return false;
  const CameraFocus& f = pDirector->m_focus;
  // Filled as a local record, so a failed write leaves the caller's state untouched. The order of
  // the writes fixes the offsets LoadFocusState reads: camera 0, handle 4, label 8 and shot 12.
  CameraViewState out;
  if (!out.PutI32(nCamera) || !out.PutI32(ViewStateHandleWord(f.target)) || !out.PutI32(f.passLabel) ||
      !out.PutI32(f.shotIndex))
    return false;
  *pState = out;
  return true;
}

bool LoadFocusState(ORV::COrv7CameraGameDirector* pDirector, int32_t nCamera, const CameraViewState& state,
                    bool bResolvedOnly) {
  int32_t nSaved = -1, nHandle = 0, nLabel = 0, nShot = 0;
  if (!pDirector || !state.GetI32(0, &nSaved) || nSaved != nCamera || !state.GetI32(4, &nHandle) ||
      !state.GetI32(8, &nLabel) || !state.GetI32(12, &nShot))
    return false;
  ORV::COrv7ObjBase* pTarget = nullptr;
  const bool bRead =
      bResolvedOnly ? ReadResolvedViewStateHandle(nHandle, &pTarget) : ReadViewStateHandle(nHandle, &pTarget);
  if (!bRead || nLabel < 0 || nLabel > 255 || nShot < 0 || nShot > 99) return false;
  CameraFocus& f = pDirector->m_focus;
  f.target.Set(pTarget);
  f.passLabel = nLabel;
  f.timeLimit = 0.0f;
  f.waitFlag = 0;
  f.eventId = 0;
  // Restored as focusing and not as offered, so no input or time limit is waited for again.
  f.state = CameraFocus::kFocusing;
  f.shotIndex = nShot;
  return true;
}
