// The one-shot animation view as the factory builds it for now: it plays its first pass relative
// to the followed object until the pass (less the lead-out) has played, or for ever with hold;
// its state record names the sequence, focus or camera-25 request it was showing.
#pragma once
#include "game/camera/CameraImpl.h"

class COrv7CameraImpl_OneshotAnimation : public COrv7CameraImpl {
public:
  enum : int32_t { kStateSequence = 0, kStateFocus = 1, kStateNone = 2, kStateRequest = 3 };

  COrv7CameraImpl_OneshotAnimation(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector)
      : COrv7CameraImpl(pOwner, pDirector) {}
  COrv7CameraImpl_OneshotAnimation(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector, bool bHold,
                                   float fLeadOut, int32_t nKeepSubject)
      : COrv7CameraImpl(pOwner, pDirector), m_nKeepSubject(nKeepSubject), m_fLeadOut(fLeadOut), m_bHold(bHold) {}

  // True when pass slot 0 holds a pass.
  bool Start(const CameraView&, int32_t, bool) override { return GetPassData(0) != nullptr; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 0 while the pass plays (always with hold), 1 once it has played less the lead-out or when
  // there is no pass.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_OneshotAnimation(*this); }
  const char* GetName() const override { return "OneshotAnimation"; }
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  ORV::COrv7ObjHandle m_subject;
  int32_t m_nKeepSubject = 0;
  float m_fLeadOut = 0.0f;
  bool m_bHold = false;
  bool m_bNotify = false;
  bool m_bEndCuePlayed = false;
  int32_t m_nResultPass = -1;
};
