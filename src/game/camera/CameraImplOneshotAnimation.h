// The one-shot animation views: one camera pass played once as a short shot about a subject,
// then control goes back to the director. The world view plays the pass around the subject; the
// HUD views keep the eye point and turn it toward the subject while the pass plays.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"
#include "game/object/core/ObjBase.h"

class COrv7CameraImpl_OneshotAnimation : public COrv7CameraImpl {
public:
  enum : int32_t { kStateSequence = 0, kStateFocus = 1, kStateNone = 2, kStateRequest = 3 };

  COrv7CameraImpl_OneshotAnimation(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector)
      : COrv7CameraImpl(pOwner, pDirector) {}
  COrv7CameraImpl_OneshotAnimation(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector, bool bHold,
                                   float fLeadOut, int32_t nKeepSubject)
      : COrv7CameraImpl(pOwner, pDirector), m_nKeepSubject(nKeepSubject), m_fLeadOut(fLeadOut), m_bHold(bHold) {}
  // The snapshot is copied; a clone following the original's snapshot follows its own.
  COrv7CameraImpl_OneshotAnimation(const COrv7CameraImpl_OneshotAnimation& o);

  // Takes the subject and the focus pass; false for focus passes 440 and 441 unless the player's
  // flag word has bit 0x10. True when pass slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 0 while the pass plays (always with hold), 1 once it has played less the lead-out or when
  // there is no pass.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_OneshotAnimation(*this); }
  const char* GetName() const override { return "OneshotAnimation"; }
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  // The subject's position and rotation into the snapshot.
  void TakeSnapshot(const ORV::COrv7ObjBase& subject);
  bool IsFollowingSnapshot() const { return m_pFollowedUnmanaged == &m_subjectCopy; }

  ORV::COrv7ObjHandle m_subject;
  ORV::COrv7ObjBase m_subjectCopy;
  int32_t m_nKeepSubject = 0;
  float m_fLeadOut = 0.0f;
  bool m_bHold = false;
  bool m_bNotify = false;
  bool m_bEndCuePlayed = false;
  int32_t m_nResultPass = -1;
};

class COrv7CameraImpl_HudOneshotAnimation : public COrv7CameraImpl {
public:
  // Mode 1 skips the pass set-up; mode 2 leaves the eye unturned and runs the slow-motion window.
  COrv7CameraImpl_HudOneshotAnimation(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector,
                                      int32_t nMode)
      : COrv7CameraImpl(pOwner, pDirector), m_nMode(nMode) {}

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_HudOneshotAnimation(*this); }
  const char* GetName() const override { return "HudOneshotAnimation"; }
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  SlowMotionWindow m_slowMotion;
  int32_t m_nMode = 0;
  float m_fLeadOut = 0.0f;
  bool m_bNotify = false;
};

class COrv7CameraImpl_HudHeliOneshotAnimation : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when pass slot 1 holds the focus pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // Always 0: the director ends this view.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_HudHeliOneshotAnimation(*this); }
  const char* GetName() const override { return "HudHeliOneshotAnimation"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  float m_afControl[3] = {};
  int32_t m_nSpare = 0;
};

// The record of the one-shot family: the camera-25 request flag, the event context's sequence
// and look object, or the focus state's target and pass label. A load that is not exactly one of
// these (a kind outside 0 to 3, a handle that does not resolve, an unknown pass label, a
// camera-25 flag other than 0 or 1) changes nothing.
bool SaveOneshotState(const COrv7CameraImpl& view, CameraViewState* pState);
bool LoadOneshotState(COrv7CameraImpl& view, const CameraViewState& state);

// Shared by the one-shot and cockpit event views.
// "PassLabelNo. %d" with the pass number.
void SetNumberedPass(COrv7CameraImpl* pView, int32_t nSlot, int32_t nPass);
// Focus passes 440 and 441 need bit 0x10 of the player's flag word.
bool IsFocusPassAllowed(int32_t nPass);
// A focus state's pass label of 0 or above 99 lets a view take its focus pass.
inline bool IsFocusLabelOpen(int32_t nLabel) { return nLabel == 0 || nLabel > 99; }
// Key count times key interval; 0 without a pass.
float GetPassDuration(const CameraPassRecord* pPass);
