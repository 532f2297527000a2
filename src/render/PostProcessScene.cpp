/*
 * Keeps one global set of post-process parameters, parsed from a settings record, and the scenes
 * that work on their own copy of it. A scene copies the global block and focal factors in Reset,
 * so a record loaded later reaches it only at its next Reset; the flare elements stay global and
 * are watched through their version number. Each frame Update ticks the scene's timers, then
 * derives the aperture, lens, fade and sun values from the scene's state and the camera matrices.
 * A scene owns its linked timers, but not the sun object or curve data it points to.
 */
#include "render/PostProcessScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "render/PostProcessTimer.h"
#include "render/RenderTexturePool.h"

namespace {

SPostProcessParameterBlock g_block;
float g_fFocal1 = 0.0f, g_fFocal2 = 0.0f, g_fReciprocalDistance = 0.0f;
SFlareElement g_aFlare[kFlareElementCount];
bool g_bFlareDefaults = false;
uint32_t g_uFlareVersion = 0;
PostProcessSunReader g_pfnSunReader = nullptr;

constexpr float kPi = 3.14159265358979f;

void FlareDefaults() {
  for (int32_t i = 0; i < kFlareElementCount; ++i) g_aFlare[i] = {0.8f + 0.12f * static_cast<float>(i), 0.1f, 0x0F0F0FFFu};
  g_bFlareDefaults = true;
  ++g_uFlareVersion;
}

float Finite(float f) { return std::isfinite(f) ? f : 0.0f; }

float ReadF32(const uint8_t* p, size_t nOffset) {
  float f;
  std::memcpy(&f, p + nOffset, 4);
  return Finite(f);
}
// Assembled byte by byte, so neither alignment nor the host's byte order matters.
uint32_t ReadU32(const uint8_t* p, size_t nOffset) {
  return static_cast<uint32_t>(p[nOffset]) | static_cast<uint32_t>(p[nOffset + 1]) << 8 |
         static_cast<uint32_t>(p[nOffset + 2]) << 16 | static_cast<uint32_t>(p[nOffset + 3]) << 24;
}
// Takes 0x00RRGGBB and ignores the top byte: 0x00FF8000 gives about (1, 0.5, 0, 0).
void Colour(uint32_t u, float* pOut) {
  pOut[0] = static_cast<float>((u >> 16) & 0xFF) / 255.0f;
  pOut[1] = static_cast<float>((u >> 8) & 0xFF) / 255.0f;
  pOut[2] = static_cast<float>(u & 0xFF) / 255.0f;
  pOut[3] = 0.0f;
}
float Reciprocal(float f) { return Finite(1.0f / f); }
// The factor pi / 360 halves the angle as it converts to radians: 90 degrees gives 1 / tan(45
// degrees) = 1, and 0 degrees gives 0 through Finite.
float FocalFactor(float fDegrees) { return Reciprocal(std::tan(fDegrees * kPi / 360.0f)); }

// The display aspect: the render size's, 16:9 without one.
float DisplayAspect() {
  uint32_t w, h;
  GetRenderSize(&w, &h);
  return w && h ? static_cast<float>(w) / static_cast<float>(h) : 16.0f / 9.0f;
}

}  // namespace

bool SetPostProcessParameters(const void* pRecord, size_t nSize) {
  if (!pRecord || nSize < kPostProcessSettingsSize) return false;
  const uint8_t* r = static_cast<const uint8_t*>(pRecord);
  // Clearing first leaves the entries that no record field fills at zero.
  g_block = SPostProcessParameterBlock();
  float* b = g_block.af;
  b[0] = ReadF32(r, 208);
  b[1] = ReadF32(r, 212);
  b[8] = Reciprocal(ReadF32(r, 216));
  b[9] = ReadF32(r, 192);
  b[10] = ReadF32(r, 200);
  Colour(ReadU32(r, 196), b + 12);
  Colour(ReadU32(r, 204), b + 16);
  b[20] = ReadF32(r, 228) * 0.01f;
  const float a = ReadF32(r, 220), c = ReadF32(r, 224);
  // The record may hold the two limits in either order; later code relies on low <= high.
  b[21] = std::min(a, c);
  b[22] = std::max(a, c);
  g_block.uChanged = 1;
  g_fFocal1 = FocalFactor(ReadF32(r, 236));
  g_fFocal2 = FocalFactor(ReadF32(r, 232));
  g_fReciprocalDistance = Reciprocal(ReadF32(r, 240));
  for (int32_t i = 0; i < kFlareElementCount; ++i) {
    const size_t o = static_cast<size_t>(i) * 12;
    // Moves the colour up a byte and sets the low byte to 255: 0x00112233 becomes 0x112233FF. The
    // record's top byte is shifted out.
    g_aFlare[i] = {ReadF32(r, o), ReadF32(r, o + 4), ReadU32(r, o + 8) * 256u + 255u};
  }
  g_bFlareDefaults = true;
  ++g_uFlareVersion;
  return true;
}

