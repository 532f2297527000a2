#include "game/camera/CameraModifier.h"

#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "engine/draw/EngineSync.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/camera/CameraViewMath.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayStore.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

void CopyName(char* pOut, const char* pszIn) {
  if (!pszIn) {
    pOut[0] = 0;
    return;
  }
  std::strncpy(pOut, pszIn, 63);
  pOut[63] = 0;
}

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

// Replay playback runs (the game mode's type word 3).
bool IsPlayback() { return COrv7PlayMode::IsReplay(); }

}  // namespace

CameraShakeRequest::CameraShakeRequest() : object(nullptr), passNumbers{-1, -1, -1}, weakElsewhere(0), fixedZoom(0) {
  std::memset(passNames, 0, sizeof(passNames));
}

void CameraShakeRequest::Set(ORV::COrv7ObjBase* pObject, int32_t nPass0, const char* pszName0, int32_t nPass1,
                             const char* pszName1, int32_t nPass2, const char* pszName2, bool bWeakElsewhere,
                             bool bFixedZoom) {
  object = pObject;
  passNumbers[0] = nPass0;
  passNumbers[1] = nPass1;
  passNumbers[2] = nPass2;
  CopyName(passNames[0], pszName0);
  CopyName(passNames[1], pszName1);
  CopyName(passNames[2], pszName2);
  weakElsewhere = bWeakElsewhere ? 1 : 0;
  fixedZoom = bFixedZoom ? 1 : 0;
}

COrv7CameraModifier::COrv7CameraModifier(int32_t nKindId, const char* pszName, int32_t nAdditive, int32_t nCopyLens,
                                         ORV::COrv7CameraGameDirector* pDirector)
    : kindId(nKindId), copyLens(nCopyLens), additive(nAdditive), director(pDirector) {
  CopyName(name, pszName);
  for (char* p : passNames) CopyName(p, "no data");
}

COrv7CameraModifier::~COrv7CameraModifier() = default;
void COrv7CameraModifier::CheckTrigger(float, CameraView*) {}
void COrv7CameraModifier::Start(const CameraShakeRequest&) {}
void COrv7CameraModifier::Stop() {}
bool COrv7CameraModifier::SaveState(const CameraShakeRequest&, CameraModifierRecord*) { return false; }
void COrv7CameraModifier::LoadState(const CameraModifierRecord&) {}
bool COrv7CameraModifier::IsContinuous() const { return false; }

int32_t COrv7CameraModifier::GetViewKind() const {
  const int32_t n = director ? director->m_nClassifiedKind : 0;
  return n >= 0 && n < 3 ? n : 0;
}

float COrv7CameraModifier::GetLaterViewScale() const { return weakElsewhere && GetViewKind() != 0 ? 0.05f : 1.0f; }

void COrv7CameraModifier::TakePasses(const CameraShakeRequest& request) {
  const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
  for (int32_t i = 0; i < 3; ++i) {
    passNumbers[i] = request.passNumbers[i];
    if (passNumbers[i] == -1) {
      passes[i] = nullptr;
      passNames[i][0] = 0;
    } else {
      passes[i] = pBase ? pBase->GetPass(passNumbers[i]) : nullptr;
      CopyName(passNames[i], request.passNames[i]);
    }
  }
}

void COrv7CameraModifier::Play(const CameraShakeRequest& request, float fFadeIn) {
  fadeDuration = fFadeIn;
  fadeTimer = 0.0f;
  state = kFadingIn;
  recorded = 0;
  weakElsewhere = request.weakElsewhere;
  passTime = 0.0f;
  fadeOutScale = 1.0f;
  TakePasses(request);
  Start(request);
  if (IsPlayback()) return;
  CameraModifierRecord event{};
  event.object = ORV::COrv7ObjHandle();
  event.start = 1;
  event.kindId = kindId;
  event.weakElsewhere = request.weakElsewhere;
  event.fadeTime = fFadeIn;
  if (SaveState(request, &event)) {
    recorded = 1;
    COrv7ReplayStore::RecordCameraEvent(&event, sizeof(event));
  }
}

