/*
 * Builds the chase pose in two stages. HandleInput advances the input relay and the look state,
 * then Update samples the atlas from the relay's axes, blends in the free look and places the
 * result on the player's view rotation. The pose is held relative to the anchor, which carries the
 * world position. Without a player or a pass, Update commits an identity pose.
 */
#include "game/camera/CameraImplAsm.h"

#include <cmath>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix44;
using zylib::Vector4;

namespace {

// The look block's ASM camera offset (three floats) and pitch.
constexpr size_t kAsmOffset = 24;
constexpr size_t kAsmPitch = 96;

float FocusBlendTime() {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(584) : 0.2f;
}

}  // namespace

bool COrv7CameraImpl_AsmThirdPerson::Start(const CameraView&, int32_t, bool) {
  m_look.Reset();
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_AsmThirdPerson::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                                 bool bFreeLookAllowed) {
  if (!pInput) return;
  m_relay.Update(fDelta, pInput, bFreeLookActive);
  // The relay has already advanced here, so the chase axes follow the input even while free look
  // is barred; m_look just keeps its last state.
  if (!bFreeLookAllowed) return;
  const ORV::COrv7ObjBase* pFocus = GetDirector() ? GetDirector()->m_focus.GetTarget() : nullptr;
  Vector4 target;
  if (pFocus) target = pFocus->m_current.m_vPosition;
  m_look.Update(pFocus ? &target : nullptr, FocusBlendTime(), fDelta, pInput, true);
}

int32_t COrv7CameraImpl_AsmThirdPerson::Update(float) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pPlayer || !pPass) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  ORV::GetViewLocatorRotation(pPlayer, true, &m_mtxPose);
  SetAnchorPosition(pPlayer->m_current.m_vPosition);

  CameraPassSample sample;
  SampleAsmChase(pPass, m_relay.m_aAxis[2].fValue, m_relay.m_aAxis[1].fValue, m_relay.m_aAxis[0].fValue, &sample);
  ApplyLookBlockTilt(&sample, kAsmOffset, kAsmPitch);
  CameraPassSample look;
  m_look.SampleLook(&look, true);
  CameraPassSample blended = sample;
  CameraPassSample::Blend(sample, look, m_look.GetWeight(), &blended);
  Matrix44 m;
  PoseToMatrix(blended, &m);
  m_mtxPose.PreMultiply(m);
  m_fFieldOfView = blended.fFieldOfView;

  // The target pose is built on the aircraft's own rotation, not on the view locator's, so the
  // blend also moves between those two frames.
  const float w = m_look.GetTargetBlend();
  if (w > 0.0f) {
    CameraPassSample target;
    m_look.SampleTarget(&target);
    Matrix44 g;
    g.SetRotationTranslation(pPlayer->m_current.m_mtxRotation, 0.0f, 0.0f, 0.0f);
    Matrix44 t;
    PoseToMatrix(target, &t);
    g.PreMultiply(t);
    InterpolateMatrix(&m_mtxPose, g, w);
  }
  // Row 3 is the eye's offset from the anchor, so its length is the eye distance: (0, 3, -4) gives
  // 5. It is measured after the blend above, which can move the eye.
  const Vector4& p = m_mtxPose.row[3];
  blended.lens.afValue[3] = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  ApplySampleLens(blended);
  CommitView();
  return 0;
}
