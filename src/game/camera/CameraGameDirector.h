// The in-mission game director as its callers read it. No camera is built for it yet: it has no
// current camera, reports view kind 0 and no special-mission view, and counts its steps. It keeps
// the event values the camera-pass assignment reads, the follow set and the camera requests of
// other subsystems (raised events are recorded, not acted on).
#pragma once
#include <cstdint>

#include "game/camera/CameraDirector.h"
#include "game/camera/CameraEventContext.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraFollowSet.h"
#include "game/camera/CameraLineOfSight.h"

namespace ORV {

// Values of the running camera event that choose a view's passes.
struct CameraDirectorPassValues {
  int32_t nDfmEventKind = 0;
  int32_t nDfmSequence = 0;
  int32_t nDfmEntrySide = -1;  // 0 front, 2 left, 3 right, 4 front again, else basic
  int32_t nAsmEntrySide = -1;
  int32_t nBombChaseVariant = 0;
  int32_t nTargetPass = -1;
  int32_t nPassLabelNumber = -1;
  int32_t nLandingPass = -1;
};

class COrv7CameraGameDirector : public COrv7CameraDirector {
public:
  ~COrv7CameraGameDirector() override;
  // The camera manager's game director while a manager exists (or the one set); else null.
  static COrv7CameraGameDirector* GetInstance();
  static void SetInstance(COrv7CameraGameDirector* pDirector);

  // The current camera's number, -1 without one.
  int32_t GetCameraNumber() const override;
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float) override { ++m_nUpdates; }
  void LateUpdate(float) override { ++m_nLateUpdates; }

  // 2, 3 and 4 are the close views.
  int32_t GetViewKind() const { return m_nViewKind; }
  bool IsSpecialMissionView() const { return m_bSpecialMissionView; }

  // The online result camera: result pass -1 with b, else 426; then camera event 51.
  void RequestOnlineResultCamera(bool b);
  // The event context aimed at the aircraft (bit 30 of its state word as the flag), its pass
  // label := the pass number - 281; then camera event 28.
  void RequestAircraftFocus(COrv7ObjBase* pAircraft, int32_t nPass);
  // Recorded in order (the event handlers are not built).
  void RaiseEvent(int32_t nEvent);
  // The focus camera of a confirmed focus offer: counted (the sequence is not built).
  void StartFocusSequence() { ++m_nFocusSequences; }

  static constexpr int32_t kRaisedEventCapacity = 16;
  int32_t m_anRaisedEvents[kRaisedEventCapacity] = {};
  int32_t m_nRaisedEvents = 0;

  CameraEventContext m_eventContext;
  CameraFocus m_focus;
  CameraLineOfSight m_lineOfSight;
  CameraDirectorPassValues m_passValues;
  COrv7CameraFollowSet m_followSet;
  bool m_bSpecialMissionView = false;
  // Whether a shot of the player at the target starts the finishing-shot view. The view is not
  // built: the answer is the stored acceptance (false unless set).
  bool CheckFinishingShot(COrv7ObjBase* /*pPlayer*/, COrv7ObjBase* /*pTarget*/, const void* /*pTemplate*/,
                          int32_t* pOut) {
    if (pOut) *pOut = 0;
    return m_bAcceptsFinishingShot;
  }
  bool m_bAcceptsFinishingShot = false;
  int32_t m_nInitializes = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nLateUpdates = 0;
  int32_t m_nFocusSequences = 0;
};

}  // namespace ORV