float COrv7CameraModifier::GetFadeWeight() const {
  if (state == kIdle) return 0.0f;
  if (state == kFull) return 1.0f;
  float c = fadeDuration != 0.0f ? fadeTimer / fadeDuration : fadeTimer;
  if (fadeDuration != 0.0f && fadeEasing == 1) c = EaseInOutPow20(c);
  return state == kFadingOut ? c * fadeOutScale : c;
}

void COrv7CameraModifier::FadeOut(float fFadeTime) {
  if (state == kIdle || state == kFadingOut) return;
  if (recorded && kindId != 0 && !IsPlayback()) {
    CameraModifierRecord event{};
    event.object = ORV::COrv7ObjHandle();
    event.start = 0;
    event.kindId = kindId;
    event.fadeTime = fFadeTime;
    COrv7ReplayStore::RecordCameraEvent(&event, sizeof(event));
  }
  // A fade-in that had not finished fades out from the weight it reached.
  fadeOutScale = state == kFadingIn ? Clamp01(GetFadeWeight()) : 1.0f;
  fadeDuration = fadeTimer = fFadeTime;
  state = kFadingOut;
}

void COrv7CameraModifier::Update(float fDelta, CameraView* pView) {
  const CameraPassRecord* p = passes[GetViewKind()];
  if (!p) {
    FadeOut(0.0f);
    return;
  }
  const float w = Clamp01(weight * GetLaterViewScale());
  CameraPassSample st, s0;
  const bool bRunning = ORV::COrv7CameraPassDataBase::Sample(p, passTime, false, &st);
  ORV::COrv7CameraPassDataBase::Sample(p, 0.0f, false, &s0);
  const zylib::Vector4 d = {s0.vPosition.x - st.vPosition.x, s0.vPosition.y - st.vPosition.y,
                            s0.vPosition.z - st.vPosition.z, 0.0f};
  const zylib::Matrix34& m = pView->m_locator.m_mtxRotation;
  zylib::Vector4& pos = pView->m_locator.m_vPosition;
  for (int32_t i = 0; i < 3; ++i) {
    const float f = i == 0 ? d.x : (i == 1 ? d.y : d.z);
    pos.x += w * f * m.row[i].x;
    pos.y += w * f * m.row[i].y;
    pos.z += w * f * m.row[i].z;
  }
  zylib::Vector4 delta = zylib::QuaternionInverse(s0.qRotation);
  QuaternionMultiply(&delta, st.qRotation);
  const zylib::Vector4 reduced = zylib::QuaternionSlerp(delta, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f - w);
  zylib::Vector4 q = zylib::RotationMatrixToQuaternion(m);
  QuaternionMultiply(&q, reduced);
  zylib::QuaternionToMatrix34(&pView->m_locator.m_mtxRotation, q);
  if (copyLens == 1) pView->m_lens = st.lens;
  if (kindId == 3) {
    pView->m_flags = st.timeScale;
    pView->m_fFieldOfView = st.fFieldOfView * kDegToRad;
  } else {
    pView->m_fFieldOfView += (st.fFieldOfView - s0.fFieldOfView) * kDegToRad;
  }
  passTime += fDelta;
  if (loopMode == 1) {
    const float fLength = static_cast<float>(p->GetKeyCount()) * p->GetKeyInterval();
    if (fLength != 0.0f) passTime = std::fmod(passTime, fLength);
  }
  if (!bRunning && loopMode != 1 && loopMode != 2) FadeOut(0.2f);
}