void CopyPostProcessParameterBlock(SPostProcessParameterBlock* pOut) {
  if (pOut) *pOut = g_block;
}

void GetPostProcessFocalFactors(float* pF1, float* pF2, float* pR) {
  *pF1 = g_fFocal1;
  *pF2 = g_fFocal2;
  *pR = g_fReciprocalDistance;
}

const SFlareElement* GetFlareElements() {
  if (!g_bFlareDefaults) FlareDefaults();
  return g_aFlare;
}

uint32_t GetFlareElementsVersion() {
  // Defaults are made here too, so a version asked for before the elements already counts them.
  if (!g_bFlareDefaults) FlareDefaults();
  return g_uFlareVersion;
}

void ResetPostProcessParameters() {
  g_block = SPostProcessParameterBlock();
  g_fFocal1 = g_fFocal2 = g_fReciprocalDistance = 0.0f;
  FlareDefaults();
}

void SetPostProcessSunReader(PostProcessSunReader pfnReader) { g_pfnSunReader = pfnReader; }

bool ReadPostProcessSun(const void* pSun, SPostProcessSunView* pOut) {
  return pSun && g_pfnSunReader && g_pfnSunReader(pSun, pOut);
}

PostProcessScene::PostProcessScene() { Init(); }
PostProcessScene::~PostProcessScene() { DeleteTimers(); }

void PostProcessScene::Init() {
  m_mtxProjection.SetZero();
  for (float& f : m_afSunScreen) f = 0.0f;
  for (float& f : m_afStreak) f = 0.0f;
  for (int32_t i = 4; i <= 6; ++i) m_block.af[i] = 0.0f;
  for (int32_t i = 12; i < 20; ++i) m_block.af[i] = 0.0f;
  m_nGrainSelector = 0;
  m_uFlags = 0;
  // Must precede Reset, whose DeleteTimers would otherwise walk the old list.
  m_pTimers = nullptr;
  Reset();
}

// The sun object, colour curves, grain selector and sun-luminance values are not touched and
// survive a Reset.
void PostProcessScene::Reset() {
  DeleteTimers();
  m_mtxProjection.SetIdentity();
  m_afSunScreen[0] = 0.0f;
  m_afSunScreen[1] = 1.0f;
  m_afSunScreen[2] = 0.0f;
  m_afSunScreen[3] = 1.0f;
  m_fFlareScale = 1.0f;
  m_fApertureSin = m_fApertureCos = 0.0f;
  m_fFNumber = 4.0f;
  m_fFocusDistance = 18.0f;
  m_fLensScale = 1.0f;
  for (float& f : m_afStreak) f = 0.0f;
  m_bLensFlag = 0;
  m_fDofOffset = m_fDofSlope = 0.0f;
  m_bLensValid = 1;
  const float kSettingDefaults[kSettings] = {0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.6f, 1.0f};
  std::memcpy(m_afSettings, kSettingDefaults, sizeof(m_afSettings));
  // A Gaussian falloff: weight 0 is about 0.437, weight 1 about 0.390 and weight 7 about 0.0017.
  for (int32_t i = 0; i < kBlurWeights; ++i)
    m_afBlurWeights[i] = std::exp(-static_cast<float>(i * i) * 0.113378696f) * 0.18997252f * 2.3f;
  m_fFadeRate = 0.01f;
  m_cinema = {};
  m_afFade[0] = 1.0f;
  m_afFade[1] = 100.0f;
  m_afFade[2] = m_afFade[3] = 0.0f;
  // Replaces the whole block, including the sun direction and aperture blend that the last update
  // wrote into it.
  CopyPostProcessParameterBlock(&m_block);
  GetPostProcessFocalFactors(&m_fFocal1, &m_fFocal2, &m_fReciprocalDistance);
  m_fCompositionK = 0.0f;
  for (auto& v : m_afCompositionVector) {
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
  }
  const float kValues[4] = {0.1f, 0.1f, 0.5f, 0.5f};
  std::memcpy(m_afCompositionValue, kValues, sizeof(kValues));
  m_uCompositionColour = 0;
  m_uFadeColour = 0;
  // Clears bits 0 and 3 only; the HDR bit keeps its state.
  m_uFlags &= ~9u;
}

