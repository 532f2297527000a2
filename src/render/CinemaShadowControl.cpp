/*
 * Takes over the live shadow settings for a cut-scene and gives them back afterwards. Begin pushes
 * the settings and changes a few, the setters write straight into the shadow map's current
 * settings, and End pops them and puts back the values the control saved itself. The setters do
 * not check that a cut-scene is active, so what they write outside Begin and End is not undone
 * here.
 */
#include "render/CinemaShadowControl.h"

#include "render/ShadowMap.h"

namespace {
// Null without a shadow map; the setters then write no setting and the getters answer with a fixed
// fallback.
ShadowSettings* Settings() {
  COrv7ShadowMap* p = COrv7ShadowMap::GetInstance();
  return p ? &p->m_settings : nullptr;
}
// The mirrored float and the object renderer's copy of it.
void Mirror(COrv7ShadowMap& m, float f) {
  m.m_settings.fMirrored = f;
  if (m.m_hooks.pfnMirroredFloat) m.m_hooks.pfnMirroredFloat(m.m_hooks.pUser, f);
}
}  // namespace

CinemaShadowControl& CinemaShadowControl::GetInstance() {
  static CinemaShadowControl s_control;
  return s_control;
}

void CinemaShadowControl::Begin() {
  COrv7ShadowMap* p = COrv7ShadowMap::GetInstance();
  if (!p) return;
  // Closing an open hold first keeps pushes and pops paired, so a repeated Begin restarts rather
  // than nests; the count still rises.
  if (m_bActive) End();
  p->PushSettings();
  ++m_nCount;
  m_bActive = true;
  ShadowSettings& s = p->m_settings;
  m_fSavedFloat = s.fFarWordSource;
  s.nReceiverMode = 1;
  s.anCinemaWord[0] = 1;
  s.anCinemaWord[1] = 0;
  s.bEnabled = 1;
  s.bLastFlag = 0;
  // The mask is a member of the map, outside its settings, so it is saved by hand. Only one bit is
  // added: 0x03 becomes 0x13.
  m_nSavedReceiverMask = p->m_nReceiverMask;
  p->m_nReceiverMask |= 0x10;
}

void CinemaShadowControl::End() {
  COrv7ShadowMap* p = COrv7ShadowMap::GetInstance();
  if (!m_bActive || !p) return;
  // The pop comes first so that the writes below land on the settings that stay in force.
  p->PopSettings();
  m_bActive = false;
  ShadowSettings& s = p->m_settings;
  s.afFar[3] = s.fFarWordSource = m_fSavedFloat;
  Mirror(*p, 1.0f);
  s.anCinemaWord[0] = 0;
  p->m_nReceiverMask = m_nSavedReceiverMask;
}

void CinemaShadowControl::SetEnabled(int32_t bOn) {
  // The switch is remembered even without a shadow map, and neither Begin nor End changes it.
  m_bShadowSwitch = bOn != 0;
  if (ShadowSettings* s = Settings()) s->bEnabled = bOn;
}
void CinemaShadowControl::SetReceiverMode(int32_t nMode) {
  if (ShadowSettings* s = Settings()) s->nReceiverMode = nMode;
}
void CinemaShadowControl::SetMirroredFloat(float f) {
  if (COrv7ShadowMap* p = COrv7ShadowMap::GetInstance()) Mirror(*p, f);
}
void CinemaShadowControl::SetDepthBias(float f) {
  ShadowSettings* s = Settings();
  if (!s || !m_bShadowSwitch) return;
  s->fDepthBias = f;
  for (auto& row : s->aafDepthBias)
    for (float& v : row) v = f;
}
void CinemaShadowControl::SetSlopeBias(float f) {
  ShadowSettings* s = Settings();
  // Gated by the map's own bEnabled, not by the switch; after Begin, which sets bEnabled alone,
  // the two can differ.
  if (!s || !s->bEnabled) return;
  s->fSlopeBias = f;
  for (auto& row : s->aafSlopeBias)
    for (float& v : row) v = f;
}
void CinemaShadowControl::SetFourthFarWord(float f) {
  ShadowSettings* s = Settings();
  if (!s || !m_bShadowSwitch) return;
  s->afFar[3] = s->fFarWordSource = f;
}
void CinemaShadowControl::SetSplitCountMinusOne(int32_t n) {
  ShadowSettings* s = Settings();
  // Held to 0..2, so -1 is stored as 0 and 5 as 2.
  if (s && m_bShadowSwitch) s->nSplitCountMinusOne = n < 0 ? 0 : n > 2 ? 2 : n;
}
void CinemaShadowControl::SetHighResolution(int32_t b) {
  ShadowSettings* s = Settings();
  if (s && m_bShadowSwitch) s->bHighResolution = b;
}
void CinemaShadowControl::SetFarDistances(float f0, float f1, float f2) {
  ShadowSettings* s = Settings();
  if (!s || !m_bShadowSwitch) return;
  s->aafRangeSet[0][0] = -f0;
  s->aafRangeSet[0][1] = -f1;
  s->aafRangeSet[0][2] = -f2;
}
void CinemaShadowControl::SetFitMode(int32_t n) {
  ShadowSettings* s = Settings();
  if (s && m_bShadowSwitch) s->nFitMode = n;
}
void CinemaShadowControl::SetFixedDepth(int32_t b) {
  ShadowSettings* s = Settings();
  if (s && m_bShadowSwitch) s->bFixedDepth = b;
}
void CinemaShadowControl::SetSplitThicknesses(float t0, float t1, float t2) {
  ShadowSettings* s = Settings();
  if (!s || !m_bShadowSwitch) return;
  s->afThickness[0] = t0;
  s->afThickness[1] = t1;
  s->afThickness[2] = t2;
}
void CinemaShadowControl::SetFocusedPerspective(int32_t b) {
  ShadowSettings* s = Settings();
  if (s && m_bShadowSwitch) s->bFocusedPerspective = b;
}
void CinemaShadowControl::SetFocusedPerspectiveFactor(float f) {
  ShadowSettings* s = Settings();
  if (s && m_bShadowSwitch) s->fFocusedFactor = f;
}
void CinemaShadowControl::SetFocusRadius(float r) {
  ShadowSettings* s = Settings();
  // Stored as a diameter: a radius of 3 becomes 6.
  if (s && m_bShadowSwitch) s->fFocusDiameter = 2.0f * r;
}
void CinemaShadowControl::SetFocus(int32_t nFlagWord, const zylib::Vector4& position) {
  ShadowSettings* s = Settings();
  if (!s || !m_bShadowSwitch) return;
  s->nFlagWord = nFlagWord;
  s->vFocusPosition = position;
}

int32_t CinemaShadowControl::GetReceiverMode() const {
  const ShadowSettings* s = Settings();
  return s ? s->nReceiverMode : 0;
}
int32_t CinemaShadowControl::GetSecondCinemaWord() const {
  const ShadowSettings* s = Settings();
  return s ? s->anCinemaWord[1] : 0;
}
float CinemaShadowControl::GetMirroredFloat() const {
  const ShadowSettings* s = Settings();
  // The fallback equals the value End mirrors.
  return s ? s->fMirrored : 1.0f;
}