void COrv7CameraModifier::Apply(float fDelta, bool bSuppress, CameraView* pView) {
  suppression = bSuppress ? std::fmin(suppression + fDelta, 0.1f) : std::fmax(suppression - fDelta, 0.0f);
  const float k = (0.1f - suppression) * 10.0f;
  CheckTrigger(fDelta, pView);
  if (state == kIdle) return;
  CameraView copy(*pView);
  Update(fDelta, &copy);
  auto fraction = [this]() {
    const float f = fadeDuration != 0.0f ? fadeTimer / fadeDuration : fadeTimer;
    return fadeDuration != 0.0f && fadeEasing == 1 ? EaseInOutPow20(f) : f;
  };
  float c = 1.0f, r = 1.0f;
  if (state == kFadingIn) {
    fadeTimer += fDelta;
    if (fadeTimer > fadeDuration) {
      fadeTimer = fadeDuration;
      state = kFull;
    }
    c = fraction();
  } else if (state == kFadingOut) {
    fadeTimer -= fDelta;
    if (fadeTimer < 0.0f) {
      state = kIdle;
      Stop();
      fadeTimer = 0.0f;
    }
    c = fraction() * fadeOutScale;
    r = c;
  }
  c *= k;
  zylib::Vector4& a = pView->m_locator.m_vPosition;
  const zylib::Vector4& b = copy.m_locator.m_vPosition;
  a = {a.x + (b.x - a.x) * c, a.y + (b.y - a.y) * c, a.z + (b.z - a.z) * c, 1.0f};
  if (c != 0.0f) {
    if (c == 1.0f) {
      pView->m_locator.m_mtxRotation = copy.m_locator.m_mtxRotation;
    } else {
      const zylib::Vector4 qa = zylib::RotationMatrixToQuaternion(pView->m_locator.m_mtxRotation);
      const zylib::Vector4 qb = zylib::RotationMatrixToQuaternion(copy.m_locator.m_mtxRotation);
      zylib::QuaternionToMatrix34(&pView->m_locator.m_mtxRotation, zylib::QuaternionSlerpNormalized(qa, qb, c));
    }
  }
  pView->m_fFieldOfView += (copy.m_fFieldOfView - pView->m_fFieldOfView) * Clamp01(c);
  if (copy.m_lens.nEnable != 0) LensBlock::Blend(pView->m_lens, copy.m_lens, r, &pView->m_lens);
  if (copy.m_flags.bTimeScale != 0) TimeScaleRequest::Blend(pView->m_flags, copy.m_flags, r, &pView->m_flags);
}

void ApplyCameraModifiers(COrv7CameraModifier* const* apModifiers, int32_t nCount, float fDelta, CameraView* pView) {
  bool bSuppress = false;
  for (int32_t i = 0; i < nCount; ++i) {
    COrv7CameraModifier* p = apModifiers[i];
    if (!p) continue;
    p->Apply(fDelta, bSuppress, pView);
    if (p->additive == 0 && p->state != COrv7CameraModifier::kIdle) bSuppress = true;
  }
}

bool DispatchCameraModifierRecord(COrv7CameraModifier* const* apSlots, int32_t nSlots, const void* pRecord,
                                  size_t uSize) {
  CameraModifierRecord r;
  const char* pszWhy = nullptr;
  if (!apSlots || !pRecord || uSize != sizeof(r)) {
    pszWhy = "size";
  } else {
    std::memcpy(&r, pRecord, sizeof(r));
    const bool bNone = r.object.m_nId == -1 && r.object.m_uGeneration == 0xFF && r.object.m_uZero == 0;
    if (r.kindId < 0 || r.kindId >= kCameraModifierSlotCount || r.kindId >= nSlots || !apSlots[r.kindId]) {
      pszWhy = "kind id";
    } else if (r.start != 0 && r.start != 1) {
      pszWhy = "start flag";
    } else if (!std::isfinite(r.fadeTime) || r.fadeTime < 0.0f) {
      pszWhy = "fade time";
    } else if (!bNone && !r.object.Get()) {
      pszWhy = "object";
    }
  }
  if (pszWhy) {
    QX::EngineDebugPrint("camera modifier record dropped: %s\n", pszWhy);
    return false;
  }
  COrv7CameraModifier* p = apSlots[r.kindId];
  if (r.start == 1) {
    p->LoadState(r);
  } else {
    p->FadeOut(r.fadeTime);
  }
  return true;
}
