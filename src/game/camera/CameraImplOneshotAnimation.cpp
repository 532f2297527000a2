#include "game/camera/CameraImplOneshotAnimation.h"


#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewState.h"

namespace {

constexpr uint32_t kHeaderSize = 8;  // camera number, kind

// id in the low 16 bits, then the generation and the zero byte.
int32_t HandleWord(const ORV::COrv7ObjHandle& h) {
  const uint32_t u = static_cast<uint16_t>(h.m_nId) | (static_cast<uint32_t>(h.m_uGeneration) << 16) |
                     (static_cast<uint32_t>(h.m_uZero) << 24);
  return static_cast<int32_t>(u);
}

// A recorded handle: the zero byte must be 0; a handle that no longer resolves reads as none.
bool ReadHandle(int32_t nWord, ORV::COrv7ObjBase** ppOut) {
  const uint32_t u = static_cast<uint32_t>(nWord);
  ORV::COrv7ObjHandle h;
  h.m_nId = static_cast<int16_t>(u & 0xFFFFu);
  h.m_uGeneration = static_cast<uint8_t>(u >> 16);
  h.m_uZero = static_cast<uint8_t>(u >> 24);
  if (h.m_uZero != 0) return false;
  *ppOut = h.Get();
  return true;
}

}  // namespace

int32_t COrv7CameraImpl_OneshotAnimation::Update(float fDelta) {
  const CameraPassRecord* pPass = GetPassData(0);
  if (!pPass || !pPass->IsValid()) return 1;
  const float fDuration = static_cast<float>(pPass->GetKeyCount()) * pPass->GetKeyInterval();
  if (m_nResultPass != -1 && fDuration > 0.0f && m_fPassTime + fDelta > fDuration) m_fPassTime -= fDuration;
  PlayPass(fDelta, 0, nullptr, nullptr, false);
  return m_bHold || m_fPassTime <= fDuration - m_fLeadOut ? 0 : 1;
}

bool COrv7CameraImpl_OneshotAnimation::SaveState(CameraViewState* pState) const {
  const ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pState || !pDirector) return false;
  const ORV::CameraEventContext& context = pDirector->m_eventContext;
  const CameraFocus& focus = pDirector->m_focus;
  CameraViewState out;
  out.PutI32(GetCameraNumber());
  if (GetCameraNumber() == 25) {
    out.PutI32(kStateRequest);
    out.PutI32(context.camera25Flag);
  } else if (context.sequenceKind != -1) {
    out.PutI32(kStateSequence);
    out.PutI32(HandleWord(context.lookObject));
    out.PutI32(context.sequenceKind);
  } else if (GetFirstFocusPass(*pDirector) != -1) {
    out.PutI32(kStateFocus);
    out.PutI32(HandleWord(focus.target));
    out.PutI32(focus.passLabel);
  } else {
    out.PutI32(kStateNone);
  }
  *pState = out;
  return true;
}

bool COrv7CameraImpl_OneshotAnimation::LoadState(const CameraViewState& state) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  int32_t nCamera = -1, nKind = -1;
  if (!pDirector || !state.GetI32(0, &nCamera) || !state.GetI32(4, &nKind)) return false;
  if (nCamera < 0 || nCamera > 74 || nCamera != GetCameraNumber()) return false;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  CameraFocus& focus = pDirector->m_focus;
  int32_t a = 0, b = 0;
  switch (nKind) {
    case kStateRequest:
      if (nCamera != 25 || !state.GetI32(kHeaderSize, &a)) return false;
      context.camera25Request = 1;
      context.camera25Flag = a != 0 ? 1 : 0;
      return true;
    case kStateSequence: {
      ORV::COrv7ObjBase* pObj = nullptr;
      if (!state.GetI32(kHeaderSize, &a) || !state.GetI32(kHeaderSize + 4, &b) || !ReadHandle(a, &pObj)) return false;
      context.SetSequenceKind(b);
      context.SetLookObject(pObj);
      return true;
    }
    case kStateFocus: {
      ORV::COrv7ObjBase* pObj = nullptr;
      if (!state.GetI32(kHeaderSize, &a) || !state.GetI32(kHeaderSize + 4, &b) || !ReadHandle(a, &pObj)) return false;
      // The label must name a pass the database holds.
      const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
      if (b > 0x7FFFFFFF - 281 || !pBase || !pBase->GetPass(PassLabelToPassNumber(b))) return false;
      focus.target.Set(pObj);
      focus.passLabel = b;
      focus.timeLimit = 0.0f;
      focus.waitFlag = 0;
      focus.eventId = 0;
      focus.state = CameraFocus::kFocusing;
      return true;
    }
    case kStateNone:
      return true;
    default:
      return false;
  }
}