void PostProcessScene::ResetSunFlareDefaults() {
  ++m_nFlareResets;
  m_fSunLuminanceScale = 1.0f;
  m_bSunAlwaysVisible = 0;
}

void PostProcessScene::Update(const zylib::Matrix44& view, const zylib::Matrix44& projection,
                              const zylib::Matrix44& viewProjection) {
  UpdateWithDelta(ORV::CGlobalTimer::GetInstance().GetFrameDelta(), view, projection, viewProjection);
}

void PostProcessScene::UpdateWithDelta(float dt, const zylib::Matrix44& view, const zylib::Matrix44& p,
                                       const zylib::Matrix44& vp) {
  m_mtxProjection = p;
  // Timers run before the values below are derived, so whatever they change on the scene counts in
  // this frame.
  TickTimers(dt);
  m_fFlareScale = std::tan(0.4014f) * p.At(1, 1);
  // Aperture angle.
  const float fLow = m_block.af[21], fHigh = m_block.af[22];
  // An empty range is widened by 0.1 to avoid dividing by zero. With a range of 2 to 10 and an
  // f-number of 4, a and d are 0.25 and the angle is -15 degrees; d never drops below 0.15.
  const float m = fLow >= fHigh ? fLow + 0.1f : fHigh;
  float a = (m_fFNumber - fLow) / (m - fLow);
  if (!std::isfinite(a)) a = 0.0f;
  const float d = std::max(std::min(a, 1.0f), 0.15f);
  const float fAngle = (1.0f - d) * kApertureAngle0 + d * kApertureAngle1;
  m_fApertureSin = std::sin(fAngle);
  m_fApertureCos = std::cos(fAngle);
  m_block.af[23] = d;
  if (m_uFlags & 1) ComputeLens(p);
  // At 30 frames a second the product is the fade rate itself; without HDR the fade is fixed at 1.
  m_afFade[0] = (m_uFlags & 2) ? std::clamp(Finite(m_fFadeRate * dt * 30.0f), 0.0f, 1.0f) : 1.0f;
  SPostProcessSunView sun;
  // Without a sun the last direction and screen position stay, so work that does not need the sun
  // belongs above this line.
  if (!ReadPostProcessSun(m_pSunData, &sun)) return;
  const float* v = sun.afVector;
  float s[3];
  // Only the view's rotation part is used, and the negation makes the result point against the
  // light's vector.
  for (int32_t c = 0; c < 3; ++c) s[c] = -(v[0] * view.At(0, c) + v[1] * view.At(1, c) + v[2] * view.At(2, c));
  const float fLen = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  if (fLen > 0.0f && std::isfinite(fLen)) {
    for (float& f : s) f /= fLen;
  } else {
    s[0] = s[1] = 0.0f;
    s[2] = -1.0f;
  }
  for (int32_t c = 0; c < 3; ++c) m_block.af[4 + c] = s[c];
  // A w of 0 marks the sun as not on screen. The division below sets it to 1, and only for a shown
  // sun with a positive clip w; otherwise x, y and z keep their last values.
  m_afSunScreen[3] = 0.0f;
  if ((sun.uFlags & 0xFFFFFFu) && sun.fIntensity > 0.0f) {
    float q[4];
    for (int32_t c = 0; c < 4; ++c) {
      q[c] = sun.afPosition[0] * vp.At(0, c) + sun.afPosition[1] * vp.At(1, c) + sun.afPosition[2] * vp.At(2, c) +
             sun.afPosition[3] * vp.At(3, c);
    }
    if (q[3] > 0.0f && std::isfinite(q[0] / q[3]) && std::isfinite(q[1] / q[3]) && std::isfinite(q[2] / q[3])) {
      for (int32_t c = 0; c < 4; ++c) m_afSunScreen[c] = q[c] / q[3];
    }
  }
}

