// The cut-scene's hold on the shadow map: Begin saves the settings and switches to the
// cinema's receiver mode, End restores them; the setters of the light-object tracks write
// single settings, most of them only while the control's shadow switch is on.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

class CinemaShadowControl {
public:
  // The control the cinema's states and its shadow-map record use.
  static CinemaShadowControl& GetInstance();
  void Begin();
  void End();
  bool IsActive() const { return m_bActive; }
  int32_t GetBeginCount() const { return m_nCount; }

  void SetEnabled(int32_t bOn);
  void SetReceiverMode(int32_t nMode);
  void SetMirroredFloat(float f);
  void SetDepthBias(float f);
  void SetSlopeBias(float f);
  void SetFourthFarWord(float f);
  void SetSplitCountMinusOne(int32_t n);
  void SetHighResolution(int32_t b);
  // Positive distances; range set 0 takes them negated.
  void SetFarDistances(float f0, float f1, float f2);
  void SetFitMode(int32_t n);
  void SetFixedDepth(int32_t b);
  void SetSplitThicknesses(float t0, float t1, float t2);
  void SetFocusedPerspective(int32_t b);
  void SetFocusedPerspectiveFactor(float f);
  void SetFocusRadius(float r);
  void SetFocus(int32_t nFlagWord, const zylib::Vector4& position);

  int32_t GetReceiverMode() const;
  int32_t GetSecondCinemaWord() const;
  float GetMirroredFloat() const;

private:
  bool m_bActive = false;
  bool m_bShadowSwitch = true;
  int32_t m_nCount = 0;
  float m_fSavedFloat = 1.0f;
  int32_t m_nSavedReceiverMask = -1;
};
