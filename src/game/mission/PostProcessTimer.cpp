/*
 * Runs timed screen effects and yields the fade colour to draw. A fade start builds a timer bound
 * to one of the state's two colour words, Update moves the linked timers on, and GetFadeColour
 * picks between the words. The list owns its timers, so a pointer handed to Add must come from new
 * and must not be used afterwards, as a refused timer is deleted at once. The starts do nothing
 * until SetInstance has installed a state.
 */
#include "game/mission/PostProcessTimer.h"

#include <cmath>

namespace {
COrv7PostProcessState* s_pState = nullptr;
}  // namespace


namespace {
// Alpha x 255 truncated toward zero; a value out of the int range (or not a number) reads 0.
int64_t TruncatedByte(float fAlpha) {
  const float f = fAlpha * 255.0f;
  if (!std::isfinite(f) || f >= 2147483648.0f || f <= -2147483648.0f) return 0;
  return static_cast<int64_t>(f);
}
}  // namespace

// The mask wraps instead of clamping: 0.5 gives 127, but 1.5 gives 382, which reads 126.
int32_t COrv7FadeTimer::ByteAlpha(float fAlpha) { return static_cast<int32_t>(TruncatedByte(fAlpha) & 0xFF); }

COrv7FadeTimer::COrv7FadeTimer(uint32_t* pTarget, uint32_t uColour, float fDuration, float fStartAlpha,
                               float fEndAlpha)
    : COrv7PostProcessTimer(fDuration), m_pTarget(pTarget), m_uColour(uColour & 0xFFFFFF00u), m_fAlpha(fStartAlpha) {
  // A zero duration would divide by zero, so the alpha moves by 1 per second towards the end
  // value, or stands still when both ends are equal.
  if (fDuration == 0.0f) {
    m_fRate = fStartAlpha < fEndAlpha ? 1.0f : (fStartAlpha > fEndAlpha ? -1.0f : 0.0f);
  } else {
    m_fRate = (fEndAlpha - fStartAlpha) / m_fDuration;
  }
  const int32_t a = ByteAlpha(fStartAlpha), b = ByteAlpha(fEndAlpha);
  m_nMinAlpha = a < b ? a : b;
  m_nMaxAlpha = a < b ? b : a;
  if (m_pTarget) *m_pTarget = m_uColour | static_cast<uint32_t>(a);
}

bool COrv7FadeTimer::Update(float fDelta) {
  m_fAlpha += m_fRate * fDelta;
  // The byte is clamped, not m_fAlpha, which runs on past the end. A fade from 0 to 1 over 2
  // seconds has rate 0.5: after 1 second it writes 127, after 3 seconds 382 is cut to 255.
  // ByteAlpha would not do here, since its mask would turn 382 into 126 before the clamp.
  int64_t n = TruncatedByte(m_fAlpha);
  if (n < m_nMinAlpha) n = m_nMinAlpha;
  if (n > m_nMaxAlpha) n = m_nMaxAlpha;
  if (m_pTarget) *m_pTarget = m_uColour | static_cast<uint32_t>(n);
  return false;
}

COrv7PostProcessState::~COrv7PostProcessState() {
  Clear();
  // Another state may have been installed meanwhile; that one must stay.
  if (s_pState == this) s_pState = nullptr;
}

COrv7PostProcessState* COrv7PostProcessState::Get() { return s_pState; }
void COrv7PostProcessState::SetInstance(COrv7PostProcessState* pState) { s_pState = pState; }

void COrv7PostProcessState::Add(COrv7PostProcessTimer* pTimer) {
  if (!pTimer) return;
  if (!pTimer->Start()) {
    delete pTimer;
    return;
  }
  pTimer->m_pNext = m_pHead;
  m_pHead = pTimer;
}

void COrv7PostProcessState::Update(float fDelta) {
  // The link is read after the step, so a timer must not be removed from inside its own Update.
  for (COrv7PostProcessTimer* p = m_pHead; p; p = p->m_pNext) p->Update(fDelta);
}

uint32_t COrv7PostProcessState::GetFadeColour() const {
  const uint32_t a = m_auFadeColour[0], b = m_auFadeColour[1];
  // The alpha sits in the low byte: 0xFF000080 (128) loses to 0x000000C0 (192).
  return (a & 0xFFu) > (b & 0xFFu) ? a : b;
}

int32_t COrv7PostProcessState::GetCount() const {
  int32_t n = 0;
  for (const COrv7PostProcessTimer* p = m_pHead; p; p = p->m_pNext) ++n;
  return n;
}

namespace {
void StartFadeOn(int32_t nWord, uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration) {
  COrv7PostProcessState* pState = COrv7PostProcessState::Get();
  if (!pState) return;
  // A new fade on a colour word replaces the one before it: fade timers hold their end alpha for
  // good, and an older one stepped after the new one would write its alpha over it.
  uint32_t* pWord = &pState->m_auFadeColour[nWord];
  pState->RemoveIf([pWord](const COrv7PostProcessTimer& t) {
    const auto* pFade = dynamic_cast<const COrv7FadeTimer*>(&t);
    return pFade && pFade->m_pTarget == pWord;
  });
  pState->Add(new COrv7FadeTimer(pWord, uColour, fDuration, fStartAlpha, fEndAlpha));
}
}  // namespace

void StartScreenFade(uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration) {
  StartFadeOn(0, uColour, fStartAlpha, fEndAlpha, fDuration);
}

void StartSecondScreenFade(uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration) {
  StartFadeOn(1, uColour, fStartAlpha, fEndAlpha, fDuration);
}

void CancelScreenFades() {
  if (COrv7PostProcessState* pState = COrv7PostProcessState::Get())
    pState->RemoveIf([](const COrv7PostProcessTimer& t) { return t.IsFade(); });
}

void StartGunshipFailureNoise() {
  COrv7PostProcessState* pState = COrv7PostProcessState::Get();
  if (!pState) return;
  constexpr int32_t kPoints = 33;
  constexpr float kPi = 3.14159265f;
  auto* pTimer = new COrv7GunshipFailureTimer(pState->m_pScene, kPoints, 1.030303f);
  const float a = pState->m_fNoiseBase, b = pState->m_fNoiseSecond;
  for (int32_t i = 0; i < kPoints; ++i) {
    // c is the middle of the i-th of 33 equal slices of 0..1. The first sine then flips between 1
    // and -1 from point to point, the second swells and shrinks that jitter, and the added c makes
    // the level drift from a towards 0.5. For i = 16, c is 0.5 and the sines give 1 and -1, so the
    // sum is 0 and the level is exactly a.
    const float c = static_cast<float>(2 * i + 1) / 66.0f;
    const float fLevel = (std::sin(c * kPi * 33.0f) * 0.5f * std::sin(c * kPi * 3.0f) + c) * (0.5f - a) + a;
    pTimer->SetPoint(i, static_cast<float>(i) * 0.033333335f, 1.0f, fLevel, b);
  }
  pState->Add(pTimer);
}