void PostProcessScene::ComputeLens(const zylib::Matrix44& p) {
  const float fLow = m_block.af[21], fHigh = m_block.af[22];
  const float g = 0.5f * std::sqrt(0.0017060625f) * p.At(1, 1);
  const float fFocus = m_fFocusDistance;
  const float k = g * g / ((fFocus - g) * m_fFNumber) * m_fLensScale * 49.382716049382715f;
  // For a projection whose depth at distance D is At(3, 2) / D - At(2, 2), slope * depth + offset
  // equals k * (focus / D - 1): zero at the focus distance, positive nearer, and towards -k far
  // away.
  const float fSlope = k * fFocus / p.At(3, 2);
  const float fOffset = (p.At(2, 2) * fFocus / p.At(3, 2) - 1.0f) * k;
  float t = (m_fFNumber - fLow) / (fHigh - fLow);
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  const float th = (1.0f - t) * -kApertureAngle0 + t * -kApertureAngle1;
  const float c = std::cos(th), s = std::sin(th), fAspect = DisplayAspect();
  // Three unit directions at th, th + 60 and th - 60 degrees, with x divided by the aspect to keep
  // their on-screen lengths equal.
  const float afStreak[6] = {c / fAspect, s,
                             (c / 2.0f - 0.8660254f * s) / fAspect, s / 2.0f + 0.8660254f * c,
                             (c / 2.0f + 0.8660254f * s) / fAspect, s / 2.0f - 0.8660254f * c};
  // A zero focus distance or values without a finite result keep the last ones and skip the pass.
  m_bLensValid = fFocus > 0.0f && std::isfinite(fSlope) && std::isfinite(fOffset) ? 1 : 0;
  if (!m_bLensValid) return;
  m_fDofSlope = fSlope;
  m_fDofOffset = fOffset;
  std::memcpy(m_afStreak, afStreak, sizeof(afStreak));
}

void PostProcessScene::TickTimers(float dt) {
  // Walking the address of each link lets the head and later timers be unlinked the same way.
  COrv7PostProcessTimer** pp = &m_pTimers;
  while (*pp) {
    COrv7PostProcessTimer* t = *pp;
    // Update runs before the expiry test, so a timer gets a last call in the frame it ends: 0.05
    // left with a dt of 0.02 means three calls.
    const bool bDone = t->Update(dt);
    if (bDone || t->m_fDuration - dt <= 0.0f) {
      *pp = t->m_pNext;
      delete t;
    } else {
      t->m_fDuration -= dt;
      pp = &t->m_pNext;
    }
  }
}

void PostProcessScene::AddTimer(COrv7PostProcessTimer* pTimer) {
  if (!pTimer) return;
  // A refused timer is deleted at once, so the caller must not use the pointer afterwards.
  if (!pTimer->Start()) {
    delete pTimer;
    return;
  }
  pTimer->m_pNext = m_pTimers;
  m_pTimers = pTimer;
}

void PostProcessScene::DeleteTimers() {
  while (COrv7PostProcessTimer* t = m_pTimers) {
    m_pTimers = t->m_pNext;
    delete t;
  }
}

void PostProcessScene::RemoveFadeTimers() {
  COrv7PostProcessTimer** pp = &m_pTimers;
  while (*pp) {
    COrv7PostProcessTimer* t = *pp;
    if (t->IsFade()) {
      *pp = t->m_pNext;
      // The owner keeps the timer, so it must not still point into this list.
      t->m_pNext = nullptr;
    } else {
      pp = &t->m_pNext;
    }
  }
}

int32_t PostProcessScene::GetTimerCount() const {
  int32_t n = 0;
  for (const COrv7PostProcessTimer* t = m_pTimers; t; t = t->m_pNext) ++n;
  return n;
}

void PostProcessScene::CopyFrom(const PostProcessScene& o) {
  if (&o == this) return;
  // Must come before the assignment, which overwrites the list head and would leak these timers.
  DeleteTimers();
  *this = o;
  // The assignment copied the other scene's list head; keeping it would make both scenes delete
  // the same timers.
  m_pTimers = nullptr;
}

const uint8_t* PostProcessScene::GetColourCurves() const {
  return m_pColourCurves && m_uColourCurveSize >= 768 ? static_cast<const uint8_t*>(m_pColourCurves) : nullptr;
}
